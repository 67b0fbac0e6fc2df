// The actions of the return record window: save, RMA, date, complete, close, scan, credit, print.
#include "returns/windows/ReturnDetailsWindow.h"

#include "core/LookupCache.h"
#include "core/Quantity.h"
#include "core/TextHelpers.h"
#include "returns/rules/ReturnBooking.h"
#include "returns/rules/ReturnCredit.h"
#include "returns/rules/ReturnRecord.h"
#include "returns/windows/FaultDialog.h"
#include "sales/rules/SalesOrders.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/Navigator.h"
#include "ui/RowSetModel.h"
#include "ui/UiServices.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cmath>

namespace {

const QString kModule = QStringLiteral("ReturnDetailsFrm");

// A failure the rule refused with a reason is said plainly; any other goes to the error box.
void reportFailure(const QString& procedure, const DbError& e, QWidget* parent)
{
    reportRefusalOrError(kModule, procedure, e, parent);
}

}  // namespace

// Writes the header boxes back to the return shown and says nothing on success. The RMA number and
// the return date are not part of it: setRmaClicked() and correctDate() write those on their own.
void ReturnDetailsWindow::saveClicked()
{
    // While this guard lives, change notices carry this window as their author, and the handler
    // connected in the constructor skips them. It needs a name: a temporary would end with this
    // statement.
    const auto mine = m_ctx.db->notices().authoredBy(this);
    if (m_currentReturnNum == 0)
        return;
    returns::HeaderInput in;
    in.customerNo = m_txtCustomerNo->text();
    in.notes = m_txtNotes->toPlainText();
    in.returnAddress = m_txtRetAddress->toPlainText();
    // No box shows the sales order; the number comes from showReturn() or from the unit last
    // booked by scanClicked().
    in.salesOrderNo = m_returnSONum;
    // An empty box leaves in.invoiceNo as HeaderInput sets it up, so blank text is not put through
    // the number parser.
    if (!m_txtInvoiceNo->text().trimmed().isEmpty())
        in.invoiceNo = returns::wholeNumber(m_txtInvoiceNo->text());
    auto saved = returns::saveHeader(*m_ctx.db, m_ctx.session, m_currentReturnNum, in);
    if (!saved)
        reportFailure(QStringLiteral("cbtSave"), saved.error(), this);
}

