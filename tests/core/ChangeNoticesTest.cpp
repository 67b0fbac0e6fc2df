/*
 * Checks when a connection tells its listeners what its work changed, and what another connection
 * hears of that work. Changes are recorded through notices() while a Transaction is open; the
 * outermost commit then raises the signals, and a rollback or failed commit drops what was
 * recorded. The first two fixtures listen on one connection and store what arrives. The later ones
 * open a second connection to the same test database, make both follow, commit on the second and
 * wait until the first has heard. There the tests depend on waiting for a known notice before they
 * compare.
 */
#include "core/db/Database.h"
#include "support/ServerWait.h"
#include "support/HeardDocuments.h"
#include "support/Rows.h"
#include "support/OtherWorkstation.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

// A connection whose stock notices are recorded, with the transaction depth each arrived at.
class Notices : public ::testing::Test {
protected:
    TestDatabase t;
    QList<QList<qint64>> heard;
    // Filled beside heard, one entry per signal, so the same index in both lists describes one
    // announcement.
    QList<int> depthWhenHeard;

    // The listener must be connected before the test body changes anything, since a change made
    // outside a transaction is announced during the call itself.
    void SetUp() override
    {
        QObject::connect(&t->notices(), &ChangeNotices::stockChanged, [this](const QList<qint64>& lines) {
            heard << lines;
            depthWhenHeard << t->transactionDepth();
        });
    }
};

TEST_F(Notices, CommittedWorkAnnouncesItsLinesOnceAfterTheCommit)
{
    Transaction tx(t.db());
    ASSERT_TRUE(tx.ok());
    t->notices().stockLineChanged(7);
    t->notices().stockLineChanged(3);
    t->notices().stockLineChanged(7);
    EXPECT_TRUE(heard.isEmpty());
    ASSERT_TRUE(tx.commit().ok());
    EXPECT_EQ(heard, (QList<QList<qint64>>{{3, 7}}));
    EXPECT_EQ(depthWhenHeard, QList<int>{0});
}

// Covers both ways to abandon work: leaving the scope without a commit, and calling rollback().
TEST_F(Notices, WorkRolledBackAnnouncesNothing)
{
    {
        Transaction tx(t.db());
        t->notices().stockLineChanged(7);
    }
    {
        Transaction tx(t.db());
        t->notices().stockLineChanged(8);
        tx.rollback();
    }
    EXPECT_TRUE(heard.isEmpty());
}

TEST_F(Notices, InnerWorkJoinsTheOuterWorkAndARolledBackPartIsDropped)
{
    Transaction outer(t.db());
    t->notices().stockLineChanged(1);
    {
        Transaction kept(t.db());
        t->notices().stockLineChanged(2);
        ASSERT_TRUE(kept.commit().ok());
    }
    {
        Transaction dropped(t.db());
        t->notices().stockLineChanged(3);
    }
    EXPECT_TRUE(heard.isEmpty());  // nothing before the outermost commit
    ASSERT_TRUE(outer.commit().ok());
    EXPECT_EQ(heard, (QList<QList<qint64>>{{1, 2}}));
}

TEST_F(Notices, InnerWorkCommittedInsideOuterWorkRolledBackAnnouncesNothing)
{
    {
        Transaction outer(t.db());
        Transaction inner(t.db());
        t->notices().stockLineChanged(2);
        ASSERT_TRUE(inner.commit().ok());
    }
    EXPECT_TRUE(heard.isEmpty());
}

TEST_F(Notices, WorkWhoseCommitFailsAnnouncesNothing)
{
    Transaction tx(t.db());
    t->notices().stockLineChanged(5);
    EXPECT_FALSE(t->execRaw("INSERT INTO no_such_table VALUES (1)").ok());
    EXPECT_FALSE(tx.commit().ok());
    EXPECT_TRUE(heard.isEmpty());
}

