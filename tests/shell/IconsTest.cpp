/*
 * Draws the program's pictures at the sizes it uses and looks at single pixels: opaque where a
 * tile or band must be, clear where nothing is drawn. One parameterised test covers the keys of
 * the toolbar and the options pages, and others cover unknown keys and the splash pictures. The
 * last test leaves the icons functions aside and reads the SVG files straight from the resources.
 */
#include "shell/windows/Icons.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QSvgRenderer>
#include <gtest/gtest.h>

// The pictures' resource file, loaded by name so that this test reads the files themselves.
static void loadIconResources()
{
    // The macro declares a function of the global namespace, so it has to stand in a function
    // outside any namespace; that is why this one is not in the block below.
    Q_INIT_RESOURCE(icons);
}

namespace {

struct IconCase {
    const char* key;
    bool optionsPage;
};

class IconOfKey : public ::testing::TestWithParam<IconCase> {};

TEST_P(IconOfKey, DrawsAFullTileAtEverySizeTheProgramAsks)
{
    const IconCase c = GetParam();
    // Toolbar and options pages have separate sets of keys; the flag picks the lookup.
    const QIcon icon = c.optionsPage ? icons::optionsIcon(QLatin1String(c.key)) : icons::toolbarIcon(QLatin1String(c.key));
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 24, 32, 64, 80}) {
        const QImage img = icon.pixmap(QSize(size, size)).toImage();
        ASSERT_EQ(img.size(), QSize(size, size)) << size;
        // The rounded tile covers the middle and leaves the corners clear.
        EXPECT_EQ(qAlpha(img.pixel(size / 2, size / 2)), 255) << size;
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0) << size;
    }
}

// Test names may not contain blanks, so "Booking In" runs as BookingIn.
INSTANTIATE_TEST_SUITE_P(
    Keys, IconOfKey,
    ::testing::Values(IconCase{"Customer", false}, IconCase{"Supplier", false}, IconCase{"Sales", false},
                      IconCase{"Invoices", false}, IconCase{"Purchases", false}, IconCase{"Stock", false},
                      IconCase{"Booking In", false}, IconCase{"Returns", false}, IconCase{"Credits", false},
                      IconCase{"Reports", false}, IconCase{"Item Check", false}, IconCase{"Despatch", false},
                      IconCase{"Logo", true}, IconCase{"Company", true}, IconCase{"Financial", true},
                      IconCase{"Product", true}, IconCase{"User", true}),
    [](const ::testing::TestParamInfo<IconCase>& i) { return QString::fromLatin1(i.param.key).remove(' ').toStdString(); });

TEST(Icons, AKeyWithoutAPictureGivesANullIcon)
{
    // A key counts only in its own set: "Logo" is an options key and "Stock" a toolbar key, and
    // neither is found in the other.
    EXPECT_TRUE(icons::toolbarIcon(QStringLiteral("Logo")).isNull());
    EXPECT_TRUE(icons::optionsIcon(QStringLiteral("Stock")).isNull());
    EXPECT_TRUE(icons::optionsIcon(QStringLiteral("Data")).isNull());
    EXPECT_TRUE(icons::toolbarIcon(QString()).isNull());
}

TEST(Icons, TheProgramAndTheSplashWindowHaveTheirPictures)
{
    EXPECT_EQ(icons::appIcon().pixmap(QSize(32, 32)).size(), QSize(32, 32));

    const QImage banner = icons::splashBanner(QSize(363, 70)).toImage();
    ASSERT_EQ(banner.size(), QSize(363, 70));
    EXPECT_EQ(qAlpha(banner.pixel(34, 35)), 255);   // the stock tile
    EXPECT_EQ(qAlpha(banner.pixel(300, 35)), 255);  // the band behind the name

    const QImage side = icons::splashSide(QSize(96, 71)).toImage();
    ASSERT_EQ(side.size(), QSize(96, 71));
    EXPECT_EQ(qAlpha(side.pixel(10, 35)), 0);   // left of the picture
    EXPECT_EQ(qAlpha(side.pixel(60, 35)), 255);  // the despatch tile, at the right
}

TEST(IconFiles, EveryPictureInTheResourceFileIsAValidDrawingOnItsCanvas)
{
    loadIconResources();
    int files = 0;
    QDirIterator it(QStringLiteral(":/icons"), {QStringLiteral("*.svg")});
    while (it.hasNext()) {
        const QString file = it.next();
        ++files;
        QSvgRenderer svg(file);
        ASSERT_TRUE(svg.isValid()) << qPrintable(file);
        // The banner has the size of its place in the splash window; the other drawings share a
        // square canvas.
        const QSize canvas = QFileInfo(file).baseName() == QLatin1String("splash-banner") ? QSize(363, 70) : QSize(64, 64);
        EXPECT_EQ(svg.defaultSize(), canvas) << qPrintable(file);
    }
    // Also fails when the folder is empty or not loaded, where the loop would check nothing.
    // Change the number when a picture is added or removed.
    EXPECT_EQ(files, 18);
}

}  // namespace
