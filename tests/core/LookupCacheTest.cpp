/*
 * Writes rows into a test database, loads them through the look-up cache and compares the cache's
 * public lists with what was written. The cache holds copies, so several tests change the tables
 * behind its back and load again to see what is replaced, kept, added or dropped. Some loaders
 * return a plain truth value and others a result with ok(), and the two kinds differ in who
 * reports a failure. Tests that count message boxes open a ScriptedUi::Scope ahead of the database
 * and the cache.
 */
#include "core/LookupCache.h"
#include "support/Rows.h"
#include "support/ScriptedUi.h"
#include "support/TestDatabase.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

// After a load from empty tables the lists checked here hold exactly one blank entry, so their
// index 0 can be read. The category attributes are the exception and stay unset.
TEST(LookupCache, EmptyTablesLeaveOneEmptyEntry)
{
    ScriptedUi::Scope s;
    TestDatabase t;
    LookupCache c(t.db());
    for (auto& step : c.startupSteps())
        ASSERT_TRUE(step.run().ok()) << step.caption.toStdString();
    c.awaitWholeReads();  // the contacts, read aside, waited for
    EXPECT_EQ(c.categoryList, QStringList{QString()});
    EXPECT_EQ(c.gradeList, QStringList{QString()});
    EXPECT_EQ(c.conditionList, QStringList{QString()});
    EXPECT_EQ(c.stockAttribList.size(), 1);
    EXPECT_EQ(c.subCatList.size(), 1);
    // An ASSERT, because the next line indexes row 0 and would read outside an empty list if the
    // test went on.
    ASSERT_EQ(c.contactList.size(), 1);
    EXPECT_TRUE(c.contactList[0].accountNo.isEmpty());
    ASSERT_EQ(c.taxCodeList.size(), 1);
    EXPECT_TRUE(c.taxCodeList[0][0].isNull());  // the options page proposes 'T0' on this
    EXPECT_EQ(c.poNumList.size(), 1);
    EXPECT_EQ(c.paymentTypeList.size(), 1);
    // An empty table leaves the optional without a value, not with an empty list, so readers have
    // to test has_value() first.
    EXPECT_FALSE(c.categoryAttribList.has_value());
    // QString treats a null text and an empty one as equal here, so either would pass.
    EXPECT_EQ(c.defaultTaxCode, QString());
    EXPECT_EQ(s.ui().count("message"), 0);
}

// The steps are listed but not run. The whole list is compared, so a step added, dropped, renamed
// or moved in startupSteps() needs the same change here.
TEST(LookupCache, StartupCaptionsInOrder)
{
    TestDatabase t;
    LookupCache c(t.db());
    QStringList captions;
    for (const auto& step : c.startupSteps())
        captions << step.caption;
    EXPECT_EQ(captions, (QStringList{"Loading Stock Names", "Loading Stock Headings", "Loading Stock Grades",
                                     "Loading Stock Conditions", "Loading Contacts", "Loading Purchases",
                                     "Loading Tax Settings", "Loading Payment Settings 1", "Loading Payment Settings 2",
                                     "Loading Payment Settings 3", "Loading Payment Settings 4", "Loading Attributes 1",
                                     "Loading Attributes 2", "Loading Categories", "Loading Logos"}));
}

TEST(LookupCache, ListsKeepTheirOrderAndTrim)
{
    TestDatabase t;
    Rows rows(t.db());
    // PRINTER goes in before laptop so that the sort shows in the result. A sort that minded case
    // would keep PRINTER first, since capitals come before small letters, and the blanks around
    // laptop would remain if names were not trimmed.
    rows.category(QStringLiteral("PRINTER"));
    rows.category(QStringLiteral(" laptop "));
    // B is written before A, so table order and alphabetical order differ and a sorted grade list
    // would fail.
    rows.insert("grade", {{"grade", "B"}});
    rows.insert("grade", {{"grade", "A"}});
    rows.setting("Tax_Code", "T1", "17.5");
    rows.setting("Tax_Code", "T0", "0");
    rows.setting("Payment", "Cash");
    LookupCache c(t.db());
    ASSERT_TRUE(c.getStockCategories());
    ASSERT_TRUE(c.getGrades().ok());
    ASSERT_TRUE(c.getTaxCodes().ok());
    ASSERT_TRUE(c.getPaymentTypes().ok());
    EXPECT_EQ(c.categoryList, (QStringList{"laptop", "PRINTER"}));  // by name, without regard to case
    EXPECT_EQ(c.gradeList, (QStringList{"B", "A"}));                // table order
    ASSERT_EQ(c.taxCodeList.size(), 2);
    EXPECT_EQ(c.taxCodeList[0][0].toString(), QStringLiteral("T1"));
    // The rate is stored as the text "17.5" and comes back as a number. Binary floating point
    // holds 17.5 exactly, so the plain comparison needs no tolerance.
    EXPECT_EQ(c.taxRate(QStringLiteral("T1")), 17.5);
    EXPECT_EQ(c.paymentTypeList, QVariantList{QStringLiteral("Cash")});
}

