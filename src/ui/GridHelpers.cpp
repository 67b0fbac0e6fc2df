#include "ui/GridHelpers.h"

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

static double numberOf(const QVariant& v)
{
    QString t = v.toString();
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double d = t.trimmed().toDouble(&ok);
    return ok ? d : 0.0;
}

void sortRows(QVector<QVector<QVariant>>& rows, int column, bool ascending)
{
    if (rows.size() < 2 || column < 0)
        return;
    const bool numeric = looksNumeric(rows[0].value(column).toString());
    auto less = [&](const QVector<QVariant>& a, const QVector<QVariant>& b) {
        if (numeric)
            return numberOf(a.value(column)) < numberOf(b.value(column));
        return QString::compare(a.value(column).toString(), b.value(column).toString(), Qt::CaseSensitive) < 0;
    };
    if (ascending)
        std::stable_sort(rows.begin(), rows.end(), less);
    else
        std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return less(b, a); });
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

}  // namespace grid
