// A business day played at random through the rules: orders taken, changed, saved with other
// codes, carriage or payment type, handed over, cancelled and handed over again, despatched whole
// or in parts, invoices paid at any point, units re-priced on the unit card, by the unit list's
// Update of their line and by Options' percentage, part of an invoice returned and credited in
// several credits (returns left open have their units restocked, re-priced and sold again before
// they are credited, or given back to the customer, now and then after leaving stock on the unit
// card, and brought back alone on a return naming nobody), units a customer holds taken back and
// given back to them on the unit card and brought back on a return naming nobody, units released
// on the card booked at 0.00 on a return of an order, put back, billed by that order and brought
// back on it, credit notes written, transactions exported, while the tax rates are changed and
// codes removed and put back in the settings. Who had each unit last is kept by hand, and a unit brought back on a return
// naming nobody must be booked on the sale that sold it to them. After
// every step the books must still add up: each customer's balance is the opening balance less
// what the invoices billed, plus what Paid settled and what the credit notes gave back; every
// invoice's figures add up to what it billed, and its window, list and printout show them; nothing
// billed before has changed; every invoice row is billed once; what the exports sent for an
// invoice and what it still has to send make what it billed; every stock line's counters equal a
// count of its stock; no invoice lacks its rows or names a despatch that is gone; every unit an
// invoice bills was sent, is still on the order or came back on a return; every returned unit was
// credited at the price its invoice billed it at (nothing, where its return took it back before the
// invoice billed it), and the credits of an invoice never gave back more goods VAT than it charged
// at that rate.
//
// The steps are drawn from a seed, printed with every failure: ORVANTA_SEQUENCE_SEED replays
// one, ORVANTA_SEQUENCE_STEPS plays longer days (scripts/races.sh plays many); CI plays a short
// one.
#include "Integrity.h"
#include "support/UserHolding.h"
#include "core/Session.h"
#include "fulfilment/rules/DespatchClaim.h"
#include "fulfilment/rules/DespatchCompletion.h"
#include "fulfilment/rules/DespatchItems.h"
#include "fulfilment/rules/InvoiceActions.h"
#include "fulfilment/rules/InvoiceList.h"
#include "fulfilment/rules/InvoicePrint.h"
#include "fulfilment/rules/InvoiceView.h"
#include "goodsin/rules/StockLineActions.h"
#include "returns/rules/Credits.h"
#include "returns/rules/MiscCredit.h"
#include "returns/rules/ReturnBooking.h"
#include "returns/rules/ReturnCredit.h"
#include "returns/rules/ReturnRecord.h"
#include "returns/rules/ReturnedUnit.h"
#include "returns/rules/ReturnsList.h"
#include "sage/rules/TransactionExport.h"
#include "sales/rules/InvoiceFigures.h"
#include "sales/rules/OrderTotals.h"
#include "sales/rules/SalesOrders.h"
#include "settings/rules/Financial.h"
#include "stock/rules/StockCounters.h"
#include "stock/rules/StockLine.h"
#include "stock/rules/StockMovements.h"
#include "stock/rules/UnitActions.h"
#include "support/LocaleText.h"
#include "support/OrderBooks.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

const QDateTime kNow(QDate(2026, 3, 2), QTime(14, 5, 9));
const QString kSupplier = QStringLiteral("SUPP");
const QStringList kCustomers{QStringLiteral("C1"), QStringLiteral("C2")};
const char* const kOpening[] = {"500.00", "-20.00"};
const char* const kUnitPrices[] = {"10.00", "12.55", "19.99", "100.00"};
// Prices whose VAT rounds one way apart and another together: 10.03 and 9.99 at 20 % are 2.01
// and 2.00 apart, 4.00 together.
const char* const kSteppedPrices[] = {"10.03", "9.99", "0.03", "12.55", "0.07", "19.99"};
int steps()
{
    const int asked = qEnvironmentVariableIntValue("ORVANTA_SEQUENCE_STEPS");
    return asked > 0 ? asked : 300;
}

// The cables in stock: enough for every order of a day billed in steps, each of which takes at
// most 3 hand-overs of 3 items of 3 cables, however long the day.
qint64 multiStock()
{
    const qint64 steppedOrders = std::max(8, steps() / 25);
    return std::max<qint64>(400, steppedOrders * 3 * 3 * 3);
}

// The test's own day: the seed it plays unless ORVANTA_SEQUENCE_SEED names another.
constexpr quint32 kOwnSeed = 20261213;

quint32 seed()
{
    bool given = false;
    const quint32 asked = qEnvironmentVariable("ORVANTA_SEQUENCE_SEED").toUInt(&given);
    return given ? asked : kOwnSeed;
}

Session admin()
{
    Session s;
    s.currentUser = QStringLiteral("ANNA");
    s.userInitials = QStringLiteral("AN");
    s.adminUser = true;
    s.heldRights = 0xFFF;
    s.bookingInRight = true;
    s.salesRight = true;
    return s;
}

class InvoiceSequence : public ::testing::Test {
protected:
    TestDatabase t;
    Rows rows{t.db()};
    Session user = admin();
    QRandomGenerator random;
    // Whether a unit billed after its return is lost once more and what becomes of that return,
    // drawn apart from the rest of the day, whose own draws go on as they did without it.
    QRandomGenerator laterRandom;
    qint64 units = 0, multi = 0, direct = 0;  // the three stock lines
    QMap<qint64, Money> exported;              // what the exports sent, per invoice
    QMap<qint64, QVector<QVariant>> billed;    // every billing as it stood after the last step
    QSet<qint64> touched;                      // invoices whose figures the last step changed
    int billedAfterPaid = 0;                   // steps that billed more on an invoice paid before
    int billedPriceKept = 0;                   // unit card re-pricings refused for a billed unit
    // Who has each unit now, kept by hand: the customer a despatch sold it to and that sale, until a
    // return takes it back; given back from the return, theirs again.
    struct Holder {
        QString customer;
        qint64 sale = 0;
    };
    QMap<QString, Holder> holders;             // barcode -> who has it
    QMap<QString, QString> broughtBackBy;      // barcode -> who last brought it back on a return
    int looseOfAnother = 0;                    // units given back on the card that another customer had brought back
    // The credit lines of units their return took back before its sale billed them, kept by hand:
    // credit number and barcode. Such a line gives back nothing, whatever the sale billed since.
    QSet<std::pair<qint64, QString>> creditedBeforeBilled;
    int billedAfterReturned = 0;               // units billed by an order after a return of it took them back
    int deletedAfterTheBilling = 0;            // of those, units whose later return was deleted after the billing
    QTemporaryDir files;
    QString trail;                             // the steps so far, for the failure message

