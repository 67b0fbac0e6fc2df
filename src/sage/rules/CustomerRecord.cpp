/*
 * Builds comma-separated customer records from contacts rows. customerRecordFields makes the
 * fields from a column reader and a style, and customerRecord joins them; customerExport and
 * exportContactsLines feed it rows that rowMap and columnsOf have turned into readers. The join
 * adds no escaping, so values must be free of commas and line breaks before they reach it. When a
 * query fails, both exports return its error in place of the lines.
 */
#include "sage/rules/CustomerRecord.h"

#include "contacts/rules/ContactFields.h"
#include "core/Money.h"
#include "core/TextHelpers.h"
#include "contacts/rules/ContactQueries.h"
#include "core/db/Database.h"

namespace sage {

namespace {

// The order matters: it decides which customers are exported before a nameless one ends the list.
const NamedQuery CustomerContacts{"CustomerCmd", "customer export",
                                  "SELECT * FROM contacts WHERE Status = 'Customer' ORDER BY Account_No"};

// Commas and line breaks removed.
QString mended(const QString& s)
{
    // Characters are dropped with nothing put in their place: "A,B" becomes "AB".
    QString out;
    out.reserve(s.size());
    for (const QChar c : s)
        if (c != QLatin1Char(',') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            out += c;
    return out;
}

}  // namespace

// The values stand in the order of RecordStyle's members: quote, stripCommas, doubleApostrophes,
// nominal.
RecordStyle customerExportStyle() { return {QLatin1Char('\''), true, true, QStringLiteral("0020")}; }
RecordStyle exportContactsStyle() { return {QLatin1Char('"'), false, false, QStringLiteral("0020")}; }
RecordStyle uploadStyle() { return {QLatin1Char('\''), false, false, QStringLiteral("4000")}; }

QStringList customerRecordFields(const ColumnValue& column, const RecordStyle& style, const QString& defaultTaxCode)
{
    auto textOf = [&](const char* name) { return text::str(column(QString::fromLatin1(name))); };
    auto plain = [&](const char* name) { return mended(text::trimBlanks(textOf(name))); };
    auto quoted = [&](const char* name) { return style.quote + plain(name) + style.quote; };

    QString name = textOf("Account_Name");
    if (style.stripCommas)
        name = text::stripCommas(name);
    if (style.doubleApostrophes)
        name = text::quoteSql(name);
    // Done for every style, after the style's own changes. The name goes into the record without
    // the style's quote.
    name = mended(text::trimBlanks(name));

    const QVariant limit = column(QStringLiteral("Credit_Limit"));
    const QVariant terms = column(QStringLiteral("Credit_Terms"));

    // The place in this list is the field's number, counted from 0, so an insertion shifts every
    // later field: nominal is 22, the tax code 23. defaultTaxCode goes in as passed, so it must
    // hold no comma or line break.
    return {
        plain("Account_No"),
        name,
        quoted("Street"),
        quoted("Street_1"),
        quoted("Town"),
        quoted("County"),
        quoted("Post_Code"),
        quoted("Contact_Name"),
        quoted("Phone_No"),
        quoted("Fax"),
        QStringLiteral("Open Account"),
        QStringLiteral("Rep 1"),
        QStringLiteral("Region 1"),
        QStringLiteral("0"),
        plain("VAT_Number"),
        QStringLiteral("0.00"),
        QStringLiteral("0.00"),
        QStringLiteral("0.00"),
        // Always a point: a decimal comma would add a field.
        limit.isNull() ? QStringLiteral("0.00") : Money::fromVariant(limit).toString2(),
        terms.isNull() ? QStringLiteral("Agreed") : plain("Credit_Terms"),
        QStringLiteral("30"),
        QStringLiteral("0.00"),
        style.nominal,
        defaultTaxCode,
        quoted("Contact_Name_2"),
        quoted("Phone_No_2"),
        quoted("Email"),
        quoted("www"),
        QStringLiteral("0"),
        QStringLiteral("30"),
        QStringLiteral("1"),
    };
}

QString customerRecord(const ColumnValue& column, const RecordStyle& style, const QString& defaultTaxCode)
{
    return customerRecordFields(column, style, defaultTaxCode).join(QLatin1Char(','));
}

ColumnValue columnsOf(const QVariantMap& row)
{
    // The lambda holds its own copy of the row, so the reader may outlive the argument. The map
    // itself matches keys in exact case, hence the scan. An unknown column gives an invalid
    // QVariant, which reads as Null.
    return [row](const QString& name) {
        for (auto it = row.constBegin(); it != row.constEnd(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it.value();
        return QVariant();
    };
}

namespace {

QVariantMap rowMap(const RowSet& rs, int i)
{
    QVariantMap m;
    for (int c = 0; c < rs.columns.size(); ++c)
        m.insert(rs.columns[c], rs.rows[i][c]);
    return m;
}

}  // namespace

Result<CustomerExport> customerExport(Database& db, const QSet<QString>& ledgerRefs, const QString& defaultTaxCode,
                                      const std::function<void(int, int)>& progress)
{
    auto rs = db.select(CustomerContacts);
    if (!rs)
        return rs.error();
    CustomerExport out;
    // Counts all customers read, including those skipped below or left after the stop.
    out.customers = rs->size();
    for (int i = 0; i < rs->size(); ++i) {
        if (progress)
            progress(i + 1, rs->size());
        const QString account = text::trimKey(rs->text(i, QStringLiteral("Account_No")));
        // Tested before the name, so a nameless customer the ledger already holds is passed over
        // and does not end the list.
        if (ledgerRefs.contains(account))
            continue;
        if (rs->value(i, QStringLiteral("Account_Name")).isNull()) {
            out.stoppedAt = account;
            break;
        }
        out.lines << customerRecord(columnsOf(rowMap(*rs, i)), customerExportStyle(), defaultTaxCode);
        out.accounts << account;
    }
    return out;
}

Result<std::optional<QVariantMap>> contactRow(Database& db, const QString& idref)
{
    auto rs = db.select(q::ContactByIdref, {idref});
    if (!rs)
        return rs.error();
    // No row is not an error: the caller gets a successful Result that holds an empty optional.
    if (rs->isEmpty())
        return std::optional<QVariantMap>();
    return std::optional<QVariantMap>(rowMap(*rs, 0));
}

Result<QStringList> exportContactsLines(Database& db, const QStringList& entries, const QString& defaultTaxCode)
{
    QStringList lines;
    for (const QString& entry : entries) {
        auto row = contactRow(db, contacts::idref(entry, QStringLiteral("Customer")));
        if (!row)
            return row.error();
        // The first * opens the Result, the second the optional. An entry without a customer adds
        // no line, so there can be fewer lines than entries.
        if (*row)
            lines << customerRecord(columnsOf(**row), exportContactsStyle(), defaultTaxCode);
    }
    return lines;
}

}  // namespace sage