// Kinds follow the same rules as lines: Supplier, Customer, Supplier becomes one sorted list
// {Customer, Supplier}. Contacts and stock lines of one work arrive through separate signals.
TEST_F(Notices, ContactsAreAnnouncedByKindBesideTheLinesOfTheSameWork)
{
    QList<QStringList> kinds;
    QObject::connect(&t->notices(), &ChangeNotices::contactsChanged, [&](const QStringList& k) { kinds << k; });
    {
        Transaction dropped(t.db());
        t->notices().contactChanged("Prospect");
    }
    Transaction tx(t.db());
    t->notices().contactChanged("Supplier");
    t->notices().stockLineChanged(9);
    t->notices().contactChanged("Customer");
    t->notices().contactChanged("Supplier");
    EXPECT_TRUE(kinds.isEmpty());
    ASSERT_TRUE(tx.commit().ok());
    EXPECT_EQ(kinds, (QList<QStringList>{{"Customer", "Supplier"}}));
    EXPECT_EQ(heard, (QList<QList<qint64>>{{9}}));
    // The Transaction object is still in scope but its commit has ended the work, so this change
    // is announced at once: a second entry in kinds, and nothing added to heard.
    t->notices().contactChanged("Prospect");
    EXPECT_EQ(kinds.size(), 2);
    EXPECT_TRUE(heard.size() == 1);
}

TEST_F(Notices, AChangeOutsideAnyTransactionIsAnnouncedAtOnce)
{
    t->notices().stockLineChanged(4);
    EXPECT_EQ(heard, (QList<QList<qint64>>{{4}}));
}

// The tables other workstations keep copies of are announced by the statements that write them,
// however those are spelt, and never by a query whose text merely names one.
TEST_F(Notices, AKeptTableIsAnnouncedByTheStatementsThatWriteItOnly)
{
    using T = ChangeNotices::Table;
    // Run before any listener is connected, so its own announcement is not counted. It also
    // supplies the row that the last case copies into the condition table.
    ASSERT_TRUE(t->execRaw(QStringLiteral("INSERT INTO grade (grade) VALUES ('Z')")).ok());
    const struct {
        const char* sql;
        QList<T> announced;
    } cases[] = {
        {"SELECT 'UPDATE settings SET Value = 1', 'DELETE FROM grade' AS said", {}},
        {"  select grade FROM grade WHERE grade = 'INSERT INTO condition'", {}},
        {"  update settings SET Value = Value WHERE id < 0", {T::Settings}},
        {"WITH gone AS (SELECT 'Y' AS g) DELETE FROM grade WHERE grade IN (SELECT g FROM gone)", {T::Grades}},
        {"INSERT INTO \"condition\" (condition) SELECT grade FROM grade WHERE grade = 'Z'", {T::Conditions}},
    };
    // The cases cover table names inside string literals, leading spaces, lower case, a write
    // behind a WITH clause and a quoted table name. The settings update assigns Value to itself
    // and is still announced: what counts is the statement, not a difference in the data.
    for (const auto& c : cases) {
        QList<QList<T>> heardTables;
        auto link = QObject::connect(&t->notices(), &ChangeNotices::tablesChanged,
                                     [&](const QList<T>& written) { heardTables << written; });
        const bool ran = t->selectRaw(QString::fromUtf8(c.sql)).ok();
        // Disconnected before the assertion, which can leave the function while the listener still
        // refers to heardTables, a local of this loop.
        QObject::disconnect(link);
        ASSERT_TRUE(ran) << c.sql;
        // An empty announced list means no signal at all, which differs from one signal carrying
        // an empty list.
        EXPECT_EQ(heardTables, c.announced.isEmpty() ? QList<QList<T>>{} : QList<QList<T>>{c.announced}) << c.sql;
    }
}

}  // namespace

namespace {

using Doc = ChangeNotices::Document;

// The documents one connection announced, kind by kind, with the window named as their author.
class DocumentNotices : public ::testing::Test {
protected:
    TestDatabase t;
    QList<std::pair<Doc, QList<qint64>>> heard;
    // Read while the signal is being delivered, one entry for each in heard; null when no window
    // is named.
    QList<const QObject*> authors;

