#include "shell/windows/Icons.h"

#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>

// The pictures live in this static library's resource file; naming its loader here keeps it in
// every program that shows an icon (the application and the tests alike).
static void loadIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace icons {

namespace {

// The picture of a key: "Booking In" is ":/icons/booking-in.svg".
QString fileOf(const QString& key)
{
    static const bool loaded = (loadIconResources(), true);
    Q_UNUSED(loaded);
    return QStringLiteral(":/icons/%1.svg").arg(key.toLower().replace(QLatin1Char(' '), QLatin1Char('-')));
}

QIcon iconOf(const QStringList& keys, const QString& key)
{
    return keys.contains(key) ? QIcon(fileOf(key)) : QIcon();
}

// Draws the picture of `key` over `pm`, scaled into `where`.
void drawInto(QPixmap& pm, const QString& key, const QRectF& where)
{
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer(fileOf(key)).render(&p, where);
}

QPixmap blank(const QSize& size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    return pm;
}

}  // namespace

QIcon toolbarIcon(const QString& key)
{
    static const QStringList keys{"Customer", "Supplier", "Sales", "Invoices", "Purchases", "Stock",
                                  "Booking In", "Returns", "Credits", "Reports", "Item Check", "Despatch"};
    return iconOf(keys, key);
}

QIcon optionsIcon(const QString& key)
{
    static const QStringList keys{"Logo", "Company", "Financial", "Product", "User"};
    return iconOf(keys, key);
}

QIcon appIcon() { return QIcon(fileOf(QStringLiteral("Stock"))); }

QPixmap splashBanner(const QSize& size)
{
    QPixmap pm = blank(size);
    drawInto(pm, QStringLiteral("Splash Banner"), QRectF(QPointF(0, 0), size));
    drawInto(pm, QStringLiteral("Stock"), QRectF(10, (size.height() - 48) / 2, 48, 48));
    return pm;
}

QPixmap splashSide(const QSize& size)
{
    QPixmap pm = blank(size);
    const int s = qMin(size.width(), size.height()) - 4;
    drawInto(pm, QStringLiteral("Despatch"), QRectF(size.width() - s - 2, (size.height() - s) / 2, s, s));
    return pm;
}

}  // namespace icons
