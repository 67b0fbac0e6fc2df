/*
 * Checks how ledger rows become contacts, first on the mapping functions alone, then through whole
 * imports into a test database. Rows go from LedgerFile over the ODBC data source into a
 * LedgerSource; importLedger or importSelected turns them into contacts, which the tests read back
 * with SQL. The refusal tests build on RefusedImport, which plants a contact, returns the error of
 * an import and checks that the contact is as it was. Ledger rows and schema changes have to be in
 * place before the import runs.
 */
#include "sage/rules/LedgerImport.h"
#include "sage/rules/LedgerSource.h"

#include "LedgerFixture.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace sage;

// ---------------------------------------------------------------- the mapping, without a database

struct MappingCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    // Only the columns the case is about; ledgerRow supplies the reference and the two amounts.
    QVariantMap row;
    Ledger ledger;
    const char* field;  // which value of the account is checked
    QVariant expected;
};

// Lets the table of cases name a member by text, so that one test body can check them all. A case
// on a further member needs a line here.
QVariant fieldOf(const LedgerAccount& a, const char* field)
{
    const QString f = QString::fromLatin1(field);
    if (f == QLatin1String("idref")) return a.idref;
    if (f == QLatin1String("accountNo")) return a.accountNo;
    if (f == QLatin1String("accountName")) return a.accountName;
    if (f == QLatin1String("street")) return a.street;
    if (f == QLatin1String("street1")) return a.street1;
    if (f == QLatin1String("postCode")) return a.postCode;
    if (f == QLatin1String("creditTerms")) return a.creditTerms;
    if (f == QLatin1String("taxCode")) return a.taxCode;
    if (f == QLatin1String("vatNumber")) return a.vatNumber;
    if (f == QLatin1String("lastPayment")) return a.lastPayment;
    if (f == QLatin1String("status")) return a.status;
    // A misspelt field gives a value that is neither Null nor equal to an expected one in the
    // table, so the case fails instead of passing unnoticed.
    return QStringLiteral("?");
}

