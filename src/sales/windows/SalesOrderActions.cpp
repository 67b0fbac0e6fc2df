/*
 * Carries out the commands of the sales order window: saving, handing over, printing the
 * pro-forma, deleting, and adding stock. A command that changes an order checks what the window
 * can see, calls the rule in sales:: with the database, the session and the order number, shows a
 * refusal through showRefusal, and then reloads what is on screen. Two flags tie the commands
 * together: orderSaved has to be true before a pro-forma is printed, and singleItemMode, set while
 * stock is picked for the open order, is cleared by a successful save.
 */
#include "sales/windows/SalesOrderWindow.h"

#include "core/LookupCache.h"
#include "report/Output.h"
#include "sales/windows/ProFormaReport.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/Navigator.h"
#include "ui/RowSetModel.h"
#include "ui/UiServices.h"

#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {
const QString kModule = QStringLiteral("SalesOrderFrm");
const QString kInvalidEntry = QStringLiteral("Invalid Entry");
}  // namespace

// Judges by the remembered owner, not by the sales person box, so typing another name there
// changes no rights until save() has stored it.
bool SalesOrderWindow::ownsOrder() const { return sales::mayChange(m_ctx.session, m_orderOwner); }

// Shows what a rule refused (its message) or the error box; false when there was something to show.
bool SalesOrderWindow::showRefusal(const DbError& e, const QString& procedure, const QString& title)
{
    if (!e.isError())
        return true;
    // A failure that is not a refusal goes to the error box together with the procedure name.
    // Refusals are plain messages, and two of them are recognised by their text and get a fixed
    // title in place of the caller's, so their wording has to come from the shared constants.
    if (!sales::isRefusal(e)) {
        reportError(kModule, procedure, e, this);
    } else if (e.description == sales::kNoOrderMessage) {
        ui::message(this, e.description, ui::Buttons::Ok, ui::Icon::Exclamation, QStringLiteral("Invalid Number"));
    } else if (e.description == sales::kNoItemsMessage) {
        ui::message(this, e.description, ui::Buttons::Ok, ui::Icon::Exclamation, QStringLiteral("Invalid Order"));
    } else {
        ui::message(this, e.description, ui::Buttons::Ok, ui::Icon::Exclamation, title);
    }
    return false;
}

// ---------------------------------------------------------------- saving

