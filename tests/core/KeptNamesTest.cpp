#include "core/KeptContacts.h"
#include "core/TextHelpers.h"
#include "support/LocaleText.h"

#include <gtest/gtest.h>

#include <QCollator>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <tuple>

namespace {

using Kind = KeptContacts::Kind;
using NameChange = KeptContacts::NameChange;
using Order = KeptContacts::Order;
constexpr Order kOrders[] = {Order::Names, Order::Numbers};

QString entry(const ContactRow& c) { return KeptContacts::shownName(c) + '/' + c.accountNo; }

// The entries of a kind as a box over the kept names must show them: the contacts of the kind in
// list order, sorted by the user's language, two of one name by their numbers as a fresh read
// lists them (letter case aside, then letter for letter), two of one number too in list order.
QStringList sortedOfKind(const QVector<ContactRow>& plain, Kind kind)
{
    QVector<ContactRow> of;
    for (const ContactRow& c : plain)
        if (KeptContacts::kindOf(c.status) == kind)
            of << c;
    const QCollator collator;
    std::stable_sort(of.begin(), of.end(), [&](const ContactRow& a, const ContactRow& b) {
        if (const int c = collator.compare(KeptContacts::shownName(a), KeptContacts::shownName(b)); c != 0)
            return c < 0;
        if (const int c = text::compareLowered(a.accountNo, b.accountNo); c != 0)
            return c < 0;
        return a.accountNo.compare(b.accountNo) < 0;
    });
    QStringList out;
    for (const ContactRow& c : of)
        out << entry(c);
    return out;
}

// The entries of a kind as a list of its numbers must show them: the contacts of the kind that
// have a number, in list order, sorted letter for letter by number.
QStringList numberedOfKind(const QVector<ContactRow>& plain, Kind kind)
{
    QVector<ContactRow> of;
    for (const ContactRow& c : plain)
        if (KeptContacts::kindOf(c.status) == kind && !c.accountNo.isEmpty())
            of << c;
    std::stable_sort(of.begin(), of.end(),
                     [](const ContactRow& a, const ContactRow& b) { return a.accountNo.compare(b.accountNo) < 0; });
    QStringList out;
    for (const ContactRow& c : of)
        out << entry(c);
    return out;
}

QStringList expectedOf(const QVector<ContactRow>& plain, Order order, Kind kind)
{
    return order == Order::Names ? sortedOfKind(plain, kind) : numberedOfKind(plain, kind);
}

QStringList listedOf(const KeptContacts& kept, Order order, Kind kind)
{
    QStringList out;
    for (int row = 0; row < kept.count(order, kind); ++row)
        out << entry(kept.listed(order, kind, row));
    return out;
}

// A box that knows only what it is told: each change it hears is done to its own copy of the
// names, as a view does to its rows, reading the list only where the change says a row was put.
class Box : public KeptContacts::Watcher {
public:
    explicit Box(const KeptContacts& kept) : m_kept(kept) { refill(); }
    // By order and kind.
    std::array<std::array<QStringList, KeptContacts::kKinds>, KeptContacts::kOrders> shown;
    int resets = 0;
    bool between = false;  // told of a change and not yet of its end

