#include "settings/windows/LogoPage.h"

#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/GridHelpers.h"
#include "settings/windows/LogoActions.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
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

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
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

void LogoPage::showPicture(const QSize& size)
{
    // The border lies around the picture, as the box's own size.
    const int border = 2 * m_image->frameWidth();
    m_image->setFixedSize(size + QSize(border, border));
    m_image->setPixmap(m_picture);
}

}  // namespace logo
