/*
 * Guards the adding of stock by the context's singleItemMode: showOrder clears it when another
 * order number comes up, stillPicking reads it and warns the user when it is off.
 */
#include "ui/SalesPick.h"

#include "core/Session.h"
#include "ui/UiServices.h"

namespace ui {

QString pickEndedMessage()
{
    return QStringLiteral("Stock is not being picked for a sales order now.\r\n"
                          "Press Add Item on the sales order to pick stock for it.");
}

bool stillPicking(const SalesPickContext& pick, QWidget* parent)
{
    if (pick.singleItemMode)
        return true;
    message(parent, pickEndedMessage(), Buttons::Ok, Icon::Exclamation, QStringLiteral("Invalid"));
    return false;
}

void showOrder(SalesPickContext& pick, qint64 orderNo)
{
    // Compared before the number is overwritten: the same order shown again keeps its pick.
    if (orderNo != pick.currentSONum)
        pick.singleItemMode = false;
    pick.currentSONum = orderNo;
}

}  // namespace ui
