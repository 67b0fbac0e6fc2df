// An editable key box whose list the user only looked at: the list dropped down and closed again
// takes nothing, and the box left afterwards takes the entry of the same key as its text, as the
// same box left without a look does. Each kind of key box the windows use, with what a user types,
// each way of closing the list and each way of leaving the box, driven with real key and mouse
// events as a user gives them.
#include "goodsin/windows/LockableCombo.h"
#include "support/KeyBoxWays.h"
#include "support/TestDatabase.h"
#include "ui/DropDownCombo.h"
#include "ui/KeyCombo.h"

#include <QApplication>
#include <QCompleter>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <memory>
#include <tuple>

#include <gtest/gtest.h>

namespace {

enum class BoxKind { Key, Lockable, DropDown, KeyWithPopupCompleter };
struct BoxKindCase {
    const char* name;
    BoxKind kind;
};

// What the user typed: the whole text of an entry, the same key in other letters, the first letters
// of an entry (which the box completes inline where it offers inline completion), or no entry's key.
struct TypedText {
    const char* name;
    const char* typed;
    bool inlinePrefix;  // the box shows the whole entry where it completes inline
    bool anEntrysKey;   // the text shown is the key of the list's entry LAPTOP
};

void PrintTo(const BoxKindCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const TypedText& c, std::ostream* os) { *os << c.name; }

const QString kEntry = QStringLiteral("LAPTOP");
const QStringList kEntries{QStringLiteral("ADAPTER"), kEntry, QStringLiteral("MONITOR")};

using LookCase = std::tuple<BoxKindCase, TypedText, ClosedCase, LeftCase>;

class KeyBoxLookedAt : public ::testing::TestWithParam<LookCase> {
protected:
    TestDatabase t;
    QWidget form;
    KeyCombo* box = nullptr;
    QLineEdit* next = nullptr;
    QStringList activated;
    std::unique_ptr<FocusTrail> trail;

    BoxKind kind() const { return std::get<0>(GetParam()).kind; }
    const TypedText& typed() const { return std::get<1>(GetParam()); }
    Closed closed() const { return std::get<2>(GetParam()).closed; }
    Left left() const { return std::get<3>(GetParam()).left; }
    bool completesInline() const { return kind() != BoxKind::KeyWithPopupCompleter; }

    void SetUp() override
    {
        switch (kind()) {
        case BoxKind::Key:
        case BoxKind::KeyWithPopupCompleter: box = new KeyCombo(&form, &t.db()); break;
        case BoxKind::Lockable:
            box = new LockableCombo(&form, "cboLockable", true);
            box->setDatabase(&t.db());
            break;
        case BoxKind::DropDown: box = new DropDownCombo(&form, &t.db()); break;
        }
        box->setEditable(true);
        trail = std::make_unique<FocusTrail>(box);
        if (kind() == BoxKind::KeyWithPopupCompleter)
            box->completer()->setCompletionMode(QCompleter::PopupCompletion);
        box->addItems(kEntries);
        box->setCurrentIndex(-1);
        box->setEditText(QString());
        next = new QLineEdit(&form);
        // Beside the box, where a click closes the list and takes no focus.
        auto* label = new QLabel(QStringLiteral("Category:"), &form);
        auto* g = new QGridLayout(&form);
        g->addWidget(label, 0, 0);
        g->addWidget(box, 0, 1);
        g->addWidget(next, 0, 2);
        g->setRowStretch(1, 1);
        form.resize(480, 240);
        QObject::connect(box, &QComboBox::activated, [this](int i) { activated << box->itemText(i); });
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        ASSERT_TRUE(box->hasFocus());
    }
    void TearDown() override { box->hidePopup(); }

    // What the box shows once typed: the letters typed and, where the box completes inline, the
    // rest of the entry offered for them.
    QString shown() const
    {
        const QString letters = QString::fromUtf8(typed().typed);
        return typed().inlinePrefix && completesInline() ? letters + kEntry.mid(letters.size()) : letters;
    }
    bool takesTheEntry() const { return typed().anEntrysKey && (completesInline() || !typed().inlinePrefix); }
};

TEST_P(KeyBoxLookedAt, TheListTakesNothingAndTheBoxLeftAfterwardsTakesTheEntryOfTheSameKey)
{
    typeKeys(box->lineEdit(), QString::fromUtf8(typed().typed));
    QApplication::processEvents();
    ASSERT_EQ(box->currentText(), shown());

    lookAtTheList(box, closed());
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(activated, QStringList{}) << "looking at the list chose an entry; the box heard " << trail->said();
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(box->currentText(), shown());

    leaveTheBox(box, left(), next);
    ASSERT_FALSE(HasFatalFailure());
    if (takesTheEntry()) {
        EXPECT_EQ(box->currentText(), kEntry) << "the box heard " << trail->said();
        EXPECT_EQ(box->currentIndex(), int(kEntries.indexOf(kEntry)));
        EXPECT_EQ(activated, QStringList{kEntry});
    } else {
        EXPECT_EQ(box->currentText(), shown());
        EXPECT_EQ(box->currentIndex(), -1);
        EXPECT_EQ(activated, QStringList{});
    }
}

const BoxKindCase kKinds[] = {{"KeyCombo", BoxKind::Key},
                              {"LockableCombo", BoxKind::Lockable},
                              {"DropDownCombo", BoxKind::DropDown},
                              {"KeyComboWithPopupCompleter", BoxKind::KeyWithPopupCompleter}};
const TypedText kTyped[] = {{"ExactText", "LAPTOP", false, true},
                            {"SameKeyInOtherLetters", "laptop", false, true},
                            {"InlineCompletedPrefix", "lap", true, true},
                            {"NoEntry", "QX-NICHTS", false, false}};

INSTANTIATE_TEST_SUITE_P(Kinds, KeyBoxLookedAt,
                         ::testing::Combine(::testing::ValuesIn(kKinds), ::testing::ValuesIn(kTyped),
                                            ::testing::ValuesIn(kEveryClosing), ::testing::ValuesIn(kEveryLeaving)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name +
                                    "_" + std::get<2>(info.param).name + "_" + std::get<3>(info.param).name;
                         });

}  // namespace