    void SetUp() override
    {
        rows.setting(QStringLiteral("Tax_Code"), QStringLiteral("T1"), QStringLiteral("20"));
        rows.setting(QStringLiteral("Tax_Code"), QStringLiteral("T0"), QStringLiteral("0"));
        rows.contact(kSupplier, QStringLiteral("Supplier"), {{"Tax_Code", "T1"}});
        for (int i = 0; i < kCustomers.size(); ++i)
            rows.contact(kCustomers[i], QStringLiteral("Customer"), {{"Balance", kOpening[i]}});
        units = rows.stockLine();
        for (int i = 0; i < 40; ++i)
            rows.unit(units, {{"Barcode_No", QStringLiteral("U%1").arg(i)},
                              {"Sales_Price", kUnitPrices[i % std::size(kUnitPrices)]}});
        ASSERT_TRUE(counters::checkItemQty(t.db(), units).ok());
        multi = rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", multiStock()}, {"Sales_Price", "2.50"},
                                {"Model_Name", "CABLE"}});
        direct = rows.stockLine({{"Multi_Item", "TRUE"}, {"Direct", "TRUE"}, {"Location", "DIRECT"},
                                 {"Sales_Price", "7.00"}, {"Cost_Price", "4.00"}, {"Model_Name", "LEAD"},
                                 {"Supplier", kSupplier}});
    }

    // What each invoice billed and settled, to tell which a step changed.
    QMap<qint64, QString> figures()
    {
        QMap<qint64, QString> out;
        auto r = t->selectRaw(QStringLiteral("SELECT Invoice_No, Billed, Settled, Paid FROM invoice"));
        if (r)
            for (const auto& row : r->rows)
                out.insert(row.value(0).toLongLong(), QStringLiteral("%1/%2/%3")
                                                           .arg(Money::fromVariant(row.value(1)).toString2(),
                                                                Money::fromVariant(row.value(2)).toString2(),
                                                                row.value(3).toString()));
        return out;
    }

    // ---- picking what a step works on

    // In order of their values, not as the engine happens to return them, so that a seed plays
    // one day on either engine, whatever the server's housekeeping did to its tables meanwhile.
    QList<qint64> numbers(const QString& sql, const QVariantList& params = {})
    {
        auto r = t->selectRaw(sql, params);
        EXPECT_TRUE(r.ok()) << sql.toStdString();
        QList<qint64> out;
        if (r)
            for (const auto& row : r->rows)
                out << row.value(0).toLongLong();
        std::sort(out.begin(), out.end());
        return out;
    }
    std::optional<qint64> any(const QString& sql, const QVariantList& params = {})
    {
        const QList<qint64> all = numbers(sql, params);
        if (all.isEmpty())
            return std::nullopt;
        return all[int(random.bounded(quint32(all.size())))];
    }
    QString customerOfOrder(qint64 order)
    {
        return rows.valueOf(QStringLiteral("sales_order"), QStringLiteral("Sales_Order_No"), order,
                            QStringLiteral("Customer_No"))
            .toString()
            .trimmed();
    }
    std::optional<qint64> pendingOrder() { return any(QStringLiteral("SELECT Sales_Order_No FROM sales_order WHERE Status = 'Pending'")); }
    std::optional<qint64> pendingDespatch()
    {
        return any(QStringLiteral("SELECT Despatch_No FROM despatch WHERE Status = 'Pending' "
                                  "AND (Return IS NULL OR Return <> 'TRUE')"));
    }

    // The tax codes as the settings hold them now, as the windows' cached list does after Options.
    sales::TaxTable taxes()
    {
        auto r = t->selectRaw(QStringLiteral("SELECT Name, Value FROM settings WHERE Type = 'Tax_Code' ORDER BY id"));
        EXPECT_TRUE(r.ok());
        QVector<std::array<QVariant, 2>> codes;
        if (r)
            for (const auto& row : r->rows)
                codes.append({row.value(0), row.value(1)});
        return sales::taxTableOf(codes);
    }
    // Pricing drawn at random: the goods and carriage codes, carriage, cash or a 2 % card surcharge.
    sales::Pricing anyPricing()
    {
        // The salesman chooses among the codes listed now.
        const sales::TaxTable listed = taxes();
        const auto code = [&] {
            const bool t1 = std::any_of(listed.begin(), listed.end(), [](const auto& c) { return c.code == "T1"; });
            return t1 && random.bounded(4u) != 0 ? QStringLiteral("T1") : QStringLiteral("T0");
        };
        sales::Pricing p;
        p.taxCode = code();
        p.carriageTaxCode = code();
        p.paymentType = random.bounded(3u) == 0 ? QStringLiteral("Credit Card") : QStringLiteral("Cash");
        p.carriage = random.bounded(3u) == 0 ? *Money::fromInt(10) : Money();
        p.surchargePercent = *Money::fromInt(2);
        return p;
    }

    // ---- the steps; each answers what it did, for the trail

    QString newOrder()
    {
        if (numbers(QStringLiteral("SELECT Sales_Order_No FROM sales_order WHERE Status = 'Pending'")).size() >= 3)
            return {};
        const bool listed = !numbers(QStringLiteral("SELECT id FROM settings WHERE Type = 'Tax_Code' AND Name = 'T1'")).isEmpty();
        auto o = sales::createOrder(t.db(), user, QStringLiteral("T1"), kNow);
        const QString customer = kCustomers[int(random.bounded(quint32(kCustomers.size())))];
        if (!listed) {
            // The default code out of the list starts no order, and writes nothing.
            EXPECT_EQ(o ? QString() : o.error().description, sales::kTaxSettingsIncompleteMessage);
            return o ? QString() : QStringLiteral("new order refused: T1 not in the tax list");
        }
        EXPECT_TRUE(o.ok());
        if (!o)
            return {};
        EXPECT_TRUE(sales::setCustomer(t.db(), user, *o, customer, {}, {}).ok());
        return QStringLiteral("new order %1 of %2").arg(*o).arg(customer);
    }

    QString addUnit()
    {
        const auto order = pendingOrder();
        const auto unit = any(QStringLiteral("SELECT id FROM stock_items WHERE Batch_Code = ? AND Allocated = 'FALSE'"), {units});
        if (!order || !unit)
            return {};
        const QString barcode = rows.valueOf(QStringLiteral("stock_items"), QStringLiteral("id"), *unit,
                                             QStringLiteral("Barcode_No")).toString();
        const Money price = Money::fromVariant(rows.valueOf(QStringLiteral("stock_items"), QStringLiteral("id"), *unit,
                                                            QStringLiteral("Sales_Price")));
        auto r = sales::allocateUnit(t.db(), user, Right::Sales, *order, barcode, price);
        // A unit the order sold before and got back goes on another order.
        EXPECT_TRUE(r.ok() || r.error().description == movements::soldOnOrderBeforeMessage(barcode))
            << r.error().description.toStdString();
        return QStringLiteral("unit %1 onto order %2%3").arg(barcode).arg(*order).arg(r ? QString() : QStringLiteral(" refused: sold on it before"));
    }

    QString addLine(bool directLine)
    {
        const auto order = pendingOrder();
        if (!order)
            return {};
        goodsin::OrderLineEntry e;
        e.category = QStringLiteral("CABLES");
        e.manufacturer = QStringLiteral("ACME");
        e.model = directLine ? QStringLiteral("LEAD") : QStringLiteral("CABLE");
        e.location = directLine ? QStringLiteral("DIRECT") : QStringLiteral("SHELF 1");
        e.supplier = kSupplier;
        // The stock-line window's price boxes, as the user's locale writes them.
        e.sell = inLocale(directLine ? "7.00" : "2.50");
        e.cost = inLocale(directLine ? "4.00" : "1.00");
        const int quantity = 1 + int(random.bounded(4u));
        auto r = goodsin::addLineToOrder(t.db(), user, Right::Sales, directLine ? direct : multi, e, quantity, *order,
                                         kNow);
        EXPECT_TRUE(r.ok()) << r.error().description.toStdString();
        // The order window names the supplier who sends a direct item.
        if (r && directLine) {
            EXPECT_TRUE(sales::setItemSupplier(t.db(), user, *order, r->unitId, kSupplier).ok());
        }
        return QStringLiteral("%1 x%2 onto order %3").arg(directLine ? "direct" : "cables").arg(quantity).arg(*order);
    }

    QString removeItem()
    {
        const auto order = pendingOrder();
        if (!order)
            return {};
        const auto item = any(QStringLiteral("SELECT id FROM stock_items WHERE Sales_Order_No = ?"), {*order});
        if (!item)
            return {};
        const QString barcode = rows.valueOf(QStringLiteral("stock_items"), QStringLiteral("id"), *item,
                                             QStringLiteral("Barcode_No")).toString();
        auto r = sales::removeItems(t.db(), user, *order, {*item});
        // An item its order's invoice bills stays on the order.
        EXPECT_TRUE(r.ok() || r.error().description == sales::invoicedItemMessage(barcode))
            << r.error().description.toStdString();
        return QStringLiteral("item %1 off order %2%3").arg(*item).arg(*order).arg(r ? QString() : QStringLiteral(" refused: invoiced"));
    }

    QString handOver()
    {
        const auto order = pendingOrder();
        if (!order)
            return {};
        auto r = handOverOrder(*order);
        return QStringLiteral("hand-over of order %1%2").arg(*order).arg(r ? QString() : QStringLiteral(" refused: ") + r.error().description);
    }

    Result<sales::HandOverResult> handOverOrder(qint64 order)
    {
        sales::HandOverInput in;
        // An invoiced order is handed over again with what its invoice stands on; any other with
        // what the salesman chooses now.
        auto stored = sales::storedPricing(t.db(), order);
        EXPECT_TRUE(stored.ok());
        in.pricing = invoiced(order) && stored ? *stored : anyPricing();
        in.paymentType = in.pricing.paymentType;
        in.customerNo = customerOfOrder(order);
        in.currency = QStringLiteral("GBP");
        in.salesPerson = user.currentUser;
        in.defaultTaxCode = QStringLiteral("T1");
        auto r = sales::handOver(t.db(), user, order, in, taxes(), kNow);
        EXPECT_TRUE(r.ok() || r.error().kind == DbError::Kind::Refused) << r.error().description.toStdString();
        return r;
    }

    QString cancel()
    {
        const auto d = pendingDespatch();
        if (!d)
            return {};
        // Opening and closing the despatch lifts a part despatch's mark, as an administrator does.
        EXPECT_TRUE(despatch::openDespatch(t.db(), user, *d, kNow).ok());
        EXPECT_TRUE(despatch::releaseClaim(t.db(), user, *d).ok());
        auto r = despatch::cancelOrder(t.db(), user, *d);
        EXPECT_TRUE(r.ok()) << r.error().description.toStdString();
        return QStringLiteral("cancel of despatch %1").arg(*d);
    }

    QString pick()
    {
        const auto d = pendingDespatch();
        if (!d)
            return {};
        QList<qint64> chosen;
        for (qint64 id : numbers(QStringLiteral("SELECT id FROM stock_items WHERE Despatch_No = ?"), {*d}))
            if (random.bounded(2u) == 0)
                chosen << id;
        auto r = despatch::markPicked(t.db(), user, false, *d, 0, chosen);
        EXPECT_TRUE(r.ok()) << r.error().description.toStdString();
        return QStringLiteral("%1 units picked on despatch %2").arg(chosen.size()).arg(*d);
    }

    QString complete()
    {
        const auto d = pendingDespatch();
        if (!d)
            return {};
        const auto mode =
            random.bounded(3u) == 0 ? despatch::CompletionMode::Override : despatch::CompletionMode::PartDespatch;
        completeWith(*d, mode);
        return QStringLiteral("%1 of despatch %2")
            .arg(mode == despatch::CompletionMode::Override ? "override" : "completion")
            .arg(*d);
    }

    // The despatch completed, whatever became of the rates and codes in the settings since the
    // hand-over: the units that go (every one on an override, the picked ones on a part despatch)
    // are its order's customer's from then on.
    bool completeWith(qint64 despatchNo, despatch::CompletionMode mode)
    {
        auto going = t->selectRaw(QStringLiteral("SELECT Barcode_No, Status FROM stock_items WHERE Despatch_No = ? "
                                                 "AND (Multi_Item IS NULL OR Multi_Item <> 'TRUE')"),
                                  {despatchNo});
        const qint64 order =
            numbers(QStringLiteral("SELECT Sales_Order_No FROM despatch WHERE Despatch_No = ?"), {despatchNo}).value(0);
        const bool done = orderbooks::completeDespatch(t.db(), user, despatchNo, mode, {}, kNow);
        if (done && going)
            for (const auto& row : going->rows)
                if (mode == despatch::CompletionMode::Override || row.value(1).toString().trimmed() == "Picked")
                    holders.insert(row.value(0).toString().trimmed(), Holder{customerOfOrder(order), order});
        return done;
    }

    QString pay()
    {
        const auto invoice = any(QStringLiteral("SELECT Invoice_No FROM invoice WHERE Paid IS NULL OR Paid <> 'TRUE'"));
        if (!invoice)
            return {};
        auto r = invoices::markPaid(t.db(), user, *invoice, kNow.date());
        EXPECT_TRUE(r.ok() && r->result == invoices::Payment::Marked);
        return QStringLiteral("invoice %1 paid %2").arg(*invoice).arg(r ? r->amount.toString2() : QString());
    }

    bool invoiced(qint64 order)
    {
        return !numbers(QStringLiteral("SELECT Invoice_No FROM invoice WHERE Sales_Order_No = ?"), {order}).isEmpty();
    }

    // The salesman saves an order (of any status) with other codes, carriage or payment type: an
    // invoiced order refuses what its invoice stands on and saves the rest.
    QString saveOrder()
    {
        const auto order = any(QStringLiteral("SELECT Sales_Order_No FROM sales_order WHERE Customer_No IS NOT NULL"));
        if (!order)
            return {};
        sales::SaveInput in;
        in.pricing = anyPricing();
        in.customerNo = customerOfOrder(*order);
        in.salesPerson = user.currentUser;
        in.currency = QStringLiteral("GBP");
        in.notes = QStringLiteral("step notes");
        auto r = sales::saveOrder(t.db(), user, *order, in, taxes());
        EXPECT_TRUE(r.ok() || r.error().description == sales::kInvoicedMessage ||
                    r.error().description.contains(QStringLiteral("not in the tax list")))
            << r.error().description.toStdString();
        return QStringLiteral("save of order %1 as %2/%3 %4 carriage %5%6")
            .arg(*order)
            .arg(in.pricing.taxCode, in.pricing.carriageTaxCode, in.pricing.paymentType, in.pricing.carriage.toString2(),
                 r ? QString() : QStringLiteral(" refused: ") + r.error().description.left(40));
    }

    // Options: a tax code's rate changed, a code taken out of the list or put back.
    QString changeTaxCodes()
    {
        const char* const rates[] = {"20", "17.5", "15"};
        switch (random.bounded(6u)) {
        case 0:
        case 1:
        case 2: {
            const char* rate = rates[random.bounded(3u)];
            EXPECT_TRUE(t->selectRaw(QStringLiteral("UPDATE settings SET Value = ? WHERE Type = 'Tax_Code' AND Name = 'T1'"),
                                     {QString::fromLatin1(rate)})
                            .ok());
            return QStringLiteral("T1 at %1 %").arg(QString::fromLatin1(rate));
        }
        case 3:
            EXPECT_TRUE(t->execRaw(QStringLiteral("DELETE FROM settings WHERE Type = 'Tax_Code' AND Name = 'T1'")).ok());
            return QStringLiteral("T1 taken out of the tax list");
        default:
            if (numbers(QStringLiteral("SELECT id FROM settings WHERE Type = 'Tax_Code' AND Name = 'T1'")).isEmpty())
                rows.setting(QStringLiteral("Tax_Code"), QStringLiteral("T1"), QStringLiteral("20"));
            return QStringLiteral("T1 in the tax list");
        }
    }

    QString exportTransactions()
    {
        const QString file = files.filePath(QStringLiteral("transactions.csv"));
        auto r = sage::exportTransactions(t.db(), file, QStringLiteral("T1"), kNow.date());
        EXPECT_TRUE(r.ok()) << r.error().description.toStdString();
        if (!r)
            return {};
        for (const sales::InvoiceToExport& sent : r->billed) {
            const MaybeMoney sum = MaybeMoney(sent.goodsNet) + sent.goodsTax + sent.carriageNet + sent.carriageTax +
                                   sent.surcharge + exported.value(sent.invoiceNo);
            exported[sent.invoiceNo] = sum.value_or(Money());
        }
        return QStringLiteral("export of %1 invoices and %2 credit notes").arg(r->billed.size()).arg(r->credits.size());
    }

    // Part of an invoice comes back on a return, credited at once or left open; an open return
    // has its units restocked (so that they can be re-priced and sold again before it is
    // credited), or is credited.
    QString creditReturn()
    {
        if (const auto open = any(QStringLiteral("SELECT DISTINCT ri.Return_No FROM returned_items ri JOIN return_s r "
                                                 "ON r.Return_No = ri.Return_No WHERE r.Status = 'Pending'"));
            open && random.bounded(2u) == 0)
            return dealWithOpenReturn(*open);
        // A unit of an invoice that no return of its sale took back: a unit restocked from a
        // return and sold again comes back from its new sale.
        const QString notBackFromItsSale = QStringLiteral(
            "NOT EXISTS (SELECT 1 FROM returned_items x JOIN return_s s ON s.Return_No = x.Return_No "
            "WHERE x.Barcode_No = r.Barcode_No AND s.Sales_Order_No = r.Sales_Order_No)");
        // Half the time a unit of the units' line, which a return can restock.
        const QString sold = QStringLiteral("SELECT r.id FROM released_items r JOIN invoice i ON i.Sales_Order_No = "
                                            "r.Sales_Order_No WHERE r.Status = 'Sold' AND ")
                             + notBackFromItsSale;
        auto unit =
            random.bounded(2u) == 0 ? any(sold + QStringLiteral(" AND r.Batch_Code = ?"), {units}) : std::nullopt;
        if (!unit)
            unit = any(sold);
        if (!unit)
            return {};
        const auto value = [&](const char* column) {
            return rows.valueOf(QStringLiteral("released_items"), QStringLiteral("id"), *unit, QLatin1String(column));
        };
        const qint64 order = value("Sales_Order_No").toLongLong();
        auto returnNo = returns::createReturn(t.db(), user, kNow);
        EXPECT_TRUE(returnNo.ok());
        if (!returnNo)
            return {};
        returns::HeaderInput header;
        header.customerNo = customerOfOrder(order);
        header.salesOrderNo = order;
        EXPECT_TRUE(returns::saveHeader(t.db(), user, *returnNo, header).ok());
        // Part of the invoice comes back: the unit, and now and then another of the same sale.
        QList<qint64> back{*unit};
        if (random.bounded(3u) == 0)
            if (const auto more = any(QStringLiteral("SELECT r.id FROM released_items r WHERE r.Sales_Order_No = ? "
                                                     "AND r.id <> ? AND r.Status = 'Sold' AND ")
                                          + notBackFromItsSale,
                                      {order, *unit}))
                back << *more;
        QStringList booked;
        for (qint64 id : back) {
            const auto of = [&](const char* column) {
                return rows.valueOf(QStringLiteral("released_items"), QStringLiteral("id"), id, QLatin1String(column));
            };
            returns::BookingRequest booking;
            booking.returnNo = *returnNo;
            booking.barcode = of("Barcode_No").toString();
            if (of("Multi_Item").toString() == QLatin1String("TRUE"))
                booking.quantity = 1;
            auto done = returns::bookUnit(t.db(), user, booking);
            EXPECT_TRUE(done.ok()) << done.error().description.toStdString();
            if (!done || !done->ok())
                return QStringLiteral("return %1 of %2 refused").arg(*returnNo).arg(booking.barcode);
            broughtBack(booking.barcode);
            booked << booking.barcode;
        }
        if (random.bounded(2u) == 0)
            return QStringLiteral("return %1 of %2 left open%3")
                .arg(*returnNo)
                .arg(booked.join(QStringLiteral(", ")), restockUnits(*returnNo));
        auto credit = returns::creditReturn(t.db(), user, taxes(), *returnNo, std::nullopt, kNow.date());
        EXPECT_TRUE(credit.ok() && credit->ok());
        return QStringLiteral("return %1 of %2 credited").arg(*returnNo).arg(booked.join(QStringLiteral(", ")));
    }

    // The returned-unit window's Repair and Restock of the return's units of the units' line: back
    // in stock, to be sold again before the return is credited. What it did, for the trail.
    QString restockUnits(qint64 returnNo)
    {
        auto waiting = t->selectRaw(QStringLiteral("SELECT Barcode_No FROM returned_items WHERE Return_No = ? "
                                                   "AND Status IS NULL AND Batch_Code = ? ORDER BY id"),
                                    {returnNo, units});
        EXPECT_TRUE(waiting.ok());
        QStringList restocked;
        if (waiting)
            for (const auto& row : waiting->rows) {
                returns::OutcomeRequest restock;
                restock.returnNo = returnNo;
                restock.barcode = row.value(0).toString();
                restock.outcome = returns::Outcome::Restocked;
                restock.clock = [] { return kNow; };
                auto r = returns::recordOutcome(t.db(), user, restock);
                EXPECT_TRUE(r.ok()) << r.error().description.toStdString();
                restocked << restock.barcode;
            }
        if (restocked.isEmpty())
            return {};
        return QStringLiteral(", %1 restocked").arg(restocked.join(QStringLiteral(", ")));
    }

    // An open return: a unit it restocked put on a pending order at a new price, to be sold again
    // by the steps that despatch it; the return credited once what it restocked has been sold
    // again, or now and then before.
    QString dealWithOpenReturn(qint64 returnNo)
    {
        const QString restockedOfIt = QStringLiteral("SELECT s.Barcode_No FROM stock_items s JOIN returned_items ri "
                                                     "ON ri.Barcode_No = s.Barcode_No WHERE ri.Return_No = ? "
                                                     "AND ri.Status = 'Restocked'");
        const auto order = pendingOrder();
        auto free = t->selectRaw(restockedOfIt + QStringLiteral(" AND s.Allocated = 'FALSE' ORDER BY s.id"), {returnNo});
        EXPECT_TRUE(free.ok());
        if (order && free && !free->isEmpty() && random.bounded(2u) == 0) {
            const QString barcode = free->rows[0][0].toString();
            const QString price = newPrice();
            auto r = sales::allocateUnit(t.db(), user, Right::Sales, *order, barcode, *Money::parse(price));
            EXPECT_TRUE(r.ok() || r.error().description == movements::soldOnOrderBeforeMessage(barcode))
                << r.error().description.toStdString();
            return QStringLiteral("%1 of return %2 onto order %3 at %4%5")
                .arg(barcode)
                .arg(returnNo)
                .arg(*order)
                .arg(price, r ? QString() : QStringLiteral(" refused: sold on it before"));
        }
        auto inStock = t->selectRaw(restockedOfIt, {returnNo});
        EXPECT_TRUE(inStock.ok());
        if (inStock && !inStock->isEmpty() && random.bounded(4u) != 0)
            return {};
        auto credit = returns::creditReturn(t.db(), user, taxes(), returnNo, std::nullopt, kNow.date());
        EXPECT_TRUE(credit.ok() && credit->ok());
        // The credit gives back every unit of the return, one given back to the customer meanwhile
        // too: from then on none they hold from that sale is theirs to bring back. One restocked and
        // sold again since is its new buyer's.
        if (credit && credit->ok()) {
            const qint64 sale = rows.valueOf(QStringLiteral("return_s"), QStringLiteral("Return_No"), returnNo,
                                             QStringLiteral("Sales_Order_No"))
                                    .toLongLong();
            for (qint64 id : numbers(QStringLiteral("SELECT id FROM returned_items WHERE Return_No = ?"), {returnNo})) {
                const QString barcode = rows.valueOf(QStringLiteral("returned_items"), QStringLiteral("id"), id,
                                                     QStringLiteral("Barcode_No"))
                                            .toString()
                                            .trimmed();
                if (holders.value(barcode).sale == sale)
                    holders.remove(barcode);
            }
        }
        return QStringLiteral("open return %1 credited").arg(returnNo);
    }

    // A unit of the units' line sold on an invoice comes back on a return of its sale and goes
    // back to its customer: repaired for them to keep, or sent back on the return's despatch,
    // which goes; half the time after the unit card's Restock and its Release as LOST took it out
    // of stock on no sale. Given back, it is theirs as sold on the return's sale when that sale
    // billed it; half the time they bring it back alone on a new return naming nobody, which is
    // theirs and credits them.
    QString giveBack()
    {
        const auto unit = any(QStringLiteral("SELECT r.id FROM released_items r JOIN invoice i ON i.Sales_Order_No = "
                                             "r.Sales_Order_No WHERE r.Status = 'Sold' AND r.Batch_Code = ? AND "
                                             "NOT EXISTS (SELECT 1 FROM returned_items x JOIN return_s s ON s.Return_No = "
                                             "x.Return_No WHERE x.Barcode_No = r.Barcode_No AND s.Status <> 'Complete')"),
                              {units});
        if (!unit)
            return {};
        const QString soldAs =
            rows.valueOf(QStringLiteral("released_items"), QStringLiteral("id"), *unit, QStringLiteral("Barcode_No")).toString();
        auto opened = returns::createReturn(t.db(), user, kNow);
        EXPECT_TRUE(opened.ok());
        if (!opened)
            return {};
        auto onIt = returns::bookUnit(t.db(), user, {*opened, soldAs, std::nullopt, QString()});
        EXPECT_TRUE(onIt.ok()) << onIt.error().description.toStdString();
        if (!onIt || !onIt->ok())
            return QStringLiteral("return %1 of %2 refused").arg(*opened).arg(soldAs);
        const qint64 returnNo = *opened;
        const QString barcode = soldAs.trimmed();
        const Holder had = holders.value(barcode);
        broughtBack(barcode);
        const QVariant sale = rows.valueOf(QStringLiteral("return_s"), QStringLiteral("Return_No"), returnNo,
                                           QStringLiteral("Sales_Order_No"));
        const QString customer = customerOfOrder(sale.toLongLong());
        QString did = QStringLiteral("%1 of return %2").arg(barcode).arg(returnNo);

        if (random.bounded(2u) == 0) {
            if (const auto sold = any(QStringLiteral("SELECT id FROM released_items WHERE Barcode_No = ? "
                                                     "AND Sales_Order_No = ?"),
                                      {barcode, sale})) {
                auto back = stock::restockUnit(t.db(), user, *sold, stock::recountLine);
                EXPECT_TRUE(back.ok()) << back.error().description.toStdString();
                const auto inStock = any(QStringLiteral("SELECT id FROM stock_items WHERE Barcode_No = ? "
                                                        "AND (Allocated IS NULL OR Allocated <> 'TRUE')"),
                                         {barcode});
                if (back && inStock) {
                    auto lost = stock::releaseUnit(t.db(), user, *inStock, QStringLiteral("LOST"), QStringLiteral("GOOD"),
                                                   false, stock::recountLine);
                    EXPECT_TRUE(lost.ok()) << lost.error().description.toStdString();
                    did += QStringLiteral(", restocked and released LOST on its card");
                }
            }
        }

        returns::OutcomeRequest give;
        give.returnNo = returnNo;
        give.barcode = barcode;
        give.clock = [] { return kNow; };
        const bool repair = random.bounded(2u) == 0;
        give.outcome = repair ? returns::Outcome::Repaired : returns::Outcome::ToCustomer;
        give.despatchNote = !repair;
        auto given = returns::recordOutcome(t.db(), user, give);
        EXPECT_TRUE(given.ok()) << given.error().description.toStdString();
        if (!given)
            return did + QStringLiteral(", not given back: ") + given.error().description.left(60);
        if (!repair) {
            despatch::CompletionRequest done;
            done.despatchNo = given->despatchNo;
            done.mode = despatch::CompletionMode::Override;
            done.clock = [] { return kNow; };
            auto sent = despatch::completeDespatch(t.db(), user, done);
            EXPECT_TRUE(sent.ok()) << sent.error().description.toStdString();
        }
        did += repair ? QStringLiteral(", repaired for the customer") : QStringLiteral(", despatched back");
        if (!had.customer.isEmpty())
            holders.insert(barcode, had);
        const bool billedIt = !numbers(QStringLiteral("SELECT id FROM invoice_items WHERE Sales_Order_No = ? AND Barcode_No = ?"),
                                       {sale, barcode})
                                   .isEmpty();
        const auto soldOn = t->selectRaw(QStringLiteral("SELECT Sales_Order_No FROM released_items WHERE Barcode_No = ? "
                                                        "ORDER BY id DESC LIMIT 1"),
                                         {barcode});
        if (billedIt && soldOn && !soldOn->isEmpty()) {
            EXPECT_EQ(soldOn->rows[0][0].toLongLong(), sale.toLongLong())
                << barcode.toStdString() << " given back on return " << returnNo << " is not sold on its sale";
        }

        if (!billedIt || random.bounded(2u) == 0)
            return did;
        auto completed = returns::completeReturn(t.db(), user, returnNo, std::nullopt);
        EXPECT_TRUE(completed.ok());
        auto again = returns::createReturn(t.db(), user, kNow);
        EXPECT_TRUE(again.ok());
        if (!again)
            return did;
        auto booked = returns::bookUnit(t.db(), user, {*again, barcode, std::nullopt, QString()});
        EXPECT_TRUE(booked.ok() && booked->ok()) << (booked ? int(booked->refusal) : -1);
        if (!booked || !booked->ok())
            return did + QStringLiteral(", brought back on return %1 refused").arg(*again);
        EXPECT_EQ(booked->unit.customerNo, customer) << barcode.toStdString() << " brought back on return " << *again;
        expectBookedOnTheSaleOfWhoHasIt(barcode, *booked, *again);
        broughtBack(barcode);
        auto credit = returns::creditReturn(t.db(), user, taxes(), *again, std::nullopt, kNow.date());
        EXPECT_TRUE(credit.ok() && credit->ok());
        if (credit && credit->ok()) {
            EXPECT_EQ(credit->customerNo, customer);
        }
        return did + QStringLiteral(", brought back alone on return %1 and credited").arg(*again);
    }

    // A unit that came back on a return: whoever had it has it no more, and brought it back.
    void broughtBack(const QString& barcode)
    {
        const QString b = barcode.trimmed();
        if (holders.contains(b))
            broughtBackBy.insert(b, holders.take(b).customer);
    }
    // A unit brought back alone on a return naming nobody is booked on the sale that sold it to
    // whoever had it last, as kept by hand.
    void expectBookedOnTheSaleOfWhoHasIt(const QString& barcode, const returns::BookingCheck& booked, qint64 returnNo)
    {
        const Holder had = holders.value(barcode.trimmed());
        EXPECT_FALSE(had.customer.isEmpty()) << barcode.toStdString() << " is held by nobody, kept by hand";
        EXPECT_EQ(booked.unit.customerNo, had.customer)
            << barcode.toStdString() << " brought back on return " << returnNo << " by the customer who had it last";
        EXPECT_EQ(booked.unit.salesOrderNo, had.sale)
            << barcode.toStdString() << " brought back on return " << returnNo << " is booked on another sale";
    }

    // The unit card's Restock of a unit a customer holds, now and then one another customer brought
    // back before it was sold to them, and its Release given back to them on no sale. They bring it
    // back alone on a return naming nobody, which books it on the sale that sold it to them; now
    // and then it is credited to them.
    QString giveBackOnTheCard()
    {
        // A unit a return still open holds (one given back from it before it was completed) is
        // that return's to deal with: another return of its sale is refused while it is open.
        QStringList ofAnother, all;
        for (auto it = holders.constBegin(); it != holders.constEnd(); ++it) {
            if (numbers(QStringLiteral("SELECT r.id FROM released_items r WHERE r.Barcode_No = ? AND r.Sales_Order_No = ? "
                                       "AND r.Status = 'Sold' AND NOT EXISTS (SELECT 1 FROM returned_items x JOIN "
                                       "return_s s ON s.Return_No = x.Return_No WHERE x.Barcode_No = r.Barcode_No "
                                       "AND s.Status <> 'Complete')"),
                        {it.key(), it->sale})
                    .isEmpty())
                continue;
            all << it.key();
            if (!broughtBackBy.value(it.key()).isEmpty() && broughtBackBy.value(it.key()) != it->customer)
                ofAnother << it.key();
        }
        const QStringList& from = !ofAnother.isEmpty() && random.bounded(4u) != 0 ? ofAnother : all;
        if (from.isEmpty())
            return {};
        const QString barcode = from[int(random.bounded(quint32(from.size())))];
        const Holder had = holders.value(barcode);
        const bool another = ofAnother.contains(barcode);
        const auto sold = any(QStringLiteral("SELECT id FROM released_items WHERE Barcode_No = ? AND Sales_Order_No = ?"),
                              {barcode, had.sale});
        if (!sold)
            return {};
        auto back = stock::restockUnit(t.db(), user, *sold, stock::recountLine);
        EXPECT_TRUE(back.ok() && back->outcome == stock::UnitChange::Done)
            << (back ? std::string("not done") : back.error().description.toStdString());
        const auto inStock = any(QStringLiteral("SELECT id FROM stock_items WHERE Barcode_No = ?"), {barcode});
        if (!back || !inStock)
            return QStringLiteral("%1 of %2 not restocked on its card").arg(barcode, had.customer);
        auto given = stock::releaseUnit(t.db(), user, *inStock, QStringLiteral("BACK TO ") + had.customer,
                                        QStringLiteral("GOOD"), false, stock::recountLine);
        EXPECT_TRUE(given.ok() && given->outcome == stock::UnitChange::Done);
        QString did = QStringLiteral("%1 of %2 (order %3%4) restocked and released back to them on its card")
                          .arg(barcode, had.customer)
                          .arg(had.sale)
                          .arg(another ? QStringLiteral(", brought back by ") + broughtBackBy.value(barcode) : QString());

        auto opened = returns::createReturn(t.db(), user, kNow);
        EXPECT_TRUE(opened.ok());
        if (!opened)
            return did;
        auto booked = returns::bookUnit(t.db(), user, {*opened, barcode, std::nullopt, QString()});
        EXPECT_TRUE(booked.ok() && booked->ok()) << (booked ? int(booked->refusal) : -1);
        if (!booked || !booked->ok())
            return did + QStringLiteral(", brought back on return %1 refused").arg(*opened);
        expectBookedOnTheSaleOfWhoHasIt(barcode, *booked, *opened);
        looseOfAnother += another ? 1 : 0;
        broughtBack(barcode);
        did += QStringLiteral(", brought back alone on return %1").arg(*opened);
        if (random.bounded(2u) == 0)
            return did + QStringLiteral(" left open");
        auto credit = returns::creditReturn(t.db(), user, taxes(), *opened, std::nullopt, kNow.date());
        EXPECT_TRUE(credit.ok() && credit->ok());
        if (credit && credit->ok()) {
            EXPECT_EQ(credit->customerNo, had.customer);
        }
        return did + QStringLiteral(" and credited");
    }

    // A unit released LOST on its card comes back on a return of a pending order and is booked
    // against it at 0.00, since the order never billed it. It goes back into stock (credited at
    // once and put back from the credit note, or put back on the return, which is credited once
    // the order has billed the unit), the order takes it and bills it, and its customer brings it
    // back on the order: booked, and credited at what the order billed. The first return's credit
    // gives nothing back for it. Now and then, before the order takes it, the unit is lost once more
    // and comes back on a return of another order, left open while the card puts it back, and that
    // return is deleted before the order bills the unit or after.
    QString lostUnitBilledAfterItsReturn()
    {
        const auto order = pendingOrder();
        const auto unit = any(QStringLiteral("SELECT s.id FROM stock_items s WHERE s.Batch_Code = ? AND s.Allocated = 'FALSE' "
                                             "AND NOT EXISTS (SELECT 1 FROM invoice_items i WHERE i.Barcode_No = s.Barcode_No)"),
                              {units});
        if (!order || !unit)
            return {};
        const QString barcode = rows.valueOf(QStringLiteral("stock_items"), QStringLiteral("id"), *unit,
                                             QStringLiteral("Barcode_No")).toString().trimmed();
        const Money price = Money::fromVariant(rows.valueOf(QStringLiteral("stock_items"), QStringLiteral("id"), *unit,
                                                            QStringLiteral("Sales_Price")));
        auto lost = stock::releaseUnit(t.db(), user, *unit, QStringLiteral("LOST"), QStringLiteral("GOOD"), false,
                                       stock::recountLine);
        EXPECT_TRUE(lost.ok() && lost->outcome == stock::UnitChange::Done);
        QString did = QStringLiteral("%1 released LOST on its card").arg(barcode);
        // The order is to be billed: its code is listed again if Options took it out.
        if (numbers(QStringLiteral("SELECT id FROM settings WHERE Type = 'Tax_Code' AND Name = 'T1'")).isEmpty()) {
            rows.setting(QStringLiteral("Tax_Code"), QStringLiteral("T1"), QStringLiteral("20"));
            did += QStringLiteral(", T1 in the tax list");
        }
        const auto first = returnOfOrder(*order, barcode);
        if (!first)
            return did + QStringLiteral(", refused on a return of order %1").arg(*order);
        did += QStringLiteral(", booked at 0.00 on return %1 of order %2").arg(*first).arg(*order);
        EXPECT_EQ(Money::fromVariant(t->selectRaw(QStringLiteral("SELECT Sales_Price FROM returned_items WHERE Return_No = ?"),
                                                  {*first})
                                         ->rows.value(0)
                                         .value(0))
                      .toString2(),
                  "0.00");
        const auto creditFirst = [&] {
            auto c = returns::creditReturn(t.db(), user, taxes(), *first, std::nullopt, kNow.date());
            EXPECT_TRUE(c.ok() && c->ok());
            if (c && c->ok())
                creditedBeforeBilled.insert({c->creditNo, barcode});
            return c ? c->creditNo : 0;
        };
        const bool creditedAtOnce = random.bounded(2u) == 0;
        if (creditedAtOnce) {
            auto back = credit::returnCreditItem(t.db(), user, creditFirst(), barcode, false);
            EXPECT_TRUE(back.ok() && back->outcome == credit::StockAction::Done);
            did += QStringLiteral(", credited and put back from its credit note");
        } else {
            returns::OutcomeRequest restock;
            restock.returnNo = *first;
            restock.barcode = barcode;
            restock.outcome = returns::Outcome::Restocked;
            restock.clock = [] { return kNow; };
            auto back = returns::recordOutcome(t.db(), user, restock);
            EXPECT_TRUE(back.ok()) << back.error().description.toStdString();
            did += QStringLiteral(", restocked on the return");
        }

        enum class Later { None, DeletedBeforeTheBilling, DeletedAfterTheBilling };
        const Later later = Later(laterRandom.bounded(3u));
        std::optional<qint64> laterReturn;
        if (later != Later::None) {
            laterReturn = lostAgainOnAnotherReturn(barcode, *order);
            did += laterReturn ? QStringLiteral(", lost again, left on return %1 of another order and put back on its card")
                                     .arg(*laterReturn)
                               : QStringLiteral(", no other order to bring it back on");
        }
        const auto deleteLater = [&] {
            auto gone = returns::deleteReturn(t.db(), user, *laterReturn);
            EXPECT_TRUE(gone.ok()) << gone.error().description.toStdString();
            return QStringLiteral(", return %1 deleted").arg(*laterReturn);
        };
        if (laterReturn && later == Later::DeletedBeforeTheBilling)
            did += deleteLater();

        auto onOrder = sales::allocateUnit(t.db(), user, Right::Sales, *order, barcode, price);
        EXPECT_TRUE(onOrder.ok()) << onOrder.error().description.toStdString();
        auto handedOver = handOverOrder(*order);
        const bool billed =
            onOrder && handedOver && handedOver->despatchNo > 0
            && completeWith(handedOver->despatchNo, despatch::CompletionMode::Override);
        const QString deletedAfter = laterReturn && later == Later::DeletedAfterTheBilling ? deleteLater() : QString();
        if (!creditedAtOnce)
            creditFirst();
        if (!billed)
            return did + QStringLiteral(", left on order %1: %2").arg(*order).arg(handedOver ? QString() : handedOver.error().description.left(40))
                   + deletedAfter;
        ++billedAfterReturned;
        deletedAfterTheBilling += deletedAfter.isEmpty() ? 0 : 1;
        did += QStringLiteral(", billed by order %1").arg(*order) + deletedAfter;

        const auto second = returnOfOrder(*order, barcode);
        if (!second)
            return did + QStringLiteral(", refused on a return of it");
        broughtBack(barcode);
        auto credited = returns::creditReturn(t.db(), user, taxes(), *second, std::nullopt, kNow.date());
        EXPECT_TRUE(credited.ok() && credited->ok());
        return did + QStringLiteral(", brought back on return %1 and credited").arg(*second);
    }

    // The unit, in stock, released LOST on its card once more and booked on a new return of the
    // first order other than `order` (at 0.00, as that order never billed it), which is left open
    // while the card's Restock puts the unit back. Answers that return.
    std::optional<qint64> lostAgainOnAnotherReturn(const QString& barcode, qint64 order)
    {
        const QList<qint64> others = numbers(QStringLiteral("SELECT Sales_Order_No FROM sales_order "
                                                            "WHERE Sales_Order_No <> ? AND Customer_No IS NOT NULL"),
                                             {order});
        const QList<qint64> unit = numbers(QStringLiteral("SELECT id FROM stock_items WHERE Barcode_No = ?"), {barcode});
        if (others.isEmpty() || unit.isEmpty())
            return std::nullopt;
        auto lost = stock::releaseUnit(t.db(), user, unit.first(), QStringLiteral("LOST"), QStringLiteral("GOOD"),
                                       false, stock::recountLine);
        EXPECT_TRUE(lost.ok() && lost->outcome == stock::UnitChange::Done);
        const auto later = returnOfOrder(others.first(), barcode);
        const QList<qint64> released = numbers(QStringLiteral("SELECT id FROM released_items WHERE Barcode_No = ?"), {barcode});
        if (released.isEmpty())
            return later;
        auto back = stock::restockUnit(t.db(), user, released.last(), stock::recountLine);
        EXPECT_TRUE(back.ok() && back->outcome == stock::UnitChange::Done)
            << (back ? std::string("not done") : back.error().description.toStdString());
        return later;
    }

    // A new return of the order by its customer with the unit booked on it against the order.
    std::optional<qint64> returnOfOrder(qint64 order, const QString& barcode)
    {
        auto returnNo = returns::createReturn(t.db(), user, kNow);
        EXPECT_TRUE(returnNo.ok());
        if (!returnNo)
            return std::nullopt;
        returns::HeaderInput header;
        header.customerNo = customerOfOrder(order);
        header.salesOrderNo = order;
        EXPECT_TRUE(returns::saveHeader(t.db(), user, *returnNo, header).ok());
        auto booked = returns::bookUnit(t.db(), user, {*returnNo, barcode, std::nullopt, QString()});
        EXPECT_TRUE(booked.ok() && booked->ok())
            << barcode.toStdString() << " on return " << *returnNo << " of order " << order << ": "
            << (booked ? returns::bookingMessage(booked->refusal).text.toStdString() : booked.error().description.toStdString());
        if (!booked || !booked->ok())
            return std::nullopt;
        EXPECT_EQ(booked->unit.salesOrderNo, order) << barcode.toStdString() << " on return " << *returnNo;
        return *returnNo;
    }

    // ---- re-pricing: each road leaves alone a unit its order's invoice lists

    QString newPrice() { return inLocale(kUnitPrices[random.bounded(quint32(std::size(kUnitPrices)))]); }

    // The unit card's Update of a unit of the units' line, in stock or on an order, with a new price.
    QString repriceUnit()
    {
        const auto unit = any(QStringLiteral("SELECT id FROM stock_items WHERE Batch_Code = ?"), {units});
        if (!unit)
            return {};
        const auto of = [&](const char* column) {
            return rows.valueOf(QStringLiteral("stock_items"), QStringLiteral("id"), *unit, QLatin1String(column)).toString();
        };
        stock::UnitEdit e;
        e.manufacturer = of("Manufacturer");
        e.modelName = of("Model_Name");
        e.specification = of("Specification");
        e.location = of("Location");
        e.grade = of("Grade");
        e.condition = of("Condition");
        e.unitPrice = inLocale("1.00");
        e.salesPrice = newPrice();
        auto r = stock::updateUnit(t.db(), user, Right::Stock, *unit, e, false, stock::recountLine,
                                   sales::storeTotalsAsPriced);
        // A unit of a pending order takes a new price only with the order's totals, which a tax
        // code taken out of the list leaves nothing to work out with.
        EXPECT_TRUE(r.ok() || r.error().description.contains(QStringLiteral("not in the tax list")))
            << r.error().description.toStdString();
        const bool refused = r && r->billedPrice;
        billedPriceKept += refused ? 1 : 0;
        return QStringLiteral("unit %1 re-priced at %2 on its card%3")
            .arg(of("Barcode_No"), e.salesPrice,
                 !r ? QStringLiteral(" refused: ") + r.error().description.left(40)
                    : refused ? QStringLiteral(" refused: billed") : QString());
    }

    // Options: every sale price 10 % up or down.
    QString repriceByPercent()
    {
        const QString percent = random.bounded(2u) == 0 ? QStringLiteral("10") : QStringLiteral("-10");
        auto r = financial::apply(t.db(), user, QStringLiteral("0"), percent, sales::storeTotalsAsPriced);
        EXPECT_TRUE((r.ok() && *r == financial::Outcome::Done) ||
                    (!r.ok() && r.error().description.contains(QStringLiteral("not in the tax list"))))
            << r.error().description.toStdString();
        return QStringLiteral("every sale price %1 %%2")
            .arg(percent, r ? QString() : QStringLiteral(" refused: ") + r.error().description.left(40));
    }

    // The unit list's Update of the units' line, copied to every unit.
    QString repriceLine()
    {
        auto loaded = stock::loadLine(t.db(), units);
        EXPECT_TRUE(loaded.ok() && loaded->has_value());
        if (!loaded || !loaded->has_value())
            return {};
        stock::LineEdit e;
        e.manufacturer = (**loaded).value(QStringLiteral("Manufacturer")).toString();
        e.modelName = (**loaded).value(QStringLiteral("Model_Name")).toString();
        e.costPrice = *Money::fromInt(1);
        e.salesPrice = *Money::parse(newPrice());
        auto r = stock::updateLine(t.db(), user, units, e, true, **loaded);
        EXPECT_TRUE(r.ok() && *r == stock::EditOutcome::Done);
        return QStringLiteral("the units' line and its units at %1").arg(e.salesPrice.toString2());
    }

    QString miscCredit()
    {
        const QString customer = kCustomers[int(random.bounded(quint32(kCustomers.size())))];
        auto added = returns::addMiscCredit(t.db(), {customer, QStringLiteral("12.34"), QStringLiteral("GOODWILL"), kNow.date()},
                                            QLocale::c());
        EXPECT_TRUE(added.ok() && added->ok());
        if (!added || !added->ok())
            return {};
        auto done = credit::completeCreditNote(t.db(), userHolding(QStringLiteral("CLERK"), int(Right::Credits)), added->creditNo);
        EXPECT_TRUE(done.ok() && *done == credit::Completion::Completed);
        return QStringLiteral("credit note %1 for %2").arg(added->creditNo).arg(customer);
    }

    QString step()
    {
        switch (random.bounded(24u)) {
        case 0: return newOrder();
        case 1:
        case 2: return addUnit();
        case 3: return addLine(false);
        case 4: return addLine(true);
        case 5: return removeItem();
        case 6:
        case 7: return handOver();
        case 8: return cancel();
        case 9: return pick();
        case 10: return complete();
        case 11: return pay();
        case 12: return creditReturn();
        case 13: return miscCredit();
        case 14: return saveOrder();
        case 15: return changeTaxCodes();
        case 16: return exportTransactions();
        case 17: return repriceUnit();
        case 18: return repriceByPercent();
        case 19: return repriceLine();
        case 20: return giveBack();
        case 21: return giveBackOnTheCard();
        case 22: return lostUnitBilledAfterItsReturn();
        default: return complete();
        }
    }

    // ---- what must hold after every step

    // What each invoice billed: its figures add up, its billings never change once made, each of
    // its rows is billed once, Paid settles no more than it billed, and the exports sent, with what
    // it has still to send, what it billed. The window's figures, the list and the printout of
    // every invoice the step changed (and of one other) show that.
    QStringList invoiceFaults()
    {
        QStringList faults;
        auto billings = t->selectRaw(QStringLiteral(
            "SELECT id, Invoice_No, Goods_Net, Goods_Tax, Carriage_Net, Carriage_Tax, Surcharge, Surcharge_Tax, Gross "
            "FROM invoice_billing ORDER BY id"));
        if (!billings)
            return {QStringLiteral("the billings cannot be read")};
        QMap<qint64, QVector<QVariant>> now;
        for (const auto& row : billings->rows) {
            QVector<QVariant> v;
            v << row.value(1);
            for (int i = 2; i <= 8; ++i)
                v << Money::fromVariant(row.value(i)).toSqlText();
            now.insert(row.value(0).toLongLong(), v);
        }
        for (auto it = billed.constBegin(); it != billed.constEnd(); ++it)
            if (now.value(it.key()) != it.value())
                faults << QStringLiteral("billing %1 of invoice %2 changed").arg(it.key()).arg(it.value().value(0).toLongLong());
        billed = now;

        auto list = invoices::allInvoices(t.db());
        if (!list)
            return faults << QStringLiteral("the invoice list cannot be read");
        const QList<qint64> all = numbers(QStringLiteral("SELECT Invoice_No FROM invoice ORDER BY Invoice_No"));
        const qint64 sample = all.isEmpty() ? 0 : all[int(random.bounded(quint32(all.size())))];
        for (qint64 no : all) {
            auto f = sales::invoiceFigures(t.db(), no);
            if (!f || !f->has_value()) {
                faults << QStringLiteral("invoice %1 cannot be read").arg(no);
                continue;
            }
            const sales::InvoiceFigures& x = **f;
            const auto fault = [&](const QString& what) { faults << QStringLiteral("invoice %1: %2").arg(no).arg(what); };
            const MaybeMoney parts = MaybeMoney(x.goodsNet) + x.goodsTax + x.carriageNet + x.carriageTax + x.surcharge;
            if (!parts || *parts != x.gross)
                fault(QStringLiteral("its parts do not add up to %1").arg(x.gross.toString2()));
            const Money stored = Money::fromVariant(rows.valueOf(QStringLiteral("invoice"), QStringLiteral("Invoice_No"),
                                                                 no, QStringLiteral("Billed")));
            if (stored != x.gross)
                fault(QStringLiteral("Billed %1, its billings %2").arg(stored.toString2(), x.gross.toString2()));
            if (x.settled > x.gross || (x.paid && x.settled != x.gross))
                fault(QStringLiteral("settled %1 of %2").arg(x.settled.toString2(), x.gross.toString2()));
            MaybeMoney values = Money();
            auto r = t->selectRaw(QStringLiteral("SELECT Value FROM invoice_items WHERE Sales_Order_No = ?"), {x.orderNo});
            if (r)
                for (const auto& row : r->rows)
                    values = values + Money::fromVariant(row.value(0));
            if (!values || *values != x.goodsNet)
                fault(QStringLiteral("its rows are worth %1, it billed %2 of goods")
                          .arg(values ? values->toString2() : QString(), x.goodsNet.toString2()));
            MaybeMoney waiting = exported.value(no);
            auto unsent = t->selectRaw(QStringLiteral("SELECT Gross FROM invoice_billing WHERE Invoice_No = ? AND Exported = 'FALSE'"),
                                       {no});
            if (unsent)
                for (const auto& row : unsent->rows)
                    waiting = waiting + Money::fromVariant(row.value(0));
            if (!waiting || *waiting != x.gross)
                fault(QStringLiteral("the exports sent %1 and it waits to send the rest of %2")
                          .arg(exported.value(no).toString2(), x.gross.toString2()));
            if (touched.contains(no) || no == sample)
                faults << shownFaults(x, *list);
        }
        return faults;
    }

    // The invoice window's figures, the list's row and the printout of one invoice.
    QStringList shownFaults(const sales::InvoiceFigures& x, const RowTable& list)
    {
        QStringList faults;
        const auto fault = [&](const QString& where, const QString& shown, const QString& billed) {
            if (shown != billed)
                faults << QStringLiteral("invoice %1: %2 shows %3, it billed %4").arg(x.invoiceNo).arg(where, shown, billed);
        };
        auto d = invoices::loadInvoiceDetails(t.db(), x.orderNo, {});
        if (!d || !d->has_value())
            return {QStringLiteral("invoice %1 cannot be shown").arg(x.invoiceNo)};
        const invoices::InvoiceDetails& v = **d;
        fault(QStringLiteral("the window's net"), v.netAmount.toString2(), x.goodsNet.toString2());
        fault(QStringLiteral("the window's VAT"), v.taxAmount.toString2(), x.goodsTax.toString2());
        fault(QStringLiteral("the window's carriage"), v.carriageNetAmount.toString2(), x.carriageNet.toString2());
        fault(QStringLiteral("the window's carriage VAT"), v.carriageTaxAmount.toString2(), x.carriageTax.toString2());
        fault(QStringLiteral("the window's surcharge"), v.surcharge.net.toString2(), x.surchargeNet().toString2());
        fault(QStringLiteral("the window's surcharge VAT"), v.surcharge.vat.toString2(), x.surchargeTax.toString2());
        fault(QStringLiteral("the window's total VAT"), v.totalTax, x.totalTax().toGrouped());
        fault(QStringLiteral("the window's gross"), v.gross, x.gross.toGrouped());
        fault(QStringLiteral("the window's outstanding"), v.outstanding.toString2(), x.outstanding().toString2());
        for (int i = 0; i < list.size(); ++i) {
            if (list.value(i, invoices::ListInvoiceNo).toLongLong() != x.invoiceNo)
                continue;
            fault(QStringLiteral("the list's gross"), Money::fromVariant(list.value(i, invoices::ListGross)).toString2(),
                  x.gross.toString2());
            fault(QStringLiteral("the list's outstanding"),
                  Money::fromVariant(list.value(i, invoices::ListOutstanding)).toString2(), x.outstanding().toString2());
        }
        auto p = invoices::loadPrintedInvoice(t.db(), x.orderNo);
        if (!p)
            return faults << QStringLiteral("invoice %1 cannot be printed").arg(x.invoiceNo);
        if (p->gap == invoices::PrintGap::None) {
            fault(QStringLiteral("the printout's net"), p->invoice.net, x.goodsNet.toGrouped());
            fault(QStringLiteral("the printout's carriage"), p->invoice.carriage, x.carriageNet.toGrouped());
            fault(QStringLiteral("the printout's VAT"), p->invoice.vat,
                  (MaybeMoney(x.goodsTax) + x.carriageTax).value_or(Money()).toGrouped());
            fault(QStringLiteral("the printout's total"), p->invoice.total, x.gross.toGrouped());
        }
        return faults;
    }

    QStringList breaches()
    {
        QStringList faults = acceptance::integrityFaults(t.db());
        // A counted line: what is on orders is allocated; what was sold or is on orders has left
        // the available quantity. A direct line only counts what is on orders.
        for (qint64 line : {multi, direct}) {
            auto r = t->selectRaw(QStringLiteral(
                                      "SELECT b.Quantity_available, b.Allocated, "
                                      "(SELECT COALESCE(SUM(Quantity), 0) FROM stock_items WHERE Batch_Code = b.Batch_Code), "
                                      "(SELECT COALESCE(SUM(Quantity), 0) FROM released_items WHERE Batch_Code = b.Batch_Code) "
                                      "FROM stock_batch b WHERE b.Batch_Code = ?"),
                                  {line});
            if (!r || r->isEmpty()) {
                faults << QStringLiteral("line %1 cannot be read").arg(line);
                continue;
            }
            const auto& v = r->rows[0];
            const qint64 onOrders = v[2].toLongLong(), sold = v[3].toLongLong();
            if (v[1].toLongLong() != onOrders)
                faults << QStringLiteral("line %1: allocated %2, on orders %3").arg(line).arg(v[1].toLongLong()).arg(onOrders);
            if (line == multi && v[0].toLongLong() != multiStock() - onOrders - sold)
                faults << QStringLiteral("line %1: available %2, counted %3")
                              .arg(line)
                              .arg(v[0].toLongLong())
                              .arg(multiStock() - onOrders - sold);
        }
        for (qint64 invoice : numbers(QStringLiteral("SELECT Invoice_No FROM invoice i WHERE COALESCE(i.Despatch_No, 0) <> 0 "
                                                     "AND NOT EXISTS (SELECT 1 FROM despatch d WHERE d.Despatch_No = i.Despatch_No)")))
            faults << QStringLiteral("invoice %1 names a despatch that is gone").arg(invoice);
        // What an invoice bills goes out: each of its rows is a unit sold or released on its
        // order, one still on the order, or one that came back on a return.
        auto adrift = t->selectRaw(QStringLiteral(
            "SELECT i.Sales_Order_No, i.Barcode_No FROM invoice_items i WHERE "
            "NOT EXISTS (SELECT 1 FROM released_items r WHERE r.Barcode_No = i.Barcode_No AND r.Sales_Order_No = i.Sales_Order_No) "
            "AND NOT EXISTS (SELECT 1 FROM stock_items s WHERE s.Barcode_No = i.Barcode_No AND s.Sales_Order_No = i.Sales_Order_No) "
            "AND NOT EXISTS (SELECT 1 FROM returned_items x WHERE x.Barcode_No = i.Barcode_No)"));
        if (!adrift)
            faults << QStringLiteral("the invoice rows cannot be read");
        else
            for (const auto& row : adrift->rows)
                faults << QStringLiteral("the invoice of order %1 bills %2, which is on no order and was not sent")
                              .arg(row.value(0).toLongLong())
                              .arg(row.value(1).toString());
        // Each customer's balance: its opening balance, less what its invoices billed, plus what Paid
        // settled and what its completed credit notes gave back.
        for (int i = 0; i < kCustomers.size(); ++i) {
            const QString& c = kCustomers[i];
            MaybeMoney expected = Money::parse(QString::fromLatin1(kOpening[i]), QLocale::c());
            auto invoices = t->selectRaw(QStringLiteral("SELECT Billed, Settled FROM invoice WHERE Customer_No = ?"), {c});
            if (invoices)
                for (const auto& row : invoices->rows)
                    expected = expected - Money::fromVariant(row.value(0)) + Money::fromVariant(row.value(1));
            auto credits = t->selectRaw(QStringLiteral("SELECT Gross FROM credits WHERE Customer_No = ? "
                                                       "AND Status IN ('Complete', 'Uploaded')"),
                                        {c});
            if (credits)
                for (const auto& row : credits->rows)
                    expected = expected + Money::fromVariant(row.value(0));
            auto balance = t->selectRaw(QStringLiteral("SELECT Balance FROM contacts WHERE Account_No = ? AND Status = 'Customer'"), {c});
            const Money stored = balance && !balance->isEmpty() ? Money::fromVariant(balance->rows[0][0]) : Money();
            if (!expected || stored != *expected)
                faults << QStringLiteral("customer %1: balance %2, its documents make it %3")
                              .arg(c, stored.toString2(), expected ? expected->toString2() : QStringLiteral("?"));
        }
        faults << invoiceFaults() << creditFaults();
        return faults;
    }

    // What the credits of returns gave back: each unit at the price its invoice billed it at
    // (nothing for one its return took back before the invoice billed it), and never more goods
    // VAT, over all the credits of an invoice at its rate, than it charged.
    QStringList creditFaults()
    {
        QStringList faults;
        auto items = t->selectRaw(QStringLiteral(
            "SELECT c.Credit_No, ci.barcode_no, ci.sales_price, i.Sales_Price FROM credits c "
            "JOIN credit_items ci ON ci.credit_no = c.Credit_No JOIN invoice_items i "
            "ON i.Sales_Order_No = c.Sales_Order_No AND i.Barcode_No = ci.barcode_no WHERE c.Return_No IS NOT NULL"));
        if (!items)
            return {QStringLiteral("the credited units cannot be read")};
        for (const auto& row : items->rows) {
            const bool beforeBilled = creditedBeforeBilled.contains({row.value(0).toLongLong(), row.value(1).toString().trimmed()});
            const Money billedAt = beforeBilled ? Money() : Money::fromVariant(row.value(3));
            if (Money::fromVariant(row.value(2)) != billedAt)
                faults << QStringLiteral("credit %1 gives back %2 at %3, %4 %5")
                              .arg(row.value(0).toLongLong())
                              .arg(row.value(1).toString(), Money::fromVariant(row.value(2)).toPlainText(),
                                   beforeBilled ? QStringLiteral("its return took it back before its invoice billed it at")
                                                : QStringLiteral("its invoice billed it at"),
                                   Money::fromVariant(row.value(3)).toPlainText());
        }
        auto invoices = t->selectRaw(QStringLiteral("SELECT Invoice_No, Sales_Order_No, Tax_Rate FROM invoice "
                                                    "WHERE Tax_Rate IS NOT NULL"));
        if (!invoices)
            return faults << QStringLiteral("the invoices cannot be read");
        for (const auto& inv : invoices->rows) {
            const Money rate = Money::fromVariant(inv.value(2));
            auto charged = sales::goodsBilledAt(t.db(), inv.value(0).toLongLong(), rate);
            auto given = t->selectRaw(QStringLiteral("SELECT Tax, Tax_Rate FROM credits WHERE Sales_Order_No = ? "
                                                     "AND Return_No IS NOT NULL"),
                                      {inv.value(1)});
            if (!charged || !given) {
                faults << QStringLiteral("invoice %1: its credits cannot be read").arg(inv.value(0).toLongLong());
                continue;
            }
            MaybeMoney back = Money();
            for (const auto& row : given->rows)
                if (!row.value(1).isNull() && Money::fromVariant(row.value(1)) == rate)
                    back = back + Money::fromVariant(row.value(0));
            if (!back || *back > charged->tax)
                faults << QStringLiteral("invoice %1: its credits gave back %2 of VAT at %3 %, it charged %4")
                              .arg(inv.value(0).toLongLong())
                              .arg(back ? back->toString2() : QStringLiteral("?"), rate.toPlainText(),
                                   charged->tax.toString2());
        }
        return faults;
    }

    // ---- an order billed in several steps, its pricing never changed

    enum class Item { Direct, Cables, Unit };
    // Puts an item on the order at `price` (cables when no unit is left); false when refused,
    // the line's "Not enough available stock" among the refusals: nothing went on the order.
    bool putOn(qint64 order, Item kind, const char* price, int quantity)
    {
        if (kind == Item::Unit) {
            const auto unit = any(QStringLiteral("SELECT id FROM stock_items WHERE Batch_Code = ? AND Allocated = 'FALSE'"), {units});
            if (!unit)
                return putOn(order, Item::Cables, price, quantity);
            const QString barcode = rows.valueOf(QStringLiteral("stock_items"), QStringLiteral("id"), *unit,
                                                 QStringLiteral("Barcode_No")).toString();
            auto r = sales::allocateUnit(t.db(), user, Right::Sales, order, barcode, *Money::parse(QLatin1String(price), QLocale::c()));
            EXPECT_TRUE(r.ok()) << r.error().description.toStdString();
            return r.ok();
        }
        const bool isDirect = kind == Item::Direct;
        goodsin::OrderLineEntry e;
        e.category = QStringLiteral("CABLES");
        e.manufacturer = QStringLiteral("ACME");
        e.model = isDirect ? QStringLiteral("LEAD") : QStringLiteral("CABLE");
        e.location = isDirect ? QStringLiteral("DIRECT") : QStringLiteral("SHELF 1");
        e.supplier = kSupplier;
        e.sell = inLocale(price);
        e.cost = inLocale("0.01");
        auto r = goodsin::addLineToOrder(t.db(), user, Right::Sales, isDirect ? direct : multi, e, quantity, order,
                                         kNow);
        EXPECT_TRUE(r.ok()) << r.error().description.toStdString();
        if (!r || r->outcome == goodsin::LineChange::NotEnough)
            return false;
        EXPECT_EQ(r->outcome, goodsin::LineChange::Done);
        if (isDirect) {
            EXPECT_TRUE(sales::setItemSupplier(t.db(), user, order, r->unitId, kSupplier).ok());
        }
        return r->outcome == goodsin::LineChange::Done;
    }
    qint64 steppedOrder(const QString& customer)
    {
        auto o = sales::createOrder(t.db(), user, QStringLiteral("T1"), kNow);
        EXPECT_TRUE(o.ok());
        if (!o)
            return 0;
        EXPECT_TRUE(sales::setCustomer(t.db(), user, *o, customer, {}, {}).ok());
        return *o;
    }
    // The hand-over bills the direct items; the rest goes to a despatch, whose number it answers.
    qint64 handOverAt(qint64 order, const sales::Pricing& pricing)
    {
        sales::HandOverInput in;
        in.pricing = pricing;
        in.paymentType = pricing.paymentType;
        in.customerNo = customerOfOrder(order);
        in.currency = QStringLiteral("GBP");
        in.salesPerson = user.currentUser;
        in.defaultTaxCode = QStringLiteral("T1");
        auto r = sales::handOver(t.db(), user, order, in, taxes(), kNow);
        EXPECT_TRUE(r.ok()) << r.error().description.toStdString();
        return r ? r->despatchNo : 0;
    }
    Money balanceOf(const QString& customer)
    {
        return Money::fromVariant(t->selectRaw(QStringLiteral("SELECT Balance FROM contacts WHERE Account_No = ? AND "
                                                              "Status = 'Customer'"),
                                               {customer})
                                      ->rows.value(0)
                                      .value(0));
    }
    // What the order's invoice has billed so far is charged as the order's totals charge it: its
    // goods and carriage at their rates, the card surcharge on them, each rounded once over all.
    QStringList chargedAsOrdered(qint64 order)
    {
        auto found = sales::orderInvoiceFigures(t.db(), order);
        if (!found)
            return {QStringLiteral("the invoice of order %1 cannot be read").arg(order)};
        if (!found->has_value())
            return {};
        const sales::InvoiceFigures& x = **found;
        sales::TotalsInput in;
        in.lines = {sales::TotalsLine{false, x.goodsNet, Money(), 1}};
        in.carriage = x.carriageNet;
        in.salesRatePercent = x.taxRate;
        in.carriageRatePercent = x.carriageTaxRate;
        in.paymentType = x.paymentType;
        in.surchargePercent = x.surchargePercent;
        const auto whole = sales::computeTotals(in);
        if (!whole)
            return {QStringLiteral("the totals of invoice %1 are out of range").arg(x.invoiceNo)};
        QStringList faults;
        const auto compare = [&](const char* part, const Money& billed, const Money& ordered) {
            if (billed != ordered)
                faults << QStringLiteral("invoice %1 billed %2 of %3, the order's totals make it %4")
                              .arg(x.invoiceNo)
                              .arg(billed.toString2(), QLatin1String(part), ordered.toString2());
        };
        compare("goods VAT", x.goodsTax, whole->salesVat);
        compare("carriage VAT", x.carriageTax, whole->carriageVat);
        compare("surcharge", x.surcharge, whole->surchargeTotal);
        compare("surcharge VAT", x.surchargeTax, whole->surchargeVat);
        compare("gross", x.gross, whole->gross);
        return faults;
    }
    Money orderGross(qint64 order)
    {
        return Money::fromVariant(rows.valueOf(QStringLiteral("sales_order"), QStringLiteral("Sales_Order_No"), order,
                                               QStringLiteral("Gross")));
    }
};

