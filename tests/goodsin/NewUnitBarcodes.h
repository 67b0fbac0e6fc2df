#pragma once

// The books and the roads of the tests of a new unit's barcode: a line of DELL E6410 units on
// purchase order 31, a unit or an order line that carries a barcode in one of the states that hold
// it, and the roads that write a new unit: the book-in window's Finish (also for the sales order
// being picked) and Multiple Add, and the Add Model window's Add and Multi Add, each taken through
// its window as a user takes it.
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

namespace newunitbarcode {

enum class Road { Finish, FinishForTheOpenOrder, MultipleAdd, AddModel, AddModelMultiAdd };
enum class Held { InStock, Sold, GoingBack, Released, BackThroughItsReturn, OrderLineOnItsOrder, OrderLineSold };

inline const char* nameOf(Road r)
{
    switch (r) {
    case Road::Finish: return "Finish";
    case Road::FinishForTheOpenOrder: return "FinishForTheOpenOrder";
    case Road::MultipleAdd: return "MultipleAdd";
    case Road::AddModel: return "AddModel";
    case Road::AddModelMultiAdd: return "AddModelMultiAdd";
    }
    return "";
}

inline const char* nameOf(Held h)
{
    switch (h) {
    case Held::InStock: return "InStock";
    case Held::Sold: return "Sold";
    case Held::GoingBack: return "WaitingOnItsReturnsDespatch";
    case Held::Released: return "ReleasedWithNoSale";
    case Held::BackThroughItsReturn: return "BackInStockThroughItsReturn";
    case Held::OrderLineOnItsOrder: return "OrderLineOfAMultiItemLineOnItsOrder";
    case Held::OrderLineSold: return "OrderLineOfAMultiItemLineSold";
    }
    return "";
}

inline void PrintTo(Road r, std::ostream* os) { *os << nameOf(r); }
inline void PrintTo(Held h, std::ostream* os) { *os << nameOf(h); }

// The key the next unit written gets, and with it the barcode a road that makes one gives it.
constexpr qint64 kNextUnit = 0x1000;

class NewUnitBarcodes : public AppFixture {
protected:
    qint64 line = 0;
    // The barcode held: by default the one the roads that make their own would give the next unit.
    QString barcode;
    qint64 order = 0, returnNo = 0, despatchNo = 0;
    qint64 multiItemLine = 0;  // the line of the order line that holds the barcode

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
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Once the books are made: the next unit written is kNextUnit, and nothing has been said.
    void writeNextUnitAt()
    {
        rows.nextKeyIs("stock_items", kNextUnit);
        ui.clear();
    }

    // ---- what holds the barcode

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
    // Three cables of a multi-item line on OBRIEN's order, under the barcode the line made for
    // them, still in stock or sold.
    void orderLine(bool isSold)
    {
        multiItemLine = rows.stockLine({{"Manufacturer", "BELKIN"}, {"Model_Name", "CAT6"}, {"Multi_Item", "TRUE"},
                                        {"Quantity_available", 20}});
        rows.contact("OBRIEN");
        order = rows.insert("sales_order", {{"Customer_No", "OBRIEN"},
                                            {"Status", isSold ? "Complete" : "Pending"},
                                            {"Sales_Person", "ANN"}});
        barcode = stock::automaticBarcode(multiItemLine, 0x3D);
        const QVariantMap cables{{"Barcode_No", barcode}, {"Manufacturer", "BELKIN"}, {"Model_Name", "CAT6"},
                                 {"Multi_Item", "TRUE"}, {"Quantity", 3}, {"Allocated", "TRUE"},
                                 {"Sales_Order_No", order}};
        if (isSold)
            rows.releasedUnit(multiItemLine, cables);
        else
            rows.unit(multiItemLine, cables);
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
        case Held::OrderLineOnItsOrder: orderLine(false); break;
        case Held::OrderLineSold: orderLine(true); break;
        }
    }
    // The words a new unit under the held barcode is refused in.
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
        case Held::OrderLineOnItsOrder:
        case Held::OrderLineSold:
            return QStringLiteral("The barcode %1 names a quantity of line %2 on order %3: a new unit needs a "
                                  "barcode of its own.")
                .arg(barcode)
                .arg(multiItemLine)
                .arg(order);
        }
        return {};
    }

    // ---- what the books hold

    // Every unit in and out of stock, the lines and their counters, the barcodes the program made.
    QString books()
    {
        QStringList out;
        for (const char* sql : {"SELECT id, Barcode_No, Batch_Code, Status FROM stock_items ORDER BY id",
                                "SELECT id, Barcode_No, Batch_Code, Status FROM released_items ORDER BY id",
                                "SELECT Batch_Code, Quantity_available, Allocated, Faulty FROM stock_batch ORDER BY id",
                                "SELECT ID, Barcode FROM barcode ORDER BY ID"}) {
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
    // The barcode the new unit was written under; "<no unit>" when none was written.
    QString newUnitsBarcode()
    {
        const QVariant v = rows.valueOf("stock_items", "id", kNextUnit, "Barcode_No");
        return v.isValid() ? v.toString() : QStringLiteral("<no unit>");
    }
    // The rows of the barcode table that record `made`.
    qint64 recorded(const QString& made)
    {
        auto r = t->selectRaw(QStringLiteral("SELECT COUNT(*) FROM barcode WHERE Barcode = ?"), {made});
        return r && !r->isEmpty() ? r->rows[0][0].toLongLong() : -1;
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

    // Takes the road; `scanned` answers the barcode question of the roads that ask one (empty:
    // none given). The window it was taken in.
    QString take(Road r, const QString& scanned)
    {
        switch (r) {
        case Road::Finish: {
            QWidget* w = bookInWindow(QStringLiteral("SN-NEW"));
            ui.clear();
            ui.answerInput(scanned);
            press(w, "finCbt");
            return kBookInWindowName;
        }
        case Road::FinishForTheOpenOrder: {
            // A sales order of a customer of its own, being picked as the window opens.
            rows.contact("PICKER");
            ctx.pick.singleItemMode = true;
            ctx.pick.currentSONum = rows.insert(
                "sales_order", {{"Status", "Pending"}, {"Customer_No", "PICKER"}, {"Sales_Person", "ANN"}});
            QWidget* w = bookInWindow(QStringLiteral("SN-NEW"));
            ui.clear();
            ui.answerInput(scanned);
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
            ui.answerInput(scanned);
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
    // What a road that added a unit under `added` says: Finish and Add tell the barcode, the
    // roads of several units say nothing.
    static QStringList addedMessages(Road r, const QString& added)
    {
        if (r == Road::Finish || r == Road::FinishForTheOpenOrder || r == Road::AddModel)
            return {stock::unitAddedMessage(added)};
        return {};
    }
};

}  // namespace newunitbarcode