// The smallest row the mapping accepts, with the given values laid over it. They win over the
// defaults, so a case can replace the reference AB01 itself or set an amount to Null.
QVariantMap ledgerRow(const QVariantMap& values)
{
    QVariantMap row{{QStringLiteral("ACCOUNT_REF"), QStringLiteral("AB01")},
                    {QStringLiteral("BALANCE"), 0.0},
                    {QStringLiteral("CREDIT_LIMIT"), 0.0}};
    for (auto it = values.begin(); it != values.end(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

class LedgerMapping : public testing::TestWithParam<MappingCase> {};

TEST_P(LedgerMapping, TakesEachColumnAsTheLedgerHoldsIt)
{
    auto a = mapLedgerRow(ledgerRow(GetParam().row), GetParam().ledger);
    ASSERT_TRUE(a.ok()) << a.error().description.toStdString();
    const QVariant got = fieldOf(*a, GetParam().field);
    // Null and empty text both turn into "" with toString, so the comparison below cannot tell
    // them apart. This one does: a Null ADDRESS_5 must come out as empty text, while a Null
    // LAST_PAYMENT_DATE must stay Null.
    EXPECT_EQ(got.isNull(), GetParam().expected.isNull()) << GetParam().name;
    EXPECT_EQ(got.toString(), GetParam().expected.toString());
}

const QVariant kNull;

// Blanks are treated column by column. The reference "  ab01  " is trimmed but keeps its case, and
// the ledger's suffix makes the key ab01CUSTOMER. The first address line and the terms keep their
// blanks, whereas the name and ADDRESS_2 lose theirs. A name that is Null or only blanks falls
// back to the reference, AB01.
INSTANTIATE_TEST_SUITE_P(
    Columns, LedgerMapping,
    testing::Values(
        MappingCase{"NullNameIsTheReference", {{"NAME", kNull}}, Ledger::Sales, "accountName", QStringLiteral("AB01")},
        MappingCase{"BlankNameIsTheReference", {{"NAME", QStringLiteral("   ")}}, Ledger::Sales, "accountName",
                    QStringLiteral("AB01")},
        MappingCase{"NameTrimmedCaseKept", {{"NAME", QStringLiteral(" O'Brien & Co ")}}, Ledger::Sales,
                    "accountName", QStringLiteral("O'Brien & Co")},
        MappingCase{"ReferenceTrimmed", {{"ACCOUNT_REF", QStringLiteral("  ab01  ")}}, Ledger::Sales, "accountNo",
                    QStringLiteral("ab01")},
        MappingCase{"KeyOfASalesAccount", {{"ACCOUNT_REF", QStringLiteral("  ab01  ")}}, Ledger::Sales, "idref",
                    QStringLiteral("ab01CUSTOMER")},
        MappingCase{"KeyOfAPurchaseAccount", {}, Ledger::Purchase, "idref", QStringLiteral("AB01SUPPLIER")},
        MappingCase{"StatusOfAPurchaseAccount", {}, Ledger::Purchase, "status", QStringLiteral("Supplier")},
        MappingCase{"FirstAddressLineKeepsItsBlanks", {{"ADDRESS_1", QStringLiteral("1 High St  ")}}, Ledger::Sales,
                    "street", QStringLiteral("1 High St  ")},
        MappingCase{"OtherAddressLinesTrimmed", {{"ADDRESS_2", QStringLiteral(" Unit 2 ")}}, Ledger::Sales, "street1",
                    QStringLiteral("Unit 2")},
        MappingCase{"NullTextIsEmpty", {{"ADDRESS_5", kNull}}, Ledger::Sales, "postCode", QStringLiteral("")},
        MappingCase{"TermsUntrimmed", {{"TERMS", QStringLiteral(" 30 days ")}}, Ledger::Sales, "creditTerms",
                    QStringLiteral(" 30 days ")},
        MappingCase{"NumericTaxCodeAsDigits", {{"DEF_TAX_CODE", 1}}, Ledger::Sales, "taxCode", QStringLiteral("1")},
        MappingCase{"NullTaxCodeEmpty", {{"DEF_TAX_CODE", kNull}}, Ledger::Sales, "taxCode", QStringLiteral("")},
        MappingCase{"NullPaymentDateStaysNull", {{"LAST_PAYMENT_DATE", kNull}}, Ledger::Sales, "lastPayment", kNull},
        MappingCase{"PaymentDateKept", {{"LAST_PAYMENT_DATE", QDate(2015, 4, 9)}}, Ledger::Sales, "lastPayment",
                    QDate(2015, 4, 9)}),
    [](const testing::TestParamInfo<MappingCase>& info) { return std::string(info.param.name); });

// The parameter is the name of the amount column set to Null, and it serves as the test's name
// too.
class MissingAmounts : public testing::TestWithParam<const char*> {};

TEST_P(MissingAmounts, StopTheAccountNamingIt)
{
    // An invalid QVariant stands for the ledger's Null. It replaces the 0.0 of ledgerRow, which
    // would have been accepted as an amount.
    auto a = mapLedgerRow(ledgerRow({{QString::fromLatin1(GetParam()), QVariant()}}), Ledger::Sales);
    ASSERT_FALSE(a.ok());
    // Both the account and the column must be in the message, since a run covers many accounts and
    // this text is what tells the user which one to correct.
    EXPECT_TRUE(a.error().description.contains(QStringLiteral("AB01")));
    EXPECT_TRUE(a.error().description.contains(QString::fromLatin1(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Amounts, MissingAmounts, testing::Values("BALANCE", "CREDIT_LIMIT"),
                         [](const auto& info) { return std::string(info.param); });

// One account chosen by itself keeps Nulls and, for a new customer, the ledger's spaces.
TEST(SelectedMapping, NewCustomerKeepsTextsAsHeldAndExistingOnesAreTrimmed)
{
    // One row serves three calls, so the differences below come from the ledger and the last
    // argument alone, not from the data.
    const QVariantMap row = ledgerRow({{QStringLiteral("NAME"), QStringLiteral(" ACME ")},
                                       {QStringLiteral("ADDRESS_1"), QStringLiteral(" 1 High St ")},
                                       {QStringLiteral("ADDRESS_2"), QVariant()},
                                       {QStringLiteral("BALANCE"), QVariant()},
                                       {QStringLiteral("DEF_TAX_CODE"), 1}});
    // The last argument says whether the contact exists already; false maps the row for a new one.
    auto fresh = mapSelectedRow(row, Ledger::Sales, false);
    ASSERT_TRUE(fresh.ok());
    // The name is trimmed even for a new customer, unlike the street on the next line.
    EXPECT_EQ(fresh->accountName.toString(), QStringLiteral("ACME"));
    EXPECT_EQ(fresh->street.toString(), QStringLiteral(" 1 High St "));
    // Here a Null address line stays Null, where mapLedgerRow would turn it into empty text.
    EXPECT_TRUE(fresh->street1.isNull());
    // A customer chosen by itself may lack a balance, and the field is then left without a value.
    // The same row is refused further down as a supplier.
    EXPECT_FALSE(fresh->balance.has_value());
    // The row does hold a tax code of 1, so this shows that the flag does not depend on the column
    // being filled.
    EXPECT_FALSE(fresh->writesTaxCode);
    auto existing = mapSelectedRow(row, Ledger::Sales, true);
    ASSERT_TRUE(existing.ok());
    EXPECT_EQ(existing->street.toString(), QStringLiteral("1 High St"));
    EXPECT_FALSE(mapSelectedRow(row, Ledger::Purchase, false).ok()) << "a supplier needs its balance";
    auto blank = mapSelectedRow(ledgerRow({{QStringLiteral("NAME"), QStringLiteral("")}}), Ledger::Sales, false);
    ASSERT_TRUE(blank.ok());
    // The comparison treats Null and empty text alike; what it rules out is the reference AB01,
    // which mapLedgerRow would have put here.
    EXPECT_EQ(blank->accountName.toString(), QString()) << "no stand-in for an empty name";
}

// ---------------------------------------------------------------- importing into the contacts

class LedgerImport : public testing::Test {
protected:
    // The order of these members matters: rows is built from t.db(), so the database has to be
    // declared first.
    TestDatabase t;
    Rows rows{t.db()};
    LedgerFile ledgers;

    // Opens the fixture's data source. A failure is recorded here and gives a null pointer, so
    // callers must check the result before they dereference it.
    std::unique_ptr<LedgerSource> source()
    {
        auto s = LedgerSource::open(LedgerFile::kDataSource);
        EXPECT_TRUE(s.ok()) << s.error().description.toStdString();
        return s ? std::move(*s) : nullptr;
    }
    // Reads one column of the contact with this key. The column name is put into the SQL text
    // because a name cannot be bound, while the key is bound as a value.
    QVariant contact(const QString& idref, const char* column)
    {
        auto r = t->selectRaw(QStringLiteral("SELECT %1 FROM contacts WHERE IDREF = ?").arg(QString::fromLatin1(column)),
                              {idref});
        EXPECT_TRUE(r.ok());
        // The marker keeps a contact that does not exist apart from one whose column is Null or
        // empty.
        return r && !r->isEmpty() ? r->rows[0][0] : QVariant(QStringLiteral("<no contact>"));
    }
};

TEST_F(LedgerImport, AddsNewAccountsAndOverwritesTheMappedColumnsOfKnownOnes)
{
    // With the status Customer this contact has the key ACME01CUSTOMER, the one the sales ledger's
    // ACME01 maps to, so the import has to update it rather than add another.
    rows.contact(QStringLiteral("ACME01"), QStringLiteral("Customer"),
                 {{QStringLiteral("Account_Name"), QStringLiteral("OLD NAME")},
                  {QStringLiteral("Country"), QStringLiteral("UK")},
                  {QStringLiteral("Phone_No"), QStringLiteral("typed on the card")}});
    // The same reference under another status has another key, so the import must neither match
    // this contact nor change it.
    rows.contact(QStringLiteral("ACME01"), QStringLiteral("Prospect"));
    ledgers.add(Ledger::Sales, QStringLiteral("ACME01"),
                {{QStringLiteral("NAME"), QStringLiteral("ACME LTD")}, {QStringLiteral("BALANCE"), 250.75},
                 {QStringLiteral("CREDIT_LIMIT"), 1500}});
    ledgers.add(Ledger::Sales, QStringLiteral("BETA"), {{QStringLiteral("NAME"), QStringLiteral("Beta's Shop")}});
    auto s = source();
    ASSERT_TRUE(s);
    // Collects the progress calls as pairs of value and maximum, in the order in which they
    // arrive.
    QVector<QPair<int, int>> bar;
    auto r = importLedger(t.db(), *s, Ledger::Sales, [&](int v, int m) { bar.append({v, m}); });
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    EXPECT_EQ(r->added, 1);
    EXPECT_EQ(r->updated, 1);
    EXPECT_EQ(contact(QStringLiteral("ACME01CUSTOMER"), "Account_Name").toString(), QStringLiteral("ACME LTD"));
    // The ledger row has no telephone, and that Null clears the number typed on the card: a mapped
    // column is overwritten even when the ledger has nothing to put there.
    EXPECT_EQ(contact(QStringLiteral("ACME01CUSTOMER"), "Phone_No").toString(), QStringLiteral(""));
    // Country is not among the columns the import writes, so the office's value survives.
    EXPECT_EQ(contact(QStringLiteral("ACME01CUSTOMER"), "Country").toString(), QStringLiteral("UK"));
    EXPECT_EQ(Money::fromVariant(contact(QStringLiteral("ACME01CUSTOMER"), "Balance")).toString2(),
              QStringLiteral("250.75"));
    EXPECT_EQ(contact(QStringLiteral("BETACUSTOMER"), "Account_Name").toString(), QStringLiteral("Beta's Shop"));
    EXPECT_EQ(contact(QStringLiteral("BETACUSTOMER"), "Status").toString(), QStringLiteral("Customer"));
    EXPECT_EQ(rows.count(QStringLiteral("contacts")), 3) << "the prospect is a contact of its own";
    // Reading counts 1..N, writing 0..N-1.
    EXPECT_TRUE(bar.contains(QPair<int, int>(2, 2)));
    // With two accounts, reading reports (1,2) and (2,2), then writing reports (0,2) and (1,2).
    // Only reading reaches (2,2), and the last call comes from writing.
    EXPECT_EQ(bar.last(), (QPair<int, int>(1, 2)));

    // A second run over the same ledger must find both contacts by their keys. It also runs
    // without a progress callback, which is optional.
    auto again = importLedger(t.db(), *s, Ledger::Sales);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->added, 0);
    EXPECT_EQ(rows.count(QStringLiteral("contacts")), 3);
}

TEST_F(LedgerImport, AnAccountWithoutABalanceStopsTheRunBeforeAnythingIsWritten)
{
    ledgers.add(Ledger::Purchase, QStringLiteral("FIRST"));
    // The Null replaces the balance of 0.0 that add would otherwise store.
    ledgers.add(Ledger::Purchase, QStringLiteral("NOBAL"), {{QStringLiteral("BALANCE"), QVariant()}});
    ledgers.add(Ledger::Purchase, QStringLiteral("LAST"));
    auto s = source();
    ASSERT_TRUE(s);
    auto r = importLedger(t.db(), *s, Ledger::Purchase);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().description.contains(QStringLiteral("NOBAL")));
    // FIRST and LAST are sound accounts on either side of NOBAL. A count of 0 shows that neither
    // was kept, so one bad row costs the whole run and not just its own contact.
    EXPECT_EQ(rows.count(QStringLiteral("contacts")), 0);
}

TEST_F(LedgerImport, AnAccountTheDatabaseRefusesLeavesEveryContactAsItWas)
{
    // Both accounts pass the mapping. The refusal comes from the contacts table during writing,
    // when GOOD may have been inserted already.
    ledgers.add(Ledger::Sales, QStringLiteral("GOOD"));
    ledgers.add(Ledger::Sales, QStringLiteral("BAD"));
    auto s = source();
    ASSERT_TRUE(s);
    // A rule of the database that refuses the second account.
    if (t.isPostgres()) {
        ASSERT_TRUE(t->execRaw(QStringLiteral("ALTER TABLE contacts ADD CONSTRAINT no_bad CHECK (Account_No <> 'BAD')")).ok());
    } else {
        // SQLite cannot add a CHECK constraint to an existing table, so a trigger that aborts the
        // insert does the same work there.
        ASSERT_TRUE(t->execRaw(QStringLiteral("CREATE TRIGGER no_bad BEFORE INSERT ON contacts WHEN NEW.Account_No = 'BAD' "
                                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"))
                        .ok());
    }
    auto r = importLedger(t.db(), *s, Ledger::Sales);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().description.startsWith(QStringLiteral("Account BAD:")));
    // GOOD must be gone as well: the inserts of a run stand or fall together.
    EXPECT_EQ(rows.count(QStringLiteral("contacts")), 0);
}

TEST_F(LedgerImport, OneChosenAccountIsAddedThenUpdatedWithoutItsTaxCode)
{
    // The blanks are part of the reference as the ledger holds it. The calls below pass it in the
    // same form, while the contact gets the trimmed ACME01.
    ledgers.add(Ledger::Sales, QStringLiteral(" ACME01 "),
                {{QStringLiteral("NAME"), QStringLiteral("ACME LTD")},
                 {QStringLiteral("ADDRESS_1"), QStringLiteral(" 1 High St ")},
                 {QStringLiteral("DEF_TAX_CODE"), 1}});
    ledgers.add(Ledger::Purchase, QStringLiteral("ACME01"));
    auto s = source();
    ASSERT_TRUE(s);
    auto first = importSelected(t.db(), *s, Ledger::Sales, QStringLiteral(" ACME01 "));
    ASSERT_TRUE(first.ok()) << first.error().description.toStdString();
    ASSERT_TRUE(first->has_value());
    // The first star unwraps the result, the second the optional inside it. The bool is true when
    // the contact was added and false when it was updated.
    EXPECT_TRUE(**first);
    EXPECT_EQ(contact(QStringLiteral("ACME01CUSTOMER"), "Account_No").toString(), QStringLiteral("ACME01"));
    EXPECT_EQ(contact(QStringLiteral("ACME01CUSTOMER"), "Street").toString(), QStringLiteral(" 1 High St "));
    // The ledger has a tax code of 1, yet importing a chosen account leaves the contact's column
    // Null.
    EXPECT_TRUE(contact(QStringLiteral("ACME01CUSTOMER"), "Tax_Code").isNull());
    auto second = importSelected(t.db(), *s, Ledger::Sales, QStringLiteral(" ACME01 "));
    ASSERT_TRUE(second.ok());
    EXPECT_FALSE(**second);
    // The first import kept the blanks of " 1 High St "; the second finds the contact there and
    // writes the street trimmed.
    EXPECT_EQ(contact(QStringLiteral("ACME01CUSTOMER"), "Street").toString(), QStringLiteral("1 High St"));
    ASSERT_TRUE(importSelected(t.db(), *s, Ledger::Purchase, QStringLiteral("ACME01")).ok());
    // The supplier ACME01 has a key of its own, so it stands beside the customer of the same
    // reference.
    EXPECT_EQ(rows.count(QStringLiteral("contacts")), 2);
    auto gone = importSelected(t.db(), *s, Ledger::Sales, QStringLiteral("GONE"));
    ASSERT_TRUE(gone.ok());
    // An account the ledger does not have is no error: the call succeeds and returns an empty
    // optional.
    EXPECT_FALSE(gone->has_value());
}

// ---------------------------------------------------------------- what the import refuses

// A contact the ledger's ACME01 is, with what the office holds for it: a refused import leaves it so.
class RefusedImport : public LedgerImport {
protected:
    // Plants the contact that the ledger's ACME01 would update. Its values differ from what the
    // tests put into the ledger, so that an overwritten column shows.
    void contactHeld(Ledger l)
    {
        rows.contact(QStringLiteral("ACME01"), contactStatus(l),
                     {{QStringLiteral("Account_Name"), QStringLiteral("ACME LTD")},
                      {QStringLiteral("Email"), QStringLiteral("accounts@acme.example")},
                      {QStringLiteral("Phone_No"), QStringLiteral("0161 496 0000")}});
    }
    // Expects the contact of contactHeld to be the only one. The count catches contacts added by
    // mistake, the three columns catch an update. Call contactHeld, or plant the same values,
    // beforehand.
    void expectContactAsHeld(Ledger l)
    {
        const QString key = QStringLiteral("ACME01") + keySuffix(l);
        EXPECT_EQ(rows.count(QStringLiteral("contacts")), 1);
        EXPECT_EQ(contact(key, "Account_Name").toString(), QStringLiteral("ACME LTD"));
        EXPECT_EQ(contact(key, "Email").toString(), QStringLiteral("accounts@acme.example"));
        EXPECT_EQ(contact(key, "Phone_No").toString(), QStringLiteral("0161 496 0000"));
    }
    // The import of the whole ledger, or of the account `chosen`: the error that stopped it.
    DbError run(Import kind, Ledger l, const QString& chosen)
    {
        // The source is opened here, after the test has filled or altered its ledger.
        auto s = source();
        if (!s)
            return DbError::make(-1, QStringLiteral("no data source"));
        // The error of an import that succeeded has isError() false, so callers can use the
        // returned value for both outcomes. For a whole ledger `chosen` is ignored.
        return kind == Import::WholeLedger ? importLedger(t.db(), *s, l).error()
                                           : importSelected(t.db(), *s, l, chosen).error();
    }
};

struct LedgerShape {
    const char* name;
    Import kind;
    Ledger ledger;
    // Columns taken out of the ledger before the import runs.
    QStringList dropped;
    QStringList missing;  // as the refusal names them; none when the import goes ahead
};

// The fixture brings testing::Test with it, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second testing::Test.
class LedgerColumns : public RefusedImport, public testing::WithParamInterface<LedgerShape> {};

TEST_P(LedgerColumns, ALedgerWithoutAColumnTheImportReadsIsRefusedNamingEachBeforeAnythingIsWritten)
{
    const LedgerShape& c = GetParam();
    contactHeld(c.ledger);
    ledgers.add(c.ledger, QStringLiteral("ACME01"),
                {{QStringLiteral("NAME"), QStringLiteral("ACME LIMITED")},
                 {QStringLiteral("E_MAIL"), QStringLiteral("sales@acme.example")},
                 {QStringLiteral("TELEPHONE"), QStringLiteral("0161 496 0999")}});
    // BETA has no contact yet. Had the import written anything for it, the count of one in
    // expectContactAsHeld would fail.
    ledgers.add(c.ledger, QStringLiteral("BETA"), {{QStringLiteral("NAME"), QStringLiteral("BETA LTD")}});
    // Columns go only after the rows are in, because add names ACCOUNT_REF and the other columns
    // in its INSERT and would fail without them.
    ledgers.dropColumns(c.ledger, c.dropped);

    const DbError e = run(c.kind, c.ledger, QStringLiteral("ACME01"));
    if (c.missing.isEmpty()) {
        ASSERT_FALSE(e.isError()) << e.description.toStdString();
        // The new address proves that the import really ran and did not merely return without an
        // error.
        EXPECT_EQ(contact(QStringLiteral("ACME01") + keySuffix(c.ledger), "Email").toString(),
                  QStringLiteral("sales@acme.example"));
        return;
    }
    EXPECT_EQ(e.kind, DbError::Kind::Refused) << e.description.toStdString();
    // For two columns the text is "lacks the columns TELEPHONE, E_MAIL, which the import reads";
    // for one, the singular is used. The order of the names is part of what is checked.
    const QString named = (c.missing.size() == 1 ? QStringLiteral("lacks the column ") : QStringLiteral("lacks the columns ")) +
                          c.missing.join(QStringLiteral(", ")) + QStringLiteral(", which the import reads");
    EXPECT_TRUE(e.description.contains(named)) << e.description.toStdString();
    EXPECT_TRUE(e.description.contains(ledgerTable(c.ledger))) << e.description.toStdString();
    expectContactAsHeld(c.ledger);
}

// The names are expected in an order of the import's own, whatever the order of dropping: E_MAIL
// and TELEPHONE are dropped, TELEPHONE and E_MAIL reported. A whole import needs DEF_TAX_CODE, but
// a chosen account does not, so the last case goes ahead without it.
INSTANTIATE_TEST_SUITE_P(
    Shapes, LedgerColumns,
    testing::Values(
        LedgerShape{"SalesLedgerWithoutEmailAndTelephone", Import::WholeLedger, Ledger::Sales,
                    {QStringLiteral("E_MAIL"), QStringLiteral("TELEPHONE")},
                    {QStringLiteral("TELEPHONE"), QStringLiteral("E_MAIL")}},
        LedgerShape{"SalesLedgerWithoutAccountRef", Import::WholeLedger, Ledger::Sales, {QStringLiteral("ACCOUNT_REF")},
                    {QStringLiteral("ACCOUNT_REF")}},
        LedgerShape{"PurchaseLedgerWithoutTaxCode", Import::WholeLedger, Ledger::Purchase,
                    {QStringLiteral("DEF_TAX_CODE")}, {QStringLiteral("DEF_TAX_CODE")}},
        LedgerShape{"ChosenAccountWithoutEmail", Import::ChosenAccount, Ledger::Sales, {QStringLiteral("E_MAIL")},
                    {QStringLiteral("E_MAIL")}},
        LedgerShape{"ChosenSupplierWithoutAccountRefAndTerms", Import::ChosenAccount, Ledger::Purchase,
                    {QStringLiteral("TERMS"), QStringLiteral("ACCOUNT_REF")},
                    {QStringLiteral("ACCOUNT_REF"), QStringLiteral("TERMS")}},
        LedgerShape{"ChosenAccountNeedsNoTaxCode", Import::ChosenAccount, Ledger::Sales,
                    {QStringLiteral("DEF_TAX_CODE")}, {}}),
    [](const testing::TestParamInfo<LedgerShape>& info) { return std::string(info.param.name); });

struct Account {
    QString ref;
    QString name;
};
// Accounts that cannot each have a contact of their own: their references are blank, or alike once
// blanks and case are set aside.
struct OneContactCase {
    const char* name;
    Import kind;
    QVector<Account> accounts;  // of the sales ledger; the chosen account is the last
    QStringList named;          // what the refusal names
};

class AccountsOfOneContact : public RefusedImport, public testing::WithParamInterface<OneContactCase> {};

TEST_P(AccountsOfOneContact, AreRefusedNamingThemBeforeAnythingIsWritten)
{
    const OneContactCase& c = GetParam();
    contactHeld(Ledger::Sales);
    for (const Account& a : c.accounts)
        ledgers.add(Ledger::Sales, a.ref, {{QStringLiteral("NAME"), a.name}});

    // For a whole ledger the last reference is passed along but not used.
    const DbError e = run(c.kind, Ledger::Sales, c.accounts.last().ref);
    EXPECT_EQ(e.kind, DbError::Kind::Refused) << e.description.toStdString();
    for (const QString& n : c.named)
        EXPECT_TRUE(e.description.contains(n)) << n.toStdString() << " in " << e.description.toStdString();
    // A blank reference trims to nothing and would leave the bare suffix as the key, so a contact
    // called CUSTOMER would mean that such an account had got through.
    EXPECT_EQ(contact(QStringLiteral("CUSTOMER"), "Account_Name").toString(), QStringLiteral("<no contact>"));
    expectContactAsHeld(Ledger::Sales);
}

// " BETA " is trimmed to BETA in the message, which makes both references read the same; the
// quoted names are what tells the accounts apart. Accounts differing only in case are refused too,
// although the mapping itself keeps the case of a reference.
INSTANTIATE_TEST_SUITE_P(
    References, AccountsOfOneContact,
    testing::Values(
        OneContactCase{"EmptyAndBlankReferences",
                       Import::WholeLedger,
                       {{QStringLiteral(""), QStringLiteral("ALPHA LTD")}, {QStringLiteral("   "), QStringLiteral("BETA LTD")}},
                       {QStringLiteral("\"ALPHA LTD\""), QStringLiteral("no account reference")}},
        OneContactCase{"ReferencesDifferingInCase",
                       Import::WholeLedger,
                       {{QStringLiteral("acme01"), QStringLiteral("ACME NORTH")},
                        {QStringLiteral("ACME01"), QStringLiteral("ACME SOUTH")}},
                       {QStringLiteral("acme01 (\"ACME NORTH\")"), QStringLiteral("ACME01 (\"ACME SOUTH\")")}},
        OneContactCase{"ReferencesDifferingInBlanks",
                       Import::WholeLedger,
                       {{QStringLiteral("BETA"), QStringLiteral("BETA LTD")},
                        {QStringLiteral(" BETA "), QStringLiteral("BETA TRADING")}},
                       {QStringLiteral("BETA (\"BETA LTD\")"), QStringLiteral("BETA (\"BETA TRADING\")")}},
        OneContactCase{"ChosenAccountWithABlankReference",
                       Import::ChosenAccount,
                       {{QStringLiteral("   "), QStringLiteral("BETA LTD")}},
                       {QStringLiteral("\"BETA LTD\""), QStringLiteral("no account reference")}}),
    [](const testing::TestParamInfo<OneContactCase>& info) { return std::string(info.param.name); });

// An amount of the ledger beyond the range of amounts, in either import, of either ledger: the
// account and the column are named, and the contact keeps the balance and limit it held.
using BeyondRangeCase = std::tuple<Import, Ledger, const char*, double>;

class AmountsBeyondTheRange : public RefusedImport, public testing::WithParamInterface<BeyondRangeCase> {};

TEST_P(AmountsBeyondTheRange, AreRefusedNamingTheAccountAndColumnAndNothingIsWritten)
{
    const auto [kind, ledger, column, value] = GetParam();
    // The contact of contactHeld with two amounts added. The first three values must stay the same
    // as there, because expectContactAsHeld checks them below.
    rows.contact(QStringLiteral("ACME01"), contactStatus(ledger),
                 {{QStringLiteral("Account_Name"), QStringLiteral("ACME LTD")},
                  {QStringLiteral("Email"), QStringLiteral("accounts@acme.example")},
                  {QStringLiteral("Phone_No"), QStringLiteral("0161 496 0000")},
                  {QStringLiteral("Balance"), QStringLiteral("500")},
                  {QStringLiteral("Credit_Limit"), QStringLiteral("2000")}});
    // The value replaces the default of the column under test and the other amount stays 0.0, so
    // writing either one would change the 500 or the 2000 the contact holds.
    ledgers.add(ledger, QStringLiteral("ACME01"),
                {{QStringLiteral("NAME"), QStringLiteral("ACME LIMITED")},
                 {QStringLiteral("E_MAIL"), QStringLiteral("sales@acme.example")},
                 {QString::fromLatin1(column), value}});

    const DbError e = run(kind, ledger, QStringLiteral("ACME01"));
    ASSERT_TRUE(e.isError()) << "the import went ahead";
    EXPECT_TRUE(e.description.contains(
        QStringLiteral("Type mismatch: the %1 of account ACME01 is not an amount").arg(QString::fromLatin1(column))))
        << e.description.toStdString();
    expectContactAsHeld(ledger);
    const QString key = QStringLiteral("ACME01") + keySuffix(ledger);
    EXPECT_EQ(Money::fromVariant(contact(key, "Balance")).toString2(), QStringLiteral("500.00"));
    EXPECT_EQ(Money::fromVariant(contact(key, "Credit_Limit")).toString2(), QStringLiteral("2000.00"));
}

// Combine crosses the four lists into 2 x 2 x 2 x 2 = 16 cases, with both signs of the amount.
INSTANTIATE_TEST_SUITE_P(
    Amounts, AmountsBeyondTheRange,
    testing::Combine(testing::Values(Import::WholeLedger, Import::ChosenAccount),
                     testing::Values(Ledger::Sales, Ledger::Purchase), testing::Values("BALANCE", "CREDIT_LIMIT"),
                     testing::Values(1e12, -1e12)),
    [](const testing::TestParamInfo<BeyondRangeCase>& info) {
        // Each part of the tuple adds a word, as in WholeLedgerSalesBalanceAbove. All four are
        // needed to keep the 16 names distinct.
        return std::string(std::get<0>(info.param) == Import::WholeLedger ? "WholeLedger" : "ChosenAccount") +
               (std::get<1>(info.param) == Ledger::Sales ? "Sales" : "Purchase") +
               (std::string(std::get<2>(info.param)) == "BALANCE" ? "Balance" : "CreditLimit") +
               (std::get<3>(info.param) < 0 ? "Below" : "Above");
    });
