#pragma once

#include "core/Session.h"
#include "support/SecondWorkstation.h"
#include "returns/rules/ReturnedUnit.h"
#include "stock/rules/StockCounters.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"
#include "support/LocaleText.h"

#include <QDateTime>
#include <functional>
#include <gtest/gtest.h>

// A return of customer C1 as the return record window leaves it: 'Pending', its units booked on
// it (no status yet), the sold units among the released units marked with the return's number.
// Beside them a line with one unit of its own in stock, so that its counters are not all 0.
class ReturnFixture : public ::testing::Test, public EnglishUser {
protected:
    TestDatabase t;
    Rows rows{t.db()};
    qint64 line = 0;
    qint64 ret = 0;
    Session anna;

    void SetUp() override
    {
        anna.currentUser = QStringLiteral("ANNA");
        anna.heldRights = int(Right::Returns);
        rows.contact("C1");
        line = rows.stockLine();
        rows.unit(line, {{"Barcode_No", "SHELVED"}});
        ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
        ret = newReturn();
    }

    // A second workstation runs `theirs` on a connection of its own while `mine` holds its
    // transaction: `mine` commits once the other has had time to reach its wait, and the call
    // returns when the other has finished.
    void whileHolding(Transaction& mine, const std::function<void(Database&)>& theirs)
    {
        EXPECT_TRUE(::whileHolding(t.target(), mine, theirs));
    }

    qint64 newReturn(const QString& status = QStringLiteral("Pending"))
    {
        return rows.insert("return_s", {{"Customer_No", "C1"}, {"Status", status}, {"Engineer", "ANNA"},
                                        {"Return_Date", QDateTime(QDate(2026, 3, 2), QTime(9, 0))}});
    }
    // A sold unit of order 5 (despatch 9, invoice 3), booked onto the return.
    void soldUnit(const QString& barcode, qint64 returnNo = 0, const QVariantMap& more = {})
    {
        QVariantMap v{{"Barcode_No", barcode}, {"Status", "Sold"},   {"Sales_Order_No", 5},
                      {"Despatch_No", 9},      {"Invoice_No", 3},    {"Return_No", returnNo ? returnNo : ret},
                      {"Fault_Report", "FAN NOISE"}};
        for (auto it = more.begin(); it != more.end(); ++it)
            v.insert(it.key(), it.value());
        rows.releasedUnit(more.contains("Batch_Code") ? more.value("Batch_Code").toLongLong() : line, v);
        booked(barcode, returnNo, more.value("Quantity", 1).toLongLong());
    }
    qint64 booked(const QString& barcode, qint64 returnNo = 0, qint64 quantity = 1)
    {
        return rows.insert("returned_items", {{"Return_No", returnNo ? returnNo : ret}, {"Barcode_No", barcode},
                                              {"Customer_No", "C1"}, {"Quantity", quantity}, {"Batch_Code", line}});
    }

    Result<returns::OutcomeResult> apply(returns::Outcome o, const QString& barcode, Database* db = nullptr,
                                         bool despatchNote = true, const QString& location = {})
    {
        returns::OutcomeRequest r;
        r.returnNo = ret;
        r.barcode = barcode;
        r.outcome = o;
        r.log = {"2h", "30", "", "", "0", ""};
        r.despatchNote = despatchNote;
        r.location = location;
        r.clock = [] { return QDateTime(QDate(2026, 3, 2), QTime(14, 5, 9)); };
        return returns::recordOutcome(db ? *db : t.db(), anna, r);
    }

    QVariant value(const QString& sql, const QVariantList& params = {})
    {
        auto r = t->selectRaw(sql, params);
        if (!r || r->isEmpty())
            return QStringLiteral("<no row>");
        return r->rows[0][0];
    }
    qint64 number(const QString& sql, const QVariantList& params = {}) { return value(sql, params).toLongLong(); }
    static QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
    QString returnedStatus(const QString& barcode)
    {
        return text(value("SELECT Status FROM returned_items WHERE Return_No = ? AND Barcode_No = ?", {ret, barcode}));
    }

    // The line's stored counters: available, allocated, faulty.
    QList<qint64> countersOf(qint64 batchCode)
    {
        auto r = t->selectRaw("SELECT Quantity_available, Allocated, Faulty FROM stock_batch WHERE Batch_Code = ?",
                              {batchCode});
        if (!r || r->isEmpty())
            return {};
        return {r->rows[0][0].toLongLong(), r->rows[0][1].toLongLong(), r->rows[0][2].toLongLong()};
    }
    // What the stored counters say is what a recount of the units finds.
    void expectCountersAgreeWithUnits(qint64 batchCode)
    {
        const QList<qint64> stored = countersOf(batchCode);
        ASSERT_TRUE(counters::checkItemQty(t.db(), batchCode).ok());
        EXPECT_EQ(stored, countersOf(batchCode));
    }
};
