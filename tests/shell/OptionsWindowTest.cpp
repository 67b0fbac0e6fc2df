// The options window itself: a Close on every page, Esc from any page, and the stored logo shown
// when the window opens.
#include "ShellFixture.h"

#include "shell/windows/OptionsWindow.h"
#include "ui/GridHelpers.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QAbstractItemView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

namespace {

class OptionsWindowTest : public ShellTest {
protected:
    // The options window as an administrator opens it from the Settings menu.
    OptionsWindow* openAsAdmin()
    {
        sessionOf(addUser(QStringLiteral("BOSS"), QStringLiteral("pw"), true));
        main->activateWindow();
        // GoogleTest's ASSERT macros return without a value, so a helper that returns a pointer
        // has to use EXPECT. After a failure the caller can still get null. Waiting for activation
        // matters to the Esc tests, because setFocus() gives a widget the keyboard only in an
        // active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(main));
        action(QStringLiteral("mnuMainOptions"))->trigger();
        auto* options = windows.find<OptionsWindow>(QStringLiteral("frmOptions"));
        EXPECT_NE(options, nullptr);
        return options;
    }

    // A picture of that size in pixels (15 twips each), as the stored logo.
    static QByteArray png(const QSize& size)
    {
        // RGB32 has no transparency, and the picture goes through PNG in memory, so the window
        // decodes real image data of a known size without a file on disk.
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    // Returns the new row's id, which a later UPDATE needs. Call it before the window opens,
    // because the logo is read at that moment. Logo_Size has to match the number of bytes stored.
    qint64 storeLogo(const QByteArray& bytes)
    {
        return rows.insert(QStringLiteral("company_details"),
                           {{"Name", "ACME"}, {"Logo", bytes}, {"Logo_Size", bytes.size()}, {"Logo_Name", "logo.png"}});
    }
    // The label is found by its object name; pixmap() on it gives the picture as loaded, while its
    // contents area gives the size on screen.
    static QLabel* image(OptionsWindow* options) { return options->findChild<QLabel*>(QStringLiteral("Image1")); }
    // The size of the picture shown in the box, border left out.
    static QSize shown(OptionsWindow* options) { return image(options)->contentsRect().size(); }
};

// ---- closing

struct PageCase {
    const char* name;
    // Buttons count from 1 and page frames from 0, so button 5 shows pageFrame(4). The numbers in
    // the names of the Close buttons follow neither.
    int button;         // the toolbar button of the page
    const char* close;  // its Close button
    const char* focus;  // the control that has the focus when Esc is pressed
};

class EveryPage : public OptionsWindowTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(EveryPage, HasItsOwnCloseThatClosesTheWindow)
{
    const PageCase& c = GetParam();
    OptionsWindow* options = openAsAdmin();
    options->ClickToolbar(c.button);
    auto* close = child<QPushButton>(options, QLatin1String(c.close));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral("Close"));
    // Being inside this page's frame proves that the button belongs to the page, not to a
    // neighbour that happens to be visible.
    EXPECT_TRUE(options->pageFrame(c.button - 1)->isAncestorOf(close));
    EXPECT_TRUE(close->isVisible());
    // The button's lower right corner, mapped into the window, has to lie inside it. In a window
    // 450 pixels wide, x may be 449 at most, so a button cut off at the edge fails.
    EXPECT_TRUE(QRect(QPoint(0, 0), options->size()).contains(close->mapTo(options, close->rect().bottomRight())));

    click(options, QLatin1String(c.close));
    // The registry is asked rather than the options pointer, since the window may be destroyed by
    // now.
    EXPECT_FALSE(windows.isLoaded(QStringLiteral("frmOptions")));
}

TEST_P(EveryPage, EscClosesTheWindow)
{
    const PageCase& c = GetParam();
    OptionsWindow* options = openAsAdmin();
    options->ClickToolbar(c.button);
    // On the User page the focus is in a text field, so Esc has to get past an editor as well as
    // past buttons.
    QWidget* focus = child(options, QLatin1String(c.focus));
    focus->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), focus);

    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_FALSE(windows.isLoaded(QStringLiteral("frmOptions")));
    EXPECT_TRUE(ui.messages().isEmpty()) << qPrintable(ui.messages().join('|'));
}