void SalesOrderWindow::save()
{
    // Held in a named variable so that it lasts until the method returns, past the reloads at the
    // end; as a temporary it would be gone after this line.
    const auto mine = m_ctx.db->notices().authoredBy(this);
    if (m_txtCustomerNo[0]->text().isEmpty()) {
        ui::message(this, QStringLiteral("Customer No has not been filled!"), ui::Buttons::Ok, ui::Icon::Exclamation,
                    kInvalidEntry);
        orderSaved = false;
        return;
    }
    if (m_cboPaymentType->currentText().isEmpty()) {
        ui::message(this, QStringLiteral("Payment Type has not been entered"), ui::Buttons::Ok, ui::Icon::Exclamation,
                    kInvalidEntry);
        return;
    }
    if (m_fraCard->isEnabled()) {
        QStringList boxes;
        for (QLineEdit* e : m_txtCardNo)
            boxes << e->text();
        // The check gives back the cleaned text of the boxes and the index of a failing one, which
        // is negative when all pass. The cleaned text is written back in either case, so the user
        // corrects what was actually checked.
        const sales::CardBoxCheck check = sales::checkCardBoxes(boxes);
        for (int i = 0; i < 5; ++i)
            m_txtCardNo[i]->setText(check.cleaned[i]);
        if (check.failing >= 0) {
            ui::message(this, QStringLiteral("Invalid Card Number!"));
            // The card boxes are on the Customer Details tab: it is shown to take the focus.
            m_tab->setCurrentIndex(2);
            m_txtCardNo[check.failing]->setFocus();
            m_txtCardNo[check.failing]->selectAll();
            return;
        }
    }
    // Someone who may not change the order gets no message here; the save simply ends.
    if (!ownsOrder())
        return;
    ui::BusyCursor busy;
    // Stays false until the rule has stored the order, so a return between here and the end leaves
    // the order unsaved and printProForma refuses it.
    orderSaved = false;
    sales::SaveInput in;
    in.pricing = pricingFromBoxes();
    in.customerNo = m_txtCustomerNo[0]->text();
    in.salesPerson = m_txtSalesPerson->text();
    in.currency = m_cboCurrency->currentText();
    in.orderDate = m_txtSODate->date();
    in.deliveryAddress = m_txtAddress2->toPlainText();
    in.notes = m_txtNotes->toPlainText();
    in.refNo = m_txtSalesOrderNo2->text();
    in.customerNotes = m_txtCustNotes->toPlainText();
    in.customerNotesLoaded = m_customerNotesLoaded;
    in.card.enabled = m_fraCard->isEnabled();
    in.card.cardType = m_cboCardType->currentText();
    in.card.holder = m_txtCardHolder->text();
    in.card.issueNo = m_txtSwitch->text();
    in.card.validDate = m_txtValid->text();
    in.card.expireDate = m_txtExpires->text();
    in.card.bank = m_txtIssuingBank->text();
    // The boxes are joined in order, each trimmed, so "12" and " 34" give "1234". The result is
    // compared as a whole with the number loaded earlier.
    QString typed;
    for (QLineEdit* e : m_txtCardNo)
        typed += e->text().trimmed();
    // The stored number stays unless a number was typed again; a typed one is stored sealed.
    if (in.card.enabled && !typed.isEmpty() && typed != m_cardNumberLoaded) {
        // If the vault is not ready, the whole save stops before anything is written, not just the
        // card part.
        const sales::CardVault& v = vault();
        if (!v.ready()) {
            ui::message(this, v.problem(), ui::Buttons::Ok, ui::Icon::Exclamation, kInvalidEntry);
            return;
        }
        in.card.storedNumber = v.seal(typed);
    }
    // The result has two layers: an error, or success with totals that may be absent. Hence the
    // two tests that follow, and the boxes are refreshed only when totals came back.
    auto t = sales::saveOrder(*m_ctx.db, m_ctx.session, currentSONum(), in, sales::taxTableOf(*m_ctx.cache), &m_stamp);
    if (!t) {
        showRefusal(t.error(), QStringLiteral("cbtSave"), kInvalidEntry);
        return;
    }
    if (*t)
        showStoredTotals(**t, in.pricing);
    // Remembering the number means that a second save with the same boxes finds it equal and does
    // not seal and store it again.
    if (in.card.storedNumber)
        m_cardNumberLoaded = typed;
    // From here on the stored sales person decides who may change the order, so a user who has
    // given it to a colleague may lose that right at once.
    m_orderOwner = in.salesPerson.trimmed();
    // An empty notes box does not replace the remembered text: with "Call first" loaded and the
    // box cleared, "Call first" stays as the text the next save passes along.
    m_customerNotesLoaded = in.customerNotes.trimmed().isEmpty() ? m_customerNotesLoaded : in.customerNotes.trimmed();
    m_ctx.pick.singleItemMode = false;
    SetSOList();
    orderSaved = true;
    ui::message(this, QStringLiteral("Sales Order saved"), ui::Buttons::Ok, ui::Icon::Information,
                QStringLiteral("Save Entry"));
}

// ---------------------------------------------------------------- hand-over

