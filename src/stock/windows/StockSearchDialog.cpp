/*
 * Gathers search conditions, one grid row each, and passes them to the stock window, which judges
 * and runs the search. The rows stand in m_rows in the order they show, and there is at least one
 * from the constructor on, so the methods may take the last row without a check. That last row is
 * the gate: neither another row nor a search goes ahead until its column and operator are chosen.
 * Adding and removing rows both end in placeLabels, which keeps the two links under the last row.
 */
#include "stock/windows/StockSearchDialog.h"

#include "ui/AppContext.h"
#include "ui/WindowRegistry.h"
#include "stock/rules/StockBrowser.h"
#include "stock/windows/StockMainWindow.h"
#include "stock/windows/StockWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>

namespace {

// "More..." and "Less...": labels that act as links, taking the highlight colour under the mouse.
class LinkLabel : public QLabel {
public:
    LinkLabel(const QString& text, QWidget* parent, std::function<void()> onClick)
        : QLabel(text, parent), m_onClick(std::move(onClick))
    {
        setAlignment(Qt::AlignCenter);
        setCursor(Qt::PointingHandCursor);
        setColour(QPalette::ButtonText);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A release counts as a click only with the left button and inside the label, so dragging
        // off before letting go cancels it.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_onClick();
    }
    void enterEvent(QEnterEvent*) override { setColour(QPalette::Highlight); }
    void leaveEvent(QEvent*) override { setColour(QPalette::ButtonText); }

private:
    void setColour(QPalette::ColorRole role)
    {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, QApplication::palette().color(role));
        setPalette(p);
    }
    std::function<void()> m_onClick;
};

}  // namespace

StockSearchDialog::StockSearchDialog(AppContext& ctx, QWidget* stockWindow)
    : QDialog(stockWindow, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                               | Qt::WindowCloseButtonHint),
      m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Advanced Stock Search"));

    auto* cbtGenerate = new QPushButton(QStringLiteral("Search"), this);
    cbtGenerate->setObjectName(QStringLiteral("cbtGenerate"));
    cbtGenerate->setDefault(true);
    auto* cbtClose = new QPushButton(QStringLiteral("Close"), this);
    cbtClose->setObjectName(QStringLiteral("cbtClose"));
    // Keeps Close from becoming the default button while it has the focus, so Enter there still
    // searches.
    cbtClose->setAutoDefault(false);

    m_fraCondition = new QGroupBox(QStringLiteral("Search Conditions"), this);
    m_fraCondition->setObjectName(QStringLiteral("fraCondition"));
    m_grid = new QGridLayout(m_fraCondition);
    m_grid->setColumnMinimumWidth(0, 170);
    m_grid->setColumnMinimumWidth(1, 90);
    m_grid->setColumnMinimumWidth(2, 115);
    m_lblMore = new LinkLabel(QStringLiteral("More..."), m_fraCondition, [this] { more(); });
    m_lblMore->setObjectName(QStringLiteral("lblMore"));
    m_lblLess = new LinkLabel(QStringLiteral("Less..."), m_fraCondition, [this] { removeLast(); });
    m_lblLess->setObjectName(QStringLiteral("lblLess"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cbtGenerate);
    buttons->addWidget(cbtClose);
    buttons->addStretch(1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(buttons);
    outer->addWidget(m_fraCondition);
    // The dialog follows its layout's size, growing and shrinking as rows come and go.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    connect(cbtGenerate, &QPushButton::clicked, this, &StockSearchDialog::generate);
    connect(cbtClose, &QPushButton::clicked, this, &QDialog::reject);

    // Comes last, because it needs the grid and places both links below the first row.
    addControls();
}

void StockSearchDialog::addControls()
{
    // Numbers start at 1 and grid rows at 0: with two rows standing, n is 3 and the new boxes go
    // into grid row 2, where the links were until placeLabels moves them to row 3.
    const int n = int(m_rows.size()) + 1;
    Row row;
    row.field = new QComboBox(m_fraCondition);
    row.field->setObjectName(QStringLiteral("cboField_%1").arg(n));
    row.field->addItems(stock::advancedFields());
    // Nothing is preselected; index -1 is what more() and generate() take as not chosen.
    row.field->setCurrentIndex(-1);
    row.field->setMaxVisibleItems(20);
    row.op = new QComboBox(m_fraCondition);
    row.op->setObjectName(QStringLiteral("cboOperator_%1").arg(n));
    row.op->addItems(stock::advancedOperators());
    row.op->setCurrentIndex(-1);
    row.value = new QLineEdit(m_fraCondition);
    row.value->setObjectName(QStringLiteral("txtCondition_%1").arg(n));
    m_grid->addWidget(row.field, n - 1, 0);
    m_grid->addWidget(row.op, n - 1, 1);
    m_grid->addWidget(row.value, n - 1, 2);
    m_rows.append(row);
    placeLabels();
}

void StockSearchDialog::placeLabels()
{
    const int n = int(m_rows.size());
    m_grid->removeWidget(m_lblMore);
    m_grid->removeWidget(m_lblLess);
    m_grid->addWidget(m_lblMore, n, 0, Qt::AlignLeft);
    m_grid->addWidget(m_lblLess, n, 2, Qt::AlignRight);
    m_lblMore->show();
    m_lblLess->setVisible(n > 1);
}

void StockSearchDialog::more()
{
    // Testing the last row is enough: each earlier one passed this test before the next was added,
    // and the user cannot unselect an entry in these lists.
    const Row& last = m_rows.last();
    if (last.field->currentIndex() < 0 || last.op->currentIndex() < 0)
        return;
    addControls();
}

void StockSearchDialog::removeLast()
{
    if (m_rows.size() < 2)
        return;
    const Row last = m_rows.takeLast();
    for (QWidget* w : {static_cast<QWidget*>(last.field), static_cast<QWidget*>(last.op),
                       static_cast<QWidget*>(last.value)}) {
        m_grid->removeWidget(w);
        // Can be deleted at once, since the click being handled came from the link and not from
        // these boxes; their object names are then free for the next row added.
        delete w;
    }
    placeLabels();
}

void StockSearchDialog::generate()
{
    const Row& last = m_rows.last();
    if (last.field->currentIndex() < 0 || last.op->currentIndex() < 0)
        return;
    QVector<stock::SearchCondition> conditions;
    for (const Row& r : m_rows)
        conditions.append({r.field->currentText(), r.op->currentText(), r.value->text()});
    auto* stockWindow = m_ctx.windows ? m_ctx.windows->find<StockMainWindow>(kStockWindowName) : nullptr;
    if (!stockWindow)
        return;
    switch (stockWindow->AdvancedSearch(conditions)) {
    case StockMainWindow::SearchOutcome::Refused:
        return;  // the dialog stays open for the user to correct the row
    case StockMainWindow::SearchOutcome::Shown:
        // The dialog closes once the search is begun; its results may still be on their way.
        accept();
        return;
    }
}
