#include "stock/rules/StockListExport.h"

#include "core/AppPaths.h"
#include "core/db/Database.h"
#include "core/Money.h"
#include "stock/rules/StockCounters.h"
#include "stock/rules/StockLine.h"
#include "core/TextHelpers.h"

#include <QSaveFile>
#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <limits>
#include <unordered_map>
#include <vector>

namespace stocklist {

namespace {

// The stock lines with their unallocated units, a line's units following it. A multi-item
// line's units are left out when the rows are written. The category index leads this plan to
// each line's units: right for one category, slow for every line (see the two scans below).
#define ORV_STOCK_LIST_SELECT                                                                                   \
    "SELECT b.id, b.Category, b.Model_Name, b.Manufacturer, b.Model_Specification, b.Part_Number, "              \
    "b.Stock_Code, b.Batch_Code, b.Condition, b.Quantity_available, b.Faulty, b.Allocated, b.Cost_Price, "      \
    "b.Sales_Price, b.Multi_Item, "                                                                             \
    "u.id, u.Category, u.Model_Name, u.Manufacturer, u.Specification, u.Part_Number, u.Stock_Code, "            \
    "u.Batch_Code, u.Condition, u.Allocated, u.Unit_Price, u.Sales_Price "                                      \
    "FROM stock_batch b LEFT JOIN stock_items u ON u.Batch_Code = b.Batch_Code AND u.Allocated = 'FALSE' "      \
    "WHERE (b.Quantity_available > 0 OR b.Faulty > 0 OR b.Allocated > 0) AND " + stock::lineShown("b") + " "
// Lines without a category or maker first, on both engines (PostgreSQL puts Nulls last unless
// told); spelt so that SQLite walks the category index instead of sorting every row.
#define ORV_STOCK_LIST_ORDER "ORDER BY b.Category NULLS FIRST, b.Manufacturer NULLS FIRST, b.id, u.id"

const NamedQuery StockListAll{"AllStockCmd", "stock list, Show All", ORV_STOCK_LIST_SELECT + ORV_STOCK_LIST_ORDER};
const NamedQuery StockListCategory{"AllStockCmd", "stock list, category",
                                   ORV_STOCK_LIST_SELECT + "AND b.Category = ? " ORV_STOCK_LIST_ORDER};

#undef ORV_STOCK_LIST_SELECT
#undef ORV_STOCK_LIST_ORDER

// Every line of the list and every unallocated unit, each table read once from end to end in
// one statement (so both parts come from the same moment of the database). A line comes with
// its place in the list, numbered by the engine in the list's order and collation; its units
// are put after it here, in memory. Reading the units through the batch index instead reads
// their table's pages at random, many times over once it outgrows the page cache.
// PostgreSQL orders case-blind text by lowering both sides at every comparison: the lines are
// numbered by their lowered texts instead, each lowered once, which is the same order.
#define ORV_STOCK_LIST_SCANS(category, manufacturer)                                                           \
    "SELECT 0, ROW_NUMBER() OVER (ORDER BY " category " NULLS FIRST, " manufacturer " NULLS FIRST, b.id), "    \
    "b.id, b.Category, b.Model_Name, b.Manufacturer, b.Model_Specification, b.Part_Number, b.Stock_Code, "      \
    "b.Batch_Code, b.Condition, b.Quantity_available, b.Faulty, b.Allocated, NULL, b.Cost_Price, b.Sales_Price, " \
    "b.Multi_Item FROM stock_batch b WHERE (b.Quantity_available > 0 OR b.Faulty > 0 OR b.Allocated > 0) "      \
    "AND " + stock::lineShown("b") + " "                                                                        \
    "UNION ALL "                                                                                                \
    "SELECT 1, NULL, u.id, u.Category, u.Model_Name, u.Manufacturer, u.Specification, u.Part_Number, "         \
    "u.Stock_Code, u.Batch_Code, u.Condition, NULL, NULL, NULL, u.Allocated, u.Unit_Price, u.Sales_Price, NULL " \
    "FROM stock_items u WHERE u.Allocated = 'FALSE'"
const NamedQuery StockListScans{"AllStockCmd", "stock list, Show All, two scans",
                                ORV_STOCK_LIST_SCANS("b.Category", "b.Manufacturer"),
                                ORV_STOCK_LIST_SCANS("lower(b.Category::text)", "lower(b.Manufacturer::text)")};
#undef ORV_STOCK_LIST_SCANS

// Where each field of a list row is in a statement's row.
struct LineColumns {
    int id, category, model, manufacturer, spec, part, stockCode, batch, condition, qty, faulty, allocated, cost,
        sales, multi;
};
struct UnitColumns {
    int id, category, model, manufacturer, spec, part, stockCode, batch, condition, allocated, cost, sales;
};
constexpr LineColumns kJoinedLine{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
constexpr UnitColumns kJoinedUnit{15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26};
constexpr int kJoinedColumns = 27;

// The two-scan statement: which table the row is from, a line's place, then the fields.
constexpr int kPart = 0, kPlace = 1;
constexpr LineColumns kScannedLine{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17};
constexpr UnitColumns kScannedUnit{2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 15, 16};
constexpr int kScannedColumns = 18;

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
std::string_view moneyField(const Money& m, char (&text)[Money::kTwoPlacesRoom])
{
    std::string_view s(text, size_t(m.writeTwoPlaces(text)));
    while (s.back() == '0')
        s.remove_suffix(1);
    if (s.back() == '.')
        s.remove_suffix(1);
    return s == "-0" ? std::string_view("0") : s;
}

// The same test as the line counters: Condition 'FAULTY' in any letter case.
bool isFaulty(const QVariant& condition)
{
    return !condition.isNull() && condition.toString().compare(QLatin1String("FAULTY"), Qt::CaseInsensitive) == 0;
}

// One row of the statement as the engine holds it: each field is written from the engine's own
// bytes when it is of the kind the column holds (nearly always), and through the QVariant forms
// above otherwise, so both ways give the same text. Kept from row to row; read() takes the next.
class RowWriter {
public:
    static constexpr int kMostColumns = kJoinedColumns;

    RowWriter(const Cursor& c, int columns) : m_c(c), m_columns(columns) {}
    void read() { m_c.cells(m_cells, m_columns); }
    // Where the fields go from now on.
    void into(std::string& out) { m_out = &out; }

    bool isNull(int i) const { return m_cells[i].kind == TypedCell::Kind::Null; }
    bool isWhole(int i) const { return m_cells[i].kind == TypedCell::Kind::Whole; }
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
        std::string_view t(x.utf8, size_t(x.size));
        while (!t.empty() && blank(t.front()))
            t.remove_prefix(1);
        while (!t.empty() && blank(t.back()))
            t.remove_suffix(1);
        return sameLetters(t, "TRUE");
    }
    // The same test as the line counters: Condition 'FAULTY' in any letter case.
    bool faulty(int i) const
    {
        const TypedCell& x = m_cells[i];
        if (x.kind != TypedCell::Kind::Text || !ascii(x))
            return isFaulty(m_c.value(i));
        return sameLetters(std::string_view(x.utf8, size_t(x.size)), "FAULTY");
    }

    // A text field: as it is when it needs none of textField's changes (most do). `whenNull`
    // is plain ASCII.
    void text(int i, std::string_view whenNull = {})
    {
        const TypedCell& x = m_cells[i];
        if (x.kind == TypedCell::Kind::Null) {
            m_out->append(whenNull);
            return;
        }
        if (x.kind == TypedCell::Kind::Text && plain(x.utf8, x.size)) {
            m_out->append(x.utf8, size_t(x.size));
            return;
        }
        if (x.kind == TypedCell::Kind::Text) {
            changed(x.utf8, x.size);
            return;
        }
        const QByteArray t =
            textField(m_c.value(i), QString::fromLatin1(whenNull.data(), qsizetype(whenNull.size()))).toUtf8();
        m_out->append(t.constData(), size_t(t.size()));
    }
    void number(int i, std::string_view whenNull = "0")
    {
        const TypedCell& x = m_cells[i];
        if (x.kind == TypedCell::Kind::Null) {
            m_out->append(whenNull);
        } else if (x.kind == TypedCell::Kind::Whole) {
            char digits[24];
            m_out->append(digits, std::to_chars(digits, digits + sizeof digits, x.number).ptr);
        } else {
            const QByteArray t = numberField(m_c.value(i)).toUtf8();
            m_out->append(t.constData(), size_t(t.size()));
        }
    }
    void money(int i)
    {
        const TypedCell& x = m_cells[i];
        char text[Money::kTwoPlacesRoom];
        if (x.kind == TypedCell::Kind::Amount)
            if (auto m = Money::fromUnits(x.number)) {
                m_out->append(moneyField(*m, text));
                return;
            }
        m_out->append(moneyField(Money::fromVariant(m_c.value(i)), text));
    }
    void put(std::string_view s) { m_out->append(s); }

private:
    // What trimming takes away from ASCII text.
    static bool blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    // ASCII `t` equal to the capitals of `upper`, letter case aside.
    static bool sameLetters(std::string_view t, std::string_view upper)
    {
        if (t.size() != upper.size())
            return false;
        for (size_t k = 0; k < t.size(); ++k)
            if ((t[k] >= 'a' && t[k] <= 'z' ? char(t[k] - 32) : t[k]) != upper[k])
                return false;
        return true;
    }

    static bool ascii(const TypedCell& x)
    {
        for (qsizetype k = 0; k < x.size; ++k)
            if (static_cast<unsigned char>(x.utf8[k]) >= 0x80)
                return false;
        return true;
    }

    // textField's changes made on the text's bytes, step by step as it makes them (each change
    // is of an ASCII character, and no ASCII byte is part of a longer UTF-8 sequence).
    void changed(const char* s, qsizetype size)
    {
        std::string& t = m_scratch;
        t.clear();
        for (qsizetype k = 0; k < size; ++k)
            if (s[k] != ',')
                t.push_back(s[k]);
        if (t.size() >= 2 && t[t.size() - 2] == '\r' && t.back() == '\n')
            t.resize(t.size() - 2);
        else if (!t.empty() && (t.back() == '\r' || t.back() == '\n'))
            t.pop_back();
        bool quote = false;
        std::string& u = m_scratch2;
        u.clear();
        if (!t.empty() && (t[0] == '=' || t[0] == '+' || t[0] == '-' || t[0] == '@'))
            u.push_back('\'');
        for (size_t k = 0; k < t.size(); ++k) {
            const char c = t[k];
            if (c == '\r') {
                if (k + 1 < t.size() && t[k + 1] == '\n')
                    ++k;
                u.push_back(' ');
            } else if (c == '\n') {
                u.push_back(' ');
            } else {
                quote = quote || c == '"';
                u.push_back(c);
            }
        }
        if (!quote) {
            m_out->append(u);
            return;
        }
        m_out->push_back('"');
        for (const char c : u) {
            if (c == '"')
                m_out->push_back('"');
            m_out->push_back(c);
        }
        m_out->push_back('"');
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
    const int m_columns;
    std::string* m_out = nullptr;
    TypedCell m_cells[kMostColumns];
    std::string m_scratch, m_scratch2;
};

// The row of a multi-item line, with its line end.
void lineRow(RowWriter& w, const LineColumns& c)
{
    w.text(c.category, "Category");
    w.put(",");
    w.text(c.model, "Model_Name");
    w.put(",");
    w.text(c.manufacturer, "Manufacturer");
    w.put(",");
    w.text(c.spec, "Model Specification");
    w.put(",");
    w.text(c.part);
    w.put(",");
    w.text(c.stockCode);
    w.put(",");
    w.number(c.batch, "");
    w.put(",");
    w.text(c.condition);
    w.put(",");
    w.number(c.qty);
    w.put(",");
    w.number(c.faulty);
    w.put(",");
    w.number(c.allocated);
    w.put(",");
    w.money(c.cost);
    w.put(",");
    w.money(c.sales);
    w.put("\r\n");
}

// The row of one unit of any other line, with its line end.
void unitRow(RowWriter& w, const UnitColumns& c)
{
    const bool faulty = w.faulty(c.condition);
    w.text(c.category, "Category");
    w.put(",");
    w.text(c.model, "Model_Name");
    w.put(",");
    w.text(c.manufacturer, "Manufacturer");
    w.put(",");
    w.text(c.spec, "Model Specification");
    w.put(",");
    w.text(c.part);
    w.put(",");
    w.text(c.stockCode);
    w.put(",");
    w.number(c.batch, "");
    w.put(",");
    w.text(c.condition);
    w.put(faulty ? ",0,1," : ",1,0,");
    w.put(w.flag(c.allocated) ? "1" : "0");
    w.put(",");
    w.money(c.cost);
    w.put(",");
    w.money(c.sales);
    w.put("\r\n");
}

DbError fileError(const QString& path, const QSaveFile& file)
{
    return DbError::make(75, QStringLiteral("Path/File access error: %1 (%2)").arg(path, file.errorString()));
}

// The file, written in large pieces and kept only once complete.
class ListFile {
public:
    explicit ListFile(const QString& path) : m_path(path), m_file(path) {}
    Status open()
    {
        if (!m_file.open(QIODevice::WriteOnly))
            return fileError(m_path, m_file);
        m_out = kHeader;
        m_out += "\r\n";
        return okStatus();
    }
    std::string& out() { return m_out; }
    // Writes what has gathered once there is enough of it.
    bool flush(bool all = false)
    {
        if (!all && m_out.size() < (1 << 16))
            return true;
        const bool ok = m_file.write(m_out.data(), qint64(m_out.size())) == qint64(m_out.size());
        m_out.clear();
        return ok;
    }
    Status commit()
    {
        if (!flush(true) || !m_file.commit())
            return fileError(m_path, m_file);
        return okStatus();
    }

private:
    QString m_path;
    QSaveFile m_file;
    std::string m_out;
};

}  // namespace

QString proposedFileName(const AppPaths& paths, const QDate& today)
{
    return paths.roaming + QStringLiteral("Stock_List_") + today.toString(QStringLiteral("ddMMyy"))
        + QStringLiteral(".csv");
}

Result<int> writeStockListJoined(Database& db, const Scope& scope, const QString& path)
{
    auto rows = scope.showAll ? db.cursor(StockListAll) : db.cursor(StockListCategory, {scope.category});
    if (!rows)
        return rows.error();

    ListFile file(path);
    if (auto s = file.open(); !s)
        return s.error();
    RowWriter w(*rows, kJoinedColumns);
    w.into(file.out());
    int written = 0;
    qint64 lastLine = -1;
    while (rows->next()) {
        w.read();
        const qint64 line = w.whole(kJoinedLine.id);
        if (w.flag(kJoinedLine.multi)) {
            if (line != lastLine) {
                lineRow(w, kJoinedLine);
                ++written;
            }
        } else if (!w.isNull(kJoinedUnit.id)) {
            unitRow(w, kJoinedUnit);
            ++written;
        }
        lastLine = line;
        if (!file.flush())
            break;
    }
    if (rows->error())
        return rows->error();  // the file is not kept
    if (auto s = file.commit(); !s)
        return s.error();
    return written;
}

namespace {

// Every line of the list in its place, and the rows of the units that follow each. The lines
// come first; a unit is put after its line once both scans are done, as the units come in their
// table's order.
class ScannedList {
public:
    // False when a line's batch code is not a whole number (the program never writes one), or
    // when a line comes after a unit: the joined statement writes that list.
    bool addLine(RowWriter& w)
    {
        const qint64 place = w.whole(kPlace);
        if (place < 1 || place > std::numeric_limits<int>::max() || !m_units.empty())
            return false;
        if (size_t(place) > m_lines.size())
            m_lines.resize(size_t(place));
        Line& line = m_lines[size_t(place - 1)];
        line.multi = w.flag(kScannedLine.multi);
        if (line.multi) {
            line.at = m_rows.size();
            w.into(m_rows);
            lineRow(w, kScannedLine);
            line.size = m_rows.size() - line.at;
            return true;
        }
        if (w.isNull(kScannedLine.batch))
            return true;  // no unit's code is equal to nothing
        if (!w.isWhole(kScannedLine.batch))
            return false;
        m_placeOfCode.emplace(w.whole(kScannedLine.batch), int(place));
        return true;
    }

