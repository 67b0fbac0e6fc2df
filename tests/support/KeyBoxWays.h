#pragma once

// The ways a user ends typing into an editable key box: leaving it, accepting the text with a
// key, or going to its list (only to look, or to pick an entry with the mouse or the keys), driven
// with real key and mouse events as a user gives them.
#include "support/TypedKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <string>

#include <gtest/gtest.h>

// Where the focus is, and which window and popup are active, for a message.
inline std::string whereTheFocusIs()
{
    auto named = [](const QObject* o) {
        return o ? std::string(o->metaObject()->className()) + " '" + o->objectName().toStdString() + "'"
                 : std::string("nothing");
    };
    return "on " + named(QApplication::focusWidget()) + ", in " + named(QApplication::activeWindow()) +
           ", popup " + named(QApplication::activePopupWidget());
}

// What a box heard of the focus while a case ran, each with where the focus then was, for a
// message: on X the window system's answers come late, and which came when tells why the box took
// what it took, or nothing.
class FocusTrail : public QObject {
public:
    explicit FocusTrail(QWidget* box) { box->installEventFilter(this); }
    std::string said() const { return m_said.empty() ? std::string("nothing") : m_said; }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::FocusIn && e->type() != QEvent::FocusOut)
            return false;
        static const char* const kReasons[] = {"mouse",    "Tab",      "Backtab", "window",
                                               "popup",    "shortcut", "menu bar", "other"};
        const int reason = static_cast<QFocusEvent*>(e)->reason();
        m_said += std::string(m_said.empty() ? "" : "; ") + (e->type() == QEvent::FocusIn ? "in" : "out") + " by " +
                  (reason >= 0 && reason < 8 ? kReasons[reason] : "?") + ", " + whereTheFocusIs();
        return false;
    }

private:
    std::string m_said;
};

enum class Way {
    ClickElsewhere,
    Tab,
    PrefixThenReturn,
    WholeThenReturn,
    WholeThenKeypadEnter,
    ListDroppedThenEscape,
    ListByMouse,
    ListByKeys,
};

struct WayCase {
    const char* name;
    Way way;
};

inline void PrintTo(const WayCase& w, std::ostream* os) { *os << w.name; }

inline const WayCase kEveryWay[] = {
    {"ClickElsewhere", Way::ClickElsewhere},
    {"Tab", Way::Tab},
    {"PrefixThenReturn", Way::PrefixThenReturn},
    {"WholeThenReturn", Way::WholeThenReturn},
    {"WholeThenKeypadEnter", Way::WholeThenKeypadEnter},
    {"ListDroppedThenEscape", Way::ListDroppedThenEscape},
    {"ListByMouse", Way::ListByMouse},
    {"ListByKeys", Way::ListByKeys},
};

// The ways that pick nothing from the list, for a box whose list may hold no second entry.
inline const WayCase kWaysWithoutAPick[] = {
    {"ClickElsewhere", Way::ClickElsewhere},   {"Tab", Way::Tab},
    {"WholeThenReturn", Way::WholeThenReturn}, {"WholeThenKeypadEnter", Way::WholeThenKeypadEnter},
    {"ListDroppedThenEscape", Way::ListDroppedThenEscape},
};

inline bool picks(Way way) { return way == Way::ListByMouse || way == Way::ListByKeys; }
// Whether the focus leaves the box or the text is accepted: where the box may take the entry of
// the same key as its text.
inline bool settles(Way way) { return way != Way::ListDroppedThenEscape && !picks(way); }
inline bool typesTheWhole(Way way) { return way == Way::WholeThenReturn || way == Way::WholeThenKeypadEnter; }

// The list dropped down by a click on the box's arrow, as the mouse does it.
inline void dropTheListByTheArrow(QComboBox* box)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.subControls = QStyle::SC_All;
    const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, arrow.center());
    ASSERT_TRUE(box->view()->isVisible()) << "the list did not drop down";
    // What the window system says as the list shows comes while it is open, as it does while the
    // user looks at it (offscreen, the list's own window is made active then; heard only after
    // the list closed, that would take the window from the box).
    QApplication::processEvents();
}

// The list's entry `row` picked with the mouse from the list dropped down by the arrow.
inline void pickByTheMouse(QComboBox* box, int row)
{
    dropTheListByTheArrow(box);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    QAbstractItemView* list = box->view();
    list->scrollTo(box->model()->index(row, 0));
    const QRect entry = list->visualRect(box->model()->index(row, 0));
    const QRect other = list->visualRect(box->model()->index(row == 0 ? 1 : 0, 0));
    // The pointer goes down the list to the entry (a list opened by a press takes no click until
    // the pointer has moved in it, nor for a moment after it dropped down: on a busy machine the
    // click comes again until the list takes it and closes).
    for (int clicks = 0; list->isVisible() && clicks < 500; ++clicks) {
        if (other.isValid())
            QTest::mouseMove(list->viewport(), other.center());
        QTest::mouseMove(list->viewport(), entry.center());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry.center());
        if (list->isVisible())
            QTest::qWait(10);
    }
    ASSERT_FALSE(list->isVisible()) << "the list took no click";
}

// The list's entry `row` picked with the arrow keys from the list dropped down by F4, and Return.
inline void pickByTheKeys(QComboBox* box, int row)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(list->isVisible());
    for (int presses = 0; presses <= box->count() && list->currentIndex().row() != row; ++presses)
        QTest::keyClick(list, list->currentIndex().row() < row ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(list->currentIndex().row(), row);
    QTest::keyClick(list, Qt::Key_Return);
}

