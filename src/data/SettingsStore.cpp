/*
 * Keeps settings as rows of type, name and value. List entries are added and removed one by one,
 * while single settings go through one set statement. Writers hand database errors back; the two
 * readers answer 0 or false instead.
 */
#include "data/SettingsStore.h"

#include "data/DataQueries.h"
#include "data/Database.h"
#include "data/TextHelpers.h"

// False means the entry is already there. Only a true result has been committed; the other returns
// leave before commit() has succeeded.
Result<bool> SettingsStore::addListEntry(const QString& type, const QString& name, const QString& value)
{
    Transaction tx(m_db);
    if (!tx.ok())
        return tx.error();
    auto found = m_db.select(q::SettingsFind, {type, name});
    if (!found)
        return found.error();
    if (!found->isEmpty())
        return false;
    // An empty value is stored as NULL.
    auto ins = m_db.insert(q::SettingsInsert, {type, name, value.isEmpty() ? QVariant() : QVariant(value)});
    if (!ins) {
        if (ins.error().kind == DbError::Kind::UniqueViolation)
            return false;  // another workstation added it a moment ago
        return ins.error();
    }
    if (auto s = tx.commit(); !s)
        return s.error();
    return true;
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
    // Any type other than Default_Payment is written under the tax code name, so another default
    // needs its own case here.
    const QString name = type == QLatin1String("Default_Payment") ? QStringLiteral("Default Payment")
                                                                    : QStringLiteral("Default Tax Code");
    auto r = m_db.exec(q::SettingsSetSingle, {type, name, value});
    if (!r)
        return r.error();
    return okStatus();
}

Result<bool> SettingsStore::setSurcharge(const QString& percent)
{
    bool ok = false;
    // The parse only checks the text: " 12.5 " is stored as "12.5", while "abc" gives false and
    // writes nothing.
    percent.trimmed().toDouble(&ok);
    if (!ok)
        return false;
    auto r = m_db.exec(q::SettingsSetSingle, {QStringLiteral("SURCHARGE"), QStringLiteral("SURCHARGE"), percent.trimmed()});
    if (!r)
        return r.error();
    return true;
}

double SettingsStore::surcharge()
{
    auto r = m_db.select(q::SettingsByType, {QStringLiteral("SURCHARGE")});
    if (!r || r->isEmpty())
        return 0;
    bool ok = false;
    // Column 2 is the value; text that is no number counts as 0.
    const double d = r->rows[0][2].toString().trimmed().toDouble(&ok);
    return ok ? d : 0;
}

Status SettingsStore::setSageODBC(const QString& dataSourceName)
{
    // The data source name is passed as the row's name, with a null value.
    auto r = m_db.exec(q::SettingsSetSingleName, {QStringLiteral("SageODBC"), dataSourceName, QVariant()});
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

bool SettingsStore::intermec()
{
    auto r = m_db.select(q::SettingsByType, {QStringLiteral("Intermec")});
    if (!r || r->isEmpty())
        return false;
    // The match is exact: "true" in small letters reads as off.
    return r->rows[0][2].toString() == QLatin1String("TRUE");
}
