// The details and customer tabs of the invoice window: reset, then filled from one invoice.
#include "fulfilment/windows/InvoiceWindow.h"

#include "core/LookupCache.h"
#include "fulfilment/rules/InvoiceActions.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/RowSetModel.h"
#include "ui/UiServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

using namespace invoices;

namespace {
// Passed to each reportError call below, together with the name of the step that failed.
const QString kModule = QStringLiteral("InvoiceFrm");
}  // namespace

// ---------------------------------------------------------------- the view

void InvoiceWindow::clearInvoiceView()
{
    // Amount boxes go back to the text of a zero amount, not to blank as the text boxes below do.
    for (QLineEdit* e : {m_txtCarriageNet, m_txtCarriageVAT, m_txtGross, m_txtTotalsNet, m_txtTotalsVAT, m_txtTotalTax,
                         m_txtSurcharge, m_txtSurVat})
        e->setText(numbox::text(Money()));
    for (QLineEdit* e : {m_txtCustomerNo1, m_txtSalesOrderNo, m_txtSalesOrderNo2, m_txtSalesPerson, m_txtSODate,
                         m_txtDueDate, m_txtInvoiceNo, m_txtInvoiceStatus, m_txtContactName, m_txtCustPhoneNo,
                         m_txtCustomerName, m_txtDelRef, m_txtDespatchStatus, m_txtCardHolder, m_txtSwitch,
                         m_txtSecurityCode, m_txtValid, m_txtExpires, m_txtIssuingBank})
        e->clear();
    for (QLineEdit* e : m_txtCardNo)
        e->clear();
    for (QPlainTextEdit* e : {m_txtAddress, m_txtAddress2, m_txtNotes})
        e->clear();
    m_lblTaxCode->setText(QStringLiteral("Tax Code:"));
    m_lblCarrTaxCode->setText(QStringLiteral("Carr/Tax Code:"));
    m_lblPaymentType->clear();
    m_cboCardType->clear();
    m_fraCard->setEnabled(false);
    m_cboRetItem->clear();
    m_itemsGrd->rows()->clear();
    {
        // The boxes are reset by code here, so their signals are held back until this block ends;
        // otherwise the reset would act like a user's click.
        const QSignalBlocker paid(m_chkPaid), upload(m_chkUpload);
        m_chkPaid->setChecked(false);
        m_chkPaid->setEnabled(false);
        m_lblOutstanding->clear();
        m_lblOutstanding->setVisible(false);
        // Whether the Upload box may be unticked outlives the shown invoice: only the view of an
        // invoice not waiting for upload disables it, and only the Upload button enables it.
        m_chkUpload->setChecked(false);
    }
    m_cbtUpload->setEnabled(false);
    m_cbtPrint->setEnabled(false);
    m_cbtEmail->setEnabled(false);
    m_invoicePaid = false;
    m_hasInvoiceRow = false;
    m_invoiceTaxRate.clear();
    m_emailAddress.clear();
    // The current order and invoice numbers are deliberately left alone, which lets InvoiceView(0,
    // 0) load the same order again. With m_shown empty, renewShownInvoice has nothing to renew
    // until showDetails sets it.
    m_shown.reset();
}

