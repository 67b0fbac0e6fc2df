// An editable combo box of keys as the user meets it: the focus leaving it and Return put no
// other key into it, where Qt's own look-up would take the list's entry by Qt's capitals. It takes
// the list's letters only where the database takes them for the same key, and none at all while
// it is read-only (a locked or filled box). Its list only offers: dropping it down takes nothing,
// and nothing typed is added to it.
#include "support/TestDatabase.h"
#include "support/KeyBoxWays.h"
#include "ui/KeyCombo.h"

#include <QApplication>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLineEdit>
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

// ---------------------------------------------------------------- the window deactivated

// The box's window deactivated after its list was dropped down and closed again: for the list's
// own window, which the window system may still hand the focus to after the list has closed, the
// box has not been left, and takes the entry only once it is, by Tab as the window comes back, or
// by a click on another box of the window before it does (on X a click on a window that is not
// active is delivered first, and the window is activated after it); for another window it has.
enum class Then { TabOnceTheWindowIsBack, ClickOnAnotherBoxBeforeTheWindowIsBack };
struct HandedTo {
    const char* name;
    bool itsOwnList;
    Then then;
};
void PrintTo(const HandedTo& h, std::ostream* os) { *os << h.name; }

class KeyComboDeactivated : public KeyBoxForm, public ::testing::TestWithParam<HandedTo> {
protected:
    QWidget elsewhere;
    void TearDown() override { box->hidePopup(); }
};

