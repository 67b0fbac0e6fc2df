#pragma once

#include <QString>
#include <QStringList>

// Reading back what a test printed to PDF (poppler-utils and zbar-tools).

// The text of a PDF as `pdftotext -layout` lays it out, pages separated by form feeds; "" when
// it cannot be read.
QString pdfText(const QString& pdfPath);
// The text of each page.
QStringList pdfPages(const QString& pdfPath);
// Page `page` (from 1) rasterised to a PNG at `dpi`; the PNG's path, or "" on failure.
QString pdfPagePng(const QString& pdfPath, int page, const QString& pngBase, int dpi = 150);
// The barcodes zbarimg decodes in an image, as "CODE-39:DATA" lines sorted; empty when none.
QStringList decodedBarcodes(const QString& imagePath);
