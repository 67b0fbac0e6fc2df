// A user's rights changed by an administrator on another workstation while the user is logged in
// here: the toolbar, the menus and the open windows follow what is stored, without a new login.
#include "ShellFixture.h"
#include "support/ServerWait.h"
#include "support/OtherWorkstation.h"

#include <QMenu>

#include <optional>
#include <ostream>

namespace {

struct RightsCase {
    const char* name;
    bool adminBefore;
    int valueBefore;
    bool adminAfter;
    int valueAfter;
    bool invoicesButton;  // the toolbar's Invoices button after the change
    bool invoiceWindow;   // the open invoice window's controls usable after the change
    bool options;         // the Options entry of the Settings menu after the change
};

std::ostream& operator<<(std::ostream& os, const RightsCase& c) { return os << c.name; }

class RightsFollowed : public ShellTest, public ::testing::WithParamInterface<RightsCase> {
protected:
    std::unique_ptr<Database> other;
    UserRecord boss;
    UserRecord neu;

    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(followWaitingForTheServer(t.db()).ok());
        other = t.openAnother();
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(followWaitingForTheServer(*other).ok());
        boss = addUser(QStringLiteral("BOSS"), QStringLiteral("pw"), true);
        neu = addUser(QStringLiteral("NEU"), QStringLiteral("pw"), GetParam().adminBefore, GetParam().valueBefore);
        sessionOf(neu);
    }
    void TearDown() override
    {
        other.reset();
        ShellTest::TearDown();
    }

    // The administrator's change on the other workstation, through the User page's rule.
    void changedElsewhere(bool admin, int value)
    {
        Session actor;
        actor.userId = boss.id;
        actor.currentUser = boss.plainName;
        actor.adminUser = true;
        UserDetails d{neu.plainName, neu.initials, value, admin};
        auto r = UserAccounts(*other).updateUser(actor, d, std::nullopt);
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
        ASSERT_EQ(*r, UserAccounts::Change::Done);
    }
};

TEST_P(RightsFollowed, TheToolbarMenusAndOpenWindowsFollowTheStoredRights)
{
    const RightsCase& c = GetParam();
    QWidget* invoices = windows.open(QStringLiteral("InvoiceFrm"));
    ASSERT_NE(invoices, nullptr);
    ASSERT_TRUE(invoices->isEnabled());
    // An administrator's settings pages, open while the mark is taken away.
    QWidget* settings = c.adminBefore ? windows.open(kOptionsName) : nullptr;
    bool heard = false;
    QObject::connect(&windows, &WindowRegistry::rightsChanged, [&] { heard = true; });

    changedElsewhere(c.adminAfter, c.valueAfter);
    untilHeard(t.db(), [&] { return heard; });

    EXPECT_EQ(ctx.session.toolbarValue, c.valueAfter);
    EXPECT_EQ(ctx.session.adminUser, c.adminAfter);
    EXPECT_EQ(toolbarKeys().contains(QStringLiteral("Invoices")), c.invoicesButton) << toolbarKeys().join(',').toStdString();
    EXPECT_EQ(invoices->isEnabled(), c.invoiceWindow);
    EXPECT_EQ(action(QStringLiteral("mnuMainOptions"))->isVisible(), c.options);
    if (settings) {
        EXPECT_EQ(settings->isEnabled(), c.adminAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Elsewhere, RightsFollowed,
    ::testing::Values(RightsCase{"InvoicesTakenAway", false, 4095, false, 3839, false, false, false},
                      RightsCase{"AnotherRightTakenAway", false, 4095, false, 2047, true, true, false},
                      RightsCase{"MadeAdministrator", false, 4095, true, 4095, true, true, true},
                      RightsCase{"NoLongerAdministrator", true, 4095, false, 4095, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
