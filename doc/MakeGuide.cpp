// Makes the user guide's PDF from its Markdown source:
//   orvanta-guide <guide.md> <guide.pdf>
// Qt's own text document lays the pages out, so the guide needs no toolchain of its own.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <cstdio>

namespace {

// Every picture of the guide is one of the program's buttons: drawn at about a button's size,
// in the middle of the line that names it. The guide names a picture relative to its own folder;
// the copy of the document that printing lays out knows no folder, so each is given its whole path.
void showPicturesAsButtons(QTextDocument& guide, const QDir& folder)
{
    constexpr int kSide = 22;  // pixels of 1/96 inch: about 6 mm
    struct Picture {
        int position, length;
        QTextImageFormat format;
    };
    QList<Picture> pictures;
    for (QTextBlock b = guide.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (const QTextFragment f = it.fragment(); f.isValid() && f.charFormat().isImageFormat())
                pictures.append({f.position(), f.length(), f.charFormat().toImageFormat()});
    for (Picture& p : pictures) {
        p.format.setName(QUrl::fromLocalFile(QDir::cleanPath(folder.absoluteFilePath(p.format.name()))).toString());
        p.format.setWidth(kSide);
        p.format.setHeight(kSide);
        p.format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        QTextCursor c(&guide);
        c.setPosition(p.position);
        c.setPosition(p.position + p.length, QTextCursor::KeepAnchor);
        c.setCharFormat(p.format);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // The guide is made during the build, where there is no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvanta-guide <guide.md> <guide.pdf>\n");
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "orvanta-guide: cannot read %s\n", argv[1]);
        return 1;
    }
    QTextDocument guide;
    guide.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    guide.setMarkdown(QString::fromUtf8(source.readAll()));
    showPicturesAsButtons(guide, QDir(QFileInfo(source).absolutePath()));

    QPdfWriter pdf(QString::fromLocal8Bit(argv[2]));
    pdf.setTitle(QStringLiteral("Orvanta user guide"));
    pdf.setCreator(QStringLiteral("Orvanta"));
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
                                  QPageLayout::Millimeter));
    // The text document keeps a margin of its own around the page's printable area.
    guide.print(&pdf);
    return QFile::exists(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
