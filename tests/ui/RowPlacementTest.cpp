// The rows a notice names are found in an open list by their key, however the rows before them were
// put in, taken out, moved or changed in place by the notices before: whatever run of notices
// comes, each finds every listed row of the keys it names and puts them where a fresh read of the
// records puts them.
#include "ui/RowSetModel.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <map>
#include <ostream>
#include <random>

namespace {

// How the list's key column holds its keys, and how a notice names them.
struct KeyForm {
    const char* name;
    bool wholeNumbers;  // the cells are whole numbers (an order's number), named as texts
    QString blanks;     // blanks around each key in its cell, which the key leaves out
};

std::ostream& operator<<(std::ostream& os, const KeyForm& f) { return os << f.name; }

const KeyForm kForms[] = {
    {"TextKeys", false, {}},
    {"TextKeysWithBlanksAroundThem", false, QStringLiteral("  ")},
    {"WholeNumbersNamedWithLeadingNoughts", true, {}},
};

class RowPlacement : public ::testing::TestWithParam<KeyForm> {
protected:
    // The records as the database holds them: by number, each with its name.
    std::map<int, QString> books;

    QVariant cell(int number) const
    {
        if (GetParam().wholeNumbers)
            return qint64(number);
        return GetParam().blanks + QStringLiteral("K%1").arg(number, 3, 10, QLatin1Char('0')) + GetParam().blanks;
    }
    // The key a notice names the record by.
    QVariant named(int number) const
    {
        if (GetParam().wholeNumbers)
            return QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0'));
        return QStringLiteral("K%1").arg(number, 3, 10, QLatin1Char('0'));
    }

    // The list's statement orders by name, then by number: a renamed record moves.
    static ListOrder order() { return ListOrder{{{1}, {0}}}; }

    // The rows of these records as the list's statement reads them, in its order.
    RowTable read(const std::vector<int>& numbers) const
    {
        std::vector<int> sorted = numbers;
        std::sort(sorted.begin(), sorted.end(), [&](int a, int b) {
            const QString& x = books.at(a);
            const QString& y = books.at(b);
            return x != y ? x < y : a < b;
        });
        RowSet rs;
        rs.columns = {"Number", "Name"};
        for (int n : sorted)
            rs.rows.append({cell(n), books.at(n)});
        return RowTable(rs);
    }
    RowTable readAll() const
    {
        std::vector<int> all;
        for (const auto& [n, name] : books)
            all.push_back(n);
        return read(all);
    }

