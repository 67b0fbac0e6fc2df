#include "shell/windows/Icons.h"

#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>

#include <mutex>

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
void drawInto(QPaintDevice& pm, const QString& key, const QRectF& where)
{
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer(fileOf(key)).render(&p, where);
}

// An image, not a pixmap: the splash's pictures may be drawn on a thread other than the window's.
QImage blank(const QSize& size)
{
    QImage pm(size, QImage::Format_ARGB32_Premultiplied);
    pm.fill(Qt::transparent);
    return pm;
}

QImage drawBanner(const QSize& size)
{
    QImage pm = blank(size);
    drawInto(pm, QStringLiteral("Splash Banner"), QRectF(QPointF(0, 0), size));
    drawInto(pm, QStringLiteral("Stock"), QRectF(10, (size.height() - 48) / 2, 48, 48));
    return pm;
}

QImage drawSide(const QSize& size)
{
    QImage pm = blank(size);
    const int s = qMin(size.width(), size.height()) - 4;
    drawInto(pm, QStringLiteral("Despatch"), QRectF(size.width() - s - 2, (size.height() - s) / 2, s, s));
    return pm;
}

std::mutex handedOverMutex;
std::shared_future<SplashPictures> handedOver;
SplashPictures taken;

// A picture handed over, waited for while it is drawn, when there is one: each is taken once.
QImage handedOverPicture(QImage SplashPictures::*which, const QSize& size)
{
    std::lock_guard lock(handedOverMutex);
    if (handedOver.valid())
        taken = std::exchange(handedOver, {}).get();
    const QImage picture = std::exchange(taken.*which, QImage());
    return picture.size() == size ? picture : QImage();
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
    const QImage drawn = handedOverPicture(&SplashPictures::banner, size);
    return QPixmap::fromImage(drawn.isNull() ? drawBanner(size) : drawn);
}

QPixmap splashSide(const QSize& size)
{
    const QImage drawn = handedOverPicture(&SplashPictures::side, size);
    return QPixmap::fromImage(drawn.isNull() ? drawSide(size) : drawn);
}

SplashPictures drawSplashPictures() { return {drawBanner(kSplashBannerSize), drawSide(kSplashSideSize)}; }

void useSplashPictures(std::shared_future<SplashPictures> drawn)
{
    std::lock_guard lock(handedOverMutex);
    handedOver = std::move(drawn);
}

}  // namespace icons
