// The report window on the program's own services: modeless, in the state asked for, and its
// Print button going through the printer dialog.
#include "support/PdfText.h"
#include "support/ScriptedUi.h"
#include "ui/QtUiServices.h"
#include "ui/ReportWindow.h"

#include <QAction>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <gtest/gtest.h>

namespace {

// Two pages, each saying which it is.
void twoPages(QPrinter* printer)
{
    QPainter painter(printer);
    painter.drawText(200, 200, QStringLiteral("Page one of the sheet"));
    printer->newPage();
    painter.drawText(200, 200, QStringLiteral("Page two of the sheet"));
}

struct StateCase {
    const char* name;
    ui::ReportState state;
    bool maximised;
};

class ReportWindowOpens : public ::testing::TestWithParam<StateCase> {};

// The program's services open the window on its own, in the state asked for, drawn before the
// call returns, and leave it open and modeless.
TEST_P(ReportWindowOpens, ModelessInTheStateAskedForWithItsPagesDrawn)
{
    ui::QtServices services;
    int paints = 0;
    QPointer<QWidget> w = services.showReport(nullptr, QStringLiteral("Stock Sheet"), GetParam().state,
                                              [&](QPrinter* p) {
                                                  ++paints;
                                                  twoPages(p);
                                              });
    ASSERT_TRUE(w);
    EXPECT_GE(paints, 1);
    EXPECT_TRUE(w->isWindow());
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Stock Sheet"));
    EXPECT_EQ(w->windowState().testFlag(Qt::WindowMaximized), GetParam().maximised);
    EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
    delete w.data();
}

INSTANTIATE_TEST_SUITE_P(States, ReportWindowOpens,
                         ::testing::Values(StateCase{"Normal", ui::ReportState::Normal, false},
                                           StateCase{"Maximised", ui::ReportState::Maximised, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window's own Print asks for the printer; cancelled, nothing is printed; confirmed, the
// whole document goes there. Close closes the window.
TEST(ReportWindow, ItsPrintAsksForThePrinterAndPrintsTheWholeDocument)
{
    ScriptedUi::Scope scope;
    ScriptedUi& ui = scope.ui();
    QPointer<ui::ReportWindow> w = ui::openReportWindow(nullptr, QStringLiteral("Stock Sheet"), ui::ReportState::Normal,
                                                        twoPages);
    ASSERT_TRUE(w);
    auto* print = w->findChild<QAction*>(QStringLiteral("actPrint"));
    auto* close = w->findChild<QAction*>(QStringLiteral("actClose"));
    ASSERT_TRUE(print && close);

    print->trigger();
    EXPECT_EQ(ui.count(QStringLiteral("print")), 1);
    EXPECT_TRUE(ui.pdfFiles.isEmpty());

    ui.answerPrint(true);
    print->trigger();
    ASSERT_EQ(ui.pdfFiles.size(), 1);
    const QStringList pages = pdfPages(ui.pdfFiles[0]);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QLatin1String("Page one of the sheet")));
    EXPECT_TRUE(pages[1].contains(QLatin1String("Page two of the sheet")));
    EXPECT_TRUE(w->isVisible()) << "printing leaves the window open";

    close->trigger();
    EXPECT_TRUE(!w || !w->isVisible());
    delete w.data();
}

}  // namespace