    void beforeNamesChange(const NameChange& change) override
    {
        EXPECT_FALSE(between);
        between = true;
        if (change.type != NameChange::Type::Reset) {
            EXPECT_EQ(m_kept.count(change.order, change.kind), shownOf(change).size()) << "told before it changed";
        }
    }
    void afterNamesChange(const NameChange& change) override
    {
        EXPECT_TRUE(between || change.type == NameChange::Type::Data);
        between = false;
        QStringList& names = shownOf(change);
        auto now = [&](int row) { return entry(m_kept.listed(change.order, change.kind, row)); };
        switch (change.type) {
        case NameChange::Type::Insert: names.insert(change.row, now(change.row)); break;
        case NameChange::Type::Remove: names.removeAt(change.row); break;
        case NameChange::Type::Move: {
            const int to = change.to > change.row ? change.to - 1 : change.to;
            names.move(change.row, to);
            names[to] = now(to);
            break;
        }
        case NameChange::Type::Data: names[change.row] = now(change.row); break;
        case NameChange::Type::Reset:
            ++resets;
            refill();
            break;
        }
    }

private:
    QStringList& shownOf(const NameChange& change) { return shown[size_t(change.order)][size_t(change.kind)]; }
    void refill()
    {
        for (Order order : kOrders)
            for (Kind kind : {Kind::Customer, Kind::Supplier, Kind::Prospect})
                shown[size_t(order)][size_t(kind)] = listedOf(m_kept, order, kind);
    }
    const KeptContacts& m_kept;
};

int placeOf(const KeptContacts& kept, const QVector<ContactRow>& plain, int i)
{
    int rank = 0;
    for (int k = 0; k < i; ++k)
        rank += plain[k].accountNo.trimmed() == plain[i].accountNo.trimmed() ? 1 : 0;
    return kept.placesOf(plain[i].accountNo).value(rank, -1);
}

// The first row of the order whose entry reads `text` (a name as the box shows it, or the account
// number), letter for letter or letter case aside, found by going through every one: what a box's
// own look-up takes as it is left.
int readingByWalking(const KeptContacts& kept, Order order, Kind kind, const QString& text, Qt::CaseSensitivity cs)
{
    for (int row = 0; row < kept.count(order, kind); ++row) {
        const ContactRow& c = kept.listed(order, kind, row);
        if ((order == Order::Names ? KeptContacts::shownName(c) : c.accountNo).compare(text, cs) == 0)
            return row;
    }
    return -1;
}

// Each text, and the entry at a row drawn by `row` written as it is, in capitals, in small letters
// and with an invisible mark after it: in either order, letter for letter and letter case aside,
// the kept contacts find it where a walk through the rows finds it first.
void expectReadingAsAWalk(const KeptContacts& kept, Kind kind, QStringList texts, const std::function<int(int)>& row,
                          const std::string& where)
{
    for (Order order : kOrders) {
        QStringList read = texts;
        if (const int n = kept.count(order, kind); n > 0) {
            const ContactRow& c = kept.listed(order, kind, row(n));
            const QString entry = order == Order::Names ? KeptContacts::shownName(c) : c.accountNo;
            read << entry << entry.toUpper() << entry.toLower() << entry + QChar(0x200B);
        }
        for (const QString& t : read)
            for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive})
                ASSERT_EQ(kept.rowReading(order, kind, t, cs), readingByWalking(kept, order, kind, t, cs))
                    << where << ", kind " << int(kind) << ", order " << int(order) << ", case " << int(cs) << ", text "
                    << t.toStdString();
    }
}

const QStringList kNames{"ACME", "acme", "Beta", "beta", "ÄRGER GMBH", "Zeta", "ZETA", "delta & co", "Delta", "",
                         "10 DOWNING", "Émile", "EMILE", "omega"};
// Numbers whose order differs between letter codes and the user's language, and one left empty.
const QStringList kNumbers{"N", "n", "Ä", "a", "B", "", "10-"};
const QStringList kStatuses{"Customer", "Supplier", "Prospect", "customer", "Dead"};

}  // namespace

