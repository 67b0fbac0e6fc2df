// The invoice window's list: every invoice, or one customer's, and the invoices another
// workstation writes put in place in it.
#include "fulfilment/windows/InvoiceWindow.h"

#include "core/LookupCache.h"
#include "core/db/Values.h"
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

// Dates as the grid shows dates, whichever engine read them: the list's read gives every
// well-formed date as a date already; one handed over as text is made a date here.
void datesAsDates(RowTable& rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        const RowTable::Tag tag = rows.tag(i, ListInvoiceDate);
        if (tag != RowTable::Tag::Text && tag != RowTable::Tag::Other)
            continue;
        if (const QDateTime dt = sqlvalue::toDateTime(rows.value(i, ListInvoiceDate)); dt.isValid()) {
            QVector<QVariant> row;
            for (int c = 0; c < rows.columnCount(); ++c)
                row << (c == ListInvoiceDate ? QVariant(dt) : rows.value(i, c));
            rows.setRow(i, row);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- the list

void InvoiceWindow::fillCompanyNames()
{
    if (auto r = invoices::fillCompanyNames(*m_ctx.db, *m_ctx.cache); !r)
        reportError(kModule, QStringLiteral("FillCompanyNames"), r.error(), this);
}

void InvoiceWindow::showList(RowTable rows)
{
    datesAsDates(rows);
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
    m_owed->settle();
    auto r = allInvoices(*m_ctx.db);
    if (!r) {
        m_invoiceGrd->rows()->clear();
        reportError(kModule, QStringLiteral("SetInvList"), r.error(), this);
        return;
    }
    showList(std::move(*r));
}

void InvoiceWindow::searcher()
{
    m_listedCustomer = m_cboCustomer->currentText();
    listCustomer();
}

void InvoiceWindow::listCustomer()
{
    m_byCustomer = true;
    m_owed->settle();
    ui::BusyCursor busy;
    auto r = invoicesOf(*m_ctx.db, m_listedCustomer);
    if (!r) {
        m_invoiceGrd->rows()->clear();
        reportError(kModule, QStringLiteral("Searcher"), r.error(), this);
        return;
    }
    showList(std::move(*r));
}

void InvoiceWindow::listAgain()
{
    if (m_byCustomer)
        listCustomer();
    else
        SetInvList();
}

void InvoiceWindow::followInvoices(const QList<qint64>& invoiceNos)
{
    if (invoiceNos.isEmpty()) {
        m_owed->owe();
        return;
    }
    auto r = m_byCustomer ? namedInvoicesOf(*m_ctx.db, m_listedCustomer, invoiceNos) : namedInvoices(*m_ctx.db, invoiceNos);
    if (!r) {
        reportError(kModule, m_byCustomer ? QStringLiteral("Searcher") : QStringLiteral("SetInvList"), r.error(), this);
        return;
    }
    datesAsDates(*r);
    const bool nullAboveAll = m_ctx.db->dialect().isPostgres();
    const ListOrder order = m_byCustomer ? ListOrder{{{ListInvoiceDate, true}, {ListInvoiceNo, true}}, nullAboveAll}
                                         : ListOrder{{{ListInvoiceNo, true}}, nullAboveAll};
    RowSetModel* model = m_invoiceGrd->rows();
    if (!m_invoiceGrd->putRows(ListInvoiceNo, QVariantList(invoiceNos.begin(), invoiceNos.end()), *r, order)) {
        showList(std::move(*r));  // nothing was listed: these rows are the whole list
        return;
    }
    if (model->rowCount() == 0)
        model->clear();  // as a list read without rows: no header either
}

void InvoiceWindow::popCustomerCombo()
{
    m_cboCustomer->clear();
    auto r = invoiceCustomers(*m_ctx.db);
    if (!r) {
        reportError(kModule, QStringLiteral("PopCustomerCombo"), r.error(), this);
        return;
    }
    m_cboCustomer->addItems(*r);
    m_cboCustomer->setCurrentIndex(-1);
}
