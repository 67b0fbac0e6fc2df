// What a window says when its save is refused because its record was saved since the window read
// it. The other save may have been this workstation's own, in another window (a despatch booked
// while the contact card was open), so every such message says "elsewhere" and names both.
#include "contacts/rules/Contacts.h"
#include "purchasing/rules/PurchaseOrder.h"
#include "sales/rules/SalesOrders.h"
#include "stock/rules/StockLine.h"

#include <gtest/gtest.h>

namespace {

struct MessageCase {
    const char* name;
    QString (*message)();
    const char* record;
};
class ChangedElsewhereMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ChangedElsewhereMessage, SaysItWasChangedElsewhereSinceTheWindowOpenedIt)
{
    EXPECT_EQ(GetParam().message(),
              QLatin1String(GetParam().record)
                  + QStringLiteral(" has been changed elsewhere since this window opened it "
                                   "(on another workstation or in another window).\n"
                                   "Please open it again to see the changes."));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ChangedElsewhereMessage,
    ::testing::Values(MessageCase{"ContactCard", &contacts::changedElsewhereMessage, "This account"},
                      // the unit list and the stock-line window
                      MessageCase{"StockLine", &stock::lineChangedElsewhereMessage, "This stock line"},
                      MessageCase{"SalesOrder", [] { return sales::kChangedElsewhereMessage; }, "This Sales Order"},
                      MessageCase{"PurchaseOrder", [] { return purchasing::kChangedElsewhereMessage; },
                                  "This Purchase Order"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