// The kept contacts beside a plain list of them through a long mixed run: contacts taken on,
// renamed, turned into another kind, renumbered and taken out, until the gaps are closed more
// than once. After each step each kind's names stand in the boxes' order and its numbers in
// theirs, a box that only did what it was told shows the same, and an entry's text is found
// where a walk finds it first.
TEST(KeptNames, AfterEveryChangeEachKindStandsSortedAndABoxToldOfTheChangesShowsTheSame)
{
    std::mt19937 draw(7);
    auto below = [&](int n) { return int(draw() % unsigned(n)); };
    QVector<ContactRow> plain;
    KeptContacts kept;
    Box box(kept);
    kept.setWatcher(&box);
    for (int step = 0; step < 3000; ++step) {
        const int what = below(100);
        if (what < 40 || plain.isEmpty()) {
            ContactRow c;
            c.status = kStatuses[below(int(kStatuses.size()))];
            c.accountNo = kNumbers[below(int(kNumbers.size()))] + QString::number(below(60));
            c.accountName = kNames[below(int(kNames.size()))];
            plain << c;
            kept.append(c);
        } else if (what < 75) {
            const int i = below(int(plain.size()));
            const int place = placeOf(kept, plain, i);
            ASSERT_GE(place, 0) << "step " << step;
            const int how = below(4);
            if (how == 0)
                plain[i].status = kStatuses[below(int(kStatuses.size()))];
            else if (how == 1)
                plain[i].accountNo = kNumbers[below(int(kNumbers.size()))] + QString::number(below(60));
            else
                plain[i].accountName = kNames[below(int(kNames.size()))];
            const ContactRow now = plain[i];
            kept.change(place, [&](ContactRow& c) { c = now; });
        } else {
            const int i = below(int(plain.size()));
            kept.takeOut({placeOf(kept, plain, i)});
            plain.removeAt(i);
        }
        ASSERT_FALSE(box.between);
        for (Order order : kOrders)
            for (Kind kind : {Kind::Customer, Kind::Supplier, Kind::Prospect}) {
                const QStringList expected = expectedOf(plain, order, kind);
                ASSERT_EQ(listedOf(kept, order, kind), expected) << "step " << step << ", order " << int(order)
                                                                 << ", kind " << int(kind);
                ASSERT_EQ(box.shown[size_t(order)][size_t(kind)], expected)
                    << "step " << step << ", order " << int(order) << ", kind " << int(kind);
            }
        for (Kind kind : {Kind::Customer, Kind::Supplier, Kind::Prospect}) {
            if (step % 5 != 0)
                break;
            expectReadingAsAWalk(kept, kind, {kNames[below(int(kNames.size()))], kNumbers[below(int(kNumbers.size()))]},
                                 below, "step " + std::to_string(step));
            if (HasFatalFailure())
                return;
        }
    }
    EXPECT_EQ(box.resets, 0) << "every change was told where it happened";
}

// A list read whole, sorted where it was read, takes the place of the watched one: the box is
// told to show it anew, and the list read is not watched by the box.
TEST(KeptNames, AListPutInWholeResetsTheBoxAndKeepsItsWatcher)
{
    KeptContacts kept{{"Customer", "ZETA", "C1"}, {"Supplier", "PARTS", "S1"}};
    Box box(kept);
    kept.setWatcher(&box);
    KeptContacts read{{"Customer", "beta", "C2"}, {"Customer", "ALPHA", "C3"}, {"Customer", "Beta", "C4"}};
    kept = std::move(read);
    EXPECT_EQ(box.resets, 1);
    for (Order order : kOrders) {
        EXPECT_EQ(box.shown[size_t(order)][size_t(Kind::Customer)], expectedOf(kept.toVector(), order, Kind::Customer));
        EXPECT_TRUE(box.shown[size_t(order)][size_t(Kind::Supplier)].isEmpty());
    }
    kept.append({"Customer", "AARDVARK", "C5"});
    EXPECT_EQ(box.shown[size_t(Order::Names)][size_t(Kind::Customer)].value(0), QStringLiteral("AARDVARK/C5"));
    EXPECT_EQ(box.shown[size_t(Order::Numbers)][size_t(Kind::Customer)].value(3), QStringLiteral("AARDVARK/C5"));
    EXPECT_EQ(box.resets, 1);
}

