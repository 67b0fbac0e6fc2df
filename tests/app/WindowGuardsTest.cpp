/*
 * Registers all the program's windows into the fixture's context, once for each row of a table,
 * and checks that the row's window is there with exactly the guard mask expected.
 */
#include "support/AppFixture.h"

#include "app/Registration.h"
#include "core/Session.h"

namespace {

struct GuardCase {
    const char* window;
    int guard;
};

// The mask is compared whole, so a right added to or dropped from the registration of stockMainFrm
// fails its row.
constexpr int kStock = int(Right::Stock) | int(Right::Sales) | int(Right::BookingIn);

// Every window a right guards, as the program registers it, and windows that any user opens.
const GuardCase kGuards[] = {
    {"ContactsFrm", int(Right::Customer) | int(Right::Supplier)},
    {"SalesOrderFrm", int(Right::Sales)},
    {"InvoiceFrm", int(Right::Invoices)},
    {"POMainFrm", int(Right::Purchases)},
    {"stockMainFrm", kStock},
    {"ReportBuilderFrm", int(Right::Reports)},
    {"DespatchFrm", int(Right::Despatch)},
    {"returnsFrm", int(Right::Returns)},
    {"ReturnDetailsFrm", int(Right::Returns)},
    {"creditsFrm", int(Right::Credits)},
    {"frmNewCredit", int(Right::Credits)},
    {"CreditDetailsFrm", 0},
    {"FrmBundle", 0},
    {"StockItemFrm", 0},
    {"BookInFrm", 0},
    {"MainMenuFrm", 0},
};

class WindowGuards : public AppFixture, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(WindowGuards, EachSubsystemGuardsItsWindowsWhereItRegistersThem)
{
    registerAllWindows(ctx);
    const GuardCase& c = GetParam();
    // Stops the case here for an unknown name, so a guard is compared only for a registered
    // window.
    ASSERT_TRUE(windows.isRegistered(QLatin1String(c.window)));
    EXPECT_EQ(windows.guardOf(QLatin1String(c.window)), c.guard);
}

// The window's name becomes the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Registered, WindowGuards, ::testing::ValuesIn(kGuards),
                         [](const auto& info) { return std::string(info.param.window); });

}  // namespace
