/*
 * Finds or makes a single object per connection as a named child of its notices, and lets one
 * unreachable-server failure through until listIn() clears the flag.
 */
#include "core/ReadFailures.h"

#include "core/db/Database.h"

#include <utility>

ReadFailures& ReadFailures::of(Database& db)
{
    // Kept beside the connection's notices, which live as long as the connection.
    QObject& notices = db.notices();
    const QString name = QStringLiteral("readFailures");
    if (auto* kept = notices.findChild<ReadFailures*>(name, Qt::FindDirectChildrenOnly))
        return *kept;
    auto* made = new ReadFailures(&notices);
    made->setObjectName(name);
    return *made;
}

bool ReadFailures::toBeTold(const DbError& error)
{
    if (error.kind != DbError::Kind::Connection)
        return true;
    // exchange() gives back the old flag: true is returned once, then false.
    return !std::exchange(m_unreachedTold, true);
}
