/*
 * Shows the despatch data of a unit in six boxes and leads on to its invoice or its sales order.
 * The boxes are the working state: fill writes them, and the two buttons read the numbers back
 * from their text, so what stands there decides what is opened. Both buttons first need
 * dateIsValid to pass. openInvoice can find a missing invoice number through the despatch number
 * and writes it into its box, which openSalesOrder then sees. setRoad stores the right that
 * openInvoice hands to the navigator, so it belongs before that button is used.
 */
#include "fulfilment/windows/DespatchDetailsWindow.h"

#include "fulfilment/rules/DespatchDetails.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/GridHelpers.h"
#include "ui/Navigator.h"
#include "ui/UiServices.h"
#include "ui/WindowHelpers.h"
#include "ui/WindowRegistry.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A number box: empty and "0" both mean none; text that is no whole number means none too.
qint64 numberIn(const QLineEdit* box)
{
    // " 42 " gives 42; "-3", "1.5", "abc" and a number too large for 64 bits all give 0, which
    // callers take as no number.
    bool ok = false;
    const qint64 n = box->text().trimmed().toLongLong(&ok);
    return ok && n > 0 ? n : 0;
}

// A date as the program writes it or as the desktop's locale does.
bool readsAsDate(const QString& text)
{
    // Only tells whether some form fits; the date itself is not kept, so it does not matter which
    // form matched. The fixed forms are tried first, then the short forms of the default locale.
    const QString t = text.trimmed();
    const QLocale locale;
    for (const QString& f : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm"),
                             QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd/MM/yyyy HH:mm:ss"),
                             QStringLiteral("dd/MM/yyyy HH:mm"), QStringLiteral("dd/MM/yyyy")})
        if (QDateTime::fromString(t, f).isValid())
            return true;
    return locale.toDateTime(t, QLocale::ShortFormat).isValid() || locale.toDate(t, QLocale::ShortFormat).isValid();
}

}  // namespace

DespatchDetailsWindow::DespatchDetailsWindow(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    setWindowTitle(QStringLiteral("Despatch Details"));
    setFixedSize(grid::twipsToPixels(3720), grid::twipsToPixels(4290));

    m_txtPicker = namedBox(this, "txtPicker");
    m_txtCustomer = namedBox(this, "txtCustomer");
    m_txtInvoiceNo = namedBox(this, "txtInvoiceNo");
    m_txtDespatchNo = namedBox(this, "txtDespatchNo");
    m_txtDespatchDate = namedBox(this, "txtDespatchDate");
    keepShortDateTimeWhole(m_txtDespatchDate);
    m_txtSalesOrderNo = namedBox(this, "txtSalesOrderNo");
    auto* boxes = new QVBoxLayout;
    boxes->setSpacing(2);
    // The order of this table is the order of the boxes from top to bottom, each under its label.
    const QPair<const char*, QLineEdit*> rows[] = {{"Picker", m_txtPicker},           {"Customer", m_txtCustomer},
                                                   {"Invoice No", m_txtInvoiceNo},     {"Despatch No", m_txtDespatchNo},
                                                   {"Despatch Date", m_txtDespatchDate}, {"Sales Order No", m_txtSalesOrderNo}};
    for (const auto& r : rows) {
        boxes->addWidget(new QLabel(QString::fromLatin1(r.first), this));
        boxes->addWidget(r.second);
    }
    boxes->addStretch(1);

    auto* cbtClose = namedButton(this, "cbtClose", QStringLiteral("Close"), 81);
    QFont bold = cbtClose->font();
    bold.setBold(true);
    cbtClose->setFont(bold);
    auto* cbtInvoice = namedButton(this, "cbtInvoice", QStringLiteral("Invoice"), 81);
    auto* cbtSalesOrder = namedButton(this, "cbtSalesOrder", QStringLiteral("Sales Order"), 81);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cbtClose, cbtInvoice, cbtSalesOrder})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto* outer = new QHBoxLayout(this);
    outer->addLayout(boxes, 1);
    outer->addLayout(buttons);

    // With a window registry the window is closed through it; without one it closes itself.
    connect(cbtClose, &QPushButton::clicked, this, [this] { m_ctx.windows ? m_ctx.windows->unload(this) : close(); });
    connect(cbtInvoice, &QPushButton::clicked, this, &DespatchDetailsWindow::openInvoice);
    connect(cbtSalesOrder, &QPushButton::clicked, this, &DespatchDetailsWindow::openSalesOrder);
}

