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
// Lines without a category or maker first, on both engines (PostgreSQL puts Nulls last unless
// told); spelt so that SQLite walks the category index instead of sorting every row.
#define ORV_STOCK_LIST_ORDER "ORDER BY b.Category NULLS FIRST, b.Manufacturer NULLS FIRST, b.id, u.id"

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
    s = text::guardFormula(s);
    return s.contains(QLatin1Char('"')) ? text::csvQuoted(s) : s;
}

// A whole number of the list from a value of another kind (Nulls are written by the caller).
QString numberField(const QVariant& v) { return QString::number(text::num(v)); }

// The amount to two places in its shortest form, always with a decimal point: 12.5, 7, -0.13.
QString moneyField(const Money& m)
{
    QString s = m.toString2();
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

// One row of the statement as the engine holds it: each field is written from the engine's own
// bytes when it is of the kind the column holds (nearly always), and through the QVariant forms
// above otherwise, so both ways give the same text.
class RowWriter {
public:
    RowWriter(const Cursor& c, QByteArray& out) : m_c(c), m_out(out) { m_c.cells(m_cells, kColumns); }

    bool isNull(int i) const { return m_cells[i].kind == TypedCell::Kind::Null; }
    qint64 whole(int i) const
    {
        return m_cells[i].kind == TypedCell::Kind::Whole ? m_cells[i].number : m_c.value(i).toLongLong();
    }
    // A flag is true when it reads TRUE, blanks around it and letter case aside.
    bool flag(int i) const
    {
        const TypedCell& x = m_cells[i];
        if (x.kind != TypedCell::Kind::Text || !ascii(x))
            return text::isTrue(m_c.value(i));
        return QLatin1String(x.utf8, x.size).trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    }
    // The same test as the line counters: Condition 'FAULTY' in any letter case.
    bool faulty(int i) const
    {
        const TypedCell& x = m_cells[i];
        if (x.kind != TypedCell::Kind::Text || !ascii(x))
            return isFaulty(m_c.value(i));
        return QLatin1String(x.utf8, x.size).compare(QLatin1String("FAULTY"), Qt::CaseInsensitive) == 0;
    }

    // A text field: as it is when it needs none of textField's changes (most do).
    void text(int i, const QString& whenNull = {})
    {
        const TypedCell& x = m_cells[i];
        if (x.kind == TypedCell::Kind::Null) {
            m_out += whenNull.toUtf8();
            return;
        }
        if (x.kind == TypedCell::Kind::Text && plain(x.utf8, x.size)) {
            m_out.append(x.utf8, x.size);
            return;
        }
        m_out += textField(m_c.value(i), whenNull).toUtf8();
    }
    void number(int i, const char* whenNull = "0")
    {
        const TypedCell& x = m_cells[i];
        if (x.kind == TypedCell::Kind::Null)
            m_out += whenNull;
        else if (x.kind == TypedCell::Kind::Whole)
            m_out += QByteArray::number(x.number);
        else
            m_out += numberField(m_c.value(i)).toUtf8();
    }
    void money(int i)
    {
        const TypedCell& x = m_cells[i];
        if (x.kind == TypedCell::Kind::Amount)
            if (auto m = Money::fromUnits(x.number)) {
                m_out += moneyField(*m).toLatin1();
                return;
            }
        m_out += moneyField(Money::fromVariant(m_c.value(i))).toLatin1();
    }
    void put(const char* s) { m_out += s; }

private:
    static constexpr int kColumns = uSales + 1;

    static bool ascii(const TypedCell& x)
    {
        for (qsizetype k = 0; k < x.size; ++k)
            if (static_cast<unsigned char>(x.utf8[k]) >= 0x80)
                return false;
        return true;
    }

    // No formula start, no comma, line break or double quote: nothing of textField's to do.
    static bool plain(const char* s, qsizetype size)
    {
        if (size > 0 && (s[0] == '=' || s[0] == '+' || s[0] == '-' || s[0] == '@'))
            return false;
        for (qsizetype k = 0; k < size; ++k)
            if (s[k] == ',' || s[k] == '\r' || s[k] == '\n' || s[k] == '"')
                return false;
        return true;
    }

    const Cursor& m_c;
    QByteArray& m_out;
    TypedCell m_cells[kColumns];
};

// The row of a multi-item line.
void lineRow(RowWriter& w)
{
    w.text(lCategory, QStringLiteral("Category"));
    w.put(",");
    w.text(lModel, QStringLiteral("Model_Name"));
    w.put(",");
    w.text(lManufacturer, QStringLiteral("Manufacturer"));
    w.put(",");
    w.text(lSpec, QStringLiteral("Model Specification"));
    w.put(",");
    w.text(lPart);
    w.put(",");
    w.text(lStockCode);
    w.put(",");
    w.number(lBatch, "");
    w.put(",");
    w.text(lCondition);
    w.put(",");
    w.number(lQty);
    w.put(",");
    w.number(lFaulty);
    w.put(",");
    w.number(lAllocated);
    w.put(",");
    w.money(lCost);
    w.put(",");
    w.money(lSales);
}

// The row of one unit of any other line.
void unitRow(RowWriter& w)
{
    const bool faulty = w.faulty(uCondition);
    w.text(uCategory, QStringLiteral("Category"));
    w.put(",");
    w.text(uModel, QStringLiteral("Model_Name"));
    w.put(",");
    w.text(uManufacturer, QStringLiteral("Manufacturer"));
    w.put(",");
    w.text(uSpec, QStringLiteral("Model Specification"));
    w.put(",");
    w.text(uPart);
    w.put(",");
    w.text(uStockCode);
    w.put(",");
    w.number(uBatch, "");
    w.put(",");
    w.text(uCondition);
    w.put(faulty ? ",0,1," : ",1,0,");
    w.put(w.flag(uAllocated) ? "1" : "0");
    w.put(",");
    w.money(uCost);
    w.put(",");
    w.money(uSales);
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
    while (rows->next()) {
        RowWriter w(*rows, out);
        const qint64 line = w.whole(lId);
        bool wrote = false;
        if (w.flag(lMulti)) {
            if (line != lastLine) {
                lineRow(w);
                wrote = true;
            }
        } else if (!w.isNull(uId)) {
            unitRow(w);
            wrote = true;
        }
        if (wrote) {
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
