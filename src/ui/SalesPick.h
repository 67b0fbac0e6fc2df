#pragma once

#include <QString>

struct SalesPickContext;
class QWidget;

namespace ui {

// Whether stock is being picked for the open sales order at this moment: from the order's Add
// Item, New Item or Scan Item until its Save, its closing, another order loaded into its window or
// the Sales right lost. A window that puts stock on the order asks at the press, whatever the
// state was when it opened; when the pick has ended the user is told so, and the answer is false.
bool stillPicking(const SalesPickContext& pick, QWidget* parent);
// What the user is told then.
QString pickEndedMessage();
// The order window shows `orderNo` now. A pick belongs to the order that started it, so a pick
// started for another order ends here: what the windows opened for it still offer puts nothing on
// an order that never picked.
void showOrder(SalesPickContext& pick, qint64 orderNo);

}  // namespace ui