void SalesOrderWindow::handOver()
{
    const auto mine = m_ctx.db->notices().authoredBy(this);
    if (!ownsOrder())
        return;
    // Filled in before the input is gathered below, so the order is handed over under the current
    // user when no sales person was named.
    if (m_txtSalesPerson->text().trimmed().isEmpty())
        m_txtSalesPerson->setText(m_ctx.session.currentUser);
    if (m_txtCustomerNo[0]->text().isEmpty()) {
        ui::message(this, QStringLiteral("Customer No cannot be empty!"), ui::Buttons::Ok, ui::Icon::Exclamation,
                    kInvalidEntry);
        return;
    }
    if (m_cboPaymentType->currentText().isEmpty()) {
        ui::message(this, QStringLiteral("Payment Type has not been selected!"), ui::Buttons::Ok, ui::Icon::Exclamation,
                    kInvalidEntry);
        return;
    }
    if (m_itemGrid->rows()->rowCount() == 0) {
        ui::message(this, sales::kNoItemsMessage, ui::Buttons::Ok, ui::Icon::Exclamation, QStringLiteral("Invalid Order"));
        return;
    }
    // The button's caption chooses the road: with anything but "Despatch" on it, the method ends
    // here and nothing is stored. A change of that caption therefore changes what the button does.
    if (m_cbtDespatch->text() != QLatin1String("Despatch")) {
        ui::message(this, QStringLiteral("Invoicing an order at the point of sale is not available yet."), ui::Buttons::Ok,
                    ui::Icon::Information);
        return;
    }
    ui::BusyCursor busy;
    sales::HandOverInput in;
    in.pricing = pricingFromBoxes();
    in.customerNo = m_txtCustomerNo[0]->text();
    in.paymentType = m_cboPaymentType->currentText();
    in.currency = m_cboCurrency->currentText();
    in.salesPerson = m_txtSalesPerson->text();
    in.deliveryAddress = m_txtAddress2->toPlainText();
    in.notes = m_txtNotes->toPlainText();
    in.defaultTaxCode = m_ctx.cache->defaultTaxCode;
    // Taken before the hand-over, so that the purchase orders opened afterwards are those of the
    // order handed over.
    const qint64 orderNo = currentSONum();
    auto r = sales::handOver(*m_ctx.db, m_ctx.session, currentSONum(), in, sales::taxTableOf(*m_ctx.cache),
                             QDateTime::currentDateTime(), &m_stamp);
    if (!r) {
        showRefusal(r.error(), QStringLiteral("cbtDespatch"), kInvalidEntry);
        return;
    }
    orderSaved = true;
    tellSurchargeStored(in.pricing, r->totals.surchargePercent);
    // The suppliers of the direct items are sent their purchase orders from the editor.
    if (!r->purchaseOrders.isEmpty())
        m_ctx.navigator->openPurchaseOrdersOfSalesOrder(orderNo);
    closeOrder();
    SetSOList();
    ui::message(this, QStringLiteral("This Order has been sent for Despatch!"));
}

// ---------------------------------------------------------------- the pro-forma invoice

void SalesOrderWindow::printProForma()
{
    if (currentSONum() < 1)
        return;
    // Printing reads the order from the database, so changes still in the boxes would be missing
    // from the page; hence the demand to save first.
    if (!orderSaved) {
        ui::message(this, QStringLiteral("Please Save the Sales Order first!"));
        return;
    }
    if (m_txtCustomerNo[0]->text().isEmpty()) {
        ui::message(this, QStringLiteral("Please select a Customer first"));
        return;
    }
    // The pro-forma shown is always filled afresh: the one still open goes first, also when
    // this order turns out to have nothing to show.
    if (m_proFormaWindow)
        m_proFormaWindow->close();
    // Declared outside the block so that it outlives the busy cursor, which ends before the
    // messages below wait for an answer. It stays empty when the order has nothing to show.
    std::optional<sales::ProForma> proForma;
    {
        ui::BusyCursor busy;
        auto loaded = sales::loadProForma(*m_ctx.db, currentSONum());
        if (!loaded) {
            reportError(kModule, QStringLiteral("cbtPrint"), loaded.error(), this);
            return;
        }
        proForma = std::move(*loaded);
    }
    if (!proForma) {
        ui::message(this, sales::kProFormaNoItems);
        return;
    }
    // A customer block that cannot be read (its contact deleted since the order was taken) is
    // said and read again a few times; the pro-forma then shows without it.
    for (int attempt = 1; proForma->customerFailure; ++attempt) {
        ui::message(this, sales::proFormaFailureMessage(*proForma->customerFailure));
        // The limit is tested after the message and before the next read: were it 3, the user
        // would see up to three messages with two reads between them. A read that succeeds clears
        // the failure and so ends the loop.
        if (attempt == sales::kProFormaAttempts)
            break;
        auto again = sales::proFormaCustomer(*m_ctx.db, proForma->customerNo);
        if (again) {
            proForma->customer = *again;
            proForma->customerFailure.reset();
        } else {
            proForma->customerFailure = again.error();
        }
    }
    // Left open beside the order, maximised: the user prints it from there, or not at all.
    const report::Shown shown = report::show(this, std::make_shared<report::Report>(proFormaReport(*proForma)),
                                             ui::ReportState::Maximised);
    // Kept so that the next call can close this window before it shows a new one.
    m_proFormaWindow = shown.window;
    if (!shown.outcome.ok)
        ui::message(this, shown.outcome.error, ui::Buttons::Ok, ui::Icon::Critical);
}