void ReturnDetailsWindow::setRmaClicked()
{
    const auto mine = m_ctx.db->notices().authoredBy(this);
    // Only the form of the number is judged here, so that setRma gets a parsed value and never raw
    // text.
    const auto rma = returns::wholeNumber(m_txtRMA->text());
    if (!rma) {
        ui::message(this, QStringLiteral("The RMA number must be a whole number."), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    auto set = returns::setRma(*m_ctx.db, m_ctx.session, m_currentReturnNum, *rma);
    if (!set)
        reportFailure(QStringLiteral("cbtUpdate"), set.error(), this);
}

// Reached by a double click on the date box, through eventFilter(). The click works whatever the
// buttons look like, so the right to change returns is tested here as well.
void ReturnDetailsWindow::correctDate()
{
    const auto mine = m_ctx.db->notices().authoredBy(this);
    // Only those who may change the return are asked for a date, as its buttons show.
    if (m_currentReturnNum == 0 || !returns::mayChangeReturns(m_ctx.session))
        return;
    const auto typed = ui::services().input(this, QStringLiteral("Enter the corrected date"), QStringLiteral("Return Date"));
    // Cancel and a blank answer both leave the date as it is, without a message.
    if (!typed || typed->trimmed().isEmpty())
        return;
    const auto date = returns::parseReturnDate(*typed);
    if (!date) {
        ui::message(this, returns::notADateMessage(typed->trimmed()), ui::Buttons::Ok, ui::Icon::Exclamation,
                    QStringLiteral("Return Date"));
        return;
    }
    // Created only after the question and the date check, so the busy cursor does not lie over the
    // input box.
    ui::BusyCursor busy;
    auto set = returns::correctReturnDate(*m_ctx.db, m_ctx.session, m_currentReturnNum, *date);
    if (!set) {
        reportFailure(QStringLiteral("txtReturnDate"), set.error(), this);
        return;
    }
    // False is no error: the box then keeps the date it shows. The new date is written out by
    // returnDateText(), not as the user typed it.
    if (*set)
        m_txtReturnDate->setText(returns::returnDateText(*date));
}

// Ends in one of three ways: an error is reported, a missing return is said, and any other outcome
// hides the writing buttons through applyStatus(true). The window stays open, so the return can
// still be printed.
void ReturnDetailsWindow::completeClicked()
{
    const auto mine = m_ctx.db->notices().authoredBy(this);
    auto done = returns::completeReturn(*m_ctx.db, m_ctx.session, m_currentReturnNum, m_returnSONum);
    if (!done) {
        reportFailure(QStringLiteral("cbtComplete"), done.error(), this);
        return;
    }
    if (*done == returns::Completion::Missing) {
        ui::message(this, returns::bookingMessage(returns::BookingRefusal::ReturnMissing).text, ui::Buttons::Ok,
                    ui::Icon::Exclamation);
        return;
    }
    applyStatus(true);
}

// Used by the Close button only; creditClicked() unloads the window itself and does not come
// through here.
void ReturnDetailsWindow::closeClicked()
{
    // Close shows the returns list afresh, its sort forgotten, whatever changed on the way.
    m_ctx.navigator->refreshReturnsList();
    if (m_ctx.windows)
        m_ctx.windows->unload(this);
    else
        close();
}

void ReturnDetailsWindow::printClicked() { m_ctx.navigator->printReturnDetails(this, m_currentReturnNum); }

// ---------------------------------------------------------------- booking a unit

std::optional<qint64> ReturnDetailsWindow::askQuantity()
{
    // Asked again until the answer is a number a count holds; Cancel gives up the booking.
    for (;;) {
        const auto typed = ui::services().input(this, QStringLiteral("Enter Returned Quantity:"));
        if (!typed)
            return std::nullopt;
        // Tested before parsing, so that a number too large gets its own message. Text that is no
        // number simply brings the question back.
        if (quantity::isBeyond(*typed)) {
            ui::message(this, quantity::tooLargeMessage(), ui::Buttons::Ok, ui::Icon::Exclamation);
            continue;
        }
        bool ok = false;
        // Read by the default locale's rules, so the decimal sign is the one the locale uses. A
        // fraction is rounded to the nearest whole number, halves away from zero: two and a half
        // becomes 3.
        const double n = QLocale().toDouble(typed->trimmed(), &ok);
        if (ok && std::isfinite(n) && std::fabs(n) <= double(quantity::kMost))
            return qint64(std::llround(n));
    }
}

void ReturnDetailsWindow::scanClicked()
{
    const auto mine = m_ctx.db->notices().authoredBy(this);
    // Read once, so that the checks and the booking all name the same return although the message
    // boxes in between run the event loop.
    const qint64 returnNo = m_currentReturnNum;
    const auto typed = ui::services().input(this, QStringLiteral("Scan Unit's Barcode now:"), QStringLiteral("Barcode Entry"));
    // The rule reads the text as it came: a barcode an earlier version stored with a mark no label
    // shows is named by that text, marks and all.
    const QString barcode = typed.value_or(QString());
    // The trimmed key only decides whether there is anything to book. A cancelled box has become
    // an empty text and ends here too, as does a plain "0".
    const QString key = text::trimKey(barcode);
    if (key.isEmpty() || key == QLatin1String("0"))
        return;
    auto say = [this](const returns::BookingCheck& c) {
        const auto m = returns::bookingMessage(c.refusal, c.otherReturnNo, c.units);
        ui::message(this, m.text, ui::Buttons::Ok, m.exclamation ? ui::Icon::Exclamation : ui::Icon::None, m.title);
    };

    // Stays unset for a unit that is not a multi-item one, and bookUnit then gets no quantity at
    // all.
    std::optional<qint64> quantity;
    {
        // The inner scope ends the busy cursor before the fault box opens.
        ui::BusyCursor busy;
        auto check = returns::checkBooking(*m_ctx.db, returnNo, barcode);
        if (!check) {
            reportError(kModule, QStringLiteral("cbtScan"), check.error(), this);
            return;
        }
        if (!check->ok()) {
            say(*check);
            return;
        }
        if (check->unit.multiItem) {
            quantity = askQuantity();
            if (!quantity)
                return;
            // The first check knew no quantity, so the barcode is checked again with the count
            // given, before the user is asked to type a fault report.
            auto again = returns::checkBooking(*m_ctx.db, returnNo, barcode, quantity);
            if (!again) {
                reportError(kModule, QStringLiteral("cbtScan"), again.error(), this);
                return;
            }
            if (!again->ok()) {
                say(*again);
                return;
            }
        }
    }
    // An empty report is an answer and goes on to the booking. Only a box closed without OK ends
    // here, before anything is booked.
    const auto fault = FaultDialog::ask(this);
    if (!fault)
        return;

    ui::BusyCursor busy;
    auto booked = returns::bookUnit(*m_ctx.db, m_ctx.session, {returnNo, barcode, quantity, *fault});
    if (!booked) {
        reportFailure(QStringLiteral("cbtScan"), booked.error(), this);
        return;
    }
    // The booking answers with the same kind of check as before. A refusal that arises only now,
    // for instance because the unit changed while the questions were open, is therefore said in
    // the same words.
    if (!booked->ok()) {
        say(*booked);
        return;
    }
    // The booked unit's sale now supplies the header: saving and completing pass its sales order,
    // and the customer and sales person boxes are overwritten. The invoice number is the unit's
    // own when it has one, otherwise that of its order.
    const returns::UnitOnSale& u = booked->unit;
    m_returnSONum = u.salesOrderNo;
    m_txtSalesPerson->setText(u.salesPerson);
    m_txtCustomerNo->setText(u.customerNo);
    showCustomerName(u.customerNo);
    if (u.invoiceNo)
        m_txtInvoiceNo->setText(QString::number(*u.invoiceNo));
    else
        GetInvoiceNo(u.salesOrderNo);
    // Needed here because the notice handler ignores changes this window made itself.
    RefreshLists();
}

// ---------------------------------------------------------------- the credit note

void ReturnDetailsWindow::creditClicked()
{
    const auto mine = m_ctx.db->notices().authoredBy(this);
    const QString invalid = QStringLiteral("Invalid Request");
    // Judged by the rows in the grid, so a return without units is turned away before any question
    // is put.
    if (m_itemsGrd->rows()->rowCount() == 0) {
        ui::message(this, QStringLiteral("There are no Items returned to Credit against!"), ui::Buttons::Ok,
                    ui::Icon::Exclamation, invalid);
        return;
    }
    // Stays unset when the user answers No, which creditReturn can tell from an amount of zero.
    std::optional<Money> carriage;
    if (ui::message(this, QStringLiteral("Do you wish to credit Carriage?"), ui::Buttons::YesNo, ui::Icon::Question,
                    QStringLiteral("Confirm Credit"))
        == ui::Answer::Yes) {
        const auto typed = ui::services().input(this, QStringLiteral("Enter the net Carriage amount:"),
                                                QStringLiteral("Carriage Amount"));
        // The answer is passed on still optional, so a cancelled box is judged by parseCarriage as
        // well. Any entry other than Ok gives up the whole credit, not just the carriage.
        const returns::Carriage c = returns::parseCarriage(typed);
        if (c.entry != returns::CarriageEntry::Ok) {
            ui::message(this, returns::carriageMessage(c.entry), ui::Buttons::Ok, ui::Icon::Exclamation,
                        QStringLiteral("Carriage Amount"));
            return;
        }
        carriage = c.amount;
    }

    // Declared outside the block so the result outlives the busy cursor, which has to be gone
    // before the messages and the printing below.
    Result<returns::CreditOutcome> credited = returns::CreditOutcome{};
    {
        ui::BusyCursor busy;
        // Without a cache the tax table is empty, and the rule has to work with that.
        const sales::TaxTable taxes = m_ctx.cache ? sales::taxTableOf(*m_ctx.cache) : sales::TaxTable{};
        credited = returns::creditReturn(*m_ctx.db, m_ctx.session, taxes, m_currentReturnNum, carriage,
                                         QDate::currentDate());
    }
    if (!credited) {
        reportFailure(QStringLiteral("cbtCredit"), credited.error(), this);
        return;
    }
    if (!credited->ok()) {
        const auto m = returns::creditMessage(*credited);
        const bool missing = credited->refusal == returns::CreditRefusal::ReturnMissing;
        ui::message(this, m.text, ui::Buttons::Ok, missing ? ui::Icon::Critical : ui::Icon::Exclamation, m.title);
        // In both cases the return can take no more changes, so the window catches up and hides
        // its writing buttons. Other refusals leave the buttons, so the user can try again.
        if (credited->refusal == returns::CreditRefusal::AlreadyCredited
            || credited->refusal == returns::CreditRefusal::ReturnComplete)
            applyStatus(true);
        return;
    }
    // The credit is committed: whatever becomes of the printing, it stays. The note is printed
    // with its item lines, as the credit note window prints it, so a line of several units states
    // its quantity and its value beside the unit's price and the lines add up to the goods total.
    m_ctx.navigator->printCreditNote(this, credited->creditNo, true);
    // Reached only after a successful credit, and nothing of the window is used afterwards.
    if (m_ctx.windows)
        m_ctx.windows->unload(this);
    else
        close();
}
