// The invoice window's list: every invoice, or one customer's, and the invoices another
// workstation writes put in place in it.
#include "fulfilment/windows/InvoiceWindow.h"

#include "core/LookupCache.h"
#include "fulfilment/rules/InvoiceList.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/OwedRead.h"
#include "ui/RowSetModel.h"
#include "ui/UiServices.h"

#include <QComboBox>

using namespace invoices;

namespace {

const QString kModule = QStringLiteral("InvoiceFrm");

}  // namespace

// ---------------------------------------------------------------- the list

void InvoiceWindow::fillCompanyNames()
{
    // The invoices still without a name that a customer may name are looked for aside, as the
    // list is read; those the kept contacts name are written once they are in, and their rows read
    // again where they stand.
    m_unnamedRead->read([](Database& db) { return invoices::invoicesToName(db); },
                        [this](RowSet unnamed) {
                            auto named = invoices::nameInvoices(*m_ctx.db, *m_ctx.cache, unnamed);
                            if (!named)
                                reportError(kModule, QStringLiteral("FillCompanyNames"), named.error(), this);
                            else if (!named->isEmpty())
                                m_listed->follow(*named);
                        });
}

void InvoiceWindow::showList(RowTable rows)
{
    // Without rows the grid shows nothing, not even its header.
    if (rows.isEmpty())
        m_invoiceGrd->rows()->clear();
    else
        m_invoiceGrd->rows()->setRows(std::move(rows));
    m_invoiceGrd->rows()->setMoneyColumns({ListGross, ListOutstanding});
    sizeGrids();
}

void InvoiceWindow::SetInvList()
{
    m_byCustomer = false;
    readList({});
}

void InvoiceWindow::searcher()
{
    m_listedCustomer = m_cboCustomer->currentText();
    listCustomer();
}

void InvoiceWindow::listCustomer()
{
    m_byCustomer = true;
    readList(m_listedCustomer);
}

void InvoiceWindow::readList(const QString& customer)
{
    const bool all = !m_byCustomer;
    m_listed->read(
        all ? QString() : QStringLiteral("customer ") + customer,
        [all, customer](Database& db) { return all ? allInvoices(db) : invoicesOf(db, customer); },
        [this](RowTable rows) { showList(std::move(rows)); });
}

void InvoiceWindow::listAgain()
{
    if (m_byCustomer)
        listCustomer();
    else
        SetInvList();
}

Status InvoiceWindow::placeInvoices(const QList<qint64>& invoiceNos)
{
    auto r = m_byCustomer ? namedInvoicesOf(*m_ctx.db, m_listedCustomer, invoiceNos) : namedInvoices(*m_ctx.db, invoiceNos);
    if (!r)
        return r.error();
    const bool nullAboveAll = m_ctx.db->dialect().isPostgres();
    const ListOrder order = m_byCustomer ? ListOrder{{{ListInvoiceDate, true}, {ListInvoiceNo, true}}, nullAboveAll}
                                         : ListOrder{{{ListInvoiceNo, true}}, nullAboveAll};
    RowSetModel* model = m_invoiceGrd->rows();
    if (!m_invoiceGrd->putRows(ListInvoiceNo, QVariantList(invoiceNos.begin(), invoiceNos.end()), *r, order)) {
        showList(std::move(*r));  // nothing was listed: these rows are the whole list
        return okStatus();
    }
    if (model->rowCount() == 0)
        model->clear();  // as a list read without rows: no header either
    return okStatus();
}

void InvoiceWindow::tellListFailed(const DbError& e)
{
    reportError(kModule, m_byCustomer ? QStringLiteral("Searcher") : QStringLiteral("SetInvList"), e, this);
}

void InvoiceWindow::popCustomerCombo()
{
    m_customersRead->read([](Database& db) { return invoiceCustomers(db); },
                          [this](QStringList customers) { ui::offerEntries(m_cboCustomer, std::move(customers)); });
}
