#include "fulfilment/windows/DespatchListWindow.h"

#include "core/TextHelpers.h"
#include "fulfilment/rules/DespatchClaim.h"
#include "fulfilment/windows/DespatchItemsWindow.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/KeyCombo.h"
#include "ui/OwedRead.h"
#include "ui/RowSetModel.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

DespatchListWindow::DespatchListWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Despatches"));
    setFixedSize(grid::twipsToPixels(11805), grid::twipsToPixels(6015));

    QTabBar* tabs = buildTabs();
    QWidget* filter = buildFilterBar();
    buildGrid();
    m_listRead = new ui::AsideList<RowTable>(*m_ctx.db, m_grid, QStringLiteral("despatches"),
                                             [this](const DbError& e) { tellListFailed(e); });
    m_customersRead = new ui::AsideList<QStringList>(
        *m_ctx.db, m_cboCustomer, QStringLiteral("customers"),
        [this](const DbError& e) { reportError(QStringLiteral("DespatchFrm"), QStringLiteral("PopCustomerCombo"), e, this); });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 4, 8, 8);
    outer->addWidget(tabs);
    outer->addWidget(filter);
    outer->addWidget(m_grid, 1);

    m_owed = new OwedRead(this, [this] { m_byCustomer ? listCustomer() : listStatus(); });
    m_listed = std::make_unique<ui::ListedRows>(
        *m_listRead, *m_owed, *m_grid->rows(), [this](const QList<qint64>& named) { return placeDespatches(named); },
        [this](const DbError& e) { tellListFailed(e); });
    selectTab(0);
    fillCustomers();
    // The despatches a notice names are put in place at once, even while the list is read again,
    // so a press acts on a despatch as it stands. One raised, claimed, released, completed or
    // cancelled by another window has the list read again as well, as it was last asked for (the
    // tab, or the tab and the customer picked); those written on another workstation change only
    // their own rows.
    connect(&m_ctx.db->notices(), &ChangeNotices::documentsChanged, this,
            [this](ChangeNotices::Document kind, const QList<qint64>& numbers) {
                if (kind != ChangeNotices::Document::Despatch)
                    return;
                m_listed->follow(numbers);
                if (m_ctx.db->notices().elsewhere() || m_ctx.db->notices().author() == this)
                    return;
                if (m_byCustomer)
                    searchCustomer();
                else
                    listStatus();
            });
}

// ---------------------------------------------------------------- the window's parts

QTabBar* DespatchListWindow::buildTabs()
{
    m_tab = new QTabBar(this);
    m_tab->setObjectName(QStringLiteral("DespatchTab"));
    m_tab->setExpanding(false);
    m_tab->addTab(QStringLiteral("Pending"));
    m_tab->addTab(QStringLiteral("Complete"));
    connect(m_tab, &QTabBar::currentChanged, this, [this] { listStatus(); });
    return m_tab;
}

QWidget* DespatchListWindow::buildFilterBar()
{
    auto* bar = new QWidget(this);
    auto* cbtClose = namedButton(bar, "cbtClose", QStringLiteral("Close"), 73);
    m_cboCustomer = new KeyCombo(bar, m_ctx.db);
    m_cboCustomer->setObjectName(QStringLiteral("cboCustomer"));
    m_cboCustomer->setEditable(true);
    m_cboCustomer->setMinimumWidth(grid::twipsToPixels(3615));
    auto* cbtRefresh = namedButton(bar, "cbtRefresh", QStringLiteral("Refresh"), 73);

    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(cbtClose);
    row->addWidget(m_cboCustomer);
    row->addWidget(cbtRefresh);
    row->addStretch(1);

    connect(cbtClose, &QPushButton::clicked, this, [this] { m_ctx.windows ? m_ctx.windows->unload(this) : close(); });
    connect(cbtRefresh, &QPushButton::clicked, this, [this] { listStatus(); });
    connect(m_cboCustomer, &QComboBox::activated, this, [this] { searchCustomer(); });
    return bar;
}

void DespatchListWindow::buildGrid()
{
    m_grid = namedGrid(this, "DespatchListGrd");
    m_grid->keepSelectionBy({QStringLiteral("Despatch_No")});
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->installEventFilter(this);
    connect(m_grid, &DataGrid::rowDoubleClicked, this, &DespatchListWindow::openRow);
}

void DespatchListWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    sizeColumnsOnce();
}

// Enter in the list opens the row as a double-click does.
bool DespatchListWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_grid && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openRow(m_grid->currentRowIndex());
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// ---------------------------------------------------------------- listing

QString DespatchListWindow::statusOfTab() const { return m_tab->tabText(m_tab->currentIndex()); }