TEST(LookupCache, ContactsHoldRawValues)
{
    TestDatabase t;
    Rows rows(t.db());
    // The apostrophe and the ampersand must come back as written, neither doubled for SQL nor
    // escaped for display. The outer blanks of the name are trimmed, and the Null Email becomes an
    // empty text on a first load.
    rows.contact(QStringLiteral("O'NEILL1"), QStringLiteral("Customer"),
                 {{"Account_Name", " O'NEILL & SONS "}, {"Town", "LEEDS"}, {"Email", QVariant()}});
    LookupCache c(t.db());
    ASSERT_TRUE(c.getContacts());
    ASSERT_EQ(c.contactList.size(), 1);
    EXPECT_EQ(c.contactList[0].accountName, QStringLiteral("O'NEILL & SONS"));
    EXPECT_EQ(c.contactList[0].accountNo, QStringLiteral("O'NEILL1"));
    EXPECT_EQ(c.contactList[0].town, QStringLiteral("LEEDS"));
    EXPECT_EQ(c.contactList[0].email, QString());
}

// One account number can stand for several contacts, told apart by their status. A reload by
// number has to refresh every one of them, pick up new ones and leave the other accounts alone.
TEST(LookupCache, OneAccountReloadKeepsCustomerAndSupplierApart)
{
    TestDatabase t;
    Rows rows(t.db());
    rows.contact("ACME01", "Supplier", {{"Town", "YORK"}});
    rows.contact("ACME01", "Customer", {{"Town", "HULL"}});
    rows.contact("BETA02", "Customer", {{"Town", "BATH"}});
    LookupCache c(t.db());
    ASSERT_TRUE(c.getContacts());
    ASSERT_EQ(c.contactList.size(), 3);

    // IDREF joins the account number and the status in capitals, so this changes the customer and
    // not the supplier of the same number, whose town must still be YORK.
    t->execRaw("UPDATE contacts SET Town = 'DERBY' WHERE IDREF = 'ACME01CUSTOMER'");
    rows.contact("ACME01", "Prospect", {{"Town", "ELY"}});  // made on another workstation
    // Attached after the first load, so it counts the signal of the reload alone: one signal,
    // though the account has three rows by then.
    QSignalSpy spy(&c, &LookupCache::changed);
    // The number is passed with blanks around it and in small letters, and still has to match
    // ACME01.
    ASSERT_TRUE(c.getContacts(QStringLiteral(" acme01 ")));
    EXPECT_EQ(spy.count(), 1);

    // Keyed by number and status, because with the number alone the three ACME01 rows would
    // overwrite one another. A map also hides a row that is listed twice, so the size of the list
    // is checked as well: three rows before, plus the new prospect, make four.
    QMap<QString, QString> towns;
    for (const auto& row : c.contactList)
        towns.insert(row.accountNo + '/' + row.status, row.town);
    EXPECT_EQ(towns.value("ACME01/Customer"), QStringLiteral("DERBY"));
    EXPECT_EQ(towns.value("ACME01/Supplier"), QStringLiteral("YORK"));
    EXPECT_EQ(towns.value("ACME01/Prospect"), QStringLiteral("ELY"));
    EXPECT_EQ(towns.value("BETA02/Customer"), QStringLiteral("BATH"));
    EXPECT_EQ(c.contactList.size(), 4);
}

// A reload that finds no rows succeeds but leaves the earlier list in place. This differs from a
// first read of an empty table, after which there is no list at all.
TEST(LookupCache, CategoryAttributesKeepTheirListWhenTheTableEmpties)
{
    TestDatabase t;
    Rows rows(t.db());
    rows.insert("category_attributes", {{"category", "LAPTOP"}, {"attribute", "RAM"}, {"value", "8GB"}});
    LookupCache c(t.db());
    ASSERT_TRUE(c.getCategoryAttributes().ok());
    ASSERT_TRUE(c.categoryAttribList.has_value());
    t->execRaw("DELETE FROM category_attributes");
    ASSERT_TRUE(c.getCategoryAttributes().ok());
    ASSERT_EQ(c.categoryAttribList->size(), 1);
    EXPECT_EQ((*c.categoryAttribList)[0][2], QStringLiteral("8GB"));
}

