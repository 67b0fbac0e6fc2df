// A barcode names one unit: a new unit is not booked in under the barcode of a unit in stock, nor
// of one that left stock and has not come back (sold, on its way back to its customer on a
// return's despatch, or released on its card with no sale), on any road that writes a new unit's
// barcode: the book-in window's Finish and Multiple Add, and the Add Model window's Add and Multi
// Add. Each refuses in words that say where the unit is, and writes nothing. A unit back in stock
// through its return is in stock, and is refused as any unit in stock is.
//
// The held unit carries the barcode the roads that make their own would make next (its line's
// code and the next unit's key), so every road meets the same barcode.
#include "goodsin/windows/BookInWindow.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "returns/rules/ReturnedUnit.h"
#include "stock/rules/AddUnits.h"
#include "stock/rules/StockLine.h"
#include "stock/windows/AddUnitWindow.h"
#include "stock/windows/StockWindows.h"
#include "stock/windows/UnitListWindow.h"
#include "support/AppFixture.h"
#include "support/BookInSteps.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <tuple>

namespace {

enum class Road { Finish, MultipleAdd, AddModel, AddModelMultiAdd };
enum class Held { InStock, Sold, GoingBack, Released, BackThroughItsReturn };

const char* nameOf(Road r)
{
    switch (r) {
    case Road::Finish: return "Finish";
    case Road::MultipleAdd: return "MultipleAdd";
    case Road::AddModel: return "AddModel";
    case Road::AddModelMultiAdd: return "AddModelMultiAdd";
    }
    return "";
}

const char* nameOf(Held h)
{
    switch (h) {
    case Held::InStock: return "InStock";
    case Held::Sold: return "Sold";
    case Held::GoingBack: return "WaitingOnItsReturnsDespatch";
    case Held::Released: return "ReleasedWithNoSale";
    case Held::BackThroughItsReturn: return "BackInStockThroughItsReturn";
    }
    return "";
}

// The key the next unit written gets, and with it the barcode a road that makes one gives it.
constexpr qint64 kNextUnit = 0x1000;

class NewUnitUnderAHeldBarcode : public AppFixture, public ::testing::WithParamInterface<std::tuple<Road, Held>> {
protected:
    qint64 line = 0;
    QString barcode;
    qint64 order = 0, returnNo = 0, despatchNo = 0;

