// Whether what comes back from a customer goes back into stock as faulty is decided by the return
// it came back on: a fault typed when it was scanned onto that return, or Return as Faulty. A
// FAULTY an earlier return left on the sold row decides nothing, and deleting a return takes its
// marks off the sold unit. Every step is done in the windows: the return record's Scan (a fault
// typed or not) and Credit, the credit note's Return to Stock and Return as Faulty, the
// returned-unit window's Repair and Restock, the returns list's Delete. After each return the
// line's counters are what the returns recorded.
#include "returns/ReturnRows.h"
#include "returns/ReturnWindowsFixture.h"
#include "returns/windows/CreditNoteWindow.h"
#include "returns/windows/ReturnDetailsWindow.h"
#include "returns/windows/ReturnWindows.h"
#include "returns/windows/ReturnsListWindow.h"
#include "support/FaultBox.h"
#include "support/ListRead.h"
#include "ui/RowSetModel.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// What becomes of one return: booked, then put back (or deleted) by one of the roads.
enum class Road { CreditThenReturnToStock, CreditThenReturnAsFaulty, RepairAndRestockThenCredit, Delete };

struct Return {
    qint64 quantity;     // of the order line of 5; a unit returns its 1
    const char* fault;   // typed in the fault box, "" for none
    Road road;
    const char* counters;  // the line's available/allocated/faulty afterwards
};

struct FaultCase {
    const char* name;
    bool orderLine;  // 5 cables of a multi-item line that holds 3, else a laptop
    QVector<Return> returns;
};

class FaultOfItsOwnReturn : public ReturnWindowsFixture, public ::testing::WithParamInterface<FaultCase> {
protected:
    ReturnRows r{rows};
    qint64 line = 0;
    QString barcode;

    void SetUp() override
    {
        ReturnWindowsFixture::SetUp();
        rows.contact("C1");
        rows.setting("Tax_Code", "T1", "20");
        ASSERT_TRUE(cache.getContacts());
        ASSERT_TRUE(cache.getTaxCodes().ok());
        const ReturnRows::Sale sale = r.sale("C1");
        if (GetParam().orderLine) {
            line = rows.stockLine({{"Category", "CABLES"}, {"Multi_Item", "TRUE"}, {"Quantity_available", 3}});
            barcode = QStringLiteral("CAB-1");
            r.sold(sale, barcode, {{"Batch_Code", line}, {"Multi_Item", "TRUE"}, {"Quantity", 5}, {"Sales_Price", "9.99"}});
        } else {
            barcode = QStringLiteral("LAP-1");
            const qint64 sold = r.sold(sale, barcode);
            line = rows.valueOf("released_items", "id", sold, "Batch_Code").toLongLong();
        }
    }
    QString told() const { return ui.messages().join(QLatin1Char('\n')); }
    qint64 countWhere(const char* table, const char* column, qint64 value)
    {
        return t->selectRaw(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(column)),
                            {value})
            ->rows[0][0]
            .toLongLong();
    }

    // A new return record with the unit scanned onto it; its number.
    qint64 scanOntoANewReturn(const Return& step)
    {
        ctx.navigator->openNewReturn();
        auto* record = windows.find<ReturnDetailsWindow>(kReturnRecordName);
        EXPECT_NE(record, nullptr);
        if (!record)
            return 0;
        ui.answerInput(barcode);
        if (GetParam().orderLine)
            ui.answerInput(QString::number(step.quantity));
        answerFault(QString::fromUtf8(step.fault));
        press(record, "cbtScan");
        const qint64 ret = record->currentReturnNum();
        EXPECT_EQ(countWhere("returned_items", "Return_No", ret), 1) << told().toStdString();
        return ret;
    }
    void credit(qint64 ret)
    {
        auto* record = windows.find<ReturnDetailsWindow>(kReturnRecordName);
        ASSERT_NE(record, nullptr);
        ui.answer(ui::Answer::No);  // no carriage
        press(record, "cbtCredit");
        ASSERT_EQ(countWhere("credits", "Return_No", ret), 1) << told().toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void fromTheCreditNote(qint64 ret, const char* action)
    {
        ctx.navigator->openCreditNote(rows.valueOf("credits", "Return_No", ret, "Credit_No").toLongLong());
        auto* note = windows.find<CreditNoteWindow>(kCreditNoteName);
        ASSERT_NE(note, nullptr);
        child<DataGrid>(note, "ItemsGrd")->selectRowIndex(0);
        child<QMenu>(note, "mnuCreditsPop")->findChild<QAction*>(QLatin1String(action))->trigger();
        EXPECT_EQ(rows.valueOf("returned_items", "Return_No", ret, "Status").toString(), "Restocked") << told().toStdString();
        windows.unload(note);
    }
    void repairAndRestock(qint64 ret)
    {
        ctx.navigator->openReturnedUnit(ret, barcode);
        QWidget* unit = windows.find(kReturnedUnitName);
        ASSERT_NE(unit, nullptr);
        ui.answer(ui::Answer::Yes);
        press(unit, "cbtRestock");
        EXPECT_EQ(rows.valueOf("returned_items", "Return_No", ret, "Status").toString(), "Restocked") << told().toStdString();
    }
    void deleteFromTheList(qint64 ret)
    {
        windows.unload(windows.find(kReturnRecordName));
        auto* list = qobject_cast<ReturnsListWindow*>(windows.open(kReturnsListName));
        ASSERT_NE(list, nullptr);
        untilListed(list);
        auto* grid = child<DataGrid>(list, "returnsListGrd");
        for (int i = 0; i < grid->rows()->rowCount(); ++i)
            if (grid->rows()->value(i, QStringLiteral("Return_No")).toLongLong() == ret)
                grid->selectRowIndex(i);
        ui.answer(ui::Answer::Yes);
        press(list, "cbtDelete");
        EXPECT_EQ(countWhere("return_s", "Return_No", ret), 0) << told().toStdString();
        windows.unload(list);
    }

    QString counters()
    {
        auto c = t->selectRaw("SELECT Quantity_available, Allocated, Faulty FROM stock_batch WHERE Batch_Code = ?", {line});
        return QStringLiteral("%1/%2/%3").arg(c->rows[0][0].toLongLong()).arg(c->rows[0][1].toLongLong()).arg(c->rows[0][2].toLongLong());
    }
    // The sold row's condition and report (the order line stays sold; a unit's row while it is
    // among the released units).
    QString soldRow()
    {
        auto s = t->selectRaw("SELECT Condition, Fault_Report, Return_No FROM released_items WHERE Barcode_No = ?", {barcode});
        if (s->isEmpty())
            return QStringLiteral("<not sold>");
        return QStringLiteral("%1, '%2', return %3")
            .arg(s->text(0, "Condition"), s->text(0, "Fault_Report"),
                 s->value(0, "Return_No").isNull() ? QStringLiteral("-") : s->text(0, "Return_No"));
    }
};

