// An editable combo box of keys as the user meets it: the focus leaving it and Return put no
// other key into it, where Qt's own look-up would take the list's entry by Qt's capitals. It takes
// the list's letters only where the database takes them for the same key, and none at all while
// it is read-only (a locked or filled box).
#include "support/TestDatabase.h"
#include "ui/KeyCombo.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Leaving {
    const char* name;
    const char* shown;   // what the box shows, filled or typed
    const char* listed;  // the list's one entry, which Qt's look-up takes for it
    bool readOnly;
    bool takesTheEntry;  // the box then shows the entry, and sends `activated` for it
};

class KeyComboLeaving : public ::testing::TestWithParam<Leaving> {
protected:
    TestDatabase t;
    QWidget form;
    KeyCombo* box = nullptr;
    QLineEdit* next = nullptr;
    QStringList activated;

    void SetUp() override
    {
        box = new KeyCombo(&form, &t.db());
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItem(QString::fromUtf8(GetParam().listed));
        box->setCurrentIndex(-1);
        box->setEditText(shown());
        box->lineEdit()->setReadOnly(GetParam().readOnly);
        next = new QLineEdit(&form);
        auto* row = new QHBoxLayout(&form);
        row->addWidget(box);
        row->addWidget(next);
        QObject::connect(box, &QComboBox::activated, [this](int i) { activated << box->itemText(i); });
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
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

}  // namespace
