#pragma once

#include "fulfilment/rules/DespatchClaim.h"

class QWidget;
struct AppContext;

// Printout of the despatch items window: the despatch note of a sale or of a return sent back.
void printDespatchNote(AppContext& ctx, const despatch::OpenedDespatch& d, const QString& status, QWidget* parent);
