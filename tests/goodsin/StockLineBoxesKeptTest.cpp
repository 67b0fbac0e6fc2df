// The stock-line window's boxes of a stored line: a locked box sets nothing off whatever the user
// presses on it, a box's list is filled again only when the user chooses another entry, and Update
// writes only the boxes the user changed.
#include "core/Money.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "goodsin/windows/LockableCombo.h"
#include "goodsin/windows/StockLineWindow.h"
#include "support/AppFixture.h"
#include "support/KeptPictures.h"
#include "support/LocaleText.h"
#include "support/TypedKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

namespace {

struct LineKind {
    const char* name;
    bool direct;
    const char* cost;  // as stored, in the C locale
};

class StockLineBoxesKept : public AppFixture, public ::testing::WithParamInterface<LineKind> {
protected:
    StockLineWindow* w = nullptr;
    qint64 code = 0;

    void SetUp() override
    {
        AppFixture::SetUp();
        registerGoodsInWindows(ctx);
        for (const char* c : {"LAPTOP", "CABLES"})
            rows.category(c);
        cache.getStockCategories();
        cache.subCatList = {{"CABLES", "USB", ""}, {"LAPTOP", "ULTRA", ""}};
        rows.setting("Template", "Small");
        ctx.session.currentUser = QStringLiteral("TESTER");
        ctx.session.adminUser = true;
        ctx.session.bookingInRight = true;

        // CABLES holds two lines of two makers, so the manufacturer list a refill makes is not the
        // line's own name by chance.
        rows.stockLine({{"Category", "CABLES"}, {"Manufacturer", "BELKIN"}, {"Model_Name", "HDMI 2M"},
                        {"Multi_Item", "TRUE"}, {"Quantity_available", 5}});
        const bool direct = GetParam().direct;
        code = rows.stockLine({{"Category", "CABLES"}, {"Sub_Category", "USB"}, {"Manufacturer", "LINKIT"},
                               {"Model_Name", "USB-C 1M"}, {"Model_Specification", "1M, BRAIDED"},
                               {"Multi_Item", "TRUE"}, {"Direct", direct ? "TRUE" : "FALSE"},
                               {"Location", direct ? "DIRECT" : "BAY 2"}, {"Cost_Price", GetParam().cost},
                               {"Sales_Price", "4.99"}, {"Quantity_available", direct ? 999999 : 40}});
        w = windows.window<StockLineWindow>(kStockLineWindowName);
        w->openExistingLine(code);
        windows.open(kStockLineWindowName);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    template <class T>
    T* child(const char* name)
    {
        T* c = w->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QString combo(const char* name) { return child<QComboBox>(name)->currentText(); }
    QString box(const char* name) { return child<QLineEdit>(name)->text(); }
    RowSet storedLine()
    {
        auto r = t.db().selectRaw(QStringLiteral("SELECT * FROM stock_batch WHERE Batch_Code = ?"), {code});
        EXPECT_TRUE(r.ok());
        return r ? *r : RowSet();
    }
    // The key goes where the user's key would: to the widget that has the focus.
    void press(Qt::Key key)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w;
        QTest::keyClick(target, key);
    }
    void clickArrowOf(QComboBox* c)
    {
        QStyleOptionComboBox option;
        option.initFrom(c);
        option.editable = c->isEditable();
        option.subControls = QStyle::SC_All;
        const QRect arrow = c->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, c);
        QTest::mouseClick(c, Qt::LeftButton, {}, arrow.center());
    }
    void click(const char* button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
    // The user picks `text` from the box's list.
    void choose(const char* name, const QString& text)
    {
        auto* c = child<QComboBox>(name);
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    QString costShown() const { return inLocale(Money::parse(GetParam().cost, QLocale::c())->toString2(QLocale::c())); }
};

// The arrow of the locked Category box, Escape, Print Barcode without a template, Return: the
// window shows the line as it opened, and Unlock then Update writes the row back unchanged.
TEST_P(StockLineBoxesKept, TheKeysOnALockedCategoryBoxEmptyNothingAndUpdateWritesTheLineAsItWas)
{
    const RowSet before = storedLine();
    auto* category = child<LockableCombo>("cboCategory");
    ASSERT_TRUE(category->isLocked());

    clickArrowOf(category);
    EXPECT_FALSE(category->view()->isVisible());
    press(Qt::Key_Escape);
    click("cbtPrint");
    EXPECT_EQ(ui.messages(), QStringList{"Please select a Label Template"});
    press(Qt::Key_Return);

    EXPECT_EQ(combo("cboCategory"), "CABLES");
    EXPECT_EQ(combo("cboManufacturer"), "LINKIT");
    EXPECT_EQ(combo("cboModelName"), "USB-C 1M");
    EXPECT_EQ(box("txtCostPrice"), costShown());

    click("cbtUpdate");
    click("cbtUpdate");
    EXPECT_EQ(ui.lastMessage()->text, "Update successful");
    const RowSet after = storedLine();
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after.text(0, QStringLiteral("Model_Name")), "USB-C 1M");
    EXPECT_EQ(Money::fromVariant(after.value(0, QStringLiteral("Cost_Price"))),
              *Money::parse(GetParam().cost, QLocale::c()));
    for (const QString& column : before.columns)
        EXPECT_EQ(after.value(0, column), before.value(0, column)) << column.toStdString();
}

// Unlocked, the same category chosen again refills nothing; a price typed is the one column
// Update writes, so a model name another workstation stored meanwhile stays. Another category
// chosen does refill the lists.
TEST_P(StockLineBoxesKept, OnlyAnotherEntryRefillsAndUpdateWritesOnlyTheBoxTyped)
{
    click("cbtUpdate");
    choose("cboCategory", QStringLiteral("CABLES"));
    EXPECT_EQ(combo("cboManufacturer"), "LINKIT");
    EXPECT_EQ(combo("cboModelName"), "USB-C 1M");
    EXPECT_EQ(box("txtCostPrice"), costShown());

    auto other = t.openAnother();
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->selectRaw("UPDATE stock_batch SET Model_Name = 'USB-C 1M BLACK' WHERE Batch_Code = ?", {code}).ok());
    child<QLineEdit>("txtSellPrice")->setText(inLocale("5.49"));
    click("cbtUpdate");
    EXPECT_EQ(ui.lastMessage()->text, "Update successful");
    const RowSet after = storedLine();
    EXPECT_EQ(after.text(0, QStringLiteral("Model_Name")), "USB-C 1M BLACK");
    EXPECT_EQ(Money::fromVariant(after.value(0, QStringLiteral("Sales_Price"))), *Money::parse("5.49", QLocale::c()));
    EXPECT_EQ(Money::fromVariant(after.value(0, QStringLiteral("Cost_Price"))),
              *Money::parse(GetParam().cost, QLocale::c()));