TEST_P(KeyComboDeactivated, IsALeavingOfTheBoxOnlyForAnotherWindowOrOnceTheFocusGoesOn)
{
    showBox({QStringLiteral("SD-KARTEN")}, QString());
    ASSERT_FALSE(HasFatalFailure());
    QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
    typeKeys(box->lineEdit(), QStringLiteral("sd-karten"));
    lookAtTheList(box, Closed::Escape);
    ASSERT_FALSE(HasFatalFailure());

    QApplication::setActiveWindow(GetParam().itsOwnList ? box->view()->window() : &elsewhere);
    QApplication::processEvents();
    ASSERT_FALSE(box->hasFocus());
    if (!GetParam().itsOwnList) {
        EXPECT_EQ(activated, QStringList{QStringLiteral("SD-KARTEN")});
        return;
    }
    EXPECT_EQ(activated, QStringList{}) << "the box was taken as left";
    EXPECT_EQ(box->currentText(), QStringLiteral("sd-karten"));

    switch (GetParam().then) {
    case Then::TabOnceTheWindowIsBack:
        QApplication::setActiveWindow(&form);
        QApplication::processEvents();
        ASSERT_TRUE(box->hasFocus()) << "the focus did not come back to the box";
        QTest::keyClick(box, Qt::Key_Tab);
        break;
    case Then::ClickOnAnotherBoxBeforeTheWindowIsBack:
        QTest::mouseClick(next, Qt::LeftButton);
        EXPECT_EQ(activated, QStringList{}) << "the box was taken as left before the focus went on";
        QApplication::setActiveWindow(&form);
        QApplication::processEvents();
        break;
    }
    ASSERT_TRUE(next->hasFocus()) << whereTheFocusIs();
    EXPECT_EQ(activated, QStringList{QStringLiteral("SD-KARTEN")});
    EXPECT_EQ(box->currentText(), QStringLiteral("SD-KARTEN"));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, KeyComboDeactivated,
    ::testing::Values(HandedTo{"ItsOwnListThenTab", true, Then::TabOnceTheWindowIsBack},
                      HandedTo{"ItsOwnListThenAClickOnAnotherBox", true, Then::ClickOnAnotherBoxBeforeTheWindowIsBack},
                      HandedTo{"AnotherWindow", false, Then::TabOnceTheWindowIsBack}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- typed, then left or picked

// Letters typed into a box whose list starts with an unrelated entry, and the entry that Qt's
// completion offers for them as they are typed.
struct Typed {
    const char* name;
    const char* prefix;  // typed: Qt completes it inline from the entry, where it offers one
    const char* whole;   // the whole text typed
    const char* listed;  // the list's second entry: for the letters, the one Qt's capitals take
    bool offered;        // Qt's capitals take `listed` for the letters
    bool sameKey;        // the database takes `whole` and `listed` for one key
};

using TypedCase = std::tuple<Typed, WayCase, Qt::CaseSensitivity>;

class KeyComboTyped : public KeyBoxForm, public ::testing::TestWithParam<TypedCase> {
protected:
    const Typed& letters() const { return std::get<0>(GetParam()); }
    Way way() const { return std::get<1>(GetParam()).way; }
    bool caseInsensitive() const { return std::get<2>(GetParam()) == Qt::CaseInsensitive; }
    QString listed() const { return QString::fromUtf8(letters().listed); }
    const QStringList entries{QStringLiteral("AAA-ADAPTER"), listed(), QStringLiteral("ZZZ-ZUBEHOER")};

    void SetUp() override
    {
        showBox(entries, QString());
        ASSERT_FALSE(HasFatalFailure());
        box->completer()->setCaseSensitivity(std::get<2>(GetParam()));
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        ASSERT_TRUE(box->hasFocus());
    }
    void TearDown() override { box->hidePopup(); }

    // What the box shows when it takes no entry: the letters typed and, where the completer
    // compares as Qt's capitals do, the rest of the entry it offered.
    QString keptText() const
    {
        const QString typed = QString::fromUtf8(typesTheWhole(way()) ? letters().whole : letters().prefix);
        return caseInsensitive() && letters().offered ? typed + listed().mid(typed.size()) : typed;
    }
    QStringList listNow() const
    {
        QStringList now;
        for (int i = 0; i < box->count(); ++i)
            now << box->itemText(i);
        return now;
    }
};

// Only an entry the user picks from the list, or the entry the database takes for the letters
// typed as the box is left or the text accepted, goes into the box, and `activated` comes once for
// it; otherwise the box keeps what it shows and never takes the first entry. The list only offers:
// dropping it down takes nothing, and nothing typed is added to it.
TEST_P(KeyComboTyped, TakesOnlyTheEntryPickedOrOfTheSameKeyAndAddsNothing)
{
    ASSERT_EQ(box->findText(QString::fromUtf8(letters().whole), Qt::MatchFixedString), letters().offered ? 1 : -1)
        << "Qt's capitals take the entry for the letters";
    typeAndEnd(box, way(), QString::fromUtf8(letters().prefix), QString::fromUtf8(letters().whole), next, 1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(listNow(), entries);
    if (picks(way()) || (settles(way()) && letters().sameKey && caseInsensitive())) {
        EXPECT_EQ(box->currentText(), listed());
        EXPECT_EQ(box->currentIndex(), 1);
        EXPECT_EQ(activated, QStringList{listed()});
    } else {
        EXPECT_EQ(box->currentText(), keptText());
        EXPECT_EQ(activated, QStringList{});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, KeyComboTyped,
    ::testing::Combine(
        ::testing::Values(
            Typed{"MicroSignAgainstMu", "\u00B5S", "\u00B5SD-KARTEN", "\u039CSD-KARTEN", true, false},
            Typed{"SmallMuAgainstMicroSign", "\u03BCS", "\u03BCSD-KARTEN", "\u00B5SD-KARTEN", true, false},
            Typed{"LongSAgainstS", "\u017FD", "\u017FD-KARTEN", "SD-KARTEN", true, false},
            Typed{"SmallLetters", "sd", "sd-karten", "SD-KARTEN", true, true},
            Typed{"NoEntry", "QX", "QX-NICHTS", "SD-KARTEN", false, false}),
        ::testing::ValuesIn(kEveryWay), ::testing::Values(Qt::CaseInsensitive, Qt::CaseSensitive)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name +
               (std::get<2>(info.param) == Qt::CaseInsensitive ? "_CompleterIgnoresCase" : "_CompleterKeepsCase");
    });

}  // namespace
