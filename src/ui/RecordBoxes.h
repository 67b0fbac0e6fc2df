#pragma once

#include "core/db/Database.h"

#include <QString>
#include <QVector>
#include <functional>

// The boxes a window fills from one stored record and saves back over it, each known by the
// record's column it shows. Every box keeps the text it showed when it was last filled, so the
// window tells a box its user changed from one left alone.
//
// The window keeps the record as it loaded it, and its save is refused when a column the save
// writes no longer holds what was loaded. When this workstation's own work in another window
// changes the record, the window renews: every box left alone shows the record as stored now, and
// that is taken as loaded, so the user's next save is not refused for work the same user did. A
// box the user changed keeps its text and what it was loaded from, so saving it over a change
// made meanwhile is still refused.
class RecordBoxes {
public:
    // The box's text as the user sees it.
    using Read = std::function<QString()>;
    // Shows the stored record (one row) in the box.
    using Show = std::function<void(const RowSet& record)>;
    // Boxes are shown in the order they are added: a box whose showing depends on another's
    // comes after it.
    void add(const QString& column, Read read, Show show);

    // Notes what every box shows now as what it was filled with (the window filled them itself).
    void noteFilled();
    // Whether the user changed the box of `column` since it was last filled.
    bool changed(const QString& column) const;
    // Shows `now` in the box of `column` and takes its value into `loaded`.
    void show(const QString& column, const RowSet& now, RowSet& loaded);
    // Shows `now` in every box and takes it as loaded.
    void showAll(const RowSet& now, RowSet& loaded);
    // Shows `now` in every box the user has not changed, and takes those columns as loaded.
    void renewUnchanged(const RowSet& now, RowSet& loaded);

private:
    struct Box {
        QString column;
        Read read;
        Show show;
        QString filled;  // the text the box showed when it was last filled
    };
    void show(Box& box, const RowSet& now, RowSet& loaded);
    QVector<Box> m_boxes;
};
