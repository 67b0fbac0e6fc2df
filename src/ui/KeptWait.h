#pragma once

#include <QString>
#include <functional>

class LookupCache;
class QWidget;

namespace ui {

// A window's wait for a list the workstation reads whole on a connection of its own (the
// contacts, the purchase orders: LookupCache): `fill` runs once the list is in, at once when it
// is. Meanwhile a note over `over` says that the list is being read (or that it could not be read
// and is read again), the window repaints and takes keys, the rest of the program works, and
// nothing the user does meanwhile runs inside the wait. A list an earlier whole read put in is
// offered as it holds it when a read fails (the failure is told once, and it is read again). A new
// wait over the same widget for the same list takes the place of the one before it; nothing runs
// once `over` has gone.
void whenContactsIn(LookupCache& cache, QWidget* over, std::function<void()> fill);
void whenOrdersIn(LookupCache& cache, QWidget* over, std::function<void()> fill);

// What the note over `over` says while it waits; "" when it does not wait.
QString waitNote(QWidget* over);

// The note's words.
QString readingText(const QString& list);
QString unreadText(const QString& list);

}  // namespace ui
