#include "shell/windows/SplashWindow.h"

#include "shell/windows/ShellWindows.h"
#include "ui/AppContext.h"
#include "ui/WindowRegistry.h"
#include "shell/windows/Icons.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QString majorVersion()
{
    return QCoreApplication::applicationVersion().section(QLatin1Char('.'), 0, 0);
}

// The colour of a label's text, through its palette: a style sheet would make the first window
// of the start-up set up the style sheets' machinery for two colours.
void setTextColour(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

QLabel* greyLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    f.setBold(true);
    l->setFont(f);
    setTextColour(l, QColor(0x80, 0x80, 0x80));
    return l;
}

}  // namespace

SplashWindow::SplashWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    // A tool window without a control box, centred on the screen, not in the task bar.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Orvanta"));
    setAutoFillBackground(true);
    setFixedSize(385, 289);

    auto* image1 = new QLabel(this);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setGeometry(QRect(QPoint(8, 24), icons::kSplashBannerSize));

    auto* version = new QLabel(majorVersion(), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    QFont vf(QStringLiteral("Arial"));
    vf.setPointSizeF(15.75);
    vf.setBold(true);
    version->setFont(vf);
    setTextColour(version, QColor(90, 118, 160));
    // A line of the font high, right-aligned under the banner: a substitute for Arial may draw a
    // taller line than Arial, and the number must neither cover the banner nor the picture below.
    version->resize(version->sizeHint().width(), qMax(version->sizeHint().height(), QFontMetrics(vf).height()));
    version->move(371 - version->width(), image1->geometry().bottom() + 1);

    // The picture under the version number, lower when the number's line is taller.
    auto* image2 = new QLabel(this);
    image2->setObjectName(QStringLiteral("Image2"));
    image2->setGeometry(QRect(QPoint(270, qMax(120, version->geometry().bottom() + 3)), icons::kSplashSideSize));

    const QString product = QCoreApplication::applicationName();
    const QString company = QCoreApplication::organizationName();
    // Three lines 16 pixels apart, each label a line high, so that none covers the next.
    greyLabel(this, "lblProductName", product)->setGeometry(16, 184, 225, 16);
    greyLabel(this, "lblCompany", QStringLiteral("Published by ") + company)->setGeometry(16, 200, 233, 16);
    auto* copyright = greyLabel(this, "lblCopyright", QStringLiteral("Copyright of ") + company);
    copyright->setGeometry(16, 216, 297, 20);
    copyright->setWordWrap(true);

    m_cancel = new QPushButton(QStringLiteral("Close"), this);
    m_cancel->setObjectName(QStringLiteral("cancelCbt"));
    m_cancel->setGeometry(300, 238, 70, 30);
    m_cancel->hide();
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_ctx.windows && m_ctx.windows->find(kSplashName) == this)
            m_ctx.windows->unload(this);
        else
            close();
    });

    // The step's caption, or what the start-up has to say while it waits for an upgrade or runs
    // one: up to three lines across the window, where the About window's close button shows.
    m_msg = new QLabel(this);
    m_msg->setObjectName(QStringLiteral("lblmsg"));
    m_msg->setGeometry(16, 246, 355, 40);
    m_msg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_msg->setWordWrap(true);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The pictures last: the start-up may still be drawing them on another thread.
    image1->setPixmap(icons::splashBanner(image1->size()));
    image2->setPixmap(icons::splashSide(image2->size()));
}

void SplashWindow::setStep(const QString& caption)
{
    m_msg->setText(caption);
    if (isVisible()) {
        m_msg->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void SplashWindow::showAsAbout()
{
    m_msg->clear();
    m_msg->hide();
    m_cancel->show();
    setCursor(Qt::ArrowCursor);
    show();
    raise();
    activateWindow();
}

ProgressWindow::ProgressWindow(QWidget* parent) : QWidget(parent)
{
    // A fixed frame without caption or control box.
    setWindowFlags(Qt::CustomizeWindowHint);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Consolidating Data - Please be patient:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progBar"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    layout->addWidget(label);
    layout->addWidget(m_bar);
    setFixedSize(322, 58);
}

void ProgressWindow::setProgress(int value, int maximum)
{
    m_bar->setMaximum(maximum);
    m_bar->setValue(value);
}

void ProgressWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Its lower edge on the middle line of the main window's client area, centred across it.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    QWidget* area = frame ? frame->parentWidget() : nullptr;
    if (frame && area)
        frame->move((area->width() - frame->width()) / 2, qMax(0, area->height() / 2 - frame->height()));
}
