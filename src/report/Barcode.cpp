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

namespace {

using Symbol = std::unique_ptr<zint_symbol, void (*)(zint_symbol*)>;

// The Code 39 symbol of `data`, encoded; null with the reason when it cannot be. The text goes
// to libzint as UTF-8 in its Unicode mode, so that every character reaches it as itself and is
// judged for what it is, not as a "?" put in its place.
Symbol encodeCode39(const QString& data, QString* refusal)
{
    Symbol symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) {
        *refusal = QStringLiteral("The barcode could not be made.");
        return Symbol(nullptr, ZBarcode_Delete);
    }
    symbol->symbology = BARCODE_CODE39;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0;  // the readable text is drawn by the caller, in its own font
    const QByteArray bytes = code39Capitals(data).toUtf8();
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                   int(bytes.size()));
    if (rc >= ZINT_ERROR) {
        *refusal = QStringLiteral("\"%1\" cannot be printed as a Code 39 barcode: %2")
                       .arg(data, QString::fromLatin1(symbol->errtxt));
        return Symbol(nullptr, ZBarcode_Delete);
    }
    return symbol;
}

}  // namespace

QString code39Refusal(const QString& data)
{
    QString refusal;
    encodeCode39(data, &refusal);
    return refusal;
}

QString drawCode39(QPainter& painter, const QRectF& box, const QString& data)
{
    QString refusal;
    const Symbol symbol = encodeCode39(data, &refusal);
    if (!symbol)
        return refusal;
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
