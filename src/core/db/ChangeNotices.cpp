#include "core/db/ChangeNotices.h"

#include <algorithm>

void ChangeNotices::stockLineChanged(qint64 batchCode)
{
    if (m_open.isEmpty())
        announce({batchCode});
    else
        m_open.last().insert(batchCode);
}

void ChangeNotices::opened() { m_open.append(QSet<qint64>()); }

void ChangeNotices::committed()
{
    if (m_open.isEmpty())
        return;
    const QSet<qint64> lines = m_open.takeLast();
    if (m_open.isEmpty())
        announce(lines);
    else
        m_open.last().unite(lines);
}

void ChangeNotices::rolledBack()
{
    if (!m_open.isEmpty())
        m_open.removeLast();
}

void ChangeNotices::announce(const QSet<qint64>& lines)
{
    if (lines.isEmpty())
        return;
    QList<qint64> codes(lines.begin(), lines.end());
    std::sort(codes.begin(), codes.end());
    emit stockChanged(codes);
}