void DespatchListWindow::selectTab(int index)
{
    if (m_tab->currentIndex() == index)
        listStatus();
    else
        m_tab->setCurrentIndex(index);
}

void DespatchListWindow::listStatus()
{
    m_byCustomer = false;
    readList(statusOfTab(), {});
}

void DespatchListWindow::readList(const QString& status, const QString& customer)
{
    m_listed->read(status + QChar(0x1f) + customer,
                   [status, customer](Database& db) { return despatch::listDespatches(db, status, customer); },
                   [this](RowTable rows) { showRows(std::move(rows)); });
}

// A list without despatches shows no header either.
void DespatchListWindow::showRows(RowTable rows)
{
    if (rows.isEmpty())
        m_grid->rows()->clear();
    else
        m_grid->rows()->setRows(std::move(rows));
    sizeColumnsOnce();
}

// The columns share the grid's width equally, once; later lists keep the widths.
void DespatchListWindow::sizeColumnsOnce()
{
    if (m_sized || !isVisible() || m_grid->rows()->columnCount() == 0)
        return;
    layout()->activate();
    m_grid->sizeColumns(0, 0, 0, 0, 0);
    m_sized = true;
}

void DespatchListWindow::searchCustomer()
{
    m_listedCustomer = m_cboCustomer->currentText();
    listCustomer();
}

void DespatchListWindow::listCustomer()
{
    m_byCustomer = true;
    readList(statusOfTab(), m_listedCustomer);
}

Status DespatchListWindow::placeDespatches(const QList<qint64>& despatchNos)
{
    auto rows = despatch::listDespatches(*m_ctx.db, statusOfTab(), m_byCustomer ? m_listedCustomer : QString(),
                                         despatchNos);
    if (!rows)
        return rows.error();
    // A customer's despatches come in the database's order: one new to the list goes last.
    const ListOrder order = m_byCustomer ? ListOrder{{}, false}
                                         : ListOrder{{{1, true}}, m_ctx.db->dialect().isPostgres()};
    RowSetModel* model = m_grid->rows();
    if (!m_grid->putRows(1, QVariantList(despatchNos.begin(), despatchNos.end()), *rows, order)) {
        showRows(std::move(*rows));  // nothing was listed: these rows are the whole list
        return okStatus();
    }
    if (model->rowCount() == 0)
        model->clear();  // as a list read without despatches: no header either
    return okStatus();
}

void DespatchListWindow::tellListFailed(const DbError& e)
{
    reportError(QStringLiteral("DespatchFrm"), m_byCustomer ? QStringLiteral("Searcher") : QStringLiteral("DespatchTab"), e,
                this);
}

void DespatchListWindow::fillCustomers()
{
    m_customersRead->read([](Database& db) { return despatch::despatchCustomers(db); },
                          [this](QStringList customers) { ui::offerEntries(m_cboCustomer, std::move(customers)); });
}

// ---------------------------------------------------------------- opening and claiming

void DespatchListWindow::openRow(int row)
{
    RowSetModel* model = m_grid->rows();
    if (row < 0 || row >= model->rowCount())
        return;
    const QString caption = statusOfTab();
    const auto mine = m_ctx.db->notices().authoredBy(this);
    ui::BusyCursor busy;
    // The despatch as its row showed it at the press: it is claimed and opened only while it
    // stands so in the database, whatever this list heard of it meanwhile.
    const qint64 despatchNo = text::num(model->value(row, QStringLiteral("Despatch_No")));
    const QString listedStatus = text::str(model->value(row, QStringLiteral("Status"))).trimmed();
    auto opened = despatch::openDespatch(*m_ctx.db, m_ctx.session, despatchNo, QDateTime::currentDateTime(),
                                         listedStatus.isEmpty() ? caption : listedStatus);
    if (!opened) {
        if (opened.error().kind == DbError::Kind::Refused) {
            ui::message(this, opened.error().description);
            // The row shows the despatch as it stands now, at once.
            m_listed->follow({despatchNo});
            return;
        }
        reportError(QStringLiteral("DespatchFrm"), QStringLiteral("DespatchListGrd"), opened.error(), this);
        if (m_ctx.windows)
            m_ctx.windows->unload(this);
        return;
    }
    auto* items = m_ctx.windows->window<DespatchItemsWindow>(kDespatchItemsName);
    if (!items) {
        despatch::releaseClaim(*m_ctx.db, m_ctx.session, despatchNo);
        return;
    }
    items->showDespatch(*opened, caption);
    listStatus();
    m_ctx.windows->open(kDespatchItemsName);
}