// ---------------------------------------------------------------- removing

void SalesOrderWindow::deleteItems()
{
    const auto mine = m_ctx.db->notices().authoredBy(this);
    if (currentSONum() < 1)
        return;
    if (!ownsOrder()) {
        ui::message(this, sales::kOwnerMessage, ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    RowSetModel* model = m_itemGrid->rows();
    // The ids are collected before anything is removed, because row numbers stop being valid once
    // the grid is reloaded.
    QList<qint64> ids;
    for (const QModelIndex& i : m_itemGrid->selectionModel()->selectedRows())
        ids << model->value(i.row(), QStringLiteral("id")).toLongLong();
    // Without a selection the current row stands in; without a current row the list stays empty
    // and nothing is removed.
    if (ids.isEmpty())
        if (const int row = m_itemGrid->currentRowIndex(); row >= 0)
            ids << model->value(row, QStringLiteral("id")).toLongLong();
    if (!ids.isEmpty()) {
        ui::BusyCursor busy;
        const Status s = sales::removeItems(*m_ctx.db, m_ctx.session, currentSONum(), ids);
        if (!s)
            showRefusal(s.error(), QStringLiteral("cbtDelItem"));
    }
    // Reloaded after a refusal as well, so the grid shows what the database really holds. The
    // items come before the totals, which are then worked out with the fresh items in place.
    SetSOItems();
    AddItemValues();
}

void SalesOrderWindow::cancelOrder()
{
    const auto mine = m_ctx.db->notices().authoredBy(this);
    // Unlike deleteItems, this gives a user without the right no message. The test stands before
    // the question, so nobody confirms a deletion that would not be tried.
    if (!ownsOrder() || currentSONum() < 1)
        return;
    if (ui::message(this, QStringLiteral("This order will be permanently deleted\r\nAre you sure?"), ui::Buttons::YesNo,
                    ui::Icon::Question, QStringLiteral("Confirm Delete")) != ui::Answer::Yes)
        return;
    ui::BusyCursor busy;
    const Status s = sales::deleteOrder(*m_ctx.db, m_ctx.session, currentSONum());
    if (!s) {
        showRefusal(s.error(), QStringLiteral("cbtCancelSO"));
        return;
    }
    // Reached only after the deletion went through: a refused order stays open in the window.
    closeOrder();
    SetCombos();
    SetSOList();
}

void SalesOrderWindow::deleteListedOrder()
{
    const auto mine = m_ctx.db->notices().authoredBy(this);
    RowSetModel* model = m_orderGrid->rows();
    if (model->rowCount() == 0) {
        ui::message(this, QStringLiteral("No sales orders exist to delete"), ui::Buttons::Ok, ui::Icon::Information,
                    QStringLiteral("Info"));
        return;
    }
    // Negative when no row is current; the method then ends without asking.
    const int row = m_orderGrid->currentRowIndex();
    if (row < 0)
        return;
    if (ui::message(this, QStringLiteral("Are you sure you want to delete this sales order?"), ui::Buttons::YesNo,
                    ui::Icon::Question, QStringLiteral("Info")) != ui::Answer::Yes)
        return;
    // The number comes from the list row, which need not be the order open in the window.
    // Ownership is not tested here; the rule receives the session and its refusal is shown.
    const qint64 no = model->value(row, QStringLiteral("Sales_Order_No")).toLongLong();
    const Status s = sales::deleteOrder(*m_ctx.db, m_ctx.session, no);
    if (!s) {
        showRefusal(s.error(), QStringLiteral("DeleteOrder"), QStringLiteral("Info"));
    } else {
        // Nothing may go onto an order that is gone.
        if (no == currentSONum())
            closeOrder();
        ui::message(this, QStringLiteral("Deletion has been finished successfully!"), ui::Buttons::Ok, ui::Icon::None,
                    QStringLiteral("Info"));
    }
    // Runs after a failure too, so the list is brought up to date in either case.
    SetSOList();
}

// ---------------------------------------------------------------- adding stock

void SalesOrderWindow::recalculate()
{
    if (ownsOrder())
        AddItemValues();
}

void SalesOrderWindow::addItem()
{
    if (currentSONum() < 1)
        return;
    // Set before the stock window opens, because that window offers to add stock to the order only
    // in this mode.
    m_ctx.pick.singleItemMode = true;
    m_ctx.navigator->openStockCategory(0, Right::Sales);
}

void SalesOrderWindow::scanItem()
{
    // The box starts with "0", so confirming it unchanged counts as no entry, just like cancelling
    // or clearing it.
    const auto code = ui::services().input(this, QStringLiteral("Scan or Type in Barcode, Serial No or Stockcode:"),
                                           QStringLiteral("Scan Item"), QStringLiteral("0"));
    if (!code || code->isEmpty() || *code == QLatin1String("0"))
        return;
    // The unit card or stock-line window the code opens offers its Add to Order only while the
    // open order is picking stock.
    if (currentSONum() >= 1)
        m_ctx.pick.singleItemMode = true;
    m_ctx.navigator->lookUpItem(*code, Right::Sales);
    // Done whatever came of the look-up, since a unit may have been put on the order meanwhile.
    SetSOItems();
    AddItemValues();
}

void SalesOrderWindow::newItem()
{
    // Stock booked in for an order needs an order to go onto.
    if (currentSONum() < 1)
        return;
    newSalesItem = true;
    m_ctx.pick.singleItemMode = true;
    // Created on the heap because popup() returns at once, while the menu is still open; a local
    // menu would vanish with this method. The menu deletes itself when it closes.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnuBookStockPop"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const struct {
        const char* caption;
        ui::Navigator::BookIn how;
    } entries[] = {{"Single Barcoded Item", ui::Navigator::BookIn::SingleItem},
                   {"Multiple Items", ui::Navigator::BookIn::MultipleItems},
                   {"Direct Items", ui::Navigator::BookIn::DirectItems},
                   {"Bundle", ui::Navigator::BookIn::Bundle}};
    // Each action copies its own kind of booking, because the table of entries no longer exists
    // when the user picks one.
    for (const auto& e : entries)
        menu->addAction(QLatin1String(e.caption), this,
                        [this, how = e.how] { m_ctx.navigator->bookIn(how, Right::Sales); });
    menu->popup(QCursor::pos());
}

void SalesOrderWindow::newCustomer()
{
    ui::BusyCursor busy;
    m_ctx.navigator->openNewCustomerCard();
}

// Asks until there is an answer, so the result holds a price whenever the method returns and a
// caller may read it without a test. A cancelled box, unreadable text and a negative price are
// treated alike: for -5 the user is asked whether to leave the price at zero, and a No brings the
// price box back.
std::optional<Money> SalesOrderWindow::askPrice(bool severalListed, sales::PriceState& state)
{
    for (;;) {
        const auto typed =
            ui::services().input(this, QStringLiteral("Sales Price is zero.\r\nPlease enter a Sales price for this Item"));
        const auto price = typed ? numbox::read(*typed) : std::nullopt;
        if (price && *price >= Money()) {
            // The price is remembered in the shared state, and a Yes to the question below marks
            // it for the remaining units. That question is left out for a single unit.
            state.last = *price;
            if (severalListed &&
                ui::message(this, QStringLiteral("Set same Sales Price for all selected items?"), ui::Buttons::YesNo,
                            ui::Icon::Question) == ui::Answer::Yes)
                state.same = true;
            return price;
        }
        if (ui::message(this, QStringLiteral("Leave Sales Price as zero?"), ui::Buttons::YesNo, ui::Icon::Question,
                        QStringLiteral("Confirm")) == ui::Answer::Yes) {
            // Zero is remembered as the last price, but it is not marked as the price for all
            // units.
            state.last = Money();
            return Money();
        }
    }
}

void SalesOrderWindow::addUnits(qint64 batchCode, const QStringList& barcodes, Right road)
{
    const auto mine = m_ctx.db->notices().authoredBy(this);
    Q_UNUSED(batchCode);
    if (barcodes.isEmpty())
        return;
    if (!takesItems()) {
        ui::message(this, QStringLiteral("There is no open Pending sales order to add stock to."), ui::Buttons::Ok,
                    ui::Icon::Exclamation, QStringLiteral("Invalid"));
        return;
    }
    ui::BusyCursor busy;
    // Shared by all units of this call, so an answer given for one can serve the next. It starts
    // anew with each call, and no price carries over to a later selection.
    sales::PriceState state;
    const bool several = barcodes.size() > 1;
    bool allocated = false;
    for (const QString& barcode : barcodes) {
        // Three outcomes are told apart: an error and a unit that is gone both end the loop, while
        // a unit already allocated is skipped. With three barcodes and the second one taken, the
        // first and third can still be added.
        auto offer = sales::unitOffer(*m_ctx.db, barcode);
        if (!offer) {
            reportError(QStringLiteral("MainMenuFrm"), QStringLiteral("mnuAdd"), offer.error(), this);
            break;
        }
        if (!*offer) {
            ui::message(this, QStringLiteral("The unit %1 is no longer in stock.").arg(barcode), ui::Buttons::Ok,
                        ui::Icon::Exclamation, QStringLiteral("Invalid"));
            break;
        }
        if (!(*offer)->free) {
            ui::message(this, sales::alreadyAllocatedMessage(barcode), ui::Buttons::Ok, ui::Icon::Exclamation,
                        QStringLiteral("Invalid"));
            continue;
        }
        // An empty result means the price is not settled and the user has to be asked. askPrice
        // returns a value, so the price can be read below.
        std::optional<Money> price = sales::settledPrice(**offer, state);
        if (!price)
            price = askPrice(several, state);
        // The offer was read a moment earlier and the user may have been typing a price since, so
        // another order can have taken the unit; the result is tested again for that. Units are
        // allocated one at a time, and a later failure here does not undo the earlier ones.
        auto r = sales::allocateUnit(*m_ctx.db, m_ctx.session, road, currentSONum(), barcode, *price);
        if (!r) {
            showRefusal(r.error(), QStringLiteral("mnuAdd"), QStringLiteral("Invalid"));
            break;
        }
        if (*r == sales::Allocation::AlreadyAllocated)
            ui::message(this, sales::alreadyAllocatedMessage(barcode), ui::Buttons::Ok, ui::Icon::Exclamation,
                        QStringLiteral("Invalid"));
        if (*r == sales::Allocation::Missing)
            break;
        // Once true it stays true, so one allocated unit is enough for the totals to be worked out
        // again.
        allocated = allocated || *r == sales::Allocation::Allocated;
    }
    SetSOItems();
    // Totals stored only when the order took something: a refused order is not told its refusal twice.
    if (allocated)
        AddItemValues();
}
