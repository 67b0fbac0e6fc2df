// Every unit that goes into stock lands on a line the stock lists show and the recount counts:
// one table of the line a unit belongs to (kept, removed by an administrator, gone, with no
// status, flagged multi-item with a blank at the end of the flag) against every road that puts a
// unit on a line, each taken through its window. The roads that put a sold unit back: the unit
// card's Restock, the credit note's Return to Stock and Return as Faulty, the returned-unit
// window's Repair and Restock, and the credit note's Complete, which moves no unit of a return's
// credit. The roads that add units: the add-unit window's Add and Multi Add (opened from the
// card's Add Same Model), the book-in window's Finish and Multiple Add.
//
// The line L is ACME X200 "I5, 8GB" of purchase order 7. Where the unit lands is checked by the
// stock window's own list rule (the list an administrator sees in LAPTOP) and by a recount, which
// must find the counters the roads stored.
#include "goodsin/rules/StockLineActions.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "returns/ReturnRows.h"
#include "returns/windows/CreditNoteWindow.h"
#include "returns/windows/ReturnDetailsWindow.h"
#include "returns/windows/ReturnWindows.h"
#include "stock/rules/AddUnits.h"
#include "stock/rules/StockBrowser.h"
#include "stock/rules/StockCounters.h"
#include "stock/windows/StockWindows.h"
#include "stock/windows/UnitCard.h"
#include "support/AppFixture.h"
#include "support/BookInSteps.h"
#include "support/Child.h"
#include "support/FaultBox.h"
#include "ui/RowSetModel.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

using stock::LineKind;

enum class Kind { Kept, Removed, Gone, StatusNull, FlagWithBlank };
enum class Road {
    CardRestock,
    CreditReturnToStock,
    CreditReturnAsFaulty,
    CreditComplete,
    RepairAndRestock,
    Add,
    MultiAdd,
    Finish,
    MultipleAdd
};

// Where the units a road sends end up.
enum class Lands {
    OnL,          // on the line L itself
    OnALineOfUnits,  // all on one other line, a line of units of the model
    Refused,      // nowhere: the road says why and writes nothing
    Unmoved,      // the unit stays sold: the road moves no unit
};

struct LineCase {
    const char* name;
    Kind kind;
    Lands putBack;     // the card's Restock, the credit note's two, Repair and Restock
    Lands added;       // Add
    Lands more;        // Multi Add, Finish, Multiple Add
    LineKind said;     // what Add says the line is, when it refuses
};

struct RoadCase {
    const char* name;
    Road road;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.name; }

using Param = std::tuple<LineCase, RoadCase>;

const LineCase kLines[] = {
    {"Kept", Kind::Kept, Lands::OnL, Lands::OnL, Lands::OnL, LineKind::OfUnits},
    {"Removed", Kind::Removed, Lands::OnALineOfUnits, Lands::Refused, Lands::OnALineOfUnits, LineKind::Removed},
    {"Gone", Kind::Gone, Lands::Refused, Lands::Refused, Lands::OnALineOfUnits, LineKind::Gone},
    {"StatusNull", Kind::StatusNull, Lands::OnL, Lands::OnL, Lands::OnL, LineKind::OfUnits},
    {"FlagWithBlank", Kind::FlagWithBlank, Lands::OnALineOfUnits, Lands::Refused, Lands::OnALineOfUnits,
     LineKind::CountedByQuantity},
};

const RoadCase kRoads[] = {
    {"CardRestock", Road::CardRestock},
    {"CreditReturnToStock", Road::CreditReturnToStock},
    {"CreditReturnAsFaulty", Road::CreditReturnAsFaulty},
    {"CreditComplete", Road::CreditComplete},
    {"RepairAndRestock", Road::RepairAndRestock},
    {"Add", Road::Add},
    {"MultiAdd", Road::MultiAdd},
    {"Finish", Road::Finish},
    {"MultipleAdd", Road::MultipleAdd},
};