    static QStringList shown(const RowSetModel& model)
    {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << model.value(r, 0).toString() + QLatin1Char('|') + model.value(r, 1).toString();
        return out;
    }
    QStringList shown(const RowTable& t) const
    {
        RowSetModel m;
        m.setRows(t);
        return shown(m);
    }
};

// Names of one case, so that records of one name stand in the order of their numbers.
QString nameOf(std::mt19937& random) { return QStringLiteral("NAME %1").arg(int(random() % 40), 2, 10, QLatin1Char('0')); }

TEST_P(RowPlacement, EveryNoticeOfARunPutsItsRowsWhereAFreshReadPutsThem)
{
    std::mt19937 random(20261217);
    for (int n = 1; n <= 80; ++n)
        books[n * 3] = nameOf(random);
    RowSetModel model;
    model.setRows(readAll());

    int next = 1;
    for (int step = 0; step < 600; ++step) {
        // Each notice names one to three records: added, renamed (moving or not) or deleted.
        std::vector<int> numbers;
        QVariantList keys;
        const int count = 1 + int(random() % 3);
        for (int i = 0; i < count; ++i) {
            const int what = int(random() % 4);
            int number = 0;
            if (what == 0 || books.empty()) {
                number = 3 * 81 + next++;  // a record new to the list
                books[number] = nameOf(random);
            } else {
                auto it = books.begin();
                std::advance(it, long(random() % books.size()));
                number = it->first;
                if (what == 1)
                    books.erase(it);
                else if (what == 2)
                    it->second = nameOf(random);
                // else: named, nothing changed (a payment, a card saved as it was)
            }
            keys << named(number);
            numbers.push_back(number);
        }
        std::vector<int> touched;
        for (int number : numbers)
            if (books.count(number))
                touched.push_back(number);
        std::sort(touched.begin(), touched.end());
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        ASSERT_TRUE(model.putRows(0, keys, read(touched), order())) << "step " << step;
        ASSERT_EQ(shown(model), shown(readAll())) << "step " << step;

        // Now and then the list is read whole again: the index is made afresh from its rows.
        if (step == 300)
            model.setRows(readAll());
    }
}

TEST_P(RowPlacement, ARecordListedTwiceIsFoundTwiceAndKeepsOneRowOnceRead)
{
    books = {{1, QStringLiteral("A")}, {2, QStringLiteral("B")}, {3, QStringLiteral("C")}};
    RowTable twice = readAll();
    twice.appendRowFrom(read({2}), 0);  // a list read while the record was being written
    RowSetModel model;
    model.setRows(twice);
    ASSERT_EQ(model.rowCount(), 4);

    books[2] = QStringLiteral("D");
    ASSERT_TRUE(model.putRows(0, {named(2)}, read({2}), order()));
    EXPECT_EQ(shown(model), shown(readAll()));
}

// Among many listed rows a notice reads the keys of its own rows only: the others are told apart
// by the digests the table keeps of its keys, made as the list is read or at the first notice,
// and kept through every change since.
TEST_P(RowPlacement, ANoticeAmongManyRowsReadsTheKeysOfItsOwnRowsOnly)
{
    constexpr int kListed = 20000;
    constexpr int kByChance = 4;  // rows whose digest a named key shares by chance
    std::mt19937 random(20261218);
    for (int n = 1; n <= kListed; ++n)
        books[n * 3] = nameOf(random);
    int next = 3 * kListed + 1;
    // One record added elsewhere and one listed renamed: the notice names both.
    auto notice = [&](RowSetModel& model) {
        const int added = next++;
        books[added] = nameOf(random);
        auto it = books.begin();
        std::advance(it, long(random() % books.size()));
        const int renamed = it->first;
        it->second = nameOf(random);
        std::vector<int> both{std::min(added, renamed), std::max(added, renamed)};
        return model.putRows(0, {named(added), named(renamed)}, read(both), order());
    };
    auto sortedShown = [&](const RowSetModel& model) {
        QStringList all = shown(model);
        all.sort();
        return all;
    };

    for (const bool keyedAsRead : {true, false}) {
        SCOPED_TRACE(keyedAsRead ? "keyed as the list was read" : "keyed at the first notice");
        RowTable rows = readAll();
        if (keyedAsRead)
            rows.keyBy(0);
        RowSetModel model;
        model.setRows(rows);
        ASSERT_TRUE(notice(model));
        EXPECT_EQ(shown(model), shown(readAll()));
        if (keyedAsRead)
            EXPECT_LE(model.keysReadByLastPut(), 1 + kByChance);
        else
            EXPECT_GE(model.keysReadByLastPut(), model.rowCount() - 1);
        ASSERT_TRUE(notice(model));
        EXPECT_EQ(shown(model), shown(readAll()));
        EXPECT_LE(model.keysReadByLastPut(), 1 + kByChance);

        // A row changed in place, one taken out and the user's header sort: the digests follow.
        const int number = GetParam().wholeNumbers ? int(model.value(17, 0).toLongLong())
                                                   : model.value(17, 0).toString().trimmed().mid(1).toInt();
        books[number] = QStringLiteral("NAME CHANGED HERE");
        model.setRowValues(17, {cell(number), books[number]});
        const QString gone = model.value(5, 0).toString();
        const int goneNumber = GetParam().wholeNumbers ? int(model.value(5, 0).toLongLong())
                                                       : gone.trimmed().mid(1).toInt();
        model.removeRowAt(5);
        books.erase(goneNumber);
        model.headerClicked(1);
        ASSERT_TRUE(notice(model));
        EXPECT_LE(model.keysReadByLastPut(), 1 + kByChance);
        QStringList fresh = shown(readAll());
        fresh.sort();
        EXPECT_EQ(sortedShown(model), fresh);
        // The changed row is found by its key, not listed twice.
        books[number] = QStringLiteral("NAME AGAIN");
        ASSERT_TRUE(model.putRows(0, {named(number)}, read({number}), order()));
        EXPECT_LE(model.keysReadByLastPut(), 1 + kByChance);
        EXPECT_EQ(model.rowCount(), int(books.size()));
        books.clear();
        for (int n = 1; n <= kListed; ++n)
            books[n * 3] = nameOf(random);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, RowPlacement, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<KeyForm>& info) { return std::string(info.param.name); });

}  // namespace
