/*
 * Lays out and paints reports and label sheets on a paged device. A report is described as bands
 * of items placed in twips; when it is rendered, Layout first divides the bands for all rows into
 * pages, measuring the texts that grow, and Painter then draws those pages once per copy. Laying
 * out everything first is what makes the page count known on page one. Each placed band carries a
 * Context with its row and the starts of its groups and page, from which texts and running sums
 * are worked out. A label sheet skips the layout and uses Painter alone.
 */
#include "report/Report.h"

#include "report/Barcode.h"
#include "report/Labels.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <cmath>
#include <numeric>

namespace report {

// ---- values ----

QVariant Context::value(const QString& column) const { return m_rows ? m_rows->value(m_row, column) : QVariant(); }

QString Context::text(const QString& column) const
{
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

Money Context::money(const QString& column) const { return Money::fromVariant(value(column)); }

// Adds the column from `first` up to and including the context's own row, so every sum is a
// running one: from row 4, in a band for row 6, it adds three rows. Without rows, or for row -1,
// it is zero.
MaybeMoney Context::sumFrom(int first, const QString& column) const
{
    MaybeMoney total = Money();
    if (!m_rows)
        return total;
    for (int i = std::max(first, 0); i <= m_row; ++i)
        total = total + Money::fromVariant(m_rows->value(i, column));
    return total;
}

MaybeMoney Context::sum(const QString& column) const { return sumFrom(0, column); }

MaybeMoney Context::groupSum(const QString& column, int level) const
{
    if (m_groupFirst.isEmpty())
        return sum(column);
    // A level that is negative or too large means the innermost group: with two groups, -1 and 5
    // both give level 1.
    const int lv = level < 0 || level >= m_groupFirst.size() ? int(m_groupFirst.size()) - 1 : level;
    return sumFrom(m_groupFirst[lv], column);
}

MaybeMoney Context::pageSum(const QString& column) const { return sumFrom(m_pageFirst, column); }

int Context::groupCount(int level) const
{
    if (m_row < 0)
        return 0;
    if (m_groupFirst.isEmpty())
        return m_row + 1;
    const int lv = level < 0 || level >= m_groupFirst.size() ? int(m_groupFirst.size()) - 1 : level;
    return m_row - m_groupFirst[lv] + 1;
}

QString pageOfPages(const Context& c) { return QStringLiteral("Page %1 of %2").arg(c.page()).arg(c.pageCount()); }

QFont font(const QString& family, double points, bool bold, bool underline)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setUnderline(underline);
    return f;
}

QString Item::textFor(const Context& c) const
{
    // A value function goes before a column, and a column before the fixed text. A null amount
    // prints as nothing, not as zero.
    if (m_value)
        return m_value(c);
    if (!m_column.isEmpty()) {
        if (m_money) {
            const QVariant v = c.value(m_column);
            return v.isNull() ? QString() : Money::fromVariant(v).toGrouped();
        }
        return c.text(m_column);
    }
    return m_fixed;
}

// ---- the description ----

Item& Band::add(Item::Kind kind, const QRect& r)
{
    // Callers chain settings on the returned reference and may add more items meanwhile; a deque
    // does not move its items when it grows at the end.
    Item& item = m_items.emplace_back();
    item.m_kind = kind;
    item.m_rect = r;
    item.m_font = defaultFont;
    return item;
}

Item& Band::text(const QRect& r, const QString& fixed)
{
    Item& i = add(Item::Kind::Text, r);
    i.m_fixed = fixed;
    return i;
}

Item& Band::field(const QRect& r, const QString& column)
{
    Item& i = add(Item::Kind::Text, r);
    i.m_column = column;
    return i;
}

Item& Band::value(const QRect& r, ValueFn value)
{
    Item& i = add(Item::Kind::Text, r);
    i.m_value = std::move(value);
    return i;
}

// The two points are kept as the rectangle's corners, so right() and bottom() give back x2 and y2
// exactly, and the painter draws to those.
Item& Band::line(int x1, int y1, int x2, int y2) { return add(Item::Kind::Line, QRect(QPoint(x1, y1), QPoint(x2, y2))); }

Item& Band::box(const QRect& r) { return add(Item::Kind::Box, r); }

Item& Band::image(const QRect& r, const QByteArray& bytes)
{
    Item& i = add(Item::Kind::Image, r);
    i.m_image = bytes;
    return i;
}

Item& Band::barcode(const QRect& r, const QString& column)
{
    Item& i = add(Item::Kind::Barcode, r);
    i.m_column = column;
    return i;
}

Item& Band::barcodeValue(const QRect& r, ValueFn value)
{
    Item& i = add(Item::Kind::Barcode, r);
    i.m_value = std::move(value);
    return i;
}

Group& Report::groupBy(const QString& column)
{
    // Keys are case-folded, so "Leeds" and "LEEDS" are one group. The layout compares a key only
    // with that of the row before, so the rows must come sorted by it.
    return groupBy([column](const Context& c) { return QVariant(c.text(column).toCaseFolded()); });
}

Group& Report::groupBy(std::function<QVariant(const Context&)> key)
{
    // The first group added is the outermost, level 0.
    Group& g = m_groups.emplace_back();
    g.key = std::move(key);
    return g;
}

QPageLayout Report::pageLayout() const
{
    // Twips to points: a margin of 720 becomes 36 points, half an inch.
    return QPageLayout(pageSize, orientation, QMarginsF(margins) / 20.0, QPageLayout::Point);
}

// ---- laying out and painting ----

namespace {

// A band at its place on a page. It points into the report or sheet, which must outlive it, while
// its context keeps the row and group starts as they were when it was placed.
struct Placed {
    const Band* band = nullptr;
    int top = 0;
    QVector<int> itemHeights;  // each item's height as printed (grown texts taller)
    QVector<int> itemShifts;   // how far each item moved down under the texts above it that grew
    Context ctx;
};

using Page = QVector<Placed>;

}  // namespace

// Twips to the device's pixels and back.
struct Scale {
    double k = 1.0;
    double px(double twips) const { return twips * k; }
    // Rounded up, so that a grown text's height does not come out short: at 600 dpi, 101 pixels
    // are 242.4 twips and give 243.
    int twips(double px) const { return int(std::ceil(px / k)); }
};

// Walks the rows once and puts each band below the last. `m_y` is the next free place on the page,
// `m_lastRow` the last row whose detail was placed, and `m_body` whether the page holds more than
// its page header, which keeps breaks from leaving blank pages.
class Layout {
public:
    Layout(const Report& r, QPaintDevice& device, Scale s, int pageHeight)
        : m_report(r), m_device(device), m_scale(s), m_pageHeight(pageHeight)
    {
    }

