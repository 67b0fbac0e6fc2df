// A reorder level is read as the number the user typed, in the user's locale, whichever window
// it is typed in: the stock-line window's Update reads it as the unit list's Update does, and what
// is no whole number the column holds is refused in words with nothing written.
#include "app/Registration.h"
#include "core/Quantity.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "goodsin/windows/StockLineWindow.h"
#include "stock/rules/StockLine.h"
#include "stock/windows/StockWindows.h"
#include "stock/windows/UnitListWindow.h"
#include "support/AppFixture.h"
#include "support/Child.h"
#include "support/LocaleText.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// Each case puts its locale in force, seeds one stock_batch row with reordering off and a level of
// 3, keys the text into one of two windows, then reads the row back. The Window value picks both
// the row that is seeded and the helper that drives the screen. A case with a stored value checks
// the level and the reorder flag, while one without checks that 3 survived and what the last
// message said.
enum class Window { StockLine, UnitList };

struct LevelCase {
    const char* name;
    Window window;
    QLocale::Language language;
    const char* typed;
    std::optional<qint64> stored;  // nullopt: refused, the level stays 3
    const char* said;              // the message of a refusal
};

const char* const kNotWhole = "Re-Order level is not a whole number!";
// Only the opening words, because the check is startsWith; the limit that follows is not pinned
// here.
const char* const kTooLarge = "A reorder level cannot be more than";

class ReorderLevelTyped : public AppFixture, public ::testing::WithParamInterface<LevelCase> {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        registerAllWindows(ctx);
        ctx.session.currentUser = QStringLiteral("ANN");
        ctx.session.adminUser = true;
        ctx.session.bookingInRight = true;
        ctx.session.heldRights = 0xFFF;
    }
    void TearDown() override
    {
        windows.unloadAll();
        // deleteLater only posts an event, and no event loop runs here to deliver it, so windows
        // unloaded that way would outlive the case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void type(QWidget* w, const char* name, const QString& text)
    {
        QLineEdit* e = child<QLineEdit>(w, name);
        // With the old text selected, the first key replaces it; otherwise the typed characters
        // would join the level already shown.
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    static void click(QWidget* w, const char* name) { QTest::mouseClick(child<QAbstractButton>(w, name), Qt::LeftButton); }

    void typeIntoStockLine(qint64 code, const QString& typed)
    {
        auto* w = windows.window<StockLineWindow>(kStockLineWindowName);
        w->openExistingLine(code);
        windows.open(kStockLineWindowName);
        click(w, "cbtUpdate");  // unlocks the boxes
        child<QCheckBox>(w, "chkReorderMulti")->setChecked(true);
        type(w, "txtReorderMulti", typed);
        click(w, "cbtUpdate");
    }
    void typeIntoUnitList(qint64 code, const QString& typed)
    {
        auto line = stock::loadLine(t.db(), code);
        // A failed ASSERT leaves only this helper, and the test body still goes on to its own
        // checks.
        ASSERT_TRUE(line.ok() && line->has_value());
        auto* list = windows.window<UnitListWindow>(kUnitListName);
        ASSERT_TRUE(list->openLine(**line, Right::Stock).ok());
        windows.open(kUnitListName);
        // A click toggles, so it turns reordering on only because the row was seeded with Reorder
        // 0.
        QTest::mouseClick(child<QCheckBox>(list, "chkReorder"), Qt::LeftButton);
        type(list, "txtReorder", typed);
        // Queued before the click, since the question comes up while the click is being handled.
        ui.answer(ui::Answer::No);  // the line alone, not each of its units
        click(list, "cbtUpdate");
    }
};

TEST_P(ReorderLevelTyped, IsTheNumberTypedOrRefusedInWords)
{
    const LevelCase& c = GetParam();
    LocaleScope user{QLocale(c.language)};
    // No accepted case types 3, so a new level cannot be mistaken for the seeded one.
    const qint64 code =
        c.window == Window::StockLine
            ? rows.stockLine({{"Multi_Item", "TRUE"}, {"Quantity_available", 4}, {"Location", "BIN 1"},
                              {"Model_Specification", "1M"}, {"Reorder", 0}, {"Reorder_Level", 3}})
            : rows.stockLine({{"Quantity_available", 0}, {"Reorder", 0}, {"Reorder_Level", 3}});
    if (c.window == Window::StockLine)
        typeIntoStockLine(code, QString::fromUtf8(c.typed));
    else
        typeIntoUnitList(code, QString::fromUtf8(c.typed));

    const qint64 level = rows.valueOf("stock_batch", "Batch_Code", code, "Reorder_Level").toLongLong();
    if (c.stored) {
        EXPECT_EQ(level, *c.stored);
        EXPECT_EQ(rows.valueOf("stock_batch", "Batch_Code", code, "Reorder").toString().toUpper(), "TRUE");
    } else {
        EXPECT_EQ(level, 3);
        // Stops the test here, as last() must not be called on an empty list.
        ASSERT_FALSE(ui.messages().isEmpty());
        EXPECT_TRUE(ui.messages().last().startsWith(QString::fromUtf8(c.said))) << ui.messages().join('|').toStdString();
    }
}

using L = QLocale::Language;
INSTANTIATE_TEST_SUITE_P(
    Levels, ReorderLevelTyped,
    ::testing::Values(LevelCase{"AThousandGroupedInGerman", Window::StockLine, L::German, "1.000", 1000, ""},
                      LevelCase{"GroupedBeyondTheColumn", Window::StockLine, L::German, "2.147.483.648", {}, kTooLarge},
                      LevelCase{"AnExponent", Window::StockLine, L::German, "1e30", {}, kTooLarge},
                      LevelCase{"WordsAfterANumber", Window::StockLine, L::English, "12 units", {}, kNotWhole},
                      LevelCase{"ADecimalComma", Window::StockLine, L::German, "1,5", {}, kNotWhole},
                      LevelCase{"BelowNought", Window::StockLine, L::German, "-2", -2, ""},
                      LevelCase{"AThousandOnTheUnitList", Window::UnitList, L::German, "1.000", 1000, ""},
                      LevelCase{"WordsOnTheUnitList", Window::UnitList, L::English, "12 units", {}, kNotWhole}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
