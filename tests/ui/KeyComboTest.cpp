// An editable combo box of keys as the user meets it: the focus leaving it and Return put no
// other key into it, where Qt's own look-up would take the list's entry by Qt's capitals. It takes
// the list's letters only where the database takes them for the same key, and none at all while
// it is read-only (a locked or filled box).
#include "support/TestDatabase.h"
#include "support/TypedKeys.h"
#include "ui/KeyCombo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include <tuple>

#include <gtest/gtest.h>

namespace {

// A form of an editable key box with `entries` (none chosen) and a text box the focus can go to,
// shown and active; what the box sends `activated` for, in order.
class KeyBoxForm {
protected:
    TestDatabase t;
    QWidget form;
    KeyCombo* box = nullptr;
    QLineEdit* next = nullptr;
    QStringList activated;

    void showBox(const QStringList& entries, const QString& shown)
    {
        box = new KeyCombo(&form, &t.db());
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(entries);
        box->setCurrentIndex(-1);
        box->setEditText(shown);
        next = new QLineEdit(&form);
        auto* row = new QHBoxLayout(&form);
        row->addWidget(box);
        row->addWidget(next);
        QObject::connect(box, &QComboBox::activated, [this](int i) { activated << box->itemText(i); });
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
};

struct Leaving {
    const char* name;
    const char* shown;   // what the box shows, filled or typed
    const char* listed;  // the list's one entry, which Qt's look-up takes for it
    bool readOnly;
    bool takesTheEntry;  // the box then shows the entry, and sends `activated` for it
};

class KeyComboLeaving : public KeyBoxForm, public ::testing::TestWithParam<Leaving> {
protected:
    void SetUp() override
    {
        showBox({QString::fromUtf8(GetParam().listed)}, shown());
        ASSERT_FALSE(HasFatalFailure());
        box->lineEdit()->setReadOnly(GetParam().readOnly);
        ASSERT_EQ(box->findText(shown(), Qt::MatchFixedString), 0) << "Qt's look-up takes the entry";
    }
    QString shown() const { return QString::fromUtf8(GetParam().shown); }
    void click(QWidget* w)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        QApplication::processEvents();
    }
    void expectOutcome()
    {
        const QString listed = QString::fromUtf8(GetParam().listed);
        if (GetParam().takesTheEntry) {
            EXPECT_EQ(box->currentText(), listed);
            EXPECT_EQ(activated, QStringList{listed});
        } else {
            EXPECT_EQ(box->currentText(), shown());
            EXPECT_EQ(activated, QStringList{});
        }
    }
};

TEST_P(KeyComboLeaving, TheFocusLeavingTakesOnlyTheSameKey)
{
    click(box->lineEdit());
    ASSERT_TRUE(box->hasFocus());
    click(next);
    ASSERT_TRUE(next->hasFocus());
    expectOutcome();
}

TEST_P(KeyComboLeaving, ReturnTakesOnlyTheSameKey)
{
    click(box->lineEdit());
    QTest::keyClick(box, Qt::Key_Return);
    expectOutcome();
}

INSTANTIATE_TEST_SUITE_P(
    Letters, KeyComboLeaving,
    ::testing::Values(Leaving{"MicroSign", "\u00B5SD-KARTEN", "\u039CSD-KARTEN", false, false},
                      Leaving{"FinalSigma", "\u0398\u0397\u039A\u0395\u03C2", "\u0398\u0397\u039A\u0395\u03A3", false, false},
                      Leaving{"LongS", "\u017FD-KARTEN", "SD-KARTEN", false, false},
                      Leaving{"SmallLetters", "sd-karten", "SD-KARTEN", false, true},
                      Leaving{"SmallLettersReadOnly", "sd-karten", "SD-KARTEN", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- typed, then left or picked

// Letters typed into a box whose list starts with an unrelated entry, and the entry that Qt's
// completion offers for them as they are typed.
struct Typed {
    const char* name;
    const char* prefix;  // typed: Qt completes it inline from the entry
    const char* whole;   // the whole key typed
    const char* listed;  // the entry Qt's capitals take for the typed letters, second in the list
    bool sameKey;        // the database takes `whole` and `listed` for one key
};

// How the user ends the typing.
enum class Way { ClickElsewhere, Tab, PrefixThenReturn, WholeThenReturn, ListByMouse, ListByKeys };

struct WayCase {
    const char* name;
    Way way;
};

using TypedCase = std::tuple<Typed, WayCase, Qt::CaseSensitivity>;

class KeyComboTyped : public KeyBoxForm, public ::testing::TestWithParam<TypedCase> {
protected:
    const Typed& letters() const { return std::get<0>(GetParam()); }
    Way way() const { return std::get<1>(GetParam()).way; }
    bool caseInsensitive() const { return std::get<2>(GetParam()) == Qt::CaseInsensitive; }
    QString listed() const { return QString::fromUtf8(letters().listed); }

    void SetUp() override
    {
        showBox({QStringLiteral("AAA-ADAPTER"), listed(), QStringLiteral("ZZZ-ZUBEHOER")}, QString());
        ASSERT_FALSE(HasFatalFailure());
        box->completer()->setCaseSensitivity(std::get<2>(GetParam()));
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        ASSERT_TRUE(box->hasFocus());
    }
    void TearDown() override { box->hidePopup(); }

    void openListByTheArrow()
    {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
        QTest::mouseClick(box, Qt::LeftButton, {}, arrow.center());
    }
    // The typing, then the way it ends.
    void typeAndLeave()
    {
        const QString prefix = QString::fromUtf8(letters().prefix);
        switch (way()) {
        case Way::ClickElsewhere:
            typeKeys(box->lineEdit(), prefix);
            QTest::mouseClick(next, Qt::LeftButton);
            ASSERT_TRUE(next->hasFocus());
            break;
        case Way::Tab:
            typeKeys(box->lineEdit(), prefix);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_TRUE(next->hasFocus());
            break;
        case Way::PrefixThenReturn:
            typeKeys(box->lineEdit(), prefix);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            break;
        case Way::WholeThenReturn:
            typeKeys(box->lineEdit(), QString::fromUtf8(letters().whole));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            break;
        case Way::ListByMouse: {
            typeKeys(box->lineEdit(), prefix);
            openListByTheArrow();
            QAbstractItemView* list = box->view();
            ASSERT_TRUE(list->isVisible());
            const QRect row = list->visualRect(box->model()->index(1, 0));
            // The pointer goes down the list to the entry (a list opened by a press takes no click
            // until the pointer has moved in it, nor for a moment after it dropped down: on a busy
            // machine the click comes again until the list takes it and closes).
            for (int clicks = 0; list->isVisible() && clicks < 500; ++clicks) {
                QTest::mouseMove(list->viewport(), list->visualRect(box->model()->index(0, 0)).center());
                QTest::mouseMove(list->viewport(), row.center());
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
                if (list->isVisible())
                    QTest::qWait(10);
            }
            ASSERT_FALSE(list->isVisible()) << "the list took no click";
            break;
        }
        case Way::ListByKeys: {
            typeKeys(box->lineEdit(), prefix);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
            QAbstractItemView* list = box->view();
            ASSERT_TRUE(list->isVisible());
            for (int presses = 0; presses < box->count() && list->currentIndex().row() != 1; ++presses)
                QTest::keyClick(list, Qt::Key_Down);
            ASSERT_EQ(list->currentIndex().row(), 1);
            QTest::keyClick(list, Qt::Key_Return);
            break;
        }
        }
        QApplication::processEvents();
    }
    // What the box shows when it takes no entry: the letters typed and, where the completer
    // compares as Qt's capitals do, the rest of the entry it offered.
    QString keptText() const
    {
        const QString typed =
            QString::fromUtf8(way() == Way::WholeThenReturn ? letters().whole : letters().prefix);
        return caseInsensitive() ? typed + listed().mid(typed.size()) : typed;
    }
};

// Only an entry the user picks from the list, or the entry the database takes for the letters
// typed, goes into the box; otherwise it keeps what it shows, and never takes the first entry.
TEST_P(KeyComboTyped, TakesOnlyTheEntryPickedOrOfTheSameKey)
{
    ASSERT_EQ(box->findText(QString::fromUtf8(letters().whole), Qt::MatchFixedString), 1)
        << "Qt's capitals take the entry for the letters";
    typeAndLeave();
    ASSERT_FALSE(HasFatalFailure());
    const bool picked = way() == Way::ListByMouse || way() == Way::ListByKeys;
    if (picked || (letters().sameKey && caseInsensitive())) {
        EXPECT_EQ(box->currentText(), listed());
        EXPECT_EQ(box->currentIndex(), 1);
        // A key of the same letters is taken as the list drops down too, and picked once more.
        QStringList taken = activated;
        taken.removeDuplicates();
        EXPECT_EQ(taken, QStringList{listed()});
    } else {
        EXPECT_EQ(box->currentText(), keptText());
        EXPECT_EQ(activated, QStringList{});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, KeyComboTyped,
    ::testing::Combine(
        ::testing::Values(Typed{"MicroSignAgainstMu", "\u00B5S", "\u00B5SD-KARTEN", "\u039CSD-KARTEN", false},
                          Typed{"SmallMuAgainstMicroSign", "\u03BCS", "\u03BCSD-KARTEN", "\u00B5SD-KARTEN", false},
                          Typed{"LongSAgainstS", "\u017FD", "\u017FD-KARTEN", "SD-KARTEN", false},
                          Typed{"SmallLetters", "sd", "sd-karten", "SD-KARTEN", true}),
        ::testing::Values(WayCase{"ClickElsewhere", Way::ClickElsewhere}, WayCase{"Tab", Way::Tab},
                          WayCase{"PrefixThenReturn", Way::PrefixThenReturn},
                          WayCase{"WholeThenReturn", Way::WholeThenReturn},
                          WayCase{"ListByMouse", Way::ListByMouse}, WayCase{"ListByKeys", Way::ListByKeys}),
        ::testing::Values(Qt::CaseInsensitive, Qt::CaseSensitive)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name +
               (std::get<2>(info.param) == Qt::CaseInsensitive ? "_CompleterIgnoresCase" : "_CompleterKeepsCase");
    });

}  // namespace
