/*
 * Exercises the contact rules against a test database, with no window involved. A card is built as
 * plain text boxes, altered for the case at hand and passed to the checks or to the add and update
 * calls; what was stored is then loaded back by number and kind and compared. An update also takes
 * the record as it was first loaded and flags for the payment boxes the user typed in, and from
 * these it decides whether to write, to keep the stored amounts or to refuse. A second connection
 * to the same database plays the other workstation.
 */
#include "contacts/rules/ContactFields.h"
#include "contacts/rules/Contacts.h"
#include "support/Rows.h"
#include "support/SecondWorkstation.h"
#include "support/TestDatabase.h"
#include "support/LocaleText.h"

#include <gtest/gtest.h>

using namespace contacts;

namespace {

// A card that passes every check: what a user fills in for a new customer.
CardInput goodCard(const QString& number = QStringLiteral("ACME01"), const QString& type = QStringLiteral("Customer"))
{
    CardInput c;
    c.type = type;
    c.accountNo = number;
    c.accountName = QStringLiteral("ACME TRADING");
    c.vatNumber = QStringLiteral("none");
    // The amounts need a figure even on a new card, since an empty credit limit or balance fails
    // the checks. The boxes not set here may stay empty.
    c.creditLimit = QStringLiteral("0.00");
    c.balance = QStringLiteral("0.00");
    return c;
}

// A fixed day keeps the payment date cases independent of the clock: 05/06/2024 is today and
// passes, 06/06/2024 is tomorrow and fails.
const QDate kToday(2024, 6, 5);

// The office's administrator, who may type a balance.
const Session kOffice = [] {
    // Built in a lambda called on the spot, so that the session can be const although its fields
    // are set one by one.
    Session s;
    s.currentUser = QStringLiteral("BOSS");
    s.adminUser = true;
    return s;
}();

// ---------------------------------------------------------------- the checks

struct CheckCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    // Applied to a card that passes, so a failure comes from what this touches.
    std::function<void(CardInput&)> change;
    // Empty when the card must pass; the message is then not looked at.
    std::optional<Field> field;
    const char* message;
};

class CardCheck : public ::testing::TestWithParam<CheckCase>, public EnglishUser {};

// checkCard reports one problem at most, the first it meets. A case that spoils two boxes
// therefore shows which of them is checked earlier.
TEST_P(CardCheck, StopsAtTheFirstFailureInTheCardsOrder)
{
    CardInput card = goodCard();
    GetParam().change(card);
    const auto p = checkCard(card, kToday);
    if (!GetParam().field) {
        // The streamed text is evaluated only when the expectation fails, that is when p holds a
        // problem, so an empty p is not dereferenced.
        EXPECT_FALSE(p) << p->message.toStdString();
        return;
    }
    // Has to stop the test on failure, because the next lines read through p.
    ASSERT_TRUE(p);
    EXPECT_EQ(p->field, *GetParam().field);
    EXPECT_EQ(p->message, QString::fromUtf8(GetParam().message));
}

// The longest name allowed: 50 characters pass and 51 fail. The same name with a blank at each end
// is 52 characters long and still passes, since the outer blanks do not count.
const QString k50 = QString(50, QLatin1Char('N'));

