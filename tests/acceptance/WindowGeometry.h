#pragma once

// What a user sees of a window at the size it opens with: every control whole and apart from the
// others, every caption readable, every grid column as wide as its heading. Each finding is one
// line naming the control; an empty list is a window laid out as it should be.
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

class QTableView;
class QWidget;

namespace geometry {

struct Allowances {
    // Controls drawn over others on purpose (a list that drops over the box it belongs to).
    QSet<QString> laidOver;
};

// The faults of the window's controls; `window` is shown at its opening size.
QStringList controlFaults(QWidget* window, const Allowances& allowances = {});

// The boxes of the window whose text does not show whole at their width: a value cut off.
QStringList textFaults(QWidget* window);

// The values of a grid's column that its cells cut off, for each column named.
QStringList valueFaults(QTableView* grid, const QStringList& columns);

// `frame` (in the coordinates of `area`'s parent) lies wholly inside `area`.
QStringList placementFaults(const QString& what, const QRect& frame, const QRect& area);

}  // namespace geometry