// A zero argument keeps the number already current, so InvoiceView(0, 0) reloads the order on
// view. The order number alone decides what is loaded; the invoice number is only remembered, and
// showDetails replaces it with the one found.
void InvoiceWindow::InvoiceView(qint64 invNum, qint64 soNum)
{
    if (soNum != 0)
        m_currentOrderNum = soNum;
    if (invNum != 0)
        m_currentInvoiceNum = invNum;
    ui::BusyCursor busy;
    // Emptied before the load, so a failed read or a missing order leaves blank tabs and not the
    // previous invoice's figures.
    clearInvoiceView();
    auto r = loadInvoiceDetails(*m_ctx.db, m_currentOrderNum, m_ctx.cache->taxCodeList, &cardVault());
    if (!r) {
        reportError(kModule, QStringLiteral("InvoiceView"), r.error(), this);
        return;
    }
    if (!r->has_value()) {
        // Copied before the reset, as the message still has to name the order. With the current
        // order at 0, renewShownInvoice, SetSOItems and GetReturnItem all stop before reading
        // anything.
        const qint64 missing = m_currentOrderNum;
        m_currentOrderNum = 0;
        selectTab(0);
        ui::message(this, QStringLiteral("Sales Order %1 of this Invoice cannot be found.").arg(missing),
                    ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    showDetails(**r);
}

// Reads the shown order again and redraws only when the bill differs. True means an up-to-date
// invoice is on view; false means none was shown, the read failed or the order has gone. A failure
// of this first read leaves the boxes as they were.
bool InvoiceWindow::renewShownInvoice()
{
    if (m_currentOrderNum == 0 || !m_shown)
        return false;
    auto r = loadInvoiceDetails(*m_ctx.db, m_currentOrderNum, m_ctx.cache->taxCodeList, &cardVault());
    if (!r) {
        reportError(kModule, QStringLiteral("InvoiceView"), r.error(), this);
        return false;
    }
    // An unchanged bill returns before any box is touched. An order that is no longer found falls
    // through to InvoiceView, which tells the user and resets the view.
    if (r->has_value() && sameBill(**r, *m_shown))
        return true;
    // Shown as opening it shows it, on the tab the user is on.
    InvoiceView(0, 0);
    // InvoiceView returns nothing, so its outcome is read from what it leaves: the clearing
    // empties m_shown and only showDetails fills it again.
    if (m_currentOrderNum == 0 || !m_shown)
        return false;
    // InvoiceView has blanked the customer boxes and the return items, and showDetails does not
    // refill them. This must follow it, since the customer number is taken from the box
    // showDetails fills.
    CustDetailsInit();
    GetReturnItem();
    return true;
}

// Without the key (or with another database's) the card boxes show "****"; the view reads the
// key and never makes one.
const sales::CardVault& InvoiceWindow::cardVault()
{
    // Opened on first use and then kept. A failed opening keeps a default vault instead, so the
    // error is reported once and not for each invoice viewed.
    if (!m_cardVault) {
        auto v = sales::CardVault::openToRead(*m_ctx.db, sales::CardVault::keyFilePath(m_ctx.paths.roaming));
        if (!v)
            reportError(kModule, QStringLiteral("CardKey"), v.error(), this);
        m_cardVault = v ? *v : sales::CardVault();
    }
    return *m_cardVault;
}

void InvoiceWindow::showDetails(const InvoiceDetails& d)
{
    // Kept whole as what renewShownInvoice compares a later read with.
    m_shown = d;
    m_txtCarriageNet->setText(numbox::text(d.carriageNetAmount, numbox::Form::Grouped));
    m_txtCarriageVAT->setText(numbox::text(d.carriageTaxAmount, numbox::Form::Grouped));
    m_txtCustomerNo1->setText(d.customerNo);
    m_txtSalesOrderNo->setText(QString::number(d.orderNo));
    m_txtSalesOrderNo2->setText(QString::number(d.orderNo));
    m_txtSalesPerson->setText(d.salesPerson);
    m_lblPaymentType->setText(d.paymentType);
    m_txtSurcharge->setText(numbox::text(d.surcharge.net));
    m_txtSurVat->setText(numbox::text(d.surcharge.vat));
    // An empty gross leaves the box blank and not at zero; an amount that cannot be rounded to 2
    // places is shown unrounded.
    m_txtGross->setText(d.gross.isEmpty() ? QString()
                                          : numbox::text(roundCurrency(d.grossAmount, 2).value_or(d.grossAmount),
                                                         numbox::Form::Plain));
    m_txtTotalsNet->setText(numbox::text(d.netAmount, numbox::Form::Grouped));
    m_txtTotalsVAT->setText(numbox::text(d.taxAmount, numbox::Form::Grouped));
    m_txtTotalTax->setText(d.totalTaxAmount ? numbox::text(*d.totalTaxAmount, numbox::Form::Grouped) : QString());
    m_txtAddress2->setPlainText(d.deliveryAddress);
    m_txtNotes->setPlainText(d.notes);
    m_lblTaxCode->setText(QStringLiteral("Tax Code: ") + d.taxCode);
    m_lblCarrTaxCode->setText(QStringLiteral("Carr/Tax Code: ") + d.carrTaxCode);
    m_invoiceTaxRate = d.taxRate;

    // No else is needed: clearInvoiceView has already emptied the card boxes, so another payment
    // type shows them blank and disabled.
    m_fraCard->setEnabled(d.cardPayment);
    if (d.cardPayment) {
        if (!d.cardType.isEmpty())
            m_cboCardType->addItem(d.cardType);
        for (int i = 0; i < 4; ++i)
            m_txtCardNo[i]->setText(d.cardNumber[i]);
        m_txtCardHolder->setText(d.cardHolder);
        m_txtSwitch->setText(d.issueNo);
        m_txtValid->setText(d.validFrom);
        m_txtExpires->setText(d.expires);
        m_txtIssuingBank->setText(d.issuingBank);
    }

    // An order without an invoice row still shows its amounts and items, but its invoice boxes
    // stay as cleared.
    m_hasInvoiceRow = d.hasInvoice;
    if (d.hasInvoice) {
        m_currentInvoiceNum = d.invoiceNo;
        m_invoiceStatus = d.status;
        m_txtSODate->setText(invoiceDateText(d.invoiceDate));
        m_txtDespatchStatus->setText(d.despatchNo);
        m_txtDelRef->setText(d.deliveryReference);
        m_invoicePaid = d.paid;
        // Boxes set here never act: only the user's click marks anything.
        const QSignalBlocker paid(m_chkPaid), upload(m_chkUpload);
        m_chkPaid->setChecked(d.paid);
        // Every road opens the window; only those who may mark it paid get the box.
        m_chkPaid->setEnabled(!d.paid && mayMarkPaid(m_ctx.session));
        // An invoice that billed more after it was paid owes that: Paid is offered again.
        const bool owes = !d.paid && d.outstanding != d.grossAmount && !d.outstanding.isZero();
        // Unpaid, with a gross of 120.00 and 20.00 outstanding, the label shows; with the full
        // 120.00 or nothing outstanding it stays hidden.
        m_lblOutstanding->setText(QStringLiteral("Outstanding: ") + numbox::text(d.outstanding, numbox::Form::Grouped));
        m_lblOutstanding->setVisible(owes);
        if (d.status == QLatin1String("Complete")) {
            m_chkUpload->setChecked(true);
        } else {
            m_chkUpload->setChecked(false);
            m_chkUpload->setEnabled(false);
        }
        m_cbtUpload->setEnabled(true);
        m_txtInvoiceStatus->setText(d.status);
        m_txtInvoiceNo->setText(QString::number(m_currentInvoiceNum));
    }
    m_cbtPrint->setEnabled(d.hasInvoice);
    m_cbtEmail->setEnabled(d.hasInvoice);
    m_itemsGrd->rows()->setRows(d.items);
    m_itemsGrd->rows()->setMoneyColumns({4});
    sizeGrids();
}

// Reads only the items again, for the current order. A blank invoice number box means no invoice
// is on view, so the grid is emptied; a failed read leaves the old rows standing.
void InvoiceWindow::SetSOItems()
{
    if (m_txtInvoiceNo->text().isEmpty() || m_currentOrderNum <= 0) {
        m_itemsGrd->rows()->clear();
        return;
    }
    auto r = invoiceItems(*m_ctx.db, m_currentOrderNum);
    if (!r) {
        reportError(kModule, QStringLiteral("SetSOItems"), r.error(), this);
        return;
    }
    m_itemsGrd->rows()->setRows(*r);
    m_itemsGrd->rows()->setMoneyColumns({4});
}

// Fills the customer tab from the lookup cache, by the customer number showDetails put in its box.
// A customer not found blanks the address, contact and phone, while the name box is left
// untouched.
void InvoiceWindow::CustDetailsInit()
{
    if (m_txtCustomerNo1->text().isEmpty())
        return;
    const auto c = customerDetails(*m_ctx.cache, m_txtCustomerNo1->text());
    if (c)
        m_txtCustomerName->setText(c->name);
    m_txtAddress->setPlainText(c ? c->address : QString());
    m_txtContactName->setText(c ? c->contact : QString());
    m_txtCustPhoneNo->setText(c ? c->phone : QString());
}

void InvoiceWindow::GetReturnItem()
{
    // Emptied first, so entries never pile up over repeated calls, and no order or a failed read
    // leaves the list empty.
    m_cboRetItem->clear();
    if (m_currentOrderNum <= 0)
        return;
    auto r = returnsOfInvoice(*m_ctx.db, m_currentOrderNum);
    if (!r) {
        reportError(kModule, QStringLiteral("GetReturnItem"), r.error(), this);
        return;
    }
    m_cboRetItem->addItems(*r);
}