// Cases with two spoilt boxes fix the order of the checks: name before number, credit limit before
// balance, balance before the name's length, payment date before telephone, telephone and mobile
// before fax, second telephone before mobile, fax before email. Changing that order in checkCard
// changes which box the user is told about. A balance such as 1e20 is a number, yet it fails
// because it lies beyond the range of amounts, while -1,234.50 passes with its sign and grouping
// comma.
INSTANTIATE_TEST_SUITE_P(
    Contacts, CardCheck,
    ::testing::Values(
        CheckCase{"AllGood", [](CardInput&) {}, std::nullopt, ""},
        CheckCase{"EmptyNameAndNumberNamesOnlyTheName",
                  [](CardInput& c) { c.accountName.clear(); c.accountNo.clear(); }, Field::AccountName,
                  "Account Name cannot be empty!"},
        CheckCase{"BlankName", [](CardInput& c) { c.accountName = "   "; }, Field::AccountName,
                  "Account Name cannot be empty!"},
        CheckCase{"BlankNumber", [](CardInput& c) { c.accountNo = " "; }, Field::AccountNumber,
                  "Account Number cannot be empty!"},
        CheckCase{"FiftyCharactersAndBlanks", [](CardInput& c) { c.accountName = " " + k50 + " "; }, std::nullopt, ""},
        CheckCase{"EmptyNumber", [](CardInput& c) { c.accountNo.clear(); }, Field::AccountNumber,
                  "Account Number cannot be empty!"},
        CheckCase{"EmptyCreditLimit", [](CardInput& c) { c.creditLimit.clear(); }, Field::CreditLimit,
                  "Credit Limit must be a numeric figure!"},
        CheckCase{"CreditLimitBeforeBalance", [](CardInput& c) { c.creditLimit = "lots"; c.balance = "x"; },
                  Field::CreditLimit, "Credit Limit must be a numeric figure!"},
        CheckCase{"EmptyBalance", [](CardInput& c) { c.balance.clear(); }, Field::Balance, "Balance should be numerical!"},
        CheckCase{"BalanceBeyondTheRangeOfAmounts", [](CardInput& c) { c.balance = "1e20"; }, Field::Balance,
                  "Balance should be numerical!"},
        CheckCase{"GroupedBalance", [](CardInput& c) { c.balance = "-1,234.50"; }, std::nullopt, ""},
        CheckCase{"FiftyCharacters", [](CardInput& c) { c.accountName = k50; }, std::nullopt, ""},
        CheckCase{"FiftyOneCharacters", [](CardInput& c) { c.accountName = k50 + "N"; }, Field::AccountName,
                  "Account name can not be more than 50 chars long"},
        CheckCase{"LengthAfterTheAmounts", [](CardInput& c) { c.accountName = k50 + "N"; c.balance = "x"; },
                  Field::Balance, "Balance should be numerical!"},
        CheckCase{"NoLastPayment", [](CardInput& c) { c.lastPayment = "  "; }, std::nullopt, ""},
        CheckCase{"LastPaymentToday", [](CardInput& c) { c.lastPayment = "05/06/2024"; }, std::nullopt, ""},
        CheckCase{"LastPaymentNotADate", [](CardInput& c) { c.lastPayment = "32/01/2024"; }, Field::LastPayment,
                  "Last payment date must be a date"},
        CheckCase{"LastPaymentTomorrow", [](CardInput& c) { c.lastPayment = "06/06/2024"; }, Field::LastPayment,
                  "Last payment date can not be in the future"},
        CheckCase{"Telephone", [](CardInput& c) { c.phoneNo = "01234 567"; c.fax = "x"; }, Field::Telephone,
                  "Telephone number is invalid"},
        CheckCase{"SecondTelephone", [](CardInput& c) { c.phoneNo2 = "+"; c.mobile = "x"; }, Field::Telephone2,
                  "Telephone number is invalid"},
        CheckCase{"Mobile", [](CardInput& c) { c.mobile = "07 700"; c.fax = "x"; }, Field::Mobile,
                  "Mobile number is invalid"},
        CheckCase{"Fax", [](CardInput& c) { c.fax = "fax"; c.email = "x"; }, Field::Fax, "Fax number is invalid"},
        CheckCase{"Email", [](CardInput& c) { c.email = "a@b"; }, Field::Email, "Email address is invalid"},
        CheckCase{"PhonesAfterTheDate", [](CardInput& c) { c.lastPayment = "06/06/2024"; c.phoneNo = "x"; },
                  Field::LastPayment, "Last payment date can not be in the future"},
        CheckCase{"GoodPhonesAndEmail",
                  [](CardInput& c) { c.phoneNo = "+441234"; c.phoneNo2 = "0123"; c.mobile = "07700900"; c.fax = "";
                                     // A leading plus passes when digits follow, though a plus
                                     // alone fails above, as does the blank inside 01234 567. The
                                     // fax left empty passes, so phone boxes are optional.
                                     c.email = "ann@acme.co.uk"; },
                  std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- saving and deleting

class ContactRules : public ::testing::Test, public EnglishUser {
protected:
    // Must stay above rows, which is built from t.db(): members are initialised in the order they
    // are declared. The framework makes a new fixture for each test, so no contact carries over
    // from one to the next.
    TestDatabase t;
    Rows rows{t.db()};

    // Loads a contact by the key made of number and kind. A contact that is not there gives an
    // empty optional without failing the test; a failed query gives the same but also records a
    // failure.
    std::optional<ContactRecord> contact(const QString& number, const QString& type = QStringLiteral("Customer"))
    {
        // ACME01 with Customer gives the key ACME01CUSTOMER, the value found in the IDREF column.
        auto r = loadContact(t.db(), idref(number, type));
        EXPECT_TRUE(r.ok()) << r.error().description.toStdString();
        return r ? *r : std::nullopt;
    }
    // Reads through the optional unchecked, so the contact must exist.
    Money balanceOf(const QString& number, const QString& type = QStringLiteral("Customer"))
    {
        return Money::fromVariant(contact(number, type)->value(QStringLiteral("Balance")));
    }
    // Keeps the order of the rows, so callers comparing the result check the sorting as well as
    // the contents.
    static QStringList numbers(const RowSet& list)
    {
        QStringList out;
        for (int r = 0; r < list.size(); ++r)
            out << list.text(r, QStringLiteral("Account_No"));
        return out;
    }
    // A failed query also comes back as an empty list, but the expectation has then failed
    // already, so an expected empty list cannot hide an error.
    QStringList listed(const QString& type, const QString& filter = {})
    {
        auto r = listContacts(t.db(), type, filter);
        EXPECT_TRUE(r.ok()) << r.error().description.toStdString();
        return r ? numbers(*r) : QStringList();
    }
};

// Number and name are trimmed and put in capitals before storing: " acme01 " becomes ACME01, and
// the key is built from that form. The kind keeps its own spelling in Status, while the key
// carries it in capitals.
TEST_F(ContactRules, ANewCardWithOnlyNameAndNumberStoresItsStartingValues)
{
    CardInput c = goodCard(QStringLiteral(" acme01 "));
    c.accountName = QStringLiteral(" acme trading ");
    ASSERT_EQ(*addContact(t.db(), kOffice, Right::Customer, c), SaveOutcome::Saved);

    const auto stored = contact(QStringLiteral("ACME01"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value("IDREF").toString(), QStringLiteral("ACME01CUSTOMER"));
    EXPECT_EQ(stored->value("Account_No").toString(), QStringLiteral("ACME01"));
    EXPECT_EQ(stored->value("Account_Name").toString(), QStringLiteral("ACME TRADING"));
    EXPECT_EQ(stored->value("Status").toString(), QStringLiteral("Customer"));
    EXPECT_EQ(stored->value("VAT_Number").toString(), QStringLiteral("none"));
    // An empty payment date is stored as 1 January 1900 and not as null.
    EXPECT_EQ(sqlvalue::toDate(stored->value("Last_Payment")), QDate(1900, 1, 1));
    EXPECT_TRUE(Money::fromVariant(stored->value("Balance")).isZero());
    // A stored zero matters: in SQL, adding to null gives null, so booking Balance + 50 on a
    // missing balance would lose the amount.
    EXPECT_FALSE(stored->value("Balance").isNull());
    EXPECT_TRUE(Money::fromVariant(stored->value("Credit_Limit")).isZero());
    // Boxes left empty are stored as null rather than as empty text. The loop names the column on
    // failure, since the line number would be the same for each.
    for (const char* column : {"Street", "Town", "Contact_Name", "Phone_No", "Email", "Credit_Terms", "Tax_Code", "Notes"})
        EXPECT_TRUE(stored->value(QLatin1String(column)).isNull()) << column;
}

TEST_F(ContactRules, EveryBoxIsStoredTrimmedWithoutCommas)
{
    CardInput c = goodCard();
    // The comma is dropped, not replaced: " 1, High Street " keeps the blank that followed it and
    // is stored as "1 High Street".
    c.street = QStringLiteral(" 1, High Street ");
    c.street1 = QStringLiteral("Unit 2");
    c.town = QStringLiteral("Leeds");
    c.county = QStringLiteral("West Yorks");
    c.country = QStringLiteral("UK");
    c.postCode = QStringLiteral("LS1 1AA");
    c.contactName = QStringLiteral("Smith, John");
    c.phoneNo = QStringLiteral(" 0113 ");
    c.mobile = QStringLiteral("07700900");
    c.fax = QStringLiteral("0114");
    c.contactName2 = QStringLiteral("Ann");
    c.phoneNo2 = QStringLiteral("0115");
    c.email = QStringLiteral("ann@acme.co.uk");
    c.www = QStringLiteral("www.acme.co.uk");
    c.notes = QStringLiteral("Pays late, mostly");
    c.creditTerms = QStringLiteral("30 days");
    // Here the comma groups thousands, so 1,500.5 is stored as the amount 1500.50 and not cut
    // short at the comma.
    c.creditLimit = QStringLiteral("1,500.5");
    // A negative balance is accepted and keeps its sign.
    c.balance = QStringLiteral("-20");
    c.accountRefName = QStringLiteral("Acme");
    c.taxCode = QStringLiteral("T1");
    c.lastPayment = QStringLiteral("05/06/2024");
    ASSERT_EQ(*addContact(t.db(), kOffice, Right::Customer, c), SaveOutcome::Saved);

    const auto s = contact(QStringLiteral("ACME01"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->text("Street"), QStringLiteral("1 High Street"));
    EXPECT_EQ(s->text("Contact_Name"), QStringLiteral("Smith John"));
    EXPECT_EQ(s->text("Notes"), QStringLiteral("Pays late mostly"));
    EXPECT_EQ(s->text("Post_Code"), QStringLiteral("LS1 1AA"));
    EXPECT_EQ(s->text("Credit_Terms"), QStringLiteral("30 days"));
    EXPECT_EQ(s->text("Tax_Code"), QStringLiteral("T1"));
    EXPECT_EQ(s->text("www"), QStringLiteral("www.acme.co.uk"));
    EXPECT_EQ(Money::fromVariant(s->value("Credit_Limit")).toString2(), QStringLiteral("1500.50"));
    EXPECT_EQ(balanceText(s->value("Balance")), QStringLiteral("-20.00"));
    // Day first: 5 June, not 6 May.
    EXPECT_EQ(sqlvalue::toDate(s->value("Last_Payment")), QDate(2024, 6, 5));
}

// The kind is part of the key, so ACME01CUSTOMER and ACME01SUPPLIER are two contacts that share a
// number.
TEST_F(ContactRules, OneNumberServesACustomerAndASupplierApart)
{
    ASSERT_EQ(*addContact(t.db(), kOffice, Right::Customer,
                          goodCard(QStringLiteral("ACME01"), QStringLiteral("Customer"))),
              SaveOutcome::Saved);
    CardInput supplier = goodCard(QStringLiteral("acme01"), QStringLiteral("Supplier"));
    supplier.accountName = QStringLiteral("ACME SUPPLIES");
    ASSERT_EQ(*addContact(t.db(), kOffice, Right::Supplier, supplier), SaveOutcome::Saved);
    // Differs from the stored number only in case. Put in capitals it gives the same key, and the
    // answer is Duplicate rather than a second row.
    EXPECT_EQ(*addContact(t.db(), kOffice, Right::Customer,
                          goodCard(QStringLiteral("Acme01"), QStringLiteral("Customer"))),
              SaveOutcome::Duplicate);

    EXPECT_EQ(listed(QStringLiteral("Customer")), QStringList{QStringLiteral("ACME01")});
    EXPECT_EQ(contact(QStringLiteral("ACME01"), QStringLiteral("Supplier"))->text("Account_Name"), QStringLiteral("ACME SUPPLIES"));
    EXPECT_EQ(contact(QStringLiteral("ACME01"), QStringLiteral("Customer"))->text("Account_Name"), QStringLiteral("ACME TRADING"));

    // Saving and deleting touch only the kind on the card.
    CardInput edit = supplier;
    edit.town = QStringLiteral("York");
    // The record handed over is the supplier as stored now, and the empty braces say that neither
    // payment box was typed in.
    ASSERT_EQ(*updateContact(t.db(), kOffice, Right::Supplier, edit,
                             *contact(QStringLiteral("ACME01"), QStringLiteral("Supplier")), {}),
              SaveOutcome::Saved);
    // The customer with the same number has no town, so York went to the supplier alone.
    EXPECT_EQ(contact(QStringLiteral("ACME01"), QStringLiteral("Customer"))->text("Town"), QString());
    ASSERT_EQ(*deleteContact(t.db(), kOffice, Right::Supplier, QStringLiteral("ACME01"), QStringLiteral("Supplier")),
              DeleteOutcome::Deleted);
    EXPECT_FALSE(contact(QStringLiteral("ACME01"), QStringLiteral("Supplier")));
    EXPECT_TRUE(contact(QStringLiteral("ACME01"), QStringLiteral("Customer")));
    // Deleting a contact that is already gone is an ordinary outcome, not a database error.
    EXPECT_EQ(*deleteContact(t.db(), kOffice, Right::Supplier, QStringLiteral("ACME01"), QStringLiteral("Supplier")),
              DeleteOutcome::NotFound);
}

// A card may carry a different name, but an update leaves the stored one alone. The remaining
// boxes replace what was stored, and the payment boxes do so only when flagged as typed.
TEST_F(ContactRules, AnUpdateWritesEveryBoxButNameAndNumber)
{
    rows.contact(QStringLiteral("ACME01"), QStringLiteral("Customer"),
                 {{"Account_Name", "ACME TRADING"}, {"Town", "Leeds"}, {"VAT_Number", "GB1"}, {"Account_Ref_Name", "A"},
                  {"Phone_No", "0113"}, {"Balance", "12.5"}, {"Credit_Limit", "100"}});
    CardInput c = goodCard();
    c.accountName = QStringLiteral("SOMETHING ELSE");
    c.vatNumber = QStringLiteral("GB2");
    c.accountRefName = QStringLiteral("Acme, Ltd");
    // Emptying a box is a change too: Leeds must become null, not survive because nothing was
    // filled in.
    c.town.clear();
    c.phoneNo = QStringLiteral("0114");
    c.creditLimit = QStringLiteral("250");
    c.balance = QStringLiteral("99");
    c.lastPayment = QStringLiteral("01/02/2024");
    // Taken from the database, since the row was inserted without a date of the test's own
    // choosing.
    const QString paidBefore = contact(QStringLiteral("ACME01"))->text("Last_Payment");
    // The card says 99 and 01/02/2024, but with no flags set both values are ignored and 12.50 and
    // the old date remain.
    ASSERT_EQ(*updateContact(t.db(), kOffice, Right::Customer, c, *contact(QStringLiteral("ACME01")), {}),
              SaveOutcome::Saved);

    const auto s = contact(QStringLiteral("ACME01"));
    EXPECT_EQ(s->text("Account_Name"), QStringLiteral("ACME TRADING"));
    EXPECT_EQ(s->text("VAT_Number"), QStringLiteral("GB2"));
    EXPECT_EQ(s->text("Account_Ref_Name"), QStringLiteral("Acme Ltd"));
    EXPECT_TRUE(s->value("Town").isNull());
    EXPECT_EQ(s->text("Phone_No"), QStringLiteral("0114"));
    EXPECT_EQ(amountText(s->value("Credit_Limit")), QStringLiteral("250.00"));
    // The payment boxes were not changed: the stored balance and payment date stay.
    EXPECT_EQ(balanceOf(QStringLiteral("ACME01")).toString2(), QStringLiteral("12.50"));
    EXPECT_EQ(s->text("Last_Payment"), paidBefore);

    // The contact is loaded again because the first update altered it. Against the older record
    // those new values would look like another workstation's work, and the save would be refused.
    // With both flags set, the same card now writes its balance and date.
    ASSERT_EQ(*updateContact(t.db(), kOffice, Right::Customer, c, *contact(QStringLiteral("ACME01")),
                             {.balance = true, .lastPayment = true}),
              SaveOutcome::Saved);
    EXPECT_EQ(balanceOf(QStringLiteral("ACME01")).toString2(), QStringLiteral("99.00"));
    // Read day first, 01/02/2024 is 1 February.
    EXPECT_EQ(sqlvalue::toDate(contact(QStringLiteral("ACME01"))->value("Last_Payment")), QDate(2024, 2, 1));
}

// Six calls are made and three of them change a row: one add, one update, one delete. Those three
// announce Customer; the duplicate and the two that find nothing stay silent, so that lists are
// not read again for nothing.
TEST_F(ContactRules, WhatChangedAContactIsAnnouncedByItsKind)
{
    QList<QStringList> heard;
    // No event loop runs before the comparison, so an announcement has to arrive by the time the
    // call that caused it returns.
    QObject::connect(&t->notices(), &ChangeNotices::contactsChanged, [&](const QStringList& kinds) { heard << kinds; });
    ASSERT_EQ(*addContact(t.db(), kOffice, Right::Customer, goodCard()), SaveOutcome::Saved);
    ASSERT_EQ(*addContact(t.db(), kOffice, Right::Customer, goodCard()), SaveOutcome::Duplicate);
    // ACME01 exists as a customer only. With no supplier to load, an empty record is passed, and
    // the missing row decides the outcome.
    ASSERT_EQ(*updateContact(t.db(), kOffice, Right::Supplier,
                             goodCard(QStringLiteral("ACME01"), QStringLiteral("Supplier")), {}, {}),
              SaveOutcome::NotFound);
    ASSERT_EQ(*updateContact(t.db(), kOffice, Right::Customer, goodCard(), *contact(QStringLiteral("ACME01")), {}),
              SaveOutcome::Saved);
    ASSERT_EQ(*deleteContact(t.db(), kOffice, Right::Customer, QStringLiteral("ACME01"), QStringLiteral("Customer")),
              DeleteOutcome::Deleted);
    ASSERT_EQ(*deleteContact(t.db(), kOffice, Right::Customer, QStringLiteral("ACME01"), QStringLiteral("Customer")),
              DeleteOutcome::NotFound);
    EXPECT_EQ(heard, (QList<QStringList>{{"Customer"}, {"Customer"}, {"Customer"}}));
}

// ---------------------------------------------------------------- two workstations

TEST_F(ContactRules, TwoWorkstationsSavingTheSameNewNumberGetOneWinner)
{
    // A second connection to the same database, as another workstation would have.
    auto other = t.openAnother();
    ASSERT_TRUE(other);
    // Both cards were filled from caches that knew nothing of the number.
    CardInput here = goodCard(QStringLiteral("BLUERIVE"));
    // Lower case on purpose: both cards lead to the key BLUERIVECUSTOMER although their texts
    // differ.
    CardInput there = goodCard(QStringLiteral("bluerive"));
    there.accountName = QStringLiteral("BLUE RIVER TRADING");
    EXPECT_EQ(*addContact(t.db(), kOffice, Right::Customer, here), SaveOutcome::Saved);
    // The result is kept whole so that a database error can be told from an outcome. A number
    // taken by someone else must come back as Duplicate, not as a failed statement.
    const auto second = addContact(*other, kOffice, Right::Customer, there);
    ASSERT_TRUE(second.ok()) << second.error().description.toStdString();
    EXPECT_EQ(*second, SaveOutcome::Duplicate);
    // One row, still under the first card's name: the loser neither added a contact nor overwrote
    // the winner's.
    EXPECT_EQ(rows.count(QStringLiteral("contacts")), 1);
    EXPECT_EQ(contact(QStringLiteral("BLUERIVE"))->text("Account_Name"), QStringLiteral("ACME TRADING"));
    // The losing connection goes on working.
    EXPECT_EQ(*addContact(*other, kOffice, Right::Customer, goodCard(QStringLiteral("BLUERI07"))), SaveOutcome::Saved);
}

// A save must not bring back a contact that was deleted while its card was open.
TEST_F(ContactRules, SavingAContactAnotherWorkstationDeletedFindsItGone)
{
    rows.contact(QStringLiteral("ACME01"));
    // The record as the card would have read it, taken before the other workstation deletes the
    // row.
    const ContactRecord loaded = *contact(QStringLiteral("ACME01"));
    auto other = t.openAnother();
    ASSERT_TRUE(other);
    ASSERT_EQ(*deleteContact(*other, kOffice, Right::Customer, QStringLiteral("ACME01"), QStringLiteral("Customer")),
              DeleteOutcome::Deleted);
    // Tried with a typed balance and again without one, since the flag changes what is compared
    // with the stored row. Either way the row is missing and the outcome is NotFound, not Changed.
    EXPECT_EQ(*updateContact(t.db(), kOffice, Right::Customer, goodCard(), loaded, {.balance = true}),
              SaveOutcome::NotFound);
    EXPECT_EQ(*updateContact(t.db(), kOffice, Right::Customer, goodCard(), loaded, {}), SaveOutcome::NotFound);
    // Still no row, so neither save inserted the contact again.
    EXPECT_EQ(rows.count(QStringLiteral("contacts")), 0);
    EXPECT_EQ(*deleteContact(t.db(), kOffice, Right::Customer, QStringLiteral("ACME01"), QStringLiteral("Customer")),
              DeleteOutcome::NotFound);
}

TEST_F(ContactRules, ABalanceBookedElsewhereSurvivesASaveThatLeftTheBoxAlone)
{
    rows.contact(QStringLiteral("ACME01"), QStringLiteral("Customer"), {{"Balance", "100"}});
    // This workstation loaded the card showing 100.00; another books a payment meanwhile.
    const ContactRecord loaded = *contact(QStringLiteral("ACME01"));
    CardInput card = goodCard();
    // The box holds 100.00, which is out of date as soon as the payment is booked. Writing it back
    // would wipe out the 50.
    card.balance = balanceText(loaded.value("Balance"));
    card.town = QStringLiteral("Leeds");
    auto other = t.openAnother();
    ASSERT_TRUE(other);
    // The amount is added inside the database, so the stored balance becomes 100 + 50 = 150 while
    // the loaded record still says 100.
    ASSERT_TRUE(other->selectRaw("UPDATE contacts SET Balance = Balance + 50 WHERE IDREF = 'ACME01CUSTOMER'").ok());

    // The empty flags tell updateContact that the balance box was not touched. It saves the town
    // and leaves 150.00 in place, although both the card and the loaded record say 100.
    ASSERT_EQ(*updateContact(t.db(), kOffice, Right::Customer, card, loaded, {}), SaveOutcome::Saved);
    EXPECT_EQ(balanceOf(QStringLiteral("ACME01")).toString2(), QStringLiteral("150.00"));
    EXPECT_EQ(contact(QStringLiteral("ACME01"))->text("Town"), QStringLiteral("Leeds"));

    // A balance the user typed is the user's decision, and it is written.
    card.balance = QStringLiteral("75");
    // Loaded afresh, so that the typed 75 is weighed against 150. With the old record the booked
    // 50 would count as a change made elsewhere, and the save would be refused.
    ASSERT_EQ(*updateContact(t.db(), kOffice, Right::Customer, card, *contact(QStringLiteral("ACME01")),
                             {.balance = true}), SaveOutcome::Saved);
    EXPECT_EQ(balanceOf(QStringLiteral("ACME01")).toString2(), QStringLiteral("75.00"));
}

// The card saves notes on one workstation while the sales order on another saves the customer's
// notes, both read as "Pays late": the order's save waits for the card's, then finds the card's
// notes and writes nothing.
TEST_F(ContactRules, TheCardAndTheOrdersNotesSavedAtOnceGetOneWinner)
{
    rows.contact(QStringLiteral("ACME01"), QStringLiteral("Customer"), {{"Notes", "Pays late"}});
    const ContactRecord loaded = *contact(QStringLiteral("ACME01"));
    CardInput card = goodCard();
    card.notes = QStringLiteral("Ring first");
    // Keeps the card's save uncommitted, so the order's save on the other connection meets a write
    // still in progress.
    Transaction tx(t.db());
    ASSERT_TRUE(tx.ok());
    // Goes through the same connection as tx and therefore belongs to the open transaction.
    ASSERT_EQ(*updateContact(t.db(), kOffice, Right::Customer, card, loaded, {}), SaveOutcome::Saved);
    // Stays empty if the other side's work never ran, which the check after the call tells apart
    // from a save that ran and failed.
    std::optional<Result<SaveOutcome>> theirs;
    ASSERT_TRUE(whileHolding(t.target(), tx, [&](Database& db) {
        // The last argument is what the order read earlier, the one before it what it wants to
        // store. By the time this save can go on the notes say "Ring first", which is not "Pays
        // late", so it must give way. The number is given in lower case with a blank behind it and
        // still finds ACME01.
        theirs = saveNotes(db, QStringLiteral("acme01 "), QStringLiteral("Customer"), QStringLiteral("Pays by card"),
                           QStringLiteral("Pays late"));
    }));
    ASSERT_TRUE(theirs.has_value());
    ASSERT_TRUE(theirs->ok()) << theirs->error().description.toStdString();
    // Two steps to the outcome: the first star opens the optional, the second the result inside
    // it.
    EXPECT_EQ(**theirs, SaveOutcome::Changed);
    EXPECT_EQ(contact(QStringLiteral("ACME01"))->text("Notes"), QStringLiteral("Ring first"));
    // Read afresh, the order's notes are saved; an account that is not there has none to save.
    EXPECT_EQ(*saveNotes(t.db(), QStringLiteral("ACME01"), QStringLiteral("Customer"), QStringLiteral("Pays by card"),
                         QStringLiteral("Ring first")),
              SaveOutcome::Saved);
    EXPECT_EQ(contact(QStringLiteral("ACME01"))->text("Notes"), QStringLiteral("Pays by card"));
    // An unknown account answers NotFound, distinct from Changed, which means the account is there
    // with other notes.
    EXPECT_EQ(*saveNotes(t.db(), QStringLiteral("NOBODY"), QStringLiteral("Customer"), QStringLiteral("x"), QString()),
              SaveOutcome::NotFound);
}

// The card was loaded here; another workstation then changed the stored contact. A save that
// would put the loaded values back over the other one's is refused and writes nothing; a balance
// booked meanwhile is the card's to guard only when the user typed a balance of their own.
struct ChangedElsewhereCase {
    // Used as the test's name by the generator at the end of the list of cases.
    const char* name;
    const char* statement;  // what the other workstation did
    TypedBoxes typed;       // the payment boxes the user changed
    // Changed means the save was refused and the stored row must be untouched; Saved means the
    // card's other boxes were written.
    SaveOutcome outcome;
    const char* balance;    // stored after a save that goes ahead
};
// Takes the database and helpers from ContactRules, which is a plain fixture, and adds the
// parameter through WithParamInterface.
class ChangedElsewhere : public ContactRules, public ::testing::WithParamInterface<ChangedElsewhereCase> {};

// The contact is loaded, altered by the other connection, and then saved from the card with the
// record that is now out of date. What the database holds after that depends on which column was
// altered and on which payment boxes were typed.
TEST_P(ChangedElsewhere, RefusesASaveOverTheOtherWorkstationsCardValues)
{
    rows.contact(QStringLiteral("ACME01"), QStringLiteral("Customer"), {{"Town", "Leeds"}, {"Balance", "100"}});
    const ContactRecord loaded = *contact(QStringLiteral("ACME01"));
    CardInput card = goodCard();
    card.town = QStringLiteral("Leeds");
    // The stored contact was not given this number, so finding it afterwards proves that the save
    // was written.
    card.phoneNo = QStringLiteral("01144960000");
    auto other = t.openAnother();
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->selectRaw(QLatin1String(GetParam().statement)).ok());
    // Taken after the other workstation's change and before the save, as the state a refused save
    // has to leave behind.
    const auto stored = *contact(QStringLiteral("ACME01"));

    // Differs from the stored 100 and from the booked 150, so the final balance tells which rule
    // applied: 110 means the box was written, 100 or 150 that it was left alone.
    card.balance = QStringLiteral("110");
    auto saved = updateContact(t.db(), kOffice, Right::Customer, card, loaded, GetParam().typed);
    ASSERT_TRUE(saved.ok()) << saved.error().description.toStdString();
    EXPECT_EQ(*saved, GetParam().outcome);
    const auto after = *contact(QStringLiteral("ACME01"));
    if (GetParam().outcome == SaveOutcome::Changed) {
        // Goes through the columns one by one, so a refused save that had written even a single
        // box would be noticed.
        for (const QString& column : after.row.columns)
            EXPECT_EQ(after.text(column), stored.text(column)) << column.toStdString();
    } else {
        EXPECT_EQ(after.text("Phone_No"), QStringLiteral("01144960000"));
        EXPECT_EQ(balanceOf(QStringLiteral("ACME01")).toString2(), QLatin1String(GetParam().balance));
        // With the date box untouched, a payment date set by the other workstation has to outlive
        // the save.
        if (!GetParam().typed.lastPayment) {
            EXPECT_EQ(after.text("Last_Payment"), stored.text("Last_Payment"));
        }
    }
    // Loaded afresh, the card saves.
    EXPECT_EQ(*updateContact(t.db(), kOffice, Right::Customer, card, after, {}), SaveOutcome::Saved);
}

// The same booking appears twice to show what the flag does. With the balance box untouched, 100 +
// 50 gives 150.00, which stays while the card saves. With 110 typed, saving would wipe out the 50
// unseen, so the answer is Changed. The payment date follows the same rule, whereas a changed town
// or email is refused without any flag. Amounts are compared by value: 100 rewritten as 100.0 is
// no change, and the typed 110 is stored.
INSTANTIATE_TEST_SUITE_P(
    ContactRules, ChangedElsewhere,
    ::testing::Values(
        ChangedElsewhereCase{"AnotherCardSave", "UPDATE contacts SET Town = 'York', Email = 'a@b.example' "
                                                "WHERE IDREF = 'ACME01CUSTOMER'", {}, SaveOutcome::Changed, ""},
        // A payment dates the account: a card whose date box was left alone keeps that date.
        ChangedElsewhereCase{"APaymentDated", "UPDATE contacts SET Last_Payment = '2026-03-20 00:00:00' "
                                              "WHERE IDREF = 'ACME01CUSTOMER'", {}, SaveOutcome::Saved, "100.00"},
        ChangedElsewhereCase{"APaymentDatedUnderATypedDate", "UPDATE contacts SET Last_Payment = '2026-03-20 00:00:00' "
                                                             "WHERE IDREF = 'ACME01CUSTOMER'",
                             {.lastPayment = true}, SaveOutcome::Changed, ""},
        ChangedElsewhereCase{"ABalanceBooked", "UPDATE contacts SET Balance = Balance + 50 "
                                               "WHERE IDREF = 'ACME01CUSTOMER'", {}, SaveOutcome::Saved, "150.00"},
        ChangedElsewhereCase{"ABalanceBookedUnderATypedOne", "UPDATE contacts SET Balance = Balance + 50 "
                                                             "WHERE IDREF = 'ACME01CUSTOMER'", {.balance = true},
                             SaveOutcome::Changed, ""},
        // The same amount written in another form is no change.
        ChangedElsewhereCase{"TheSameBalanceRewritten", "UPDATE contacts SET Balance = 100.0 "
                                                        "WHERE IDREF = 'ACME01CUSTOMER'", {.balance = true},
                             SaveOutcome::Saved, "110.00"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the list

TEST_F(ContactRules, TheListHoldsOneKindInNumberOrderFilteredByTheNamesBeginning)
{
    rows.contact(QStringLiteral("C3"), QStringLiteral("Customer"), {{"Account_Name", "ABBEY ROAD"}});
    rows.contact(QStringLiteral("C1"), QStringLiteral("Customer"), {{"Account_Name", "ABACUS"}});
    // Holds ABBEY, but not at the start, so the filters "ab" and "abb" must pass it over.
    rows.contact(QStringLiteral("C2"), QStringLiteral("Customer"), {{"Account_Name", "BLUE ABBEY"}});
    rows.contact(QStringLiteral("S1"), QStringLiteral("Supplier"), {{"Account_Name", "ABBOT"}});

    EXPECT_EQ(listed(QStringLiteral("Customer")), (QStringList{"C1", "C2", "C3"}));
    // Matches ABACUS and ABBEY ROAD whatever the case; ABBOT begins alike but is a supplier.
    EXPECT_EQ(listed(QStringLiteral("Customer"), QStringLiteral("ab")), (QStringList{"C1", "C3"}));
    EXPECT_EQ(listed(QStringLiteral("Customer"), QStringLiteral("  ")), (QStringList{"C1", "C2", "C3"}));
    // The blanks around the filter are cut off before matching. The third letter rules out ABACUS
    // and leaves C3.
    EXPECT_EQ(listed(QStringLiteral("Customer"), QStringLiteral(" abb ")), (QStringList{"C3"}));
    EXPECT_EQ(listed(QStringLiteral("Supplier")), (QStringList{"S1"}));
    EXPECT_TRUE(listed(QStringLiteral("Prospect")).isEmpty());

    auto r = listContacts(t.db(), QStringLiteral("Customer"), QString());
    ASSERT_TRUE(r.ok());
    // The number and order of the columns are relied upon elsewhere: the contact list's tests pick
    // the payment date and the balance by the positions 6 and 7.
    EXPECT_EQ(r->columns.size(), 8);
    EXPECT_EQ(r->column(QStringLiteral("Last_Payment")), 6);
    EXPECT_EQ(r->column(QStringLiteral("Balance")), 7);
}

// Percent and underscore are wildcards in an SQL LIKE pattern. In a name filter they must match
// themselves, and an apostrophe must neither end the text nor break the query.
TEST_F(ContactRules, ApostrophesAndWildcardsInNamesAreTakenLiterally)
{
    CardInput oneil = goodCard(QStringLiteral("ONEIL"));
    oneil.accountName = QStringLiteral("o'neil 100% ltd");
    ASSERT_EQ(*addContact(t.db(), kOffice, Right::Customer, oneil), SaveOutcome::Saved);
    CardInput other = goodCard(QStringLiteral("ONEX"));
    other.accountName = QStringLiteral("ONE_X 1000 LTD");
    ASSERT_EQ(*addContact(t.db(), kOffice, Right::Customer, other), SaveOutcome::Saved);
    CardInput percent = goodCard(QStringLiteral("PCT"));
    percent.accountName = QStringLiteral("%OFF");
    ASSERT_EQ(*addContact(t.db(), kOffice, Right::Customer, percent), SaveOutcome::Saved);

    EXPECT_EQ(contact(QStringLiteral("ONEIL"))->text("Account_Name"), QStringLiteral("O'NEIL 100% LTD"));
    // The typed apostrophe matches the stored one, and ONE_X does not slip in, because its second
    // letter differs.
    EXPECT_EQ(listed(QStringLiteral("Customer"), QStringLiteral("O'")), QStringList{QStringLiteral("ONEIL")});
    EXPECT_EQ(listed(QStringLiteral("Customer"), QStringLiteral("o'neil 100%")), QStringList{QStringLiteral("ONEIL")});
    // As a wildcard the percent sign would list all three contacts. Taken as it stands, it leaves
    // the one name that begins with it.
    EXPECT_EQ(listed(QStringLiteral("Customer"), QStringLiteral("%")), QStringList{QStringLiteral("PCT")});
    EXPECT_EQ(listed(QStringLiteral("Customer"), QStringLiteral("ONE_")), QStringList{QStringLiteral("ONEX")});
    // A backslash often serves as the escape character in such patterns. No name here contains
    // one, so the list must be empty, and listed() would report a query that failed over it.
    EXPECT_EQ(listed(QStringLiteral("Customer"), QStringLiteral("O\\")), QStringList());
}

// ---------------------------------------------------------------- invoices

TEST_F(ContactRules, OnlyACustomersCardListsTheInvoicesOfItsNumber)
{
    // No invoice numbers are given, so they follow the order of insertion: 1, 2 and 3. The first
    // and the third belong to the same account, written in different case.
    rows.insert(QStringLiteral("invoice"), {{"Customer_No", "ACME01"}, {"Sales_Order_No", 31}, {"Status", "Complete"}});
    rows.insert(QStringLiteral("invoice"), {{"Customer_No", "OTHER"}, {"Sales_Order_No", 32}, {"Status", "Complete"}});
    rows.insert(QStringLiteral("invoice"), {{"Customer_No", "acme01"}, {"Sales_Order_No", 33}, {"Status", "Uploaded"}});

    // Blanks around the number and its case do not matter, so invoices 1 and 3 are found. They
    // differ in status, which does not keep either of them out.
    auto customer = invoicesOf(t.db(), QStringLiteral(" ACME01 "), QStringLiteral("Customer"));
    ASSERT_TRUE(customer.ok());
    EXPECT_EQ(*customer, (QStringList{"1", "3"}));
    // A supplier may share its number with a customer, so the kind has to shut out the customer's
    // invoices.
    EXPECT_TRUE(invoicesOf(t.db(), QStringLiteral("ACME01"), QStringLiteral("Supplier"))->isEmpty());
    EXPECT_TRUE(invoicesOf(t.db(), QStringLiteral("NOBODY"), QStringLiteral("Customer"))->isEmpty());
    // An empty number yields no invoices rather than those of all customers.
    EXPECT_TRUE(invoicesOf(t.db(), QString(), QStringLiteral("Customer"))->isEmpty());

    EXPECT_EQ(*salesOrderOfInvoice(t.db(), 3), 33);
    // Zero stands for an invoice that does not exist; callers have to test for it before opening
    // an order.
    EXPECT_EQ(*salesOrderOfInvoice(t.db(), 99), 0);
}

TEST_F(ContactRules, AContactsTextsAndAmountsReadAsTheCardShowsThem)
{
    // The blanks around Leeds and the null credit limit are stored as they stand, so any tidying
    // seen below happens on reading.
    rows.contact(QStringLiteral("ACME01"), QStringLiteral("Customer"),
                 {{"Town", "  Leeds  "}, {"Balance", "1234.5"}, {"Credit_Limit", QVariant()}});
    // The key is built in capitals, so the lower-case number finds the contact.
    const auto c = contact(QStringLiteral("acme01"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->text("Town"), QStringLiteral("Leeds"));
    EXPECT_EQ(c->text("Street"), QString());
    EXPECT_EQ(balanceText(c->value("Balance")), QStringLiteral("1,234.50"));
    // A missing amount shows as an empty box and not as 0.00, which would look like a real figure.
    EXPECT_EQ(balanceText(QVariant()), QString());
    EXPECT_EQ(amountText(c->value("Credit_Limit")), QString());
    // The number alone is not enough: asked for as a supplier, the customer is not found.
    EXPECT_FALSE(contact(QStringLiteral("ACME01"), QStringLiteral("Supplier")));
}

}  // namespace
