#pragma once

#include "core/db/RowTable.h"
#include "ui/AsideList.h"

#include <QList>
#include <QString>
#include <functional>

class OwedRead;
class RowSetModel;

namespace ui {

// A list window's rows, read whole aside for one listing (a tab, a customer, a search) and
// followed while the window is open. The rows of another listing are not left standing under the
// note that the list is being read, to be opened. The rows notices name while it is read wait for
// it and are followed once it is in, as they may be newer than what it read; a notice that names
// none leaves the list owed (OwedRead), and a list read whole owes nothing.
class ListedRows {
public:
    using Follow = std::function<void(const QList<qint64>&)>;

    // `follow` reads and places the rows a notice named, as the window lists them now.
    ListedRows(AsideList<RowTable>& read, OwedRead& owed, RowSetModel& shown, Follow follow);

    // Reads the list for `listing`; `show` puts its rows in the grid once they are in.
    void read(const QString& listing, AsideList<RowTable>::Read read, std::function<void(RowTable)> show);
    // Whether the rows a notice named are to be followed now: not when it names none (the list is
    // then owed), nor while the list is read (they are followed once it is in).
    bool followNow(const QList<qint64>& named);

private:
    AsideList<RowTable>& m_read;
    OwedRead& m_owed;
    RowSetModel& m_shown;
    Follow m_follow;
    QString m_shownListing;          // what the rows shown list
    QList<qint64> m_namedMeanwhile;  // rows notices named while the list was read whole
};

}  // namespace ui