    QVector<Page> run()
    {
        const RowSet& rows = m_report.rows;
        const int n = rows.size();
        const int levels = int(m_report.groups().size());
        m_groupFirst = QVector<int>(levels, 0);
        startPage(n > 0 ? 0 : -1, true);
        QVector<QVariant> keys(levels);
        for (int i = 0; i < n; ++i) {
            const Context c = contextFor(i);
            QVector<QVariant> now(levels);
            int changed = i == 0 ? 0 : levels;
            for (int lv = 0; lv < levels; ++lv) {
                now[lv] = m_report.groups()[lv].key(c);
                // `changed` ends as the outermost level whose key differs, or `levels` when none
                // does; row 0 opens every level. A change closes and reopens the inner groups too,
                // even when their own keys are equal.
                if (changed == levels && now[lv] != keys[lv])
                    changed = lv;
            }
            keys = now;
            // Footers close from the innermost outwards, for the last row of the old group and
            // before `m_groupFirst` moves on, so their sums cover the group just ended.
            if (i > 0)
                for (int lv = levels - 1; lv >= changed; --lv)
                    place(m_report.groups()[lv].footer, i - 1);
            for (int lv = changed; lv < levels; ++lv) {
                m_groupFirst[lv] = i;
                // Only the outermost changed level can break the page here, and not while the page
                // holds nothing but its header.
                if (lv == changed && i > 0 && m_report.groups()[lv].newPage && m_body) {
                    finishPage();
                    startPage(i, false);
                }
                place(m_report.groups()[lv].header, i);
            }
            place(m_report.detail, i);
            // Set after the detail is placed: if row 12 moves to a new page, the old page's footer
            // still stands at row 11 and the new page's sums start at row 12.
            m_lastRow = i;
        }
        if (n > 0)
            for (int lv = levels - 1; lv >= 0; --lv)
                place(m_report.groups()[lv].footer, n - 1);
        place(m_report.reportFooter, n - 1);
        finishPage();
        return m_pages;
    }