void DespatchDetailsWindow::fill(const ui::DespatchDetailsBoxes& boxes)
{
    // A value that is absent leaves its box as it was, while an empty string clears it. The table
    // holds references into the argument, so it must not outlive this call.
    const std::pair<const std::optional<QString>&, QLineEdit*> fields[] = {
        {boxes.txtPicker, m_txtPicker},         {boxes.txtCustomer, m_txtCustomer},
        {boxes.txtInvoiceNo, m_txtInvoiceNo},   {boxes.txtDespatchNo, m_txtDespatchNo},
        {boxes.txtDespatchDate, m_txtDespatchDate}, {boxes.txtSalesOrderNo, m_txtSalesOrderNo}};
    for (const auto& [value, box] : fields)
        if (value)
            box->setText(*value);
}

bool DespatchDetailsWindow::dateIsValid(const QString& title)
{
    // An empty date passes. Otherwise a failure shows the message and puts the focus in the box,
    // and the caller must stop on false; the title is all that differs between callers.
    const QString date = m_txtDespatchDate->text();
    if (date.trimmed().isEmpty() || readsAsDate(date))
        return true;
    ui::message(this, QStringLiteral("Dispatch Date must be a date format"), ui::Buttons::Ok, ui::Icon::Critical, title);
    m_txtDespatchDate->setFocus();
    return false;
}

void DespatchDetailsWindow::setRoad(Right road)
{
    // Kept here for openInvoice even when there is no registry to carry it for the window.
    m_road = road;
    if (m_ctx.windows)
        m_ctx.windows->carryRight(this, road);
}

void DespatchDetailsWindow::openInvoice()
{
    if (!dateIsValid(QStringLiteral("Dispatch date format")))
        return;
    // Lives to the end of the method, so it covers both the lookup and the opening of the invoice.
    ui::BusyCursor busy;
    if (numberIn(m_txtInvoiceNo) == 0) {
        const qint64 despatchNo = numberIn(m_txtDespatchNo);
        if (despatchNo == 0) {
            ui::message(this, QStringLiteral("No dispatch number"), ui::Buttons::Ok, ui::Icon::Critical,
                        QStringLiteral("Dispatch number"));
            return;
        }
        // Four outcomes: a failed read is reported and stops; 0 means not despatched yet and
        // stops; a number goes into the box; no value at all goes on, and the navigator is then
        // given invoice number 0 together with the order number.
        auto invoice = despatch::invoiceOfDespatch(*m_ctx.db, despatchNo);
        if (!invoice) {
            reportError(QStringLiteral("despatchDetailsFrm"), QStringLiteral("cbtInvoice"), invoice.error(), this);
            return;
        }
        if (invoice->has_value()) {
            if (**invoice == 0) {
                ui::message(this, QStringLiteral("This Item has not been Despatched yet"), ui::Buttons::Ok,
                            ui::Icon::Information, QStringLiteral("Invalid Request"));
                return;
            }
            // The call to the navigator reads the number from this box again. It also stays there,
            // so a later press of Sales Order finds an invoice number and skips its checks.
            m_txtInvoiceNo->setText(QString::number(**invoice));
        }
    }
    // The invoice of the unit shown, opened without the Invoices right: it is the unit card's road's,
    // so another right given or taken leaves it as it is.
    if (m_ctx.navigator)
        m_ctx.navigator->openInvoice(numberIn(m_txtInvoiceNo), numberIn(m_txtSalesOrderNo), m_road);
}

void DespatchDetailsWindow::openSalesOrder()
{
    if (!dateIsValid(QStringLiteral("Dispatch date forma")))
        return;
    // Without an order number the button does nothing and shows no message.
    const qint64 orderNo = numberIn(m_txtSalesOrderNo);
    if (orderNo == 0)
        return;
    ui::BusyCursor busy;
    // An invoice number in the box skips both checks below, and the order opens whatever its
    // status.
    if (numberIn(m_txtInvoiceNo) == 0) {
        // A unit on a despatch that has not gone out: its order is not opened from here.
        if (numberIn(m_txtDespatchNo) != 0)
            return;
        // With neither invoice nor despatch number, the status decides. Only the exact word
        // "Pending" lets the order open, letter case included; an order for which no status is
        // found is passed on to the navigator as well.
        auto status = despatch::salesOrderStatus(*m_ctx.db, orderNo);
        if (!status) {
            reportError(QStringLiteral("despatchDetailsFrm"), QStringLiteral("cbtSalesOrder"), status.error(), this);
            return;
        }
        if (status->has_value() && **status != QLatin1String("Pending")) {
            ui::message(this, QStringLiteral("This Sales Order is complete. Please check the associated Invoice"),
                        ui::Buttons::Ok, ui::Icon::Information);
            return;
        }
    }
    if (m_ctx.navigator)
        m_ctx.navigator->showSalesOrder(orderNo);
}
