// Units of a model that has a multi-item line, booked in on the book-in window against the same
// purchase order: they go onto a line of units of their own, so selling the multi-item line's
// whole quantity leaves them in stock and counted, as a recount counts them.
#include "core/Money.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "sales/windows/SalesWindows.h"
#include "stock/rules/StockCounters.h"
#include "stock/windows/StockWindows.h"
#include "support/AppFixture.h"
#include "support/BookInSteps.h"
#include "support/Child.h"
#include "support/LocaleText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// How the units are booked in: Finish for one, Multiple Add for several.
struct BookingCase {
    const char* name;
    const char* button;
    int units;
};

class UnitsBesideMultiItemLine : public AppFixture, public ::testing::WithParamInterface<BookingCase> {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        registerGoodsInWindows(ctx);
        registerStockWindows(ctx);
        registerSalesWindows(ctx);
        rows.category("LAPTOP");
        cache.getStockCategories();
        rows.insert("condition", {{"condition", "GOOD"}});
        rows.insert("grade", {{"grade", "A"}});
        rows.insert("purchase_order", {{"PO_No", 7}, {"Supplier_No", "SUP7"}});
        rows.insert("purchase_order_items", {{"PO_No", 7}, {"Category", "LAPTOP"}, {"Manufacturer", "DELL"},
                                             {"Model_No", "LATITUDE"}, {"Unit_Price", "300"},
                                             {"Specification", "i5, 8GB"}, {"Quantity", 10}});
        cache.getPONums();
        cache.taxCodeList = {{QVariant("T1"), QVariant("20")}};
        cache.defaultTaxCode = "T1";
        ctx.session.currentUser = QStringLiteral("ANN");
        ctx.session.adminUser = true;
        ctx.session.bookingInRight = true;
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void click(QWidget* w, const char* name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }

    // The multi-item line of purchase order 7 saved on the stock-line window: its code.
    qint64 saveMultiItemLine()
    {
        navigator.bookIn(ui::Navigator::BookIn::MultipleItems, Right::BookingIn);
        QWidget* w = windows.find(kStockLineWindowName);
        EXPECT_NE(w, nullptr);
        if (!w)
            return 0;
        auto* po = child<QComboBox>(w, "cboPONo");
        const int i = po->findText(QStringLiteral("7"));
        EXPECT_GE(i, 0);
        po->setCurrentIndex(i);
        emit po->activated(i);
        EXPECT_EQ(child<QLineEdit>(w, "txtAddQty")->text(), "10");
        child<QLineEdit>(w, "txtLocation")->setText(QStringLiteral("BIN 4"));
        child<QLineEdit>(w, "txtSellPrice")->setText(inLocale("450.00"));
        ui.answer(ui::Answer::No);  // "Do you wish to continue adding Stock?"
        click(w, "cbtAdd");
        EXPECT_FALSE(windows.isLoaded(kStockLineWindowName)) << ui.messages().join(" | ").toStdString();
        return number("SELECT Batch_Code FROM stock_batch WHERE Multi_Item = 'TRUE'");
    }

    // The case's units of the same model, spec text and purchase order, on the book-in window.
    void bookInUnits(const BookingCase& c)
    {
        navigator.bookIn(ui::Navigator::BookIn::SingleItem, Right::BookingIn);
        QWidget* w = windows.find(kBookInWindowName);
        ASSERT_NE(w, nullptr);
        choosePurchaseOrder(w, QStringLiteral("7"));
        ASSERT_EQ(child<QComboBox>(w, "modelTxt")->currentText(), "LATITUDE");
        fillBookedUnit(w, QStringLiteral("SN-1"));
        // Finish asks for a barcode (none scanned: the automatic one); Multiple Add for the quantity.
        ui.answerInput(c.units == 1 ? QString() : QString::number(c.units));
        click(w, c.button);
        EXPECT_FALSE(windows.isLoaded(kBookInWindowName)) << ui.messages().join(" | ").toStdString();
        windows.unloadForm(kUnitCardName);
    }

    // The multi-item line's whole quantity put on a new order from the stock-line window.
    void sellByQuantity(qint64 line, const QString& quantity)
    {
        navigator.showSalesOrder(rows.insert("sales_order", {{"Status", "Pending"}, {"Customer_No", "C1"},
                                                             {"Sales_Person", "ANN"}, {"Tax_Code", "T1"},
                                                             {"CarrTax_Code", "T1"}}));
        ctx.pick.singleItemMode = true;
        navigator.openStockLine(line, Right::Stock);
        QWidget* w = windows.find(kStockLineWindowName);
        ASSERT_NE(w, nullptr);
        child<QLineEdit>(w, "txtOrderQty")->setText(quantity);
        ui.clear();
        click(w, "cbtOrderAdd");
        EXPECT_EQ(ui.messages().join(" | "), "");
    }

    qint64 number(const QString& sql, const QVariantList& params = {})
    {
        auto r = t->selectRaw(sql, params);
        EXPECT_TRUE(r.ok());
        return r.ok() && !r->isEmpty() ? r->rows[0][0].toLongLong() : -1;
    }
    // A line's stored counters as "available/allocated/faulty".
    QString countersOf(qint64 line) { return ::countersOf(t.db(), line); }
};

TEST_P(UnitsBesideMultiItemLine, StayInStockAndCountedOnceTheMultiItemLineIsSold)
{
    const BookingCase& c = GetParam();
    const qint64 multi = saveMultiItemLine();
    ASSERT_GT(multi, 0);
    bookInUnits(c);
    EXPECT_EQ(countersOf(multi), "10/0/0");

    sellByQuantity(multi, QStringLiteral("10"));
    EXPECT_EQ(countersOf(multi), "0/10/0");

    // Every unit in stock is on a line its recount counts, none on the multi-item line.
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Batch_Code = ? AND Multi_Item = 'FALSE'", {multi}), 0);
    const qint64 units = number("SELECT Batch_Code FROM stock_items WHERE Multi_Item = 'FALSE' ORDER BY id");
    ASSERT_GT(units, 0);
    EXPECT_NE(units, multi);
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Batch_Code = ? AND Status = 'In Stock' "
                     "AND Allocated = 'FALSE'", {units}),
              c.units);
    const QString held = QStringLiteral("%1/0/0").arg(c.units);
    EXPECT_EQ(countersOf(units), held);
    ASSERT_TRUE(counters::checkItemQty(t.db(), units).ok());
    EXPECT_EQ(countersOf(units), held);
}

INSTANTIATE_TEST_SUITE_P(Bookings, UnitsBesideMultiItemLine,
                         ::testing::Values(BookingCase{"OneUnitByFinish", "finCbt", 1},
                                           BookingCase{"ThreeByMultipleAdd", "cbtMultiAdd", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
