#pragma once

// The ways a user ends typing into an editable key box: leaving it, accepting the text with a
// key, or going to its list (only to look, or to pick an entry with the mouse or the keys), driven
// with real key and mouse events as a user gives them.
#include "support/TypedKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <gtest/gtest.h>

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
        ASSERT_FALSE(box->hasFocus()) << "the focus stayed in the box";
        break;
    case Way::Tab:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_FALSE(box->hasFocus()) << "the focus stayed in the box";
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
