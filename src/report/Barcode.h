#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace report {

// Draws the Code 39 bars of `data` (start and stop characters are added) with libzint, scaled to
// fill `box` on the painter. Lower-case letters are printed as capitals. Returns "" when drawn,
// else why the data cannot be a Code 39 barcode.
QString drawCode39(QPainter& painter, const QRectF& box, const QString& data);

}  // namespace report