// `prefix` (or `whole`, where the way accepts the whole text) typed key by key into the box,
// which has the focus, then the typing ended the way given: the focus leaving for `elsewhere`
// (a click on it, or Tab), a key accepting the text, the list dropped down and closed with
// Escape, or the list's entry `row` picked.
inline void typeAndEnd(QComboBox* box, Way way, const QString& prefix, const QString& whole, QWidget* elsewhere,
                       int row)
{
    ASSERT_TRUE(box->hasFocus());
    typeKeys(box->lineEdit(), typesTheWhole(way) ? whole : prefix);
    switch (way) {
    case Way::ClickElsewhere:
        QTest::mouseClick(elsewhere, Qt::LeftButton, {}, elsewhere->rect().center());
        ASSERT_FALSE(box->hasFocus()) << "the focus stayed in the box: " << whereTheFocusIs();
        break;
    case Way::Tab:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_FALSE(box->hasFocus()) << "the focus stayed in the box: " << whereTheFocusIs();
        break;
    case Way::PrefixThenReturn:
    case Way::WholeThenReturn: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); break;
    case Way::WholeThenKeypadEnter:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        break;
    case Way::ListDroppedThenEscape:
        dropTheListByTheArrow(box);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        QTest::keyClick(box->view(), Qt::Key_Escape);
        ASSERT_FALSE(box->view()->isVisible()) << "Escape left the list open";
        break;
    case Way::ListByMouse: pickByTheMouse(box, row); break;
    case Way::ListByKeys: pickByTheKeys(box, row); break;
    }
    QApplication::processEvents();
}

// ---------------------------------------------------------------- the list only looked at

// How the user closes the list dropped down only to look at it, and then leaves the box.
enum class Closed { Escape, ClickOutsideTheList };
struct ClosedCase {
    const char* name;
    Closed closed;
};
inline void PrintTo(const ClosedCase& c, std::ostream* os) { *os << c.name; }
inline const ClosedCase kEveryClosing[] = {{"Escape", Closed::Escape},
                                           {"ClickOutsideTheList", Closed::ClickOutsideTheList}};

enum class Left { Tab, ClickOnAnotherBox };
struct LeftCase {
    const char* name;
    Left left;
};
inline void PrintTo(const LeftCase& c, std::ostream* os) { *os << c.name; }
inline const LeftCase kEveryLeaving[] = {{"Tab", Left::Tab}, {"ClickOnAnotherBox", Left::ClickOnAnotherBox}};

// A click at `at` (in `w`) delivered through its window, as the window system delivers one: an
// open list takes it.
inline void clickThroughTheWindow(QWidget* w, QPoint at)
{
    QWidget* window = w->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, w->mapTo(window, at));
}

// A place in the box's window that takes no focus and that the open list does not cover: a label
// shown beside it. Nullptr when the window shows none.
inline QWidget* aPlaceBesideTheList(QComboBox* box)
{
    const QRect list = box->view()->window()->frameGeometry();
    for (QLabel* label : box->window()->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->focusPolicy() != Qt::NoFocus || label->width() < 4 || label->height() < 4)
            continue;
        const QRect at(label->mapToGlobal(QPoint(0, 0)), label->size());
        if (!at.intersects(list))
            return label;
    }
    return nullptr;
}

// What the window system says on all the program has asked of it so far, heard and answered: on
// X, the list's window mapped, the focus handed to it and taken back, which come late on a busy
// machine. Each answer may ask again, so the round trip is made a few times; then, with no list
// open, the window is waited for until it is active again. The X server the tests run on has no
// window manager, and nothing there gives the focus back to the window once a list that held it
// has closed: it is given back here, as a window manager gives it.
inline void hearTheWindowSystem(QWidget* window)
{
    if (!QApplication::activePopupWidget())
        window->activateWindow();
    for (int trip = 0; trip < 3; ++trip) {
        QGuiApplication::sync();
        QApplication::processEvents();
    }
    while (!QApplication::activePopupWidget() && !window->isActiveWindow())
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}

// The box's list dropped down by a click on its arrow, then closed again without a pick: by
// Escape, or by a click beside it in the window. A completion list open over the box takes the
// first click on the arrow and closes; the next drops the list.
inline void lookAtTheList(QComboBox* box, Closed how)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.subControls = QStyle::SC_All;
    const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
    for (int clicks = 0; clicks < 2 && !box->view()->isVisible(); ++clicks)
        clickThroughTheWindow(box, arrow.center());
    ASSERT_TRUE(box->view()->isVisible()) << "the list did not drop down";
    // The user looks: what the window system says meanwhile comes while the list is open.
    hearTheWindowSystem(box->window());
    switch (how) {
    case Closed::Escape: QTest::keyClick(box->view(), Qt::Key_Escape); break;
    case Closed::ClickOutsideTheList: {
        QWidget* beside = aPlaceBesideTheList(box);
        ASSERT_NE(beside, nullptr) << "no place beside the list to click";
        clickThroughTheWindow(beside, beside->rect().center());
        break;
    }
    }
    hearTheWindowSystem(box->window());
    ASSERT_FALSE(box->view()->isVisible()) << "the list stayed open";
    ASSERT_TRUE(box->hasFocus()) << "the focus did not come back to the box: " << whereTheFocusIs();
}

// The box, which has the focus, left by Tab, or by a click on `next`, which then has the focus.
inline void leaveTheBox(QComboBox* box, Left how, QWidget* next)
{
    ASSERT_TRUE(box->hasFocus());
    switch (how) {
    case Left::Tab:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        hearTheWindowSystem(box->window());
        ASSERT_FALSE(box->hasFocus()) << "the focus stayed in the box: " << whereTheFocusIs();
        break;
    case Left::ClickOnAnotherBox:
        QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
        hearTheWindowSystem(box->window());
        ASSERT_TRUE(next->hasFocus()) << "the focus did not go to the next box: " << whereTheFocusIs();
        break;
    }
}
