#pragma once

#include <QString>

class QImage;
class QWidget;

// Pictures a test may keep for a person to look at: written only when ORVANTA_KEEP_PICTURES
// names a folder, as `<folder>/<name>.png`. Without it a test writes nothing outside its own
// temporary folder.
namespace keptPictures {

QString folder();
void keep(QWidget* w, const QString& name);
void keep(const QImage& image, const QString& name);
// A PNG file the test already made in its own folder.
void keepFile(const QString& png, const QString& name);

}  // namespace keptPictures
