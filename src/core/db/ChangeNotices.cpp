#include "core/db/ChangeNotices.h"

#include <algorithm>

namespace {

QList<qint64> ascending(const QSet<qint64>& numbers)
{
    QList<qint64> out(numbers.begin(), numbers.end());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

void ChangeNotices::stockLineChanged(qint64 batchCode)
{
    if (m_open.isEmpty()) {
        Marks marks;
        marks.lines.insert(batchCode);
        announce(marks);
    } else {
        m_open.last().lines.insert(batchCode);
    }
}

void ChangeNotices::contactChanged(const QString& contactType)
{
    if (m_open.isEmpty()) {
        Marks marks;
        marks.contactTypes.insert(contactType);
        announce(marks);
    } else {
        m_open.last().contactTypes.insert(contactType);
    }
}

void ChangeNotices::documentChanged(Document kind, qint64 number)
{
    if (m_open.isEmpty()) {
        Marks marks;
        marks.documents[int(kind)].insert(number);
        announce(marks);
    } else {
        m_open.last().documents[int(kind)].insert(number);
    }
}

ChangeNotices::Author::Author(ChangeNotices& notices, const QObject* window)
    : m_notices(notices), m_before(notices.m_author)
{
    m_notices.m_author = window;
}

ChangeNotices::Author::~Author() { m_notices.m_author = m_before; }

void ChangeNotices::opened() { m_open.append(Marks{}); }

void ChangeNotices::committed()
{
    if (m_open.isEmpty())
        return;
    const Marks marks = m_open.takeLast();
    if (m_open.isEmpty()) {
        announce(marks);
    } else {
        Marks& outer = m_open.last();
        outer.lines.unite(marks.lines);
        outer.contactTypes.unite(marks.contactTypes);
        for (int k = 0; k < kDocumentKinds; ++k)
            outer.documents[k].unite(marks.documents[k]);
    }
}

void ChangeNotices::rolledBack()
{
    if (!m_open.isEmpty())
        m_open.removeLast();
}

void ChangeNotices::announce(const Marks& marks)
{
    if (!marks.lines.isEmpty())
        emit stockChanged(ascending(marks.lines));
    if (!marks.contactTypes.isEmpty()) {
        QStringList types(marks.contactTypes.begin(), marks.contactTypes.end());
        types.sort();
        emit contactsChanged(types);
    }
    for (int k = 0; k < kDocumentKinds; ++k)
        if (!marks.documents[k].isEmpty())
            emit documentsChanged(Document(k), ascending(marks.documents[k]));
}