// A list long enough to be sorted on several threads at once stands in the same orders as a short
// one, under German rules too, and its index finds every contact.
TEST(KeptNames, AListReadWholeOfAnOfficesLengthStandsInTheSameOrders)
{
    for (const QLocale& language : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        const QLocale before;
        QLocale::setDefault(language);
        std::mt19937 draw(11);
        auto below = [&](int n) { return int(draw() % unsigned(n)); };
        QVector<ContactRow> plain;
        for (int i = 0; i < 30000; ++i) {
            ContactRow c;
            c.status = kStatuses[below(int(kStatuses.size()))];
            c.accountNo = kNumbers[below(int(kNumbers.size()))] + QString::number(below(5000));
            c.accountName = kNames[below(int(kNames.size()))] + QString::number(below(100));
            plain << c;
        }
        const KeptContacts kept(plain);
        for (Order order : kOrders)
            for (Kind kind : {Kind::Customer, Kind::Supplier, Kind::Prospect})
                EXPECT_EQ(listedOf(kept, order, kind), expectedOf(plain, order, kind))
                    << language.name().toStdString() << ", order " << int(order) << ", kind " << int(kind);
        for (int i = 0; i < plain.size(); i += 997)
            EXPECT_GE(placeOf(kept, plain, i), 0) << "contact " << i << " is not indexed";
        QLocale::setDefault(before);
    }
}

// A box completes what is typed to the first name of the kind, in the boxes' order, that begins
// with it, letter case aside: found where the text would stand, it is the one a walk through every
// name finds first, in the order of letter codes and in a language's order alike.
TEST(KeptNames, TheNameATypedTextCompletesToIsTheFirstThatBeginsWithIt)
{
    for (const QLocale& language : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        const QLocale before;
        QLocale::setDefault(language);
        std::mt19937 draw(5);
        auto below = [&](int n) { return int(draw() % unsigned(n)); };
        QVector<ContactRow> plain;
        for (int i = 0; i < 5000; ++i) {
            ContactRow c;
            c.status = kStatuses[below(3)];
            c.accountNo = QString::number(i);
            c.accountName = kNames[below(int(kNames.size()))] + (below(2) ? QString::number(below(100)) : QString());
            plain << c;
        }
        const KeptContacts kept(plain);
        for (Kind kind : {Kind::Customer, Kind::Supplier}) {
            for (const char* typed : {"a", "AC", "acme", "Acme1", "b", "BE", "ä", "Är", "z", "zeta", "ZE", "d", "DELTA ",
                                      "delta &", "1", "10 d", "é", "E", "em", "O", "x", "beta9"}) {
                const QString prefix = QString::fromUtf8(typed);
                int first = -1;
                for (int row = 0; row < kept.nameCount(kind) && first < 0; ++row)
                    if (KeptContacts::shownName(kept.named(kind, row)).startsWith(prefix, Qt::CaseInsensitive))
                        first = row;
                EXPECT_EQ(kept.nameRowStartingWith(kind, prefix), first)
                    << language.name().toStdString() << ", kind " << int(kind) << ", typed " << typed;
            }
        }
        QLocale::setDefault(before);
    }
}

// Each contact is found by its own id where it stands in each order of its kind, and nowhere
// else, through a run of contacts taken on, renamed, renumbered (to numbers that read alike once
// trimmed, or to none), turned into another kind and taken out until the gaps are closed; a list
// copied or exchanged finds them as well.
TEST(KeptNames, EachContactIsFoundByItsIdWhereverItStands)
{
    std::mt19937 draw(13);
    auto below = [&](int n) { return int(draw() % unsigned(n)); };
    const QStringList numbers{"C1", QStringLiteral("C1\u200B"), " C1", "", "C2"};
    QVector<ContactRow> plain;
    KeptContacts kept;
    qint64 nextId = 1;
    auto check = [&](const KeptContacts& list, int step) {
        for (const ContactRow& c : plain)
            for (Order order : kOrders)
                for (Kind kind : {Kind::Customer, Kind::Supplier, Kind::Prospect}) {
                    int walked = -1;
                    for (int row = 0; row < list.count(order, kind) && walked < 0; ++row)
                        if (list.listed(order, kind, row).id == c.id)
                            walked = row;
                    ASSERT_EQ(list.rowOfId(order, kind, c.id), walked)
                        << "step " << step << ", id " << c.id << ", order " << int(order) << ", kind " << int(kind);
                }
    };
    for (int step = 0; step < 600; ++step) {
        const int what = below(100);
        if (what < 45 || plain.isEmpty()) {
            ContactRow c;
            c.status = kStatuses[below(3)];
            c.accountNo = numbers[below(int(numbers.size()))];
            c.accountName = kNames[below(int(kNames.size()))];
            c.id = nextId++;
            plain << c;
            kept.append(c);
        } else if (what < 75) {
            const int i = below(int(plain.size()));
            const int place = kept.placeOfId(plain[i].id);
            ASSERT_GE(place, 0) << "step " << step;
            if (below(2) == 0)
                plain[i].status = kStatuses[below(int(kStatuses.size()))];
            else if (below(2) == 0)
                plain[i].accountNo = numbers[below(int(numbers.size()))];
            else
                plain[i].accountName = kNames[below(int(kNames.size()))];
            const ContactRow now = plain[i];
            kept.change(place, [&](ContactRow& c) { c = now; });
        } else {
            const int i = below(int(plain.size()));
            kept.takeOut({kept.placeOfId(plain[i].id)});
            EXPECT_EQ(kept.placeOfId(plain[i].id), -1);
            plain.removeAt(i);
        }
        check(kept, step);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }
    const KeptContacts copy(kept);
    check(copy, -1);
    KeptContacts other{ContactRow{.status = "Customer", .accountName = "X", .accountNo = "C1", .id = 999}};
    other.swap(kept);
    check(other, -2);
    EXPECT_EQ(kept.rowOfId(Order::Names, Kind::Customer, 999), 0);
    EXPECT_EQ(kept.rowOfId(Order::Names, Kind::Customer, 0), -1) << "a contact not read from the table has no id";
}

