#pragma once

#include "core/Session.h"

#include <QString>

class QWidget;
struct AppContext;

// The item look-up of one scanned or typed code: the unit card of the unit it names (in stock or
// released), the stock-line window of the line it names, or the message "This Item cannot be found
// either by Barcode or Serial Number". An empty code is asked for ("Lookup Item"); an empty answer,
// Cancel and "0" do nothing. It only reads. The window it opens carries `road`, the right of the
// road the look-up came by (the toolbar's Item Check, the sales order's Scan, a despatch's or a
// returned unit's look-up).
void runItemCheck(AppContext& ctx, QWidget* parent, const QString& code, Right road);
