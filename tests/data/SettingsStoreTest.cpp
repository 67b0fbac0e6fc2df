/*
 * Runs SettingsStore against a test database and checks the rows it leaves behind as well as its
 * answers. List entries are unique by name within a Type, while switches, defaults and the
 * surcharge keep one row each however often they are set. Two of the tests write rows around the
 * store, to see how it reads values put there by other means.
 */
#include "data/LookupCache.h"
#include "data/SettingsStore.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

TEST(SettingsStore, ListEntriesAreUniqueWithoutRegardToCase)
{
    TestDatabase t;
    SettingsStore st(t.db());
    EXPECT_TRUE(st.addListEntry("Tax_Code", "T1", "17.5").value());
    // A duplicate is not an error: the call succeeds and its value says that nothing was added.
    EXPECT_FALSE(st.addListEntry("Tax_Code", "t1", "20").value());
    EXPECT_TRUE(st.addListEntry("Payment", "T1").value());  // another Type
    ASSERT_TRUE(st.removeListEntry("Tax_Code", "T1").ok());
    EXPECT_TRUE(st.addListEntry("Tax_Code", "T1", "20").value());
    EXPECT_EQ(Rows(t.db()).count("settings"), 2);
}

TEST(SettingsStore, OneRowTypesStayOneRow)
{
    TestDatabase t;
    SettingsStore st(t.db());
    // The second pass sets each type over a row that is already there. It also turns Intermec from
    // true to false, which the check after the count relies on.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(st.setSwitch("Intermec", i == 0).ok());
        ASSERT_TRUE(st.setSwitch("EPOS", true).ok());
        ASSERT_TRUE(st.setSurcharge(QStringLiteral("2.5")).value());
        ASSERT_TRUE(st.setDefault("Default_Tax_Code", "T1").ok());
        ASSERT_TRUE(st.setSageODBC(QStringLiteral("Ledger")).ok());
    }
    auto r = t->selectRaw("SELECT Type, count(*) FROM settings GROUP BY Type ORDER BY Type");
    ASSERT_EQ(r->size(), 5);
    for (const auto& row : r->rows)
        EXPECT_EQ(row[1].toLongLong(), 1) << row[0].toString().toStdString();
    EXPECT_FALSE(st.intermec());
    EXPECT_EQ(st.surcharge(), 2.5);
    LookupCache c(t.db());
    EXPECT_EQ(c.getDefaultTax(), QStringLiteral("T1"));
    EXPECT_TRUE(c.checkEPOS());
}

TEST(SettingsStore, SurchargeMustBeANumber)
{
    TestDatabase t;
    SettingsStore st(t.db());
    EXPECT_EQ(st.surcharge(), 0);
    EXPECT_FALSE(st.setSurcharge(QStringLiteral("lots")).value());
    EXPECT_EQ(Rows(t.db()).count("settings"), 0);
    Rows(t.db()).setting("SURCHARGE", "SURCHARGE", "abc");
    EXPECT_EQ(st.surcharge(), 0);
}

TEST(SettingsStore, IntermecOnlyWhenExactlyTrue)
{
    TestDatabase t;
    SettingsStore st(t.db());
    EXPECT_FALSE(st.intermec());
    const qint64 id = Rows(t.db()).setting("Intermec", QVariant(), "True");
    // Case matters in the stored text, so True does not count as on.
    EXPECT_FALSE(st.intermec());
    t->selectRaw("UPDATE settings SET Value = 'TRUE' WHERE id = ?", {id});
    EXPECT_TRUE(st.intermec());
}

TEST(SettingsStore, TwoWorkstationsAddingTheSameEntryLeaveOneRow)
{
    TestDatabase t;
    auto other = t.openAnother();
    ASSERT_TRUE(other);
    SettingsStore a(t.db());
    SettingsStore b(*other);
    // B has looked and found nothing, then A adds the entry before B writes.
    {
        // The transaction is rolled back before the first store writes, so the later add has to
        // look again rather than lean on this answer.
        Transaction txB(*other);
        ASSERT_TRUE(txB.ok());
        auto seen = other->selectRaw("SELECT count(*) FROM settings WHERE Type = 'Card' AND Name = 'VISA'");
        EXPECT_EQ(seen->rows[0][0].toLongLong(), 0);
        txB.rollback();
    }
    EXPECT_TRUE(a.addListEntry("Card", "VISA").value());
    EXPECT_FALSE(b.addListEntry("Card", "Visa").value());
    EXPECT_EQ(Rows(t.db()).count("settings"), 1);
}
