/*
 * Tests the logo page by clicking its buttons and comparing three things: the path shown, the file
 * name stored in company_details and the size of the displayed picture. The fixture writes real
 * PNG files to a folder, and a scripted file dialog hands their paths to the page. The name is
 * stored in an existing company row, so most tests insert one first.
 */
#include "settings/windows/LogoPage.h"
#include "support/AppFixture.h"
#include "ui/GridHelpers.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class LogoPageTest : public AppFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the administrator is in the session before the
        // page is built from ctx.
        AppFixture::SetUp();
        ctx.session.currentUser = QStringLiteral("BOSS");
        ctx.session.adminUser = true;
        page = std::make_unique<logo::LogoPage>(ctx);
    }
    // A picture file of that size in pixels, padded to `bytes` when given.
    QString pictureFile(const QString& name, const QSize& size, qint64 bytes = 0)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // Zero bytes after the end of the PNG data raise the file size without changing the
        // picture.
        while (data.size() < bytes)
            data.append('\0');
        const QString path = folder.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return path;
    }
    void click(const char* name) { page->findChild<QPushButton*>(QLatin1String(name))->click(); }
    QString shownPath() { return page->findChild<QLineEdit*>(QStringLiteral("txtLogo"))->text(); }
    QSize shown() { return page->image()->contentsRect().size(); }
    QString storedName()
    {
        auto r = t->selectRaw("SELECT Logo_Name FROM company_details");
        // No row and a row without a logo name both give an empty text, so tests that care about
        // the row count it themselves.
        return r->isEmpty() ? QString() : r->rows[0][0].toString();
    }

    std::unique_ptr<logo::LogoPage> page;
    const int box = grid::twipsToPixels(3975);
};

TEST_F(LogoPageTest, BrowseStoresAndShowsThePictureAtItsOwnSize)
{
    rows.insert("company_details", {{"Name", "ACME"}});
    const QString path = pictureFile("acme.png", {100, 50});
    ui.answerFile(path);
    click("cbtBrowse");
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(ui.asked.first().filter, "Images (*.jpg *.jpeg *.bmp *.png)");
    EXPECT_EQ(shownPath(), path);
    EXPECT_EQ(storedName(), "acme.png");
    EXPECT_EQ(shown(), QSize(100, 50));

    // Scale to Fit: the longer side fills the box.
    click("cbtScale");
    // The picture is 100 by 50, so its width takes the full side of the box and its height half of
    // it.
    EXPECT_EQ(shown(), QSize(box, qRound(box / 2.0f)));
}

TEST_F(LogoPageTest, ARefusedFileLeavesTheStoredLogoShown)
{
    rows.insert("company_details", {{"Name", "ACME"}});
    ui.answerFile(pictureFile("first.png", {40, 80}));
    click("cbtBrowse");
    // 64 KB is 65536 bytes, so this file is one byte over the limit. Its 10 by 10 pixels would
    // show up in the size check if it were displayed.
    const QString large = pictureFile("large.png", {10, 10}, 65537);
    ui.answerFile(large);
    click("cbtBrowse");
    EXPECT_EQ(ui.lastMessage()->text, "Image must be no larger than 64Kb");
    // The path box follows the choice even when the file is refused; the stored name and the
    // picture stay with the first file.
    EXPECT_EQ(shownPath(), large);
    EXPECT_EQ(storedName(), "first.png");
    EXPECT_EQ(shown(), QSize(40, 80));
}

TEST_F(LogoPageTest, CancellingStoresNothing)
{
    rows.insert("company_details", {{"Name", "ACME"}});
    click("cbtBrowse");  // the dialog is cancelled
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(storedName(), "");
    // With no logo stored, the image takes up the whole square box.
    EXPECT_EQ(shown(), QSize(box, box));
}

TEST_F(LogoPageTest, WithoutCompanyDetailsTheUserIsAskedForThem)
{
    ui.answerFile(pictureFile("acme.png", {100, 50}));
    click("cbtBrowse");
    EXPECT_EQ(ui.lastMessage()->text, "Please fill in your Company Details");
    // The page asks for the details and does not create a company row to hold the name.
    EXPECT_EQ(rows.count("company_details"), 0);
}

}  // namespace
