// orvanta-seed: makes a synthetic database for the benchmarks.
//   orvanta-seed --db <file or postgresql:// address> [--tiny] [--units N] [--lines N] [--contacts N]
//                [--purchase-orders N] [--seed N] [--replace] [--at-version N]
//   orvanta-seed --db <file or postgresql:// address> --upgrade
//   orvanta-seed --db <file or postgresql:// address> --split-rules
#include "bench/Seed.h"
#include "bench/PlainNumbers.h"
#include "bench/SeedFile.h"

#include "core/db/Database.h"
#include "core/db/EarlierInvoice.h"
#include "core/db/Schema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

namespace {

// The database opened as the program opens it; null, said on stderr, when it cannot be.
std::unique_ptr<Database> openExisting(const ConnectionTarget& target)
{
    DbError err;
    auto db = Database::open(target, &err);
    if (!db)
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(err.description));
    return db;
}

// Opens the database as the program does at start-up and times its upgrade.
int upgrade(const ConnectionTarget& target)
{
    auto db = openExisting(target);
    if (!db)
        return 1;
    auto before = schema::currentVersion(*db);
    if (!before) {
        std::fprintf(stderr, "cannot read the schema version: %s\n", qPrintable(before.error().description));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    // How often the upgrade tells how far it has come (the count on the splash stands still
    // between two words, while the splash goes on painting): the longest it goes without a word,
    // its first word past the splash's two quiet seconds, and its first count of invoices.
    qint64 told = 0, longest = 0, pastTwoSeconds = -1, firstCount = -1;
    const auto progress = [&](qint64, qint64 total) {
        const qint64 t = timer.elapsed();
        longest = std::max(longest, t - told);
        told = t;
        if (t >= 2000 && pastTwoSeconds < 0)
            pastTwoSeconds = t;
        if (total > 0 && firstCount < 0)
            firstCount = t;
    };
    if (auto s = schema::migrate(*db, progress); !s) {
        std::fprintf(stderr, "upgrade from schema %d failed after %.1f s: %s\n", *before, timer.elapsed() / 1000.0,
                     qPrintable(s.error().description));
        return 1;
    }
    const qint64 took = timer.elapsed();
    longest = std::max(longest, took - told);
    std::printf("upgraded from schema %d to %d in %.1f s; at most %.2f s without a word of how far it had come, "
                "the first past two seconds after %.2f s, the first count of invoices after %.2f s\n",
                *before, schema::latestVersion(), took / 1000.0, longest / 1000.0, pastTwoSeconds / 1000.0,
                firstCount / 1000.0);
    return 0;
}

// Counts which rule of the upgrade's split each invoice of a database at schema 12 falls to, as
// the upgrade reads them, and times the splits alone.
int splitRules(const ConnectionTarget& target)
{
    auto db = openExisting(target);
    if (!db)
        return 1;
    auto codes = db->selectRaw(QStringLiteral("SELECT Name, Value FROM settings WHERE Type = 'Tax_Code' ORDER BY id"));
    auto values = db->selectRaw(QStringLiteral("SELECT Sales_Order_No, Value FROM invoice_items"));
    auto invoices = db->selectRaw(QStringLiteral(
        "SELECT i.Billed, i.Sales_Order_No, o.Tax_Code, o.CarrTax_Code, o.Payment_Type, o.Surcharge_Percent, "
        "o.Carriage_Net, o.Net, o.Tax, o.Carriage_Tax, o.Surcharge FROM invoice i LEFT JOIN sales_order o "
        "ON o.Sales_Order_No = i.Sales_Order_No WHERE i.Billed <> 0"));
    if (!codes || !values || !invoices) {
        std::fprintf(stderr, "cannot read the invoices (is the database at schema 12?)\n");
        return 1;
    }
    QVector<schema::TaxCodeRate> rates;
    for (const auto& c : codes->rows)
        if (const MaybeMoney rate = Money::parse(c.value(1).toString().trimmed(), QLocale::c()))
            rates.append({c.value(0).toString().trimmed(), *rate});
    QHash<qint64, Money> rowsNet;
    for (const auto& v : values->rows) {
        Money& net = rowsNet[v.value(0).toLongLong()];
        net = (MaybeMoney(net) + Money::fromVariant(v.value(1))).value_or(net);
    }
    QVector<schema::EarlierInvoice> earlier;
    for (const auto& r : invoices->rows) {
        const auto m = [&](int i) { return Money::fromVariant(r.value(i)); };
        const auto str = [&](int i) { return r.value(i).toString().trimmed(); };
        earlier.append({m(0), rowsNet.value(r.value(1).toLongLong()), str(2), str(3), str(4), m(5), m(6), m(7), m(8),
                        m(9), m(10)});
    }
    int counts[4] = {};
    QElapsedTimer timer;
    timer.start();
    for (const schema::EarlierInvoice& in : earlier)
        ++counts[int(schema::splitEarlierInvoice(in, rates).rule)];
    std::printf("%lld invoices split in %.2f s: one rate %d, two rates %d, the order's figures %d, the remainder %d\n",
                qint64(earlier.size()), timer.elapsed() / 1000.0, counts[int(schema::SplitRule::OneRate)],
                counts[int(schema::SplitRule::TwoRates)], counts[int(schema::SplitRule::OrderFigures)],
                counts[int(schema::SplitRule::Remainder)]);
    return 0;
}

// The most contacts or purchase orders the generator makes: each is a row held in memory while
// the tables are written.
constexpr int kMostRows = 5000000;

// A count given on the command line: a whole number from 1 to kMostRows; nullopt, said on stderr,
// for anything else.
std::optional<int> countOf(const QCommandLineParser& p, const QString& option)
{
    bool ok = false;
    const qlonglong n = p.value(option).trimmed().toLongLong(&ok);
    if (!ok || n < 1 || n > kMostRows) {
        std::fprintf(stderr, "--%s takes a whole number from 1 to %d, not \"%s\"\n", qPrintable(option), kMostRows,
                     qPrintable(p.value(option)));
        return std::nullopt;
    }
    return int(n);
}

}  // namespace

