/*
 * Runs the poppler and zbar command line tools and hands back what they print or write. Each
 * helper starts one process through run() and waits for its end; a tool that does not start gives
 * an empty text.
 */
#include "support/PdfText.h"

#include <QFile>
#include <QProcess>

static QString run(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    // As long as it runs: the test's own time limit bounds it.
    if (!p.waitForFinished(-1))
        return {};
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QString& pdfPath)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
}

QStringList pdfPages(const QString& pdfPath)
{
    // A form feed ends each page, the last one too: "A\fB\f" splits into "A", "B" and an empty
    // piece, which is dropped.
    QStringList pages = pdfText(pdfPath).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString pdfPagePng(const QString& pdfPath, int page, const QString& pngBase, int dpi)
{
    // Stays -1 when the tool never ran, so the test for 0 below fails then too.
    int rc = -1;
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
         QString::number(page), QStringLiteral("-singlefile"), QStringLiteral("-png"), pdfPath, pngBase},
        &rc);
    const QString png = pngBase + QStringLiteral(".png");
    return rc == 0 && QFile::exists(png) ? png : QString();
}

QStringList decodedBarcodes(const QString& imagePath)
{
    QStringList found = run(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), imagePath})
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    found.sort();
    return found;
}
