// The program's editable key boxes as a user meets them in their windows: a text that is none of
// the list's entries, typed and then accepted with Return or keypad Enter, the box left, or the
// list only dropped down, is never added to the list and sets nothing off.
#include "support/AppFixture.h"
#include "support/Child.h"
#include "support/KeyBoxWays.h"
#include "support/UserHolding.h"

#include "app/Registration.h"
#include "labels/windows/LabelDesigner.h"
#include "labels/windows/LabelWindows.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "sales/windows/SalesWindows.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QStackedWidget>

#include <tuple>

namespace {

class KeyBoxInItsWindow;
using Opener = QWidget* (KeyBoxInItsWindow::*)();

struct KeyBox {
    const char* name;
    Opener open;            // the window the box is in, open as the user reaches the box
    const char* box;
    const char* elsewhere;  // a box of the same window the user clicks
};

void PrintTo(const KeyBox& b, std::ostream* os) { *os << b.name; }

const QString kNoEntry = QStringLiteral("QXZ-NICHTS");

class KeyBoxInItsWindow : public AppFixture, public ::testing::WithParamInterface<std::tuple<KeyBox, WayCase>> {
public:
    QWidget* salesOrder()
    {
        QWidget* w = windows.open(kSalesOrderName);
        if (w)
            child<QPushButton>(w, "cbtNewSO")->click();
        return w;
    }
    // The order paid by card, which lets the card's boxes in.
    QWidget* salesOrderPaidByCard()
    {
        QWidget* w = salesOrder();
        if (auto* payment = w ? child<QComboBox>(w, "cboPaymentType") : nullptr) {
            payment->setCurrentIndex(payment->findText(QStringLiteral("Credit Card")));
            emit payment->activated(payment->currentIndex());
        }
        return w;
    }
    QWidget* purchaseOrder()
    {
        navigator.openPurchaseOrders();
        if (QWidget* list = windows.find(kOrderListName))
            child<QPushButton>(list, "cbtNew")->click();
        return windows.find(kOrderEditorName);
    }
    // The new line of a purchase order, of a category with a sub category.
    QWidget* purchaseOrderLine()
    {
        QWidget* editor = purchaseOrder();
        if (editor)
            child<QPushButton>(editor, "addItemCbt")->click();
        QWidget* line = windows.find(kOrderLineName);
        if (line)
            child<QComboBox>(line, "cboCategory")->setCurrentText(QStringLiteral("LAPTOP"));
        return line;
    }
    QWidget* labelDesigner() { return windows.open(kLabelDesignerName); }

protected:
    const KeyBox& keyBox() const { return std::get<0>(GetParam()); }
    Way way() const { return std::get<1>(GetParam()).way; }

    void SetUp() override
    {
        AppFixture::SetUp();
        registerAllWindows(ctx);
        ctx.session = userHolding(QStringLiteral("ANN"), 4095, true);
        ctx.session.salesRight = true;
        cache.taxCodeList = {{QVariant("T1"), QVariant("20")}};
        cache.defaultTaxCode = "T1";
        cache.paymentTypeList = {"Account", "Credit Card"};
        cache.currencyList = {"GBP", "EUR"};
        cache.cardTypeList = {"VISA", "MAESTRO"};
        cache.creditTermList = {"30 Days", "60 Days"};
        cache.categoryList = {"LAPTOP"};
        cache.subCatList = {{"LAPTOP", "ULTRA", ""}, {"LAPTOP", "WORKSTATION", ""}};
        rows.category("LAPTOP");
        LabelDesigner saving(ctx);
        saving.chooseSize(0);
        saving.addField(QStringLiteral("Barcode"));
        saving.findChild<QComboBox*>("cboTemplate")->setEditText(QStringLiteral("SHELF"));
        saving.save();
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The box shown (its tab brought forward), its window active, and the focus in it with the
    // text it shows selected, so that what is typed replaces it.
    void focus(QComboBox* box)
    {
        for (QWidget* w = box; w->parentWidget(); w = w->parentWidget())
            if (auto* pages = qobject_cast<QStackedWidget*>(w->parentWidget()))
                pages->setCurrentWidget(w);
        QWidget* window = box->window();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        ASSERT_TRUE(box->isEnabled()) << keyBox().box;
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        ASSERT_TRUE(box->hasFocus());
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    }
    static QStringList entriesOf(const QComboBox* box)
    {
        QStringList entries;
        for (int i = 0; i < box->count(); ++i)
            entries << box->itemText(i);
        return entries;
    }
};

TEST_P(KeyBoxInItsWindow, KeepsItsListAndSendsNothingForATextThatIsNoEntry)
{
    QWidget* w = (this->*keyBox().open)();
    ASSERT_NE(w, nullptr);
    auto* box = child<QComboBox>(w, keyBox().box);
    auto* elsewhere = child<QWidget>(w, keyBox().elsewhere);
    ASSERT_TRUE(box && elsewhere);
    ASSERT_TRUE(box->isEditable());
    const QStringList entries = entriesOf(box);
    ASSERT_FALSE(entries.isEmpty());
    ASSERT_EQ(box->findText(kNoEntry, Qt::MatchFixedString), -1);
    focus(box);
    ASSERT_FALSE(HasFatalFailure());
    QStringList activated;
    QObject::connect(box, &QComboBox::activated, box, [&](int i) { activated << box->itemText(i); });

    typeAndEnd(box, way(), kNoEntry, kNoEntry, elsewhere, 0);
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(entriesOf(box), entries);
    EXPECT_EQ(activated, QStringList{});
    EXPECT_EQ(box->currentText(), kNoEntry);
}

const KeyBox kBoxes[] = {
    {"SalesOrderPaymentType", &KeyBoxInItsWindow::salesOrder, "cboPaymentType", "txtCustNotes"},
    {"SalesOrderCurrency", &KeyBoxInItsWindow::salesOrder, "cboCurrency", "txtSurchargePercent"},
    {"SalesOrderCardType", &KeyBoxInItsWindow::salesOrderPaidByCard, "cboCardType", "txtCardHolder"},
    {"PurchaseOrderPaymentType", &KeyBoxInItsWindow::purchaseOrder, "cboPaymentType", "txtNotes"},
    {"PurchaseOrderPaymentTerm", &KeyBoxInItsWindow::purchaseOrder, "cboPaymentTerm", "txtNotes"},
    {"PurchaseOrderCurrency", &KeyBoxInItsWindow::purchaseOrder, "cboCurrency", "txtNotes"},
    {"PurchaseOrderLineSubCategory", &KeyBoxInItsWindow::purchaseOrderLine, "cboSubCat", "txtManu"},
    {"LabelDesignerTemplate", &KeyBoxInItsWindow::labelDesigner, "cboTemplate", "txtAcross"},
};

INSTANTIATE_TEST_SUITE_P(
    Boxes, KeyBoxInItsWindow, ::testing::Combine(::testing::ValuesIn(kBoxes), ::testing::ValuesIn(kWaysWithoutAPick)),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name; });

}  // namespace
