#include "app/AppNavigator.h"
#include "support/AppFixture.h"

#include <functional>

namespace {

struct StillToComeCase {
    const char* name;
    std::function<void(ui::Navigator&)> cross;
    const char* window;
};

class StillToCome : public AppFixture, public ::testing::WithParamInterface<StillToComeCase> {};

// A crossing to a window of a subsystem the program does not have yet says so, once, and opens
// nothing.
TEST_P(StillToCome, SaysTheWindowIsNotAvailableYet)
{
    const StillToComeCase& c = GetParam();
    c.cross(navigator);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_EQ(ui.lastMessage()->text, QStringLiteral("%1 is not available yet.").arg(QString::fromUtf8(c.window)));
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Information);
    EXPECT_TRUE(windows.loadedNames().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Crossings, StillToCome,
    ::testing::Values(
        StillToComeCase{"StockLine", [](ui::Navigator& n) { n.openStockLine(12); }, "The stock line window"},
        StillToComeCase{"Bundle", [](ui::Navigator& n) { n.showBundle(3); }, "The bundle window"},
        StillToComeCase{"AddUnit", [](ui::Navigator& n) { EXPECT_FALSE(n.addUnitToLine({})); },
                        "Adding a unit to a stock line"},
        StillToComeCase{"ItemLookUp", [](ui::Navigator& n) { n.lookUpItem("12-3F"); }, "The item look-up"},
        StillToComeCase{"AddToSalesOrder", [](ui::Navigator& n) { n.addToSalesOrder(12, {"U1"}); },
                        "Adding to a sales order"},
        StillToComeCase{"SalesOrders", [](ui::Navigator& n) { n.openSalesOrders(); }, "The sales order window"},
        StillToComeCase{"SalesOrderCustomer", [](ui::Navigator& n) { n.setSalesOrderCustomer("NEWSHOP"); },
                        "The sales order window"},
        StillToComeCase{"Invoice", [](ui::Navigator& n) { n.openInvoice(2, 32); }, "The invoice window"},
        StillToComeCase{"ReportBuilder", [](ui::Navigator& n) { n.openReportBuilder(); }, "The report builder"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
