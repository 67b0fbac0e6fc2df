#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace report {

// Draws the Code 39 bars of `data` (start and stop characters are added) with libzint, scaled to
// fill `box` on the painter. Lower-case letters a to z are printed as capitals. Returns "" when
// drawn, else why the data cannot be a Code 39 barcode (code39Refusal) or could not be drawn.
QString drawCode39(QPainter& painter, const QRectF& box, const QString& data);

// Why `data` cannot be a Code 39 barcode, "" when it can: the same encoding the bars are drawn
// from says so, so a text this passes is one drawCode39 draws. Digits are only 0 to 9: "١٢٣"
// and "１２３" are digits of other scripts, which Code 39 has no bars for. An empty text is
// refused too.
QString code39Refusal(const QString& data);
inline bool code39Holds(const QString& data) { return code39Refusal(data).isEmpty(); }

// The text Code 39 is asked to hold: `data` with a to z as capitals and every other character
// as it is. Only those letters become capitals, since other characters' capitals are not the same
// characters one for one ("ß" is "SS", "ı" is the capital of "i"): bars of those would scan as
// another value, so such a text is refused as any other Code 39 cannot hold.
QString code39Capitals(const QString& data);

}  // namespace report
