#include "report/Barcode.h"

#include <QPainter>
#include <memory>
#include <zint.h>

namespace report {

QString code39Capitals(const QString& data)
{
    QString capitals = data;
    for (QChar& c : capitals)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return capitals;
}

QString drawCode39(QPainter& painter, const QRectF& box, const QString& data)
{
    const QByteArray bytes = code39Capitals(data).toLatin1();
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        return QStringLiteral("The barcode could not be made.");
    symbol->symbology = BARCODE_CODE39;
    symbol->show_hrt = 0;  // the readable text is drawn by the caller, in its own font
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                   int(bytes.size()));
    if (rc >= ZINT_ERROR)
        return QStringLiteral("\"%1\" cannot be printed as a Code 39 barcode: %2")
            .arg(data, QString::fromLatin1(symbol->errtxt));
    if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0
        || symbol->vector->height <= 0)
        return QStringLiteral("The barcode \"%1\" could not be drawn: %2").arg(data, QString::fromLatin1(symbol->errtxt));

    const zint_vector* v = symbol->vector;
    const double sx = box.width() / v->width;
    const double sy = box.height() / v->height;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next)
        painter.drawRect(QRectF(box.left() + r->x * sx, box.top() + r->y * sy, r->width * sx, r->height * sy));
    painter.restore();
    return {};
}

}  // namespace report