namespace {

const QLocale kLanguages[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                              QLocale(QLocale::French, QLocale::France)};

// The first of the kind's names in the boxes' order that begins with `prefix`, letter case aside,
// found by going through every one of them.
int firstByWalking(const KeptContacts& kept, Kind kind, const QString& prefix)
{
    for (int row = 0; row < kept.nameCount(kind); ++row)
        if (KeptContacts::shownName(kept.named(kind, row)).startsWith(prefix, Qt::CaseInsensitive))
            return row;
    return -1;
}

struct Completion {
    const char* name;
    const char* typed;      // UTF-8
    const char* completes;  // the name it completes to; empty when none begins with it
};

class Completions : public ::testing::TestWithParam<std::tuple<Completion, QLocale>> {};

}  // namespace

// Names whose letters a language sorts among others' ("Ärger" among the names in A, "Æbeltoft"
// as "AE", a name written with its accent apart): each key completes to the name it begins with,
// letter case aside, in every language the names are sorted in.
TEST_P(Completions, AKeyCompletesToTheFirstNameThatBeginsWithIt)
{
    const auto& [completion, language] = GetParam();
    const LocaleScope in(language);
    QVector<ContactRow> rows;
    int number = 0;
    for (const char* name : {"Aal GmbH", "Æbeltoft A/S", "Aeby AG", "Ärger GmbH", "Ærø Fisk", "Arndt KG",
                             "æselgaard", "Oben OHG", "Öl & Co", "örtlich AG", "\xCC\x81" "Akzent", "Zeta",
                             "E\xCC\x81" "mile", "\xC3\x89" "mile"})
        rows << ContactRow{"Customer", QString::fromUtf8(name), QStringLiteral("C%1").arg(++number)};
    const KeptContacts kept(rows);
    const QString typed = QString::fromUtf8(completion.typed);
    const int row = kept.nameRowStartingWith(Kind::Customer, typed);
    EXPECT_EQ(row < 0 ? QString() : KeptContacts::shownName(kept.named(Kind::Customer, row)),
              QString::fromUtf8(completion.completes));
    EXPECT_EQ(row, firstByWalking(kept, Kind::Customer, typed));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Completions,
    ::testing::Combine(
        ::testing::Values(Completion{"LoneAcute", "\xCC\x81", "\xCC\x81" "Akzent"},
                          Completion{"SmallAUmlaut", "\xC3\xA4", "\xC3\x84" "rger GmbH"},
                          Completion{"SmallOUmlaut", "\xC3\xB6", "\xC3\x96" "l & Co"},
                          Completion{"SmallAE", "\xC3\xA6", "\xC3\x86" "beltoft A/S"},
                          Completion{"SmallAER", "\xC3\xA6r", "\xC3\x86r\xC3\xB8 Fisk"},
                          Completion{"CapitalAE", "\xC3\x86", "\xC3\x86" "beltoft A/S"},
                          Completion{"AE", "ae", "Aeby AG"}, Completion{"A", "a", "Aal GmbH"},
                          Completion{"EBeforeItsAccent", "e", "E\xCC\x81" "mile"},
                          Completion{"EWithAccent", "\xC3\xA9", "\xC3\x89" "mile"},
                          Completion{"O", "O", "Oben OHG"}, Completion{"Z", "z", "Zeta"},
                          Completion{"X", "x", ""}),
        ::testing::ValuesIn(kLanguages)),
    [](const ::testing::TestParamInfo<Completions::ParamType>& info) {
        const QLocale& language = std::get<1>(info.param);
        return std::string(std::get<0>(info.param).name) + "_"
               + (language.language() == QLocale::C ? std::string("C") : language.name().toStdString());
    });

