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
//
// A quantity returned of an order line of a multi-item line lands the same way, on a multi-item
// line the lists show: a second table of that line (kept, removed with no other line of its model,
// removed beside a shown line of its model, gone) against the roads that take a quantity back or
// send it on: the credit note's Return to Stock and Return as Faulty, the returned-unit window's
// Repair and Restock, and its Send to Supplier of part of the order line and of all of it.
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
#include <optional>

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

// The office the put-back roads are taken in, through their windows: an administrator who may book
// in and holds the Returns and Credits rights, customer C1 and VAT code T1.
class PutBackRoads : public AppFixture {
protected:
    ReturnRows r{rows};
    qint64 ret = 0;  // the return what comes back is booked on

    void SetUp() override
    {
        AppFixture::SetUp();
        registerStockWindows(ctx);
        registerGoodsInWindows(ctx);
        registerReturnWindows(ctx);
        ctx.session.currentUser = QStringLiteral("BOSS");
        ctx.session.adminUser = true;
        ctx.session.bookingInRight = true;
        ctx.session.heldRights = int(Right::Returns) | int(Right::Credits);
        rows.contact("C1");
        rows.setting("Tax_Code", "T1", "20");
        ASSERT_TRUE(cache.getContacts());
        ASSERT_TRUE(cache.getTaxCodes().ok());
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString told() const { return ui.messages().join(QStringLiteral(" | ")); }
    static void click(QWidget* w, const char* name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }

    // A line's status and counters as "status a/b/c".
    QString lineState(qint64 line)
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

    // `barcode` scanned onto a new return with no fault typed; an order line of a multi-item line
    // with `quantity` typed as the quantity returned.
    void scanOntoANewReturn(const QString& barcode, const std::optional<QString>& quantity = std::nullopt)
    {
        ctx.navigator->openNewReturn();
        auto* record = windows.find<ReturnDetailsWindow>(kReturnRecordName);
        ASSERT_NE(record, nullptr);
        ui.answerInput(barcode);
        if (quantity)
            ui.answerInput(*quantity);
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
    // The returned-unit window of `barcode` on the return, its `button` clicked and confirmed.
    void fromTheReturnedUnit(const QString& barcode, const char* button)
    {
        ctx.navigator->openReturnedUnit(ret, barcode);
        QWidget* unit = windows.find(kReturnedUnitName);
        ASSERT_NE(unit, nullptr);
        ui.clear();
        ui.answer(ui::Answer::Yes);
        click(unit, button);
    }
    // The line is in the list the stock window shows this administrator in `category`.
    void expectListed(const QString& category, qint64 line)
    {
        auto listed = stock::loadListLine(t.db(), stock::chooseList(ctx.session, ctx.pick, false), category, line);
        ASSERT_TRUE(listed.ok());
        EXPECT_TRUE(listed->has_value()) << "line " << line << " is not in the stock window's list";
    }
};

class UnitsOnAShownLine : public PutBackRoads, public ::testing::WithParamInterface<Param> {
protected:
    qint64 line = 0;             // L
    QString lineBefore;          // L's status and counters before the road
    qint64 unitsBefore = 0;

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
        PutBackRoads::SetUp();
        if (HasFatalFailure())
            return;
        rows.category("LAPTOP");
        cache.getStockCategories();
        rows.insert("condition", {{"condition", "GOOD"}});
        rows.insert("grade", {{"grade", "A"}});
        cache.gradeList = QStringList{"A"};
        cache.conditionList = QStringList{"GOOD"};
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

    void deleteTheLine() { EXPECT_TRUE(t->selectRaw("DELETE FROM stock_batch WHERE Batch_Code = ?", {line}).ok()); }
    // L's status and counters as "status a/b/c".
    QString lineState() { return PutBackRoads::lineState(line); }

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
    void creditComplete()
    {
        QWidget* note = creditNote();
        ASSERT_NE(note, nullptr);
        ui.clear();
        click(note, "cbtComplete");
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
        case Road::CreditReturnToStock: scanOntoANewReturn(kUnit); fromTheCreditNote("mnuReturnStock"); break;
        case Road::CreditReturnAsFaulty: scanOntoANewReturn(kUnit); fromTheCreditNote("mnuFaultyStock"); break;
        case Road::CreditComplete: scanOntoANewReturn(kUnit); creditComplete(); break;
        case Road::RepairAndRestock: scanOntoANewReturn(kUnit); fromTheReturnedUnit(kUnit, "cbtRestock"); break;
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
        expectListed(QStringLiteral("LAPTOP"), onto);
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

// ---------------------------------------------------------------- a quantity of an order line

enum class QtyKind { Kept, Removed, RemovedBesideAShownLine, Gone };
enum class QtyRoad {
    CreditReturnToStock,
    CreditReturnAsFaulty,
    RepairAndRestock,
    SendPartToSupplier,
    SendWholeLineToSupplier
};

struct QtyLineCase {
    const char* name;
    QtyKind kind;
};
struct QtyRoadCase {
    const char* name;
    QtyRoad road;
};

void PrintTo(const QtyLineCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const QtyRoadCase& c, std::ostream* os) { *os << c.name; }

const QtyLineCase kQuantityLines[] = {
    {"Kept", QtyKind::Kept},
    {"Removed", QtyKind::Removed},
    {"RemovedBesideAShownLine", QtyKind::RemovedBesideAShownLine},
    {"Gone", QtyKind::Gone},
};

const QtyRoadCase kQuantityRoads[] = {
    {"CreditReturnToStock", QtyRoad::CreditReturnToStock},
    {"CreditReturnAsFaulty", QtyRoad::CreditReturnAsFaulty},
    {"RepairAndRestock", QtyRoad::RepairAndRestock},
    {"SendPartToSupplier", QtyRoad::SendPartToSupplier},
    {"SendWholeLineToSupplier", QtyRoad::SendWholeLineToSupplier},
};

const QString kOrderLine = QStringLiteral("CAB-1");

// The cable line M, LINKIT USB-C "1M " (a blank left at the end by an earlier version) of purchase
// order 7, multi-item with 5 available; 3 of it sold on the order line CAB-1, of which the customer
// returns 2 (all 3 where the whole line goes to the supplier). Beside it the cable line of the same
// model on purchase order 8, with 9 available, made first; and, where the case says so, the shown
// line N of M's model and order, its specification stored as "1m", with 4 available.
class QuantitiesOnAShownLine : public PutBackRoads,
                               public ::testing::WithParamInterface<std::tuple<QtyLineCase, QtyRoadCase>> {
protected:
    qint64 otherOrder = 0;
    qint64 lineM = 0;
    qint64 lineN = 0;
    qint64 linesBefore = 0;
    qint64 lastLineBefore = 0;  // the newest line's id before the road

    QtyKind kind() const { return std::get<0>(GetParam()).kind; }
    QtyRoad road() const { return std::get<1>(GetParam()).road; }
    bool toSupplier() const { return road() >= QtyRoad::SendPartToSupplier; }
    qint64 returned() const { return road() == QtyRoad::SendWholeLineToSupplier ? 3 : 2; }

    static QVariantMap cable(const QVariantMap& values)
    {
        return ReturnRows::merged({{"Category", "CABLES"},
                                   {"Sub_Category", "USB"},
                                   {"Manufacturer", "LINKIT"},
                                   {"Model_Name", "USB-C"},
                                   {"Model_Specification", "1M"},
                                   {"Part_Number", "LK-1M"},
                                   {"Stock_Code", "CAB1M"},
                                   {"Supplier", "SUP7"},
                                   {"Cost_Price", "2.50"},
                                   {"Sales_Price", "6.00"},
                                   {"PO_No", 7},
                                   {"Multi_Item", "TRUE"}},
                                  values);
    }

    void SetUp() override
    {
        PutBackRoads::SetUp();
        if (HasFatalFailure())
            return;
        rows.category("CABLES");
        cache.getStockCategories();
        otherOrder = rows.stockLine(cable({{"PO_No", 8}, {"Quantity_available", 9}}));
        lineM = rows.stockLine(cable({{"Model_Specification", "1M "}, {"Quantity_available", 5}}));
        const ReturnRows::Sale sale = r.sale("C1");
        r.sold(sale, kOrderLine,
               {{"Batch_Code", lineM}, {"Category", "CABLES"}, {"Manufacturer", "LINKIT"}, {"Model_Name", "USB-C"},
                {"Specification", "1M"}, {"PO_No", 7}, {"Multi_Item", "TRUE"}, {"Quantity", 3},
                {"Sales_Price", "6.00"}, {"Unit_Price", "2.50"}});
        r.billed(sale, kOrderLine, "6.00", 3);
        if (kind() == QtyKind::Removed || kind() == QtyKind::RemovedBesideAShownLine) {
            auto removed = goodsin::removeLine(t.db(), ctx.session, lineM, lineM);
            ASSERT_TRUE(removed.ok());
            ASSERT_EQ(int(*removed), int(goodsin::LineChange::Done));
        }
        if (kind() == QtyKind::RemovedBesideAShownLine)
            lineN = rows.stockLine(cable({{"Model_Specification", "1m"}, {"Quantity_available", 4}}));
        if (kind() == QtyKind::Gone) {
            EXPECT_TRUE(t->selectRaw("DELETE FROM stock_batch WHERE Batch_Code = ?", {lineM}).ok());
        }
        linesBefore = rows.count("stock_batch");
        auto last = t->selectRaw("SELECT MAX(id) FROM stock_batch");
        ASSERT_TRUE(last.ok());
        lastLineBefore = last->rows[0][0].toLongLong();
    }

    void takeTheRoad()
    {
        scanOntoANewReturn(kOrderLine, QString::number(returned()));
        if (HasFatalFailure())
            return;
        switch (road()) {
        case QtyRoad::CreditReturnToStock: fromTheCreditNote("mnuReturnStock"); break;
        case QtyRoad::CreditReturnAsFaulty: fromTheCreditNote("mnuFaultyStock"); break;
        case QtyRoad::RepairAndRestock: fromTheReturnedUnit(kOrderLine, "cbtRestock"); break;
        case QtyRoad::SendPartToSupplier:
        case QtyRoad::SendWholeLineToSupplier: fromTheReturnedUnit(kOrderLine, "cbtSupplier"); break;
        }
    }

    // The counters of the line the quantity lands on: what it held, and the quantity where a road
    // puts it back (a road to the supplier counts nothing back).
    QString countersLandedOn() const
    {
        const qint64 held = kind() == QtyKind::Kept ? 5 : kind() == QtyKind::RemovedBesideAShownLine ? 4 : 0;
        if (toSupplier())
            return QStringLiteral("%1/0/0").arg(held);
        if (road() == QtyRoad::CreditReturnAsFaulty)
            return QStringLiteral("%1/0/%2").arg(held).arg(returned());
        return QStringLiteral("%1/0/0").arg(held + returned());
    }
    QString refusal() const
    {
        switch (road()) {
        case QtyRoad::CreditReturnToStock: return QStringLiteral("This Stock Batch was not found in the database!");
        case QtyRoad::CreditReturnAsFaulty: return QStringLiteral("This Stock Batch was not found in the database");
        default:
            return QStringLiteral("Line %1 of CAB-1 no longer exists, so the %2 returned cannot go back into stock on it.")
                .arg(lineM)
                .arg(returned());
        }
    }
    QList<qint64> linesMade()
    {
        auto q = t->selectRaw("SELECT Batch_Code FROM stock_batch WHERE id > ? ORDER BY id", {lastLineBefore});
        QList<qint64> made;
        if (q.ok())
            for (const auto& row : q->rows)
                made << row[0].toLongLong();
        return made;
    }
    // What a line made for the quantity took from M: its texts (the keys trimmed), prices, order
    // and flag, as a new line.
    QString madeAs(qint64 line)
    {
        auto q = t->selectRaw("SELECT Category, Sub_Category, Manufacturer, Model_Name, Model_Specification, "
                              "Part_Number, Stock_Code, Supplier, Cost_Price, Sales_Price, PO_No, Multi_Item, Status "
                              "FROM stock_batch WHERE Batch_Code = ?",
                              {line});
        if (!q.ok() || q->isEmpty())
            return QStringLiteral("<no line>");
        QStringList v;
        for (int c = 0; c < q->rows[0].size(); ++c) {
            const QVariant& x = q->rows[0][c];
            v << ((c == 8 || c == 9) ? Money::fromVariant(x).toString2() : x.toString());
        }
        return v.join(QLatin1Char('|'));
    }
    qint64 releasedRows()
    {
        auto q = t->selectRaw("SELECT COUNT(*) FROM released_items WHERE Barcode_No = ?", {kOrderLine});
        return q.ok() ? q->rows[0][0].toLongLong() : -1;
    }
};

TEST_P(QuantitiesOnAShownLine, TheQuantityLandsOnAMultiItemLineTheListsShow)
{
    takeTheRoad();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(countersOf(t.db(), otherOrder), "9/0/0") << "the line of another purchase order takes nothing";

    if (kind() == QtyKind::Gone) {
        EXPECT_TRUE(ui.messages().contains(refusal())) << told().toStdString();
        EXPECT_EQ(rows.count("stock_batch"), linesBefore) << "no line is made";
        EXPECT_EQ(rows.count("stock_items"), 0) << "no stock row is written";
        EXPECT_EQ(releasedRows(), 1) << "the order line stays sold";
        EXPECT_EQ(returnedStatus(), "") << "nothing is recorded on the return";
        return;
    }

    qint64 onto = kind() == QtyKind::Kept ? lineM : lineN;
    if (kind() == QtyKind::Removed) {
        const QList<qint64> made = linesMade();
        ASSERT_EQ(made.size(), 1) << "one line is made for the quantity; " << told().toStdString();
        onto = made.first();
        EXPECT_EQ(madeAs(onto), "CABLES|USB|LINKIT|USB-C|1M|LK-1M|CAB1M|SUP7|2.50|6.00|7|TRUE|Pending");
    } else {
        EXPECT_EQ(rows.count("stock_batch"), linesBefore) << "no line is made";
    }
    EXPECT_EQ(countersOf(t.db(), onto), countersLandedOn()) << told().toStdString();
    expectListed(QStringLiteral("CABLES"), onto);
    EXPECT_EQ(returnedStatus(), toSupplier() ? "Returned to Supplier" : "Restocked");
    if (kind() != QtyKind::Kept) {
        EXPECT_EQ(lineState(lineM), "Deleted 5/0/0") << "M stays removed, with what it held when it was removed";
    }

    // What goes to the supplier is a stock row of its own, on the line the quantity lands on.
    auto inStock = t->selectRaw("SELECT Batch_Code, Quantity, Location FROM stock_items");
    ASSERT_TRUE(inStock.ok());
    if (!toSupplier()) {
        EXPECT_TRUE(inStock->isEmpty());
        return;
    }
    ASSERT_EQ(inStock->size(), 1);
    EXPECT_EQ(inStock->value(0, "Batch_Code").toLongLong(), onto);
    EXPECT_EQ(inStock->value(0, "Quantity").toLongLong(), returned());
    EXPECT_EQ(inStock->text(0, "Location"), "SUPPLIER");
}

INSTANTIATE_TEST_SUITE_P(QuantitiesAndRoads, QuantitiesOnAShownLine,
                         ::testing::Combine(::testing::ValuesIn(kQuantityLines), ::testing::ValuesIn(kQuantityRoads)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
