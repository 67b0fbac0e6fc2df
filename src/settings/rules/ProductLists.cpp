/*
 * Runs the adds and removals of five reference lists through one shared path. The list picks its
 * three statements and the shape of their parameters, so add and remove hold no SQL of their own.
 * Text is checked before a transaction opens; the administrator right is read inside it, before
 * any write.
 */
#include "settings/rules/ProductLists.h"

#include "core/db/Database.h"
#include "core/db/StoredRights.h"
#include "settings/rules/SettingsQueries.h"

namespace product {

namespace {

struct Statements {
    const NamedQuery* find;
    const NamedQuery* insert;
    const NamedQuery* remove;
};

// Each List value needs its case here: the callers dereference these pointers, and the fallback
// holds null ones.
Statements statementsOf(List list)
{
    switch (list) {
    case List::Category: return {&q::CategoryFind, &q::CategoryInsert, &q::CategoryRemove};
    case List::SubCategory: return {&q::SubCategoryFind, &q::SubCategoryInsert, &q::SubCategoryRemove};
    case List::Grade: return {&q::GradeFind, &q::GradeInsert, &q::GradeRemove};
    case List::Condition: return {&q::ConditionFind, &q::ConditionInsert, &q::ConditionRemove};
    case List::Attribute: return {&q::AttributeFind, &q::AttributeInsert, &q::AttributeRemove};
    }
    return {};
}

bool hasCategory(List list) { return list == List::SubCategory || list == List::Attribute; }

// The category comes first because the find, insert and remove statements of both lists bind it
// first: "Cables" under "Parts" gives {"Parts", "Cables"}.
QVariantList paramsOf(List list, const QString& text, const QString& category)
{
    if (hasCategory(list))
        return {category.trimmed(), text};
    return {text};
}

}  // namespace

int longestEntry(List list)
{
    switch (list) {
    case List::Category: return 20;
    case List::SubCategory: return 30;
    case List::Grade: return 1;
    case List::Condition: return 30;
    case List::Attribute: return 50;
    }
    return 0;
}

Result<Outcome> add(Database& db, const Session& user, List list, const QString& text, const QString& category)
{
    // A grade is one character as typed: a space before or after it counts.
    if (list == List::Grade && text.size() > 1)
        return Outcome::NotSingleCharacter;
    const QString entry = text.trimmed();
    // A grade's length was checked untrimmed above: " A" is refused there, while a lone space
    // passes and ends as Empty below. The size counts UTF-16 units.
    if (list != List::Grade && entry.size() > longestEntry(list))
        return Outcome::TooLong;
    if (entry.isEmpty())
        return Outcome::Empty;

    const Statements st = statementsOf(list);
    const QVariantList params = paramsOf(list, entry, category);
    Transaction tx(db);
    if (!tx.ok())
        return tx.error();
    auto admin = storedrights::isAdministrator(db, user);
    if (!admin)
        return admin.error();
    if (!*admin)
        return Outcome::NotAdmin;
    // Two workstations adding the same entry at once store it once.
    if (auto g = db.select(q::ProductListGuard); !g)
        return g.error();
    // Must follow the guard: a search made before it could miss an entry that another add is about
    // to commit.
    auto found = db.select(*st.find, params);
    if (!found)
        return found.error();
    if (!found->isEmpty())
        return Outcome::Duplicate;
    if (auto r = db.exec(*st.insert, params); !r)
        return r.error();
    if (auto c = tx.commit(); !c)
        return c.error();
    return Outcome::Done;
}

Result<Outcome> remove(Database& db, const Session& user, List list, const QString& text, const QString& category)
{
    const QString entry = text.trimmed();
    if (entry.isEmpty())
        return Outcome::Empty;
    Transaction tx(db);
    if (!tx.ok())
        return tx.error();
    auto admin = storedrights::isAdministrator(db, user);
    if (!admin)
        return admin.error();
    if (!*admin)
        return Outcome::NotAdmin;
    // The number of rows deleted is not looked at, so removing an entry that is not stored also
    // ends as Done.
    if (auto r = db.exec(*statementsOf(list).remove, paramsOf(list, entry, category)); !r)
        return r.error();
    // Shares the transaction with the delete above, so a failure here keeps the category too.
    if (list == List::Category)
        if (auto r = db.exec(q::SubCategoriesOfRemove, {entry}); !r)
            return r.error();
    if (auto c = tx.commit(); !c)
        return c.error();
    return Outcome::Done;
}

}  // namespace product