TEST_P(FaultOfItsOwnReturn, TheLineCountsWhatEachReturnRecorded)
{
    const QString asSold = soldRow();
    for (const Return& step : GetParam().returns) {
        SCOPED_TRACE(QStringLiteral("%1 back, fault '%2'").arg(step.quantity).arg(step.fault).toStdString());
        const qint64 ret = scanOntoANewReturn(step);
        ASSERT_GT(ret, 0);
        switch (step.road) {
        case Road::CreditThenReturnToStock:
            credit(ret);
            fromTheCreditNote(ret, "mnuReturnStock");
            break;
        case Road::CreditThenReturnAsFaulty:
            credit(ret);
            fromTheCreditNote(ret, "mnuFaultyStock");
            break;
        case Road::RepairAndRestockThenCredit:
            repairAndRestock(ret);
            credit(ret);
            break;
        case Road::Delete:
            deleteFromTheList(ret);
            EXPECT_EQ(soldRow(), asSold) << "the return's marks are gone with it";
            break;
        }
        EXPECT_EQ(counters(), QLatin1String(step.counters));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Returns, FaultOfItsOwnReturn,
    ::testing::Values(
        // An order line of 5 from a line with 3 available.
        FaultCase{"FaultyPartThenGoodRestFromTheCreditNote", true,
                  {{2, "FRAYED", Road::CreditThenReturnToStock, "3/0/2"},
                   {3, "", Road::CreditThenReturnToStock, "6/0/2"}}},
        FaultCase{"FaultyPartFromTheCreditNoteGoodRestRestocked", true,
                  {{2, "FRAYED", Road::CreditThenReturnToStock, "3/0/2"},
                   {3, "", Road::RepairAndRestockThenCredit, "6/0/2"}}},
        FaultCase{"FaultyPartRestockedGoodRestFromTheCreditNote", true,
                  {{2, "FRAYED", Road::RepairAndRestockThenCredit, "3/0/2"},
                   {3, "", Road::CreditThenReturnToStock, "6/0/2"}}},
        FaultCase{"GoodPartReturnedAsFaultyThenGoodRest", true,
                  {{2, "", Road::CreditThenReturnAsFaulty, "3/0/2"},
                   {3, "", Road::CreditThenReturnToStock, "6/0/2"}}},
        FaultCase{"FaultyReturnDeletedThenTheWholeLineGood", true,
                  {{5, "FRAYED", Road::Delete, "3/0/0"},
                   {5, "", Road::CreditThenReturnToStock, "8/0/0"}}},
        // A laptop, the only unit of its line.
        FaultCase{"AUnitFoundFaultyComesBackFaulty", false, {{1, "DEAD", Road::CreditThenReturnToStock, "0/0/1"}}},
        FaultCase{"AUnitFoundFaultyIsRestockedFaulty", false, {{1, "DEAD", Road::RepairAndRestockThenCredit, "0/0/1"}}},
        FaultCase{"AGoodUnitComesBackGood", false, {{1, "", Road::CreditThenReturnToStock, "1/0/0"}}},
        FaultCase{"AGoodUnitReturnedAsFaulty", false, {{1, "", Road::CreditThenReturnAsFaulty, "0/0/1"}}},
        FaultCase{"AUnitsFaultyReturnDeletedThenItComesBackGood", false,
                  {{1, "DEAD", Road::Delete, "0/0/0"}, {1, "", Road::CreditThenReturnToStock, "1/0/0"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
