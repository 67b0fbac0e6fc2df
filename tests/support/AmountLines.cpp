/*
 * Keys a letter by each new line's code, then reads found rows back through that map.
 */
#include "support/AmountLines.h"

#include "support/Rows.h"

#include <QStringList>

QMap<qint64, QString> linesByCost(Rows& rows)
{
    QMap<qint64, QString> letter;
    const char* const costs[][2] = {{"A", "500"}, {"B", "1500.5"}, {"C", "12.5"}, {"D", "-50"}, {"E", "1.005"}};
    for (const auto& cost : costs)
        letter[rows.stockLine({{"Cost_Price", cost[1]}})] = QString::fromLatin1(cost[0]);
    return letter;
}

QString lettersOf(const QMap<qint64, QString>& letter, const RowSet& found)
{
    QStringList lines;
    // A code outside the map becomes "?", so an unexpected line still shows.
    for (int i = 0; i < found.size(); ++i)
        lines << letter.value(found.rows[i][0].toLongLong(), QStringLiteral("?"));
    // Makes row order irrelevant: C then A gives "A,C".
    lines.sort();
    return lines.join(QLatin1Char(','));
}
