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
    if (ascending)
        std::stable_sort(rows.begin(), rows.end(), less);
    else
        std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return less(b, a); });
}

void sortRows(RowTable& rows, int column, bool ascending)
{
    const int n = rows.size();
    if (n < 2 || column < 0 || column >= rows.columnCount())
        return;
    using Tag = RowTable::Tag;
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    auto stableSort = [&](auto less) {
        if (ascending)
            std::stable_sort(order.begin(), order.end(), less);
        else
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return less(b, a); });
    };

    if (sortsAsNumbers(n, [&](int r) { return rows.text(r, column); })) {
        // Each value's number as the text of the value gives it (0 for a text that is none).
        std::vector<double> key(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r) {
            switch (rows.tag(r, column)) {
            case Tag::Int: key[size_t(r)] = double(rows.number(r, column)); break;
            case Tag::Real: key[size_t(r)] = rows.real(r, column); break;
            case Tag::Amount: key[size_t(r)] = double(rows.number(r, column)) / double(Money::kScale); break;
            case Tag::Null: key[size_t(r)] = 0.0; break;
            default: key[size_t(r)] = numberOf(rows.text(r, column)); break;
            }
        }
        stableSort([&](int a, int b) { return key[size_t(a)] < key[size_t(b)]; });
        rows.permute(order);
        return;
    }

    // A column of dates of one kind (and Nulls) compares as its texts do: Null ("") first,
    // then in the order of time, without writing a text for each date.
    Tag dateTag = Tag::Null;
    bool datesOnly = true;
    for (int r = 0; r < n && datesOnly; ++r) {
        const Tag t = rows.tag(r, column);
        if (t == Tag::Null)
            continue;
        if ((t != Tag::LocalDateTime && t != Tag::UtcDateTime) || (dateTag != Tag::Null && t != dateTag))
            datesOnly = false;
        dateTag = t;
    }
    if (datesOnly) {
        stableSort([&](int a, int b) {
            const bool an = rows.tag(a, column) == Tag::Null, bn = rows.tag(b, column) == Tag::Null;
            if (an || bn)
                return an && !bn;
            return rows.number(a, column) < rows.number(b, column);
        });
        rows.permute(order);
        return;
    }

    // Anything else as text, letter case significant; texts are compared where they lie.
    bool textsOnly = true;
    for (int r = 0; r < n && textsOnly; ++r)
        textsOnly = rows.tag(r, column) == Tag::Text || rows.tag(r, column) == Tag::Null;
    if (textsOnly) {
        auto view = [&](int r) { return rows.tag(r, column) == Tag::Null ? QStringView() : rows.textView(r, column); };
        stableSort([&](int a, int b) { return view(a).compare(view(b), Qt::CaseSensitive) < 0; });
        rows.permute(order);
        return;
    }
    std::vector<QString> key(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        key[size_t(r)] = rows.text(r, column);
    stableSort([&](int a, int b) { return QString::compare(key[size_t(a)], key[size_t(b)], Qt::CaseSensitive) < 0; });
    rows.permute(order);
}

QVector<int> sizeColumns(double W, int columnCount, int col1, double frac1, int col2, double frac2, int hidden)
{
    QVector<int> widths(columnCount, -1);
    auto round = [](double v) { return int(std::nearbyint(v)); };  // halves to even
    int n = columnCount == 1 ? 2 : columnCount;
    if (hidden > 0 && hidden - 1 < columnCount) {
        widths[hidden - 1] = 0;
        n -= 1;
    }
    auto setWidth = [&](int i, int w) {
        if (i >= 0 && i < columnCount && !(hidden > 0 && i == hidden - 1))
            widths[i] = w;
    };
    if (col1 == 0) {
        for (int i = 0; i < n; ++i)
            setWidth(i, round(W / n - 30));
    } else if (col1 > 0 && col2 == 0) {
        const double a = W * frac1 - 30;
        for (int i = 0; i < n; ++i)
            setWidth(i, i == col1 - 1 ? round(a) : round((W - a) / (n - 1) - 50));
    } else if (col1 > 0 && col2 > 0) {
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
        if (givers.isEmpty())
            return;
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
