#pragma once

#include "core/db/DbError.h"
#include "core/db/RowTable.h"
#include "ui/AsideList.h"
#include "ui/OwedRead.h"
#include "ui/RowSetModel.h"
#include "ui/RowsOwed.h"

#include <QList>
#include <QString>
#include <functional>
#include <utility>

namespace ui {

// A list window's rows, read whole aside for one listing (a tab, a customer, a search) and kept
// as the database holds them while the window is open: the one way every list that follows the
// rows a notice names reads them and puts them in place.
//
// - The rows of another listing are not left standing under the note that the list is being read,
//   to be opened. The same listing read again (a Refresh) keeps its rows and their selection
//   standing under the note until a read is in, however often it fails meanwhile.
// - The rows a notice names are put in place among the rows standing at once, whether or not the
//   list is being read: a press on a row acts on the row as the database holds it, not as a read
//   still under way left it. Those named while the list is read are put in place again once it
//   is in, as its read may be older than they are.
// - A notice that names no rows leaves the list owed (OwedRead); a list read whole owes nothing.
// - A row whose read failed (a connection lost on the way, the server's comparison refused) is
//   owed to the user and read again with the rows of the next notice (RowsOwed); the failure is
//   told once until a work succeeds.
template <class Rows, class Key>
class ListedRowsOf {
public:
    // Reads the rows `keys` name, as the rows standing list them (the listing they were read
    // for), and puts them in place among them; the error, with the list left as it stood, when it
    // could not.
    using Place = std::function<Status(const QList<Key>&)>;

    // `shown` is the model the rows stand in; `told` tells a failure to place rows.
    ListedRowsOf(AsideList<Rows>& read, OwedRead& owed, RowSetModel& shown, Place place,
                 std::function<void(const DbError&)> told)
        : m_read(read), m_owed(owed), m_shown(shown), m_place(std::move(place)), m_told(std::move(told))
    {
    }

    // Reads the list for `listing` by `read`, in place of a read under way; `show` puts its rows
    // in the model once they are in.
    void read(const QString& listing, typename AsideList<Rows>::Read read, std::function<void(Rows)> show)
    {
        m_owed.settle();
        m_unplaced.settle();
        m_namedMeanwhile.clear();
        m_asked = listing;
        m_pending = true;
        if (!m_standing || listing != m_standingListing) {
            m_shown.clear();
            m_standing = false;
        }
        m_read.read(std::move(read), [this, listing, show = std::move(show)](Rows rows) {
            m_pending = false;
            m_standing = true;
            m_standingListing = listing;
            show(std::move(rows));
            if (QList<Key> named = std::exchange(m_namedMeanwhile, {}); !named.isEmpty())
                place(named);
        });
    }

    // A notice named these rows; none: every row there is.
    void follow(const QList<Key>& named)
    {
        if (named.isEmpty()) {
            m_owed.owe();
            return;
        }
        if (m_pending)
            m_namedMeanwhile += named;
        // Nothing of the listing asked for stands (yet): its rows come with its read.
        if (!m_standing || m_standingListing != m_asked)
            return;
        place(named);
    }

    // Whether the listing last asked for is not in yet (being read, or to be read again after a
    // failure); its rows may stand meanwhile.
    bool reading() const { return m_pending; }

private:
    void place(const QList<Key>& named)
    {
        const QList<Key> keys = m_unplaced.with(named);
        if (keys.isEmpty())
            return;
        const Status done = m_place(keys);
        if (!done) {
            if (m_unplaced.owe(keys) && m_told)
                m_told(done.error());
            return;
        }
        m_unplaced.placed();
    }

    AsideList<Rows>& m_read;
    OwedRead& m_owed;
    RowSetModel& m_shown;
    Place m_place;
    std::function<void(const DbError&)> m_told;
    RowsOwed<Key> m_unplaced;
    QString m_asked;            // the listing last asked for
    bool m_pending = false;     // its read is not in yet (under way, or to be tried again)
    bool m_standing = false;    // rows of a listing stand in the model
    QString m_standingListing;  // which
    QList<Key> m_namedMeanwhile;  // rows notices named while the list was read whole
};

// The document lists: their rows by a whole number.
using ListedRows = ListedRowsOf<RowTable, qint64>;

}  // namespace ui
