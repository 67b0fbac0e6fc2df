#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's own pictures, SVG files built into the program (icons/icons.qrc) so that every
// workstation shows the same set: a rounded tile in the colour of the function with a white sign
// on it.
namespace icons {

// The picture of a toolbar button by its key ("Customer" ... "Despatch"); a null icon for a key
// that has none.
QIcon toolbarIcon(const QString& key);
// The picture of an options page button by its key ("Logo", "Company", "Financial", "Product",
// "User"); a null icon for a key that has none.
QIcon optionsIcon(const QString& key);
// The program's window icon.
QIcon appIcon();
// The splash window's banner and side picture.
QPixmap splashBanner(const QSize& size);
QPixmap splashSide(const QSize& size);

}  // namespace icons
