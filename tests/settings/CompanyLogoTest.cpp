/*
 * A logo is followed from a picture file into the company_details row, from there to a copy named
 * logo.dat in the roaming folder, and finally to the path handed out as its link. saveLogo fills
 * the row and needs one to exist, setLogo brings the copy in line with the database, and
 * getLogoLink compares the copy with the recorded size before it returns a path. Each test has its
 * own database and temporary folder, so no copy exists unless the test or the called code makes
 * one. Refusals are checked by their message and by what stayed unchanged in the row.
 */
#include "ui/AppContext.h"
#include "settings/windows/LogoActions.h"
#include "support/Rows.h"
#include "support/ScriptedUi.h"
#include "support/TestDatabase.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class CompanyLogo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctx.db = &t.db();
        ctx.session.currentUser = QStringLiteral("BOSS");
        ctx.session.adminUser = true;
        // The slash at the end is needed, because "image" is appended directly. The temporary
        // folder exists, but nothing below it does.
        ctx.paths.roaming = home.path() + QStringLiteral("/Brackwell/Orvanta/");
    }

    // A readable picture of exactly that many bytes: a small PNG padded at its end (readers stop
    // at the picture's end).
    QString picture(qint64 size)
    {
        // The size is part of the file name and the contents depend on it alone, so a second call
        // with the same size rewrites the same file and gives the tests something to compare with.
        // The size must not be below that of the PNG itself, since nothing is cut off.
        const QString path = home.filePath(QStringLiteral("picture-%1.png").arg(size));
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // The padding varies so that lost or shifted bytes show in a comparison: byte 36 is 252 %
        // 251 = 1, byte 100 is 700 % 251 = 198.
        for (qint64 i = bytes.size(); i < size; ++i)
            bytes.append(char(i * 7 % 251));
        // The destructor flushes and closes the file on return, before the caller can read the
        // path.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    QByteArray readAll(const QString& path)
    {
        QFile f(path);
        // The marker keeps a file that cannot be opened apart from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QString logoDat() const { return ctx.paths.roaming + QStringLiteral("image/logo.dat"); }
    // A copy of a logo left from an earlier start.
    void leaveOldCopy()
    {
        // ASSERT_TRUE returns from the function it stands in, so this helper must return void, and
        // a failure ends the helper but not the test that called it.
        ASSERT_TRUE(QDir().mkpath(ctx.paths.roaming + "image"));
        QFile old(logoDat());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old logo");
    }

    // The database is declared before rows, which is initialised from it; members are built in the
    // order of declaration.
    TestDatabase t;
    Rows rows{t.db()};
    QTemporaryDir home;
    AppContext ctx;
    ScriptedUi::Scope s;
};

TEST_F(CompanyLogo, SixtyFourKilobytesAtMost)
{
    const qint64 company = rows.insert("company_details", {{"Name", "ACME"}});
    // The limit itself is allowed: 64 * 1024 = 65536 bytes pass, and one byte more is refused
    // below.
    ASSERT_TRUE(logo::saveLogo(ctx, picture(65536), "first.jpg"));
    EXPECT_TRUE(s.ui().messages().isEmpty());

    EXPECT_FALSE(logo::saveLogo(ctx, picture(65537), "second.jpg"));
    const auto* m = s.ui().lastMessage();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text, "Image must be no larger than 64Kb");
    EXPECT_EQ(m->title, "Invalid Image Size");
    EXPECT_EQ(m->icon, ui::Icon::Exclamation);

    // The first logo is still the one stored.
    EXPECT_EQ(rows.valueOf("company_details", "id", company, "Logo_Name").toString(), "first.jpg");
    EXPECT_EQ(rows.valueOf("company_details", "id", company, "Logo_Size").toLongLong(), 65536);
    // The picture is written again with the same bytes, so this compares the whole stored column
    // and not just its length.
    EXPECT_EQ(rows.valueOf("company_details", "id", company, "Logo").toByteArray(), readAll(picture(65536)));
    EXPECT_EQ(rows.valueOf("company_details", "id", company, "Name").toString(), "ACME");
}

TEST_F(CompanyLogo, WithoutCompanyDetailsTheLogoIsRefusedWithTheirRequest)
{
    EXPECT_FALSE(logo::saveLogo(ctx, picture(300), "logo.bmp"));
    const auto* m = s.ui().lastMessage();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text, "Please fill in your Company Details");
    EXPECT_EQ(m->title, "Invalid");
    EXPECT_EQ(m->icon, ui::Icon::Exclamation);
    // The refused save must not add a details row of its own. An empty table then counts as a logo
    // of size 0, not as an error.
    EXPECT_EQ(rows.count("company_details"), 0);
    EXPECT_EQ(logo::storedLogoSize(t.db()).value(), 0);

    // A copy left from before goes: the database holds no logo.
    leaveOldCopy();
    logo::setLogo(ctx);
    EXPECT_FALSE(QFile::exists(logoDat()));
}

TEST_F(CompanyLogo, OnlyAReadablePictureByAnAdministrator)
{
    const qint64 company = rows.insert("company_details", {{"Name", "ACME"}});
    const QString text = home.filePath("notes.jpg");
    QFile f(text);
    f.open(QIODevice::WriteOnly);
    f.write("not a picture at all");
    // The file object is still in scope when saveLogo reads the path, so without this close the
    // text could still be waiting in its buffer.
    f.close();
    // The name ends in .jpg, yet the file is refused: the contents decide.
    EXPECT_FALSE(logo::saveLogo(ctx, text, "notes.jpg"));
    EXPECT_EQ(s.ui().lastMessage()->text, "The file is not a picture that can be read");
    EXPECT_EQ(s.ui().lastMessage()->title, "Invalid Image");

    ctx.session.adminUser = false;
    // This picture would be accepted from an administrator, so only the missing right can cause
    // the refusal.
    EXPECT_FALSE(logo::saveLogo(ctx, picture(300), "logo.png"));
    EXPECT_EQ(s.ui().lastMessage()->text, "Only an administrator may change these settings.");
    EXPECT_TRUE(rows.valueOf("company_details", "id", company, "Logo").isNull());
}

