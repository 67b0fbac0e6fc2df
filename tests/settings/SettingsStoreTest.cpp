/*
 * Tests the store that reads and writes the settings table, both for lists with many entries per
 * Type and for settings that keep a single row. Adding an entry or a surcharge gives true or false
 * for stored or refused, while a database error is a result that is not ok. Some tests read the
 * same rows through LookupCache, to show that the two agree on how a setting is kept.
 */
#include "core/LookupCache.h"
#include "settings/rules/SettingsStore.h"
#include "support/Rows.h"
#include "support/ScriptedUi.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

TEST(SettingsStore, ListEntriesAreUniqueWithoutRegardToCase)
{
    TestDatabase t;
    SettingsStore st(t.db());
    EXPECT_TRUE(st.addListEntry("Tax_Code", "T1", "17.5").value());
    EXPECT_FALSE(st.addListEntry("Tax_Code", "t1", "20").value());
    EXPECT_TRUE(st.addListEntry("Payment", "T1").value());  // another Type
    ASSERT_TRUE(st.removeListEntry("Tax_Code", "T1").ok());
    EXPECT_TRUE(st.addListEntry("Tax_Code", "T1", "20").value());
    // The two rows are T1 as a tax code, added again after its removal, and T1 as a payment. The
    // refused t1 left nothing.
    EXPECT_EQ(Rows(t.db()).count("settings"), 2);
}

TEST(SettingsStore, OneRowTypesStayOneRow)
{
    TestDatabase t;
    SettingsStore st(t.db());
    // The second pass writes each setting again, which must update its row. Intermec is true in
    // the first pass and false in the second, so reading false afterwards proves that the later
    // value won.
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
    EXPECT_FALSE(st.intermec().value());
    EXPECT_EQ(st.surcharge().value(), 2.5);
    LookupCache c(t.db());
    EXPECT_EQ(c.getDefaultTax(), QStringLiteral("T1"));
    EXPECT_TRUE(c.checkEPOS());
}

// A surcharge that is missing or cannot be read as a number counts as 0 and is not an error, while
// setSurcharge refuses such a text without storing it.
TEST(SettingsStore, SurchargeMustBeANumber)
{
    TestDatabase t;
    SettingsStore st(t.db());
    EXPECT_EQ(st.surcharge().value(), 0);
    EXPECT_FALSE(st.setSurcharge(QStringLiteral("lots")).value());
    EXPECT_EQ(Rows(t.db()).count("settings"), 0);
    Rows(t.db()).setting("SURCHARGE", "SURCHARGE", "abc");
    EXPECT_EQ(st.surcharge().value(), 0);
}

TEST(SettingsStore, IntermecOnlyWhenExactlyTrue)
{
    TestDatabase t;
    SettingsStore st(t.db());
    EXPECT_FALSE(st.intermec().value());
    // Stored as "True", the switch still reads as off, since the comparison is exact about case.
    const qint64 id = Rows(t.db()).setting("Intermec", QVariant(), "True");
    EXPECT_FALSE(st.intermec().value());
    t->selectRaw("UPDATE settings SET Value = 'TRUE' WHERE id = ?", {id});
    EXPECT_TRUE(st.intermec().value());
}

TEST(SettingsStore, TwoWorkstationsAddingTheSameEntryLeaveOneRow)
{
    TestDatabase t;
    auto other = t.openAnother();
    ASSERT_TRUE(other);
    SettingsStore a(t.db());
    SettingsStore b(*other);
    // B is in the middle of other work when A adds the entry; B's add finds it there.
    {
        // The inner block ends this transaction before the branch for the other database below,
        // where the two adds simply follow each other.
        Transaction txB(*other);
        ASSERT_TRUE(txB.ok());
        if (t.isPostgres()) {
            EXPECT_TRUE(a.addListEntry("Card", "VISA").value());
            // B's transaction began before A's add, yet it must see the committed row and answer
            // false, again without regard to case.
            EXPECT_FALSE(b.addListEntry("Card", "Visa").value());
            EXPECT_TRUE(txB.commit().ok());
        }
    }
    if (!t.isPostgres()) {
        EXPECT_TRUE(a.addListEntry("Card", "VISA").value());
        EXPECT_FALSE(b.addListEntry("Card", "Visa").value());
    }
    EXPECT_EQ(Rows(t.db()).count("settings"), 1);
}

TEST(SettingsStore, ReadFailuresReachTheCaller)
{
    TestDatabase t;
    SettingsStore st(t.db());
    t->execRaw("DROP TABLE settings");
    EXPECT_FALSE(st.surcharge().ok());
    EXPECT_FALSE(st.intermec().ok());
    // Takes the messages that LookupCache shows. Unlike the store, the cache returns a blank value
    // on a failed read, sets the flag to false and tells the user, so two failed reads give two
    // messages.
    ScriptedUi::Scope s;
    LookupCache c(t.db());
    bool ok = true;
    EXPECT_EQ(c.getDefaultTax(&ok), QString());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(c.checkEPOS(&ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(s.ui().count("message"), 2);
}
