#include "shell/windows/Icons.h"

#include <QFont>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace icons {

namespace {

using Glyph = std::function<void(QPainter&, const QColor& tile)>;

// Every glyph is drawn on a 64 x 64 grid.
void person(QPainter& p, qreal cx, qreal top, qreal scale)
{
    p.drawEllipse(QPointF(cx, top + 9 * scale), 8.5 * scale, 8.5 * scale);
    QPainterPath body;
    body.moveTo(cx - 16 * scale, top + 40 * scale);
    body.cubicTo(cx - 16 * scale, top + 22 * scale, cx + 16 * scale, top + 22 * scale, cx + 16 * scale, top + 40 * scale);
    body.closeSubpath();
    p.drawPath(body);
}

void wheel(QPainter& p, qreal x, qreal y, const QColor& tile)
{
    p.drawEllipse(QPointF(x, y), 5.5, 5.5);
    p.save();
    p.setBrush(tile);
    p.drawEllipse(QPointF(x, y), 2.2, 2.2);
    p.restore();
}

void box(QPainter& p, const QRectF& r, const QColor& tile)
{
    p.drawRect(r);
    p.save();
    p.setPen(QPen(tile, 2));
    p.drawLine(QPointF(r.left(), r.top() + r.height() * 0.3), QPointF(r.right(), r.top() + r.height() * 0.3));
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.top() + r.height() * 0.3));
    p.restore();
}

