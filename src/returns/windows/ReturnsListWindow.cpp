#include "returns/windows/ReturnsListWindow.h"

#include "core/TextHelpers.h"
#include "returns/rules/ReturnsList.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/Navigator.h"
#include "ui/OwedRead.h"
#include "ui/RowSetModel.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "ui/WindowRegistry.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {
const QString kWindow = QStringLiteral("returnsFrm");
}

ReturnsListWindow::ReturnsListWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Returns"));
    setFixedSize(grid::twipsToPixels(11805), grid::twipsToPixels(6015));

    QTabBar* tabs = buildTabs();
    QWidget* buttons = buildButtonRow();
    buildGrid();
    m_listRead = new ui::AsideList<RowTable>(*m_ctx.db, m_grid, QStringLiteral("returns"), [this](const DbError& e) {
        reportError(kWindow, QStringLiteral("RefreshList"), e, this);
    });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 4, 8, 8);
    outer->addWidget(tabs);
    outer->addWidget(buttons);
    outer->addWidget(m_grid, 1);

    m_owed = new OwedRead(this, [this] { RefreshList(); });
    m_listed = std::make_unique<ui::ListedRows>(
        *m_listRead, *m_owed, *m_grid->rows(), [this](const QList<qint64>& named) { return placeReturns(named); },
        [this](const DbError& e) { reportError(kWindow, QStringLiteral("RefreshList"), e, this); });
    selectTab(0);
    // The returns a notice names are put in place at once, even while the tab is read again, so a
    // press acts on a return as it stands. One added, changed or deleted by another window has the
    // tab listed again as well; those written on another workstation change only their own rows.
    connect(&m_ctx.db->notices(), &ChangeNotices::documentsChanged, this,
            [this](ChangeNotices::Document kind, const QList<qint64>& numbers) {
                if (kind != ChangeNotices::Document::Return)
                    return;
                m_listed->follow(numbers);
                if (!m_ctx.db->notices().elsewhere() && m_ctx.db->notices().author() != this)
                    RefreshList();
            });
}

// ---------------------------------------------------------------- the window's parts

QTabBar* ReturnsListWindow::buildTabs()
{
    m_tab = new QTabBar(this);
    m_tab->setObjectName(QStringLiteral("returnsTab"));
    m_tab->setExpanding(false);
    m_tab->addTab(QStringLiteral("Pending"));
    m_tab->addTab(QStringLiteral("Complete"));
    connect(m_tab, &QTabBar::currentChanged, this, [this] { RefreshList(); });
    return m_tab;
}

QWidget* ReturnsListWindow::buildButtonRow()
{
    auto* bar = new QWidget(this);
    auto* cbtClose = namedButton(bar, "cbtClose", QStringLiteral("Close"), 81);
    auto* cbtNewReturn = namedButton(bar, "cbtNewReturn", QStringLiteral("New Return"), 81);
    m_cbtDelete = namedButton(bar, "cbtDelete", QStringLiteral("Delete"), 81);
    m_cbtDelete->setVisible(m_ctx.session.adminUser);
    if (m_ctx.windows)
        connect(m_ctx.windows, &WindowRegistry::rightsChanged, this,
                [this] { m_cbtDelete->setVisible(m_ctx.session.adminUser); });

    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(cbtClose);
    row->addWidget(cbtNewReturn);
    row->addWidget(m_cbtDelete);
    row->addStretch(1);

    connect(cbtClose, &QPushButton::clicked, this, [this] { m_ctx.windows ? m_ctx.windows->unload(this) : close(); });
    connect(cbtNewReturn, &QPushButton::clicked, this, [this] { m_ctx.navigator->openNewReturn(); });
    connect(m_cbtDelete, &QPushButton::clicked, this, &ReturnsListWindow::deleteSelected);
    return bar;
}

void ReturnsListWindow::buildGrid()
{
    m_grid = namedGrid(this, "returnsListGrd");
    m_grid->keepSelectionBy({QStringLiteral("Return_No")});
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    RowSetModel* model = m_grid->rows();
    // A priority return is red across the row, its text in the highlight colour.
    model->setRowColour([model](int row) -> std::optional<QColor> {
        if (returns::isPriority(model->value(row, QStringLiteral("Priority"))))
            return QColor(255, 0, 0);
        return std::nullopt;
    });
    connect(m_grid, &DataGrid::rowDoubleClicked, this, &ReturnsListWindow::openRow);
}

void ReturnsListWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Who may delete is settled each time the list is shown: the user may have changed.
    m_cbtDelete->setVisible(m_ctx.session.adminUser);
    sizeColumnsOnce();
}

// The columns share the grid's width equally, once; later lists keep the widths.
void ReturnsListWindow::sizeColumnsOnce()
{
    if (m_sized || !isVisible() || m_grid->rows()->columnCount() == 0)
        return;
    layout()->activate();
    m_grid->sizeColumns(0, 0, 0, 0, 0);
    m_sized = true;
}

// ---------------------------------------------------------------- listing

void ReturnsListWindow::selectTab(int index)
{
    if (m_tab->currentIndex() == index)
        RefreshList();
    else
        m_tab->setCurrentIndex(index);
}

QString ReturnsListWindow::statusOfTab() const { return m_tab->tabText(m_tab->currentIndex()); }

void ReturnsListWindow::RefreshList()
{
    const QString status = statusOfTab();
    m_listed->read(status, [status](Database& db) { return returns::listReturns(db, status); },
                   [this](RowTable rows) { showRows(std::move(rows)); });
}

// A list without returns shows no header either; new rows forget the header sort.
void ReturnsListWindow::showRows(RowTable rows)
{
    if (rows.isEmpty())
        m_grid->rows()->clear();
    else
        m_grid->rows()->setRows(std::move(rows));
    sizeColumnsOnce();
}

Status ReturnsListWindow::placeReturns(const QList<qint64>& returnNos)
{
    auto rows = returns::listReturns(*m_ctx.db, statusOfTab(), returnNos);
    if (!rows)
        return rows.error();
    RowSetModel* model = m_grid->rows();
    const ListOrder byNumber{{{0}}, m_ctx.db->dialect().isPostgres()};
    if (!m_grid->putRows(0, QVariantList(returnNos.begin(), returnNos.end()), *rows, byNumber)) {
        showRows(std::move(*rows));  // nothing was listed: these rows are the whole list
        return okStatus();
    }
    if (model->rowCount() == 0)
        model->clear();  // as a list read without returns: no header either
    return okStatus();
}

// ---------------------------------------------------------------- opening and deleting

void ReturnsListWindow::openRow(int row)
{
    RowSetModel* model = m_grid->rows();
    if (row < 0 || row >= model->rowCount())
        return;
    ui::BusyCursor busy;
    const qint64 returnNo = text::num(model->value(row, QStringLiteral("Return_No")));
    auto there = returns::returnExists(*m_ctx.db, returnNo);
    if (!there) {
        reportError(kWindow, QStringLiteral("returnsListGrd"), there.error(), this);
        return;
    }
    if (!*there) {
        ui::message(this, QStringLiteral("There is an error with this record. It does not seem to exist!"),
                    ui::Buttons::Ok, ui::Icon::Critical, QStringLiteral("Invalid Record"));
        RefreshList();
        return;
    }
    m_ctx.navigator->openReturnRecord(returnNo);
}

void ReturnsListWindow::deleteSelected()
{
    RowSetModel* model = m_grid->rows();
    const int row = m_grid->currentRowIndex();
    if (row < 0 || row >= model->rowCount()) {
        ui::message(this, QStringLiteral("Please select a return to delete."));
        return;
    }
    // The return as its row showed it at the press: the delete goes ahead only while it stands so
    // in the database, whatever this list heard of it meanwhile (nothing yet, a notice while the
    // question is up, a notice whose row could not be read, one that named no rows).
    const qint64 returnNo = text::num(model->value(row, QStringLiteral("Return_No")));
    const QString listedStatus = text::str(model->value(row, QStringLiteral("Status"))).trimmed();
    if (ui::message(this,
                    QStringLiteral("Do you wish to delete Return No %1?\r\nThis action cannot be undone").arg(returnNo),
                    ui::Buttons::YesNo, ui::Icon::None, QStringLiteral("Confirm Delete"))
        != ui::Answer::Yes)
        return;
    auto done = returns::deleteReturn(*m_ctx.db, m_ctx.session, returnNo,
                                      listedStatus.isEmpty() ? statusOfTab() : listedStatus);
    if (!done) {
        if (done.error().kind == DbError::Kind::Refused) {
            ui::message(this, done.error().description, ui::Buttons::Ok, ui::Icon::Exclamation);
            // The row shows the return as it stands now, at once.
            m_listed->follow({returnNo});
        } else {
            reportError(kWindow, QStringLiteral("cbtDelete"), done.error(), this);
        }
    }
    RefreshList();
}
