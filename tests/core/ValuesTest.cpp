/*
 * Checks that values make the trip through the database in one fixed form, whichever engine runs
 * the test. Two parameterized suites insert one bound value and read it back, one through a plain
 * select, the other through a cursor's typed cell and then a RowTable, which must agree with the
 * select. The tests of kept contacts look at texts that share memory, up to changing copies after
 * the list is gone. The last two turn to the conversions in sqlvalue, the local zone and the
 * parsing of stored dates, and need no database.
 */
#include "core/Money.h"
#include "core/db/Database.h"
#include "core/db/RowTable.h"
#include "core/KeptLists.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <QTimeZone>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>

// A value bound into a column of each kind comes back in one form on both engines.
struct ValueCase {
    const char* name;
    const char* table;
    const char* key;
    const char* column;
    // An invalid QVariant is bound as Null and, as the expected value, means that a Null comes
    // back.
    QVariant bound;
    QVariant expected;  // its type matters as much as its value
};

class ValueTable : public testing::TestWithParam<ValueCase> {};

TEST_P(ValueTable, ReadsBackInTheFormOfTheTable)
{
    const ValueCase& c = GetParam();
    TestDatabase t;
    // Identifiers from the fixed cases below; the value is bound.
    auto key = t->selectRaw(QStringLiteral("INSERT INTO %1 (%2) VALUES (?) RETURNING %3")
                                .arg(QLatin1String(c.table), QLatin1String(c.column), QLatin1String(c.key)),
                            {c.bound});
    ASSERT_TRUE(key.ok()) << key.error().description.toStdString();
    auto r = t->selectRaw(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                              .arg(QLatin1String(c.column), QLatin1String(c.table), QLatin1String(c.key)),
                          {key->rows[0][0]});
    ASSERT_TRUE(r.ok()) << r.error().description.toStdString();
    const QVariant got = r->rows[0][0];
    // The type is compared on its own because QVariant's equality converts between numeric types:
    // an int 7 equals a qint64 7, so the next check alone would let the wrong one pass.
    EXPECT_EQ(got.metaType(), c.expected.metaType()) << got.typeName() << " for " << c.expected.typeName();
    EXPECT_EQ(got, c.expected);
    // Equal QDateTimes name the same moment, whatever their time spec. A value handed back in UTC
    // could therefore pass the check above, so local time is asked for separately.
    if (got.typeId() == QMetaType::QDateTime) {
        EXPECT_EQ(got.toDateTime().timeSpec(), Qt::LocalTime);
    }
}

static const QDateTime kWhen(QDate(2026, 3, 4), QTime(14, 5, 9));

