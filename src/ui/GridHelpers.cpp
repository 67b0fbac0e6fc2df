/*
 * Sorts grid rows by one column and shares a grid's width out among its columns. A header click
 * updates the caller's sort state and the header marks, and the caller then sorts by that state.
 * For a RowTable, columnSort picks one way of comparing from the column, and sortedOrder and
 * sortedBefore both use it, so their orders agree. Widths come from sizeColumns and can then be
 * adjusted by keepHeadingsWhole.
 */
#include "ui/GridHelpers.h"

#include "core/Money.h"
#include "core/db/RowTable.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace grid {

bool headerClick(SortState& state, int clicked, QStringList& headers, int dataRows)
{
    if (dataRows < 1 || clicked < 0 || clicked >= headers.size())
        return false;
    // The mark is two characters long, so mid(2) takes it off before the other goes on: "Name"
    // becomes "> Name", then "< Name". The header at state.column must therefore still carry its
    // mark.
    if (clicked == state.column) {
        state.ascending = !state.ascending;
        headers[clicked] = (state.ascending ? QStringLiteral("> ") : QStringLiteral("< ")) + headers[clicked].mid(2);
    } else {
        if (state.column >= 0 && state.column < headers.size())
            headers[state.column] = headers[state.column].mid(2);
        state.column = clicked;
        state.ascending = true;
        headers[clicked] = QStringLiteral("> ") + headers[clicked];
    }
    return true;
}

bool looksNumeric(const QString& text)
{
    // Commas must part off groups of three digits, and a point starts the fraction: "1,234.5"
    // passes, "12,34" and "1.299,90" do not.
    static const QRegularExpression re(QStringLiteral(R"(^\s*[-+]?(\d{1,3}(,\d{3})+|\d+)?(\.\d+)?([eE][-+]?\d+)?\s*$)"));
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("+") || t == QLatin1String("."))
        return false;
    return re.match(t).hasMatch() && t.contains(QRegularExpression(QStringLiteral("\\d")));
}

static double numberOf(QString t)
{
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double d = t.trimmed().toDouble(&ok);
    return ok ? d : 0.0;
}

// The text that says whether a column sorts as numbers: its first row's, or where that row is
// empty the first text below it, so that an amount column whose first row has no amount still
// sorts by the amounts.
template <typename TextOf>
static bool sortsAsNumbers(int rowCount, TextOf textOf)
{
    for (int r = 0; r < rowCount; ++r) {
        const QString t = textOf(r);
        if (!t.trimmed().isEmpty())
            return looksNumeric(t);
    }
    return false;
}

void sortRows(QVector<QVector<QVariant>>& rows, int column, bool ascending)
{
    if (rows.size() < 2 || column < 0)
        return;
    const bool numeric = sortsAsNumbers(int(rows.size()), [&](int r) { return rows[r].value(column).toString(); });
    auto less = [&](const QVector<QVariant>& a, const QVector<QVariant>& b) {
        if (numeric)
            return numberOf(a.value(column).toString()) < numberOf(b.value(column).toString());
        return QString::compare(a.value(column).toString(), b.value(column).toString(), Qt::CaseSensitive) < 0;
    };
    // Descending swaps the arguments instead of reversing the result, so rows with equal values
    // keep their earlier order in both directions.
    if (ascending)
        std::stable_sort(rows.begin(), rows.end(), less);
    else
        std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return less(b, a); });
}

