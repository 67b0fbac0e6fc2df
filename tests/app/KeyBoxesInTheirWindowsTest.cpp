// The program's editable key boxes as a user meets them in their windows: a text that is none of
// the list's entries, typed and then accepted with Return or keypad Enter, the box left, or the
// list only dropped down, is never added to the list and sets nothing off; an entry's key typed,
// the list looked at and the box then left takes that entry, and the window fills what follows it.
#include "support/AppFixture.h"
#include "support/Child.h"
#include "support/KeyBoxWays.h"
#include "support/UserHolding.h"

#include "app/Registration.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "goodsin/windows/StockLineWindow.h"
#include "labels/windows/LabelDesigner.h"
#include "labels/windows/LabelWindows.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "returns/windows/ReturnWindows.h"
#include "sales/windows/SalesWindows.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QStackedWidget>

#include <tuple>
#include <utility>
#include <vector>

namespace {

class KeyBoxWindows;
using Opener = QWidget* (KeyBoxWindows::*)();

struct KeyBox {
    const char* name;
    Opener open;            // the window the box is in, open as the user reaches the box
    const char* box;
    const char* elsewhere;  // a box of the same window the user clicks
};

void PrintTo(const KeyBox& b, std::ostream* os) { *os << b.name; }

const QString kNoEntry = QStringLiteral("QXZ-NICHTS");

// The windows of the program's key boxes, on books with what their lists offer.
class KeyBoxWindows : public AppFixture {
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
    // New Credit, its customer box offering the customers' numbers.
    QWidget* newCredit()
    {
        navigator.openNewCredit();
        return windows.find(kNewCreditName);
    }
    // The stock-line window of a new line.
    QWidget* newStockLine()
    {
        auto* w = windows.window<StockLineWindow>(kStockLineWindowName);
        if (!w)
            return nullptr;
        w->openNewLine(false);
        return windows.open(kStockLineWindowName);
    }

protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        registerAllWindows(ctx);
        ctx.session = userHolding(QStringLiteral("ANN"), 4095, true);
        ctx.session.salesRight = true;
        cache.taxCodeList = {{QVariant("T1"), QVariant("20")}};
        cache.defaultTaxCode = "T1";
        rows.setting("Tax_Code", "T1", "20");
        cache.paymentTypeList = {"Account", "Credit Card"};
        cache.currencyList = {"GBP", "EUR"};
        cache.cardTypeList = {"VISA", "MAESTRO"};
        cache.creditTermList = {"30 Days", "60 Days"};
        cache.categoryList = {"LAPTOP"};
        cache.subCatList = {{"LAPTOP", "ULTRA", ""}, {"LAPTOP", "WORKSTATION", ""}};
        rows.category("LAPTOP");
        rows.stockLine({{"Category", "LAPTOP"}, {"Manufacturer", "DELL"}, {"Model_Name", "E6410"},
                        {"Quantity_available", 1}});
        rows.contact("C1", "Customer", {{"Account_Name", "MITTE GMBH"}});
        rows.contact("C2", "Customer", {{"Account_Name", "NORD OHG"}});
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
        ASSERT_TRUE(box->isEnabled()) << box->objectName().toStdString();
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

class KeyBoxInItsWindow : public KeyBoxWindows, public ::testing::WithParamInterface<std::tuple<KeyBox, WayCase>> {
protected:
    const KeyBox& keyBox() const { return std::get<0>(GetParam()); }
    Way way() const { return std::get<1>(GetParam()).way; }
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
    {"SalesOrderPaymentType", &KeyBoxWindows::salesOrder, "cboPaymentType", "txtCustNotes"},
    {"SalesOrderCurrency", &KeyBoxWindows::salesOrder, "cboCurrency", "txtSurchargePercent"},
    {"SalesOrderCardType", &KeyBoxWindows::salesOrderPaidByCard, "cboCardType", "txtCardHolder"},
    {"PurchaseOrderPaymentType", &KeyBoxWindows::purchaseOrder, "cboPaymentType", "txtNotes"},
    {"PurchaseOrderPaymentTerm", &KeyBoxWindows::purchaseOrder, "cboPaymentTerm", "txtNotes"},
    {"PurchaseOrderCurrency", &KeyBoxWindows::purchaseOrder, "cboCurrency", "txtNotes"},
    {"PurchaseOrderLineSubCategory", &KeyBoxWindows::purchaseOrderLine, "cboSubCat", "txtManu"},
    {"LabelDesignerTemplate", &KeyBoxWindows::labelDesigner, "cboTemplate", "txtAcross"},
};

INSTANTIATE_TEST_SUITE_P(
    Boxes, KeyBoxInItsWindow, ::testing::Combine(::testing::ValuesIn(kBoxes), ::testing::ValuesIn(kWaysWithoutAPick)),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name; });

// ---------------------------------------------------------------- the list looked at, then left

// A box of a window, the key of one of its entries as typed (in other letters), and what the window
// fills once the box takes that entry.
struct LookedBox {
    const char* name;
    Opener open;
    const char* box;
    const char* elsewhere;  // a box of the same window the user clicks
    const char* typed;
    const char* entry;      // the entry the box then takes
    // The boxes the window fills for the entry: what each then shows, and each offers a list.
    std::vector<std::pair<const char*, const char*>> filled;
};

void PrintTo(const LookedBox& b, std::ostream* os) { *os << b.name; }

class KeyBoxLookedAtInItsWindow : public KeyBoxWindows,
                                  public ::testing::WithParamInterface<std::tuple<LookedBox, ClosedCase, LeftCase>> {
protected:
    const LookedBox& looked() const { return std::get<0>(GetParam()); }
};

TEST_P(KeyBoxLookedAtInItsWindow, TheBoxLeftAfterALookAtTheListTakesTheEntryTypedAndTheWindowFollowsIt)
{
    QWidget* w = (this->*looked().open)();
    ASSERT_NE(w, nullptr);
    auto* box = child<QComboBox>(w, looked().box);
    auto* elsewhere = child<QWidget>(w, looked().elsewhere);
    ASSERT_TRUE(box && elsewhere);
    const QString entry = QString::fromUtf8(looked().entry);
    const int at = box->findText(entry, Qt::MatchExactly | Qt::MatchCaseSensitive);
    ASSERT_GE(at, 0) << "the list offers " << looked().entry;
    focus(box);
    ASSERT_FALSE(HasFatalFailure());
    QStringList activated;
    QObject::connect(box, &QComboBox::activated, box, [&](int i) { activated << box->itemText(i); });
    const FocusTrail trail(box);

    typeKeys(box->lineEdit(), QString::fromUtf8(looked().typed));
    QApplication::processEvents();
    lookAtTheList(box, std::get<1>(GetParam()).closed);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(activated, QStringList{}) << "looking at the list chose an entry; the box heard " << trail.said();
    leaveTheBox(box, std::get<2>(GetParam()).left, elsewhere);
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(box->currentIndex(), at) << "the box heard " << trail.said();
    EXPECT_EQ(box->currentText(), entry);
    EXPECT_EQ(activated, QStringList{entry});
    for (const auto& [name, shown] : looked().filled) {
        auto* filled = child<QComboBox>(w, name);
        ASSERT_NE(filled, nullptr) << name;
        EXPECT_EQ(filled->currentText(), QString::fromUtf8(shown)) << name;
        EXPECT_GT(filled->count(), 0) << name;
    }
}

const LookedBox kLookedBoxes[] = {
    {"NewCreditCustomer", &KeyBoxWindows::newCredit, "cboCust", "txtAmount", "c1", "C1", {}},
    {"PurchaseOrderPaymentTerm", &KeyBoxWindows::purchaseOrder, "cboPaymentTerm", "txtNotes", "30 days", "30 Days", {}},
    {"StockLineCategoryInOtherLetters",
     &KeyBoxWindows::newStockLine,
     "cboCategory",
     "txtSellPrice",
     "laptop",
     "LAPTOP",
     {{"cboSubCategory", ""}, {"cboManufacturer", "DELL"}}},
    {"StockLineCategoryCompletedInline",
     &KeyBoxWindows::newStockLine,
     "cboCategory",
     "txtSellPrice",
     "lap",
     "LAPTOP",
     {{"cboSubCategory", ""}, {"cboManufacturer", "DELL"}}},
    {"SalesOrderPaymentType", &KeyBoxWindows::salesOrder, "cboPaymentType", "txtCustNotes", "credit card", "Credit Card", {}},
    {"SalesOrderCurrency", &KeyBoxWindows::salesOrder, "cboCurrency", "txtSurchargePercent", "eur", "EUR", {}},
    {"SalesOrderCardType", &KeyBoxWindows::salesOrderPaidByCard, "cboCardType", "txtCardHolder", "maestro", "MAESTRO", {}},
    {"PurchaseOrderPaymentType", &KeyBoxWindows::purchaseOrder, "cboPaymentType", "txtNotes", "account", "Account", {}},
    {"PurchaseOrderCurrency", &KeyBoxWindows::purchaseOrder, "cboCurrency", "txtNotes", "eur", "EUR", {}},
    {"PurchaseOrderLineSubCategory", &KeyBoxWindows::purchaseOrderLine, "cboSubCat", "txtManu", "ultra", "ULTRA", {}},
    {"LabelDesignerTemplate", &KeyBoxWindows::labelDesigner, "cboTemplate", "txtAcross", "shelf", "SHELF", {}},
};

INSTANTIATE_TEST_SUITE_P(Boxes, KeyBoxLookedAtInItsWindow,
                         ::testing::Combine(::testing::ValuesIn(kLookedBoxes), ::testing::ValuesIn(kEveryClosing),
                                            ::testing::ValuesIn(kEveryLeaving)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name +
                                    "_" + std::get<2>(info.param).name;
                         });

// The stock-line window's category typed and the box left without a look: the entry of the same
// key it takes is the category its Sub Category and Manufacturer are filled for, not the letters
// as they were typed.
class StockLineCategoryLeft : public KeyBoxWindows,
                              public ::testing::WithParamInterface<std::tuple<const char*, LeftCase>> {};

TEST_P(StockLineCategoryLeft, TheEntryTakenIsWhatTheBoxesThatFollowAreFilledFor)
{
    QWidget* w = newStockLine();
    ASSERT_NE(w, nullptr);
    auto* box = child<QComboBox>(w, "cboCategory");
    ASSERT_NE(box, nullptr);
    focus(box);
    ASSERT_FALSE(HasFatalFailure());
    typeKeys(box->lineEdit(), QString::fromUtf8(std::get<0>(GetParam())));
    QApplication::processEvents();
    leaveTheBox(box, std::get<1>(GetParam()).left, child<QWidget>(w, "txtSellPrice"));
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(box->currentText(), "LAPTOP");
    EXPECT_EQ(entriesOf(child<QComboBox>(w, "cboSubCategory")), (QStringList{"ULTRA", "WORKSTATION"}));
    EXPECT_EQ(child<QComboBox>(w, "cboManufacturer")->currentText(), "DELL");
}

INSTANTIATE_TEST_SUITE_P(Typed, StockLineCategoryLeft,
                         ::testing::Combine(::testing::Values("laptop", "lap"), ::testing::ValuesIn(kEveryLeaving)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)[3] ? "InOtherLetters" : "CompletedInline") +
                                    "_" + std::get<1>(info.param).name;
                         });

}  // namespace
