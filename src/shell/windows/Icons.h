#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <future>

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
// The splash window's banner and side picture, at the sizes the splash shows them. Each is the
// picture handed over by useSplashPictures when one was, waited for while it is being drawn, else
// drawn now.
inline constexpr QSize kSplashBannerSize{363, 70};
inline constexpr QSize kSplashSideSize{96, 71};
QPixmap splashBanner(const QSize& size);
QPixmap splashSide(const QSize& size);

// The splash's pictures drawn into images, on any thread: the start-up draws them beside the
// window's thread while it makes the splash. They hold no text, so they wait for no font.
struct SplashPictures {
    QImage banner, side;
};
SplashPictures drawSplashPictures();
// The next splash takes these pictures in place of drawing its own, once.
void useSplashPictures(std::shared_future<SplashPictures> drawn);

}  // namespace icons
