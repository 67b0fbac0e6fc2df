// Picking stock for an order by a quantity, through the stock-line window a scanned code opens:
// a line of barcoded units gives no quantity (its units stay free to sell otherwise), while a
// multi-item line and a direct line still do.
#include "RoadFixture.h"

#include "goodsin/windows/GoodsInWindows.h"
#include "sales/windows/SalesWindows.h"

namespace {

struct Counts {
    qint64 available, allocated;
    bool operator==(const Counts&) const = default;
};

void PrintTo(const Counts& c, std::ostream* os)
{
    *os << "{available " << c.available << ", allocated " << c.allocated << "}";
}

class QuantityPicking : public RoadFixture {
protected:
    Counts countsOf(qint64 line)
    {
        return {number("SELECT Quantity_available FROM stock_batch WHERE Batch_Code = ?", {line}),
                number("SELECT Allocated FROM stock_batch WHERE Batch_Code = ?", {line})};
    }
    // A line's code scanned on the order (Scan Item): the stock-line window it opens.
    QWidget* scanLine(QWidget* order, const QString& code)
    {
        ui.answerInput(code);
        click(order, "cbtScan");
        return windows().find(kStockLineWindowName);
    }
};

TEST_F(QuantityPicking, ALineOfUnitsIsRefusedAQuantityWhileCountedLinesGiveOne)
{
    const Stocked s = stockUp(2);
    ASSERT_GT(s.laptops, 0);
    bookInDirectLine();
    const qint64 lead = number("SELECT Batch_Code FROM stock_batch WHERE Direct = 'TRUE'");
    QWidget* order = newOrder();
    ASSERT_NE(order, nullptr);
    QWidget* stock = addItem(order);
    const qint64 so = text(order, "txtSalesOrderNo").toLongLong();
    ui.clear();

    QWidget* w = scanLine(order, QString::number(s.laptops));
    ASSERT_NE(w, nullptr) << ui.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w->windowTitle(), "Stock Entry");
    type(w, "txtOrderQty", QStringLiteral("2"));
    click(w, "cbtOrderAdd");
    EXPECT_EQ(ui.messages(), QStringList{"The units of this stock line are sold one by one.\r\n"
                                         "Add them to the order from the line's list of units."});
    EXPECT_TRUE(windows().isLoaded(kStockLineWindowName));
    EXPECT_EQ(countsOf(s.laptops), (Counts{2, 0}));
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Sales_Order_No = ?", {so}), 0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Batch_Code = ? AND Allocated = 'FALSE'", {s.laptops}), 2);
    windows().unloadForm(kStockLineWindowName);

    ui.clear();
    pickQuantity(stock, QStringLiteral("CABLES"), s.cables, QStringLiteral("5"));
    pickQuantity(stock, QStringLiteral("CABLES"), lead, QStringLiteral("4"));
    EXPECT_EQ(countsOf(s.cables), (Counts{20, 5}));
    EXPECT_EQ(countsOf(lead), (Counts{999999, 4}));
    EXPECT_EQ(number("SELECT COUNT(*) FROM stock_items WHERE Sales_Order_No = ?", {so}), 2);
    EXPECT_EQ(integrityFaults(), QStringList());
}

}  // namespace
