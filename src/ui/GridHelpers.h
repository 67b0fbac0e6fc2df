#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <vector>

class RowTable;

// Pure helpers behind the grids: header sorting with its marks and column widths.
namespace grid {

// The sort state a window keeps for one grid: the column (-1 none) and the direction.
struct SortState {
    int column = -1;
    bool ascending = true;
};

// A click on the header of `clicked`: updates the state and the header marks ("> " ascending,
// "< " descending). Does nothing (not even the marks) when the grid has fewer than one data row.
// Returns false when nothing is to be sorted.
bool headerClick(SortState& state, int clicked, QStringList& headers, int dataRows);

// Sorts rows on `column`: numerically when the first row's text in that column is a number
// (grouping commas allowed; an empty first text is passed over for the first one below it),
// else as text with letter case significant (capitals first).
void sortRows(QVector<QVector<QVariant>>& rows, int column, bool ascending);
// The same sort on a compact table: the rows end in the order the call above gives them.
void sortRows(RowTable& rows, int column, bool ascending);
// That order, the table left as it is: the row that goes to place i is order[i].
std::vector<int> sortedOrder(const RowTable& rows, int column, bool ascending);
// The same order as a comparison of two rows of the table, for a row put into a grid its user
// sorted: whether row `a` goes before row `b`. The column is judged as the sort judges it, from
// the rows the table holds when this is called.
std::function<bool(int a, int b)> sortedBefore(const RowTable& rows, int column, bool ascending);
bool looksNumeric(const QString& text);

// Column widths in twips from the grid's width (see the list windows). Arguments count
// columns from 1 as the callers give them; a width of -1 means "left as it is". The hidden
// column (when > 0) gets width 0 and is not counted.
QVector<int> sizeColumns(double gridWidth, int columnCount, int col1, double frac1, int col2, double frac2,
                         int hidden);
// Raises each column of `widths` (twips, as sizeColumns gives them) that is narrower than it
// needs at `least` to that width, taking the difference evenly from the columns that can spare
// it. Nothing changes when the columns together need more than `gridWidth`: some must stay narrow.
void keepHeadingsWhole(QVector<int>& widths, const QVector<int>& least, double gridWidth);

constexpr double kTwipsPerPixel = 15.0;
inline int twipsToPixels(double twips) { return int(twips / kTwipsPerPixel + 0.5); }

}  // namespace grid
