// The spec builder as a dialog: its rows and offered values, typing, Done and learning.
#include "goodsin/windows/SpecBuilder.h"
#include "support/AppFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Drives the spec builder dialog through its child widgets, found by object name, and counts what
// it learnt straight from the table. SetUp writes the attribute rows and known values first and
// loads the two lookup lists afterwards, so the dialogs have them to build from. Most tests
// construct the dialog and click Done themselves; the last goes through buildSpecification, which
// blocks in a modal dialog and has to be operated from a timer.
class SpecBuilderTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        for (const char* a : {"Memory", "Colour", "Bluetooth"})
            rows.insert("stock_attributes", {{"category", "LAPTOP"}, {"attribute", a}});
        rows.insert("stock_attributes", {{"category", "PRINTER"}, {"attribute", "Toner"}});
        // Inserted out of order on purpose: the sorted list expected below cannot then come from
        // the order of insertion.
        for (const char* v : {"8GB", "4GB", "16GB"})
            rows.insert("category_attributes", {{"category", "LAPTOP"}, {"attribute", "Memory"}, {"value", v}});
        ASSERT_TRUE(cache.getStockAttributes().ok());
        ASSERT_TRUE(cache.getCategoryAttributes().ok());
    }

    // Rows are numbered from 1, in the order SetUp inserts the attributes: 1 is Memory, 2 Colour,
    // 3 Bluetooth.
    static QComboBox* box(SpecBuilder& d, int row)
    {
        return d.findChild<QComboBox*>(QStringLiteral("cboValue_%1").arg(row));
    }
    // Sends real key strokes to the line edit, so whatever the box does while a user types happens
    // here too: "red" reads back as "RED".
    static void type(SpecBuilder& d, int row, const QString& text)
    {
        box(d, row)->clearEditText();
        QTest::keyClicks(box(d, row)->lineEdit(), text);
    }
    static void done(SpecBuilder& d) { QTest::mouseClick(d.findChild<QPushButton*>("cbtDone"), Qt::LeftButton); }
    qint64 learnt(const QString& attribute, const QString& value)
    {
        return t->selectRaw("SELECT count(*) FROM category_attributes WHERE attribute = ? AND value = ?",
                            {attribute, value})->rows[0][0].toLongLong();
    }
};

TEST_F(SpecBuilderTest, ARowForEachAttributeOfTheCategoryOfferingItsKnownValuesSorted)
{
    SpecBuilder d(ctx, "Laptop", {});
    EXPECT_EQ(d.windowTitle(), "Specification");
    EXPECT_EQ(d.findChild<QGroupBox*>("fraCategory")->title(), "Laptop");
    ASSERT_EQ(d.rowCount(), 3);
    EXPECT_EQ(d.findChild<QLabel*>("lblAttribute_1")->text(), "Memory");
    EXPECT_EQ(d.findChild<QLabel*>("lblAttribute_3")->text(), "Bluetooth");
    QStringList offered;
    for (int i = 0; i < box(d, 1)->count(); ++i)
        offered << box(d, 1)->itemText(i);
    // The sort is by text, not by size: "16GB" comes before "4GB" because '1' is less than '4'.
    EXPECT_EQ(offered, (QStringList{"16GB", "4GB", "8GB"}));
    EXPECT_EQ(box(d, 1)->currentText(), "");
    EXPECT_EQ(box(d, 2)->count(), 0);
}

TEST_F(SpecBuilderTest, DoneJoinsTheFilledValuesAndLearnsTheNewOnes)
{
    SpecBuilder d(ctx, "LAPTOP", {});
    box(d, 1)->setCurrentIndex(box(d, 1)->findText("4GB"));
    type(d, 2, "red");
    // "none" is written out with the attribute's name, as a bare NONE in the joined text would not
    // tell what is missing.
    type(d, 3, "none");
    EXPECT_EQ(box(d, 2)->currentText(), "RED");
    done(d);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.specification(), "4GB, RED, NO BLUETOOTH");
    EXPECT_EQ(learnt("Colour", "RED"), 1);
    EXPECT_EQ(learnt("Bluetooth", "NO BLUETOOTH"), 1);
    // 4GB was there from SetUp, so a count of 1 means that Done did not store it a second time.
    EXPECT_EQ(learnt("Memory", "4GB"), 1);
    EXPECT_EQ(d.memory().values, (QStringList{"4GB", "RED", "NO BLUETOOTH"}));
}

TEST_F(SpecBuilderTest, NothingFilledOrNoAttributesMakesNoSpecText)
{
    SpecBuilder empty(ctx, "LAPTOP", {});
    type(empty, 1, "   ");
    done(empty);
    EXPECT_EQ(empty.specification(), "There is no specification for this item.");

    SpecBuilder none(ctx, "CABLES", {});
    EXPECT_EQ(none.rowCount(), 0);
    done(none);
    EXPECT_EQ(none.specification(), "There is no specification for this item.");
    // Still the three values of SetUp: neither Done learnt anything, the blanks typed into Memory
    // included.
    EXPECT_EQ(rows.count("category_attributes"), 3);
}

TEST_F(SpecBuilderTest, ACategoryOfManyAttributesIsBuilt)
{
    for (int i = 0; i < 120; ++i)
        rows.insert("stock_attributes", {{"category", "SERVER"}, {"attribute", QStringLiteral("A%1").arg(i)}});
    ASSERT_TRUE(cache.getStockAttributes().ok());
    SpecBuilder d(ctx, "SERVER", {});
    EXPECT_EQ(d.rowCount(), 120);
}

TEST_F(SpecBuilderTest, AValueLearntIsOfferedAtTheNextOpening)
{
    SpecMemory memory;
    // Queued before the call, because buildSpecification does not return until its dialog closes;
    // the timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [this] {
        auto* d = qobject_cast<SpecBuilder*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        type(*d, 2, "blue");
        done(*d);
    });
    EXPECT_EQ(buildSpecification(ctx, nullptr, "LAPTOP", memory), std::optional<QString>("BLUE"));
    EXPECT_EQ(memory.category, "LAPTOP");

    QStringList offered;
    QTimer::singleShot(0, [&offered] {
        auto* d = qobject_cast<SpecBuilder*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        for (int i = 0; i < box(*d, 2)->count(); ++i)
            offered << box(*d, 2)->itemText(i);
        d->reject();
    });
    // A fresh memory, and no reload of the lists by the test: BLUE can be offered here just
    // because the first call learnt it. Rejecting the dialog gives nullopt instead of a text.
    SpecMemory other;
    EXPECT_EQ(buildSpecification(ctx, nullptr, "laptop", other), std::nullopt);
    EXPECT_EQ(offered, QStringList{"BLUE"});
}

}  // namespace