int main(int argc, char** argv)
{
    sqlvalue::settleLocalTimeZone();
    QCoreApplication app(argc, argv);
    bench::plainNumbers();
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Makes a synthetic Orvanta database for the benchmarks."));
    p.addHelpOption();
    p.addOption({QStringLiteral("db"), QStringLiteral("The database: a file path or a postgresql:// address."), QStringLiteral("target")});
    p.addOption({QStringLiteral("tiny"), QStringLiteral("A few thousand units (for CI).")});
    p.addOption({QStringLiteral("units"), QStringLiteral("Units in all (default 1000000)."), QStringLiteral("n")});
    p.addOption({QStringLiteral("lines"), QStringLiteral("Stock lines (default 100000)."), QStringLiteral("n")});
    p.addOption({QStringLiteral("contacts"), QStringLiteral("Contacts in all (default 20000)."), QStringLiteral("n")});
    p.addOption({QStringLiteral("purchase-orders"),
                  QStringLiteral("Purchase orders in all, each with a line at least (default one for every twenty "
                                 "stock lines, at least ten)."),
                  QStringLiteral("n")});
    p.addOption({QStringLiteral("seed"), QStringLiteral("Random seed."), QStringLiteral("n")});
    p.addOption({QStringLiteral("replace"), QStringLiteral("Replace an existing database file.")});
    p.addOption({QStringLiteral("schema"), QStringLiteral("PostgreSQL: a new schema to make the tables in."), QStringLiteral("name")});
    p.addOption({QStringLiteral("at-version"),
                  QStringLiteral("Make the tables of that earlier schema version only, filled as that version kept them."),
                  QStringLiteral("n")});
    p.addOption({QStringLiteral("upgrade"),
                  QStringLiteral("Bring the existing database to the latest schema and print how long it took.")});
    p.addOption({QStringLiteral("split-rules"),
                  QStringLiteral("Count which rule of the upgrade's split each invoice of a database at schema 12 "
                                 "falls to, and time the splits.")});
    p.process(app);

    auto target = ConnectionTarget::parse(p.value(QStringLiteral("db")));
    if (!target) {
        std::fprintf(stderr, "name the database with --db\n");
        return 2;
    }
    if (p.isSet(QStringLiteral("upgrade")))
        return upgrade(*target);
    if (p.isSet(QStringLiteral("split-rules")))
        return splitRules(*target);
    seed::Scale scale = p.isSet(QStringLiteral("tiny")) ? seed::Scale::tiny() : seed::Scale{};
    if (p.isSet(QStringLiteral("units")))
        scale.units = p.value(QStringLiteral("units")).toInt();
    if (p.isSet(QStringLiteral("lines")))
        scale.stockLines = p.value(QStringLiteral("lines")).toInt();
    for (const auto& [option, count] : {std::pair{QStringLiteral("contacts"), &scale.contacts},
                                         std::pair{QStringLiteral("purchase-orders"), &scale.purchaseOrders}}) {
        if (!p.isSet(option))
            continue;
        const auto n = countOf(p, option);
        if (!n)
            return 2;
        *count = *n;
    }
    if (p.isSet(QStringLiteral("seed")))
        scale.seed = p.value(QStringLiteral("seed")).toUInt();
    if (p.isSet(QStringLiteral("at-version"))) {
        scale.schemaVersion = p.value(QStringLiteral("at-version")).toInt();
        if (scale.schemaVersion < 12 || scale.schemaVersion > schema::latestVersion()) {
            std::fprintf(stderr, "the seed writes schema 12 to %d\n", schema::latestVersion());
            return 2;
        }
    }
    scale.bigLineUnits = std::min(scale.bigLineUnits, scale.units / 2);

    // Makes the tables and fills them; the summary is printed once the database is complete.
    seed::Made made;
    auto fill = [&](Database& db) -> Status {
        const Status s = scale.schemaVersion > 0 ? schema::migrateTo(db, scale.schemaVersion) : schema::migrate(db);
        if (!s)
            return DbError::make(s.error().number, QStringLiteral("cannot create the tables: ") + s.error().description);
        auto m = seed::generate(db, scale, [](const QString& step) {
            std::printf("writing %s\n", qPrintable(step));
            std::fflush(stdout);
        });
        if (!m)
            return m.error();
        made = *m;
        return okStatus();
    };

    if (target->isFile()) {
        // Built aside and renamed when complete, so that a run stopped half-way leaves no file
        // that looks like a finished database.
        auto built = seed::buildFile(target->filePath, p.isSet(QStringLiteral("replace")), fill);
        if (!built) {
            std::fprintf(stderr, "failed: %s\n", qPrintable(built.error().description));
            return 1;
        }
        if (*built == seed::Built::Exists) {
            std::fprintf(stderr, "%s exists (use --replace)\n", qPrintable(target->filePath));
            return 2;
        }
        std::printf("%s\n", qPrintable(made.summary()));
        return 0;
    }

    DbError err;
    if (p.isSet(QStringLiteral("schema"))) {
        auto admin = Database::open(*target, &err);
        if (!admin) {
            std::fprintf(stderr, "cannot open: %s\n", qPrintable(err.description));
            return 1;
        }
        const QString schema = p.value(QStringLiteral("schema"));
        if (!QRegularExpression(QStringLiteral("^[a-z_][a-z0-9_]*$")).match(schema).hasMatch()) {
            std::fprintf(stderr, "not a schema name: %s\n", qPrintable(schema));
            return 2;
        }
        admin->execRaw(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
        if (auto s = admin->execRaw(QStringLiteral("CREATE SCHEMA %1").arg(schema)); !s) {
            std::fprintf(stderr, "cannot make the schema: %s\n", qPrintable(s.error().description));
            return 1;
        }
        target->schemaName = schema;
    }
    auto db = Database::open(*target, &err, true);
    if (!db) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(err.description));
        return 1;
    }
    if (auto s = fill(*db); !s) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(s.error().description));
        return 1;
    }
    std::printf("%s\n", qPrintable(made.summary()));
    return 0;
}
