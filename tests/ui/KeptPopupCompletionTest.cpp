// A box that completes in a popup over a long kept list: what it offers for each key, what a pick
// takes, and that neither a key nor a change of the list has the box go through the list's rows.
#include "core/KeyedRows.h"
#include "ui/KeptNamesBox.h"
#include "ui/KeyCombo.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Numbers sorted letter for letter, as the kept numbers stand, that count every read of an entry.
// It finds the entries that begin with a text on its own (the kept list's look-up is tested with
// the kept contacts), so that every read counted is one the box made.
class CountedNumbers : public QAbstractListModel, public KeyedRows {
public:
    explicit CountedNumbers(QStringList numbers) : m_numbers(std::move(numbers))
    {
        std::sort(m_numbers.begin(), m_numbers.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    }
    mutable int reads = 0;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_numbers.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        ++reads;
        if (!index.isValid() || index.row() >= m_numbers.size())
            return {};
        return role == Qt::DisplayRole || role == Qt::EditRole || role == KeyRole ? QVariant(m_numbers[index.row()])
                                                                                 : QVariant();
    }
    int rowOfKey(const QString& key) const override { return int(m_numbers.indexOf(key)); }
    std::optional<std::vector<std::pair<int, int>>> rowsStartingWith(const QString& prefix) const override
    {
        std::vector<std::pair<int, int>> stretches;
        for (int row = 0; row < m_numbers.size(); ++row)
            if (m_numbers[row].startsWith(prefix, Qt::CaseInsensitive)) {
                if (!stretches.empty() && stretches.back().second == row)
                    ++stretches.back().second;
                else
                    stretches.emplace_back(row, row + 1);
            }
        return stretches;
    }
    void add(const QString& number)
    {
        const int row = int(std::lower_bound(m_numbers.begin(), m_numbers.end(), number,
                                             [](const QString& a, const QString& b) { return a.compare(b) < 0; })
                            - m_numbers.begin());
        beginInsertRows({}, row, row);
        m_numbers.insert(row, number);
        endInsertRows();
    }

private:
    QStringList m_numbers;
};

class PopupCompletion : public ::testing::Test {
protected:
    void SetUp() override
    {
        QStringList numbers;
        for (int i = 0; i < 20000; ++i)
            numbers << QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0'));
        numbers << QStringLiteral("c1x") << QStringLiteral("D1");
        model = std::make_unique<CountedNumbers>(numbers);
        window = std::make_unique<QWidget>();
        box = new KeyCombo(window.get());
        box->setEditable(true);
        box->completer()->setCompletionMode(QCompleter::PopupCompletion);
        new QVBoxLayout(window.get());
        window->layout()->addWidget(box);
        ui::showKeptRows(box, model.get());
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        box->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        model.reset();
    }

    QAbstractItemView* popup() const { return box->completer()->popup(); }
    QStringList offered() const
    {
        QStringList out;
        const QAbstractItemModel* m = popup()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 0).data().toString();
        return out;
    }

    std::unique_ptr<CountedNumbers> model;
    std::unique_ptr<QWidget> window;
    KeyCombo* box = nullptr;
};

// Each key has the popup offer the numbers that begin with the text, letter case aside, in the
// list's order, at the cost of a few reads, not of a read of every entry; a number added to the
// list while the popup is up joins it at the same cost.
TEST_F(PopupCompletion, AKeyAndAChangeOfTheListReadAFewEntriesNotEveryOne)
{
    model->reads = 0;
    QTest::keyClicks(box->lineEdit(), QStringLiteral("c1"));
    const int keyReads = model->reads;
    ASSERT_TRUE(popup()->isVisible());
    EXPECT_LT(keyReads, 200) << "the box read " << keyReads << " of " << model->rowCount() << " entries for two keys";
    EXPECT_EQ(popup()->model()->rowCount(), 10001);

    model->reads = 0;
    model->add(QStringLiteral("C1ZZ"));
    const int changeReads = model->reads;
    EXPECT_LT(changeReads, 200) << "the box read " << changeReads << " entries for one number added";
    EXPECT_EQ(popup()->model()->rowCount(), 10002);

    const QStringList shown = offered();
    EXPECT_EQ(shown.value(0), QStringLiteral("C10000"));
    EXPECT_EQ(shown.mid(shown.size() - 2), (QStringList{"C1ZZ", "c1x"})) << "in the list's order, capitals first";
    EXPECT_FALSE(shown.contains(QStringLiteral("D1")));
}

// What the user does in the popup stands as it did: Down and Return take the first entry offered,
// a click takes the entry clicked, and a key that no entry begins with offers nothing.
TEST_F(PopupCompletion, ReturnAndAClickTakeTheEntryOfferedAndAKeyThatNothingBeginsWithOffersNothing)
{
    QTest::keyClicks(box->lineEdit(), QStringLiteral("c1999"));
    ASSERT_TRUE(popup()->isVisible());
    EXPECT_EQ(offered(), (QStringList{"C19990", "C19991", "C19992", "C19993", "C19994", "C19995", "C19996", "C19997",
                                      "C19998", "C19999"}));
    QTest::keyClick(popup(), Qt::Key_Down);
    QTest::keyClick(popup(), Qt::Key_Return);
    EXPECT_FALSE(popup()->isVisible());
    EXPECT_EQ(box->lineEdit()->text(), QStringLiteral("C19990"));
    EXPECT_EQ(box->currentText(), QStringLiteral("C19990"));
    EXPECT_EQ(box->currentIndex(), model->rowOfKey(QStringLiteral("C19990")));

    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("C0001"));
    ASSERT_TRUE(popup()->isVisible());
    const QModelIndex third = popup()->model()->index(2, 0);
    ASSERT_EQ(third.data().toString(), QStringLiteral("C00012"));
    QTest::mouseClick(popup()->viewport(), Qt::LeftButton, {}, popup()->visualRect(third).center());
    EXPECT_FALSE(popup()->isVisible());
    EXPECT_EQ(box->lineEdit()->text(), QStringLiteral("C00012"));
    EXPECT_EQ(box->currentIndex(), model->rowOfKey(QStringLiteral("C00012")));

    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("x"));
    EXPECT_FALSE(popup()->isVisible());
    EXPECT_EQ(box->lineEdit()->text(), QStringLiteral("x"));
}

}  // namespace
