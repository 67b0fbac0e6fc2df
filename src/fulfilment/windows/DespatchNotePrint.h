#pragma once

#include "fulfilment/rules/DespatchClaim.h"

#include <QPointer>
#include <QWidget>

struct AppContext;

// Printout of the despatch items window: the despatch note of a sale or of a return sent back,
// after the printer dialog (a cancel shows and prints nothing). A sale's note is shown maximised
// and printed at once; a return's note is shown maximised and printed from its report window.
// `noteWindow` is the note the window showed last: it closes before the next is made, and then
// holds the new one.
void printDespatchNote(AppContext& ctx, const despatch::OpenedDespatch& d, const QString& status, QWidget* parent,
                       QPointer<QWidget>& noteWindow);