namespace {

// How sortRows compares a column of a compact table; decided once from the whole column.
enum class ColumnSort { Numbers, Dates, Texts, AsText };

ColumnSort columnSort(const RowTable& rows, int column)
{
    using Tag = RowTable::Tag;
    const int n = rows.size();
    if (sortsAsNumbers(n, [&](int r) { return rows.text(r, column); }))
        return ColumnSort::Numbers;
    // A column of dates of one kind (and Nulls) compares as its texts do: Null ("") first,
    // then in the order of time, without writing a text for each date.
    Tag dateTag = Tag::Null;
    // A column of nothing but Nulls leaves this true: it counts as dates, and its rows all compare
    // equal.
    bool datesOnly = true;
    for (int r = 0; r < n && datesOnly; ++r) {
        const Tag t = rows.tag(r, column);
        if (t == Tag::Null)
            continue;
        // Local and UTC times mixed in one column are not compared by their stored numbers; such a
        // column ends as AsText.
        if ((t != Tag::LocalDateTime && t != Tag::UtcDateTime) || (dateTag != Tag::Null && t != dateTag))
            datesOnly = false;
        dateTag = t;
    }
    if (datesOnly)
        return ColumnSort::Dates;
    bool textsOnly = true;
    for (int r = 0; r < n && textsOnly; ++r)
        textsOnly = rows.tag(r, column) == Tag::Text || rows.tag(r, column) == Tag::Null;
    return textsOnly ? ColumnSort::Texts : ColumnSort::AsText;
}

// A value's number as the text of the value gives it (0 for a text that is none).
double numberKey(const RowTable& rows, int r, int column)
{
    using Tag = RowTable::Tag;
    // Int, Real and Amount are read without writing a text. An Amount is held in units, so
    // dividing by Money::kScale puts it on the same scale as the others.
    switch (rows.tag(r, column)) {
    case Tag::Int: return double(rows.number(r, column));
    case Tag::Real: return rows.real(r, column);
    case Tag::Amount: return double(rows.number(r, column)) / double(Money::kScale);
    case Tag::Null: return 0.0;
    default: return numberOf(rows.text(r, column));
    }
}

bool dateBefore(const RowTable& rows, int a, int b, int column)
{
    // Two Nulls must compare as equal: true both ways round would break the strict ordering
    // std::stable_sort requires.
    const bool an = rows.tag(a, column) == RowTable::Tag::Null, bn = rows.tag(b, column) == RowTable::Tag::Null;
    if (an || bn)
        return an && !bn;
    return rows.number(a, column) < rows.number(b, column);
}

QStringView textKey(const RowTable& rows, int r, int column)
{
    return rows.tag(r, column) == RowTable::Tag::Null ? QStringView() : rows.textView(r, column);
}

}  // namespace

void sortRows(RowTable& rows, int column, bool ascending) { rows.permute(sortedOrder(rows, column, ascending)); }

std::vector<int> sortedOrder(const RowTable& rows, int column, bool ascending)
{
    const int n = rows.size();
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    // Fewer than two rows, or a column the table does not have, leave the rows in their present
    // order.
    if (n < 2 || column < 0 || column >= rows.columnCount())
        return order;
    auto stableSort = [&](auto less) {
        if (ascending)
            std::stable_sort(order.begin(), order.end(), less);
        else
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(b, a); });
    };

    switch (columnSort(rows, column)) {
    case ColumnSort::Numbers: {
        // Keys are worked out once for each row, since the sort makes many more comparisons than
        // there are rows.
        std::vector<double> key(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r)
            key[size_t(r)] = numberKey(rows, r, column);
        stableSort([&](int a, int b) { return key[size_t(a)] < key[size_t(b)]; });
        break;
    }
    case ColumnSort::Dates: stableSort([&](int a, int b) { return dateBefore(rows, a, b, column); }); break;
    // Texts are compared where they lie, letter case significant.
    case ColumnSort::Texts:
        stableSort([&](int a, int b) {
            return textKey(rows, a, column).compare(textKey(rows, b, column), Qt::CaseSensitive) < 0;
        });
        break;
    case ColumnSort::AsText: {
        std::vector<QString> key(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r)
            key[size_t(r)] = rows.text(r, column);
        stableSort([&](int a, int b) { return QString::compare(key[size_t(a)], key[size_t(b)], Qt::CaseSensitive) < 0; });
        break;
    }
    }
    return order;
}

