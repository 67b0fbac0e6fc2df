#pragma once

#include "core/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <concepts>
#include <functional>

// The boxes a window fills from one stored record and saves back over it, each known by the
// record's column it shows (or the columns, when one box saves several). Every box keeps the text
// it showed when it was last filled, so the window tells a box its user changed from one left
// alone.
//
// The window keeps what it loaded of the record (the stored row, or a RowStamp of the columns its
// save writes), and its save is refused when a column the save writes no longer holds what was
// loaded. When this workstation's own work in another window changes the record, the window
// renews: every box left alone shows the record as stored now, and those columns are taken as
// loaded, so the user's next save is not refused for work the same user did. A box the user
// changed keeps its text and what it was loaded from, so saving it over a change made meanwhile
// is still refused.
//
// `Record` is what the boxes are shown from: the stored row (RecordBoxes), or the record a rule
// reads it into. The calls that show answer the columns they showed, for the window to take as
// loaded; with the stored row, they take them into the row the window keeps.
template <class Record>
class RecordBoxesOf {
public:
    // The box's text as the user sees it.
    using Read = std::function<QString()>;
    // Shows the stored record in the box.
    using Show = std::function<void(const Record& record)>;

    // Boxes are shown in the order they are added: a box whose showing depends on another's
    // comes after it.
    void add(const QString& column, Read read, Show show) { add(QStringList{column}, std::move(read), std::move(show)); }
    // One box that shows and saves several columns together.
    void add(const QStringList& columns, Read read, Show show)
    {
        Box box{columns, std::move(read), std::move(show), QString()};
        box.filled = box.read();
        m_boxes.append(std::move(box));
    }

    // Notes what every box shows now as what it was filled with (the window filled them itself).
    void noteFilled()
    {
        for (Box& box : m_boxes)
            box.filled = box.read();
    }
    // Whether the user changed the box of `column` since it was last filled.
    bool changed(const QString& column) const
    {
        for (const Box& box : m_boxes)
            if (box.columns.contains(column))
                return box.read() != box.filled;
        return false;
    }

    // Shows `now` in the box of `column`.
    QStringList show(const QString& column, const Record& now)
    {
        QStringList shown;
        for (Box& box : m_boxes)
            if (box.columns.contains(column))
                shown += showBox(box, now);
        return shown;
    }
    // Shows `now` in every box, then notes what each shows as filled.
    QStringList showAll(const Record& now)
    {
        QStringList shown;
        for (Box& box : m_boxes) {
            box.show(now);
            shown += box.columns;
        }
        noteFilled();
        return shown;
    }
    // Shows `now` in every box the user has not changed.
    QStringList renewUnchanged(const Record& now)
    {
        // Which boxes the user changed is settled before any is shown: showing one box can change
        // what another holds (a payment type takes a surcharge's tick off).
        QVector<Box*> unchanged;
        for (Box& box : m_boxes)
            if (box.read() == box.filled)
                unchanged.append(&box);
        QStringList shown;
        for (Box* box : unchanged)
            shown += showBox(*box, now);
        return shown;
    }

    // The same, for boxes shown from the stored row: the columns shown are taken into `loaded`,
    // the row the window keeps as loaded.
    void show(const QString& column, const RowSet& now, RowSet& loaded) requires std::same_as<Record, RowSet>
    {
        takeColumns(now, loaded, show(column, now));
    }
    void showAll(const RowSet& now, RowSet& loaded) requires std::same_as<Record, RowSet>
    {
        takeColumns(now, loaded, showAll(now));
    }
    void renewUnchanged(const RowSet& now, RowSet& loaded) requires std::same_as<Record, RowSet>
    {
        takeColumns(now, loaded, renewUnchanged(now));
    }

private:
    struct Box {
        QStringList columns;
        Read read;
        Show show;
        QString filled;  // the text the box showed when it was last filled
    };
    static QStringList showBox(Box& box, const Record& now)
    {
        box.show(now);
        box.filled = box.read();
        return box.columns;
    }
    // `columns` of the one row `now` into the one row `loaded` (rows of one table).
    static void takeColumns(const RowSet& now, RowSet& loaded, const QStringList& columns)
    {
        if (now.isEmpty() || loaded.isEmpty())
            return;
        for (const QString& column : columns) {
            const int from = now.column(column);
            const int to = loaded.column(column);
            if (from >= 0 && to >= 0)
                loaded.rows[0][to] = now.rows[0][from];
        }
    }

    QVector<Box> m_boxes;
};

// Boxes shown from the stored row, which the window keeps as loaded.
using RecordBoxes = RecordBoxesOf<RowSet>;