TEST_F(InvoiceSequence, TheBooksAddUpAfterEveryStep)
{
    const quint32 s = seed();
    random.seed(s);
    laterRandom.seed(s);
    const int n = steps();
    for (int i = 1; i <= n; ++i) {
        const auto before = figures();
        const QString did = step();
        if (did.isEmpty())
            continue;
        touched.clear();
        const auto after = figures();
        for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
            if (before.value(it.key()) != it.value())
                touched.insert(it.key());
            if (before.value(it.key()).endsWith(QLatin1String("TRUE")) && it.value().endsWith(QLatin1String("FALSE")))
                ++billedAfterPaid;
        }
        trail += QStringLiteral("\n  %1. %2").arg(i).arg(did);
        const QStringList faults = breaches();
        ASSERT_TRUE(faults.isEmpty() && !HasFailure())
            << "seed " << s << " (ORVANTA_SEQUENCE_SEED=" << s << "), step " << i << ": "
            << faults.join(QStringLiteral("; ")).toStdString() << "\nsteps:" << trail.right(4000).toStdString();
    }
    // Which roads a day meets is its seed's doing: what it met is said for every seed, and held to
    // only for the test's own day, which meets them at the same steps on either engine (a unit
    // billed by an order after a return of it took it back by step 42; invoices, one billed more
    // than once and exported by step 56; such a unit whose later return was deleted after the
    // billing by step 156; one billed after it was paid, a re-pricing refused, a sale credited
    // twice and a unit given back on the card to a customer after another had brought it back by
    // step 977). Another seed is held to its books alone.
    const qint64 invoices = numbers(QStringLiteral("SELECT COUNT(*) FROM invoice")).value(0);
    const qint64 billedAgain = numbers(QStringLiteral("SELECT COUNT(*) FROM (SELECT Invoice_No FROM invoice_billing "
                                                      "GROUP BY Invoice_No HAVING COUNT(*) > 1) x")).value(0);
    const qint64 exportedBillings =
        numbers(QStringLiteral("SELECT COUNT(*) FROM invoice_billing WHERE Exported = 'TRUE'")).value(0);
    const qint64 creditedTwice = numbers(QStringLiteral("SELECT COUNT(*) FROM (SELECT Sales_Order_No FROM credits "
                                                        "WHERE Return_No IS NOT NULL GROUP BY Sales_Order_No "
                                                        "HAVING COUNT(*) > 1) x")).value(0);
    const QString met = QStringLiteral("seed %1, %2 steps: %3 invoices, %4 billed more than once, %5 billings exported, "
                                       "%6 billed after they were paid, %7 re-pricings refused for a billed unit, "
                                       "%8 sales credited more than once, %9 units given back on the card that "
                                       "another customer had brought back, %10 units billed by an order after a "
                                       "return of it took them back, %11 of them after which their later return "
                                       "was deleted")
                            .arg(s).arg(n).arg(invoices).arg(billedAgain).arg(exportedBillings).arg(billedAfterPaid)
                            .arg(billedPriceKept).arg(creditedTwice).arg(looseOfAnother).arg(billedAfterReturned)
                            .arg(deletedAfterTheBilling);
    RecordProperty("met", met.toStdString());
    if (s != kOwnSeed)
        return;
    if (n >= 300) {
        EXPECT_GT(invoices, 0) << met.toStdString() << "\nsteps:" << trail.right(4000).toStdString();
        EXPECT_GT(billedAgain, 0) << met.toStdString();
        EXPECT_GT(exportedBillings, 0) << met.toStdString();
        EXPECT_GT(billedAfterReturned, 0) << met.toStdString();
        EXPECT_GT(deletedAfterTheBilling, 0) << met.toStdString();
    }
    if (n >= 1000) {
        EXPECT_GT(billedAfterPaid, 0) << met.toStdString();
        EXPECT_GT(billedPriceKept, 0) << met.toStdString();
        EXPECT_GT(creditedTwice, 0) << met.toStdString();
        EXPECT_GT(looseOfAnother, 0) << met.toStdString();
    }
}