INSTANTIATE_TEST_SUITE_P(
    OptionsWindow, EveryPage,
    ::testing::Values(PageCase{"Logo", 1, "cbtCancel_1", "cbtCancel_1"},
                      PageCase{"Company", 2, "cbtCancel_0", "cbtCancel_0"},
                      PageCase{"Financial", 3, "cbtCancel_3", "cbtCancel_3"},
                      PageCase{"Product", 4, "closeCmd", "closeCmd"},
                      PageCase{"User", 5, "cbtCancel_2", "changeIniTxt"},
                      PageCase{"Data", 6, "cbtCancel_4", "cbtCancel_4"},
                      PageCase{"Misc", 7, "cbtCancel_5", "cbtCancel_5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OptionsWindowTest, EscRightAfterOpeningClosesTheWindow)
{
    // No page is chosen and no focus is set: Esc has to work from whatever control the opening
    // left focused.
    openAsAdmin();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_FALSE(windows.isLoaded(QStringLiteral("frmOptions")));
}

// Esc belongs to the options window alone. A shortcut valid for the whole application would close
// it from the stock window too.
TEST_F(OptionsWindowTest, EscInAnotherWindowLeavesTheOptionsOpen)
{
    openAsAdmin();
    QWidget* stock = windows.open(QStringLiteral("stockMainFrm"));
    stock->setFocus();
    QTest::keyClick(stock, Qt::Key_Escape);
    EXPECT_TRUE(windows.isLoaded(QStringLiteral("frmOptions")));
}

// A list dropped down on a page takes the first Esc for itself, as in any window, and what was
// typed on the page stays; the next Esc closes the window.
TEST_F(OptionsWindowTest, EscWithAListDroppedDownClosesTheListAloneAndTheNextEscTheWindow)
{
    OptionsWindow* options = openAsAdmin();
    options->ClickToolbar(5);
    auto* initials = child<QLineEdit>(options, "changeIniTxt");
    auto* users = child<QComboBox>(options, "usernameCmb");
    ASSERT_TRUE(initials && users);
    // The list needs an entry to drop down; the administrator added by openAsAdmin is one.
    ASSERT_GT(users->count(), 0);
    QTest::keyClicks(initials, QStringLiteral("XY"));
    users->setFocus();
    // Whatever the opening left queued (the window's activation) is delivered first: it would
    // close the list before the key came.
    QCoreApplication::processEvents();
    users->showPopup();
    QCoreApplication::processEvents();
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "the list did not drop down";
    ASSERT_TRUE(users->view()->isVisible());

    // While a list is down, the popup receives the keys, so the test sends Esc to the control
    // focused inside it, or to the popup itself when it has none.
    QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Escape);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(users->view()->isVisible());
    ASSERT_TRUE(windows.isLoaded(QStringLiteral("frmOptions")));
    EXPECT_EQ(initials->text(), QStringLiteral("XY"));

    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_FALSE(windows.isLoaded(QStringLiteral("frmOptions")));
    EXPECT_TRUE(ui.messages().isEmpty()) << qPrintable(ui.messages().join('|'));
}

TEST_F(OptionsWindowTest, ANarrowPageGivesTheLeastWidth)
{
    // At 15 twips a pixel, the logo page would be 369 pixels wide and is widened to 450. The
    // company page needs 11,535 twips, or 769 pixels, and the window has to grow for it.
    OptionsWindow* options = openAsAdmin();
    // The Logo page is 5,535 twips wide; the window is never narrower than 6,750.
    EXPECT_EQ(options->pageFrame(0)->width(), grid::twipsToPixels(6750));
    options->ClickToolbar(2);
    EXPECT_GE(options->pageFrame(1)->width(), grid::twipsToPixels(11535));
}

// ---- the logo

struct LogoCase {
    const char* name;
    QSize picture;  // pixels
    // The size on screen. 400 x 267 is scaled by 265 / 400 = 0.6625, which gives 265 x 177, as
    // 176.9 is rounded. 200 x 133 fits already and isn't enlarged.
    QSize shown;
};

class StoredLogo : public OptionsWindowTest, public ::testing::WithParamInterface<LogoCase> {};

TEST_P(StoredLogo, ShowsOnOpeningFittedWhenLargerThanTheBox)
{
    const LogoCase& c = GetParam();
    storeLogo(png(c.picture));
    OptionsWindow* options = openAsAdmin();
    EXPECT_EQ(options->currentPage(), 0);
    EXPECT_TRUE(ui.messages().isEmpty()) << qPrintable(ui.messages().join('|'));
    // The label keeps the picture in full size and fits it through its own dimensions, so the
    // pixmap and the shown area are checked apart.
    EXPECT_EQ(image(options)->pixmap().size(), c.picture);
    EXPECT_EQ(shown(options), c.shown);
    EXPECT_TRUE(image(options)->isVisible());
}

// The box is 3,975 twips (265 pixels) square: 6,000 x 4,000 twips shows as 3,975 x 2,650.
INSTANTIATE_TEST_SUITE_P(OptionsWindow, StoredLogo,
                         ::testing::Values(LogoCase{"SmallerAtItsOwnSize", {200, 133}, {200, 133}},
                                           LogoCase{"WiderFitsItsWidth", {400, 267}, {265, 177}},
                                           LogoCase{"TallerFitsItsHeight", {267, 400}, {177, 265}},
                                           LogoCase{"SquareFillsTheBox", {600, 600}, {265, 265}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OptionsWindowTest, WithoutALogoTheBoxStaysEmpty)
{
    OptionsWindow* options = openAsAdmin();
    EXPECT_TRUE(image(options)->pixmap().isNull());
    EXPECT_EQ(shown(options), QSize(265, 265));
    EXPECT_TRUE(ui.messages().isEmpty()) << qPrintable(ui.messages().join('|'));
}

TEST_F(OptionsWindowTest, ChoosingTheLogoPageAgainReloadsNothing)
{
    const qint64 company = storeLogo(png({100, 50}));
    OptionsWindow* options = openAsAdmin();
    // The stored logo is replaced behind the window's back. After going to page 2 and back, the
    // picture is still 100 x 50; a reload would make it 60 x 60.
    const QByteArray other = png({60, 60});
    ASSERT_TRUE(t->selectRaw(QStringLiteral("UPDATE company_details SET Logo = ?, Logo_Size = ? WHERE id = ?"),
                             {other, other.size(), company})
                    .ok());
    options->ClickToolbar(2);
    options->ClickToolbar(1);
    EXPECT_EQ(image(options)->pixmap().size(), QSize(100, 50));
}

TEST_F(OptionsWindowTest, ALogoThatIsNoPictureShowsTheErrorBoxAndTheWindowOpens)
{
    storeLogo(QByteArray("not a picture"));
    OptionsWindow* options = openAsAdmin();
    ASSERT_NE(options, nullptr);
    // The bytes can't be decoded as an image. That costs one message and leaves the box empty, but
    // it mustn't stop the window from opening, or the bad logo could not be replaced there.
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Error in frmOptions.PopulateImage : 481 : Invalid picture")});
    EXPECT_TRUE(image(options)->pixmap().isNull());
}

}  // namespace
