#pragma once

#include "core/db/Database.h"
#include "core/db/RowTable.h"
#include "core/db/ServerOrder.h"
#include "core/Session.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <optional>

// What the stock window lists and finds, by the logged-in user's rights. Plain rules: the
// window turns their results into grids and messages.
namespace stock {

// How a grid of stock lines is laid out. Column indexes count from 0.
struct LineGridLayout {
    QStringList headers;    // the captions, as the statement names its columns
    int moneyColumn = -1;   // shown as "#,###,##0.00"; -1 for none
    int hiddenColumn = -1;  // kept out of sight; -1 for none
};

// ---------------------------------------------------------------- the list

enum class ListVariant { AdminShowAll, Admin, Normal, EngineerSales, Engineer };

struct ListChoice {
    ListVariant variant = ListVariant::Normal;
    QString name;  // "Admin showAll", "Admin", "normal", "engineerCheck salesCheck", "engineerCheck"
    const NamedQuery* query = nullptr;
    const NamedQuery* lineQuery = nullptr;  // the same list for one line
    const NamedQuery* namedQuery = nullptr; // the same list for named lines, with their reorder mark
    bool bindsCategory = false;
    LineGridLayout layout;
};

// The list a user gets for the selected category with Show All on or off.
ListChoice chooseList(const Session& user, const SalesPickContext& pick, bool showAll);
// Held compactly: Show All lists every line of the business.
Result<RowTable> loadList(Database& db, const ListChoice& choice, const QString& category);
// The row one line has in that list; nullopt when the list does not hold the line.
Result<std::optional<QVector<QVariant>>> loadListLine(Database& db, const ListChoice& choice, const QString& category,
                                                       qint64 batchCode);
// The rows that list has of the named lines, in one statement and in no order, with one more
// column, At_Reorder_Level: 1 where the line is at its reorder level (as reorderSet finds
// it), else 0. A line the list does not hold (another category, no stock to show, gone) is not
// among them.
Result<RowTable> loadListLines(Database& db, const ListChoice& choice, const QString& category,
                               const QList<qint64>& batchCodes);
// How the engine orders every one of those lists (manufacturer, model, batch code), for a line put
// in place among the listed ones (a server's locale is not the program's: see ServerOrder).
ServerOrder listOrder(Database& db);
// The codes of the lines whose Reorder is on and whose quantity is at or below the level.
Result<QSet<qint64>> reorderSet(Database& db);
// Whether one line is in that set.
Result<bool> atReorderLevel(Database& db, qint64 batchCode);

// The list as the window shows it, read whole and made ready on the connection that reads it:
// its rows in their order, the lines at their reorder level, and the row of the line `kept`
// (-1 when it is not listed, or `kept` is 0). The list without the reorder set, when only that
// failed: `reorderFailed` says why, and the rows are shown all the same.
struct ListRead {
    RowTable rows;
    QSet<qint64> reorder;
    std::optional<DbError> reorderFailed;
    int keptRow = -1;
};
Result<ListRead> readList(Database& db, const ListChoice& choice, const QString& category, qint64 kept);
// The row of the line in rows of such a list (its batch code first); -1 when it is not there.
int rowOfLine(const RowTable& rows, qint64 batchCode);

// ---------------------------------------------------------------- filter lists

// The manufacturers of the lines with any counter above 0: trimmed, each once, sorted; a line
// without a manufacturer adds nothing.
Result<QStringList> manufacturerFilter(Database& db, bool showAll, const QString& category);

struct ModelFilters {
    QStringList models;          // sorted
    QStringList specifications;  // sorted
    QStringList subCategories;   // in the order of the lines
};
// The models, spec texts and sub-categories of the category's lines with any counter above 0,
// for one manufacturer (every line when `manufacturer` is empty).
Result<ModelFilters> modelFilters(Database& db, const QString& category, const QString& manufacturer);

// ---------------------------------------------------------------- searches

// Full: administrators, and Booking In users without the Sales right. Sales: everybody else
// (a user with neither right is given the narrower class).
enum class SearchClass { Full, Sales };
SearchClass searchClass(const Session& user);

// A search statement: a named base statement and conditions built only from the fixed column
// list, "?" markers and the engine tokens runSearch resolves; every value is bound.
struct SearchStatement {
    const NamedQuery* base = nullptr;
    QString tail;
    QVariantList params;
    LineGridLayout layout;
};
Result<RowSet> runSearch(Database& db, const SearchStatement& s);
// The same, held compactly as a grid holds it.
Result<RowTable> searchTable(Database& db, const SearchStatement& s);

// Why a search was not run; the window tells the user.
struct SearchRefusal {
    // Unsearchable: the text holds a NUL, which one engine takes for the end of the text and the
    // other refuses outright.
    enum class Kind { None, UnknownField, NotANumber, EmptyValue, Unsearchable };
    Kind kind = Kind::None;
    QString field;  // as the user named it
};

struct BuiltSearch {
    SearchStatement statement;
    SearchRefusal refusal;
    bool ok() const { return refusal.kind == SearchRefusal::Kind::None; }
};

// The filter lists' columns.
enum class FilterColumn { Manufacturer, ModelName, ModelSpecification, SubCategory };
SearchStatement filterSearch(SearchClass cls, bool showAll, const QString& category, FilterColumn column,
                             const QString& value);

// The quick search's field list, in this order.
QStringList quickSearchFields();
// A quick search on the field the user chose or typed ("Location" searches the column of that
// name). "Batch Code" and "PO No" compare with "="; every other field finds the text anywhere.
BuiltSearch quickSearch(SearchClass cls, bool showAll, const QString& category, const QString& field,
                        const QString& text);

// The advanced search's columns (every column of a stock line) and operators.
QStringList advancedFields();
QStringList advancedOperators();
struct SearchCondition {
    QString field;
    QString op;
    QString value;
};
// Conditions joined with AND; "*" stands for the wildcard; without Show All, the category only.
// A value for an amount column is read in the user's locale and compared as an amount; with LIKE
// it is matched against the amount as a box shows it there ("500,00" in German), and a number
// column against its digits.
BuiltSearch advancedSearch(SearchClass cls, bool showAll, const QString& category,
                           const QVector<SearchCondition>& conditions);

// A LIKE pattern that finds `text` literally ("%" and "_" are no wildcards), with ESCAPE '\'.
QString likeContains(const QString& text);

}  // namespace stock
