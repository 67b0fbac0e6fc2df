/*
 * Builds the rows for a sheet of identical labels, finds the first barcode that cannot be printed
 * and gives the page layout.
 */
#include "report/Labels.h"

#include "report/Barcode.h"

#include <algorithm>

namespace report {

RowSet LabelSheet::repeated(const QStringList& columns, const QVector<QVariant>& row, int count)
{
    RowSet set;
    set.columns = columns;
    for (int i = 0; i < count; ++i)
        set.rows.append(row);
    return set;
}

QString LabelSheet::refusal() const
{
    // Only labels that get printed are checked: 3 across and 8 down with 30 rows checks 24. The
    // product is taken in 64 bits, as two ints could overflow.
    const qint64 printed = std::min<qint64>(rows.size(), qint64(across) * down);
    for (int k = 0; k < printed; ++k) {
        Context ctx;
        ctx.m_rows = &rows;
        ctx.m_row = k;
        for (const Item& item : label.items()) {
            if (item.kind() != Item::Kind::Barcode)
                continue;
            // Empty data passes, since painting leaves such a barcode out.
            const QString data = item.textFor(ctx);
            if (QString why = data.isEmpty() ? QString() : code39Refusal(data); !why.isEmpty())
                return why;
        }
    }
    return {};
}

QPageLayout LabelSheet::pageLayout() const
{
    return QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
}

}  // namespace report
