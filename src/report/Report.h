#pragma once

#include "core/Money.h"
#include "core/db/Database.h"

#include <QByteArray>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QVector>
#include <deque>
#include <functional>

class QPagedPaintDevice;

// Printed documents: banded reports, described in code and built fresh for every print from the
// rows they are given, then rendered with QPainter onto a PDF file or a printer (see
// report/Output.h for PDF, print and the report window).
//
// Every measure is in twips (1/1440 inch), left and top from the band's top-left corner, the
// page's printable area starting inside the report's margins. A report is
//
//   report header  once, at the top of the first page (above the page header)
//   page header    at the top of every page
//   group header   when a group starts (one per group level, outer first)
//   detail         once per row
//   group footer   when a group ends (inner first)
//   report footer  once, after the last row
//   page footer    at the foot of every page
//
// A band never splits across pages: one that does not fit above the page footer starts a new
// page. A band grows to hold its growing text items (Item::grow()); it never shrinks. What lies
// wholly below a growing text and across from it moves down as far as the text grew (and pushes
// what lies below it in turn), so a taller text never runs into the items under it.
//
//   report::Report r;
//   r.title = "Invoice";
//   r.rows = soldItems;                                   // a RowSet from the database
//   r.pageHeader.height = 420;
//   r.pageHeader.text({0, 90, 1290, 240}, "Barcode No:").font(report::font("Tahoma", 9.75, true));
//   r.detail.height = 720;
//   r.detail.field({0, 165, 1440, 240}, "Barcode_No");
//   r.detail.field({8925, 120, 1440, 240}, "Sales_Price").money().align(Qt::AlignRight);
//   r.detail.field({1950, 390, 6735, 285}, "Specification").grow();
//   r.pageFooter.value({9000, 600, 1700, 240}, report::pageOfPages).align(Qt::AlignRight);
//   report::Outcome done = report::print(this, r);        // the printer dialog, then the job
//   if (!done.ok && !done.cancelled) ui::message(this, done.error, ui::Buttons::Ok, ui::Icon::Critical);
namespace report {

class Context;
// What a computed item shows, worked out when the band is printed.
using ValueFn = std::function<QString(const Context&)>;

// What a band is printed with: the row it stands for and where the print has got to.
//  - report header: the first row; page header: the first row printed on the page;
//  - detail and group header: their row; group footer: the group's last row;
//  - page footer: the last row printed on the page; report footer: the last row.
// With no rows at all there is no row: values are Null and sums are 0.
class Context {
public:
    // The row's value of a column (found without regard to case); Null when there is no row
    // or no such column.
    QVariant value(const QString& column) const;
    QString text(const QString& column) const;   // Null as ""
    Money money(const QString& column) const;    // Null and junk as 0 (Money::fromVariant)

    int page() const { return m_page; }          // from 1
    int pageCount() const { return m_pageCount; }
    int rowIndex() const { return m_row; }       // into rows(); -1 with no row
    const RowSet& rows() const { return *m_rows; }

    // Running sums of a money column, this row included: over the report so far, over the
    // current group of `level` (0 the outermost; -1 the innermost), over this page so far.
    // nullopt when a sum leaves the range of amounts.
    MaybeMoney sum(const QString& column) const;
    MaybeMoney groupSum(const QString& column, int level = -1) const;
    MaybeMoney pageSum(const QString& column) const;
    // How many rows the current group of `level` holds so far.
    int groupCount(int level = -1) const;

private:
    friend class Layout;
    friend class Report;
    friend class LabelSheet;
    MaybeMoney sumFrom(int first, const QString& column) const;
    const RowSet* m_rows = nullptr;
    int m_row = -1;
    QVector<int> m_groupFirst;  // first row of each level's current group
    int m_pageFirst = 0;        // first row printed on the page
    int m_page = 1;
    int m_pageCount = 1;
};

// "Page 2 of 5".
QString pageOfPages(const Context& c);
// A font by family, points, bold, underline (fonts a workstation lacks are substituted).
QFont font(const QString& family, double points, bool bold = false, bool underline = false);

// One thing drawn on a band. Made by Band's functions; the setters chain.
class Item {
public:
    enum class Kind { Text, Line, Box, Image, Barcode };

