#include "report/Labels.h"

namespace report {

RowSet LabelSheet::repeated(const QStringList& columns, const QVector<QVariant>& row, int count)
{
    RowSet set;
    set.columns = columns;
    for (int i = 0; i < count; ++i)
        set.rows.append(row);
    return set;
}

QPageLayout LabelSheet::pageLayout() const
{
    return QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
}

}  // namespace report
