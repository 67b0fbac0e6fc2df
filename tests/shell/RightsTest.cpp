/*
 * Runs rights::decode and rights::mayOpen over two tables, one test for each row. The first table
 * pairs a stored number with the button keys and the two flags it must decode to; the second pairs
 * a window, its guard and a session with whether the window may open. The second suite fills the
 * session's held rights by decoding the row's number, so a mistake in decoding can show in both.
 */
#include "shell/rules/Rights.h"

#include <gtest/gtest.h>

namespace {

struct DecodeCase {
    // Becomes the end of the test's name, so it keeps to letters, digits and underscores, and no
    // two rows of a table may share one.
    const char* name;
    int value;
    QStringList keys;
    bool bookingIn;
    bool sales;
};

// Highest bit first: the key at place i belongs to bit 2048 >> i, so Sales at 2 is 512 and Booking
// In at 6 is 32. It stays above kDecode, which copies it as the constants are initialised in
// order.
const QStringList kAll{"Customer", "Supplier", "Sales", "Invoices", "Purchases", "Stock", "Booking In",
                       "Returns", "Credits", "Reports", "Item Check", "Despatch"};

const DecodeCase kDecode[] = {
    {"None", 0, {}, false, false},
    {"All", 4095, kAll, true, true},
    {"SalesAndBookingIn", 544, {"Sales", "Booking In"}, true, true},
    {"CustomerOnly", 2048, {"Customer"}, false, false},
    {"DespatchOnly", 1, {"Despatch"}, false, false},
    // 4096 and up: the division for 2048 gives 2 or more, and the remainder drops bit 2048.
    {"Exactly4096", 4096, {}, false, false},
    {"Above4096", 4096 + 544, {"Sales", "Booking In"}, true, true},
    {"Above4096WithBit2048", 4096 + 2048 + 1, {"Despatch"}, false, false},
    {"AllAbove4096", 8191, kAll.mid(1), true, true},
    {"Negative", -1, {}, false, false},
};

class RightsDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(RightsDecode, GivesTheButtonsInOrderAndTheTwoRights)
{
    const DecodeCase& c = GetParam();
    const rights::Decoded d = rights::decode(c.value);
    EXPECT_EQ(d.keys, c.keys);
    EXPECT_EQ(d.bookingIn, c.bookingIn);
    EXPECT_EQ(d.sales, c.sales);
    // Built from the expected keys rather than the raw value, because dropped bits must not be
    // held: 4096 + 544 has to give 512 | 32 = 544, not 4640.
    int held = 0;
    for (const QString& k : c.keys)
        held |= int(rights::find(k)->bit);
    EXPECT_EQ(d.held, held);
}

INSTANTIATE_TEST_SUITE_P(Rights, RightsDecode, ::testing::ValuesIn(kDecode),
                         [](const auto& info) { return std::string(info.param.name); });

constexpr int kInvoices = int(Right::Invoices);
// One bit of a guard is enough: 1024 alone opens the contacts window below, while 512, which is
// outside this mask, does not.
constexpr int kContacts = int(Right::Customer) | int(Right::Supplier);
constexpr int kStock = int(Right::Stock) | int(Right::Sales) | int(Right::BookingIn);

struct OpenCase {
    const char* name;
    const char* window;
    int guard;  // as the window's subsystem registers it
    bool loggedIn;
    bool admin;
    int rightsValue;
    bool usersExist;
    bool expected;
};

const OpenCase kOpen[] = {
    {"LoginAlways", "frmLogin", 0, false, false, 0, true, true},
    {"SplashAlways", "frmSplash", 0, false, false, 0, true, true},
    {"InvoicesWithRight", "InvoiceFrm", kInvoices, true, false, 256, true, true},
    {"InvoicesWithoutRight", "InvoiceFrm", kInvoices, true, false, 4095 - 256, true, false},
    {"InvoicesAdminWithoutRight", "InvoiceFrm", kInvoices, true, true, 0, true, false},
    {"ContactsBySupplierRight", "ContactsFrm", kContacts, true, false, 1024, true, true},
    {"ContactsWithoutEither", "ContactsFrm", kContacts, true, false, 512, true, false},
    {"StockFromSales", "stockMainFrm", kStock, true, false, 512, true, true},
    {"StockWithoutAny", "stockMainFrm", kStock, true, false, 1, true, false},
    {"RightAbove4096Dropped", "ContactsFrm", kContacts, true, false, 4096 + 2048, true, false},
    {"UnguardedWindowLoggedIn", "StockItemFrm", 0, true, false, 0, true, true},
    {"NothingBeforeLogin", "StockItemFrm", 0, false, false, 0, true, false},
    {"OptionsAdmin", "frmOptions", 0, true, true, 0, true, true},
    {"OptionsNonAdmin", "frmOptions", 0, true, false, 4095, true, false},
    {"OptionsFirstUse", "frmOptions", 0, false, false, 0, false, true},
    {"OptionsNobodyButUsersExist", "frmOptions", 0, false, false, 0, true, false},
    {"ChangePasswordLoggedIn", "changePwdFrm", 0, true, false, 0, true, true},
    {"ChangePasswordNobody", "changePwdFrm", 0, false, false, 0, true, false},
};

class RightsOpen : public ::testing::TestWithParam<OpenCase> {};

TEST_P(RightsOpen, DecidesWhoMayOpenAWindow)
{
    const OpenCase& c = GetParam();
    Session s;
    if (c.loggedIn)
        s.currentUser = QStringLiteral("ANN");
    s.adminUser = c.admin;
    s.toolbarValue = c.rightsValue;
    // Decoded, not copied: 4096 + 2048 leaves no right held, which is why RightAbove4096Dropped is
    // refused.
    s.heldRights = rights::decode(c.rightsValue).held;
    EXPECT_EQ(rights::mayOpen(QString::fromLatin1(c.window), c.guard, s, [&] { return c.usersExist; }), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rights, RightsOpen, ::testing::ValuesIn(kOpen),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
