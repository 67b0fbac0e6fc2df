/*
 * Checks the rules behind the invoice window against a real test database: listing invoices,
 * filling in company names, showing one invoice, marking it paid or uploaded, changing its date
 * and finding its returns. The tests create sales through InvoiceRows, call one rule and then read
 * the tables again, since a returned outcome alone does not show what was written. Rules that
 * depend on the user take a Session, and some tests open a second connection to play another
 * workstation. The splitting of surcharges, the masking of card numbers and the reading of dates
 * are tested without a database.
 */
#include "fulfilment/InvoiceRows.h"
#include "fulfilment/rules/InvoiceActions.h"
#include "fulfilment/rules/InvoiceList.h"
#include "fulfilment/rules/InvoiceView.h"
#include "support/LocaleText.h"
#include "support/TestDatabase.h"
#include "support/UserHolding.h"
#include "core/db/Values.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace invoices;

namespace {

class InvoiceRulesTest : public ::testing::Test {
protected:
    // The order of these members matters: rows is built on the open database and inv holds a
    // reference to rows.
    TestDatabase t;
    Rows rows{t.db()};
    InvoiceRows inv{rows};

    static QDateTime at(int day, int hour = 9) { return QDateTime(QDate(2026, 3, day), QTime(hour, 0)); }
    QList<qint64> numbers(const Result<RowTable>& r)
    {
        // A failed query is recorded as a test failure and then gives an empty list. The rows keep
        // their order, so comparing with a list of numbers checks the sorting as well as the
        // contents.
        QList<qint64> out;
        EXPECT_TRUE(r.ok()) << r.error().description.toStdString();
        if (r)
            for (int i = 0; i < r->size(); ++i)
                out << r->value(i, ListInvoiceNo).toLongLong();
        return out;
    }
    Money balanceOf(const QString& account, const QString& status = QStringLiteral("Customer"))
    {
        // The status is part of the look-up because one account number may belong to a customer
        // and a supplier at once. A missing contact reads as zero too, so tests that expect 0.00
        // first store the contact with another balance.
        auto r = t->selectRaw("SELECT Balance FROM contacts WHERE Account_No = ? AND Status = ?", {account, status});
        return r && !r->isEmpty() ? Money::fromVariant(r->rows[0][0]) : Money();
    }
    // The same user with or without the administrator flag, so that a difference in outcome can
    // come from the flag alone.
    static Session admin(bool isAdmin = true)
    {
        Session s;
        s.currentUser = QStringLiteral("BOSS");
        s.adminUser = isAdmin;
        return s;
    }
    // Holds the Invoices right unless a test passes other rights, which are bits joined with "or".
    static Session clerk(int rights = int(Right::Invoices)) { return userHolding(QStringLiteral("ANN"), rights); }
};

// ---------------------------------------------------------------- the list

TEST_F(InvoiceRulesTest, TheListShowsNewestNumberFirstAndOnlyInvoicesWithTheirOrder)
{
    // The dates run against the numbers: a has the lower number but the later date. Sorting by
    // date would put a before c, so the expected order proves that the number decides.
    const auto a = inv.sale("C1", at(5));
    const auto b = inv.sale("C2", at(3));
    const auto c = inv.sale("C1", at(4));
    // An invoice whose order is gone is not listed (the list joins the order for its gross).
    t->selectRaw("DELETE FROM sales_order WHERE Sales_Order_No = ?", {b.orderNo});
    EXPECT_EQ(numbers(allInvoices(t.db())), (QList<qint64>{c.invoiceNo, a.invoiceNo}));

    auto r = allInvoices(t.db());
    ASSERT_TRUE(r.ok());
    // The order of the columns counts, because rows are read by position through constants such as
    // ListInvoiceNo and ListGross.
    EXPECT_EQ(r->columns(), (QStringList{"Invoice_No", "Gross", "Sales_Order_No", "Company_Name", "Customer_No",
                                         "Invoice_Date", "Status", "Outstanding"}));
    // The default order of InvoiceRows adds up to this gross: 100.00 net, 17.50 tax, 10.00
    // carriage and 1.75 carriage tax.
    EXPECT_EQ(Money::fromVariant(r->value(0, ListGross)).toString2(), "129.25");
}

TEST_F(InvoiceRulesTest, ACustomersInvoicesComeNewestDateFirstAndAnApostropheIsJustALetter)
{
    // Created as the 2nd, the 9th and the 5th of March, so neither the order of the numbers nor
    // its reverse matches the order by date that is expected.
    const auto older = inv.sale("O'NEILL", at(2));
    const auto newer = inv.sale("O'NEILL", at(9));
    const auto middle = inv.sale("O'NEILL", at(5));
    inv.sale("ONEILL", at(6));
    // The account is asked for with blanks around it and still found, while ONEILL, which differs
    // by the apostrophe alone, stays out.
    EXPECT_EQ(numbers(invoicesOf(t.db(), " O'NEILL ")), (QList<qint64>{newer.invoiceNo, middle.invoiceNo, older.invoiceNo}));
    // Taken as a value, this text is an account number nobody has. Pasted into the statement, its
    // condition would match the whole table.
    EXPECT_TRUE(numbers(invoicesOf(t.db(), "' OR 1=1 --")).isEmpty());
}

TEST_F(InvoiceRulesTest, TheCustomerListHoldsEachAccountOnceTrimmedInAccountOrder)
{
    // "C2 " and "C2" are one entry once trimmed, while C1 and c1 remain two, which makes three
    // entries with C2 last. The test leaves open which of C1 and c1 comes first.
    inv.sale("C2 ", at(1));
    inv.sale("C1", at(2));
    inv.sale("C2", at(3));
    inv.sale("c1", at(4));
    const qint64 orphan = inv.order("C3");
    // The extra values replace the defaults, so this invoice carries a null customer and must add
    // no entry to the list.
    inv.invoice(orphan, QString(), at(5), {{"Customer_No", QVariant()}});
    auto r = invoiceCustomers(t.db());
    ASSERT_TRUE(r.ok());
    // Letter case aside the two spellings sort together; each spelling is its own entry.
    ASSERT_EQ(r->size(), 3);
    EXPECT_EQ(r->value(2), "C2");
    EXPECT_TRUE(r->contains("C1") && r->contains("c1"));
}

TEST_F(InvoiceRulesTest, CompanyNamesComeFromTheCachedCustomerOnceAndStaySingleQuoted)
{
    const auto named = inv.sale("ONE", at(1));
    const auto apostrophe = inv.sale("TWO", at(2));
    const auto unknown = inv.sale("THREE", at(3));
    const auto kept = inv.sale("ONE", at(4));
    t->selectRaw("UPDATE invoice SET Company_Name = 'KEPT' WHERE Invoice_No = ?", {kept.invoiceNo});
    LookupCache contacts(t.db());
    // The database holds no contact rows in this test, so a name can come only from this list. For
    // ONE the supplier is passed over and the first of two customers wins; "three" does not match
    // THREE because letter case counts.
    contacts.contactList = {
        ContactRow{.status = "Supplier", .accountName = "WRONG KIND", .accountNo = "ONE"},
        ContactRow{.status = "Customer", .accountName = "One Ltd", .accountNo = "ONE"},
        ContactRow{.status = "Customer", .accountName = "O'Neill & Sons", .accountNo = "TWO"},
        ContactRow{.status = "Customer", .accountName = "Three in lower case", .accountNo = "three"},
        // THREE is known, as a prospect: the contacts are not read again for its invoice.
        ContactRow{.status = "Prospect", .accountName = "Three the prospect", .accountNo = "THREE"},
        ContactRow{.status = "Customer", .accountName = "A later contact of ONE", .accountNo = "ONE"},
    };
    int reads = 0;
    QObject::connect(&contacts, &LookupCache::changed, [&] { ++reads; });

    auto n = fillCompanyNames(t.db(), contacts);
    ASSERT_TRUE(n.ok()) << n.error().description.toStdString();
    // ONE and TWO are named. THREE finds no customer and stays null, and the invoice that already
    // reads KEPT is not touched.
    EXPECT_EQ(*n, 2);
    EXPECT_EQ(rows.valueOf("invoice", "Invoice_No", named.invoiceNo, "Company_Name").toString(), "One Ltd");
    EXPECT_EQ(rows.valueOf("invoice", "Invoice_No", apostrophe.invoiceNo, "Company_Name").toString(), "O'Neill & Sons");
    EXPECT_TRUE(rows.valueOf("invoice", "Invoice_No", unknown.invoiceNo, "Company_Name").isNull());
    EXPECT_EQ(rows.valueOf("invoice", "Invoice_No", kept.invoiceNo, "Company_Name").toString(), "KEPT");
    // The invoice of THREE is still without a name, yet a second run neither counts it nor reads
    // the contacts again for it.
    EXPECT_EQ(*fillCompanyNames(t.db(), contacts), 0);
    EXPECT_EQ(reads, 0);
}

// A customer another workstation added after this one read its contacts, and invoiced there:
// its account is not among the cached contacts, so they are read again and the invoice named.
TEST_F(InvoiceRulesTest, CompanyNameOfACustomerAddedElsewhereIsFoundByReadingTheContactsAgain)
{
    rows.contact("ONE", "Customer", {{"Account_Name", "One Ltd"}});
    LookupCache contacts(t.db());
    // Reading the contacts before MEIER exists is what makes the cache out of date. In the other
    // order the name would be found at once and the second reading would go untested.
    ASSERT_TRUE(contacts.getContacts());
    auto other = t.openAnother();
    ASSERT_NE(other, nullptr);
    Rows(*other).contact("MEIER", "Customer", {{"Account_Name", "KUNDE MEIER KG"}});
    const auto theirs = inv.sale("MEIER", at(1));

    auto n = fillCompanyNames(t.db(), contacts);
    ASSERT_TRUE(n.ok()) << n.error().description.toStdString();
    EXPECT_EQ(*n, 1);
    EXPECT_EQ(rows.valueOf("invoice", "Invoice_No", theirs.invoiceNo, "Company_Name").toString(), "KUNDE MEIER KG");
}

// Invoices no contact can name: the customer accounts they carry.
struct NothingToNameCase {
    const char* name;
    QStringList accounts;
};

// GoogleTest prints the parameter of a failed test through this operator, so the message shows the
// case's name.
std::ostream& operator<<(std::ostream& os, const NothingToNameCase& c) { return os << c.name; }

class NothingToName : public InvoiceRulesTest, public ::testing::WithParamInterface<NothingToNameCase> {};

// Another workstation's work holds the write lock throughout: with no name to write, the invoices'
// names are looked at without waiting for it, and nothing is written.
TEST_P(NothingToName, IsLookedAtWithoutWaitingForAnotherWorkstationsWrite)
{
    rows.contact("ONE", "Customer", {{"Account_Name", "One Ltd"}});
    rows.contact("PROS", "Prospect", {{"Account_Name", "Prospect Ltd"}});
    const auto named = inv.sale("ONE", at(1));
    // A sale leaves Company_Name empty, so it is filled here. Otherwise this invoice of a known
    // customer would be one to name, and the run would have something to write.
    rows.update("invoice", "Invoice_No", named.invoiceNo, {{"Company_Name", "One Ltd"}});
    QList<qint64> unnamed;
    for (const QString& account : GetParam().accounts)
        unnamed << inv.sale(account, at(2)).invoiceNo;
    LookupCache contacts(t.db());
    ASSERT_TRUE(contacts.getContacts());

    auto other = t.openAnother();
    ASSERT_NE(other, nullptr);
    // This transaction stays open until the commit at the end of the test, so the look-up runs
    // entirely while the other connection has work pending.
    Transaction elsewhere(*other);
    ASSERT_TRUE(elsewhere.ok());
    // An actual write, so that the other connection holds its lock and has not merely begun a
    // transaction.
    Rows(*other).contact("S001", "Supplier");

    Result<int> n = 0;
    // The statements run inside the lambda are recorded, and each must be a SELECT. An UPDATE that
    // happened to match no rows would leave the same data behind, but it would still have asked
    // for the write lock.
    const QVector<StatementSeen> seen = t->statementsRun([&] { n = fillCompanyNames(t.db(), contacts); });
    ASSERT_TRUE(n.ok()) << n.error().description.toStdString();
    EXPECT_EQ(*n, 0);
    for (const StatementSeen& s : seen)
        EXPECT_TRUE(s.sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) << s.sql.toStdString();
    for (qint64 invoiceNo : unnamed)
        EXPECT_TRUE(rows.valueOf("invoice", "Invoice_No", invoiceNo, "Company_Name").isNull());
    EXPECT_TRUE(elsewhere.commit().ok());
}

// PROS has a contact that is not a customer, and GONE has no contact at all. The last case mixes
// the two and gives one account two invoices.
INSTANTIATE_TEST_SUITE_P(
    CompanyNames, NothingToName,
    ::testing::Values(NothingToNameCase{"AProspectsInvoice", {"PROS"}},
                      NothingToNameCase{"ADeletedCustomersInvoice", {"GONE"}},
                      NothingToNameCase{"AProspectsAndADeletedCustomersInvoices", {"PROS", "GONE", "PROS"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The invoice window's search aside hands on only the invoices a customer may name, by the same
// rule on the account number (trimmed, invisible marks at its ends aside, letter for letter) as the
// kept contacts' look-up: what the kept contacts would name is handed on, and nothing else but an
// invoice whose customer's status is written otherwise ("customer"), which they then leave alone.
TEST_F(InvoiceRulesTest, TheInvoicesHandedOnToBeNamedAreThoseTheKeptCustomersName)
{
    struct Case {
        const char* contact;  // the contact's account number, or none
        const char* status;
        const char* invoiced;  // the invoice's account number
        bool handedOn, named;
    };
    // The fields are contact, status, invoiced account, handed on, named. Blanks and the
    // zero-width space U+200B at the ends are ignored, but "four" is not FOUR. FIVE is the one
    // case where the two answers differ: the search accepts the status "customer", the kept
    // contacts do not.
    const Case cases[] = {
        {"ONE", "Customer", "ONE", true, true},
        {" TWO ", "Customer", "TWO", true, true},
        {"THREE\u200B", "Customer", " THREE", true, true},
        {"four", "Customer", "FOUR", false, false},
        {"PROS", "Prospect", "PROS", false, false},
        {"SUP", "Supplier", "SUP", false, false},
        {nullptr, nullptr, "GONE", false, false},
        {"FIVE", "customer", "FIVE", true, false},
    };
    QList<qint64> invoiceNos;
    int day = 1;
    for (const Case& c : cases) {
        // A null contact means that no row is stored, as for a customer who has been deleted.
        if (c.contact)
            rows.contact(QString::fromUtf8(c.contact), QString::fromLatin1(c.status),
                         {{"Account_Name", QStringLiteral("Name of %1").arg(c.invoiced)}});
        invoiceNos << inv.sale(QString::fromLatin1(c.invoiced), at(day++)).invoiceNo;
    }
    // ONE is a customer who can be named, so the name already present is the one thing that keeps
    // this invoice from being handed on.
    const auto alreadyNamed = inv.sale("ONE", at(day));
    rows.update("invoice", "Invoice_No", alreadyNamed.invoiceNo, {{"Company_Name", "KEPT"}});

    auto handed = invoicesToName(t.db());
    ASSERT_TRUE(handed.ok()) << handed.error().description.toStdString();
    QSet<qint64> handedOn;
    for (const auto& row : handed->rows)
        handedOn.insert(row.value(0).toLongLong());
    LookupCache contacts(t.db());
    ASSERT_TRUE(contacts.getContacts());
    // The names must be stored as well as returned. If they were not, the invoices of ONE, TWO and
    // THREE would turn up again in the last check of this test.
    auto named = nameInvoices(t.db(), contacts, *handed);
    ASSERT_TRUE(named.ok()) << named.error().description.toStdString();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(handedOn.contains(invoiceNos[int(i)]), cases[i].handedOn) << cases[i].invoiced;
        EXPECT_EQ(named->contains(invoiceNos[int(i)]), cases[i].named) << cases[i].invoiced;
    }
    EXPECT_FALSE(handedOn.contains(alreadyNamed.invoiceNo));
    // Every invoice still without a name, looked up in the kept contacts: none is left to name.
    auto rest = nameInvoices(t.db(), contacts, *invoicesWithoutCompanyName(t.db()));
    ASSERT_TRUE(rest.ok()) << rest.error().description.toStdString();
    EXPECT_TRUE(rest->isEmpty());
}

// The names found are written together: one refused leaves every other invoice unnamed as well,
// to be named whole at the next opening.
TEST_F(InvoiceRulesTest, TheNamesFoundAreWrittenTogetherOrNotAtAll)
{
    rows.contact("ONE", "Customer", {{"Account_Name", "One Ltd"}});
    rows.contact("TWO", "Customer", {{"Account_Name", "Two Ltd"}});
    // The refused invoice lies between two that could be named, so a name written before the
    // refusal and one written after it would both be noticed.
    const auto first = inv.sale("ONE", at(1));
    const auto refused = inv.sale("TWO", at(2));
    const auto last = inv.sale("ONE", at(3));
    // PROS has no contact here, so this invoice stays unnamed in both runs, and the successful one
    // counts 3 and not 4.
    const auto prospects = inv.sale("PROS", at(4));
    LookupCache contacts(t.db());
    ASSERT_TRUE(contacts.getContacts());
    const QString refusal = QString::number(refused.invoiceNo);
    // PostgreSQL needs a function for the trigger to call, while SQLite raises the error in the
    // trigger's own body. The invoice number is put into the text because a trigger definition
    // takes no bound values.
    if (t.isPostgres()) {
        ASSERT_TRUE(t->execRaw("CREATE FUNCTION refuse_name() RETURNS trigger LANGUAGE plpgsql AS "
                               "$$ BEGIN RAISE EXCEPTION 'refused'; END $$").ok());
        ASSERT_TRUE(t->execRaw("CREATE TRIGGER refuse_name BEFORE UPDATE OF Company_Name ON invoice FOR EACH ROW "
                               "WHEN (NEW.Invoice_No = " + refusal + ") EXECUTE FUNCTION refuse_name()").ok());
    } else {
        ASSERT_TRUE(t->execRaw("CREATE TRIGGER refuse_name BEFORE UPDATE OF Company_Name ON invoice WHEN "
                               "NEW.Invoice_No = " + refusal + " BEGIN SELECT RAISE(ABORT, 'refused'); END").ok());
    }
    auto nameOf = [&](qint64 invoiceNo) { return rows.valueOf("invoice", "Invoice_No", invoiceNo, "Company_Name"); };

    EXPECT_FALSE(fillCompanyNames(t.db(), contacts).ok());
    for (qint64 invoiceNo : {first.invoiceNo, refused.invoiceNo, last.invoiceNo})
        EXPECT_TRUE(nameOf(invoiceNo).isNull()) << invoiceNo;

    // PostgreSQL wants the table named when a trigger is dropped; SQLite has no such clause.
    ASSERT_TRUE(t->execRaw(QStringLiteral("DROP TRIGGER refuse_name") + (t.isPostgres() ? " ON invoice" : "")).ok());
    auto n = fillCompanyNames(t.db(), contacts);
    ASSERT_TRUE(n.ok()) << n.error().description.toStdString();
    EXPECT_EQ(*n, 3);
    EXPECT_EQ(nameOf(first.invoiceNo).toString(), "One Ltd");
    EXPECT_EQ(nameOf(refused.invoiceNo).toString(), "Two Ltd");
    EXPECT_EQ(nameOf(last.invoiceNo).toString(), "One Ltd");
    EXPECT_TRUE(nameOf(prospects.invoiceNo).isNull());
}

// ---------------------------------------------------------------- amounts of the view

struct SurchargeCase {
    const char* name;
    const char* surcharge;
    const char* net;
    const char* vat;
};

class Surcharges : public ::testing::TestWithParam<SurchargeCase> {};

TEST_P(Surcharges, SplitIntoNetAndVatEachRounded)
{
    // The literals are written with a decimal point, so they are read in the C locale whatever the
    // user's locale is.
    const auto parts = splitSurcharge(*Money::parse(QLatin1String(GetParam().surcharge), QLocale::c()));
    EXPECT_EQ(parts.net.toString2(), QLatin1String(GetParam().net));
    EXPECT_EQ(parts.vat.toString2(), QLatin1String(GetParam().vat));
}

// The surcharge includes 17.5 % VAT, so the VAT is 17.5/117.5 or 7/47 of it. For 10.00 that is
// 1.489, shown as 1.49, and the net 8.511 is shown as 8.51. For 47 it is exactly 7.00. A negative
// amount rounds to the same figures with the sign turned.
INSTANTIATE_TEST_SUITE_P(Invoice, Surcharges,
                         ::testing::Values(SurchargeCase{"Ten", "10.00", "8.51", "1.49"},
                                           SurchargeCase{"None", "0", "0.00", "0.00"},
                                           SurchargeCase{"ThreeFifty", "3.5", "2.98", "0.52"},
                                           SurchargeCase{"ExactVatShare", "47", "40.00", "7.00"},
                                           SurchargeCase{"Negative", "-10.00", "-8.51", "-1.49"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InvoiceAmounts, TheCardNumberIsNeverShownWhole)
{
    using Groups = std::array<QString, 4>;
    // The extra parentheses around Groups keep the preprocessor from taking the commas inside the
    // braces as further macro arguments.
    EXPECT_EQ(maskedCardNumber("4111111111111234"), (Groups{"****", "****", "****", "1234"}));
    // The last four digits are counted across the blanks: the number ends in 1 and 987, which
    // shows as 1987.
    EXPECT_EQ(maskedCardNumber("4111 1111 1111 1111 987"), (Groups{"****", "****", "****", "1987"}));
    // A text that is not a card number shows none of its characters, not even the digits in it,
    // and an empty one is masked in the same way.
    EXPECT_EQ(maskedCardNumber("gAAAAB3x9+enciphered=="), (Groups{"****", "****", "****", "****"}));
    EXPECT_EQ(maskedCardNumber(""), (Groups{"****", "****", "****", "****"}));
}

struct DateCase {
    const char* name;
    const char* typed;
    QDateTime expected;  // invalid: refused
};

class TypedDates : public ::testing::TestWithParam<DateCase> {};

TEST_P(TypedDates, AreReadStrictly)
{
    const auto d = parseInvoiceDate(QLatin1String(GetParam().typed));
    // An invalid expected date means that the text must be refused. It is checked apart because
    // value_or would otherwise let a refusal pass as an invalid date that was read.
    if (!GetParam().expected.isValid())
        EXPECT_FALSE(d.has_value());
    else
        EXPECT_EQ(d.value_or(QDateTime()), GetParam().expected);
}

// Day comes before month, so 05/03/2026 is the 5th of March, and a date without a time means
// midnight. The 31st of February is refused instead of rolling over into March, and a year needs
// four digits.
INSTANTIATE_TEST_SUITE_P(
    Invoice, TypedDates,
    ::testing::Values(DateCase{"DayFirst", "05/03/2026", QDateTime(QDate(2026, 3, 5), QTime(0, 0))},
                      DateCase{"WithTime", " 05/03/2026 14:30:15 ", QDateTime(QDate(2026, 3, 5), QTime(14, 30, 15))},
                      DateCase{"Iso", "2026-03-05", QDateTime(QDate(2026, 3, 5), QTime(0, 0))},
                      DateCase{"ShortDayAndMonth", "5/3/2026", QDateTime(QDate(2026, 3, 5), QTime(0, 0))},
                      DateCase{"NoSuchDay", "31/02/2026", QDateTime()}, DateCase{"Words", "next friday", QDateTime()},
                      DateCase{"TwoDigitYear", "05/03/26", QDateTime()}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the view

TEST_F(InvoiceRulesTest, TheViewShowsTheOrderTheInvoiceAndItsLines)
{
    // The payment type is stored in small letters with blanks around it and must still count as a
    // card payment. Net and gross do not fit together on purpose: both are shown as stored, not
    // worked out from each other.
    const auto s = inv.sale("C1", at(5, 14),
                            {{"Payment_Type", " credit card "}, {"Card_Type", "VISA"}, {"Card_Details", "4111111111111234"},
                             {"Card_Holder", " A N OTHER "}, {"Security_Code", "999"}, {"Surcharge", "10.00"},
                             {"Gross", "1234.50"}, {"Net", "12345.678"}, {"Tax_Code", "T1"}, {"Notes", " Call first "}});
    t->selectRaw("UPDATE invoice SET Delivery_Reference = 'REF 9', Paid = 'TRUE' WHERE Invoice_No = ?", {s.invoiceNo});
    // Pairs of code and rate. The order's code T1 is looked up here and shown as 17.5.
    const QVector<std::array<QVariant, 2>> taxCodes{{QVariant("T0"), QVariant("0")}, {QVariant("T1"), QVariant("17.5")}};

    // The view is opened by the order's number, and the invoice, the despatch and the lines are
    // found from it.
    auto r = loadInvoiceDetails(t.db(), s.orderNo, taxCodes);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    ASSERT_TRUE(r->has_value());
    // The first star opens the Result and the second the optional inside it. Both were checked
    // above, as a query can succeed and still find no order.
    const InvoiceDetails& d = **r;
    EXPECT_EQ(d.paymentType, "credit card");
    EXPECT_TRUE(d.cardPayment);
    EXPECT_EQ(d.cardHolder, "A N OTHER");
    EXPECT_EQ(d.cardNumber[3], "1234");
    // The documents' texts, as the totals boxes show them in the user's locale.
    EXPECT_EQ(d.net, inLocale("12,345.68"));
    EXPECT_EQ(d.carriageNet, inLocale("10.00"));
    EXPECT_EQ(d.surchargeNet, inLocale("8.51"));
    EXPECT_EQ(d.surchargeVat, inLocale("1.49"));
    EXPECT_EQ(d.totalTax, inLocale("20.74"));  // 17.50 + 1.75 + 1.49
    EXPECT_EQ(d.gross, inLocale("1,234.50"));
    EXPECT_EQ(d.taxRate, "17.5");
    EXPECT_EQ(d.notes, "Call first");
    EXPECT_TRUE(d.hasInvoice);
    EXPECT_EQ(d.invoiceNo, s.invoiceNo);
    EXPECT_EQ(d.status, "Complete");
    EXPECT_EQ(invoiceDateText(d.invoiceDate), "05/03/2026 14:00:00");
    EXPECT_EQ(d.despatchNo, QString::number(s.despatchNo));
    EXPECT_EQ(d.deliveryReference, "REF 9");
    EXPECT_TRUE(d.paid);
    ASSERT_EQ(d.items.size(), 2);
    EXPECT_EQ(d.items.columns, (QStringList{"Barcode_No", "Manufacturer", "Model_Name", "Specification", "Sales_Price",
                                            "Quantity"}));
}

TEST_F(InvoiceRulesTest, EmptyColumnsShowZeroesAndNoCardDataWithoutACardPayment)
{
    // Card details are stored although the order was paid in cash, so the empty card groups below
    // show that the payment type decides and not the presence of a number. No invoice is raised
    // either, hence hasInvoice is false.
    const qint64 o = inv.order("C1", {{"Payment_Type", "Cash"}, {"Card_Details", "4111111111111234"},
                                      {"Carriage_Net", QVariant()}, {"Carriage_Tax", QVariant()}, {"Tax", QVariant()},
                                      {"Gross", QVariant()}, {"Tax_Code", "ZZ"}});
    auto r = loadInvoiceDetails(t.db(), o, {});
    ASSERT_TRUE(r.ok() && r->has_value());
    const InvoiceDetails& d = **r;
    EXPECT_FALSE(d.cardPayment);
    // Four empty texts, not the four masks that an empty number gets on a card payment.
    EXPECT_EQ(d.cardNumber, (std::array<QString, 4>{}));
    EXPECT_EQ(d.carriageNet, inLocale("0.00"));
    EXPECT_EQ(d.surchargeNet, inLocale("0.00"));
    EXPECT_EQ(d.totalTax, inLocale("0.00"));
    EXPECT_EQ(d.gross, inLocale("0.00"));  // nothing billed reads zero, never an empty box
    EXPECT_EQ(d.taxRate, "ZZ");  // a code not in the list stands for itself
    EXPECT_FALSE(d.hasInvoice);
    EXPECT_TRUE(d.items.isEmpty());

    // An order that does not exist is a successful answer without a value, which a caller can tell
    // from a failed query.
    auto none = loadInvoiceDetails(t.db(), o + 100, {});
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->has_value());
}

TEST_F(InvoiceRulesTest, CustomerDetailsComeFromTheFirstCustomerOfThatExactAccount)
{
    LookupCache contacts(t.db());
    // The supplier with the same account comes first and must be passed over, and the second
    // customer must lose to the first. The full entry is filled by position, so it depends on the
    // order of the fields in ContactRow.
    contacts.contactList = {
        ContactRow{.status = "Supplier", .accountName = "Supplier Ltd", .accountNo = "ACC1", .street = "1 Road"},
        ContactRow{"Customer", " Buyer Ltd ", "ACC1", "2 Street", "", "Leeds", "", "UK", "LS1", "0113", "Jo", "", "",
                   "", ""},
        ContactRow{.status = "Customer", .accountName = "Second", .accountNo = "ACC1"},
    };
    const auto d = customerDetails(contacts, " ACC1 ");
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->name, "Buyer Ltd");
    // Empty parts of the address keep their line, so the blank lines stand before and after Leeds.
    EXPECT_EQ(d->address, "2 Street\r\n\r\nLeeds\r\n\r\nUK\r\nLS1");
    EXPECT_EQ(d->contact, "Jo");
    EXPECT_EQ(d->phone, "0113");
    EXPECT_FALSE(customerDetails(contacts, "acc1").has_value());
}

// ---------------------------------------------------------------- payment

TEST_F(InvoiceRulesTest, PaidAddsWhatTheInvoiceBilledBackOnceAndDatesThePayment)
{
    // The balance starts as the sale leaves it, with 129.25 owed, so paying brings it to 0.00. The
    // supplier shares the account number to show that only the customer's balance moves.
    rows.contact("C1", "Customer", {{"Balance", "-129.25"}});
    rows.contact("C1", "Supplier", {{"Balance", "5.00"}});
    const auto s = inv.sale("C1", at(5));

    auto r = markPaid(t.db(), clerk(), s.invoiceNo, QDate(2026, 3, 20));
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(r->result, Payment::Marked);
    EXPECT_EQ(rows.valueOf("invoice", "Invoice_No", s.invoiceNo, "Paid").toString(), "TRUE");
    EXPECT_EQ(balanceOf("C1").toString2(), "0.00");
    EXPECT_EQ(balanceOf("C1", "Supplier").toString2(), "5.00");
    auto paidOn = t->selectRaw("SELECT Last_Payment FROM contacts WHERE Status = 'Customer'");
    EXPECT_EQ(sqlvalue::toDate(paidOn->rows[0][0]), QDate(2026, 3, 20));

    // Marking again must not add the amount a second time, which would leave the balance at
    // 129.25. An invoice already paid and an unknown one are both ordinary results here, not
    // errors.
    EXPECT_EQ(markPaid(t.db(), clerk(), s.invoiceNo, QDate(2026, 3, 21))->result, Payment::AlreadyPaid);
    EXPECT_EQ(balanceOf("C1").toString2(), "0.00");
    EXPECT_EQ(markPaid(t.db(), clerk(), s.invoiceNo + 1000, QDate(2026, 3, 21))->result, Payment::NoInvoice);
}

struct Payer {
    const char* name;
    int rights;
    bool admin;
    bool mayPay;
};
class WhoMarksPaid : public InvoiceRulesTest, public ::testing::WithParamInterface<Payer> {};

TEST_P(WhoMarksPaid, HoldsTheInvoicesRightOrIsAnAdministratorAndAnyoneElseWritesNothing)
{
    const Payer& p = GetParam();
    rows.contact("C1", "Customer", {{"Balance", "-129.25"}});
    const auto s = inv.sale("C1", at(5));
    const Session user = userHolding(QStringLiteral("ANN"), p.rights, p.admin);
    EXPECT_EQ(mayMarkPaid(user), p.mayPay);
    auto lastPayment = [&] {
        return sqlvalue::toDate(t->selectRaw("SELECT Last_Payment FROM contacts WHERE Status = 'Customer'")->rows[0][0]);
    };
    // The value before the call is kept for comparison, so the refused cases do not depend on what
    // a new contact holds in Last_Payment.
    const QDate paidBefore = lastPayment();

    auto r = markPaid(t.db(), user, s.invoiceNo, QDate(2026, 3, 20));
    if (p.mayPay) {
        ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
        EXPECT_EQ(r->result, Payment::Marked);
    } else {
        // A missing right comes back as an error of kind Refused, unlike AlreadyPaid or NoInvoice,
        // and the user's message is part of it.
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().kind, DbError::Kind::Refused);
        EXPECT_EQ(r.error().description,
                  "Only a user with the Invoices right or an administrator can mark an Invoice as paid.");
    }
    // The paid flag, the balance and the payment date are checked together, so a refusal that had
    // written one of them would show.
    EXPECT_EQ(rows.valueOf("invoice", "Invoice_No", s.invoiceNo, "Paid").toString() == "TRUE", p.mayPay);
    EXPECT_EQ(balanceOf("C1").toString2(), p.mayPay ? "0.00" : "-129.25");
    EXPECT_EQ(lastPayment(), p.mayPay ? QDate(2026, 3, 20) : paidBefore);
}

// The second case clears just the Invoices bit in a mask of rights, and the last one holds another
// right but is an administrator. Together they show that either condition is enough and that no
// other right replaces them.
INSTANTIATE_TEST_SUITE_P(
    Rights, WhoMarksPaid,
    ::testing::Values(Payer{"StockAndItemCheck", int(Right::Stock) | int(Right::ItemCheck), false, false},
                      Payer{"EveryRightButInvoices", 0xFFF & ~int(Right::Invoices), false, false},
                      Payer{"InvoicesAlone", int(Right::Invoices), false, true},
                      Payer{"AdministratorWithoutInvoices", int(Right::Customer), true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InvoiceRulesTest, TwoWorkstationsMarkingOneInvoicePaidGetOneWinner)
{
    rows.contact("C1", "Customer", {{"Balance", "-129.25"}});
    const auto s = inv.sale("C1", at(5));
    auto other = t.openAnother();
    ASSERT_TRUE(other);
    // Both windows show the invoice unpaid; both tick the box.
    const auto here = markPaid(t.db(), clerk(), s.invoiceNo, QDate(2026, 3, 20));
    // The calls run one after the other. The second must find the payment in the database, since
    // its own window still shows the invoice as unpaid.
    const auto there = markPaid(*other, clerk(), s.invoiceNo, QDate(2026, 3, 20));
    ASSERT_TRUE(here.ok() && there.ok()) << there.error().description.toStdString();
    EXPECT_EQ(here->result, Payment::Marked);
    EXPECT_EQ(there->result, Payment::AlreadyPaid);
    EXPECT_EQ(balanceOf("C1").toString2(), "0.00");
}

// Paid gives back what the invoice billed (129.25), whatever its order holds by then: a hand-over
// after a cancelled despatch rewrites the order's gross from the items still in stock.
struct OrderAfterInvoice {
    const char* name;
    // A statement with %1 in the place of the order's number, which the test fills in before
    // running it.
    const char* change;
};
class PaidAfterTheOrderChanged : public InvoiceRulesTest, public ::testing::WithParamInterface<OrderAfterInvoice> {};

TEST_P(PaidAfterTheOrderChanged, GivesBackWhatTheInvoiceBilled)
{
    rows.contact("C1", "Customer", {{"Balance", "-129.25"}});
    const auto s = inv.sale("C1", at(5));
    ASSERT_TRUE(t->execRaw(QString::fromLatin1(GetParam().change).arg(s.orderNo)).ok());

    auto r = markPaid(t.db(), clerk(), s.invoiceNo, QDate(2026, 3, 20));
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(r->result, Payment::Marked);
    EXPECT_EQ(balanceOf("C1").toString2(), "0.00");
}

// Adding back the rewritten gross would leave the balance at -69.25 for 60 and at 170.75 for 300.
// With the order deleted there is no gross to read at all, so the amount has to be the one kept in
// the invoice's Billed column.
INSTANTIATE_TEST_SUITE_P(
    Orders, PaidAfterTheOrderChanged,
    ::testing::Values(OrderAfterInvoice{"GrossRewrittenLower", "UPDATE sales_order SET Gross = 60 WHERE Sales_Order_No = %1"},
                      OrderAfterInvoice{"GrossRewrittenHigher", "UPDATE sales_order SET Gross = 300 WHERE Sales_Order_No = %1"},
                      OrderAfterInvoice{"OrderGone", "DELETE FROM sales_order WHERE Sales_Order_No = %1"}),
    [](const ::testing::TestParamInfo<OrderAfterInvoice>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- upload and date

TEST_F(InvoiceRulesTest, OnlyAnAdministratorMovesAnInvoiceBetweenTheTwoStatuses)
{
    const auto s = inv.sale("C1", at(5));
    EXPECT_EQ(markUploaded(t.db(), admin(false), s.invoiceNo)->outcome, Marking::NotAdmin);
    EXPECT_EQ(rows.valueOf("invoice", "Invoice_No", s.invoiceNo, "Status").toString(), "Complete");

    // What it billed goes with its status: none of it to the next export once 'Uploaded', all of
    // it again once back to 'Complete'.
    const auto waiting = [&] {
        // Counts the invoice's billings not yet exported. A sale writes one such row, so the count
        // goes from 1 to 0 when the invoice is marked 'Uploaded' and back to 1 afterwards.
        return t->selectRaw("SELECT COUNT(*) FROM invoice_billing WHERE Invoice_No = ? AND Exported = 'FALSE'",
                            {s.invoiceNo})
            ->rows[0][0]
            .toLongLong();
    };
    auto up = markUploaded(t.db(), admin(), s.invoiceNo);
    ASSERT_TRUE(up.ok());
    EXPECT_EQ(up->outcome, Marking::Done);
    EXPECT_EQ(up->status, "Uploaded");
    EXPECT_EQ(waiting(), 0);
    auto back = markForUpload(t.db(), admin(), s.invoiceNo);
    EXPECT_EQ(back->status, "Complete");
    EXPECT_EQ(rows.valueOf("invoice", "Invoice_No", s.invoiceNo, "Status").toString(), "Complete");
    EXPECT_EQ(waiting(), 1);
    EXPECT_EQ(markForUpload(t.db(), admin(), s.invoiceNo + 1000)->outcome, Marking::NoInvoice);
}

TEST_F(InvoiceRulesTest, TheDateChangesByTheInvoicesNumberForAnAdministratorOnly)
{
    const auto a = inv.sale("C1", at(5));
    // A second invoice that must keep its own date, which shows that the change is limited to the
    // number given.
    const auto b = inv.sale("C2", at(6));
    const QDateTime when(QDate(2026, 4, 1), QTime(0, 0));
    EXPECT_EQ(*changeInvoiceDate(t.db(), admin(false), a.invoiceNo, when), Marking::NotAdmin);
    EXPECT_EQ(*changeInvoiceDate(t.db(), admin(), a.invoiceNo, when), Marking::Done);
    EXPECT_EQ(sqlvalue::toDateTime(rows.valueOf("invoice", "Invoice_No", a.invoiceNo, "Invoice_Date")), when);
    EXPECT_EQ(sqlvalue::toDateTime(rows.valueOf("invoice", "Invoice_No", b.invoiceNo, "Invoice_Date")), at(6));
    EXPECT_EQ(*changeInvoiceDate(t.db(), admin(), b.invoiceNo + 1000, when), Marking::NoInvoice);
}

// ---------------------------------------------------------------- returns

TEST_F(InvoiceRulesTest, TheReturnsOfAnInvoiceAreThoseOfItsDespatchEachOnce)
{
    const auto s = inv.sale("C1", at(5));
    const auto other = inv.sale("C2", at(6));
    // The returns carry the despatch's number and not the invoice's. One from another despatch is
    // inserted between the two of this sale and must not appear in the list.
    const qint64 r1 = rows.insert("return_s", {{"Despatch_No", s.despatchNo}, {"Customer_No", "C1"}});
    rows.insert("return_s", {{"Despatch_No", other.despatchNo}, {"Customer_No", "C2"}});
    const qint64 r3 = rows.insert("return_s", {{"Despatch_No", s.despatchNo}, {"Customer_No", "C1"}});
    auto r = returnsOfInvoice(t.db(), s.orderNo);
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(*r, (QStringList{QString::number(r1), QString::number(r3)}));
    // An order without a despatch gives an empty list and no error, so a caller can treat it like
    // an invoice with no returns.
    EXPECT_TRUE(returnsOfInvoice(t.db(), s.orderNo + 1000)->isEmpty());
    EXPECT_TRUE(*returnExists(t.db(), r3));
    EXPECT_FALSE(*returnExists(t.db(), r3 + 1000));
}

}  // namespace
