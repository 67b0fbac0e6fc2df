// The purchase-order editor's header: its boxes filled from the order as stored, and renewed when
// this workstation's work in another window changes the order.
#include "purchasing/windows/PurchaseOrderEditor.h"

#include "core/LookupCache.h"
#include "core/Money.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

using namespace purchasing;

void PurchaseOrderEditor::buildHeaderBoxes()
{
    auto box = [this](QStringList columns, HeaderBoxes::Read held, HeaderBoxes::Show show) {
        m_boxes.add(columns, std::move(held), std::move(show));
    };
    box({QStringLiteral("PO_Date")}, [this] { return m_poDate->date().toString(Qt::ISODate); },
        [this](const OrderHeader& h) { m_poDate->setDate(h.poDate.date()); });
    box({QStringLiteral("Delivery_Date")}, [this] { return m_delivery->text(); },
        [this](const OrderHeader& h) {
            m_deliveryDate = h.deliveryDate;
            m_delivery->setText(h.deliveryDate.isValid() ? QLocale().toString(h.deliveryDate, QLocale::ShortFormat)
                                                         : QString());
        });
    box({QStringLiteral("Supplier_No")}, [this] { return m_supplier->text(); },
        [this](const OrderHeader& h) { m_supplier->setText(h.supplierNo); });
    box({QStringLiteral("Carriage_Net")}, [this] { return m_carriageNet->text(); },
        [this](const OrderHeader& h) { m_carriageNet->setText(numbox::text(h.carriageNet, numbox::Form::Grouped)); });
    box({QStringLiteral("Tax_Code")}, [this] { return m_salesTax->currentData().toString(); },
        [this](const OrderHeader& h) { selectTaxCode(m_salesTax, h.taxCode); });
    box({QStringLiteral("CarrTax_Code")}, [this] { return m_carrTax->currentData().toString(); },
        [this](const OrderHeader& h) { selectTaxCode(m_carrTax, h.carrTaxCode); });
    box({QStringLiteral("Currency")}, [this] { return m_currency->currentText(); },
        [this](const OrderHeader& h) {
            if (h.currency.isEmpty())
                return;
            const QSignalBlocker block(m_currency);
            const int i = m_currency->findText(h.currency, Qt::MatchExactly);
            if (i >= 0)
                m_currency->setCurrentIndex(i);
            else
                m_currency->setEditText(h.currency);
        });
    box({QStringLiteral("Payment_Type")}, [this] { return m_paymentType->currentText(); },
        [this](const OrderHeader& h) {
            {
                const QSignalBlocker block(m_paymentType);
                m_paymentType->setEditText(h.paymentType);
            }
            surchargeFollowsPaymentType();
        });
    // After the payment type, which decides whether a surcharge can be ticked.
    box({QStringLiteral("Surcharge"), QStringLiteral("Surcharge_Percent")},
        [this] { return (m_surcharge->isChecked() ? QStringLiteral("ticked ") : QString()) + m_surchargePercent->text(); },
        [this](const OrderHeader& h) {
            const bool ticked = h.surcharge && m_surcharge->isEnabled();
            m_surcharge->setChecked(ticked);
            m_surchargePercent->setText(
                ticked ? numbox::text(Money::fromDouble(h.surchargePercent).value_or(Money()), numbox::Form::Plain)
                       : QString());
        });
    box({QStringLiteral("Payment_Terms")}, [this] { return m_paymentTerm->currentText(); },
        [this](const OrderHeader& h) { m_paymentTerm->setEditText(h.paymentTerms); });
    box({QStringLiteral("Notes")}, [this] { return m_notes->toPlainText(); },
        [this](const OrderHeader& h) { m_notes->setPlainText(h.notes); });
    box({QStringLiteral("Ordered_By")}, [this] { return m_buyer->text(); },
        [this](const OrderHeader& h) { m_buyer->setText(h.orderedBy.isEmpty() ? m_ctx.session.currentUser : h.orderedBy); });
}

void PurchaseOrderEditor::fillFrom(const OrderHeader& h)
{
    m_header = h;
    m_poNo = h.poNo;
    m_stamp = h.stamp;
    m_poNoBox->setText(QString::number(h.poNo));
    m_poDate->setReadOnly(true);
    // A code this workstation's list lacks (added elsewhere a moment ago) has the list read first.
    for (const QString& code : {h.taxCode, h.carrTaxCode})
        if (!code.trimmed().isEmpty())
            m_ctx.cache->taxCodeListed(code.trimmed());
    m_boxes.showAll(h);
    m_net->setText(numbox::text(h.net, numbox::Form::Grouped));
    m_tax->setText(numbox::text(h.tax, numbox::Form::Grouped));
    m_carriageTax->setText(numbox::text(h.carriageTax, numbox::Form::Grouped));
    m_gross->setText(numbox::text(h.gross, numbox::Form::Grouped));
    if (m_surcharge->isChecked())
        m_surchargeAmount->setText(numbox::text(h.surchargeAmount, numbox::Form::Grouped));
    if (h.salesOrderNo > 0)
        m_salesOrder->setText(QString::number(h.salesOrderNo));
    applyStatus();
    taxCodesListed();
}

// Every box the user left alone shows the order as stored now, and the stamp takes its columns,
// so the next Save is not refused for what was saved meanwhile. A box the user changed keeps what
// was typed and the stamp what it was filled from: saving it over a change made elsewhere is
// still refused.
void PurchaseOrderEditor::renewHeader(const OrderHeader& stored)
{
    m_header = stored;
    m_stamp.take(stored.stamp, m_boxes.renewUnchanged(stored));
    // A payment type the user chose here still decides what the renewed surcharge may be.
    surchargeFollowsPaymentType();
    applyStatus();
}

// This workstation's work in another window changed the order shown: the line window adds,
// changes and deletes its lines (no other window writes an order another shows). The lines are
// listed again, the header renewed, and the totals worked out with what the boxes hold; a
// carriage not yet a number leaves them for the user's own Calc.
void PurchaseOrderEditor::orderChangedElsewhere()
{
    auto stored = loadOrder(*m_ctx.db, m_poNo);
    if (!stored) {
        reportError(objectName(), QStringLiteral("POView"), stored.error(), this);
        return;
    }
    if (stored->has_value())
        renewHeader(**stored);
    RefreshList();
    if (!parseCarriage(m_carriageNet->text()))
        return;
    auto t = totalsOf(*m_ctx.db, m_poNo, form());
    if (!t) {
        reportError(objectName(), QStringLiteral("AddItemValues"), t.error(), this);
        return;
    }
    showTotals(*t);
}

// A code the list does not hold leaves the box empty, never on another code: Save and Calc then
// refuse (taxCodesListed) rather than store the order at another rate.
void PurchaseOrderEditor::selectTaxCode(QComboBox* combo, const QString& code)
{
    if (code.trimmed().isEmpty())
        return;
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(combo->findData(code.trimmed(), Qt::UserRole, Qt::MatchFixedString));
}
