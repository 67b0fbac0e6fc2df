#include "ui/ReportWindow.h"

#include "ui/UiServices.h"

#include <QAction>
#include <QApplication>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

namespace ui {

ReportWindow::ReportWindow(QWidget* parent, const QString& title, ReportPaint paint)
    : QWidget(parent, Qt::Window), m_pages(new QPrintPreviewWidget(this)), m_paint(std::move(paint))
{
    setObjectName(QStringLiteral("ReportWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title.isEmpty() ? QStringLiteral("Orvanta") : title);
    resize(900, 1000);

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
