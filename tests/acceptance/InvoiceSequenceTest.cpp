// A business day played at random through the rules: orders taken, changed, handed over,
// cancelled and handed over again, despatched whole or in parts, invoices paid, returns
// credited, credit notes written. After every step the books must still add up: each customer's
// balance is the opening balance less what the invoices bill, plus what was paid and what was
// credited; every stock line's counters equal a count of its stock; no invoice lacks its rows or
// names a despatch that is gone; every unit an invoice bills was sent, is still on the order or
// came back on a return.
//
// The steps are drawn from a seed, printed with every failure: ORVANTA_SEQUENCE_SEED replays
// one, ORVANTA_SEQUENCE_STEPS plays longer days (scripts/races.sh plays many); CI plays a short
// one.
#include "Integrity.h"
#include "core/Session.h"
#include "fulfilment/rules/DespatchClaim.h"
#include "fulfilment/rules/DespatchCompletion.h"
#include "fulfilment/rules/DespatchItems.h"
#include "fulfilment/rules/InvoiceActions.h"
#include "goodsin/rules/StockLineActions.h"
#include "returns/rules/Credits.h"
#include "returns/rules/MiscCredit.h"
#include "returns/rules/ReturnBooking.h"
#include "returns/rules/ReturnCredit.h"
#include "returns/rules/ReturnRecord.h"
#include "sales/rules/SalesOrders.h"
#include "stock/rules/StockCounters.h"
#include "support/LocaleText.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <QMap>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

const QDateTime kNow(QDate(2026, 3, 2), QTime(14, 5, 9));
const QString kSupplier = QStringLiteral("SUPP");
const QStringList kCustomers{QStringLiteral("C1"), QStringLiteral("C2")};
const char* const kOpening[] = {"500.00", "-20.00"};
const char* const kUnitPrices[] = {"10.00", "12.55", "19.99", "100.00"};
constexpr qint64 kMultiStock = 400;

int steps()
{
    const int asked = qEnvironmentVariableIntValue("ORVANTA_SEQUENCE_STEPS");
    return asked > 0 ? asked : 300;
}

quint32 seed()
{
    bool given = false;
    const quint32 asked = qEnvironmentVariable("ORVANTA_SEQUENCE_SEED").toUInt(&given);
    return given ? asked : 20261213;
}

Session admin()
{
    Session s;
    s.userId = 1;
    s.currentUser = QStringLiteral("ANNA");
    s.userInitials = QStringLiteral("AN");
    s.adminUser = true;
    s.heldRights = 0xFFF;
    s.bookingInRight = true;
    s.salesRight = true;
    return s;
}

// An amount in pence, read from what the database holds.
qint64 pence(const QVariant& v) { return Money::fromVariant(v).units() / 100; }

class InvoiceSequence : public ::testing::Test {
protected:
    TestDatabase t;
    Rows rows{t.db()};
    Session user = admin();
    sales::TaxTable taxes{{QStringLiteral("T1"), *Money::fromInt(20)}};
    QRandomGenerator random;
    qint64 units = 0, multi = 0, direct = 0;  // the three stock lines
    QMap<QString, qint64> paid;                // pence given back by payments, per customer
    QString trail;                             // the steps so far, for the failure message