    // False as addLine. A unit of a line not listed, or of a multi-item line, gives no row.
    bool addUnit(RowWriter& w)
    {
        if (w.isNull(kScannedUnit.batch))
            return true;
        if (!w.isWhole(kScannedUnit.batch))
            return false;
        const auto line = m_placeOfCode.find(w.whole(kScannedUnit.batch));
        if (line == m_placeOfCode.end())
            return true;
        Unit u;
        u.place = line->second;
        u.id = w.whole(kScannedUnit.id);
        u.at = m_rows.size();
        w.into(m_rows);
        unitRow(w, kScannedUnit);
        u.size = m_rows.size() - u.at;
        m_units.push_back(u);
        return true;
    }

    // The rows in the list's order into the file; the number of rows.
    Result<int> write(ListFile& file)
    {
        // The units of each place together, by their id within it.
        std::vector<int> first(m_lines.size() + 1, 0);
        for (const Unit& u : m_units)
            ++first[size_t(u.place)];
        for (size_t p = 1; p < first.size(); ++p)
            first[p] += first[p - 1];
        std::vector<int> order(m_units.size());
        {
            std::vector<int> next(first.begin(), first.end() - 1);
            for (size_t k = 0; k < m_units.size(); ++k)
                order[size_t(next[size_t(m_units[k].place - 1)]++)] = int(k);
        }
        const auto byId = [&](int a, int b) { return m_units[size_t(a)].id < m_units[size_t(b)].id; };
        int written = 0;
        std::string& out = file.out();
        for (size_t p = 0; p < m_lines.size(); ++p) {
            const Line& line = m_lines[p];
            if (line.multi) {
                out.append(m_rows, line.at, line.size);
                ++written;
            } else {
                const auto from = order.begin() + first[p], to = order.begin() + first[p + 1];
                if (!std::is_sorted(from, to, byId))
                    std::sort(from, to, byId);
                for (auto k = from; k != to; ++k) {
                    const Unit& u = m_units[size_t(*k)];
                    out.append(m_rows, u.at, u.size);
                    ++written;
                }
            }
            if (!file.flush())
                break;
        }
        return written;
    }

private:
    struct Line {
        bool multi = false;
        size_t at = 0, size = 0;  // a multi-item line's row
    };
    struct Unit {
        qint64 id = 0;
        size_t at = 0, size = 0;
        int place = 0;
    };
    std::vector<Line> m_lines;  // by place, from 1
    std::unordered_map<qint64, int> m_placeOfCode;
    std::vector<Unit> m_units;
    std::string m_rows;  // every row made, one after another
};

}  // namespace

Result<int> writeStockList(Database& db, const Scope& scope, const QString& path)
{
    if (!scope.showAll)
        return writeStockListJoined(db, scope, path);

    auto rows = db.cursor(StockListScans);
    if (!rows)
        return rows.error();
    ScannedList list;
    RowWriter w(*rows, kScannedColumns);
    while (rows->next()) {
        w.read();
        const bool taken = w.whole(kPart) == 0 ? list.addLine(w) : list.addUnit(w);
        if (!taken) {
            *rows = Cursor();
            return writeStockListJoined(db, scope, path);
        }
    }
    if (rows->error())
        return rows->error();
    ListFile file(path);
    if (auto s = file.open(); !s)
        return s.error();
    auto written = list.write(file);
    if (auto s = file.commit(); !s)
        return s.error();
    return written;
}

}  // namespace stocklist