// Names of letters that languages sort apart from their letter codes, through a long run of
// contacts taken on, renamed, turned into another kind and taken out until the gaps are closed:
// after each change, any text completes to the name a walk through every name finds first, and a
// text is found, in either order and letter case aside or not, where a walk finds it first.
TEST(KeptNames, AfterEveryChangeATextCompletesToTheNameAWalkFindsFirst)
{
    const QStringList letters{"a", "A", "\u00E4", "\u00C4", "\u00E6", "\u00C6", "e", "E", "\u0301", "\u00E9", "o",
                              "\u00F6", "\u00D6", "s", "S", "\u00DF", "k", "K", "\u212A", " ", "1"};
    for (const QLocale& language : kLanguages) {
        const LocaleScope in(language);
        std::mt19937 draw(17);
        auto below = [&](int n) { return int(draw() % unsigned(n)); };
        auto text = [&](int longest) {
            QString t;
            for (int i = 1 + below(longest); i > 0; --i)
                t += letters[below(int(letters.size()))];
            return t;
        };
        QVector<ContactRow> plain;
        for (int i = 0; i < 200; ++i)
            plain << ContactRow{kStatuses[below(3)], text(5), QString::number(below(50))};
        KeptContacts kept(plain);
        for (int step = 0; step < 1500; ++step) {
            const int what = below(100);
            if (what < 35 || plain.isEmpty()) {
                plain << ContactRow{kStatuses[below(int(kStatuses.size()))], text(5), QString::number(below(50))};
                kept.append(plain.last());
            } else if (what < 70) {
                const int i = below(int(plain.size()));
                const int place = placeOf(kept, plain, i);
                ASSERT_GE(place, 0);
                if (below(3) == 0)
                    plain[i].status = kStatuses[below(int(kStatuses.size()))];
                else
                    plain[i].accountName = text(5);
                const ContactRow now = plain[i];
                kept.change(place, [&](ContactRow& c) { c = now; });
            } else {
                const int i = below(int(plain.size()));
                kept.takeOut({placeOf(kept, plain, i)});
                plain.removeAt(i);
            }
            for (Kind kind : {Kind::Customer, Kind::Supplier, Kind::Prospect}) {
                QStringList typed{text(2)};
                if (kept.nameCount(kind) > 0) {
                    const QString name = KeptContacts::shownName(kept.named(kind, below(kept.nameCount(kind))));
                    typed << name.left(1 + below(int(name.size()))).toUpper() << name.left(2).toLower();
                }
                for (const QString& t : typed)
                    ASSERT_EQ(kept.nameRowStartingWith(kind, t), firstByWalking(kept, kind, t))
                        << language.name().toStdString() << ", step " << step << ", kind " << int(kind) << ", typed "
                        << t.toStdString();
                expectReadingAsAWalk(kept, kind, {text(2)}, below,
                                     language.name().toStdString() + ", step " + std::to_string(step));
                if (HasFatalFailure())
                    return;
            }
        }
    }
}
