// Where a late notice goes on the screen: never over the dialog the user answers or works in, never
// over the box that has the keyboard, never over another notice, always whole on the screen; and
// its OK closes it whatever modal box is open. The same tests run offscreen and, from ctest, on
// the X platform under Xvfb at 1024×768 and 1280×800, where windows are placed by the X server.
#include "ui/Notice.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.width() << 'x' << r.height() << '+' << r.x() << '+' << r.y();
}

namespace {

// Spins the event loop until `done` holds; a window system that never gets there is a hang, which
// the test supervisor stops.
template <typename Done>
void until(Done done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

QRect globalRect(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

void showAndWait(QWidget* w)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
}

// A dialog with one text box, as the Item Check box or a login is; `share` of the screen's width
// and height, placed at `where` (a share of the room left around it).
std::unique_ptr<QDialog> dialogWithABox(QWidget* parent, double share, QPointF where, bool modal)
{
    auto dialog = std::make_unique<QDialog>(parent);
    auto* layout = new QVBoxLayout(dialog.get());
    auto* box = new QLineEdit(dialog.get());
    box->setObjectName(QStringLiteral("box"));
    layout->addWidget(box);
    layout->addStretch();
    const QRect area = screenArea();
    const QSize size(int(area.width() * share), int(area.height() * share));
    dialog->resize(size);
    dialog->move(area.topLeft() + QPoint(int((area.width() - size.width()) * where.x()),
                                         int((area.height() - size.height()) * where.y())));
    if (modal)
        dialog->setWindowModality(Qt::ApplicationModal);
    return dialog;
}

struct Workplace {
    QMainWindow main;
    QLineEdit* mainBox = nullptr;
    std::unique_ptr<QDialog> dialog;

    Workplace()
    {
        auto* central = new QWidget(&main);
        auto* layout = new QVBoxLayout(central);
        mainBox = new QLineEdit(central);
        layout->addWidget(mainBox);
        layout->addStretch();
        main.setCentralWidget(central);
        main.setGeometry(screenArea().adjusted(40, 40, -40, -40));
    }

    QWidget* keyboard() const { return dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("box")) : mainBox; }
};

void closeEveryNotice()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<ui::Notice*>(w))
            w->close();
    QCoreApplication::processEvents();
}

struct Arrangement {
    const char* name;
    bool dialog;
    bool modal;
    double share;   // the dialog's share of the screen
    QPointF where;  // where it stands in the room left around it
    int notices;
};

void PrintTo(const Arrangement& a, std::ostream* os) { *os << a.name; }

class NoticePlacement : public ::testing::TestWithParam<Arrangement> {
protected:
    void TearDown() override { closeEveryNotice(); }
};

TEST_P(NoticePlacement, CoversNoDialogNorTheBoxWithTheKeyboardNorAnotherNoticeAndStaysOnTheScreen)
{
    const Arrangement& a = GetParam();
    Workplace place;
    showAndWait(&place.main);
    if (a.dialog) {
        place.dialog = dialogWithABox(&place.main, a.share, a.where, a.modal);
        showAndWait(place.dialog.get());
        place.dialog->activateWindow();
    } else {
        place.main.activateWindow();
    }
    QWidget* keyboard = place.keyboard();
    keyboard->setFocus();
    until([&] { return QApplication::focusWidget() == keyboard; });

    QList<ui::Notice*> notices;
    for (int i = 0; i < a.notices; ++i) {
        notices << ui::showNotice(&place.main, QStringLiteral("No program could be found to open the file %1.").arg(i),
                                  QStringLiteral("/tmp/list-%1.csv").arg(i), ui::Icon::Exclamation, QStringLiteral("Orvanta"));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(notices.back()));
    }

    const QRect screen = screenArea();
    for (int i = 0; i < notices.size(); ++i) {
        const QRect at = notices[i]->frameGeometry();
        SCOPED_TRACE(i);
        EXPECT_TRUE(screen.contains(at)) << ::testing::PrintToString(at);
        EXPECT_FALSE(at.intersects(globalRect(keyboard))) << ::testing::PrintToString(at);
        if (place.dialog && a.share < 0.8) {
            EXPECT_FALSE(at.intersects(place.dialog->frameGeometry())) << ::testing::PrintToString(at);
        }
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(at.intersects(notices[j]->frameGeometry())) << j;
    }
    // The keyboard stayed with the user all along.
    EXPECT_EQ(QApplication::focusWidget(), keyboard);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, NoticePlacement,
    ::testing::Values(Arrangement{"OverTheMainWindow", false, false, 0, {}, 1},
                      Arrangement{"ThreeOverTheMainWindow", false, false, 0, {}, 3},
                      Arrangement{"BesideAModalBoxInTheMiddle", true, true, 0.3, {0.5, 0.5}, 1},
                      Arrangement{"ThreeBesideAModalBoxInTheMiddle", true, true, 0.3, {0.5, 0.5}, 3},
                      Arrangement{"BesideAModalBoxAtTheRight", true, true, 0.4, {1.0, 0.2}, 2},
                      Arrangement{"BesideAnActiveDialog", true, false, 0.35, {0.0, 0.0}, 2},
                      Arrangement{"AModalBoxThatLeavesNoRoom", true, true, 0.95, {0.5, 0.5}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The notice's OK, clicked as the window system delivers a click (a modal box blocks what is not
// its own at that level).
void clickOk(ui::Notice* notice)
{
    auto* ok = notice->findChild<QPushButton*>(QStringLiteral("cbtNoticeOK"));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok->window()->windowHandle(), Qt::LeftButton, {}, ok->mapTo(ok->window(), ok->rect().center()));
}

TEST(NoticeUnderAModalBox, OkClosesANoticeThatCameWhileTheBoxWasOpen)
{
    Workplace place;
    showAndWait(&place.main);
    place.dialog = dialogWithABox(&place.main, 0.3, {0.5, 0.5}, true);
    showAndWait(place.dialog.get());
    until([&] { return QApplication::activeModalWidget() == place.dialog.get(); });

    QPointer<ui::Notice> notice = ui::showNotice(&place.main, QStringLiteral("The mail program ended in failure."),
                                                 QString(), ui::Icon::Exclamation, QStringLiteral("Email"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(notice));
    clickOk(notice);
    until([&] { return !notice || !notice->isVisible(); });
    EXPECT_TRUE(place.dialog->isVisible());
}

TEST(NoticeUnderAModalBox, AModalBoxOpenedOverANoticeMovesItAsideAndItsOkStillWorks)
{
    Workplace place;
    showAndWait(&place.main);
    place.mainBox->setFocus();
    QPointer<ui::Notice> notice = ui::showNotice(&place.main, QStringLiteral("The mail program ended in failure."),
                                                 QString(), ui::Icon::Exclamation, QStringLiteral("Email"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(notice));
    // The box opens where the notice stands.
    place.dialog = dialogWithABox(&place.main, 0.3, {0.5, 0.5}, true);
    place.dialog->move(notice->frameGeometry().center() - place.dialog->rect().center());
    showAndWait(place.dialog.get());
    QWidget* box = place.keyboard();
    place.dialog->activateWindow();
    box->setFocus();
    until([&] { return QApplication::focusWidget() == box; });
    until([&] { return !notice->frameGeometry().intersects(place.dialog->frameGeometry()); });
    EXPECT_FALSE(notice->frameGeometry().intersects(globalRect(box)));

    clickOk(notice);
    until([&] { return !notice || !notice->isVisible(); });
}

}  // namespace
