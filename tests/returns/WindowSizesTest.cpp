// The returns and credit windows keep the size their layout was drawn for once they show a
// record: nothing the window holds makes its frame in the main window grow.
#include "returns/ReturnRows.h"
#include "returns/windows/ReturnWindows.h"
#include "support/AppFixture.h"
#include "ui/GridHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

struct SizeCase {
    const char* name;
    // Held by address, so the name is read only when the test looks the window up.
    const QString* window;
    // A twip is 1/1440 inch. At 96 dpi that makes 15 to a pixel, so 11805 by 6015 comes to 787 by
    // 401 pixels.
    int widthTwips, heightTwips;
    // A plain function pointer, so the lambdas given for it cannot capture. Each gets all three
    // record numbers and uses the one its window needs.
    void (*open)(ui::Navigator& nav, qint64 returnNo, qint64 itemCredit, qint64 miscCredit);
    // Lets GoogleTest print a case by its name instead of dumping its bytes.
    friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
};

class WindowSizes : public AppFixture, public ::testing::WithParamInterface<SizeCase> {
protected:
    QMdiArea area;
    qint64 ret = 0, itemCredit = 0, miscCredit = 0;

    void SetUp() override
    {
        AppFixture::SetUp();
        registerReturnWindows(ctx);
        // As the main window hosts them.
        area.resize(1280, 860);
        // Shown before any window opens, so that the frames are laid out as visible ones.
        area.show();
        // Every window opened gets a frame of its own in the area, and closing that frame deletes
        // it together with the window inside.
        windows.setHost([this](QWidget* w) { area.addSubWindow(w)->setAttribute(Qt::WA_DeleteOnClose); });
        ctx.session.currentUser = QStringLiteral("BOSS");
        ctx.session.adminUser = true;
        ctx.session.heldRights = int(Right::Returns) | int(Right::Credits);
        rows.contact("C1", "Customer", {{"Account_Name", "Brightside Ltd"}});
        rows.setting("Tax_Code", "T1", "17.5");
        // Read only after the contact and the tax code are written, so that both can be in the
        // cache.
        cache.getContacts();
        cache.getTaxCodes();

        ReturnRows r{rows};
        const ReturnRows::Sale sale = r.sale("C1");
        ret = r.pendingReturn({{"Customer_No", "C1"}, {"Sales_Order_No", sale.order}, {"RMA_No", 5},
                               {"Notes", "Two units back"}});
        // The figures agree with the tax code above: 17.5% of 250 is 43.75, which makes 293.75
        // gross.
        itemCredit = rows.insert("credits", {{"Status", "Pending"}, {"Return_No", ret}, {"Customer_No", "C1"},
                                             {"Sales_Order_No", sale.order}, {"Net", "250"}, {"Tax", "43.75"},
                                             {"Gross", "293.75"}});
        // Each unit is sold, recorded on the return and credited, so the return record and the
        // credit note both have rows to show when measured.
        for (const char* barcode : {"U1", "U2", "U3"}) {
            r.sold(sale, barcode, {{"Return_No", ret}, {"Fault_Report", "NO POWER"}});
            rows.insert("returned_items", {{"Return_No", ret}, {"Barcode_No", barcode}, {"Customer_No", "C1"},
                                           {"Manufacturer", "DELL"}, {"Model_Name", "LATITUDE"}, {"Quantity", 1}});
            rows.insert("credit_items", {{"credit_no", itemCredit}, {"barcode_no", barcode}, {"manufacturer", "DELL"},
                                         {"model_name", "LATITUDE"}, {"unit_price", "80"}, {"sales_price", "100"},
                                         {"quantity", 1}, {"value", "100"}});
        }
        // Has neither a return nor items, only a description, which makes it the miscellaneous
        // kind of credit.
        miscCredit = rows.insert("credits", {{"Status", "Pending"}, {"Customer_No", "C1"}, {"Net", "10"},
                                             {"Description", "Goodwill for the late delivery"}});
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_P(WindowSizes, TheFilledWindowFillsItsFrameAtItsOwnSize)
{
    const SizeCase& c = GetParam();
    c.open(navigator, ret, itemCredit, miscCredit);
    QWidget* w = windows.find(*c.window);
    ASSERT_NE(w, nullptr);
    // addSubWindow made the frame the window's parent, so this cast fails if the window was not
    // hosted in the area.
    auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(frame, nullptr);
    // Layout changes are posted as events; they have to be handled before the sizes mean anything.
    QCoreApplication::processEvents();
    const QSize size(grid::twipsToPixels(c.widthTwips), grid::twipsToPixels(c.heightTwips));
    EXPECT_EQ(w->size(), size);
    // The frame is sized from what the layout asks for; asking for more leaves an empty band.
    EXPECT_EQ(frame->contentsRect().size(), size);
    // With the variable unset nothing is written. The result of save is not checked, so a picture
    // that cannot be written does not fail the test.
    if (const QString dir = qEnvironmentVariable("ORVANTA_SCREENSHOTS"); !dir.isEmpty())
        frame->grab().save(QDir(dir).filePath(QLatin1String(c.name) + QStringLiteral(".png")));
}

// Both credit note cases open the same window at the same size, once with items and once without.
// Names must differ, as they also name the tests and the pictures.
INSTANTIATE_TEST_SUITE_P(
    Windows, WindowSizes,
    ::testing::Values(
        SizeCase{"ReturnsList", &kReturnsListName, 11805, 6015, [](ui::Navigator& n, qint64, qint64, qint64) { n.openReturns(); }},
        SizeCase{"ReturnRecord", &kReturnRecordName, 11775, 6585,
                 [](ui::Navigator& n, qint64 ret, qint64, qint64) { n.openReturnRecord(ret); }},
        SizeCase{"ReturnedUnit", &kReturnedUnitName, 7200, 4620,
                 [](ui::Navigator& n, qint64 ret, qint64, qint64) { n.openReturnedUnit(ret, QStringLiteral("U1")); }},
        SizeCase{"CreditList", &kCreditListName, 11835, 6180, [](ui::Navigator& n, qint64, qint64, qint64) { n.openCredits(); }},
        SizeCase{"CreditNoteWithItems", &kCreditNoteName, 11805, 6015,
                 [](ui::Navigator& n, qint64, qint64 credit, qint64) { n.openCreditNote(credit); }},
        SizeCase{"MiscellaneousCreditNote", &kCreditNoteName, 11805, 6015,
                 [](ui::Navigator& n, qint64, qint64, qint64 credit) { n.openCreditNote(credit); }},
        SizeCase{"NewCredit", &kNewCreditName, 6285, 3330, [](ui::Navigator& n, qint64, qint64, qint64) { n.openNewCredit(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