TEST_F(CompanyLogo, UnreadablePictureIsReported)
{
    rows.insert("company_details", {{"Name", "ACME"}});
    EXPECT_FALSE(logo::saveLogo(ctx, home.filePath("missing.jpg"), "missing.jpg"));
    // Only the start of the message is compared; the text after the last colon is left open.
    EXPECT_TRUE(s.ui().lastMessage()->text.startsWith("Error in OrvantaBas.SaveLogo : 53 : "));
}

TEST_F(CompanyLogo, SetLogoMakesTheFoldersAndAByteCopy)
{
    rows.insert("company_details", {{"Name", "ACME"}});
    ASSERT_TRUE(logo::saveLogo(ctx, picture(300), "logo.jpg"));
    // Saving touches the database only. The folders are still missing here, so setLogo has to make
    // the whole path.
    ASSERT_FALSE(QDir(ctx.paths.roaming).exists());

    logo::setLogo(ctx);
    EXPECT_TRUE(s.ui().messages().isEmpty());
    EXPECT_EQ(readAll(logoDat()), readAll(picture(300)));
}

TEST_F(CompanyLogo, CopyOfALogoTheDatabaseNoLongerHasIsRemoved)
{
    rows.insert("company_details", {{"Name", "ACME"}});
    leaveOldCopy();

    // Here the details row exists but its Logo is NULL; the old copy has to go just as it does
    // when there is no row.
    logo::setLogo(ctx);
    EXPECT_FALSE(QFile::exists(logoDat()));
}

TEST_F(CompanyLogo, SetLogoReportsAFolderItCannotMake)
{
    rows.insert("company_details", {{"Name", "ACME"}});
    // A file stands where the folder should be.
    ASSERT_TRUE(QDir().mkpath(ctx.paths.roaming));
    // A folder cannot be made where a file has the same name, whatever rights the user running the
    // tests has.
    QFile blocker(ctx.paths.roaming + "image");
    blocker.open(QIODevice::WriteOnly);
    blocker.close();

    logo::setLogo(ctx);
    ASSERT_NE(s.ui().lastMessage(), nullptr);
    EXPECT_TRUE(s.ui().lastMessage()->text.startsWith("Error in OrvantaBas.SetLogo : POINT 0  : 75 : "))
        << s.ui().lastMessage()->text.toStdString();
}

TEST_F(CompanyLogo, LinkToTheCheckedCopy)
{
    rows.insert("company_details", {{"Name", "ACME"}});
    ASSERT_TRUE(logo::saveLogo(ctx, picture(300), "logo.jpg"));
    // No setLogo call precedes this, so getLogoLink has to see to the copy itself, and it must not
    // ask the user for a file.
    const QString link = logo::getLogoLink(ctx);
    EXPECT_EQ(link, logoDat());
    EXPECT_TRUE(link.endsWith("/image/logo.dat"));
    EXPECT_TRUE(s.ui().asked.isEmpty());
}

TEST_F(CompanyLogo, NoLinkWithoutALogo)
{
    // A recorded size of 0 means there is no logo: the link is empty and the user is not asked to
    // locate anything.
    rows.insert("company_details", {{"Name", "ACME"}, {"Logo_Size", 0}});
    EXPECT_EQ(logo::getLogoLink(ctx), "");
    rows.insert("company_details", {{"Name", "SECOND ROW"}, {"Logo_Size", 50}});  // only the first row counts
    EXPECT_EQ(logo::getLogoLink(ctx), "");
    EXPECT_TRUE(s.ui().asked.isEmpty());
}

TEST_F(CompanyLogo, CopyOfAnotherSizeDoesNotMatch)
{
    // The size recorded differs from the bytes stored.
    rows.insert("company_details", {{"Name", "ACME"}, {"Logo", QByteArray("12345")}, {"Logo_Size", 6}});
    // The copy has 5 bytes and the row says 6, so the link is refused with a message.
    EXPECT_EQ(logo::getLogoLink(ctx), "");
    const auto* m = s.ui().lastMessage();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text, "File does not match!");
    EXPECT_EQ(m->title, "Invalid File");
    EXPECT_EQ(m->icon, ui::Icon::Exclamation);
}

TEST_F(CompanyLogo, MissingCopyIsLocatedByTheUser)
{
    // A size is recorded but no bytes are stored, so no copy can be made from the database and the
    // user has to be asked.
    rows.insert("company_details", {{"Name", "ACME"}, {"Logo_Size", 1200}});
    s.ui().answerFile("/home/user/Pictures/logo.jpg");
    // The chosen path comes back as given, although the test creates no file there.
    EXPECT_EQ(logo::getLogoLink(ctx), "/home/user/Pictures/logo.jpg");
    EXPECT_EQ(s.ui().messages(), QStringList{"Please Locate the Logo."});
    EXPECT_EQ(s.ui().count("open"), 1);
    EXPECT_TRUE(s.ui().asked.last().filter.startsWith("All Image Files"));
}

}  // namespace
