// The records a user selected in a list grid stay selected through a header sort and through a
// new read of the whole list, wherever they now stand; the current one stays current and in view.
#include "support/GtestQt.h"
#include "ui/RowSetModel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTest>

#include <functional>
#include <optional>

namespace {

// A contact, as "account kind".
using Record = QString;

// Contacts listed in the order given, their names running the other way round (C00 is "Name
// 99", C39 "Name 60"), so that a sort by name turns the list of customers round.
RowSet listOf(const QStringList& records)
{
    RowSet rs;
    rs.columns = {"Account_No", "Status", "Account_Name"};
    for (const Record& r : records) {
        const QString account = r.section(QLatin1Char(' '), 0, 0);
        rs.rows.append({account, r.section(QLatin1Char(' '), 1), QStringLiteral("Name %1").arg(99 - account.mid(1).toInt())});
    }
    return rs;
}

QStringList customers(int from, int to)
{
    QStringList out;
    for (int i = from; i < to; ++i)
        out << QStringLiteral("C%1 Customer").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

const Record kFive = QStringLiteral("C05 Customer");
const Record kSeven = QStringLiteral("C07 Customer");

struct SelectionCase {
    const char* name;
    bool scrolledAway;  // the current record scrolled out of view before
    int headerClicks;   // on the name's header, each a sort; 0 for a new read of the list
    QStringList readAgain;
    QStringList selectedAfter;
    std::optional<Record> currentAfter;
};

std::ostream& operator<<(std::ostream& os, const SelectionCase& c) { return os << c.name; }

const SelectionCase kCases[] = {
    {"SortedAscendingDescendingAndAgain", false, 3, {}, {kFive, kSeven}, kSeven},
    {"SortedWithTheCurrentRecordOutOfView", true, 1, {}, {kFive, kSeven}, kSeven},
    {"ReadAgainWithRowsAddedAbove", false, 0, QStringList{"A01 Customer", "A02 Customer"} + customers(0, 40),
     {kFive, kSeven}, kSeven},
    {"ReadAgainWithTheCurrentRecordOutOfView", true, 0, customers(0, 40), {kFive, kSeven}, kSeven},
    // A record the list no longer holds is selected no more, and nothing else is current.
    {"ReadAgainWithoutTheCurrentRecord", false, 0, customers(0, 7) << customers(8, 40), {kFive}, std::nullopt},
    // The same account of another kind is another record.
    {"ReadAgainWithTheAccountOfAnotherKindOnly", false, 0,
     customers(0, 5) << QStringLiteral("C05 Supplier") << customers(6, 40), {kSeven}, kSeven},
};

class GridSelection : public ::testing::TestWithParam<SelectionCase> {
protected:
    DataGrid grid;

    void SetUp() override
    {
        grid.keepSelectionBy({"account_no", "STATUS"});
        grid.rows()->setRows(listOf(customers(0, 40)));
        grid.resize(420, 260);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        // Rows C05 and C07 selected, C07 last (current), both in view.
        select(5, QItemSelectionModel::ClearAndSelect);
        select(7, QItemSelectionModel::Select);
        ASSERT_TRUE(inView(7));
    }

    void select(int row, QItemSelectionModel::SelectionFlags how)
    {
        grid.selectionModel()->setCurrentIndex(grid.rows()->index(row, 0), how | QItemSelectionModel::Rows);
    }
    Record recordAt(int row) const
    {
        return grid.rows()->value(row, 0).toString() + QLatin1Char(' ') + grid.rows()->value(row, 1).toString();
    }
    QStringList selected() const
    {
        QStringList out;
        for (const QModelIndex& i : grid.selectionModel()->selectedRows())
            out << recordAt(i.row());
        out.sort();
        return out;
    }
    bool inView(int row) const
    {
        const QRect r = grid.visualRect(grid.rows()->index(row, 0));
        return r.isValid() && grid.viewport()->rect().contains(r);
    }
    void clickNameHeader()
    {
        QHeaderView* header = grid.horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 5, 5));
    }
    void expectKept(const SelectionCase& c, const QString& when)
    {
        EXPECT_EQ(selected(), c.selectedAfter) << when.toStdString();
        const int current = grid.currentRowIndex();
        if (!c.currentAfter) {
            EXPECT_EQ(current, -1) << when.toStdString();
            return;
        }
        ASSERT_GE(current, 0) << when.toStdString();
        EXPECT_EQ(recordAt(current), *c.currentAfter) << when.toStdString();
        EXPECT_TRUE(inView(current)) << when.toStdString() << ": row " << current;
    }
};

TEST_P(GridSelection, FollowsItsRecords)
{
    const SelectionCase& c = GetParam();
    const int shownAt = grid.visualRect(grid.rows()->index(7, 0)).top();
    if (c.scrolledAway) {
        // Rows 15 and on in view: C07 is above them, and where a sort by name puts it, below.
        grid.scrollTo(grid.rows()->index(15, 0), QAbstractItemView::PositionAtTop);
        ASSERT_FALSE(inView(7));
        ASSERT_FALSE(inView(32));
    }
    if (c.headerClicks == 0) {
        grid.rows()->setRows(listOf(c.readAgain));
        expectKept(c, QStringLiteral("read again"));
    }
    for (int click = 1; click <= c.headerClicks; ++click) {
        clickNameHeader();
        expectKept(c, QStringLiteral("click %1").arg(click));
    }
    // A record that was in view is shown where it was, the list standing otherwise.
    if (!c.scrolledAway && c.currentAfter) {
        EXPECT_EQ(grid.visualRect(grid.rows()->index(grid.currentRowIndex(), 0)).top(), shownAt);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GridSelection, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
