// The kept numbers split by the user's choice follow every change of the kept contacts row by
// row, as a view over them sees it.
#include "core/LookupCache.h"
#include "support/TestDatabase.h"
#include "ui/SplitKeptNumbers.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

using Kind = KeptContacts::Kind;

QStringList textsOf(const QAbstractItemModel* m)
{
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, 0).data().toString();
    return out;
}

// A view that knows only what it is told: each change it hears is done to its own copy of the
// rows, reading the model only where the change says a row was put.
class Mirror : public QObject {
public:
    explicit Mirror(QAbstractItemModel* m) : m_model(m), rows(textsOf(m))
    {
        connect(m, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
            for (int r = first; r <= last; ++r)
                rows.insert(r, text(r));
        });
        connect(m, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
            rows.remove(first, last - first + 1);
        });
        connect(m, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex&, int first, int, const QModelIndex&, int to) {
                    const int now = to > first ? to - 1 : to;
                    rows.move(first, now);
                    rows[now] = text(now);
                });
        connect(m, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& a, const QModelIndex& b) {
            for (int r = a.row(); r <= b.row(); ++r)
                rows[r] = text(r);
        });
        connect(m, &QAbstractItemModel::modelReset, this, [this] {
            ++resets;
            rows = textsOf(m_model);
        });
    }
    QAbstractItemModel* m_model;
    QStringList rows;
    int resets = 0;

private:
    QString text(int r) const { return m_model->index(r, 0).data().toString(); }
};

const QStringList kNumbers{"A1", "a1", "B2", "\u00C43", "C4", "", "10"};
const QStringList kStatuses{"Customer", "customer", "Supplier", "Dead"};

// The kept contacts beside a plain list of them through a long mixed run: contacts taken on,
// renumbered, turned into another kind and taken out, numbers chosen and put back, the list
// read whole now and then. After each step each list shows the customers' numbers of its side in
// the numbers' order, and a view told only of the changes shows the same.
TEST(SplitKeptNumbers, EachListFollowsEveryChangeOfTheKeptContactsAndOfTheChoice)
{
    TestDatabase t;
    LookupCache cache(t.db());
    ui::SplitKeptNumbers split(cache, Kind::Customer);
    QAbstractItemModelTester restTester(split.rest(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester chosenTester(split.chosen(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    Mirror rest(split.rest()), chosen(split.chosen());

    std::mt19937 draw(11);
    auto below = [&](int n) { return int(draw() % unsigned(n)); };
    QVector<ContactRow> plain;
    std::set<QString> picked;
    auto placeOf = [&](int i) {
        int rank = 0;
        for (int k = 0; k < i; ++k)
            rank += plain[k].accountNo == plain[i].accountNo ? 1 : 0;
        return cache.contactList.placesOf(plain[i].accountNo).value(rank, -1);
    };
    int readsWhole = 0;
    for (int step = 0; step < 2000; ++step) {
        const int what = below(100);
        if (what < 35 || plain.isEmpty()) {
            ContactRow c;
            c.status = kStatuses[below(int(kStatuses.size()))];
            c.accountNo = kNumbers[below(int(kNumbers.size()))];
            c.accountName = QStringLiteral("NAME %1").arg(below(5));
            plain << c;
            cache.contactList.append(c);
        } else if (what < 60) {
            const int i = below(int(plain.size()));
            const int place = placeOf(i);
            ASSERT_GE(place, 0) << "step " << step;
            const int how = below(3);
            if (how == 0)
                plain[i].status = kStatuses[below(int(kStatuses.size()))];
            else if (how == 1)
                plain[i].accountNo = kNumbers[below(int(kNumbers.size()))];
            else
                plain[i].accountName = QStringLiteral("NAME %1").arg(below(5));
            const ContactRow now = plain[i];
            cache.contactList.change(place, [&](ContactRow& c) { c = now; });
        } else if (what < 75) {
            const int i = below(int(plain.size()));
            cache.contactList.takeOut({placeOf(i)});
            plain.removeAt(i);
        } else if (what < 97) {
            const QString number = kNumbers[below(int(kNumbers.size()))];
            if (picked.count(number)) {
                picked.erase(number);
                split.putBack(number);
            } else {
                picked.insert(number);
                split.choose(number);
            }
        } else {
            cache.contactList = KeptContacts(plain);
            ++readsWhole;
        }
        QStringList restExpected, chosenExpected;
        for (const ContactRow& c : plain)
            if (KeptContacts::kindOf(c.status) == Kind::Customer && !c.accountNo.isEmpty())
                (picked.count(c.accountNo) ? chosenExpected : restExpected) << c.accountNo;
        auto byNumber = [](const QString& a, const QString& b) { return a.compare(b) < 0; };
        std::stable_sort(restExpected.begin(), restExpected.end(), byNumber);
        std::stable_sort(chosenExpected.begin(), chosenExpected.end(), byNumber);
        ASSERT_EQ(textsOf(split.rest()), restExpected) << "step " << step;
        ASSERT_EQ(textsOf(split.chosen()), chosenExpected) << "step " << step;
        ASSERT_EQ(rest.rows, restExpected) << "step " << step;
        ASSERT_EQ(chosen.rows, chosenExpected) << "step " << step;
    }
    EXPECT_EQ(rest.resets, readsWhole) << "every other change was told where it happened";
    EXPECT_EQ(chosen.resets, readsWhole);
}

}  // namespace