    void SetUp() override
    {
        rows.setting(QStringLiteral("Tax_Code"), QStringLiteral("T1"), QStringLiteral("20"));
        rows.contact(kSupplier, QStringLiteral("Supplier"), {{"Tax_Code", "T1"}});
        for (int i = 0; i < kCustomers.size(); ++i)
            rows.contact(kCustomers[i], QStringLiteral("Customer"), {{"Balance", kOpening[i]}});
        units = rows.stockLine();
        for (int i = 0; i < 40; ++i)
            rows.unit(units, {{"Barcode_No", QStringLiteral("U%1").arg(i)},
                              {"Sales_Price", kUnitPrices[i % std::size(kUnitPrices)]}});
        ASSERT_TRUE(counters::checkItemQty(t.db(), units).ok());
        multi = rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", kMultiStock}, {"Sales_Price", "2.50"},
                                {"Model_Name", "CABLE"}});
        direct = rows.stockLine({{"Multi_Item", "TRUE"}, {"Direct", "TRUE"}, {"Location", "DIRECT"},
                                 {"Sales_Price", "7.00"}, {"Cost_Price", "4.00"}, {"Model_Name", "LEAD"},
                                 {"Supplier", kSupplier}});
    }

    // ---- picking what a step works on

    QList<qint64> numbers(const QString& sql, const QVariantList& params = {})
    {
        auto r = t->selectRaw(sql, params);
        EXPECT_TRUE(r.ok()) << sql.toStdString();
        QList<qint64> out;
        if (r)
            for (const auto& row : r->rows)
                out << row.value(0).toLongLong();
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

    // What an invoice bills, worked out here from its rows: their values, and VAT at 20 % to the
    // penny (the orders of this day carry no carriage and are paid in cash).
    qint64 billOf(qint64 order)
    {
        qint64 net = 0;
        auto r = t->selectRaw(QStringLiteral("SELECT Value FROM invoice_items WHERE Sales_Order_No = ?"), {order});
        EXPECT_TRUE(r.ok());
        if (r)
            for (const auto& row : r->rows)
                net += pence(row.value(0));
        return net + (net * 20 + 50) / 100;
    }

    // ---- the steps; each answers what it did, for the trail

    QString newOrder()
    {
        if (numbers(QStringLiteral("SELECT Sales_Order_No FROM sales_order WHERE Status = 'Pending'")).size() >= 3)
            return {};
        auto o = sales::createOrder(t.db(), user, QStringLiteral("T1"), kNow);
        EXPECT_TRUE(o.ok());
        if (!o)
            return {};
        const QString customer = kCustomers[int(random.bounded(quint32(kCustomers.size())))];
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
        auto r = sales::allocateUnit(t.db(), *order, barcode, price);
        EXPECT_TRUE(r.ok()) << r.error().description.toStdString();
        return QStringLiteral("unit %1 onto order %2").arg(barcode).arg(*order);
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
        auto r = goodsin::addLineToOrder(t.db(), user, directLine ? direct : multi, e, quantity, *order, kNow);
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
        sales::HandOverInput in;
        in.pricing.taxCode = in.pricing.carriageTaxCode = QStringLiteral("T1");
        in.pricing.paymentType = in.paymentType = QStringLiteral("Cash");
        in.pricing.surchargePercent = Money();
        in.customerNo = customerOfOrder(*order);
        in.currency = QStringLiteral("GBP");
        in.salesPerson = user.currentUser;
        in.defaultTaxCode = QStringLiteral("T1");
        auto r = sales::handOver(t.db(), user, *order, in, taxes, kNow);
        EXPECT_TRUE(r.ok() || r.error().kind == DbError::Kind::Refused) << r.error().description.toStdString();
        return QStringLiteral("hand-over of order %1%2").arg(*order).arg(r ? QString() : QStringLiteral(" refused: ") + r.error().description);
    }

    QString cancel()
    {
        const auto d = pendingDespatch();
        if (!d)
            return {};
        // Opening and closing the despatch lifts a part despatch's mark, as an administrator does.
        EXPECT_TRUE(despatch::openDespatch(t.db(), user, *d, kNow).ok());
        EXPECT_TRUE(despatch::releaseClaim(t.db(), user, *d).ok());
        auto r = despatch::cancelOrder(t.db(), *d);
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
        despatch::CompletionRequest req;
        req.despatchNo = *d;
        req.mode = random.bounded(3u) == 0 ? despatch::CompletionMode::Override : despatch::CompletionMode::PartDespatch;
        req.salesPerson = user.currentUser;
        req.clock = [] { return kNow; };
        auto r = despatch::completeDespatch(t.db(), user, req);
        EXPECT_TRUE(r.ok()) << r.error().description.toStdString();
        return QStringLiteral("%1 of despatch %2")
            .arg(req.mode == despatch::CompletionMode::Override ? "override" : "completion")
            .arg(*d);
    }

    QString pay()
    {
        const auto invoice = any(QStringLiteral("SELECT Invoice_No FROM invoice WHERE Paid IS NULL OR Paid <> 'TRUE'"));
        if (!invoice)
            return {};
        const qint64 order = rows.valueOf(QStringLiteral("invoice"), QStringLiteral("Invoice_No"), *invoice,
                                          QStringLiteral("Sales_Order_No")).toLongLong();
        const qint64 amount = billOf(order);
        auto r = invoices::markPaid(t.db(), *invoice, kNow.date());
        EXPECT_TRUE(r.ok() && *r == invoices::Payment::Marked);
        paid[customerOfOrder(order)] += amount;
        return QStringLiteral("invoice %1 paid").arg(*invoice);
    }

    QString creditReturn()
    {
        const auto unit = any(QStringLiteral(
            "SELECT r.id FROM released_items r JOIN invoice i ON i.Sales_Order_No = r.Sales_Order_No "
            "WHERE r.Status = 'Sold' AND NOT EXISTS (SELECT 1 FROM returned_items x WHERE x.Barcode_No = r.Barcode_No)"));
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
        EXPECT_TRUE(returns::saveHeader(t.db(), *returnNo, header).ok());
        returns::BookingRequest booking;
        booking.returnNo = *returnNo;
        booking.barcode = value("Barcode_No").toString();
        if (value("Multi_Item").toString() == QLatin1String("TRUE"))
            booking.quantity = 1;
        auto booked = returns::bookUnit(t.db(), booking);
        EXPECT_TRUE(booked.ok()) << booked.error().description.toStdString();
        if (!booked || !booked->ok())
            return QStringLiteral("return %1 of %2 refused").arg(*returnNo).arg(booking.barcode);
        auto credit = returns::creditReturn(t.db(), user, taxes, *returnNo, std::nullopt, kNow.date());
        EXPECT_TRUE(credit.ok() && credit->ok());
        return QStringLiteral("return %1 of %2 credited").arg(*returnNo).arg(booking.barcode);
    }

    QString miscCredit()
    {
        const QString customer = kCustomers[int(random.bounded(quint32(kCustomers.size())))];
        auto added = returns::addMiscCredit(t.db(), {customer, QStringLiteral("12.34"), QStringLiteral("GOODWILL"), kNow.date()},
                                            QLocale::c());
        EXPECT_TRUE(added.ok() && added->ok());
        if (!added || !added->ok())
            return {};
        auto done = credit::completeCreditNote(t.db(), added->creditNo);
        EXPECT_TRUE(done.ok() && *done == credit::Completion::Completed);
        return QStringLiteral("credit note %1 for %2").arg(added->creditNo).arg(customer);
    }

    QString step()
    {
        switch (random.bounded(14u)) {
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
        default: return miscCredit();
        }
    }

    // ---- what must hold after every step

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
            if (line == multi && v[0].toLongLong() != kMultiStock - onOrders - sold)
                faults << QStringLiteral("line %1: available %2, counted %3")
                              .arg(line)
                              .arg(v[0].toLongLong())
                              .arg(kMultiStock - onOrders - sold);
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
        for (int i = 0; i < kCustomers.size(); ++i) {
            const QString& c = kCustomers[i];
            qint64 expected = pence(QString::fromLatin1(kOpening[i])) + paid.value(c);
            for (qint64 order : numbers(QStringLiteral("SELECT Sales_Order_No FROM invoice WHERE Customer_No = ?"), {c}))
                expected -= billOf(order);
            auto credits = t->selectRaw(QStringLiteral("SELECT Gross FROM credits WHERE Customer_No = ? "
                                                       "AND Status IN ('Complete', 'Uploaded')"),
                                        {c});
            if (credits)
                for (const auto& row : credits->rows)
                    expected += pence(row.value(0));
            auto balance = t->selectRaw(QStringLiteral("SELECT Balance FROM contacts WHERE Account_No = ? AND Status = 'Customer'"), {c});
            const qint64 stored = balance && !balance->isEmpty() ? pence(balance->rows[0][0]) : -1;
            if (stored != expected)
                faults << QStringLiteral("customer %1: balance %2, its documents make it %3")
                              .arg(c, Money::fromVariant(balance->rows[0][0]).toString2(),
                                   (*Money::fromUnits(expected * 100)).toString2());
        }
        return faults;
    }
};

TEST_F(InvoiceSequence, TheBooksAddUpAfterEveryStep)
{
    const quint32 s = seed();
    random.seed(s);
    const int n = steps();
    for (int i = 1; i <= n; ++i) {
        const QString did = step();
        if (did.isEmpty())
            continue;
        trail += QStringLiteral("\n  %1. %2").arg(i).arg(did);
        const QStringList faults = breaches();
        ASSERT_TRUE(faults.isEmpty() && !HasFailure())
            << "seed " << s << " (ORVANTA_SEQUENCE_SEED=" << s << "), step " << i << ": "
            << faults.join(QStringLiteral("; ")).toStdString() << "\nsteps:" << trail.right(4000).toStdString();
    }
    // The day did what it is meant to exercise.
    EXPECT_GT(numbers(QStringLiteral("SELECT COUNT(*) FROM invoice")).value(0), 0)
        << "seed " << s << "\nsteps:" << trail.right(4000).toStdString();
}

}  // namespace
