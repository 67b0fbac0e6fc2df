#include "labels/rules/TableReport.h"

#include "core/Money.h"
#include "core/TextHelpers.h"
#include "core/db/Database.h"
#include "core/db/Schema.h"
#include "core/db/Values.h"

#include <QDate>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimeZone>
#include <limits>
#include <optional>

namespace tablereport {

namespace {

// Columns never offered: a card's number and its security code.
bool secret(const QString& column)
{
    return column.compare(QLatin1String("Card_Details"), Qt::CaseInsensitive) == 0 ||
           column.compare(QLatin1String("Security_Code"), Qt::CaseInsensitive) == 0;
}

// Both engines fold an unquoted name to the one the tables were made with; quoted, the
// lower-case spelling is that name on either.
QString identifier(const QString& name)
{
    QString n = name.toLower();
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

QString offeredSpelling(const QStringList& offered, const QString& column)
{
    for (const QString& c : offered)
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return c;
    return {};
}

DbError mismatch(const QString& value, const QString& what, const QString& column)
{
    const QString shown = value.size() > 40 ? value.left(40) + QStringLiteral("...") : value;
    return DbError::make(13, QStringLiteral("Type mismatch: '%1' is not %2, which %3 holds").arg(shown, what, column),
                         DbError::Kind::Refused);
}

// The value bound for a condition on a column of this kind, checked before any statement runs
// so that both engines answer a value the column cannot hold alike. Without the check
// PostgreSQL refuses the statement while SQLite compares the text with the numbers and finds
// nothing. LIKE compares the column as text, so any kind takes a pattern there.
Result<QVariant> fitted(schema::Kind kind, const QString& op, const QString& column, const QString& value,
                        const QLocale& locale)
{
    if (value.size() > schema::kLongestText)
        return DbError::make(13,
                             QStringLiteral("The value for %1 is %2 characters long; a value is compared with at "
                                            "most %3")
                                 .arg(column)
                                 .arg(value.size())
                                 .arg(schema::kLongestText),
                             DbError::Kind::Refused);
    if (op == QLatin1String("LIKE"))
        return QVariant(value);
    switch (kind) {
    case schema::Kind::AutoNumber:
    case schema::Kind::Number: {
        bool ok = false;
        const qint64 n = value.trimmed().toLongLong(&ok);
        // PostgreSQL's INTEGER, the narrower of the two engines', holds 32 bits.
        if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
            return mismatch(value, QStringLiteral("a whole number"), column);
        return QVariant(n);
    }
    case schema::Kind::Money:
    case schema::Kind::Decimal: {
        MaybeMoney m = Money::parse(value, locale);
        if (!m && locale.decimalPoint() != QLatin1String("."))
            m = Money::parse(value, QLocale::c());
        if (!m)
            return mismatch(value, QStringLiteral("an amount"), column);
        return m->toSql();
    }
    case schema::Kind::Flag:
        if (!text::parseFlag(value))
            return mismatch(value, QStringLiteral("TRUE or FALSE"), column);
        return QVariant(value.trimmed());
    case schema::Kind::Binary:
        return mismatch(value, QStringLiteral("a text"), column);
    case schema::Kind::Text:
    case schema::Kind::DateTime:
        break;
    }
    return QVariant(value);
}

bool amount(schema::Kind kind) { return kind == schema::Kind::Money || kind == schema::Kind::Decimal; }

bool negativeNumber(const QString& s)
{
    static const QRegularExpression number(QStringLiteral(R"(^-\d+(\.\d+)?$)"));
    return number.match(s).hasMatch();
}

// The order in which `locale`'s short date writes day, month and year, as "dMy", "Mdy" or "yMd".
QString fieldOrder(const QLocale& locale)
{
    QString order;
    for (const QChar c : locale.dateFormat(QLocale::ShortFormat))
        if ((c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) && !order.contains(c))
            order += c;
    return order.size() == 3 ? order : QStringLiteral("dMy");
}

int windowedYear(int twoDigits, const QDate& today)
{
    const int first = today.year() - 80;
    return first + ((twoDigits - first) % 100 + 100) % 100;
}

// A date written in digits. The parts are taken apart by hand rather than by a date format:
// a format's "yy" puts every two-digit year into the 1900s and refuses four digits, and it
// refuses 29.02.00 before the window could make it 2000.
QDate numericDate(const QString& v, const QLocale& locale, const QDate& today)
{
    static const QRegularExpression parts(QStringLiteral(R"(^(\d+)[\s./-]+(\d+)[\s./-]+(\d+)\.?$)"));
    const QRegularExpressionMatch m = parts.match(v);
    if (!m.hasMatch())
        return {};
    // Four digits first are a year in any locale: yyyy-MM-dd.
    const QString order = m.capturedLength(1) == 4 ? QStringLiteral("yMd") : fieldOrder(locale);
    int day = 0;
    int month = 0;
    int year = 0;
    for (int i = 0; i < 3; ++i) {
        const QString part = m.captured(i + 1);
        if (order[i] == QLatin1Char('y')) {
            if (part.size() == 4)
                year = part.toInt();
            else if (part.size() == 2)
                year = windowedYear(part.toInt(), today);
            else
                return {};
        } else if (part.size() > 2) {
            return {};
        } else {
            (order[i] == QLatin1Char('d') ? day : month) = part.toInt();
        }
    }
    return QDate(year, month, day);  // null for a day the month does not have
}

// A moment as the user's short date, with the time of day unless it is midnight (the form the
// printed documents give a date).
QString dateText(const QDateTime& at, const QLocale& locale)
{
    QString out = locale.toString(at.date(), QLocale::ShortFormat);
    if (at.time() != QTime(0, 0))
        out += QLatin1Char(' ') + at.time().toString(QStringLiteral("HH:mm:ss"));
    return out;
}

// An amount as the engines give it (decimal text, a whole number or a real); nullopt for a text
// that is no number, which the file then shows as it is stored.
MaybeMoney storedAmount(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return Money::parse(v.toString(), QLocale::c());
    return Money::fromVariant(v);
}

}  // namespace

const QVector<Table>& tables()
{
    static const QVector<Table> list = {
        {QStringLiteral("STOCK_BATCH"), QStringLiteral("stock_batch")},
        {QStringLiteral("STOCK_ITEMS"), QStringLiteral("stock_items")},
        {QStringLiteral("RELEASED_ITEMS"), QStringLiteral("released_items")},
        {QStringLiteral("CONTACTS"), QStringLiteral("contacts")},
        {QStringLiteral("SALES_ORDER"), QStringLiteral("sales_order")},
        {QStringLiteral("INVOICE_ITEMS"), QStringLiteral("invoice_items")},
        {QStringLiteral("INVOICE"), QStringLiteral("invoice")},
        {QStringLiteral("CREDITS"), QStringLiteral("credits")},
        {QStringLiteral("RETURNS"), QStringLiteral("return_s")},
        {QStringLiteral("PURCHASE_ORDER"), QStringLiteral("purchase_order")},
        {QStringLiteral("PURCHASE_ORDER_ITEMS"), QStringLiteral("purchase_order_items")}};
    return list;
}

const Table* table(const QString& caption)
{
    const QString c = caption.trimmed().toUpper();
    for (const Table& t : tables())
        if (t.caption == c)
            return &t;
    return nullptr;
}

const QStringList& operators()
{
    static const QStringList ops = {QStringLiteral("LIKE"), QStringLiteral("="), QStringLiteral("<"),
                                    QStringLiteral(">"), QStringLiteral("<>")};
    return ops;
}

Result<QStringList> columns(Database& db, const QString& caption)
{
    const Table* t = table(caption);
    if (!t)
        return DbError::make(0, QStringLiteral("There is no table %1 to report on.").arg(caption), DbError::Kind::Refused);
    // No row is read: the statement only tells the table's columns.
    auto r = db.selectRaw(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(identifier(t->name)));
    if (!r)
        return r.error();
    QStringList names;
    for (const QString& c : r->columns)
        if (!secret(c))
            names << c;
    return names;
}

std::optional<sqlvalue::WallClock> readDate(const QString& value, const QLocale& locale, const QDate& today)
{
    static const QRegularExpression timeOfDay(QStringLiteral(R"(\s+(\d{1,2}):(\d{2})(?::(\d{2}))?$)"));
    QString v = value.trimmed();
    QTime time(0, 0);
    if (const QRegularExpressionMatch m = timeOfDay.match(v); m.hasMatch()) {
        time = QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!time.isValid())
            return std::nullopt;
        v.truncate(m.capturedStart());
    }
    QDate date = numericDate(v, locale, today);
    if (!date.isValid() && locale.dateFormat(QLocale::ShortFormat).contains(QLatin1String("MMM")))
        date = locale.toDate(v, QLocale::ShortFormat);
    if (!date.isValid())
        return std::nullopt;
    return sqlvalue::WallClock{date, time.msecsSinceStartOfDay()};
}

Query build(const Database& db, const QString& caption, const QStringList& offered, const QStringList& ticked,
            const QVector<Condition>& conditions, const QLocale& locale, const QDate& today)
{
    Query q;
    const Table* t = table(caption);
    if (!t || conditions.isEmpty() || conditions.last().column.isEmpty() || conditions.last().op.isEmpty()) {
        q.silent = true;
        return q;
    }
    QStringList select;
    for (const QString& c : ticked) {
        const QString known = offeredSpelling(offered, c);
        if (known.isEmpty()) {
            q.refusal = QStringLiteral("The column %1 is not one of the table %2.").arg(c, t->caption);
            return q;
        }
        select << identifier(known);
    }
    if (select.isEmpty()) {
        q.refusal = QStringLiteral("No items selected for export");
        return q;
    }
    QStringList where;
    DbError misfit;  // of the first row whose value its column cannot hold
    for (const Condition& c : conditions) {
        if (c.column.isEmpty() || c.op.isEmpty())
            continue;
        const QString known = offeredSpelling(offered, c.column);
        if (known.isEmpty()) {
            q.refusal = QStringLiteral("The column %1 is not one of the table %2.").arg(c.column, t->caption);
            return q;
        }
        if (!operators().contains(c.op)) {
            q.refusal = QStringLiteral("'%1' is not an operator a condition can use.").arg(c.op);
            return q;
        }
        QString value = c.value;
        value.replace(QLatin1Char('*'), QLatin1Char('%'));
        const schema::Kind kind = schema::kindOf(t->name, known);
        const bool dated = known.contains(QLatin1String("Date"))
            || (kind == schema::Kind::DateTime && c.op != QLatin1String("LIKE"));
        if (dated) {
            const std::optional<sqlvalue::WallClock> at = readDate(value, locale, today);
            if (!at) {
                q.refusal = QStringLiteral("'%1' is not a date. Please enter a date for %2.").arg(c.value, known);
                return q;
            }
            // Bound as a moment (midnight when no time was given), the form the column holds, so
            // that SQLite, which compares the stored text, finds what PostgreSQL finds. Without a
            // zone: the digits are the ones meant, even in the hour the clocks skip in spring.
            q.params << QDateTime(at->date, QTime::fromMSecsSinceStartOfDay(at->msecs), QTimeZone::utc());
        } else {
            if (value.isEmpty()) {
                q.refusal = QStringLiteral("Empty condition field may return incorrect results.\r\n"
                                           "Use * symbol for wildcard characters");
                return q;
            }
            auto bound = fitted(kind, c.op, known, value, locale);
            if (!bound) {
                // Its error box closes the window, so a later row's message, which leaves the
                // window open for both to be mended, is said first.
                if (!misfit)
                    misfit = bound.error();
                continue;
            }
            if (c.op == QLatin1String("LIKE") && amount(kind))
                q.params << Dialect::amountTextParams(locale);
            q.params << *bound;
        }
        // LIKE takes any column, as text, without regard to case as elsewhere. PostgreSQL would
        // take a backslash as an escape, which SQLite's LIKE has none of: both take it as it is.
        // An amount is matched as the file writes it in the user's locale ("500,00" in German),
        // which both engines write alike; their own text of it differs ("500" and "500.0000").
        if (c.op == QLatin1String("LIKE"))
            where << QStringLiteral("(%1 %2)")
                         .arg(amount(kind) ? db.dialect().amountText(identifier(known), kind == schema::Kind::Money)
                                           : QStringLiteral("CAST(%1 AS TEXT)").arg(identifier(known)),
                              db.dialect().isPostgres() ? QStringLiteral("ILIKE ? ESCAPE ''") : QStringLiteral("LIKE ?"));
        else
            where << QStringLiteral("(%1 %2 ?)").arg(identifier(known), c.op);
    }
    if (misfit) {
        q.misfit = misfit;
        return q;
    }
    q.sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                .arg(select.join(QLatin1String(", ")), identifier(t->name), where.join(QLatin1String(" AND ")));
    return q;
}

QString csvText(const QVariant& v, schema::Kind kind, const QLocale& locale)
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("(empty)");
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
        return dateText(v.toDateTime(), locale);
    switch (kind) {
    case schema::Kind::Money:
    case schema::Kind::Decimal:
        if (const MaybeMoney m = storedAmount(v))
            return numbox::text(*m, kind == schema::Kind::Money ? numbox::Form::TwoPlaces : numbox::Form::Plain,
                                locale);
        break;
    case schema::Kind::Flag:
        if (const std::optional<bool> on = text::parseFlag(v))
            return text::flag(*on);
        break;
    case schema::Kind::DateTime:
        if (const QDateTime at = sqlvalue::toDateTime(v); at.isValid())
            return dateText(at, locale);
        break;
    default:
        break;
    }
    const QString s = v.toString().trimmed();
    // A stored text is guarded as the stock list guards it, so that opening the report never
    // runs a formula someone typed into a record. A negative number stays a number.
    if (v.typeId() == QMetaType::QString && !negativeNumber(s))
        return text::guardFormula(s);
    return s;
}

QByteArray csvLine(const QStringList& fields)
{
    QStringList quoted;
    for (const QString& f : fields)
        quoted << text::csvQuoted(f);
    return (quoted.join(QLatin1Char(',')) + QLatin1String("\r\n")).toUtf8();
}

QString proposedFileName(const QString& caption, const QDateTime& now)
{
    return QStringLiteral("Report_%1_%2.csv").arg(caption, now.toString(QStringLiteral("ddMMyy_HH_mm")));
}

Status writeCsv(const RowSet& rows, const QString& caption, const QStringList& columns, const QString& path,
                const QLocale& locale)
{
    const Table* t = table(caption);
    QVector<schema::Kind> kinds;
    for (const QString& c : columns)
        kinds << (t ? schema::kindOf(t->name, c) : schema::Kind::Text);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return DbError::make(0, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    file.write(csvLine(columns));
    for (int r = 0; r < rows.size(); ++r) {
        QStringList fields;
        for (int c = 0; c < columns.size(); ++c)
            fields << csvText(rows.value(r, columns[c]), kinds[c], locale);
        file.write(csvLine(fields));
    }
    if (!file.commit())
        return DbError::make(0, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return okStatus();
}

}  // namespace tablereport
