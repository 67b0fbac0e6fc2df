#include "ui/ReportWindow.h"

#include "ui/UiServices.h"

#include <QAction>
#include <QApplication>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace ui {

namespace {

// A page at a size that reads well, where the screen has room for it.
constexpr QSize kPreferredSize{900, 1000};

// The frame the desktop draws around a window, as it draws it around `shown`. Where that shows
// no title bar (not on the screen yet, or maximised without one), a title bar of the style's
// height stands in for it.
QMargins frameOf(const QWidget* shown, int titleBar)
{
    QMargins frame;
    if (shown && shown->isVisible()) {
        const QRect inner = shown->geometry();
        const QRect outer = shown->frameGeometry();
        frame = {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                 outer.bottom() - inner.bottom()};
    }
    if (frame.top() <= 0)
        frame.setTop(titleBar);
    return frame;
}

}  // namespace

ReportWindow::ReportWindow(QWidget* parent, const QString& title, ReportPaint paint)
    : QWidget(parent, Qt::Window), m_pages(new QPrintPreviewWidget(this)), m_paint(std::move(paint))
{
    setObjectName(QStringLiteral("ReportWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title.isEmpty() ? QStringLiteral("Orvanta") : title);
    placeOnScreen();

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ReportToolBar"));
    QAction* print = bar->addAction(QStringLiteral("Print..."), this, &ReportWindow::printDocument);
    print->setObjectName(QStringLiteral("actPrint"));
    bar->addSeparator();
    bar->addAction(QStringLiteral("Zoom In"), m_pages, [this] { m_pages->zoomIn(); });
    bar->addAction(QStringLiteral("Zoom Out"), m_pages, [this] { m_pages->zoomOut(); });
    bar->addAction(QStringLiteral("Whole Page"), m_pages, &QPrintPreviewWidget::fitInView);
    bar->addAction(QStringLiteral("Page Width"), m_pages, &QPrintPreviewWidget::fitToWidth);
    bar->addSeparator();
    QAction* close = bar->addAction(QStringLiteral("Close"), this, &QWidget::close);
    close->setObjectName(QStringLiteral("actClose"));

    m_pages->setObjectName(QStringLiteral("ReportPages"));
    connect(m_pages, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        if (printer && m_paint)
            m_paint(printer);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_pages, 1);
}

void ReportWindow::placeOnScreen()
{
    // On a laptop's screen a page's foot (a document's totals) would lie below the edge: the
    // window, its frame included, opens inside what the task bars leave of the main window's
    // screen, across the middle of it with its title bar at the top.
    const QWidget* owner = parentWidget();
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        resize(kPreferredSize);
        return;
    }
    const QRect free = screen->availableGeometry();
    const QMargins frame = frameOf(owner, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    const QSize size = kPreferredSize.boundedTo(free.size().shrunkBy(frame));
    const int left = free.left() + (free.width() - size.width() - frame.left() - frame.right()) / 2;
    setGeometry(QRect(QPoint(left + frame.left(), free.top() + frame.top()), size));
}

void ReportWindow::printDocument()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    if (services().printDialog(this, &printer) && m_paint)
        m_paint(&printer);
}

ReportWindow* openReportWindow(QWidget* parent, const QString& title, ReportState state, ReportPaint paint)
{
    auto* window = new ReportWindow(parent ? parent->window() : nullptr, title, std::move(paint));
    // Showing it draws the pages there and then, so that a document that cannot be drawn is
    // known to the caller at once.
    if (state == ReportState::Maximised)
        window->showMaximized();
    else
        window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void closeReportWindows()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* report = qobject_cast<ReportWindow*>(w))
            report->close();
}

}  // namespace ui