    // The height of each item of a band as printed for a row, how far it moved down, and the
    // band's height. A text that grows pushes down what lies wholly below it and across from it,
    // by as much as it grew, and what that pushes moves the same way, so the designed gaps stay.
    int measure(const Band& band, const Context& c, QVector<int>& heights, QVector<int>& shifts) const
    {
        const std::deque<Item>& items = band.items();
        heights.clear();
        for (const Item& item : items) {
            int h = item.rect().height();
            if (item.kind() == Item::Kind::Text && item.m_grow) {
                const QString t = item.textFor(c);
                if (!t.isEmpty()) {
                    const QFontMetricsF fm(item.m_font, &m_device);
                    // The width is the designed one and the height practically unbounded, so the
                    // text wraps and its full height is measured.
                    const QRectF br = fm.boundingRect(QRectF(0, 0, m_scale.px(item.rect().width()), 1e9),
                                                      int(item.m_align | Qt::TextWordWrap), t);
                    h = std::max(h, m_scale.twips(br.height()));
                }
            }
            heights << h;
        }
        QVector<int> order(int(items.size()));
        std::iota(order.begin(), order.end(), 0);
        // From top to bottom, so that the shift of an item above is final before it is passed on
        // to those below.
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return items[a].rect().normalized().top() < items[b].rect().normalized().top(); });
        shifts.fill(0, int(items.size()));
        int extra = 0;
        for (int n = 0; n < order.size(); ++n) {
            const int j = order[n];
            const QRect below = items[j].rect().normalized();
            for (int m = 0; m < n; ++m) {
                const int i = order[m];
                const QRect above = items[i].rect().normalized();
                // The push is what the item above moved plus what it grew: 330 grown to 600 pushes
                // by 270. Of several items above, the largest push counts, not their sum.
                const int moved = shifts[i] + heights[i] - items[i].rect().height();
                if (moved > 0 && above.top() + above.height() <= below.top() && above.left() <= below.right()
                    && below.left() <= above.right())
                    shifts[j] = std::max(shifts[j], moved);
            }
            extra = std::max(extra, shifts[j] + heights[j] - items[j].rect().height());
        }
        return band.height + extra;
    }

private:
    Context contextFor(int row) const
    {
        Context c;
        c.m_rows = &m_report.rows;
        c.m_row = row;
        c.m_groupFirst = m_groupFirst;
        c.m_pageFirst = m_pageFirst;
        return c;
    }

    int bottom() const { return m_pageHeight - m_report.pageFooter.height; }

    void put(const Band& band, int row)
    {
        Placed p;
        p.band = &band;
        p.top = m_y;
        p.ctx = contextFor(row);
        m_y += measure(band, p.ctx, p.itemHeights, p.itemShifts);
        m_pages.last() << p;
    }

    void place(const Band& band, int row)
    {
        if (band.isEmpty())
            return;
        QVector<int> heights, shifts;
        const int h = measure(band, contextFor(row), heights, shifts);
        // A band too tall even for a fresh page is put there all the same, since another break
        // would only add an empty page.
        if (m_y + h > bottom() && m_body) {
            finishPage();
            startPage(row, false);
        }
        put(band, row);
        m_body = true;
    }

    void startPage(int row, bool first)
    {
        m_pages.append(Page());
        m_y = 0;
        m_body = false;
        m_pageFirst = m_lastRow + 1;
        if (first && !m_report.reportHeader.isEmpty()) {
            put(m_report.reportHeader, row);
            // The report header counts as body, so a first row that does not fit below it moves to
            // the next page.
            m_body = true;
        }
        if (!m_report.pageHeader.isEmpty())
            put(m_report.pageHeader, row);
    }

    void finishPage()
    {
        if (m_report.pageFooter.isEmpty())
            return;
        // The footer goes to its fixed place however little the page holds. It stands at the last
        // placed row, so its page sums end there.
        m_y = bottom();
        put(m_report.pageFooter, m_lastRow);
    }

    const Report& m_report;
    QPaintDevice& m_device;
    Scale m_scale;
    int m_pageHeight;
    QVector<Page> m_pages;
    QVector<int> m_groupFirst;
    int m_pageFirst = 0;
    int m_lastRow = -1;
    int m_y = 0;
    bool m_body = false;
};