    click("cbtUpdate");
    choose("cboCategory", QStringLiteral("LAPTOP"));
    EXPECT_EQ(combo("cboModelName"), "");
    EXPECT_EQ(child<QComboBox>("cboSubCategory")->findText(QStringLiteral("ULTRA")), 0);
}

INSTANTIATE_TEST_SUITE_P(Lines, StockLineBoxesKept,
                         ::testing::Values(LineKind{"MultiItemLine", false, "2.50"},
                                           LineKind{"DirectLine", true, "900.00"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A line of data an earlier version, an import or a change made in the database left in other
// letters than the lists hold it: the boxes show the lists' entries for its keys, and the focus
// passing through the unlocked box (the completer's match, the focus leaving, as the platform
// gives them) fills no other box, so Update writes nothing over the line.
struct OtherLetters {
    const char* name;
    const char* box;  // the box the focus passes through
    bool focusedAtOpening;  // the box has the focus as the window opens (else the sell price has)
};

// A stored line opened in the stock-line window by an administrator, driven by clicks that move
// the focus as the user's do.
class OpenedStockLine : public AppFixture {
protected:
    StockLineWindow* w = nullptr;
    qint64 code = 0;

    void SetUp() override
    {
        AppFixture::SetUp();
        registerGoodsInWindows(ctx);
        ctx.session.currentUser = QStringLiteral("TESTER");
        ctx.session.adminUser = true;
        ctx.session.bookingInRight = true;
    }
    // Opens the line `code` with the focus in the box named `focused`.
    void open(const char* focused)
    {
        w = windows.window<StockLineWindow>(kStockLineWindowName);
        w->openExistingLine(code);
        child<QWidget>(focused)->setFocus();
        windows.open(kStockLineWindowName);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        w->activateWindow();
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <class T>
    T* child(const char* name)
    {
        T* c = w->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    void click(QWidget* target)
    {
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
        QApplication::processEvents();
    }
    void click(const char* button) { click(child<QPushButton>(button)); }
    RowSet storedLine()
    {
        auto r = t.db().selectRaw(QStringLiteral("SELECT * FROM stock_batch WHERE Batch_Code = ?"), {code});
        EXPECT_TRUE(r.ok());
        return r ? *r : RowSet();
    }
    // Update succeeds and the stored line is `before`, column for column.
    void updateWritesTheLineAsItWas(const RowSet& before)
    {
        click("cbtUpdate");
        EXPECT_EQ(ui.lastMessage()->text, "Update successful");
        const RowSet after = storedLine();
        ASSERT_EQ(after.size(), 1);
        for (const QString& column : before.columns)
            EXPECT_EQ(after.value(0, column), before.value(0, column)) << column.toStdString();
    }
};

class StockLineKeysInOtherLetters : public OpenedStockLine, public ::testing::WithParamInterface<OtherLetters> {
protected:
    void SetUp() override
    {
        OpenedStockLine::SetUp();
        rows.category("CABLES");
        cache.getStockCategories();
        // The lists come from the lines in capitals; the line shown keeps its keys in small letters.
        rows.stockLine({{"Category", "CABLES"}, {"Manufacturer", "BELKIN"}, {"Model_Name", "HDMI 2M"},
                        {"Multi_Item", "TRUE"}, {"Quantity_available", 5}});
        rows.stockLine({{"Category", "CABLES"}, {"Manufacturer", "LINKIT"}, {"Model_Name", "USB-C 1M"},
                        {"Multi_Item", "TRUE"}, {"Quantity_available", 5}});
        code = rows.stockLine({{"Category", "cables"}, {"Manufacturer", "linkit"}, {"Model_Name", "usb-c 1m"},
                               {"Model_Specification", "1M"}, {"Multi_Item", "TRUE"}, {"Location", "BAY 2"},
                               {"Cost_Price", "2.50"}, {"Sales_Price", "4.99"}, {"Quantity_available", 40}});
        open(GetParam().focusedAtOpening ? GetParam().box : "txtSellPrice");
    }
};

TEST_P(StockLineKeysInOtherLetters, TheFocusPassingThroughTheUnlockedBoxChangesNothing)
{
    const RowSet before = storedLine();
    auto* box = child<LockableCombo>(GetParam().box);
    auto* sellPrice = child<QLineEdit>("txtSellPrice");
    click("cbtUpdate");
    ASSERT_FALSE(box->isLocked());
    click(box->lineEdit());
    click(sellPrice);
    EXPECT_EQ(child<QComboBox>("cboManufacturer")->currentText().toUpper(), "LINKIT");
    EXPECT_EQ(child<QComboBox>("cboModelName")->currentText().toUpper(), "USB-C 1M");
    EXPECT_EQ(child<QLineEdit>("txtCostPrice")->text(), inLocale("2.50"));

    updateWritesTheLineAsItWas(before);
}

INSTANTIATE_TEST_SUITE_P(Lines, StockLineKeysInOtherLetters,
                         ::testing::Values(OtherLetters{"Category", "cboCategory", false},
                                           OtherLetters{"CategoryFocusedAtOpening", "cboCategory", true},
                                           OtherLetters{"Manufacturer", "cboManufacturer", false},
                                           OtherLetters{"Model", "cboModelName", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A category stored in a letter that Qt's look-up, which compares by Qt's own capitals, takes for
// the list's entry and neither engine does: the micro sign against the Greek capital Mu (what
// capitals make of it), the final sigma against Sigma, the long s against S. The box shows the
// line's own key; the focus passing through it takes no entry and refills nothing, and only an
// entry the user picks is another category.
struct TwoKeys {
    const char* name;
    const char* stored;  // the line's category
    const char* listed;  // the categories list's entry Qt takes for it
};

class StockLineKeysTheDatabaseTellsApart : public OpenedStockLine, public ::testing::WithParamInterface<TwoKeys> {
protected:
    QString stored() const { return QString::fromUtf8(GetParam().stored); }
    QString listed() const { return QString::fromUtf8(GetParam().listed); }

    void SetUp() override
    {
        OpenedStockLine::SetUp();
        rows.category(listed());
        cache.getStockCategories();
        // The listed category's makers, so that a refill for it shows one.
        rows.stockLine({{"Category", listed()}, {"Manufacturer", "ACME"}, {"Model_Name", "SD 32"},
                        {"Multi_Item", "TRUE"}, {"Quantity_available", 5}});
        code = rows.stockLine({{"Category", stored()}, {"Manufacturer", "SANVEX"}, {"Model_Name", "MICRO 64"},
                               {"Model_Specification", "64GB"}, {"Multi_Item", "TRUE"}, {"Location", "BAY 2"},
                               {"Cost_Price", "7.50"}, {"Sales_Price", "12.99"}, {"Quantity_available", 40}});
        open("txtSellPrice");
        ASSERT_EQ(child<QComboBox>("cboCategory")->findText(listed(), Qt::MatchFixedString), 0)
            << "Qt's look-up takes the entry for the stored key";
    }
};

TEST_P(StockLineKeysTheDatabaseTellsApart, TheFocusPassingThroughTheCategoryKeepsTheLineAsStored)
{
    const RowSet before = storedLine();
    auto* category = child<LockableCombo>("cboCategory");
    EXPECT_EQ(category->currentText(), stored());
    click("cbtUpdate");
    ASSERT_FALSE(category->isLocked());
    click(category->lineEdit());
    ASSERT_TRUE(category->hasFocus());
    click(child<QLineEdit>("txtSellPrice"));
    ASSERT_FALSE(category->hasFocus());
    EXPECT_EQ(category->currentText(), stored());
    EXPECT_EQ(child<QComboBox>("cboManufacturer")->currentText(), "SANVEX");
    EXPECT_EQ(child<QComboBox>("cboModelName")->currentText(), "MICRO 64");
    EXPECT_EQ(child<QLineEdit>("txtCostPrice")->text(), inLocale("7.50"));
    keptPictures::keep(w, QStringLiteral("StockLineKeyKept_%1").arg(QLatin1String(GetParam().name)));

    updateWritesTheLineAsItWas(before);
}

TEST_P(StockLineKeysTheDatabaseTellsApart, TheListsEntryPickedWithTheKeysIsAnotherCategory)
{
    auto* category = child<LockableCombo>("cboCategory");
    click("cbtUpdate");
    click(category->lineEdit());
    QTest::keyClick(category, Qt::Key_Down);
    EXPECT_EQ(category->currentText(), listed());
    EXPECT_EQ(child<QComboBox>("cboManufacturer")->currentText(), "ACME");
    EXPECT_EQ(child<QComboBox>("cboModelName")->currentText(), "");
    click(child<QLineEdit>("txtSellPrice"));
    EXPECT_EQ(category->currentText(), listed());

    click("cbtUpdate");
    EXPECT_EQ(ui.lastMessage()->text, "Update successful");
    EXPECT_EQ(storedLine().text(0, QStringLiteral("Category")), listed());
}

INSTANTIATE_TEST_SUITE_P(Letters, StockLineKeysTheDatabaseTellsApart,
                         ::testing::Values(TwoKeys{"MicroSign", "\u00B5SD-KARTEN", "\u039CSD-KARTEN"},
                                           TwoKeys{"FinalSigma", "\u0398\u0397\u039A\u0395\u03C2",
                                                   "\u0398\u0397\u039A\u0395\u03A3"},
                                           TwoKeys{"LongS", "\u017FD-KARTEN", "SD-KARTEN"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Letters typed into the unlocked Category box and accepted with Return, as Qt completes them from
// an entry it takes for them by its own capitals, after an unrelated first entry. The box keeps
// the letters it shows, as it keeps a text that no entry completes, and Update stores the line
// under them: never under another entry.
struct TypedCategory {
    const char* name;
    const char* typed;
    const char* shown;   // the letters typed and Qt's completion of them
    const char* listed;  // the categories' entry Qt's capitals take for the letters
};

class StockLineCategoryTyped : public OpenedStockLine, public ::testing::WithParamInterface<TypedCategory> {
protected:
    QString listed() const { return QString::fromUtf8(GetParam().listed); }

    void SetUp() override
    {
        OpenedStockLine::SetUp();
        for (const QString& c : {QStringLiteral("AAA-ADAPTER"), QStringLiteral("CABLES"), listed()})
            rows.category(c);
        cache.getStockCategories();
        rows.stockLine({{"Category", "AAA-ADAPTER"}, {"Manufacturer", "ACME"}, {"Model_Name", "USB-A"},
                        {"Multi_Item", "TRUE"}, {"Quantity_available", 5}});
        rows.stockLine({{"Category", listed()}, {"Manufacturer", "SANVEX"}, {"Model_Name", "SD 32"},
                        {"Multi_Item", "TRUE"}, {"Quantity_available", 5}});
        code = rows.stockLine({{"Category", "CABLES"}, {"Manufacturer", "LINKIT"}, {"Model_Name", "USB-C 1M"},
                               {"Model_Specification", "1M"}, {"Multi_Item", "TRUE"}, {"Location", "BAY 2"},
                               {"Cost_Price", "2.50"}, {"Sales_Price", "4.99"}, {"Quantity_available", 40}});
        open("txtSellPrice");
        ASSERT_EQ(child<QComboBox>("cboCategory")->itemText(0), "AAA-ADAPTER");
    }
};

TEST_P(StockLineCategoryTyped, ReturnKeepsTheLettersShownAndUpdateStoresThem)
{
    auto* category = child<LockableCombo>("cboCategory");
    click("cbtUpdate");
    ASSERT_FALSE(category->isLocked());
    click(category->lineEdit());
    ASSERT_TRUE(category->hasFocus());
    // The keys go where the keyboard sends them: to the box that has the focus.
    QTest::keyClick(category, Qt::Key_A, Qt::ControlModifier);
    typeKeys(category, QString::fromUtf8(GetParam().typed));
    const QString shown = QString::fromUtf8(GetParam().shown);
    ASSERT_EQ(category->currentText(), shown);
    QTest::keyClick(category, Qt::Key_Return);
    EXPECT_EQ(category->currentText(), shown);
    keptPictures::keep(w, QStringLiteral("StockLineCategoryTyped_%1").arg(QLatin1String(GetParam().name)));

    ui.clear();
    click("cbtUpdate");
    EXPECT_EQ(ui.messages(), QStringList{"Update successful"});
    EXPECT_EQ(storedLine().text(0, QStringLiteral("Category")), shown);
}

INSTANTIATE_TEST_SUITE_P(
    Letters, StockLineCategoryTyped,
    ::testing::Values(
        TypedCategory{"MicroSignAgainstMu", "\u00B5S", "\u00B5SD-KARTEN", "\u039CSD-KARTEN"},
        TypedCategory{"SmallMuAgainstMicroSign", "\u03BCS", "\u03BCSD-KARTEN", "\u00B5SD-KARTEN"},
        TypedCategory{"LongSAgainstS", "\u017FD", "\u017FD-KARTEN", "SD-KARTEN"},
        TypedCategory{"NoEntryCompletesTheText", "NEU-KARTE", "NEU-KARTE", "\u039CSD-KARTEN"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