// Money is counted in ten-thousandths: 12345 units come back as the text 1.2345, and a whole 5 as
// 5.0000, with all four places. A zero character is dropped from a text, so AB, zero, CD reads
// ABCD. A UTC time of 14:05:09 comes back as 14:05:09 local, keeping its digits rather than its
// moment. The byte array gives its length of 6 because its first byte is zero and would end a C
// string at once.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ValueTable,
    testing::Values(
        ValueCase{"WholeNumber", "stock_batch", "id", "Quantity_available", QVariant(int(7)), QVariant(qint64(7))},
        ValueCase{"WholeNumberFromText", "stock_batch", "id", "Reorder_Level", QVariant(QStringLiteral("12")),
                  QVariant(qint64(12))},
        ValueCase{"MoneyValue", "stock_batch", "id", "Cost_Price", QVariant::fromValue(*Money::fromUnits(12345)),
                  QVariant(QStringLiteral("1.2345"))},
        ValueCase{"MoneyText", "stock_batch", "id", "Cost_Price", Money::fromUnits(125000)->toSql(),
                  QVariant(QStringLiteral("12.5000"))},
        ValueCase{"MoneyWhole", "stock_batch", "id", "Sales_Price", QVariant(qint64(5)), QVariant(QStringLiteral("5.0000"))},
        ValueCase{"MoneyNegative", "stock_batch", "id", "Sales_Price", QVariant(-0.13), QVariant(QStringLiteral("-0.1300"))},
        ValueCase{"MoneyZero", "stock_batch", "id", "Sales_Price", QVariant(0), QVariant(QStringLiteral("0.0000"))},
        ValueCase{"Flag", "stock_batch", "id", "Multi_Item", QVariant(true), QVariant(QStringLiteral("TRUE"))},
        ValueCase{"Text", "stock_batch", "id", "Model_Name", QVariant(QStringLiteral("Ünïcode 'quoted' ?")),
                  QVariant(QStringLiteral("Ünïcode 'quoted' ?"))},
        ValueCase{"TextWithANulCharacter", "stock_batch", "id", "Model_Name",
                  QVariant(QStringLiteral("AB") + QChar(0) + QStringLiteral("CD \u03A9")),
                  QVariant(QStringLiteral("ABCD \u03A9"))},
        // A mark in front is no byte-order mark of the whole answer, but a character of the text.
        ValueCase{"TextWithAByteOrderMarkInFront", "stock_items", "id", "Barcode_No",
                  QVariant(QStringLiteral("\uFEFFLAP-0001")), QVariant(QStringLiteral("\uFEFFLAP-0001"))},
        ValueCase{"TextOfAByteOrderMarkAlone", "stock_items", "id", "Barcode_No", QVariant(QStringLiteral("\uFEFF")),
                  QVariant(QStringLiteral("\uFEFF"))},
        ValueCase{"TextWithMarksThatShowAsNothing", "stock_items", "id", "Barcode_No",
                  QVariant(QStringLiteral("\u200B\u200C\u200DLAP-0001\u2060\uFEFF")),
                  QVariant(QStringLiteral("\u200B\u200C\u200DLAP-0001\u2060\uFEFF"))},
        ValueCase{"EmptyTextIsNoNull", "stock_batch", "id", "Model_Name", QVariant(QStringLiteral("")),
                  QVariant(QStringLiteral(""))},
        ValueCase{"Null", "stock_batch", "id", "Model_Name", QVariant(), QVariant()},
        ValueCase{"DateAndTime", "stock_items", "id", "Entry_Date", QVariant(kWhen), QVariant(kWhen)},
        ValueCase{"DateAlone", "stock_items", "id", "Entry_Date", QVariant(QDate(2026, 3, 4)),
                  QVariant(QDateTime(QDate(2026, 3, 4), QTime(0, 0)))},
        ValueCase{"DateInUtcKeepsItsDigits", "stock_items", "id", "Entry_Date",
                  QVariant(QDateTime(QDate(2026, 3, 4), QTime(14, 5, 9), Qt::UTC)), QVariant(kWhen)},
        ValueCase{"Bytes", "company_details", "id", "Logo", QVariant(QByteArray("\x00\x01\xff'\\x", 6)),
                  QVariant(QByteArray("\x00\x01\xff'\\x", 6))}),
    [](const testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

const NamedQuery kEntryDates{"ValuesTest", "entry dates", "SELECT Entry_Date FROM stock_items"};

// A reader hands a date and time over in the form it is stored in, whatever the engine.
TEST(ValueTable, CursorTextOfADateIsItsStoredForm)
{
    TestDatabase t;
    ASSERT_TRUE(t->selectRaw(QStringLiteral("INSERT INTO stock_items (Entry_Date, Unit_Price) VALUES (?, ?)"),
                             {kWhen, QVariant()})
                    .ok());
    auto c = t->cursor(kEntryDates);
    ASSERT_TRUE(c.ok()) << c.error().description.toStdString();
    ASSERT_TRUE(c->next());
    EXPECT_EQ(c->text(0), QStringLiteral("2026-03-04 14:05:09"));
}

// A cell read as what its column holds, for the lists' tables: each kind of column, Null
// among them, gives the same on both engines, and the table keeps what a select gives.
struct TypedCase {
    const char* name;
    const char* table;
    const char* column;
    QVariant bound;
    // Picks which of the fields below is compared. The others keep their defaults, which is why a
    // Null case can stop here.
    TypedCell::Kind kind;
    qint64 number = 0;      // a whole number, or an amount in ten-thousandths
    QDateTime when = {};    // a date and time, by its digits
    QString text = {};
};

class TypedRead : public testing::TestWithParam<TypedCase> {};

// The one cell is read three ways: as a typed cell from a cursor, as a QVariant from a select, and
// out of a RowTable filled by a second cursor. The first is held against the case, the last two
// against each other.
TEST_P(TypedRead, GivesEachColumnAsWhatItHolds)
{
    const TypedCase& c = GetParam();
    TestDatabase t;
    // Identifiers from the fixed cases below; the value is bound.
    auto key = t->selectRaw(QStringLiteral("INSERT INTO %1 (%2) VALUES (?) RETURNING id")
                                .arg(QLatin1String(c.table), QLatin1String(c.column)),
                            {c.bound});
    ASSERT_TRUE(key.ok()) << key.error().description.toStdString();
    const QVariantList id{key->rows[0][0]};
    const NamedQuery q{"ValuesTest", "typed read",
                       QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(QLatin1String(c.column), QLatin1String(c.table))};
    auto cursor = t->cursor(q, id);
    ASSERT_TRUE(cursor.ok()) << cursor.error().description.toStdString();
    ASSERT_TRUE(cursor->next());
    const TypedCell got = cursor->cell(0);
    EXPECT_EQ(int(got.kind), int(c.kind));
    switch (c.kind) {
    case TypedCell::Kind::Whole:
    case TypedCell::Kind::Amount:
        // Both kinds share one integer field and only the kind gives its scale: 7 is a whole
        // seven, whereas 125000 as an amount is 12.5.
        EXPECT_EQ(got.number, c.number);
        break;
    case TypedCell::Kind::DateTime:
        EXPECT_EQ(got.clock.toDateTime(), c.when);
        break;
    case TypedCell::Kind::Text:
        // The length comes from the cell, not from a closing zero. Comparing the UTF-8 bytes as
        // well as the decoded text catches a character that is lost in only one of the two.
        EXPECT_EQ(QByteArray(got.utf8, got.size), c.text.toUtf8());
        EXPECT_EQ(cursor->text(0), c.text);
        break;
    case TypedCell::Kind::Other:
        EXPECT_EQ(got.other, cursor->value(0));
        break;
    case TypedCell::Kind::Null:
        break;
    }
    EXPECT_FALSE(cursor->next());

    // What a list's table holds of it is what a select gives, kind and all.
    auto want = t->select(q, id);
    auto table = RowTable::read(t->cursor(q, id));
    ASSERT_TRUE(want.ok() && table.ok());
    ASSERT_EQ(table->size(), 1);
    const QVariant w = want->rows[0][0];
    EXPECT_EQ(table->value(0, 0).metaType(), w.metaType());
    EXPECT_EQ(table->value(0, 0), w);
    // A null QVariant turns into an empty string, so for a Null cell text() has to be empty while
    // value() above stays null.
    EXPECT_EQ(table->text(0, 0), w.toString());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TypedRead,
    testing::Values(
        TypedCase{"WholeNumber", "stock_batch", "Quantity_available", QVariant(7), TypedCell::Kind::Whole, 7},
        TypedCase{"NegativeWholeNumber", "stock_batch", "Quantity_available", QVariant(-42), TypedCell::Kind::Whole, -42},
        TypedCase{"WholeNumberNull", "stock_batch", "Quantity_available", QVariant(), TypedCell::Kind::Null},
        TypedCase{"Amount", "stock_batch", "Cost_Price", Money::fromUnits(125000)->toSql(), TypedCell::Kind::Amount,
                  125000},
        TypedCase{"AmountSmallestPart", "stock_batch", "Cost_Price", QVariant::fromValue(*Money::fromUnits(1)),
                  TypedCell::Kind::Amount, 1},
        TypedCase{"AmountWhole", "stock_batch", "Sales_Price", QVariant(qint64(5)), TypedCell::Kind::Amount, 50000},
        TypedCase{"AmountNegative", "stock_batch", "Sales_Price", QVariant(-0.13), TypedCell::Kind::Amount, -1300},
        TypedCase{"AmountZero", "stock_batch", "Sales_Price", QVariant(0), TypedCell::Kind::Amount, 0},
        TypedCase{"AmountLarge", "stock_batch", "Sales_Price", QVariant(QStringLiteral("98765432109.8765")),
                  TypedCell::Kind::Amount, 987654321098765LL},
        TypedCase{"AmountNull", "stock_batch", "Sales_Price", QVariant(), TypedCell::Kind::Null},
        TypedCase{"DateAndTime", "stock_items", "Entry_Date", QVariant(kWhen), TypedCell::Kind::DateTime, 0, kWhen},
        TypedCase{"DateAlone", "stock_items", "Entry_Date", QVariant(QDate(2024, 2, 29)), TypedCell::Kind::DateTime, 0,
                  QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        TypedCase{"DateNull", "stock_items", "Entry_Date", QVariant(), TypedCell::Kind::Null},
        TypedCase{"Text", "stock_batch", "Model_Name", QVariant(QStringLiteral("LAPTOP 15\"")), TypedCell::Kind::Text, 0,
                  {}, QStringLiteral("LAPTOP 15\"")},
        TypedCase{"TextBeyondAscii", "stock_batch", "Model_Name", QVariant(QStringLiteral("Ünïcode \U0001F600")),
                  TypedCell::Kind::Text, 0, {}, QStringLiteral("Ünïcode \U0001F600")},
        TypedCase{"TextWithAByteOrderMarkInFront", "stock_items", "Barcode_No",
                  QVariant(QStringLiteral("\uFEFFLAP-0001")), TypedCell::Kind::Text, 0, {},
                  QStringLiteral("\uFEFFLAP-0001")},
        TypedCase{"TextEmpty", "stock_batch", "Model_Name", QVariant(QStringLiteral("")), TypedCell::Kind::Text, 0, {},
                  QStringLiteral("")},
        TypedCase{"TextNull", "stock_batch", "Model_Name", QVariant(), TypedCell::Kind::Null},
        TypedCase{"Bytes", "company_details", "Logo", QVariant(QByteArray("\x00\x01\xff", 3)), TypedCell::Kind::Other}),
    [](const testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.name); });

// The kept contacts are read through a reader of their own, which shares a column's texts: a
// name or town written with a byte-order mark in front reads back with it, as a select gives it.
TEST(KeptContactsRead, KeepAByteOrderMarkInFrontOfATextAsItWasWritten)
{
    TestDatabase t;
    Rows rows(t.db());
    const QString marked = QStringLiteral("\uFEFFAcme \u00C4rger");
    rows.contact(QStringLiteral("ACME01"), QStringLiteral("Customer"),
                 {{QStringLiteral("Account_Name"), marked}, {QStringLiteral("Town"), QStringLiteral("\uFEFF")}});
    auto all = kept::readAllContacts(t.db(), 1);
    ASSERT_TRUE(all.ok());
    ASSERT_EQ(all->size(), 1);
    EXPECT_EQ(all->at(0).accountName, marked);
    // The mark is not white space, so trimming must leave a town that consists of it alone.
    EXPECT_EQ(all->at(0).town, QStringLiteral("\uFEFF"));
}

// Past the first few hundred contacts a contact's own texts share one block of memory: each
// still reads as written (trimmed), and each changes alone, however the others have gone.
TEST(KeptContactsRead, EachTextOfALongListReadsAsWrittenAndChangesAlone)
{
    TestDatabase t;
    Rows rows(t.db());
    constexpr int kContacts = 400;
    auto nameOf = [](int i) { return QStringLiteral("Name %1").arg(i); };
    // The number is padded to four digits so that the account numbers sort as text in the order of
    // i: 7 gives N0007, which comes before N0010. Names carry blanks to be trimmed, every third
    // street goes beyond ASCII, and towns are empty or a single blank.
    for (int i = 0; i < kContacts; ++i)
        rows.contact(QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Customer"),
                     {{QStringLiteral("Account_Name"), QStringLiteral("  ") + nameOf(i) + QStringLiteral(" ")},
                      {QStringLiteral("Street"), i % 3 == 0 ? QStringLiteral("\u00C4u\u00DFere %1").arg(i)
                                                            : QStringLiteral("%1 High St").arg(i)},
                      {QStringLiteral("Town"), i % 5 == 0 ? QStringLiteral("") : QStringLiteral(" ")},
                      {QStringLiteral("Email"), QStringLiteral("c%1@example.com").arg(i)}});
    auto all = kept::readAllContacts(t.db(), 0);
    ASSERT_TRUE(all.ok());
    ASSERT_EQ(all->size(), kContacts);
    for (int i = 0; i < kContacts; ++i) {
        const ContactRow& c = all->at(i);
        // Row i is taken to be contact i, so a list in another order stops the test here instead
        // of failing on each field that follows.
        ASSERT_EQ(c.accountNo, QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')));
        EXPECT_EQ(c.accountName, nameOf(i));
        EXPECT_EQ(c.street, i % 3 == 0 ? QStringLiteral("\u00C4u\u00DFere %1").arg(i) : QStringLiteral("%1 High St").arg(i));
        EXPECT_TRUE(c.town.isEmpty()) << i;
        EXPECT_EQ(c.email, QStringLiteral("c%1@example.com").arg(i));
        // Looks one place past the last character, because code that takes utf16() as a terminated
        // string would otherwise run on into whatever follows in the block.
        EXPECT_EQ(c.email.utf16()[c.email.size()], 0) << "a text ends in its zero";
    }
    // Copying a row and then clearing the list leaves the copies as the holders of those texts, so
    // whatever memory they share has to outlive the list.
    ContactRow last = all->at(kContacts - 1);
    all->clear();
    ContactRow kept = last;
    // The two copies share their texts until one is written to. The append must give last a name
    // of its own and leave the one in kept as it was.
    last.accountName.append(QStringLiteral(" and a long tail written after it"));
    EXPECT_EQ(last.accountName, nameOf(kContacts - 1) + QStringLiteral(" and a long tail written after it"));
    EXPECT_EQ(kept.accountName, nameOf(kContacts - 1));
    EXPECT_EQ(kept.accountNo, last.accountNo);
    EXPECT_EQ(last.email, QStringLiteral("c%1@example.com").arg(kContacts - 1));
    // The last text left of a contact grows where its neighbours were.
    QString alone = kept.accountNo;
    last = ContactRow{};
    kept = ContactRow{};
    alone.append(QStringLiteral("-0123456789-0123456789-0123456789"));
    alone.prepend(QLatin1Char('#'));
    EXPECT_EQ(alone, QStringLiteral("#N0399-0123456789-0123456789-0123456789"));
}

// Settling the zone names the file the C library would read anyway: every date converts as before.
TEST(LocalTimeZone, SettlingKeepsTheSystemZoneAndLeavesAChosenOneAlone)
{
    const QByteArray saved = qgetenv("TZ");
    // Asked separately because qgetenv() gives empty bytes both for an unset TZ and for an empty
    // one, and the two are restored differently.
    const bool wasSet = qEnvironmentVariableIsSet("TZ");
    const QDateTime summer(QDate(2026, 7, 1), QTime(12, 0));

    ::unsetenv("TZ");
    ::tzset();
    const QByteArray systemZone = QTimeZone::systemTimeZoneId();
    // A new QDateTime is built for each check, so that its offset is worked out under the zone in
    // force at that point.
    const int offset = QDateTime(summer.date(), summer.time()).offsetFromUtc();
    sqlvalue::settleLocalTimeZone();
    // The colon in front makes glibc read the rest as the path of a zone file.
    EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    EXPECT_EQ(QTimeZone::systemTimeZoneId(), systemZone);
    EXPECT_EQ(QDateTime(summer.date(), summer.time()).offsetFromUtc(), offset);

    ::setenv("TZ", "Europe/London", 1);
    ::tzset();
    sqlvalue::settleLocalTimeZone();
    EXPECT_EQ(qgetenv("TZ"), QByteArray("Europe/London"));

    // The environment belongs to the whole process, so later tests would run in the London zone
    // without this. The checks above are EXPECTs, which do not return early, so a failed one still
    // gets here.
    if (wasSet)
        ::setenv("TZ", saved.constData(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

// The stored date's digits are checked and counted by hand: every day of two centuries and the
// texts that are no date must read as QDate's own calendar has them.
TEST(WallClock, ReadsEveryDayAsTheCalendarDoesAndRefusesWhatIsNoDate)
{
    // The range takes in three century years: 1900 and 2100 have no 29 February, 2000 has one.
    for (QDate d(1899, 12, 1); d <= QDate(2101, 1, 31); d = d.addDays(1)) {
        const QByteArray text = d.toString(QStringLiteral("yyyy-MM-dd 13:45:07")).toLatin1();
        const auto w = sqlvalue::parseWallClock(text.constData(), text.size());
        ASSERT_TRUE(w) << text.constData();
        ASSERT_EQ(w->date, d) << text.constData();
        // 13:45:07 is 49507 seconds into the day, so 49507000 milliseconds are expected.
        ASSERT_EQ(w->msecs, ((13 * 60 + 45) * 60 + 7) * 1000);
    }
    // Each text breaks one rule: a 29 February outside a leap year, a zero year, month or day, a
    // number past its end, a wrong separator, a missing digit or another order of the parts. The
    // hour 24 and the second 60 are refused too.
    for (const char* bad : {"1900-02-29", "2023-02-29", "0000-01-01", "2024-13-01", "2024-00-10", "2024-04-31",
                            "2024-01-00", "2024-01-01 24:00:00", "2024-01-01 10:60:00", "2024-01-01 10:00:60",
                            "2024/01/01", "2024-01-1", "24-01-2024"}) {
        EXPECT_FALSE(sqlvalue::parseWallClock(bad, qsizetype(std::strlen(bad)))) << bad;
    }
    // A date without a time is accepted: the length of 10 ends right after the day.
    const auto leap = sqlvalue::parseWallClock("2000-02-29", 10);
    ASSERT_TRUE(leap);
    EXPECT_EQ(leap->date, QDate(2000, 2, 29));
}
