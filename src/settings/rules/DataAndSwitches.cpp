/*
 * Keeps settings rows by type. Reads go through firstOf, which turns a type's first row into an
 * optional value, and ask for no right; writes go through SettingsStore after the administrator
 * check. A refusal comes back as an Outcome, a database failure as an error.
 */
#include "settings/rules/DataAndSwitches.h"

#include "core/SettingsTypes.h"
#include "core/db/DataQueries.h"
#include "core/db/Database.h"
#include "core/db/StoredRights.h"
#include "settings/rules/SettingsStore.h"

namespace switches {

namespace {

// Gives an error, an empty optional when the type has no row, or the given column of its first
// row; later rows are not looked at. The column is a position in the select list of
// SettingsByType, so reordering that list breaks the callers.
Result<std::optional<QVariant>> firstOf(Database& db, const QString& type, int column)
{
    auto r = db.select(q::SettingsByType, {type});
    if (!r)
        return r.error();
    if (r->isEmpty())
        return std::optional<QVariant>();
    return std::optional<QVariant>(r->rows[0][column]);
}

}  // namespace

bool validDataSourceName(const QString& name)
{
    for (QChar c : {QLatin1Char(';'), QLatin1Char('{'), QLatin1Char('}'), QLatin1Char('=')})
        if (name.contains(c))
            return false;
    return true;
}

Result<std::optional<QString>> dataSourceName(Database& db)
{
    auto v = firstOf(db, settingtypes::SageODBC, 1);
    if (!v)
        return v.error();
    if (!v->has_value())
        return std::optional<QString>();
    // The first * opens the Result and the second the optional, so both checks above must come
    // first.
    return std::optional<QString>((**v).toString());
}

Result<Outcome> saveDataSourceName(Database& db, const Session& user, const QString& name)
{
    return storedrights::inAdministratorsWork(db, user, Outcome::NotAdmin, [&]() -> Result<Outcome> {
        if (!validDataSourceName(name))
            return Outcome::BadName;
        if (auto st = SettingsStore(db).setSageODBC(name); !st)
            return st.error();
        return Outcome::Saved;
    });
}

Result<Stored> load(Database& db)
{
    Stored s;
    // The pointers lead into s, so the loop fills the result in place.
    const std::pair<QLatin1String, std::optional<bool>*> types[] = {{settingtypes::Intermec, &s.intermec},
                                                                    {settingtypes::EPOS, &s.epos}};
    for (const auto& [type, value] : types) {
        auto v = firstOf(db, type, 2);
        if (!v)
            return v.error();
        if (v->has_value())
            *value = (**v).toString() == QLatin1String("TRUE");
    }
    return s;
}

Result<Outcome> save(Database& db, const Session& user, bool intermec, bool epos)
{
    // The right is read in the transaction that writes, and both switches are kept only by the one
    // commit at the end.
    Transaction tx(db);
    if (!tx.ok())
        return tx.error();
    auto admin = storedrights::isAdministrator(db, user);
    if (!admin)
        return admin.error();
    if (!*admin)
        return Outcome::NotAdmin;
    SettingsStore store(db);
    if (auto st = store.setSwitch(settingtypes::Intermec, intermec); !st)
        return st.error();
    if (auto st = store.setSwitch(settingtypes::EPOS, epos); !st)
        return st.error();
    if (auto c = tx.commit(); !c)
        return c.error();
    return Outcome::Saved;
}

}  // namespace switches
