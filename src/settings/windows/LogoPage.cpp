#include "settings/windows/LogoPage.h"

#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/GridHelpers.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "settings/windows/LogoActions.h"

#include <QFileInfo>
#include <QImageReader>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace logo {

namespace {

// The box is 3,975 twips square; a larger picture is fitted into it.
const int kBox = grid::twipsToPixels(3975);

// The longer side fills the box and the other keeps the picture's proportions.
QSize fitted(const QSize& size)
{
    if (size.isEmpty())
        return QSize(kBox, kBox);
    const float ratio = float(size.width()) / float(size.height());
    if (size.width() < size.height())
        return QSize(qRound(ratio * kBox), kBox);
    return QSize(kBox, qRound(kBox / ratio));
}

}  // namespace

LogoPage::LogoPage(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setFrameShape(QFrame::Box);
    m_image->setFrameShadow(QFrame::Plain);
    m_image->setLineWidth(1);
    m_image->setScaledContents(true);
    showPicture(QSize(kBox, kBox));

    m_path = namedBox(this, "txtLogo", true);
    auto* browse = namedButton(this, "cbtBrowse", QStringLiteral("Browse"));
    auto* scale = namedButton(this, "cbtScale", QStringLiteral("Scale to Fit"));
    connect(browse, &QPushButton::clicked, this, &LogoPage::browse);
    connect(scale, &QPushButton::clicked, this, &LogoPage::ScaleToFit);
    auto* row = new QHBoxLayout;
    row->addWidget(m_path, 1);
    row->addWidget(browse);
    row->addWidget(scale);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(row);
    layout->addWidget(m_image, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch();
}

void LogoPage::PopulateImage()
{
    setLogo(m_ctx, this);
    const QString path = logoFilePath(m_ctx.paths);
    if (!QFileInfo(path).isFile())
        return;
    // logo.dat has no extension: the format is told by its content.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        reportError(QStringLiteral("frmOptions"), QStringLiteral("PopulateImage"), 481,
                    QStringLiteral("Invalid picture"), this);
        return;
    }
    m_picture = QPixmap::fromImage(picture);
    const QSize own = m_picture.size();
    showPicture(own.width() > kBox || own.height() > kBox ? fitted(own) : own);
}

void LogoPage::ScaleToFit() { showPicture(fitted(m_image->contentsRect().size())); }

void LogoPage::browse()
{
    // A fresh dialog each time: cancelling it chooses nothing.
    const QString path = ui::services().openFile(this, QString(), QStringLiteral("Images (*.jpg *.jpeg *.bmp *.png)"));
    m_path->setText(path);
    m_path->setProperty("fileName", QFileInfo(path).fileName());
    if (path.isEmpty())
        return;
    saveLogo(m_ctx, path, QFileInfo(path).fileName(), this);
    // Also after a refusal: the page shows the logo stored before.
    PopulateImage();
}

void LogoPage::showPicture(const QSize& size)
{
    // The border lies around the picture, as the box's own size.
    const int border = 2 * m_image->frameWidth();
    m_image->setFixedSize(size + QSize(border, border));
    m_image->setPixmap(m_picture);
}

}  // namespace logo
