#include "core/KeptContacts.h"
#include "core/TextHelpers.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <functional>
#include <random>

namespace {

QString shown(const ContactRow& c) { return text::trimKey(c.accountNo) + '/' + c.status + '/' + c.town; }

QStringList shown(const QVector<ContactRow>& rows)
{
    QStringList out;
    for (const ContactRow& c : rows)
        out << shown(c);
    return out;
}

// The place of the `i`-th contact of a plain list in the kept one: the kept contacts of its number
// stand in the plain list's order.
int placeOf(const KeptContacts& kept, const QVector<ContactRow>& plain, int i)
{
    int rank = 0;
    for (int k = 0; k < i; ++k)
        rank += text::trimKey(plain[k].accountNo) == text::trimKey(plain[i].accountNo) ? 1 : 0;
    return kept.placesOf(plain[i].accountNo).value(rank, -1);
}

}  // namespace

// The kept contacts beside a plain list of them, through a long mixed run: contacts taken on, a
// town changed, a number changed (blanks or marks that show as nothing around it too), a few taken out at once, until the gaps
// are closed more than once. After each step they read in the plain list's order, and each number
// finds through the index the plain list's contacts of that number, in order.
TEST(KeptContacts, AfterEveryChangeTheyReadAndIndexAsAPlainListOfThem)
{
    std::mt19937 draw(2024);
    auto below = [&](int n) { return int(draw() % unsigned(n)); };
    auto number = [&] { return QStringLiteral("N%1").arg(below(120), 3, 10, QLatin1Char('0')); };
    QVector<ContactRow> plain;
    KeptContacts kept;
    int taken = 0;
    for (int step = 0; step < 4000; ++step) {
        const int what = below(100);
        if (what < 45 || plain.isEmpty()) {
            ContactRow c;
            c.status = below(2) ? QStringLiteral("Customer") : QStringLiteral("Supplier");
            c.accountNo = number();
            c.town = QString::number(step);
            plain << c;
            kept.append(c);
        } else if (what < 65) {
            const int i = below(int(plain.size()));
            const int place = placeOf(kept, plain, i);
            ASSERT_GE(place, 0) << "step " << step;
            plain[i].town = QStringLiteral("T") + QString::number(step);
            kept.change(place, [&](ContactRow& c) { c.town = plain[i].town; });
        } else if (what < 75) {
            const int i = below(int(plain.size()));
            const int place = placeOf(kept, plain, i);
            ASSERT_GE(place, 0) << "step " << step;
            // A number with blanks or marks that show as nothing around it is the same key.
            static const QString edges[] = {QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral("\u200B"),
                                            QStringLiteral("\uFEFF"), QStringLiteral("\u2060")};
            plain[i].accountNo = below(2) ? number() : edges[below(5)] + number() + edges[below(5)];
            kept.change(place, [&](ContactRow& c) { c.accountNo = plain[i].accountNo; });
        } else {
            QVector<int> places;
            QVector<int> gone;
            for (int n = 1 + below(2); n > 0 && gone.size() < plain.size(); --n) {
                const int i = below(int(plain.size()));
                if (gone.contains(i))
                    continue;
                gone << i;
                places << placeOf(kept, plain, i);
            }
            kept.takeOut(places);
            std::sort(gone.begin(), gone.end(), std::greater<>());
            for (int i : gone)
                plain.removeAt(i);
            taken += int(gone.size());
        }
        ASSERT_EQ(kept.size(), plain.size()) << "step " << step;
        ASSERT_EQ(shown(kept.toVector()), shown(plain)) << "step " << step;
        if (step % 97 == 0)
            for (int n = 0; n < 120; ++n) {
                const QString no = QStringLiteral("N%1").arg(n, 3, 10, QLatin1Char('0'));
                QStringList indexed, expected;
                for (int place : kept.placesOf(QStringLiteral(" ") + no))
                    indexed << shown(kept.at(place));
                for (const ContactRow& c : plain)
                    if (text::trimKey(c.accountNo) == no)
                        expected << shown(c);
                ASSERT_EQ(indexed, expected) << "step " << step << ", number " << no.toStdString();
            }
    }
    EXPECT_GT(taken, 1000);
    for (qsizetype i = 0; i < plain.size(); i += 37)
        EXPECT_EQ(shown(kept[i]), shown(plain[i]));
}

// A list read whole, and a list whose gaps were closed, hold room for the contacts taken on
// after: the first contacts another workstation adds do not move every contact kept.
TEST(KeptContacts, ContactsTakenOnAfterAWholeReadDoNotMoveTheOthers)
{
    QVector<ContactRow> read;
    for (int i = 0; i < 2000; ++i) {
        ContactRow c;
        c.id = i + 1;
        c.accountNo = QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0'));
        c.status = QStringLiteral("Customer");
        c.accountName = QStringLiteral("NAME %1").arg(i);
        read.append(c);
    }
    read.squeeze();  // as tightly as a read may hand them over
    KeptContacts kept(read);
    EXPECT_GE(kept.roomLeft(), 64);
    auto takeOn = [&](int count) {
        const ContactRow* first = &kept.at(0);
        for (int i = 0; i < count; ++i) {
            ContactRow c;
            c.id = 100000 + kept.size();
            c.accountNo = QStringLiteral("N%1").arg(kept.size());
            c.status = QStringLiteral("Customer");
            c.accountName = QStringLiteral("NEW %1").arg(kept.size());
            kept.append(c);
        }
        return &kept.at(0) == first;
    };
    EXPECT_TRUE(takeOn(64)) << "the kept contacts moved as contacts were taken on after the read";

    // Gaps closed: taken out a quarter and more, the rest kept afresh with room again.
    QVector<int> out;
    for (int place = 0; place < 1200; ++place)
        out << place;
    kept.takeOut(out);
    EXPECT_GE(kept.roomLeft(), 64);
    EXPECT_TRUE(takeOn(64)) << "the kept contacts moved as contacts were taken on after the gaps were closed";
}
