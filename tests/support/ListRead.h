#pragma once

#include "ui/AsideList.h"

#include <QWidget>

// A list window reads its lists on a connection of its own and shows them through the event
// loop: this turns the loop until every list of `w` (a window, or a widget in one) shows what it
// was reading. The wait has no bound of its own: the test program's timeout ends a wait for what
// never comes.
inline void untilListed(QWidget* w) { ui::AsideListBase::untilRead(w); }