    void SetUp() override
    {
        AppFixture::SetUp();
        registerGoodsInWindows(ctx);
        registerStockWindows(ctx);
        rows.category("LAPTOP");
        rows.insert("condition", {{"condition", "GOOD"}});
        rows.insert("grade", {{"grade", "A"}});
        rows.insert("purchase_order", {{"PO_No", 31}, {"Supplier_No", "SUP31"}});
        rows.insert("purchase_order_items", {{"PO_No", 31}, {"Category", "LAPTOP"}, {"Manufacturer", "DELL"},
                                             {"Model_No", "E6410"}, {"Unit_Price", "120.5"},
                                             {"Specification", "I5, 4GB"}});
        ctx.session.currentUser = QStringLiteral("ANN");
        ctx.session.adminUser = true;
        ctx.session.heldRights = 0xFFF;
        ctx.session.bookingInRight = true;
        line = rows.stockLine({{"Manufacturer", "DELL"}, {"Model_Name", "E6410"},
                               {"Model_Specification", "I5, 4GB"}, {"PO_No", 31}, {"Supplier", "SUP31"}});
        barcode = stock::automaticBarcode(line, kNextUnit);
        hold(std::get<1>(GetParam()));
        rows.nextKeyIs("stock_items", kNextUnit);
        ui.clear();
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ---- the unit that carries the barcode

    QVariantMap unitOfTheLine(const QVariantMap& more = {})
    {
        QVariantMap v{{"Barcode_No", barcode}, {"Manufacturer", "DELL"}, {"Model_Name", "E6410"},
                      {"Specification", "I5, 4GB"}, {"Serial_No", "SN-HELD"}, {"PO_No", 31}};
        for (auto it = more.begin(); it != more.end(); ++it)
            v.insert(it.key(), it.value());
        return v;
    }
    // Sold to OBRIEN on an order of their own.
    void sold()
    {
        rows.contact("OBRIEN");
        order = rows.insert("sales_order", {{"Customer_No", "OBRIEN"}, {"Status", "Complete"}, {"Sales_Person", "ANN"}});
        rows.releasedUnit(line, unitOfTheLine({{"Status", "Sold"}, {"Sales_Order_No", order}}));
    }
    // Sold, and booked onto a return of that sale.
    void soldAndReturned()
    {
        sold();
        returnNo = rows.insert("return_s", {{"Customer_No", "OBRIEN"}, {"Status", "Pending"}, {"Engineer", "ANN"},
                                            {"Sales_Order_No", order},
                                            {"Return_Date", QDateTime(QDate(2026, 3, 2), QTime(9, 0))}});
        ASSERT_TRUE(t->selectRaw("UPDATE released_items SET Return_No = ? WHERE Barcode_No = ?", {returnNo, barcode}).ok());
        rows.insert("returned_items", {{"Return_No", returnNo}, {"Barcode_No", barcode}, {"Customer_No", "OBRIEN"},
                                       {"Quantity", 1}, {"Batch_Code", line}});
    }
    void outcome(returns::Outcome o)
    {
        returns::OutcomeRequest r;
        r.returnNo = returnNo;
        r.barcode = barcode;
        r.outcome = o;
        r.despatchNote = true;
        auto done = returns::recordOutcome(t.db(), ctx.session, r);
        ASSERT_TRUE(done.ok()) << done.error().description.toStdString();
        despatchNo = done->despatchNo;
    }
    void hold(Held h)
    {
        switch (h) {
        case Held::InStock: rows.unit(line, unitOfTheLine()); break;
        case Held::Sold: sold(); break;
        case Held::GoingBack:
            soldAndReturned();
            outcome(returns::Outcome::ToCustomer);
            ASSERT_GT(despatchNo, 0);
            break;
        case Held::Released:
            rows.releasedUnit(line, unitOfTheLine({{"Status", "Released"}, {"Fault_Report", " - RELEASED - LOST"}}));
            break;
        case Held::BackThroughItsReturn:
            soldAndReturned();
            outcome(returns::Outcome::Restocked);
            ASSERT_EQ(rows.valueOf("stock_items", "Batch_Code", line, "Barcode_No").toString(), barcode);
            break;
        }
    }
    QString refusal(Held h) const
    {
        switch (h) {
        case Held::InStock:
        case Held::BackThroughItsReturn:
            return QStringLiteral("The barcode %1 is already in stock on line %2.").arg(barcode).arg(line);
        case Held::Sold:
            return QStringLiteral("%1 was sold on order %2 to OBRIEN: a unit that comes back is taken in through a "
                                  "return.")
                .arg(barcode)
                .arg(order);
        case Held::GoingBack:
            return QStringLiteral("%1 waits on Despatch No %2 to go back to its customer on Return No %3: a unit "
                                  "that comes back is taken in through a return.")
                .arg(barcode)
                .arg(despatchNo)
                .arg(returnNo);
        case Held::Released:
            return QStringLiteral("%1 was released from stock with no sale: the Restock on its unit card takes it "
                                  "back into stock.")
                .arg(barcode);
        }
        return {};
    }

    // What the books hold of stock: every unit in and out of stock, the lines and their counters,
    // the barcodes the program made.
    QString books()
    {
        QStringList out;
        for (const char* sql : {"SELECT id, Barcode_No, Batch_Code, Status FROM stock_items ORDER BY id",
                                "SELECT id, Barcode_No, Batch_Code, Status FROM released_items ORDER BY id",
                                "SELECT Batch_Code, Quantity_available, Allocated, Faulty FROM stock_batch ORDER BY id",
                                "SELECT COUNT(*) FROM barcode"}) {
            auto r = t->selectRaw(QLatin1String(sql));
            if (!r)
                return r.error().description;
            for (const auto& row : r->rows) {
                QStringList cells;
                for (const QVariant& v : row)
                    cells << v.toString();
                out << cells.join(QLatin1Char('|'));
            }
        }
        return out.join(QLatin1Char('\n'));
    }

    // ---- the roads

    template <class T = QWidget>
    static T* childOf(QWidget* w, const char* name)
    {
        T* c = w ? w->findChild<T*>(QLatin1String(name)) : nullptr;
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static void press(QWidget* w, const char* name)
    {
        if (auto* b = childOf<QPushButton>(w, name))
            QTest::mouseClick(b, Qt::LeftButton);
    }

    // The book-in window from the Booking In menu, filled from purchase order 31.
    QWidget* bookInWindow(const QString& serial)
    {
        navigator.bookIn(ui::Navigator::BookIn::SingleItem, Right::BookingIn);
        QWidget* w = windows.find(kBookInWindowName);
        EXPECT_NE(w, nullptr);
        if (w) {
            choosePurchaseOrder(w, QStringLiteral("31"));
            fillBookedUnit(w, serial);
        }
        return w;
    }
    // The Add Model window as the line's unit list opens it by Add Item.
    QWidget* addModelWindow()
    {
        auto l = stock::loadLine(t.db(), line);
        EXPECT_TRUE(l.ok() && l->has_value());
        if (!l.ok() || !l->has_value())
            return nullptr;
        auto* list = windows.window<UnitListWindow>(kUnitListName);
        EXPECT_TRUE(list->openLine(**l, Right::Stock).ok());
        windows.open(kUnitListName);
        press(list, "cbtAddItem");
        QWidget* w = windows.find(kAddUnitWindowName);
        EXPECT_NE(w, nullptr);
        if (w) {
            childOf<QLineEdit>(w, "txtLocation")->setText(QStringLiteral("SHELF 2"));
            childOf<QComboBox>(w, "cboCondition")->setEditText(QStringLiteral("GOOD"));
            childOf<QComboBox>(w, "cboGrade")->setEditText(QStringLiteral("A"));
        }
        return w;
    }

    // Takes the road with the barcode, scanned where the road asks for one; the window it was
    // taken in.
    QString take(Road r)
    {
        switch (r) {
        case Road::Finish: {
            QWidget* w = bookInWindow(QStringLiteral("SN-NEW"));
            ui.clear();
            ui.answerInput(barcode);
            press(w, "finCbt");
            return kBookInWindowName;
        }
        case Road::MultipleAdd: {
            QWidget* w = bookInWindow(QString());
            ui.clear();
            ui.answerInput(QStringLiteral("1"));
            press(w, "cbtMultiAdd");
            return kBookInWindowName;
        }
        case Road::AddModel: {
            QWidget* w = addModelWindow();
            if (w)
                childOf<QLineEdit>(w, "txtSerialNo")->setText(QStringLiteral("SN-NEW"));
            ui.clear();
            ui.answerInput(barcode);
            press(w, "cbtAdd");
            return kAddUnitWindowName;
        }
        case Road::AddModelMultiAdd: {
            QWidget* w = addModelWindow();
            ui.clear();
            ui.answerInput(QStringLiteral("1"));
            press(w, "cbtMultiAdd");
            return kAddUnitWindowName;
        }
        }
        return {};
    }
};

TEST_P(NewUnitUnderAHeldBarcode, IsRefusedSayingWhereTheUnitIsAndNothingIsWritten)
{
    const auto [road, held] = GetParam();
    const QString before = books();
    const QString window = take(road);
    EXPECT_EQ(ui.messages(), QStringList{refusal(held)});
    if (const auto* said = ui.lastMessage()) {
        EXPECT_EQ(said->title, "Invalid Entry");
        EXPECT_EQ(said->icon, ui::Icon::Exclamation);
    }
    EXPECT_EQ(books(), before);
    EXPECT_TRUE(windows.isLoaded(window)) << "the window stays open for the user to put right";
}

INSTANTIATE_TEST_SUITE_P(
    Roads, NewUnitUnderAHeldBarcode,
    ::testing::Combine(::testing::Values(Road::Finish, Road::MultipleAdd, Road::AddModel, Road::AddModelMultiAdd),
                       ::testing::Values(Held::InStock, Held::Sold, Held::GoingBack, Held::Released,
                                         Held::BackThroughItsReturn)),
    [](const auto& info) {
        return std::string(nameOf(std::get<0>(info.param))) + "_" + nameOf(std::get<1>(info.param));
    });

}  // namespace
