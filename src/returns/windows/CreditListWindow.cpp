#include "returns/windows/CreditListWindow.h"

#include "core/TextHelpers.h"
#include "returns/rules/Credits.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/Navigator.h"
#include "ui/OwedRead.h"
#include "ui/RowSetModel.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "ui/WindowRegistry.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

CreditListWindow::CreditListWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Credits"));
    setFixedSize(grid::twipsToPixels(11835), grid::twipsToPixels(6180));

    QTabBar* tabs = buildTabs();
    QWidget* buttons = buildButtons();
    buildGrid();
    m_listRead = new ui::AsideList<RowTable>(*m_ctx.db, m_grid, QStringLiteral("credit notes"), [this](const DbError& e) {
        reportError(QStringLiteral("creditsFrm"), QStringLiteral("TabStrip1"), e, this);
    });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 4, 8, 8);
    outer->addWidget(tabs);
    outer->addWidget(buttons);
    outer->addWidget(m_grid, 1);

    m_owed = new OwedRead(this, [this] { refreshList(); });
    m_listed = std::make_unique<ui::ListedRows>(
        *m_listRead, *m_owed, *m_grid->rows(), [this](const QList<qint64>& named) { return placeNotes(named); },
        [this](const DbError& e) { reportError(QStringLiteral("creditsFrm"), QStringLiteral("TabStrip1"), e, this); });
    selectTab(0);
    // The notes a notice names are put in place at once, even while the tab is read again, so a
    // press acts on a note as it stands. One raised, changed, completed or deleted by another
    // window has the tab listed again as well; those written on another workstation change only
    // their own rows.
    connect(&m_ctx.db->notices(), &ChangeNotices::documentsChanged, this,
            [this](ChangeNotices::Document kind, const QList<qint64>& numbers) {
                if (kind != ChangeNotices::Document::Credit)
                    return;
                m_listed->follow(numbers);
                if (!m_ctx.db->notices().elsewhere())
                    refreshList();
            });
}

// ---------------------------------------------------------------- the window's parts

QTabBar* CreditListWindow::buildTabs()
{
    m_tab = new QTabBar(this);
    m_tab->setObjectName(QStringLiteral("TabStrip1"));
    m_tab->setExpanding(false);
    for (const QString& status : credit::creditStatuses())
        m_tab->addTab(status);
    connect(m_tab, &QTabBar::currentChanged, this, [this] { refreshList(); });
    return m_tab;
}

QWidget* CreditListWindow::buildButtons()
{
    auto* bar = new QWidget(this);
    auto* cbtClose = namedButton(bar, "cbtClose", QStringLiteral("Close"), 73);
    auto* cbtNew = namedButton(bar, "cbtNew", QStringLiteral("New"), 73);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(cbtClose);
    row->addWidget(cbtNew);
    row->addStretch(1);
    connect(cbtClose, &QPushButton::clicked, this, [this] { m_ctx.windows ? m_ctx.windows->unload(this) : close(); });
    // The entry dialog writes the note when its Add is pressed, and lists it here then.
    connect(cbtNew, &QPushButton::clicked, this, [this] { m_ctx.navigator->openNewCredit(); });
    return bar;
}

void CreditListWindow::buildGrid()
{
    m_grid = namedGrid(this, "creditsListGrd");
    m_grid->keepSelectionBy({QStringLiteral("Credit_No")});
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->rows()->setMoneyColumns({credit::ListNet, credit::ListTax});
    connect(m_grid, &DataGrid::rowDoubleClicked, this, &CreditListWindow::openRow);
}

void CreditListWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    sizeColumnsOnce();
}

// The columns share the grid's width equally, once; later lists keep the widths.
void CreditListWindow::sizeColumnsOnce()
{
    if (m_sized || !isVisible() || m_grid->rows()->columnCount() == 0)
        return;
    layout()->activate();
    m_grid->sizeColumns(0, 0, 0, 0, 0);
    m_sized = true;
}

// ---------------------------------------------------------------- listing

void CreditListWindow::selectTab(int index)
{
    if (m_tab->currentIndex() == index)
        refreshList();
    else
        m_tab->setCurrentIndex(index);
}

QString CreditListWindow::statusOfTab() const { return m_tab->tabText(m_tab->currentIndex()); }

void CreditListWindow::refreshList()
{
    const QString status = statusOfTab();
    m_listed->read(status, [status](Database& db) { return credit::creditsWithStatus(db, status); },
                   [this](RowTable rows) { showRows(std::move(rows)); });
}

// A status without notes shows no header either; new rows forget the header sort.
void CreditListWindow::showRows(RowTable rows)
{
    if (rows.isEmpty())
        m_grid->rows()->clear();
    else
        m_grid->rows()->setRows(std::move(rows));
    sizeColumnsOnce();
}

Status CreditListWindow::placeNotes(const QList<qint64>& creditNos)
{
    auto rows = credit::creditsWithStatus(*m_ctx.db, statusOfTab(), creditNos);
    if (!rows)
        return rows.error();
    RowSetModel* model = m_grid->rows();
    const ListOrder byNumber{{{credit::ListCreditNo}}, m_ctx.db->dialect().isPostgres()};
    if (!m_grid->putRows(credit::ListCreditNo, QVariantList(creditNos.begin(), creditNos.end()), *rows, byNumber)) {
        showRows(std::move(*rows));  // nothing was listed: these rows are the whole list
        return okStatus();
    }
    if (model->rowCount() == 0)
        model->clear();  // as a list read without notes: no header either
    return okStatus();
}

void CreditListWindow::openRow(int row)
{
    RowSetModel* model = m_grid->rows();
    if (row < 0 || row >= model->rowCount())
        return;
    m_ctx.navigator->openCreditNote(text::num(model->value(row, credit::ListCreditNo)));
}
