#pragma once

#include "core/Session.h"
#include "core/db/DbError.h"

#include <QString>

class Database;

// The reference lists that describe stock: categories, the sub-categories of each category,
// unit grades, unit conditions and the stock attributes of each category. Each call checks the
// user's administrator right first; entries are kept without leading and trailing spaces.
namespace product {

enum class List { Category, SubCategory, Grade, Condition, Attribute };

enum class Outcome { Done, NotAdmin, Empty, TooLong, NotSingleCharacter, Duplicate };

// The longest entry each list keeps (0: no limit of its own), after trimming.
int longestEntry(List list);

// Adds an entry; `category` is the chosen category of a sub-category or an attribute. An entry
// that differs from a stored one only in letter case is a duplicate.
Result<Outcome> add(Database& db, const Session& user, List list, const QString& text,
                    const QString& category = {});
// Removes the entry (of the chosen category, for a sub-category or an attribute). A category
// takes its sub-categories with it; its attributes, learnt values and stock lines stay.
Result<Outcome> remove(Database& db, const Session& user, List list, const QString& text,
                       const QString& category = {});

}  // namespace product
