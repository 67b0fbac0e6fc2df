#include "purchasing/windows/PurchaseOrderList.h"

#include "purchasing/rules/PurchaseOrder.h"
#include "purchasing/windows/PurchaseOrderEditor.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/OwedRead.h"
#include "ui/RowSetModel.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

constexpr int kDeliveryColumn = 8;

// Paints the order-number cell of an overdue pending order red, with the highlighted-text colour.
class OverdueDelegate : public QStyledItemDelegate {
public:
    OverdueDelegate(const bool& enabled, const RowSetModel* rows, QObject* parent)
        : QStyledItemDelegate(parent), m_enabled(enabled), m_rows(rows)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_enabled && index.column() == 0
            && purchasing::isOverdue(m_rows->value(index.row(), kDeliveryColumn), QDate::currentDate())) {
            option->backgroundBrush = QColor(255, 0, 0);
            option->palette.setColor(QPalette::Text, QApplication::palette().color(QPalette::HighlightedText));
        }
    }

private:
    const bool& m_enabled;
    const RowSetModel* m_rows;
};

}  // namespace

PurchaseOrderList::PurchaseOrderList(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setObjectName(kOrderListName);
    setWindowTitle(QStringLiteral("Purchase Orders"));

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabStrip1"));
    m_tabs->addTab(purchasing::kPending);
    m_tabs->addTab(purchasing::kComplete);
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { RefreshList(); });

    m_grid = namedGrid(this, "POGrd");
    m_grid->keepSelectionBy({QStringLiteral("PO_No")});
    m_grid->setItemDelegate(new OverdueDelegate(m_markOverdue, m_grid->rows(), m_grid));
    connect(m_grid, &DataGrid::rowDoubleClicked, this, &PurchaseOrderList::openOrder);
    m_grid->viewport()->installEventFilter(this);
    // A list read again in vain keeps what it showed, under the note that it could not be read,
    // until a read is in.
    m_listRead = new ui::AsideList<RowTable>(*m_ctx.db, m_grid, QStringLiteral("purchase orders"),
                                             [this](const DbError& e) {
                                                 reportError(objectName(), QStringLiteral("RefreshList"), e, this);
                                             });

    auto* buttons = new QHBoxLayout;
    auto* close = namedButton(this, "cbtClose", QStringLiteral("Close"), 90);
    auto* create = namedButton(this, "cbtNew", QStringLiteral("New"), 90);
    connect(close, &QPushButton::clicked, this, [this] { m_ctx.windows->unload(this); });
    connect(create, &QPushButton::clicked, this, &PurchaseOrderList::newOrder);
    buttons->addWidget(close);
    buttons->addWidget(create);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(790, 384);

    m_owed = new OwedRead(this, [this] { RefreshList(); });
    m_listed = std::make_unique<ui::ListedRows>(
        *m_listRead, *m_owed, *m_grid->rows(), [this](const QList<qint64>& named) { return placeOrders(named); },
        [this](const DbError& e) { reportError(objectName(), QStringLiteral("RefreshList"), e, this); });
    RefreshList();
    // The orders a notice names are put in place at once, even while the tab is read again, so a
    // press acts on an order as it stands. One raised, saved, completed or deleted elsewhere (the
    // editor, a sales order's direct items) has the tab listed again as well; those written on
    // another workstation change only their own rows.
    connect(&m_ctx.db->notices(), &ChangeNotices::documentsChanged, this,
            [this](ChangeNotices::Document kind, const QList<qint64>& numbers) {
                if (kind != ChangeNotices::Document::PurchaseOrder)
                    return;
                m_listed->follow(numbers);
                if (!m_ctx.db->notices().elsewhere())
                    RefreshList();
            });
}

QString PurchaseOrderList::selectedStatus() const { return m_tabs->tabText(m_tabs->currentIndex()); }

void PurchaseOrderList::RefreshList()
{
    const QString status = selectedStatus();
    m_listedStatus = status;
    m_listed->read(status, [status](Database& db) { return purchasing::listOrders(db, status); },
                   [this, status](RowTable rows) {
                       // Overdue orders are marked on the tab of pending orders only.
                       m_markOverdue = status != purchasing::kComplete;
                       showRows(std::move(rows));
                   });
}

void PurchaseOrderList::showRows(RowTable rows)
{
    m_grid->rows()->setRows(std::move(rows));
    SetColumns();
    sizeColumns();
}

Status PurchaseOrderList::placeOrders(const QList<qint64>& poNumbers)
{
    auto rows = purchasing::listOrders(*m_ctx.db, m_listedStatus, poNumbers);
    if (!rows)
        return rows.error();
    const ListOrder newestFirst{{{0, true}}, m_ctx.db->dialect().isPostgres()};
    if (!m_grid->putRows(0, QVariantList(poNumbers.begin(), poNumbers.end()), *rows, newestFirst))
        showRows(std::move(*rows));  // nothing was listed: these rows are the whole list
    return okStatus();
}

// Checked takes 5 % of the grid's width and Delivery_Date 10 %; the other columns share the rest.
void PurchaseOrderList::sizeColumns() { m_grid->sizeColumns(8, 0.05, 9, 0.10, 0); }

bool PurchaseOrderList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        sizeColumns();
    return QWidget::eventFilter(watched, event);
}

void PurchaseOrderList::SetColumns()
{
    m_grid->rows()->sortState() = {};
    m_grid->rows()->setMoneyColumns({3, 4, 5});
}

void PurchaseOrderList::newOrder()
{
    ui::BusyCursor busy;
    auto* editor = m_ctx.windows->find<PurchaseOrderEditor>(kOrderEditorName);
    // The order open in the editor is closed first, as its Close button would.
    if (editor && !editor->closeOrder())
        return;
    editor = qobject_cast<PurchaseOrderEditor*>(m_ctx.windows->open(kOrderEditorName));
    if (!editor)
        return;
    editor->setRoad(Right::Purchases);
    editor->newOrder();
}

void PurchaseOrderList::openOrder(int row)
{
    if (row < 0)
        return;
    const qint64 poNo = m_grid->rows()->value(row, QStringLiteral("PO_No")).toLongLong();
    auto* editor = qobject_cast<PurchaseOrderEditor*>(m_ctx.windows->open(kOrderEditorName));
    if (!editor)
        return;
    editor->setRoad(Right::Purchases);
    editor->POView(poNo);
}