class Painter {
public:
    Painter(QPainter& p, Scale s) : m_p(p), m_s(s) {}

    QRectF box(const QRect& r, int top, int height) const
    {
        return QRectF(m_s.px(r.left()), m_s.px(top + r.top()), m_s.px(r.width()), m_s.px(height));
    }

    // Draws a placed band; returns "" or why an item could not be drawn.
    QString paint(const Placed& placed)
    {
        QString error;
        int index = 0;
        for (const Item& item : placed.band->items()) {
            // Label sheets fill in no heights or shifts; the defaults then give the designed box,
            // unmoved.
            const int h = placed.itemHeights.value(index, item.rect().height());
            const int top = placed.top + placed.itemShifts.value(index++, 0);
            const QRectF r = box(item.rect(), top, h);
            QPen pen(Qt::black, m_s.px(item.m_pen));
            switch (item.m_kind) {
            case Item::Kind::Text: {
                const QString t = item.textFor(placed.ctx);
                if (item.m_frame) {
                    m_p.setPen(pen);
                    m_p.setBrush(Qt::NoBrush);
                    m_p.drawRect(r);
                }
                if (t.isEmpty())
                    break;
                int flags = int(item.m_align);
                if (item.m_grow)
                    flags |= Qt::TextWordWrap;
                if (!item.m_clip)
                    flags |= Qt::TextDontClip;
                m_p.setFont(item.m_font);
                m_p.setPen(Qt::black);
                m_p.drawText(r, flags, t);
                break;
            }
            case Item::Kind::Line:
                m_p.setPen(pen);
                m_p.drawLine(QPointF(m_s.px(item.m_rect.left()), m_s.px(top + item.m_rect.top())),
                             QPointF(m_s.px(item.m_rect.right()), m_s.px(top + item.m_rect.bottom())));
                break;
            case Item::Kind::Box:
                m_p.setPen(pen);
                m_p.setBrush(item.m_filled ? QBrush(Qt::black) : QBrush(Qt::NoBrush));
                m_p.drawRect(r);
                break;
            case Item::Kind::Image: {
                QImage image;
                // An empty or unreadable image leaves its box blank and is not reported as an
                // error.
                if (item.m_image.isEmpty() || !image.loadFromData(item.m_image) || image.isNull())
                    break;
                // Fitted inside the box in its own proportions and centred: 200 by 100 pixels in a
                // box of 3975 by 1710 twips takes up 3420 by 1710.
                QSizeF size = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                QRectF target(QPointF(), size);
                target.moveCenter(r.center());
                m_p.drawImage(target, image);
                break;
            }
            case Item::Kind::Barcode: {
                const QString data = item.textFor(placed.ctx);
                if (data.isEmpty())
                    break;
                QRectF bars = r;
                // The asterisks are for the readable line only: drawCode39 gets the bare data, and
                // the start and stop characters are added there.
                const QString readable = QLatin1Char('*') + code39Capitals(data) + QLatin1Char('*');
                if (item.m_readable) {
                    m_p.setFont(item.m_font);
                    const QFontMetricsF fm(item.m_font, m_p.device());
                    bars.setBottom(r.bottom() - fm.height());
                    m_p.setPen(Qt::black);
                    m_p.drawText(QRectF(r.left(), bars.bottom(), r.width(), fm.height()),
                                 int(Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip), readable);
                }
                const QString why = drawCode39(m_p, bars, data);
                if (!why.isEmpty() && error.isEmpty())
                    error = why;
                break;
            }
            }
        }
        return error;
    }

private:
    QPainter& m_p;
    Scale m_s;
};

