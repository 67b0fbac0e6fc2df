#pragma once

#include <QString>
#include <Qt>

class QWidget;

// A key pressed as a keyboard presses it: put into the window system's queue, for the window of
// `to`, which is given the focus; it reaches `to` only when the event loop of the window's thread
// takes it out, and not before. Turns the event loop until that queue has been taken out (the key
// handed over, or dropped by a window that takes no keys), and has no bound of its own.
void pressThroughTheEventLoop(QWidget* to, Qt::Key key, const QString& text);