    Item& font(const QFont& f) { m_font = f; return *this; }
    // Qt::AlignLeft/Right/HCenter, optionally with AlignTop/VCenter/Bottom (top by default).
    Item& align(Qt::Alignment a) { m_align = a; return *this; }
    // Text: wraps at the item's width and grows downward to hold all its lines; the items below
    // it move down and the band grows with it.
    Item& grow() { m_grow = true; return *this; }
    // Text: cut at the item's box (a text is otherwise drawn whole, single lines running on).
    Item& clip() { m_clip = true; return *this; }
    // Text: a solid border around the item's box.
    Item& frame() { m_frame = true; return *this; }
    // A field: the column's value as an amount, in the grouped form of the user's locale
    // (Money::toGrouped); Null prints nothing.
    Item& money() { m_money = true; return *this; }
    // Line and box: the pen's width (15 twips by default); box: filled with the pen's colour.
    Item& penWidth(int twips) { m_pen = twips; return *this; }
    Item& filled() { m_filled = true; return *this; }
    // Barcode: the human-readable text ("*DATA*") under the bars, in the item's font
    // (on by default).
    Item& humanReadable(bool on) { m_readable = on; return *this; }

    Kind kind() const { return m_kind; }
    QRect rect() const { return m_rect; }
    // The text the item shows for a row (Text and Barcode).
    QString textFor(const Context& c) const;

private:
    friend class Band;
    friend class Layout;
    friend class Painter;
    Kind m_kind = Kind::Text;
    QRect m_rect;
    QString m_fixed;
    QString m_column;
    ValueFn m_value;
    QByteArray m_image;
    QFont m_font;
    Qt::Alignment m_align = Qt::AlignLeft | Qt::AlignTop;
    bool m_grow = false, m_clip = false, m_frame = false, m_money = false, m_filled = false,
         m_readable = true;
    int m_pen = 15;
};

// A band: a height and the items on it.
class Band {
public:
    int height = 0;  // twips; a band of height 0 with no items is not printed
    // The font of every text added after it is set (Arial 8.25 bold unless changed).
    QFont defaultFont = report::font(QStringLiteral("Arial"), 8.25, true);

    Item& text(const QRect& r, const QString& fixed);            // a fixed text
    Item& field(const QRect& r, const QString& column);          // the row's value of a column
    Item& value(const QRect& r, ValueFn value);                  // a computed text
    Item& line(int x1, int y1, int x2, int y2);                  // a straight line
    Item& box(const QRect& r);                                   // a rectangle
    // A picture from its file's bytes (PNG, JPEG, BMP, ...), scaled to fit the box keeping its
    // proportions, centred. Empty or unreadable bytes draw nothing.
    Item& image(const QRect& r, const QByteArray& bytes);
    // A Code 39 barcode of a column's value (or a computed value with barcodeValue), the bars
    // filling the box's width. An empty value draws nothing; a value Code 39 cannot hold makes
    // the render fail with the reason.
    Item& barcode(const QRect& r, const QString& column);
    Item& barcodeValue(const QRect& r, ValueFn value);

    bool isEmpty() const { return height <= 0 && m_items.empty(); }
    const std::deque<Item>& items() const { return m_items; }

private:
    Item& add(Item::Kind kind, const QRect& r);
    std::deque<Item> m_items;
};

// A level of grouping: rows with the same key (next to each other: sort the rows first) form
// a group, opened by its header and closed by its footer.
struct Group {
    std::function<QVariant(const Context&)> key;
    Band header;
    Band footer;
    bool newPage = false;  // every group after the first starts on a new page
};

// The result of rendering, printing or drawing in the report window.
struct Outcome {
    bool ok = false;
    bool cancelled = false;  // the user cancelled the printer dialog
    int pages = 0;
    QString error;           // why it failed, for the user
};

// Anything that prints: a banded report or a sheet of labels.
class Printable {
public:
    virtual ~Printable() = default;
    virtual QString documentTitle() const = 0;
    virtual QPageLayout pageLayout() const = 0;
    // Draws every page onto a device already set to pageLayout(); the painter is not begun.
    virtual Outcome render(QPagedPaintDevice& device) const = 0;
    // Why the document cannot be drawn, known before anything is drawn ("" when nothing is
    // known): the outputs refuse such a document before a file is written or a printer asked for.
    virtual QString refusal() const { return {}; }
};

class Report : public Printable {
public:
    QString title;  // the report window's caption and the PDF's title
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMargins margins{567, 567, 567, 567};  // twips: left, top, right, bottom
    RowSet rows;
    // The whole document this many times over in one job, each copy from its first page.
    int copies = 1;

    Band reportHeader, pageHeader, detail, reportFooter, pageFooter;

    // Adds a level of grouping, inside the ones added before, on a column's value (compared
    // as text, without regard to case) or on a computed key.
    Group& groupBy(const QString& column);
    Group& groupBy(std::function<QVariant(const Context&)> key);
    const std::deque<Group>& groups() const { return m_groups; }

    QString documentTitle() const override { return title; }
    QPageLayout pageLayout() const override;
    Outcome render(QPagedPaintDevice& device) const override;

private:
    std::deque<Group> m_groups;
};

}  // namespace report
