/*
 * Gives the sales tests a database, ready-made sessions and tax codes, and short helpers that
 * insert orders and units and read single columns back. The insert helpers start from defaults and
 * let the caller's values replace them, so a test states only what matters to it. race() runs one
 * piece of work on two connections at once to test operations that compete for the same rows.
 */
#pragma once

#include "sales/rules/SalesOrders.h"
#include "support/Rows.h"
#include "support/ServerWait.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <barrier>
#include <functional>
#include <thread>

// A fresh database with the tax code T1 at 20 %, the user ANN and rows for orders and stock.
class SalesFixture : public ::testing::Test {
public:
    // Must stay declared before rows, which is built from its connection; members are initialised
    // in order of declaration.
    TestDatabase t;
    Rows rows{t.db()};
    Session ann = user("ANN", false);
    // Percentages by tax code; pricing() uses T1 for goods and carriage alike, so its VAT is 20 %
    // on both.
    sales::TaxTable taxes{{"T1", *Money::fromInt(20)}, {"T0", Money()}, {"V", *Money::parse("17.5", QLocale::c())}};

    static Session user(const QString& name, bool admin)
    {
        Session s;
        s.currentUser = name;
        s.adminUser = admin;
        // Everyone here sells and despatches.
        s.heldRights = int(Right::Sales) | int(Right::Despatch);
        s.toolbarValue = s.heldRights;
        return s;
    }
    static Money m(const char* text) { return *Money::parse(QString::fromLatin1(text), QLocale::c()); }

    qint64 order(const QVariantMap& values = {})
    {
        QVariantMap v{{"Sales_Person", "ANN"}, {"Status", "Pending"}, {"Tax_Code", "T1"}, {"CarrTax_Code", "T1"},
                      {"Order_Date", QDateTime(QDate(2026, 3, 2), QTime(10, 15))}};
        // insert() replaces an existing key, so the caller's value wins over the default; the same
        // holds in unitOn.
        for (auto it = values.begin(); it != values.end(); ++it)
            v.insert(it.key(), it.value());
        return rows.insert("sales_order", v);
    }
    // A unit on the order (or free with order 0), on a line of its own unless one is given.
    qint64 unitOn(qint64 orderNo, qint64 line, const QVariantMap& values = {})
    {
        // The flag is stored as the text TRUE or FALSE. With order 0 the Sales_Order_No column is
        // left out, so a free unit has NULL there and not 0.
        QVariantMap v{{"Allocated", orderNo ? "TRUE" : "FALSE"}};
        if (orderNo)
            v.insert("Sales_Order_No", orderNo);
        for (auto it = values.begin(); it != values.end(); ++it)
            v.insert(it.key(), it.value());
        return rows.unit(line, v);
    }
    QVariant orderValue(qint64 orderNo, const char* column)
    {
        return rows.valueOf("sales_order", "Sales_Order_No", orderNo, column);
    }
    QVariant unitValue(qint64 id, const char* column) { return rows.valueOf("stock_items", "id", id, column); }
    QVariant lineValue(qint64 line, const char* column) { return rows.valueOf("stock_batch", "Batch_Code", line, column); }
    QString barcodeOf(qint64 unitId) { return unitValue(unitId, "Barcode_No").toString(); }
    static QString money(const QVariant& v) { return Money::fromVariant(v).toString2(); }

    sales::Pricing pricing(const QString& payment = "CASH", const char* carriage = "0", const char* percent = "0")
    {
        sales::Pricing p;
        p.taxCode = p.carriageTaxCode = "T1";
        p.paymentType = payment;
        p.carriage = m(carriage);
        p.surchargePercent = m(percent);
        return p;
    }

    // Two workstations do `work` at the same moment, each on its own connection; the answers.
    template <class R>
    std::pair<R, R> race(std::function<R(Database&)> work)
    {
        // Holds both threads until each has tried to connect, so that the time taken to connect
        // does not let one finish before the other starts. The same work object is called from
        // both threads at once and must not change shared state unguarded.
        std::barrier meet(2);
        const ConnectionTarget target = t.target();
        std::optional<R> a, b;
        auto run = [&](std::optional<R>* out) {
            DbError err;
            auto db = openWaitingForTheServer(target, &err);
            // Reached even when the connection failed; otherwise the other thread would wait here
            // for ever.
            meet.arrive_and_wait();
            if (db)
                out->emplace(work(*db));
            else
                out->emplace(R(err));
        };
        std::thread one(run, &a);
        std::thread two(run, &b);
        // Both joins must come before the return, as the threads use the barrier, the target and
        // the optionals of this call by reference.
        one.join();
        two.join();
        return {std::move(*a), std::move(*b)};
    }
};
