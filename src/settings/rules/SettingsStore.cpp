/*
 * Reads and writes the settings rows through named statements on a shared Database reference.
 * Writers bind Type, Name and Value in that order, and readers select by Type and take the Value
 * from column 2 of the first row. A database failure goes back to the caller as the error of the
 * result, so showing it is left to the caller.
 */
#include "settings/rules/SettingsStore.h"

#include "core/db/DataQueries.h"
#include "core/db/Database.h"
#include "core/SettingsTypes.h"
#include "core/TextHelpers.h"

Result<bool> SettingsStore::addListEntry(const QString& type, const QString& name, const QString& value)
{
    // One statement: an entry that exists (or that another workstation adds at the same moment)
    // is left as it is.
    auto ins = m_db.select(q::SettingsInsertListEntry, {type, name, value.isEmpty() ? QVariant() : QVariant(value)});
    if (!ins)
        return ins.error();
    // The statement hands back a row when it inserted one, so an empty result means the entry was
    // there already.
    return !ins->isEmpty();
}

Status SettingsStore::removeListEntry(const QString& type, const QString& name)
{
    auto r = m_db.exec(q::SettingsDeleteEntry, {type, name});
    if (!r)
        return r.error();
    return okStatus();
}

Status SettingsStore::setDefault(const QString& type, const QString& value)
{
    // Any type other than DefaultPayment gets the tax code name, so callers must pass one of the
    // two default types.
    const QString name = type == settingtypes::DefaultPayment ? QStringLiteral("Default Payment")
                                                                    : QStringLiteral("Default Tax Code");
    auto r = m_db.exec(q::SettingsSetSingle, {type, name, value});
    if (!r)
        return r.error();
    return okStatus();
}

Result<bool> SettingsStore::setSurcharge(const QString& percent)
{
    bool ok = false;
    // Only the parse flag is used. The trimmed text itself is stored, so " 2.50 " is kept as
    // "2.50" and not rewritten from a double.
    percent.trimmed().toDouble(&ok);
    if (!ok)
        return false;
    auto r = m_db.exec(q::SettingsSetSingle, {QString(settingtypes::Surcharge), QStringLiteral("SURCHARGE"), percent.trimmed()});
    if (!r)
        return r.error();
    return true;
}

Result<double> SettingsStore::surcharge()
{
    auto r = m_db.select(q::SettingsByType, {QString(settingtypes::Surcharge)});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return 0.0;
    bool ok = false;
    const double d = r->rows[0][2].toString().trimmed().toDouble(&ok);
    return ok ? d : 0.0;
}

Status SettingsStore::setSageODBC(const QString& dataSourceName)
{
    // Here the changing text is the Name, and the Value stays null.
    auto r = m_db.exec(q::SettingsSetSingleName, {QString(settingtypes::SageODBC), dataSourceName, QVariant()});
    if (!r)
        return r.error();
    return okStatus();
}

Status SettingsStore::setSwitch(const QString& type, bool on)
{
    auto r = m_db.exec(q::SettingsSetSingle, {type, QVariant(), text::flag(on)});
    if (!r)
        return r.error();
    return okStatus();
}

Result<bool> SettingsStore::intermec()
{
    auto r = m_db.select(q::SettingsByType, {QString(settingtypes::Intermec)});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return false;
    return r->rows[0][2].toString() == QLatin1String("TRUE");
}