Outcome Report::render(QPagedPaintDevice& device) const
{
    Outcome out;
    const QRectF area = device.pageLayout().paintRect(QPageLayout::Point);
    // Both directions use the vertical resolution: at 600 dpi, 1440 twips are 600 pixels.
    const Scale s{device.logicalDpiY() / 1440.0};
    QPainter painter;
    if (!painter.begin(&device)) {
        out.error = QStringLiteral("The document could not be started on the printer or in the file.");
        return out;
    }
    Layout layout(*this, device, s, int(area.height() * 20.0));
    QVector<Page> pages = layout.run();
    Painter paint(painter, s);
    for (int copy = 0; copy < std::max(1, copies) && out.error.isEmpty(); ++copy) {
        for (int n = 0; n < pages.size(); ++n) {
            // The device starts on its first page, so a new one is asked for before every page but
            // the very first. A page that cannot be started ends the copy at once; an item that
            // cannot be drawn lets this copy finish but stops further ones.
            if ((copy > 0 || n > 0) && !device.newPage()) {
                out.error = QStringLiteral("A new page could not be started.");
                break;
            }
            for (Placed& placed : pages[n]) {
                // Filled in only now that all pages are laid out; every copy counts from page 1.
                placed.ctx.m_page = n + 1;
                placed.ctx.m_pageCount = int(pages.size());
                const QString why = paint.paint(placed);
                if (!why.isEmpty() && out.error.isEmpty())
                    out.error = why;
            }
        }
    }
    if (!painter.end() && out.error.isEmpty())
        out.error = QStringLiteral("The document could not be finished on the printer or in the file.");
    out.pages = int(pages.size()) * std::max(1, copies);
    out.ok = out.error.isEmpty();
    return out;
}

}  // namespace report

// ---- label sheets (drawn with the same painter as the reports' bands) ----

namespace report {

Outcome LabelSheet::render(QPagedPaintDevice& device) const
{
    Outcome out;
    const Scale s{device.logicalDpiY() / 1440.0};
    QPainter painter;
    if (!painter.begin(&device)) {
        out.error = QStringLiteral("The document could not be started on the printer or in the file.");
        return out;
    }
    Painter paint(painter, s);
    // The places are reckoned in floating point: no sheet's figures overflow them. The rows end
    // the sheet where they run out.
    int k = 0;
    for (int r = 0; r < down && k < rows.size(); ++r) {
        for (int c = 0; c < across && k < rows.size(); ++c, ++k) {
            Placed placed;
            placed.band = &label;
            placed.ctx.m_rows = &rows;
            placed.ctx.m_row = k;
            placed.top = 0;
            painter.save();
            // With left 300, top 700, width 3600, gap 142 and height 2160, the third label of the
            // second row starts at 300 + 2 × 3742 = 7784 across and 700 + 2160 = 2860 down. Saving
            // and restoring around each label keeps the moves from adding up.
            painter.translate(s.px(left + double(c) * (double(width) + gap)), s.px(top + double(r) * height));
            const QString why = paint.paint(placed);
            painter.restore();
            if (!why.isEmpty() && out.error.isEmpty())
                out.error = why;
        }
    }
    if (!painter.end() && out.error.isEmpty())
        out.error = QStringLiteral("The document could not be finished on the printer or in the file.");
    out.pages = 1;
    out.ok = out.error.isEmpty();
    return out;
}

}  // namespace report
