#include "app/StartupAside.h"
#include "shell/windows/Icons.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>

namespace {

QString selectOne(Database& db)
{
    auto v = db.selectRaw(QStringLiteral("SELECT 'one'"));
    return v ? v->rows.value(0).value(0).toString() : v.error().description;
}

}  // namespace

// The database opened aside serves the first opening of that same database, failure and all; any
// other opening, and every one after it, opens the database itself.
TEST(OpenedAside, ServesTheFirstOpeningOfItsOwnDatabaseOnly)
{
    TestDatabase t;
    startup::OpenedAside aside(t.target());
    DbError err;
    auto first = aside.open(t.target(), &err);
    ASSERT_TRUE(first) << qPrintable(err.description);
    EXPECT_EQ(selectOne(*first), QStringLiteral("one"));
    // Its notices live on the thread that took it, not on the one that opened it and ended.
    EXPECT_EQ(first->notices().thread(), QThread::currentThread());
    // Taken: the next opening of the same database is an opening of its own.
    auto second = aside.open(t.target(), &err);
    ASSERT_TRUE(second) << qPrintable(err.description);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(selectOne(*second), QStringLiteral("one"));

    QTemporaryDir d;
    const ConnectionTarget missing = ConnectionTarget::sqliteFile(d.filePath(QStringLiteral("missing.db")));
    DbError direct;
    ASSERT_FALSE(Database::open(missing, &direct));
    startup::OpenedAside failing(missing);
    // Another database: opened where it is asked, and the one aside still waits for its own.
    DbError other;
    EXPECT_TRUE(failing.open(t.target(), &other)) << qPrintable(other.description);
    DbError said;
    EXPECT_FALSE(failing.open(missing, &said));
    EXPECT_EQ(said.description, direct.description);
    EXPECT_EQ(said.number, direct.number);
    // Once its failure is told, the file made since is opened.
    QFile(missing.filePath).open(QIODevice::WriteOnly);
    DbError afterwards;
    EXPECT_TRUE(failing.open(missing, &afterwards)) << qPrintable(afterwards.description);

    // Nothing begun: every opening is the database's own.
    startup::OpenedAside none;
    DbError own;
    EXPECT_TRUE(none.open(t.target(), &own)) << qPrintable(own.description);
}

// The splash's pictures drawn on another thread are the pictures it would draw itself, taken once;
// a picture of another size is drawn where it is asked.
TEST(SplashPictures, DrawnOnAnotherThreadTheyAreTheSplashsOwnTakenOnce)
{
    const QImage ownBanner = icons::splashBanner(icons::kSplashBannerSize).toImage();
    const QImage ownSide = icons::splashSide(icons::kSplashSideSize).toImage();
    const auto same = [](const QImage& a, const QImage& b) { return a.convertToFormat(b.format()) == b; };

    icons::SplashPictures aside;
    std::thread([&aside] { aside = icons::drawSplashPictures(); }).join();
    EXPECT_TRUE(same(aside.banner, ownBanner));
    EXPECT_TRUE(same(aside.side, ownSide));

    // Marked, so that what the splash takes tells from what it draws.
    aside.banner.setPixel(0, 0, qRgba(1, 2, 3, 255));
    const QImage marked = aside.banner;
    std::promise<icons::SplashPictures> drawn;
    icons::useSplashPictures(drawn.get_future().share());
    std::thread([&drawn, aside] { drawn.set_value(aside); }).join();
    EXPECT_TRUE(same(icons::splashBanner(icons::kSplashBannerSize).toImage(), marked));
    EXPECT_TRUE(same(icons::splashSide(icons::kSplashSideSize).toImage(), ownSide));
    // Taken once: the next splash draws its own.
    EXPECT_TRUE(same(icons::splashBanner(icons::kSplashBannerSize).toImage(), ownBanner));

    // Handed over at another size than asked: drawn at the size asked.
    std::promise<icons::SplashPictures> other;
    other.set_value(aside);
    icons::useSplashPictures(other.get_future().share());
    const QImage small = icons::splashBanner(QSize(200, 40)).toImage();
    EXPECT_EQ(small.size(), QSize(200, 40));
    EXPECT_NE(small.pixel(0, 0), qRgba(1, 2, 3, 255));
    icons::useSplashPictures({});
}
