// The generator's contacts and purchase orders: exactly as many as its options ask, every order
// with a line (an order without one is refused by its editor's Save), on either engine; a count
// that is no count is refused before anything is made.
#include "core/db/Database.h"
#include "support/TestDatabase.h"

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <ostream>

namespace {

// The generator run on the test's own database: on SQLite a file of its own in the test's folder,
// on PostgreSQL the test's schema, which the generator makes again.
class SeedOptions : public ::testing::Test {
protected:
    TestDatabase t{false};
    const QString file = t.folder() + QStringLiteral("/seeded.db");

    struct Run {
        int exitCode = -1;
        QString errors;
    };
    Run seed(const QStringList& options)
    {
        QStringList args{QStringLiteral("--tiny")};
        if (t.isPostgres())
            args << QStringLiteral("--db") << qEnvironmentVariable("ORVANTA_TEST_PG") << QStringLiteral("--schema")
                 << t.target().schemaName;
        else
            args << QStringLiteral("--db") << file;
        QProcess p;
        p.start(QStringLiteral(ORVANTA_SEED_PROGRAM), args + options);
        Run r;
        if (p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit)
            r.exitCode = p.exitCode();
        r.errors = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }
    std::unique_ptr<Database> seeded()
    {
        if (t.isPostgres())
            return t.openAnother();
        DbError err;
        auto db = Database::open(ConnectionTarget::sqliteFile(file), &err);
        EXPECT_NE(db, nullptr) << err.description.toStdString();
        return db;
    }
    static qint64 count(Database& db, const char* sql)
    {
        auto r = db.selectRaw(QString::fromLatin1(sql));
        EXPECT_TRUE(r.ok()) << sql << ": " << (r ? std::string() : r.error().description.toStdString());
        return r && !r->isEmpty() ? r->rows[0][0].toLongLong() : -1;
    }
};

struct Asked {
    const char* name;
    QStringList options;
    qint64 contacts, orders;
};

std::ostream& operator<<(std::ostream& os, const Asked& a) { return os << a.name; }

class SeedCounts : public SeedOptions, public ::testing::WithParamInterface<Asked> {};

TEST_P(SeedCounts, TheBooksHoldTheContactsAndOrdersAskedEachOrderWithALine)
{
    const Asked& a = GetParam();
    const Run r = seed(a.options);
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    auto db = seeded();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM contacts"), a.contacts);
    EXPECT_EQ(count(*db, "SELECT COUNT(DISTINCT Account_No) FROM contacts"), a.contacts);
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM purchase_order"), a.orders);
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM purchase_order o WHERE NOT EXISTS (SELECT 1 FROM "
                         "purchase_order_items i WHERE i.PO_No = o.PO_No)"),
              0);
    // The orders' totals come from their lines.
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM purchase_order WHERE Net IS NULL OR Gross IS NULL"), 0);
}

// The small books hold 300 stock lines, 60 contacts and 15 orders unless asked otherwise.
INSTANTIATE_TEST_SUITE_P(
    Asked, SeedCounts,
    ::testing::Values(Asked{"FewerThanTheSmallBooksMake", {"--contacts", "37", "--purchase-orders", "11"}, 37, 11},
                      Asked{"MoreOrdersThanStockLines", {"--contacts", "1500", "--purchase-orders", "450"}, 1500, 450},
                      Asked{"ContactsAloneKeepTheOrdersOfTheStockLines", {"--contacts", "250"}, 250, 15}),
    [](const auto& info) { return std::string(info.param.name); });

struct Refused {
    const char* name;
    QStringList options;
};

std::ostream& operator<<(std::ostream& os, const Refused& r) { return os << r.name; }

class SeedRefusals : public SeedOptions, public ::testing::WithParamInterface<Refused> {};

TEST_P(SeedRefusals, ACountThatIsNoCountMakesNoBooks)
{
    const QStringList& options = GetParam().options;
    const Run r = seed(options);
    EXPECT_EQ(r.exitCode, 2) << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains(options[0])) << r.errors.toStdString();
    if (t.isPostgres())
        EXPECT_EQ(count(t.db(), "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = current_schema()"),
                  0);
    else
        EXPECT_FALSE(QFileInfo::exists(file));
}

INSTANTIATE_TEST_SUITE_P(Given, SeedRefusals,
                         ::testing::Values(Refused{"NoContacts", {"--contacts", "0"}},
                                           Refused{"ANegativeNumberOfOrders", {"--purchase-orders", "-3"}},
                                           Refused{"AWordForContacts", {"--contacts", "many"}},
                                           Refused{"MoreOrdersThanTheMost", {"--purchase-orders", "5000001"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
