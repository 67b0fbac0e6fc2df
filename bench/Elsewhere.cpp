/*
 * Makes changes to customers, purchase orders and despatches by calling the contacts, sage,
 * purchasing and despatch rules; the SQL written out here only reads. Where an existing record is
 * saved, its values are loaded first and handed back, so the caller's one value is the intended
 * difference. A rule can fail with an error or succeed without doing the work, and both end in
 * refused, which throws. The functions share no state but the database, and only importLedger
 * opens a transaction here.
 */
#include "bench/Elsewhere.h"

#include "bench/BenchCases.h"

#include "contacts/rules/ContactFields.h"
#include "contacts/rules/Contacts.h"
#include "core/Money.h"
#include "core/db/Database.h"
#include "fulfilment/rules/DespatchCompletion.h"
#include "purchasing/rules/PurchaseOrder.h"
#include "sage/rules/LedgerImport.h"

#include <QHash>
#include <stdexcept>

namespace bench::elsewhere {

namespace {

// Throws a std::runtime_error that carries the reason behind a fixed prefix. It never returns,
// which is why callers use a result straight after the check without an else branch.
[[noreturn]] void refused(const QString& what)
{
    throw std::runtime_error(("the other workstation: " + what).toStdString());
}

// Binds the values in params to the ? marks and throws through refused on a database error, so
// callers have only the empty set left to think about.
RowSet rowsOf(Database& db, const char* sql, const QVariantList& params)
{
    auto r = db.selectRaw(QString::fromLatin1(sql), params);
    if (!r)
        refused(r.error().description);
    return *r;
}

}  // namespace

void saveCard(Database& db, const QString& accountNo, const QString& contactName)
{
    const QString type = QStringLiteral("Customer");
    // There are two layers to check: the outer result is false when the load failed, the inner one
    // when the load worked but gave no record.
    auto found = contacts::loadContact(db, contacts::idref(accountNo, type));
    if (!found || !*found)
        refused(QStringLiteral("the customer %1 cannot be loaded").arg(accountNo));
    // This refers into found, and the text lambda refers to it in turn, so found must stay in
    // scope until updateContact has returned.
    const contacts::ContactRecord& loaded = **found;
    auto text = [&](const char* column) { return loaded.text(QLatin1String(column)); };
    // The boxes as the card shows them.
    contacts::CardInput card;
    card.type = type;
    card.accountNo = accountNo;
    card.accountName = text("Account_Name");
    card.vatNumber = text("VAT_Number");
    card.street = text("Street");
    card.street1 = text("Street_1");
    card.town = text("Town");
    card.county = text("County");
    card.country = text("Country");
    card.postCode = text("Post_Code");
    card.phoneNo = text("Phone_No");
    card.fax = text("Fax");
    card.mobile = text("Mobile");
    card.email = text("Email");
    card.www = text("www");
    card.contactName2 = text("Contact_Name_2");
    card.phoneNo2 = text("Phone_No_2");
    card.creditTerms = text("Credit_Terms");
    // The credit limit and the balance pass through a formatter, while the other boxes take the
    // column's text directly.
    card.creditLimit = contacts::amountText(loaded.value(QStringLiteral("Credit_Limit")));
    card.accountRefName = text("Account_Ref_Name");
    card.notes = text("Notes");
    card.balance = contacts::balanceText(loaded.value(QStringLiteral("Balance")));
    card.taxCode = text("Tax_Code");
    // The one box that takes the caller's value. A column dropped from the copies above would
    // reach updateContact as an unset box, not as the stored value.
    card.contactName = contactName;
    auto saved = contacts::updateContact(db, adminUser(), Right::Customer, card, loaded, {});
    if (!saved)
        refused(saved.error().description);
    // A call without an error is not yet a save: the outcome has to be Saved, or the caller would
    // time a change that never happened.
    if (*saved != contacts::SaveOutcome::Saved)
        refused(QStringLiteral("the card of %1 was not saved").arg(accountNo));
}

void addCustomer(Database& db, const QString& accountNo, const QString& accountName)
{
    contacts::CardInput card;
    card.type = QStringLiteral("Customer");
    card.accountNo = accountNo;
    card.accountName = accountName;
    card.town = QStringLiteral("LEEDS");
    // A null value goes through the same formatters saveCard uses, so these boxes hold the
    // formatter's answer for no amount instead of being left unset.
    card.creditLimit = contacts::amountText(QVariant());
    card.balance = contacts::balanceText(QVariant());
    auto added = contacts::addContact(db, adminUser(), Right::Customer, card);
    if (!added)
        refused(added.error().description);
    if (*added != contacts::SaveOutcome::Saved)
        refused(QStringLiteral("the new customer %1 was not added").arg(accountNo));
}

QStringList importLedger(Database& db, int count, const QString& contactName)
{
    // The loop below reads the columns by position, r[0] for IDREF up to r[19] for Credit_Limit,
    // so a column added or moved here must be moved there too. The contact's name is not selected
    // because the caller's value replaces it.
    const RowSet rows = rowsOf(db,
                               "SELECT IDREF, Account_No, Account_Name, VAT_Number, Street, Street_1, Town, County, "
                               "Post_Code, Phone_No, Fax, Contact_Name_2, Phone_No_2, Email, www, Credit_Terms, "
                               "Tax_Code, Last_Payment, Balance, Credit_Limit FROM contacts WHERE Status = 'Customer' "
                               "ORDER BY Account_No LIMIT ?",
                               {count});
    QVector<sage::LedgerAccount> accounts;
    QStringList written;
    for (const auto& r : rows.rows) {
        sage::LedgerAccount a;
        a.idref = r[0].toString();
        // The trimmed number is both what is written and what is returned, so a caller comparing
        // it with the raw column must allow for padding.
        a.accountNo = r[1].toString().trimmed();
        a.status = QStringLiteral("Customer");
        a.accountName = r[2];
        a.vatNumber = r[3];
        a.street = r[4];
        a.street1 = r[5];
        a.town = r[6];
        a.county = r[7];
        a.postCode = r[8];
        a.contactName = contactName;
        a.phone = r[9];
        a.fax = r[10];
        a.contactName2 = r[11];
        a.phone2 = r[12];
        a.email = r[13];
        a.www = r[14];
        a.creditTerms = r[15];
        a.taxCode = r[16];
        // A null payment date stays a null QVariant; converting it would give a QVariant holding
        // an invalid QDate, which is a different value.
        a.lastPayment = r[17].isNull() ? QVariant() : QVariant(r[17].toDate());
        a.balance = Money::fromVariant(r[18]);
        a.creditLimit = Money::fromVariant(r[19]);
        accounts.append(a);
        written << a.accountNo;
    }
    // Everything was read and built before this point, so the transaction spans only the writes.
    // The first account that fails stops the loop and hands its error to inTransaction; the list
    // of numbers is then never returned, because refused throws.
    auto done = inTransaction(db, [&]() -> Status {
        for (const sage::LedgerAccount& a : accounts)
            if (auto w = sage::writeAccount(db, a); !w)
                return w.error();
        return okStatus();
    });
    if (!done)
        refused(done.error().description);
    return written;
}

void deleteCustomer(Database& db, const QString& accountNo)
{
    // The result is checked twice, as for a save: once for an error and once for an outcome other
    // than Deleted, such as when the customer is already gone.
    auto deleted = contacts::deleteContact(db, adminUser(), Right::Customer, accountNo, QStringLiteral("Customer"));
    if (!deleted)
        refused(deleted.error().description);
    if (*deleted != contacts::DeleteOutcome::Deleted)
        refused(QStringLiteral("the customer %1 was not there to delete").arg(accountNo));
}

QVector<qint64> pendingOrders(Database& db, int count)
{
    // EXISTS tests for a line without joining to it, so an order with three lines still comes back
    // once and uses up one place of the LIMIT.
    const RowSet rows = rowsOf(db,
                               "SELECT o.PO_No FROM purchase_order o WHERE o.Status = 'Pending' AND EXISTS (SELECT 1 "
                               "FROM purchase_order_items i WHERE i.PO_No = o.PO_No) ORDER BY o.PO_No DESC LIMIT ?",
                               {count});
    QVector<qint64> numbers;
    for (const auto& r : rows.rows)
        numbers << r[0].toLongLong();
    return numbers;
}

void saveOrders(Database& db, const QVector<qint64>& numbers, const QDate& deliveryDate)
{
    // Rates already looked up, by tax code, kept for this call only. Fifty orders with the same
    // code cost one query, and a rate changed in settings meanwhile is not noticed until the next
    // call.
    QHash<QString, double> rates;
    auto rateOf = [&](const QString& code) {
        if (!rates.contains(code)) {
            const RowSet r = rowsOf(db, "SELECT Value FROM settings WHERE Type = 'Tax_Code' AND Name = ?", {code});
            rates.insert(code, r.isEmpty() ? 0.0 : r.rows[0][0].toString().trimmed().toDouble());
        }
        return rates.value(code);
    };
    // The orders are loaded and saved one at a time. If the third of five is refused, the
    // exception leaves the last two untouched.
    for (qint64 poNo : numbers) {
        auto loaded = purchasing::loadOrder(db, poNo);
        if (!loaded || !*loaded)
            refused(QStringLiteral("the purchase order %1 cannot be loaded").arg(poNo));
        const purchasing::OrderHeader& h = **loaded;
        // The editor's boxes as it shows the order.
        purchasing::OrderForm form;
        form.poDate = h.poDate;
        form.deliveryDate = deliveryDate;
        form.supplierNo = h.supplierNo;
        form.paymentType = h.paymentType;
        form.paymentTerms = h.paymentTerms;
        form.currency = h.currency;
        form.orderedBy = h.orderedBy;
        form.notes = h.notes;
        form.carriageNetText = numbox::text(h.carriageNet);
        form.taxCode = h.taxCode;
        form.carrTaxCode = h.carrTaxCode;
        // The order's header gives tax codes, but the form needs their rates as well, for the
        // goods and for the carriage.
        form.salesRatePercent = rateOf(h.taxCode);
        form.carriageRatePercent = rateOf(h.carrTaxCode);
        form.surcharge = h.surcharge;
        form.surchargePercent = h.surchargePercent;
        auto saved = purchasing::saveOrder(db, adminUser(), Right::Purchases, poNo, form);
        if (!saved)
            refused(saved.error().description);
        // The save can come back without an error and still carry a refusal, whose message is
        // passed on in the exception.
        if (saved->refusal)
            refused(QStringLiteral("the purchase order %1 was not saved: %2").arg(poNo).arg(saved->refusal->message));
    }
}

qint64 billAnInvoice(Database& db, const QString& keptBarcode)
{
    const RowSet kept = rowsOf(db, "SELECT Sales_Order_No FROM stock_items WHERE Barcode_No = ?", {keptBarcode});
    // An unknown barcode, or a unit with no sales order, gives 0. As the query below takes only
    // order numbers above 0, its <> 0 then excludes nothing.
    const qint64 keptOrder = kept.isEmpty() ? 0 : kept.rows[0][0].toLongLong();
    // Takes the newest despatch that meets all the conditions. Leaving out the kept unit's order
    // keeps that order unbilled, so the caller can go on using the unit.
    const RowSet pending = rowsOf(db,
                                  "SELECT d.Despatch_No FROM despatch d WHERE d.Status = 'Pending' AND d.Return_No IS "
                                  "NULL AND d.Sales_Order_No > 0 AND d.Sales_Order_No <> ? AND NOT EXISTS (SELECT 1 "
                                  "FROM invoice i WHERE i.Sales_Order_No = d.Sales_Order_No) AND EXISTS (SELECT 1 "
                                  "FROM contacts c WHERE c.Account_No = d.Customer_No AND c.Status = 'Customer') "
                                  "ORDER BY d.Despatch_No DESC LIMIT 1",
                                  {keptOrder});
    if (pending.isEmpty())
        refused(QStringLiteral("no pending despatch of an order without an invoice is left"));
    despatch::CompletionRequest request;
    request.despatchNo = pending.rows[0][0].toLongLong();
    request.mode = despatch::CompletionMode::Override;
    auto done = despatch::completeDespatch(db, adminUser(), request);
    if (!done)
        refused(done.error().description);
    // Completion can succeed without raising an invoice, so both the flag and a positive number
    // are required before the number is returned.
    if (!done->invoiceRaised || done->invoiceNo <= 0)
        refused(QStringLiteral("the despatch %1 raised no invoice").arg(request.despatchNo));
    return done->invoiceNo;
}

}  // namespace bench::elsewhere
