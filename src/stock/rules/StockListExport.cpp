#include "stock/rules/StockListExport.h"

#include "core/AppPaths.h"
#include "core/db/Database.h"
#include "core/Money.h"
#include "stock/rules/StockCounters.h"
#include "core/TextHelpers.h"

#include <QSaveFile>

namespace stocklist {

namespace {

// The stock lines with their unallocated units, a line's units following it. A multi-item
// line's units are left out when the rows are written.
#define ORV_STOCK_LIST_SELECT                                                                                   \
    "SELECT b.id, b.Category, b.Model_Name, b.Manufacturer, b.Model_Specification, b.Part_Number, "              \
    "b.Stock_Code, b.Batch_Code, b.Condition, b.Quantity_available, b.Faulty, b.Allocated, b.Cost_Price, "      \
    "b.Sales_Price, b.Multi_Item, "                                                                             \
    "u.id, u.Category, u.Model_Name, u.Manufacturer, u.Specification, u.Part_Number, u.Stock_Code, "            \
    "u.Batch_Code, u.Condition, u.Allocated, u.Unit_Price, u.Sales_Price "                                      \
    "FROM stock_batch b LEFT JOIN stock_items u ON u.Batch_Code = b.Batch_Code AND u.Allocated = 'FALSE' "      \
    "WHERE (b.Quantity_available > 0 OR b.Faulty > 0 OR b.Allocated > 0) AND b.Status <> 'Deleted' "
#define ORV_STOCK_LIST_ORDER                                                                                    \
    "ORDER BY CASE WHEN b.Category IS NULL THEN 0 ELSE 1 END, b.Category, "                                     \
    "CASE WHEN b.Manufacturer IS NULL THEN 0 ELSE 1 END, b.Manufacturer, b.id, u.id"

const NamedQuery StockListAll{"AllStockCmd", "stock list, Show All", ORV_STOCK_LIST_SELECT ORV_STOCK_LIST_ORDER};
const NamedQuery StockListCategory{"AllStockCmd", "stock list, category",
                                   ORV_STOCK_LIST_SELECT "AND b.Category = ? " ORV_STOCK_LIST_ORDER};

#undef ORV_STOCK_LIST_SELECT
#undef ORV_STOCK_LIST_ORDER

// Positions in the row of the statements above.
enum Line { lId, lCategory, lModel, lManufacturer, lSpec, lPart, lStockCode, lBatch, lCondition, lQty, lFaulty,
            lAllocated, lCost, lSales, lMulti };
enum Unit { uId = 15, uCategory, uModel, uManufacturer, uSpec, uPart, uStockCode, uBatch, uCondition, uAllocated,
            uCost, uSales };

const char* const kHeader = "Category, Model Name, Manufacturer, Specification, Part Number, Stock Code, Batch Code, "
                            "Condition, Quantity, Faulty, Allocated, Cost Price, Sales Price";

// A text field of the list: commas out, one line end at the end dropped, any other line break
// made a blank, so that every row keeps its thirteen fields on one line. Two things more keep
// the file safe to open in a spreadsheet:
// - text that begins with =, +, - or @ would be run as a formula there (=HYPERLINK(...) opens a
//   link); it is written with an apostrophe in front, so that it stays text;
// - a field holding a double quote is quoted as RFC 4180 says (the field in quotes, each quote
//   doubled); left bare, a field that begins with one swallows the rest of the file up to the
//   next quote in a CSV reader, and paired quotes vanish. Every other field stays unquoted.
QString textField(const QVariant& v, const QString& whenNull = {})
{
    if (v.isNull())
        return whenNull;
    QString s = text::trimCarriage(text::stripCommas(v.toString()));
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    static const QString formulaStarts = QStringLiteral("=+-@");
    if (!s.isEmpty() && formulaStarts.contains(s.front()))
        s.prepend(QLatin1Char('\''));
    if (s.contains(QLatin1Char('"')))
        s = QLatin1Char('"') + s.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return s;
}

QString numberField(const QVariant& v, const QString& whenNull = QStringLiteral("0"))
{
    return v.isNull() ? whenNull : QString::number(text::num(v));
}

// The amount to two places in its shortest form, always with a decimal point: 12.5, 7, -0.13.
QString moneyField(const QVariant& v)
{
    QString s = Money::fromVariant(v).toString2();
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// The same test as the line counters: Condition 'FAULTY' in any letter case.
bool isFaulty(const QVariant& condition)
{
    return !condition.isNull() && condition.toString().compare(QLatin1String("FAULTY"), Qt::CaseInsensitive) == 0;
}

// A text field into the row: as it is when it needs none of textField's changes (most do).
void appendText(QString& row, const QVariant& v, const QString& whenNull = {})
{
    if (v.isNull()) {
        row += whenNull;
        return;
    }
    const QString s = v.toString();
    static const QString formulaStarts = QStringLiteral("=+-@");
    bool plain = s.isEmpty() || !formulaStarts.contains(s.front());
    for (qsizetype i = 0; plain && i < s.size(); ++i) {
        const QChar c = s.at(i);
        plain = c != QLatin1Char(',') && c != QLatin1Char('\r') && c != QLatin1Char('\n') && c != QLatin1Char('"');
    }
    row += plain ? s : textField(v, whenNull);
}

// The row of a multi-item line, into `row`.
void lineRow(QString& row, const Cursor& c)
{
    appendText(row, c.value(lCategory), QStringLiteral("Category"));
    row += QLatin1Char(',');
    appendText(row, c.value(lModel), QStringLiteral("Model_Name"));
    row += QLatin1Char(',');
    appendText(row, c.value(lManufacturer), QStringLiteral("Manufacturer"));
    row += QLatin1Char(',');
    appendText(row, c.value(lSpec), QStringLiteral("Model Specification"));
    row += QLatin1Char(',');
    appendText(row, c.value(lPart));
    row += QLatin1Char(',');
    appendText(row, c.value(lStockCode));
    row += QLatin1Char(',') + numberField(c.value(lBatch), QString()) + QLatin1Char(',');
    appendText(row, c.value(lCondition));
    row += QLatin1Char(',') + numberField(c.value(lQty)) + QLatin1Char(',') + numberField(c.value(lFaulty))
        + QLatin1Char(',') + numberField(c.value(lAllocated)) + QLatin1Char(',') + moneyField(c.value(lCost))
        + QLatin1Char(',') + moneyField(c.value(lSales));
}

// The row of one unit of any other line, into `row`.
void unitRow(QString& row, const Cursor& c)
{
    const bool faulty = isFaulty(c.value(uCondition));
    appendText(row, c.value(uCategory), QStringLiteral("Category"));
    row += QLatin1Char(',');
    appendText(row, c.value(uModel), QStringLiteral("Model_Name"));
    row += QLatin1Char(',');
    appendText(row, c.value(uManufacturer), QStringLiteral("Manufacturer"));
    row += QLatin1Char(',');
    appendText(row, c.value(uSpec), QStringLiteral("Model Specification"));
    row += QLatin1Char(',');
    appendText(row, c.value(uPart));
    row += QLatin1Char(',');
    appendText(row, c.value(uStockCode));
    row += QLatin1Char(',') + numberField(c.value(uBatch), QString()) + QLatin1Char(',');
    appendText(row, c.value(uCondition));
    row += faulty ? QLatin1String(",0,1,") : QLatin1String(",1,0,");
    row += text::isTrue(c.value(uAllocated)) ? QLatin1Char('1') : QLatin1Char('0');
    row += QLatin1Char(',') + moneyField(c.value(uCost)) + QLatin1Char(',') + moneyField(c.value(uSales));
}

}  // namespace

QString proposedFileName(const AppPaths& paths, const QDate& today)
{
    return paths.roaming + QStringLiteral("Stock_List_") + today.toString(QStringLiteral("ddMMyy"))
        + QStringLiteral(".csv");
}

Result<int> writeStockList(Database& db, const Scope& scope, const QString& path)
{
    auto rows = scope.showAll ? db.cursor(StockListAll) : db.cursor(StockListCategory, {scope.category});
    if (!rows)
        return rows.error();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return DbError::make(75, QStringLiteral("Path/File access error: %1 (%2)").arg(path, file.errorString()));
    const QByteArray eol("\r\n");
    QByteArray out = QByteArray(kHeader) + eol;
    int written = 0;
    qint64 lastLine = -1;
    QString row;  // one row at a time, its buffer kept
    while (rows->next()) {
        const qint64 line = rows->value(lId).toLongLong();
        row.resize(0);
        if (text::isTrue(rows->value(lMulti))) {
            if (line != lastLine)
                lineRow(row, *rows);
        } else if (!rows->value(uId).isNull()) {
            unitRow(row, *rows);
        }
        if (!row.isEmpty()) {
            out += row.toUtf8();
            out += eol;
            ++written;
        }
        lastLine = line;
        if (out.size() > (1 << 16)) {
            if (file.write(out) != out.size())
                break;
            out.clear();
        }
    }
    if (rows->error())
        return rows->error();  // the file is not kept
    if (file.write(out) != out.size() || !file.commit())
        return DbError::make(75, QStringLiteral("Path/File access error: %1 (%2)").arg(path, file.errorString()));
    return written;
}

}  // namespace stocklist
