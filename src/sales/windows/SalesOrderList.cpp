// The order list of the sales order window: the pending orders, or a search's, and the orders
// another workstation writes put in place in it.
#include "sales/windows/SalesOrderWindow.h"

#include "sales/windows/SalesWindows.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/OwedRead.h"
#include "ui/RowSetModel.h"
#include "ui/UiServices.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPalette>

#include <algorithm>

namespace {
const QString kModule = QStringLiteral("SalesOrderFrm");
}

// ---------------------------------------------------------------- the list

void SalesOrderWindow::SetSOList()
{
    m_listFromSearch = false;
    m_owed->settle();
    m_listedPerson = m_cboSalesPerson->currentText();
    m_listedAdmin = m_ctx.session.adminUser;
    auto rows = sales::orderList(*m_ctx.db, m_ctx.session, m_listedPerson);
    if (!rows) {
        ui::message(this, QStringLiteral("Error in SetSOList : %1 : %2").arg(rows.error().number).arg(rows.error().description));
        reportError(kModule, QStringLiteral("SetSOList"), rows.error(), this);
        return;
    }
    RowSetModel* model = m_orderGrid->rows();
    // No pending order: not even the header row.
    if (rows->isEmpty()) {
        model->clear();
        return;
    }
    model->setRows(std::move(*rows));
    model->setMoneyColumns({model->columnIndex(QStringLiteral("Gross"))});
    m_orderGrid->sizeColumns(0, 0, 0, 0, 0);
    HighlightCurrentSO();
}

void SalesOrderWindow::search()
{
    m_listedSearch.field =
        m_cboFieldName->currentIndex() == 1 ? sales::SearchField::Email : sales::SearchField::CustomerNo;
    m_listedSearch.op = sales::SearchOperator(std::max(0, m_cboOperator->currentIndex()));
    m_listedSearch.condition = m_txtCondition->text();
    if (searchAgain())
        return;
    ui::message(this, QStringLiteral("Sorry, no results found! Please try another searching condition!"), ui::Buttons::Ok,
                ui::Icon::None, QStringLiteral("Info"));
}

bool SalesOrderWindow::searchAgain()
{
    m_listFromSearch = true;
    m_owed->settle();
    m_listedAdmin = m_ctx.session.adminUser;
    auto rows = sales::searchOrders(*m_ctx.db, m_ctx.session, m_listedSearch.field, m_listedSearch.op,
                                    m_listedSearch.condition);
    if (!rows) {
        reportError(kModule, QStringLiteral("CmdSearch"), rows.error(), this);
        return true;
    }
    RowSetModel* model = m_orderGrid->rows();
    if (rows->isEmpty()) {
        model->clear();
        return false;
    }
    model->setRows(std::move(*rows));
    model->setMoneyColumns({model->columnIndex(QStringLiteral("Gross"))});
    HighlightCurrentSO();
    return true;
}

void SalesOrderWindow::listAgain()
{
    if (m_listFromSearch)
        searchAgain();
    else
        SetSOList();
}

void SalesOrderWindow::followOrders(const QList<qint64>& orderNos)
{
    if (orderNos.isEmpty()) {
        m_owed->owe();
        return;
    }
    // Read as the list was read: the same statement, by the same user's columns.
    Session listedAs = m_ctx.session;
    listedAs.adminUser = m_listedAdmin;
    auto rows = m_listFromSearch ? sales::searchOrders(*m_ctx.db, listedAs, m_listedSearch.field, m_listedSearch.op,
                                                       m_listedSearch.condition, orderNos)
                                 : sales::orderList(*m_ctx.db, listedAs, m_listedPerson, orderNos);
    if (!rows) {
        reportError(kModule, m_listFromSearch ? QStringLiteral("CmdSearch") : QStringLiteral("SetSOList"), rows.error(),
                    this);
        return;
    }
    RowSetModel* model = m_orderGrid->rows();
    const ListOrder byNumber{{{0}}, m_ctx.db->dialect().isPostgres()};
    if (!m_orderGrid->putRows(0, QVariantList(orderNos.begin(), orderNos.end()), *rows, byNumber)) {
        // Nothing was listed: these rows are the whole list.
        if (rows->isEmpty())
            return;
        model->setRows(std::move(*rows));
        model->setMoneyColumns({model->columnIndex(QStringLiteral("Gross"))});
        m_orderGrid->sizeColumns(0, 0, 0, 0, 0);
        HighlightCurrentSO();
        return;
    }
    if (model->rowCount() == 0)
        model->clear();  // as a list read without rows: not even the header row
}

void SalesOrderWindow::openListedOrder(int row)
{
    RowSetModel* model = m_orderGrid->rows();
    if (row < 0 || row >= model->rowCount())
        return;
    const qint64 orderNo = model->value(row, QStringLiteral("Sales_Order_No")).toLongLong();
    if (!mayOpenSalesOrder(m_ctx, this, orderNo))
        return;
    CallSOView(orderNo);
}

void SalesOrderWindow::HighlightCurrentSO()
{
    RowSetModel* model = m_orderGrid->rows();
    const qint64 open = currentSONum();
    const QColor highlight = palette().color(QPalette::Highlight);
    model->setRowColour([model, open, highlight](int row) -> std::optional<QColor> {
        if (open > 0 && model->value(row, QStringLiteral("Sales_Order_No")).toLongLong() == open)
            return highlight;
        return std::nullopt;
    });
}