std::function<bool(int, int)> sortedBefore(const RowTable& rows, int column, bool ascending)
{
    // The table is held by reference, so it must outlive the returned function, which reads the
    // two rows afresh at each call. The kind is settled once, here: rows added later do not change
    // it.
    auto before = [&rows, column, kind = columnSort(rows, column)](int a, int b) {
        switch (kind) {
        case ColumnSort::Numbers: return numberKey(rows, a, column) < numberKey(rows, b, column);
        case ColumnSort::Dates: return dateBefore(rows, a, b, column);
        case ColumnSort::Texts: return textKey(rows, a, column).compare(textKey(rows, b, column), Qt::CaseSensitive) < 0;
        case ColumnSort::AsText: return QString::compare(rows.text(a, column), rows.text(b, column), Qt::CaseSensitive) < 0;
        }
        return false;
    };
    if (ascending)
        return before;
    return [before](int a, int b) { return before(b, a); };
}

QVector<int> sizeColumns(double W, int columnCount, int col1, double frac1, int col2, double frac2, int hidden)
{
    QVector<int> widths(columnCount, -1);
    auto round = [](double v) { return int(std::nearbyint(v)); };  // halves to even
    // A single column is reckoned as one of two, so an even share gives it W / 2 - 30, not the
    // whole width.
    int n = columnCount == 1 ? 2 : columnCount;
    if (hidden > 0 && hidden - 1 < columnCount) {
        widths[hidden - 1] = 0;
        n -= 1;
    }
    // Passes over the hidden column, which must stay 0, and an index past the last column, which a
    // single column reckoned as two reaches.
    auto setWidth = [&](int i, int w) {
        if (i >= 0 && i < columnCount && !(hidden > 0 && i == hidden - 1))
            widths[i] = w;
    };
    if (col1 == 0) {
        for (int i = 0; i < n; ++i)
            setWidth(i, round(W / n - 30));
    } else if (col1 > 0 && col2 == 0) {
        // With W 9000, four columns and frac1 0.4, the wide column gets 3570 and each other (9000
        // - 3570) / 3 - 50 = 1760.
        const double a = W * frac1 - 30;
        for (int i = 0; i < n; ++i)
            setWidth(i, i == col1 - 1 ? round(a) : round((W - a) / (n - 1) - 50));
    } else if (col1 > 0 && col2 > 0) {
        // With W 10000, four columns and fractions 0.4 and 0.3, the two get 3970 and 2970, and
        // each other 3060 / 2 - 50 = 1480.
        const double a = W * frac1 - 30;
        const double b = W * frac2 - 30;
        for (int i = 0; i < n; ++i) {
            if (i == col1 - 1)
                setWidth(i, round(a));
            else if (i == col2 - 1)
                setWidth(i, round(b));
            else
                setWidth(i, round((W - a - b) / (n - 2) - 50));
        }
    }
    return widths;
}

void keepHeadingsWhole(QVector<int>& widths, const QVector<int>& least, double gridWidth)
{
    const int n = std::min(widths.size(), least.size());
    int needed = 0;
    // Columns at 0 (hidden) or -1 (left as they are) neither count here nor change below.
    for (int i = 0; i < n; ++i)
        if (widths[i] > 0)
            needed += least[i];
    if (needed > gridWidth)
        return;
    int owed = 0;
    for (int i = 0; i < n; ++i)
        if (widths[i] > 0 && widths[i] < least[i]) {
            owed += least[i] - widths[i];
            widths[i] = least[i];
        }
    // Round after round each column with width to spare gives an even share, so that the
    // columns shared out alike stay alike.
    while (owed > 0) {
        QVector<int> givers;
        for (int i = 0; i < n; ++i)
            if (widths[i] > least[i])
                givers << i;
        // No column can spare more: the raised ones stay raised, and the total has grown by what
        // is still owed.
        if (givers.isEmpty())
            return;
        // Widths 1000, 3000, 3000 with least widths 1500, 1000, 1000 owe 500, so the two givers
        // end at 2750 each. A share of at least 1 lets the loop finish when less is owed than
        // there are givers.
        const int share = std::max(1, owed / int(givers.size()));
        for (int i : givers) {
            const int given = std::min({share, widths[i] - least[i], owed});
            widths[i] -= given;
            owed -= given;
            if (owed == 0)
                break;
        }
    }
}

}  // namespace grid