// Orders whose pricing never changes, billed in several steps: hand-overs that bill direct items
// (the despatch cancelled and the order handed over again with more on it), then the despatch
// whole or in parts. After every step the invoice has charged what the order's totals make of
// what it billed so far; once all has gone it billed each item that left once, and the customer
// was debited what it billed: the order's Gross, for an order handed over once.
TEST_F(InvoiceSequence, AnOrderBilledInStepsIsDebitedItsGross)
{
    const quint32 s = seed();
    random.seed(s);
    const auto price = [&] { return kSteppedPrices[random.bounded(quint32(std::size(kSteppedPrices)))]; };
    const int orders = std::max(8, steps() / 25);
    for (int n = 1; n <= orders && !HasFailure(); ++n) {
        const QString customer = kCustomers[int(random.bounded(quint32(kCustomers.size())))];
        const Money opening = balanceOf(customer);
        const qint64 order = steppedOrder(customer);
        ASSERT_GT(order, 0);
        sales::Pricing pricing;
        pricing.taxCode = QStringLiteral("T1");
        pricing.carriageTaxCode = random.bounded(4u) == 0 ? QStringLiteral("T0") : QStringLiteral("T1");
        pricing.paymentType = random.bounded(2u) == 0 ? QStringLiteral("Credit Card") : QStringLiteral("Account");
        pricing.carriage = random.bounded(2u) == 0 ? *Money::parse(QStringLiteral("7.99"), QLocale::c()) : Money();
        pricing.surchargePercent = *Money::fromInt(2);
        trail = QStringLiteral("\n  order %1 of %2, %3, carriage %4").arg(order).arg(customer, pricing.paymentType,
                                                                            pricing.carriage.toString2());
        const auto check = [&](const QString& did) {
            trail += QStringLiteral("\n    ") + did;
            const QStringList faults = chargedAsOrdered(order) + breaches();
            EXPECT_TRUE(faults.isEmpty()) << "seed " << s << ": " << faults.join(QStringLiteral("; ")).toStdString()
                                          << "\nsteps:" << trail.toStdString();
        };

        const int handOvers = 1 + int(random.bounded(3u));
        qint64 despatchNo = 0;
        for (int h = 1; h <= handOvers && !HasFailure(); ++h) {
            for (int i = 0, items = 1 + int(random.bounded(3u)); i < items; ++i) {
                const Item kind = Item(random.bounded(3u));
                const char* p = price();
                const int quantity = 1 + int(random.bounded(3u));
                if (putOn(order, kind, p, quantity))
                    trail += QStringLiteral("\n    %1 x%2 at %3")
                                 .arg(kind == Item::Direct ? "direct" : kind == Item::Cables ? "cables" : "unit")
                                 .arg(kind == Item::Unit ? 1 : quantity)
                                 .arg(QLatin1String(p));
            }
            despatchNo = handOverAt(order, pricing);
            check(QStringLiteral("hand-over %1").arg(h));
            // An order of direct items only has gone whole; another is handed over again after
            // its despatch is cancelled.
            if (despatchNo == 0)
                break;
            if (h < handOvers) {
                ASSERT_TRUE(despatch::cancelOrder(t.db(), user, despatchNo).ok());
                despatchNo = 0;
            }
        }
        // The despatch goes whole or in parts; a part despatch bills its remainder at once.
        while (despatchNo > 0 && !HasFailure()) {
            QList<qint64> chosen;
            for (qint64 id : numbers(QStringLiteral("SELECT id FROM stock_items WHERE Despatch_No = ?"), {despatchNo}))
                if (random.bounded(2u) == 0)
                    chosen << id;
            ASSERT_TRUE(despatch::markPicked(t.db(), user, false, despatchNo, 0, chosen).ok());
            const bool whole = random.bounded(3u) == 0;
            ASSERT_TRUE(completeWith(despatchNo, whole ? despatch::CompletionMode::Override
                                                        : despatch::CompletionMode::PartDespatch));
            check(QStringLiteral("%1 of despatch %2").arg(whole ? "override" : "part despatch").arg(despatchNo));
            const auto next = any(QStringLiteral("SELECT Despatch_No FROM despatch WHERE Sales_Order_No = ? "
                                                 "AND Status = 'Pending'"),
                                  {order});
            despatchNo = next.value_or(0);
        }
        const auto billed = sales::orderInvoiceFigures(t.db(), order);
        ASSERT_TRUE(billed.ok() && billed->has_value()) << "\nsteps:" << trail.toStdString();
        MaybeMoney left = Money();
        auto sold = t->selectRaw(QStringLiteral("SELECT Sales_Price, Quantity FROM released_items WHERE Sales_Order_No = ?"),
                                 {order});
        ASSERT_TRUE(sold.ok());
        for (const auto& row : sold->rows)
            left = left + roundCurrency(Money::fromVariant(row.value(0)), 2) * row.value(1).toLongLong();
        EXPECT_EQ(left.value_or(Money()).toString2(), (**billed).goodsNet.toString2()) << "\nsteps:" << trail.toStdString();
        // The customer was debited what the invoice billed, which (handed over once, so the
        // order's stored totals cover all of it) is the order's Gross.
        EXPECT_EQ((MaybeMoney(opening) - balanceOf(customer))->toString2(), (**billed).gross.toString2())
            << "\nsteps:" << trail.toStdString();
        if (handOvers == 1) {
            EXPECT_EQ((**billed).gross.toString2(), orderGross(order).toString2()) << "\nsteps:" << trail.toStdString();
        }
    }
}