    void SetUp() override
    {
        QObject::connect(&t->notices(), &ChangeNotices::documentsChanged, [this](Doc kind, const QList<qint64>& numbers) {
            heard << std::pair{kind, numbers};
            authors << t->notices().author();
        });
    }
};

// Return 12, 3, 12 becomes {3, 12}. The kinds do not follow the order of the calls: Return was
// recorded first but is heard after SalesOrder. The stock line numbered 7 adds no document.
TEST_F(DocumentNotices, EachKindIsAnnouncedOnceAfterTheCommitWithItsNumbersAscending)
{
    Transaction tx(t.db());
    t->notices().documentChanged(Doc::Return, 12);
    t->notices().documentChanged(Doc::SalesOrder, 7);
    t->notices().documentChanged(Doc::Return, 3);
    t->notices().documentChanged(Doc::PurchaseOrder, 7);
    t->notices().documentChanged(Doc::Return, 12);
    t->notices().stockLineChanged(7);
    EXPECT_TRUE(heard.isEmpty());
    ASSERT_TRUE(tx.commit().ok());
    // A sales order and a purchase order of one number are two documents.
    EXPECT_EQ(heard, (QList<std::pair<Doc, QList<qint64>>>{
                         {Doc::SalesOrder, {7}}, {Doc::Return, {3, 12}}, {Doc::PurchaseOrder, {7}}}));
}

TEST_F(DocumentNotices, WorkRolledBackOrFailingToCommitAnnouncesNoDocument)
{
    {
        Transaction dropped(t.db());
        t->notices().documentChanged(Doc::Despatch, 4);
    }
    {
        Transaction outer(t.db());
        Transaction inner(t.db());
        t->notices().documentChanged(Doc::Invoice, 5);
        ASSERT_TRUE(inner.commit().ok());
        // The inner work has already committed into the outer one, so this rollback must drop
        // invoice 5 as well.
        outer.rollback();
    }
    {
        Transaction failing(t.db());
        t->notices().documentChanged(Doc::Credit, 6);
        EXPECT_FALSE(t->execRaw("INSERT INTO no_such_table VALUES (1)").ok());
        EXPECT_FALSE(failing.commit().ok());
    }
    EXPECT_TRUE(heard.isEmpty());
    // Work on the same connection after the three losses shows that nothing lingered: had 4, 5, 6
    // or the dropped part's 8 stayed recorded, it would appear beside 9.
    Transaction kept(t.db());
    {
        Transaction part(t.db());
        t->notices().documentChanged(Doc::Credit, 8);
    }
    t->notices().documentChanged(Doc::Credit, 9);
    ASSERT_TRUE(kept.commit().ok());
    EXPECT_EQ(heard, (QList<std::pair<Doc, QList<qint64>>>{{Doc::Credit, {9}}}));
}

TEST_F(DocumentNotices, TheWorkOfAWindowIsAnnouncedWithThatWindowAsItsAuthor)
{
    QObject window, dialog;
    {
        // The returned object keeps the window named as author for as long as it lives, so it has
        // to be held in a variable; when it goes, the previous author is back.
        const auto mine = t->notices().authoredBy(&window);
        Transaction tx(t.db());
        t->notices().documentChanged(Doc::SalesOrder, 1);
        {
            // A window that acts for another while the first is at work names itself.
            const auto theirs = t->notices().authoredBy(&dialog);
            t->notices().documentChanged(Doc::Return, 2);
        }
        // The author is the one named at the moment of announcing, not of recording. Return 2 was
        // recorded under the dialog, yet this commit announces both documents with the window,
        // giving the first two entries of authors.
        ASSERT_TRUE(tx.commit().ok());
        t->notices().documentChanged(Doc::Invoice, 3);  // outside any transaction: at once
    }
    {
        const auto theirs = t->notices().authoredBy(&dialog);
        t->notices().documentChanged(Doc::Despatch, 4);
    }
    t->notices().documentChanged(Doc::Credit, 5);
    EXPECT_EQ(heard.size(), 5);
    EXPECT_EQ(authors, (QList<const QObject*>{&window, &window, &window, &dialog, nullptr}));
    EXPECT_EQ(t->notices().author(), nullptr);
}

// ---------------------------------------------------------------- across workstations

// Two workstations that follow each other: what one commits is heard on the other.
class Crossing : public ::testing::Test {
protected:
    TestDatabase t;
    // Declared after t, so it is destroyed first, while the test database still exists.
    std::unique_ptr<Database> other;
    QList<std::pair<QStringList, bool>> contacts;  // heard here: accounts, all
    QList<QList<qint64>> lines;