void documentShape(QPainter& p, const QColor& tile, bool lines)
{
    QPainterPath d;
    d.moveTo(16, 8);
    d.lineTo(38, 8);
    d.lineTo(48, 18);
    d.lineTo(48, 56);
    d.lineTo(16, 56);
    d.closeSubpath();
    p.drawPath(d);
    p.save();
    p.setPen(QPen(tile, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(38, 8), QPointF(38, 18));
    p.drawLine(QPointF(38, 18), QPointF(48, 18));
    if (lines)
        for (int y : {27, 34, 41, 48})
            p.drawLine(QPointF(22, y), QPointF(y == 48 ? 34 : 42, y));
    p.restore();
}

void arrow(QPainter& p, QPointF from, QPointF to, qreal width)
{
    p.save();
    p.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    const QLineF l(to, from);
    QLineF a = l;
    a.setLength(width * 2.6);
    QLineF b = a;
    a.setAngle(l.angle() + 35);
    b.setAngle(l.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
    p.restore();
}

const QHash<QString, QPair<QColor, Glyph>>& glyphs()
{
    static const QHash<QString, QPair<QColor, Glyph>> map{
        {QStringLiteral("Customer"), {QColor(0x2E, 0x7D, 0x32), [](QPainter& p, const QColor&) { person(p, 32, 12, 1.0); }}},
        {QStringLiteral("Supplier"),
         {QColor(0x6D, 0x4C, 0x41),
          [](QPainter& p, const QColor& tile) {
              QPainterPath f;
              f.moveTo(8, 54);
              f.lineTo(8, 30);
              f.lineTo(20, 22);
              f.lineTo(20, 30);
              f.lineTo(32, 22);
              f.lineTo(32, 30);
              f.lineTo(42, 22);
              f.lineTo(42, 10);
              f.lineTo(52, 10);
              f.lineTo(52, 54);
              f.closeSubpath();
              p.drawPath(f);
              p.save();
              p.setBrush(tile);
              for (int x : {13, 24, 35})
                  p.drawRect(QRectF(x, 36, 6, 6));
              p.drawRect(QRectF(44, 42, 6, 12));
              p.restore();
          }}},
        {QStringLiteral("Sales"),
         {QColor(0x15, 0x65, 0xC0),
          [](QPainter& p, const QColor& tile) {
              p.save();
              p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
              p.drawPolyline(QPolygonF({QPointF(6, 12), QPointF(14, 12), QPointF(20, 40), QPointF(48, 40)}));
              p.restore();
              p.drawPolygon(QPolygonF({QPointF(15, 18), QPointF(56, 18), QPointF(51, 35), QPointF(19, 35)}));
              wheel(p, 23, 49, tile);
              wheel(p, 45, 49, tile);
          }}},
        {QStringLiteral("Invoices"), {QColor(0x00, 0x83, 0x8F), [](QPainter& p, const QColor& t) { documentShape(p, t, true); }}},
        {QStringLiteral("Purchases"),
         {QColor(0x5E, 0x35, 0xB1),
          [](QPainter& p, const QColor& tile) {
              p.drawRoundedRect(QRectF(14, 12, 36, 46), 4, 4);
              p.save();
              p.setBrush(tile);
              p.setPen(QPen(Qt::white, 2));
              p.drawRoundedRect(QRectF(24, 7, 16, 10), 3, 3);
              p.setPen(QPen(tile, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
              p.setBrush(Qt::NoBrush);
              for (int y : {28, 42}) {
                  p.drawPolyline(QPolygonF({QPointF(19, y), QPointF(22, y + 3), QPointF(27, y - 3)}));
                  p.drawLine(QPointF(31, y), QPointF(44, y));
              }
              p.restore();
          }}},
        {QStringLiteral("Stock"),
         {QColor(0xEF, 0x6C, 0x00),
          [](QPainter& p, const QColor& tile) {
              box(p, QRectF(8, 34, 22, 20), tile);
              box(p, QRectF(34, 34, 22, 20), tile);
              box(p, QRectF(21, 10, 22, 20), tile);
          }}},
        {QStringLiteral("Booking In"),
         {QColor(0xC7, 0x78, 0x00),
          [](QPainter& p, const QColor& tile) {
              box(p, QRectF(12, 34, 40, 22), tile);
              arrow(p, QPointF(32, 6), QPointF(32, 28), 5);
          }}},
        {QStringLiteral("Returns"),
         {QColor(0xC6, 0x28, 0x28),
          [](QPainter& p, const QColor&) {
              p.save();
              p.setBrush(Qt::NoBrush);
              p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
              QPainterPath u;
              u.moveTo(46, 50);
              u.lineTo(46, 30);
              u.arcTo(QRectF(18, 14, 28, 28), 0, 180);
              u.lineTo(18, 34);
              p.drawPath(u);
              p.restore();
              p.drawPolygon(QPolygonF({QPointF(8, 32), QPointF(28, 32), QPointF(18, 46)}));
          }}},
        {QStringLiteral("Credits"),
         {QColor(0xAD, 0x14, 0x57),
          [](QPainter& p, const QColor& tile) {
              p.drawRoundedRect(QRectF(8, 16, 48, 32), 5, 5);
              p.save();
              p.setBrush(tile);
              p.drawRect(QRectF(8, 22, 48, 7));
              p.drawRoundedRect(QRectF(14, 36, 14, 6), 2, 2);
              p.restore();
          }}},
        {QStringLiteral("Reports"),
         {QColor(0x28, 0x35, 0x93),
          [](QPainter& p, const QColor&) {
              p.drawRect(QRectF(14, 34, 9, 18));
              p.drawRect(QRectF(27, 22, 9, 30));
              p.drawRect(QRectF(40, 12, 9, 40));
              p.drawRect(QRectF(9, 53, 46, 3));
          }}},
        {QStringLiteral("Item Check"),
         {QColor(0x37, 0x47, 0x4F),
          [](QPainter& p, const QColor&) {
              p.save();
              p.setBrush(Qt::NoBrush);
              p.setPen(QPen(Qt::white, 6));
              p.drawEllipse(QPointF(27, 27), 14, 14);
              p.setPen(QPen(Qt::white, 8, Qt::SolidLine, Qt::RoundCap));
              p.drawLine(QPointF(38, 38), QPointF(52, 52));
              p.restore();
          }}},
        {QStringLiteral("Despatch"),
         {QColor(0x00, 0x69, 0x5C),
          [](QPainter& p, const QColor& tile) {
              p.drawRect(QRectF(6, 16, 32, 28));
              p.drawPolygon(QPolygonF({QPointF(40, 24), QPointF(50, 24), QPointF(58, 34), QPointF(58, 44), QPointF(40, 44)}));
              p.save();
              p.setBrush(tile);
              p.drawPolygon(QPolygonF({QPointF(44, 28), QPointF(49, 28), QPointF(54, 34), QPointF(44, 34)}));
              p.restore();
              wheel(p, 16, 48, tile);
              wheel(p, 48, 48, tile);
          }}},
        // The options pages.
        {QStringLiteral("Logo"),
         {QColor(0x00, 0x89, 0x7B),
          [](QPainter& p, const QColor& tile) {
              p.drawRoundedRect(QRectF(8, 12, 48, 40), 4, 4);
              p.save();
              p.setBrush(tile);
              p.drawPolygon(QPolygonF({QPointF(13, 47), QPointF(27, 27), QPointF(36, 39), QPointF(42, 32), QPointF(51, 47)}));
              p.drawEllipse(QPointF(43, 21), 4, 4);
              p.restore();
          }}},
        {QStringLiteral("Company"),
         {QColor(0x45, 0x5A, 0x64),
          [](QPainter& p, const QColor& tile) {
              p.drawRect(QRectF(14, 8, 36, 48));
              p.save();
              p.setBrush(tile);
              for (int row = 0; row < 4; ++row)
                  for (int col = 0; col < 3; ++col)
                      p.drawRect(QRectF(19 + col * 10, 13 + row * 9, 6, 5));
              p.drawRect(QRectF(28, 47, 8, 9));
              p.restore();
          }}},
        {QStringLiteral("Financial"),
         {QColor(0x2E, 0x7D, 0x32),
          [](QPainter& p, const QColor&) {
              QFont f(QStringLiteral("DejaVu Sans"));
              f.setPixelSize(44);
              f.setBold(true);
              p.setFont(f);
              p.setPen(Qt::white);
              p.drawText(QRectF(0, 0, 64, 64), Qt::AlignCenter, QString(QChar(0x00A3)));
          }}},
        {QStringLiteral("Product"),
         {QColor(0xEF, 0x6C, 0x00),
          [](QPainter& p, const QColor& tile) {
              QPainterPath tag;
              tag.moveTo(8, 30);
              tag.lineTo(30, 8);
              tag.lineTo(54, 8);
              tag.lineTo(54, 32);
              tag.lineTo(32, 54);
              tag.closeSubpath();
              p.drawPath(tag);
              p.save();
              p.setBrush(tile);
              p.drawEllipse(QPointF(44, 18), 4.5, 4.5);
              p.restore();
          }}},
        {QStringLiteral("User"),
         {QColor(0x15, 0x65, 0xC0),
          [](QPainter& p, const QColor& tile) {
              p.save();
              p.setOpacity(0.75);
              person(p, 42, 10, 0.8);
              p.restore();
              p.save();
              p.setPen(QPen(tile, 3));
              person(p, 26, 16, 1.0);
              p.restore();
          }}},
    };
    return map;
}

QPixmap tile(const QString& key, int size)
{
    const auto it = glyphs().constFind(key);
    if (it == glyphs().constEnd())
        return {};
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    const QColor c = it->first;
    QLinearGradient g(0, 0, 0, 64);
    g.setColorAt(0, c.lighter(125));
    g.setColorAt(1, c);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, 62, 62), 12, 12);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    it->second(p, c);
    return pm;
}

QIcon iconOf(const QString& key)
{
    if (!glyphs().contains(key))
        return {};
    QIcon icon;
    for (int s : {16, 24, 32, 48, 64, 80})
        icon.addPixmap(tile(key, s));
    return icon;
}

}  // namespace

QIcon toolbarIcon(const QString& key)
{
    static const QStringList keys{"Customer", "Supplier", "Sales", "Invoices", "Purchases", "Stock",
                                  "Booking In", "Returns", "Credits", "Reports", "Item Check", "Despatch"};
    return keys.contains(key) ? iconOf(key) : QIcon();
}

QIcon optionsIcon(const QString& key)
{
    static const QStringList keys{"Logo", "Company", "Financial", "Product", "User"};
    return keys.contains(key) ? iconOf(key) : QIcon();
}

QIcon appIcon() { return iconOf(QStringLiteral("Stock")); }

QPixmap splashBanner(const QSize& size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), 0);
    g.setColorAt(0, QColor(0x1F, 0x3A, 0x5F));
    g.setColorAt(1, QColor(0x5A, 0x76, 0xA0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0, 0, size.width(), size.height()), 6, 6);
    p.drawPixmap(QRect(10, (size.height() - 48) / 2, 48, 48), tile(QStringLiteral("Stock"), 48));
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(int(size.height() * 0.5));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(70, 0, size.width() - 80, size.height()), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Orvanta"));
    return pm;
}

QPixmap splashSide(const QSize& size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const int s = qMin(size.width(), size.height()) - 4;
    p.drawPixmap(QRect(size.width() - s - 2, (size.height() - s) / 2, s, s), tile(QStringLiteral("Despatch"), s));
    return pm;
}

}  // namespace icons
