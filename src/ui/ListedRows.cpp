/*
 * Reads a list for one listing and holds back rows named during the read, passing them to the
 * follow callback once the new rows are shown.
 */
#include "ui/ListedRows.h"

#include "ui/OwedRead.h"
#include "ui/RowSetModel.h"

#include <utility>

namespace ui {

ListedRows::ListedRows(AsideList<RowTable>& read, OwedRead& owed, RowSetModel& shown, Follow follow)
    : m_read(read), m_owed(owed), m_shown(shown), m_follow(std::move(follow))
{
}

void ListedRows::read(const QString& listing, AsideList<RowTable>::Read read, std::function<void(RowTable)> show)
{
    m_owed.settle();
    m_namedMeanwhile.clear();
    if (listing != m_shownListing)
        m_shown.clear();
    m_read.read(std::move(read), [this, listing, show = std::move(show)](RowTable rows) {
        m_shownListing = listing;
        show(std::move(rows));
        // Emptied before the callback runs, so keys queued during it start a fresh list.
        if (const QList<qint64> named = std::exchange(m_namedMeanwhile, {}); !named.isEmpty())
            m_follow(named);
    });
}

// True leaves the caller to place the rows now; false means a whole read is owed or the keys are
// queued.
bool ListedRows::followNow(const QList<qint64>& named)
{
    if (named.isEmpty()) {
        m_owed.owe();
        return false;
    }
    if (m_read.reading()) {
        m_namedMeanwhile += named;
        return false;
    }
    return true;
}

}  // namespace ui
