#include "labels/rules/TableReport.h"

#include "core/db/Database.h"

#include <QDate>
#include <QSaveFile>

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

QDate readDate(const QString& value, const QLocale& locale)
{
    const QString v = value.trimmed();
    for (const QString& format : {locale.dateFormat(QLocale::ShortFormat), QStringLiteral("dd/MM/yyyy"),
                                  QStringLiteral("yyyy-MM-dd")}) {
        QDate d = QDate::fromString(v, format);
        if (d.isValid())
            return d;
    }
    return {};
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

Query build(const Database& db, const QString& caption, const QStringList& offered, const QStringList& ticked,
            const QVector<Condition>& conditions, const QLocale& locale)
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
        if (known.contains(QLatin1String("Date"))) {
            const QDate d = readDate(value, locale);
            if (!d.isValid()) {
                q.refusal = QStringLiteral("'%1' is not a date. Please enter a date for %2.").arg(c.value, known);
                return q;
            }
            q.params << d.toString(Qt::ISODate);
        } else {
            if (value.isEmpty()) {
                q.refusal = QStringLiteral("Empty condition field may return incorrect results.\r\n"
                                           "Use * symbol for wildcard characters");
                return q;
            }
            q.params << value;
        }
        if (c.op == QLatin1String("LIKE"))  // any column, as text; letter case ignored as elsewhere
            where << QStringLiteral("(CAST(%1 AS TEXT) %2 ?)")
                         .arg(identifier(known), db.dialect().isPostgres() ? QStringLiteral("ILIKE") : c.op);
        else
            where << QStringLiteral("(%1 %2 ?)").arg(identifier(known), c.op);
    }
    q.sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                .arg(select.join(QLatin1String(", ")), identifier(t->name), where.join(QLatin1String(" AND ")));
    return q;
}

QString csvText(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("(empty)");
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.date().toString(Qt::ISODate)
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v.toString().trimmed();
}

QByteArray csvLine(const QStringList& fields)
{
    QStringList quoted;
    for (QString f : fields) {
        f.replace(QLatin1Char('"'), QLatin1String("\"\""));
        quoted << QLatin1Char('"') + f + QLatin1Char('"');
    }
    return (quoted.join(QLatin1Char(',')) + QLatin1String("\r\n")).toUtf8();
}

QString proposedFileName(const QString& caption, const QDateTime& now)
{
    return QStringLiteral("Report_%1_%2.csv").arg(caption, now.toString(QStringLiteral("ddMMyy_HH_mm")));
}

Status writeCsv(const RowSet& rows, const QStringList& columns, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return DbError::make(0, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    file.write(csvLine(columns));
    for (int r = 0; r < rows.size(); ++r) {
        QStringList fields;
        for (const QString& c : columns)
            fields << csvText(rows.value(r, c));
        file.write(csvLine(fields));
    }
    if (!file.commit())
        return DbError::make(0, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return okStatus();
}

}  // namespace tablereport
