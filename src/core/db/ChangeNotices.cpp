#include "core/db/ChangeNotices.h"

#include <algorithm>

void ChangeNotices::stockLineChanged(qint64 batchCode)
{
    if (m_open.isEmpty())
        announce(Marks{{batchCode}, {}});
    else
        m_open.last().lines.insert(batchCode);
}

void ChangeNotices::contactChanged(const QString& contactType)
{
    if (m_open.isEmpty())
        announce(Marks{{}, {contactType}});
    else
        m_open.last().contactTypes.insert(contactType);
}

void ChangeNotices::opened() { m_open.append(Marks{}); }

void ChangeNotices::committed()
{
    if (m_open.isEmpty())
        return;
    const Marks marks = m_open.takeLast();
    if (m_open.isEmpty()) {
        announce(marks);
    } else {
        m_open.last().lines.unite(marks.lines);
        m_open.last().contactTypes.unite(marks.contactTypes);
    }
}

void ChangeNotices::rolledBack()
{
    if (!m_open.isEmpty())
        m_open.removeLast();
}

void ChangeNotices::announce(const Marks& marks)
{
    if (!marks.lines.isEmpty()) {
        QList<qint64> codes(marks.lines.begin(), marks.lines.end());
        std::sort(codes.begin(), codes.end());
        emit stockChanged(codes);
    }
    if (!marks.contactTypes.isEmpty()) {
        QStringList types(marks.contactTypes.begin(), marks.contactTypes.end());
        types.sort();
        emit contactsChanged(types);
    }
}