    void SetUp() override
    {
        ASSERT_TRUE(followWaitingForTheServer(t.db()).ok());
        other = t.openAnother();
        ASSERT_NE(other, nullptr);
        ASSERT_TRUE(followWaitingForTheServer(*other).ok());
        QObject::connect(&t->notices(), &ChangeNotices::contactRowsChanged, [this](const QStringList& a, bool all) {
            // The tests of this fixture change contacts through the other connection, so what is
            // heard here must be marked as coming from elsewhere.
            EXPECT_TRUE(t->notices().elsewhere());
            contacts.append({a, all});
        });
        QObject::connect(&t->notices(), &ChangeNotices::stockChanged, [this](const QList<qint64>& l) { lines << l; });
    }
    // What the other committed, once this one has heard the work that ends with `marker` (on its
    // own, or together with the works before it).
    void untilMarkerHeard()
    {
        // Sent outside a transaction, hence as a work of its own after those under test. Works are
        // heard in order, so once the marker is here the earlier ones are too.
        other->notices().contactChanged(QStringLiteral("Customer"), QStringLiteral("MARKER"));
        untilHeard(t.db(), [&] { return !contacts.isEmpty() && contacts.last().first.contains("MARKER"); });
        contacts.last().first.removeOne("MARKER");
        // Heard together with C1 and S2, the marker leaves {C1, S2} behind; heard alone, it leaves
        // an empty entry that is removed. An empty entry with the flag set stays, because it means
        // that all contacts changed.
        if (contacts.last().first.isEmpty() && !contacts.last().second)
            contacts.removeLast();
    }
};

// ROLLED must not show up although its work came first. S2 and C1 are of different kinds but
// arrive as one sorted list of accounts.
TEST_F(Crossing, RolledBackWorkTellsNothingAndCommittedWorkIsHeardInOrder)
{
    {
        Transaction tx(*other);
        other->notices().contactChanged(QStringLiteral("Customer"), QStringLiteral("ROLLED"));
        Rows(*other).setting("Payment", "CASH");
        tx.rollback();
    }
    {
        Transaction tx(*other);
        other->notices().contactChanged(QStringLiteral("Supplier"), QStringLiteral("S2"));
        other->notices().contactChanged(QStringLiteral("Customer"), QStringLiteral("C1"));
        other->notices().stockLineChanged(4);
        ASSERT_TRUE(tx.commit().ok());
    }
    untilMarkerHeard();
    EXPECT_EQ(contacts, (QList<std::pair<QStringList, bool>>{{{"C1", "S2"}, false}}));
    EXPECT_EQ(lines, (QList<QList<qint64>>{{4}}));
}

// With 3000 accounts and 3000 stock lines in one work, the accounts are replaced by an empty list
// with the flag set, and no stock line is announced.
TEST_F(Crossing, WorkTooLongToNameIsHeardAsEveryContactChanged)
{
    {
        Transaction tx(*other);
        for (int i = 0; i < 3000; ++i) {
            other->notices().contactChanged(QStringLiteral("Customer"), QStringLiteral("ACC%1").arg(i));
            other->notices().stockLineChanged(i);
        }
        ASSERT_TRUE(tx.commit().ok());
    }
    untilMarkerHeard();
    EXPECT_EQ(contacts, (QList<std::pair<QStringList, bool>>{{{}, true}}));
    EXPECT_TRUE(lines.isEmpty());
}

// ---------------------------------------------------------------- heard together

// A workstation that did not look while the other committed 900 works (a busy window, a SQLite
// follower that looks every second) hears them as one: each list and each window then reads once.
TEST_F(Crossing, WorksHeardAtOneLookAreOneAnnouncementOfAllTheyNamed)
{
    HeardDocuments documents(t.db());
    QList<QList<ChangeNotices::Table>> tables;
    QObject::connect(&t->notices(), &ChangeNotices::tablesChanged,
                     [&](const QList<ChangeNotices::Table>& written) { tables << written; });
    QList<qint64> orders;
    // Each order is committed in its own transaction, making 900 separate notices. Number 400
    // alone also carries a contact, a stock line and a setting, to show that joining the works
    // loses none of them.
    for (qint64 po = 1; po <= 900; ++po) {
        Transaction tx(*other);
        other->notices().documentChanged(Doc::PurchaseOrder, po);
        if (po == 400) {
            other->notices().contactChanged(QStringLiteral("Customer"), QStringLiteral("C4"));
            other->notices().stockLineChanged(9);
            Rows(*other).setting("Payment", "CASH");
        }
        ASSERT_TRUE(tx.commit().ok());
        orders << po;
    }
    // Waits for all 900 notices before the first look; looking sooner could split them over
    // several announcements, and the comparisons below expect exactly one.
    t->awaitNotices(900);
    untilHeard(t.db(), [&] { return !documents.nothing(); });
    EXPECT_EQ(documents.of(Doc::PurchaseOrder), QList<QList<qint64>>{orders});
    EXPECT_EQ(contacts, (QList<std::pair<QStringList, bool>>{{{"C4"}, false}}));
    EXPECT_EQ(lines, (QList<QList<qint64>>{{9}}));
    EXPECT_EQ(tables, (QList<QList<ChangeNotices::Table>>{{ChangeNotices::Table::Settings}}));
}

// A work whose notice does not name every document of a kind it changed, heard together with one
// that names its own: which of that kind changed is not known, and the kind is announced without
// numbers, as the first would be alone.
struct Unnamed {
    const char* name;
    Doc kind;
    std::function<void(Database& other)> work;
};

// Lets GoogleTest print the case by name in its messages.
std::ostream& operator<<(std::ostream& os, const Unnamed& u) { return os << u.name; }

// Crossing already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class HeardTogether : public Crossing, public ::testing::WithParamInterface<Unnamed> {};

TEST_P(HeardTogether, AKindOneNoticeDoesNotNameWholeIsAnnouncedWithoutNumbers)
{
    const Unnamed& u = GetParam();
    HeardDocuments documents(t.db());
    {
        Transaction tx(*other);
        // A work that does name its document: the 5 must vanish from the joined announcement,
        // since a list holding just 5 would hide the other changes.
        other->notices().documentChanged(u.kind, 5);
        ASSERT_TRUE(tx.commit().ok());
    }
    u.work(*other);
    // One notice from the transaction above and one from u.work, so a new case must produce
    // exactly one notice of its own.
    t->awaitNotices(2);
    untilHeard(t.db(), [&] { return !documents.of(u.kind).isEmpty(); });
    // One announcement with an empty list of numbers, not the absence of an announcement.
    EXPECT_EQ(documents.of(u.kind), QList<QList<qint64>>{{}});
}

const Unnamed kUnnamed[] = {
    {"TooManyToName", Doc::Invoice,
     [](Database& o) {
         Transaction tx(o);
         for (qint64 invoice = 1; invoice <= 3000; ++invoice)
             o.notices().documentChanged(Doc::Invoice, invoice);
         ASSERT_TRUE(tx.commit().ok());
     }},
    // A statement of its own, as a tool or a repair by hand writes the table: it names no order.
    {"PurchaseOrderWrittenWithoutItsNumber", Doc::PurchaseOrder,
     [](Database& o) { Rows(o).insert("purchase_order", {{"Supplier_No", "S001"}, {"Status", "Pending"}}); }},
};

// The name becomes part of the test's name, so it may hold only letters, digits and underscores
// and must be unique among the cases.
INSTANTIATE_TEST_SUITE_P(Crossing, HeardTogether, ::testing::ValuesIn(kUnnamed),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