// Whether the row exists and what it holds are kept apart, because a missing row and a row with an
// empty value lead to different answers. An invalid QVariant stands for the empty value.
struct DefaultCase {
    const char* name;
    const char* type;
    bool row;
    QVariant value;
    const char* expected;
};

class SingleSetting : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(SingleSetting, ReadsItsDefault)
{
    const auto& p = GetParam();
    TestDatabase t;
    if (p.row)
        Rows(t.db()).setting(p.type, "x", p.value);
    LookupCache c(t.db());
    // The type picks the getter, and anything but Default_Tax_Code goes to the payment one, so a
    // third kind of setting would need a branch of its own.
    const QString got = QLatin1String(p.type) == QLatin1String("Default_Tax_Code") ? c.getDefaultTax() : c.getDefaultPayment();
    EXPECT_EQ(got, QString::fromLatin1(p.expected));
}

// Without a row the answer is an empty text; with an empty value it is the built-in T1 or Cash; a
// filled value is returned as it stands. The names become test names, so they must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    LookupCache, SingleSetting,
    ::testing::Values(DefaultCase{"tax_no_row", "Default_Tax_Code", false, {}, ""},
                      DefaultCase{"tax_empty_value", "Default_Tax_Code", true, {}, "T1"},
                      DefaultCase{"tax_value", "Default_Tax_Code", true, QStringLiteral("T5"), "T5"},
                      DefaultCase{"payment_no_row", "Default_Payment", false, {}, ""},
                      DefaultCase{"payment_empty_value", "Default_Payment", true, {}, "Cash"},
                      DefaultCase{"payment_value", "Default_Payment", true, QStringLiteral("Card"), "Card"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LookupCache, EposSwitch)
{
    ScriptedUi::Scope s;
    TestDatabase t;
    LookupCache c(t.db());
    // With no EPOS row the switch is off, and this is no error: the single message counted at the
    // end belongs to the unreadable value.
    EXPECT_FALSE(c.checkEPOS());
    const qint64 id = Rows(t.db()).setting("EPOS", QVariant(), "true");
    EXPECT_TRUE(c.checkEPOS());
    t->selectRaw("UPDATE settings SET Value = 'sometimes' WHERE id = ?", {id});
    // The setting is read afresh at each call, so the changed text counts at once. A text that is
    // neither true nor false answers false and raises a box, so false alone does not tell "off"
    // from "unreadable".
    EXPECT_FALSE(c.checkEPOS());
    ASSERT_EQ(s.ui().count("message"), 1);
    EXPECT_TRUE(s.ui().messages()[0].startsWith("Error in OrvantaBas.CheckEPOS : "));
}

// Dropping the tables makes both queries fail. A caller of getGrades has to show the failure
// itself, while one that also reported a false from getStockCategories would show the same error
// twice.
TEST(LookupCache, LoaderErrorsReachTheirCallerOrTheirOwnBox)
{
    ScriptedUi::Scope s;
    TestDatabase t;
    LookupCache c(t.db());
    t->execRaw("DROP TABLE grade");
    t->execRaw("DROP TABLE categories");
    EXPECT_FALSE(c.getGrades().ok());          // the caller reports it
    EXPECT_EQ(s.ui().count("message"), 0);
    EXPECT_FALSE(c.getStockCategories());      // reports it itself
    ASSERT_EQ(s.ui().count("message"), 1);
    EXPECT_TRUE(s.ui().messages()[0].startsWith("Error in OrvantaBas.GetStockCategories : "));
}

TEST(LookupCache, OneAccountReloadFollowsAChangeOfTypeAndKeepsTextForNullColumns)
{
    TestDatabase t;
    Rows rows(t.db());
    // The id is kept to find the row again, as the update below changes both its status and its
    // IDREF.
    const qint64 id = rows.contact("ACME01", "Prospect", {{"Town", "YORK"}, {"Email", "a@example.com"}});
    rows.contact("BETA02", "Customer");
    LookupCache c(t.db());
    ASSERT_TRUE(c.getContacts());
    t->selectRaw("UPDATE contacts SET Status = 'Customer', IDREF = 'ACME01CUSTOMER', Email = NULL WHERE id = ?", {id});
    ASSERT_TRUE(c.getContacts(QStringLiteral("ACME01")));
    // Two rows, not three: the Prospect entry is replaced where it stood, at index 0, and is not
    // left beside a new Customer entry.
    ASSERT_EQ(c.contactList.size(), 2);
    // This reference points into the list, so it must not be used after the next reload, which
    // takes the row out.
    const auto& acme = c.contactList[0];
    EXPECT_EQ(acme.status, QStringLiteral("Customer"));
    EXPECT_EQ(acme.town, QStringLiteral("YORK"));
    EXPECT_EQ(acme.email, QStringLiteral("a@example.com"));  // Null in the database: the cached text stays
    // A contact deleted elsewhere leaves the list at its next reload.
    t->selectRaw("DELETE FROM contacts WHERE id = ?", {id});
    ASSERT_TRUE(c.getContacts(QStringLiteral("ACME01")));
    ASSERT_EQ(c.contactList.size(), 1);
    EXPECT_EQ(c.contactList[0].accountNo, QStringLiteral("BETA02"));
}

TEST(LookupCache, ANewContactJoinsTheEndOfTheList)
{
    TestDatabase t;
    LookupCache c(t.db());
    ASSERT_TRUE(c.getContacts());  // no contacts: one empty row
    ContactRow row;
    row.status = QStringLiteral("Customer");
    row.accountNo = QStringLiteral("O'NEIL1");
    row.accountName = QStringLiteral("O'NEIL & CO");
    // The blank row that stands for an empty table gives way to the first real contact, so the
    // list still has one row and the contact sits at index 0.
    c.appendContact(row);
    ASSERT_EQ(c.contactList.size(), 1);
    EXPECT_EQ(c.contactList[0].accountName, QStringLiteral("O'NEIL & CO"));
}

TEST(LookupCache, AFailedLoadKeepsTheListItHad)
{
    // The failing read further down raises a message box of its own, hence the scripted user
    // interface.
    ScriptedUi::Scope s;
    TestDatabase t;
    Rows(t.db()).category("LAPTOP");
    LookupCache c(t.db());
    ASSERT_TRUE(c.getStockCategories());
    t->execRaw("DROP TABLE categories");
    EXPECT_FALSE(c.getStockCategories());
    // The load that failed must not have cleared the list: LAPTOP, read before the table was
    // dropped, is still there.
    EXPECT_EQ(c.categoryList, QStringList{"LAPTOP"});
}

// The whole list shares the texts its rows repeat; each is trimmed as a text is trimmed, blanks
// of other scripts included, whatever was read before it.
TEST(LookupCache, ContactsReadWholeAreTrimmedAndEqualWhetherRepeatedOrNot)
{
    TestDatabase t;
    Rows rows(t.db());
    // The three streets try tab, carriage return and line feed, then no-break spaces at both ends,
    // then a text that starts with an accented letter, which must not be cut off as if it were a
    // blank.
    rows.contact("A1", "Customer", {{"Town", "LEEDS"}, {"Street", "\t1 High St \r\n"}});
    rows.contact("A2", "Customer", {{"Town", "LEEDS"}, {"Street", QString::fromUtf8("\u00a0Caf\u00e9 Row\u00a0")}});
    // This town is stored with a leading blank, so it differs from the other two in the table but
    // has to equal them once loaded.
    rows.contact("A3", "Supplier", {{"Town", " LEEDS"}, {"Street", QString::fromUtf8("\u00e9l\u00e9gant ")}});
    LookupCache c(t.db());
    ASSERT_TRUE(c.getContacts());
    ASSERT_EQ(c.contactList.size(), 3);
    for (const ContactRow& row : c.contactList)
        EXPECT_EQ(row.town, QStringLiteral("LEEDS")) << row.accountNo.toStdString();
    EXPECT_EQ(c.contactList[0].street, QStringLiteral("1 High St"));
    EXPECT_EQ(c.contactList[1].street, QString::fromUtf8("Caf\u00e9 Row"));
    EXPECT_EQ(c.contactList[2].street, QString::fromUtf8("\u00e9l\u00e9gant"));
    EXPECT_EQ(c.contactList[2].status, QStringLiteral("Supplier"));
}

// Order numbers, delivery dates and suppliers as the goods-in windows read them.
TEST(LookupCache, PurchaseOrdersKeepNumberDeliveryDateAndSupplier)
{
    TestDatabase t;
    Rows rows(t.db());
    rows.insert("purchase_order", {{"PO_No", 7}, {"Delivery_Date", QDateTime(QDate(2026, 3, 2), QTime(0, 0))},
                                   {"Supplier_No", "SUP1"}});
    // One order is dated at midnight and this one at 14:30, so a time of day lost on the way would
    // show. Its supplier is Null and must stay Null in the list, where a contact's Null text
    // becomes an empty one.
    rows.insert("purchase_order", {{"PO_No", 9}, {"Delivery_Date", QDateTime(QDate(2026, 3, 4), QTime(14, 30))},
                                   {"Supplier_No", QVariant()}});
    LookupCache c(t.db());
    ASSERT_TRUE(c.getPONums());
    ASSERT_EQ(c.poNumList.size(), 2);
    // Order 9, the higher number and the later written, comes first.
    EXPECT_EQ(c.poNumList[0][0].toLongLong(), 9);
    EXPECT_EQ(sqlvalue::toDateTime(c.poNumList[0][1]), QDateTime(QDate(2026, 3, 4), QTime(14, 30)));
    EXPECT_TRUE(c.poNumList[0][2].isNull());
    EXPECT_EQ(c.poNumList[1][0].toLongLong(), 7);
    EXPECT_EQ(sqlvalue::toDateTime(c.poNumList[1][1]), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    EXPECT_EQ(c.poNumList[1][2].toString(), QStringLiteral("SUP1"));
}

// A customer and a purchase order another workstation adds after this one read its lists: a
// look-up that finds nothing reads the list again and finds them there; a look-up that finds what
// it wants reads nothing; one that finds nothing anywhere answers nothing, once read again.
TEST(LookupCache, ALookUpThatFindsNothingReadsTheListAgainBeforeItAnswersNothing)
{
    TestDatabase t;
    Rows rows(t.db());
    rows.contact("C001", "Customer", {{"Account_Name", "ACME LTD"}});
    rows.insert("purchase_order", {{"PO_No", 7}, {"Supplier_No", "SUP1"}});
    LookupCache c(t.db());
    ASSERT_TRUE(c.getContacts());
    ASSERT_TRUE(c.getPONums());
    // Connected after the first loads, so it records only the reads that the look-ups below cause.
    // The signal's argument tells which list was read.
    QList<LookupCache::List> reads;
    QObject::connect(&c, &LookupCache::changed, [&](LookupCache::List which) { reads << which; });

    // A second connection plays the other workstation: what it writes reaches the database without
    // the cache being told. It is asserted because the next lines dereference it.
    auto other = t.openAnother();
    ASSERT_NE(other, nullptr);
    Rows(*other).contact("MEIER", "Customer", {{"Account_Name", "KUNDE MEIER KG"}, {"Town", "BREMEN"}});
    Rows(*other).insert("purchase_order", {{"PO_No", 8}, {"Delivery_Date", QDateTime(QDate(2026, 5, 4), QTime(0, 0))},
                                           {"Supplier_No", "SUP2"}});

    // These two hits have to come before the first miss, since a miss reads its list again and
    // would leave an entry in reads.
    ASSERT_TRUE(c.findContact("Customer", LookupCache::ContactBy::Number, "C001").has_value());
    ASSERT_TRUE(c.findPurchaseOrder(7).has_value());
    EXPECT_TRUE(reads.isEmpty()) << "what the lists hold is found without reading them again";

    const auto meier = c.findContact("Customer", LookupCache::ContactBy::Number, "MEIER");
    ASSERT_TRUE(meier.has_value());
    EXPECT_EQ(meier->accountName, "KUNDE MEIER KG");
    EXPECT_EQ(meier->town, "BREMEN");
    const auto po = c.findPurchaseOrder(8);
    ASSERT_TRUE(po.has_value());
    EXPECT_EQ(sqlvalue::toDateTime((*po)[1]), QDateTime(QDate(2026, 5, 4), QTime(0, 0)));
    EXPECT_EQ((*po)[2].toString(), "SUP2");
    // One read for each miss, and only of the list concerned: looking for a contact does not read
    // the purchase orders.
    EXPECT_EQ(reads, (QList<LookupCache::List>{LookupCache::List::Contacts, LookupCache::List::PONums}));

    reads.clear();
    EXPECT_FALSE(c.findContact("Customer", LookupCache::ContactBy::Number, "NOBODY").has_value());
    EXPECT_FALSE(c.findPurchaseOrder(99).has_value());
    // A miss that remains a miss costs a single read; the look-up does not keep trying.
    EXPECT_EQ(reads, (QList<LookupCache::List>{LookupCache::List::Contacts, LookupCache::List::PONums}));
    // C001 and MEIER: the repeated reads replaced the list and did not add the same rows again.
    EXPECT_EQ(c.contactList.size(), 2);
}