// The worked cases: a direct item at 10.03 billed at the hand-over and cables at 9.99 by the
// despatch, at 20 %, on account and by card with carriage. Billed apart, their VAT would be 2.01
// and 2.00 and the order a penny over its Gross.
struct SteppedCase {
    const char* name;
    const char* paymentType;
    const char* carriage;
    const char* handOverDebit;
    const char* despatchDebit;
    const char* gross;
};
class TwoSteps : public InvoiceSequence, public ::testing::WithParamInterface<SteppedCase> {};

TEST_P(TwoSteps, TheDespatchBillsWhatTheOrderHasLeftToCharge)
{
    const SteppedCase& c = GetParam();
    const QString customer = kCustomers[0];
    const qint64 order = steppedOrder(customer);
    ASSERT_TRUE(putOn(order, Item::Direct, "10.03", 1));
    ASSERT_TRUE(putOn(order, Item::Cables, "9.99", 1));
    sales::Pricing pricing;
    pricing.taxCode = pricing.carriageTaxCode = QStringLiteral("T1");
    pricing.paymentType = QLatin1String(c.paymentType);
    pricing.carriage = *Money::parse(QLatin1String(c.carriage), QLocale::c());
    pricing.surchargePercent = *Money::fromInt(2);
    const Money opening = balanceOf(customer);

    const qint64 despatchNo = handOverAt(order, pricing);
    ASSERT_GT(despatchNo, 0);
    const Money afterHandOver = balanceOf(customer);
    EXPECT_EQ((MaybeMoney(opening) - afterHandOver)->toString2(), c.handOverDebit);
    ASSERT_TRUE(completeWith(despatchNo, despatch::CompletionMode::Override));
    EXPECT_EQ((MaybeMoney(afterHandOver) - balanceOf(customer))->toString2(), c.despatchDebit);

    EXPECT_EQ(orderGross(order).toString2(), c.gross);
    EXPECT_EQ((MaybeMoney(opening) - balanceOf(customer))->toString2(), c.gross);
    EXPECT_EQ(chargedAsOrdered(order), QStringList());
    EXPECT_EQ(breaches(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Orders, TwoSteps,
    ::testing::Values(SteppedCase{"OnAccount", "Account", "0.00", "12.04", "11.98", "24.02"},
                      SteppedCase{"ByCardWithCarriage", "Credit Card", "7.99", "22.14", "12.26", "34.40"}),
    [](const ::testing::TestParamInfo<SteppedCase>& i) { return std::string(i.param.name); });

}  // namespace