bool putsBack(Road r) { return r <= Road::RepairAndRestock; }

const QString kUnit = QStringLiteral("U-1");

class UnitsOnAShownLine : public AppFixture, public ::testing::WithParamInterface<Param> {
protected:
    ReturnRows r{rows};
    qint64 line = 0;             // L
    QString lineBefore;          // L's status and counters before the road
    qint64 unitsBefore = 0;
    qint64 ret = 0;              // the return U-1 came back on

    const LineCase& lineCase() const { return std::get<0>(GetParam()); }
    Road road() const { return std::get<1>(GetParam()).road; }
    Kind kind() const { return lineCase().kind; }
    Lands expected() const
    {
        if (road() == Road::CreditComplete)
            return Lands::Unmoved;
        if (putsBack(road()))
            return lineCase().putBack;
        return road() == Road::Add ? lineCase().added : lineCase().more;
    }

    void SetUp() override
    {
        AppFixture::SetUp();
        registerStockWindows(ctx);
        registerGoodsInWindows(ctx);
        registerReturnWindows(ctx);
        rows.category("LAPTOP");
        cache.getStockCategories();
        rows.insert("condition", {{"condition", "GOOD"}});
        rows.insert("grade", {{"grade", "A"}});
        cache.gradeList = QStringList{"A"};
        cache.conditionList = QStringList{"GOOD"};
        ctx.session.currentUser = QStringLiteral("BOSS");
        ctx.session.adminUser = true;
        ctx.session.bookingInRight = true;
        ctx.session.heldRights = int(Right::Returns) | int(Right::Credits);
        rows.contact("C1");
        rows.setting("Tax_Code", "T1", "20");
        ASSERT_TRUE(cache.getContacts());
        ASSERT_TRUE(cache.getTaxCodes().ok());
        rows.insert("purchase_order", {{"PO_No", 7}, {"Supplier_No", "SUP7"}});
        rows.insert("purchase_order_items", {{"PO_No", 7}, {"Category", "LAPTOP"}, {"Manufacturer", "ACME"},
                                             {"Model_No", "X200"}, {"Unit_Price", "300"},
                                             {"Specification", "I5, 8GB"}, {"Quantity", 10}});
        cache.getPONums();

        QVariantMap values{{"Category", "LAPTOP"}, {"Manufacturer", "ACME"}, {"Model_Name", "X200"},
                           {"Model_Specification", "I5, 8GB"}, {"PO_No", 7}};
        if (kind() == Kind::StatusNull)
            values.insert("Status", QVariant());
        if (kind() == Kind::FlagWithBlank) {
            values.insert("Multi_Item", "TRUE ");
            values.insert("Quantity_available", 10);
        }
        line = rows.stockLine(values);
        const QVariantMap unit{{"Barcode_No", kUnit},  {"Category", "LAPTOP"},    {"Manufacturer", "ACME"},
                               {"Model_Name", "X200"}, {"Specification", "I5, 8GB"}, {"PO_No", 7},
                               {"Condition", "GOOD"},  {"Fault_Report", ""}};
        if (putsBack(road())) {
            // U-1 was sold; its line is left without units.
            const ReturnRows::Sale sale = r.sale("C1");
            r.sold(sale, kUnit, ReturnRows::merged(unit, {{"Batch_Code", line}}));
            r.billed(sale, kUnit, "100.00");
        } else {
            rows.unit(line, unit);
            ASSERT_TRUE(counters::checkItemQty(t.db(), line).ok());
        }
        if (kind() == Kind::Removed) {
            auto removed = goodsin::removeLine(t.db(), ctx.session, line, line);
            ASSERT_TRUE(removed.ok());
            ASSERT_EQ(int(*removed), int(goodsin::LineChange::Done));
        }
        // A line gone before the unit comes back; on the add roads it goes while the window is open.
        if (kind() == Kind::Gone && putsBack(road()))
            deleteTheLine();
        // On the add roads a gone line goes while the road is taken.
        lineBefore = kind() == Kind::Gone ? QStringLiteral("<no line>") : lineState();
        unitsBefore = rows.count("stock_items");
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void deleteTheLine() { EXPECT_TRUE(t->selectRaw("DELETE FROM stock_batch WHERE Batch_Code = ?", {line}).ok()); }
    QString told() const { return ui.messages().join(QStringLiteral(" | ")); }
    static void click(QWidget* w, const char* name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }

    // L's status and counters as "status a/b/c".
    QString lineState()
    {
        auto s = t->selectRaw("SELECT Status FROM stock_batch WHERE Batch_Code = ?", {line});
        if (!s.ok() || s->isEmpty())
            return QStringLiteral("<no line>");
        return (s->rows[0][0].isNull() ? QStringLiteral("<null>") : s->rows[0][0].toString()) + QLatin1Char(' ') +
               countersOf(t.db(), line);
    }
    QString returnedStatus()
    {
        auto s = t->selectRaw("SELECT Status FROM returned_items WHERE Return_No = ?", {ret});
        return s.ok() && !s->isEmpty() ? s->rows[0][0].toString().trimmed() : QStringLiteral("<none>");
    }

    // ---- the roads that put U-1 back

    void cardRestock()
    {
        ASSERT_TRUE(openUnitCard(ctx, kUnit, true, Right::Stock).ok());
        QWidget* card = windows.find(kUnitCardName);
        ASSERT_NE(card, nullptr);
        ASSERT_EQ(child<QPushButton>(card, "cbtRelease")->text(), "Restock");
        ui.answer(ui::Answer::Yes);
        click(card, "cbtRelease");
    }
    // U-1 scanned onto a new return record with no fault typed.
    void scanOntoANewReturn()
    {
        ctx.navigator->openNewReturn();
        auto* record = windows.find<ReturnDetailsWindow>(kReturnRecordName);
        ASSERT_NE(record, nullptr);
        ui.answerInput(kUnit);
        answerFault(QString());
        click(record, "cbtScan");
        ret = record->currentReturnNum();
        ASSERT_EQ(returnedStatus(), "") << told().toStdString();
    }
    // The return record's Credit (no carriage), then the credit note it raised, its line selected.
    QWidget* creditNote()
    {
        auto* record = windows.find<ReturnDetailsWindow>(kReturnRecordName);
        EXPECT_NE(record, nullptr);
        if (!record)
            return nullptr;
        ui.answer(ui::Answer::No);
        click(record, "cbtCredit");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const qint64 creditNo = rows.valueOf("credits", "Return_No", ret, "Credit_No").toLongLong();
        EXPECT_GT(creditNo, 0) << told().toStdString();
        ctx.navigator->openCreditNote(creditNo);
        auto* note = windows.find<CreditNoteWindow>(kCreditNoteName);
        EXPECT_NE(note, nullptr);
        if (note)
            child<DataGrid>(note, "ItemsGrd")->selectRowIndex(0);
        return note;
    }
    void fromTheCreditNote(const char* action)
    {
        QWidget* note = creditNote();
        ASSERT_NE(note, nullptr);
        ui.clear();
        child<QMenu>(note, "mnuCreditsPop")->findChild<QAction*>(QLatin1String(action))->trigger();
    }
    void creditComplete()
    {
        QWidget* note = creditNote();
        ASSERT_NE(note, nullptr);
        ui.clear();
        click(note, "cbtComplete");
    }
    void repairAndRestock()
    {
        ctx.navigator->openReturnedUnit(ret, kUnit);
        QWidget* unit = windows.find(kReturnedUnitName);
        ASSERT_NE(unit, nullptr);
        ui.clear();
        ui.answer(ui::Answer::Yes);
        click(unit, "cbtRestock");
    }

    // ---- the roads that add units

    // U-1's card, then Add Same Model: the add-unit window on L, its unit's boxes filled.
    QWidget* addSameModel()
    {
        EXPECT_TRUE(openUnitCard(ctx, kUnit, false, Right::Stock).ok());
        QWidget* card = windows.find(kUnitCardName);
        EXPECT_NE(card, nullptr);
        if (!card)
            return nullptr;
        click(card, "cbtAddSame");
        QWidget* w = windows.find(kAddUnitWindowName);
        EXPECT_NE(w, nullptr);
        if (w) {
            child<QLineEdit>(w, "txtSerialNo")->setText(QStringLiteral("SN-9"));
            child<QLineEdit>(w, "txtLocation")->setText(QStringLiteral("SHELF 2"));
            child<QComboBox>(w, "cboCondition")->setEditText(QStringLiteral("GOOD"));
            child<QComboBox>(w, "cboGrade")->setEditText(QStringLiteral("A"));
        }
        if (kind() == Kind::Gone)
            deleteTheLine();
        return w;
    }
    void add()
    {
        QWidget* w = addSameModel();
        ASSERT_NE(w, nullptr);
        if (expected() != Lands::Refused)
            ui.answerInput(QString());  // the automatic barcode
        click(w, "cbtAdd");
    }
    // Multi Add of 2, twice from the same card: the second run joins the line the first one used.
    void multiAddTwice()
    {
        for (int run = 0; run < 2; ++run) {
            QWidget* w = addSameModel();
            ASSERT_NE(w, nullptr);
            ui.answerInput(QStringLiteral("2"));
            click(w, "cbtMultiAdd");
            ASSERT_EQ(told(), "");
            ASSERT_FALSE(windows.isLoaded(kAddUnitWindowName));
            windows.unloadAll();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    void bookIn(const char* button, int units)
    {
        if (kind() == Kind::Gone)
            deleteTheLine();
        navigator.bookIn(ui::Navigator::BookIn::SingleItem, Right::BookingIn);
        QWidget* w = windows.find(kBookInWindowName);
        ASSERT_NE(w, nullptr);
        choosePurchaseOrder(w, QStringLiteral("7"));
        ASSERT_EQ(child<QComboBox>(w, "modelTxt")->currentText(), "X200");
        fillBookedUnit(w, QStringLiteral("SN-9"));
        ui.answerInput(units == 1 ? QString() : QString::number(units));
        click(w, button);
        EXPECT_FALSE(windows.isLoaded(kBookInWindowName)) << told().toStdString();
    }

    void takeTheRoad()
    {
        switch (road()) {
        case Road::CardRestock: cardRestock(); break;
        case Road::CreditReturnToStock: scanOntoANewReturn(); fromTheCreditNote("mnuReturnStock"); break;
        case Road::CreditReturnAsFaulty: scanOntoANewReturn(); fromTheCreditNote("mnuFaultyStock"); break;
        case Road::CreditComplete: scanOntoANewReturn(); creditComplete(); break;
        case Road::RepairAndRestock: scanOntoANewReturn(); repairAndRestock(); break;
        case Road::Add: add(); break;
        case Road::MultiAdd: multiAddTwice(); break;
        case Road::Finish: bookIn("finCbt", 1); break;
        case Road::MultipleAdd: bookIn("cbtMultiAdd", 3); break;
        }
    }

    // How many units the road sends, and the counters of the line they land on.
    int unitsSent() const
    {
        switch (road()) {
        case Road::MultiAdd: return 4;
        case Road::MultipleAdd: return 3;
        default: return 1;
        }
    }
    QString countersLandedOn(bool onL) const
    {
        if (road() == Road::CreditReturnAsFaulty)
            return QStringLiteral("0/0/1");
        // On L an added unit joins U-1.
        const int there = unitsSent() + (onL && !putsBack(road()) ? 1 : 0);
        return QStringLiteral("%1/0/0").arg(there);
    }

    // The refusal the road says when it writes nothing.
    QString refusal() const
    {
        switch (road()) {
        case Road::Add: return stock::notALineOfUnitsMessage(line, lineCase().said);
        case Road::CreditReturnToStock: return QStringLiteral("This Stock Batch was not found in the database!");
        case Road::CreditReturnAsFaulty: return QStringLiteral("This Stock Batch was not found in the database");
        default:
            return QStringLiteral("Line %1 of U-1 no longer exists, so the unit cannot go back into stock on it.")
                .arg(line);
        }
    }

    // The line is in the list the stock window shows this administrator in LAPTOP, and a recount
    // finds the counters the roads stored there.
    void expectListedAndCounted(qint64 onto, const QString& counters)
    {
        auto listed = stock::loadListLine(t.db(), stock::chooseList(ctx.session, ctx.pick, false),
                                          QStringLiteral("LAPTOP"), onto);
        ASSERT_TRUE(listed.ok());
        EXPECT_TRUE(listed->has_value()) << "line " << onto << " is not in the stock window's list";
        EXPECT_EQ(countersOf(t.db(), onto), counters) << "as stored";
        ASSERT_TRUE(counters::checkItemQty(t.db(), onto).ok());
        EXPECT_EQ(countersOf(t.db(), onto), counters) << "as recounted";
    }
    // The lines the units the road sent are on: every unit in stock on the put-back roads, every
    // one but U-1 on the add roads.
    QList<qint64> linesOfNewUnits()
    {
        auto q = putsBack(road())
                     ? t->selectRaw("SELECT DISTINCT Batch_Code FROM stock_items ORDER BY Batch_Code")
                     : t->selectRaw("SELECT DISTINCT Batch_Code FROM stock_items WHERE Barcode_No <> ? ORDER BY Batch_Code",
                                    {kUnit});
        QList<qint64> lines;
        if (q.ok())
            for (const auto& row : q->rows)
                lines << row[0].toLongLong();
        return lines;
    }
    bool stillSold()
    {
        auto q = t->selectRaw("SELECT COUNT(*) FROM released_items WHERE Barcode_No = ?", {kUnit});
        return q.ok() && q->rows[0][0].toLongLong() == 1;
    }
};

TEST_P(UnitsOnAShownLine, TheUnitLandsOnALineTheListsShowAndCount)
{
    takeTheRoad();
    if (HasFatalFailure())
        return;
    switch (expected()) {
    case Lands::OnL: {
        EXPECT_EQ(rows.count("stock_items"), unitsBefore + unitsSent()) << told().toStdString();
        EXPECT_EQ(linesOfNewUnits(), QList<qint64>{line});
        expectListedAndCounted(line, countersLandedOn(true));
        break;
    }
    case Lands::OnALineOfUnits: {
        EXPECT_EQ(rows.count("stock_items"), unitsBefore + unitsSent()) << told().toStdString();
        const QList<qint64> onto = linesOfNewUnits();
        ASSERT_EQ(onto.size(), 1) << "the units are not all on one line";
        ASSERT_NE(onto.first(), line);
        expectListedAndCounted(onto.first(), countersLandedOn(false));
        EXPECT_EQ(lineState(), lineBefore) << "L stays as it was";
        break;
    }
    case Lands::Refused:
        EXPECT_TRUE(ui.messages().contains(refusal())) << told().toStdString();
        EXPECT_EQ(rows.count("stock_items"), unitsBefore);
        if (putsBack(road())) {
            EXPECT_TRUE(stillSold()) << "U-1 stays sold";
            if (ret) {
                EXPECT_EQ(returnedStatus(), "") << "nothing is recorded on the return";
            }
        }
        break;
    case Lands::Unmoved:
        EXPECT_EQ(rows.count("stock_items"), unitsBefore) << told().toStdString();
        EXPECT_TRUE(stillSold());
        EXPECT_EQ(lineState(), lineBefore);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(LinesAndRoads, UnitsOnAShownLine,
                         ::testing::Combine(::testing::ValuesIn(kLines), ::testing::ValuesIn(kRoads)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
