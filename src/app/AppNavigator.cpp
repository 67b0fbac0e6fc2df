/*
 * Opens, fills and raises the program's windows for callers that hold only the navigator. A window
 * is reached by its registered name through m_ctx.windows: with open() where it is shown first and
 * then given its record, with window() where it must be filled before it is shown, and with find()
 * where a window that is not loaded must stay so. Where open() or window() yields nothing usable,
 * the request ends quietly. A Right passed as `road` is the right of the route the caller came by,
 * and goes on to the window or function that serves the request. Prints, the administrator prompt
 * and the accounting interchange go straight to free functions of their subsystems.
 */
#include "app/AppNavigator.h"

#include "contacts/windows/ContactCard.h"
#include "contacts/windows/ContactWindows.h"
#include "purchasing/windows/PurchaseOrderEditor.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "returns/windows/NewCreditWindow.h"
#include "returns/windows/ReturnDetailsWindow.h"
#include "returns/windows/CreditNoteWindow.h"
#include "returns/windows/ReturnWindows.h"
#include "shell/windows/AdminPrompt.h"
#include "shell/windows/OptionsWindow.h"
#include "fulfilment/windows/InvoiceWindow.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "fulfilment/windows/DespatchDetailsWindow.h"
#include "sage/windows/SageInterchange.h"
#include "sales/windows/SalesOrderWindow.h"
#include "sales/windows/SalesWindows.h"
#include "labels/windows/LabelDesigner.h"
#include "labels/windows/LabelWindows.h"
#include "labels/windows/SheetPrint.h"
#include "returns/windows/ReturnPrints.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/SplashWindow.h"
#include "stock/windows/StockMainWindow.h"
#include "stock/windows/StockWindows.h"
#include "stock/windows/UnitCard.h"
#include "stock/windows/AddUnitWindow.h"
#include "stock/windows/ItemCheck.h"
#include "goodsin/windows/BookInWindow.h"
#include "goodsin/windows/BundleWindow.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "goodsin/windows/SpecBuilder.h"
#include "goodsin/windows/StockLineWindow.h"
#include "returns/windows/ReturnWindows.h"
#include "returns/windows/ReturnedUnitWindow.h"
#include "returns/windows/ReturnsListWindow.h"
#include "ui/AppContext.h"
#include "ui/UiServices.h"
#include "ui/WindowRegistry.h"

namespace {

// Shared by addToSalesOrder and salesOrderTakesItems, so that both refuse in the same words.
void sayNoOpenOrder(QWidget* parent)
{
    ui::message(parent, QStringLiteral("There is no open Pending sales order to add stock to."), ui::Buttons::Ok,
                ui::Icon::Exclamation, QStringLiteral("Invalid"));
}

}  // namespace

// ---------------------------------------------------------------- the shell

void AppNavigator::openLogin() { m_ctx.windows->open(kLoginName); }

void AppNavigator::openOptions() { m_ctx.windows->open(kOptionsName); }

void AppNavigator::openCompanyDetails()
{
    // The cast gives null both when open() returns nothing and when the window is of another
    // class; either way no toolbar click follows.
    if (auto* options = qobject_cast<OptionsWindow*>(m_ctx.windows->open(kOptionsName)))
        options->ClickToolbar(2);
}

void AppNavigator::openChangePassword()
{
    ui::BusyCursor busy;
    m_ctx.windows->open(kChangePasswordName);
}

void AppNavigator::showAbout()
{
    ui::BusyCursor busy;
    // Only window() is called here, not open(): putting the splash on the screen is left to
    // showAsAbout.
    if (auto* splash = m_ctx.windows->window<SplashWindow>(kSplashName))
        splash->showAsAbout();
}

// The Result holds either the prompt's answer or an error, so the caller must test ok() before it
// reads the bool.
Result<bool> AppNavigator::adminLogin(QWidget* caller) { return AdminLogin(*m_ctx.db, caller); }

void AppNavigator::showProgress(int value, int maximum)
{
    // A maximum of zero or less is the signal to close: showProgress(3, 10) opens the window or
    // reuses it and sets 3 of 10, while showProgress(0, 0) unloads it. Whoever starts a progress
    // display must end it with such a call. The value itself is passed on unchecked.
    if (maximum <= 0) {
        m_ctx.windows->unloadForm(kProgressName);
        return;
    }
    if (auto* w = qobject_cast<ProgressWindow*>(m_ctx.windows->open(kProgressName)))
        w->setProgress(value, maximum);
}

// ---------------------------------------------------------------- the stock browser

void AppNavigator::openStockCategory(int index, Right road)
{
    ui::BusyCursor busy;
    auto* w = qobject_cast<StockMainWindow*>(m_ctx.windows->open(kStockWindowName));
    if (!w)
        return;
    // The road is set before the tab is chosen, so selectCategoryTab already finds the caller's
    // right in place, also on a window that an earlier road had left open.
    w->setRoad(road);
    WindowRegistry::raise(w);
    w->selectCategoryTab(index);
}

Status AppNavigator::openUnitCard(const QString& barcode, bool released, Right road)
{
    // The leading :: is needed: inside the class the plain name finds the member, which takes
    // three arguments and hides the free function that takes four.
    return ::openUnitCard(m_ctx, barcode, released, road);
}

// The caller has no say in the right here: the card is always opened under Right::Credits, as not
// released, and marked as opened from a credit note.
Status AppNavigator::openCreditedUnitCard(const QString& barcode)
{
    return ::openUnitCard(m_ctx, barcode, false, Right::Credits, CardOpener::CreditNote);
}

void AppNavigator::openStockLineWindow(const std::function<void(StockLineWindow*)>& prepare)
{
    auto* w = m_ctx.windows->window<StockLineWindow>(kStockLineWindowName);
    if (!w)
        return;
    // The preparation runs before the window is opened and may unload it, so `w` must not be used
    // after this call. That is why the next check asks by name instead of through the pointer;
    // calling open() without it would load a new window with no line in it.
    prepare(w);
    // A line that is not there closes the window again, having said so.
    if (m_ctx.windows->isLoaded(kStockLineWindowName))
        m_ctx.windows->open(kStockLineWindowName);
}

void AppNavigator::openStockLine(qint64 batchCode, Right road)
{
    // The lambda runs before openStockLineWindow returns. It sets the road first, so that
    // openExistingLine works under the right of this call.
    openStockLineWindow([batchCode, road](StockLineWindow* w) {
        w->setRoad(road);
        w->openExistingLine(batchCode);
    });
}

BundleWindow* AppNavigator::openBundleWindow(bool fromBookIn, Right road)
{
    // The window takes its place and what it may do when it is loaded; reached again, it keeps
    // them, and carries the right of the road it was reached through.
    const bool loading = !m_ctx.windows->isLoaded(kBundleWindowName);
    // This call loads the window when it is not loaded, so `loading` had to be read before it;
    // read afterwards it would be false every time.
    auto* w = m_ctx.windows->window<BundleWindow>(kBundleWindowName);
    if (!w)
        return nullptr;
    w->setRoad(road);
    // Bundle mode is given at loading only. A window first loaded by showBundle does not gain it
    // when bookIn(BookIn::Bundle) reaches it later; it must be closed and loaded again.
    if (loading && fromBookIn)
        w->setBundleMode();
    m_ctx.windows->open(kBundleWindowName);
    // Placed at its first opening only, so a window the user has moved stays where it is when it
    // is reached again.
    if (loading)
        WindowRegistry::placeTopLeft(w);
    return w;
}

void AppNavigator::showBundle(qint64 bundleNo, Right road)
{
    // The bundle is chosen after the window is open, and on a window already showing another
    // bundle as well. A null window has nothing to choose on.
    if (BundleWindow* w = openBundleWindow(false, road))
        w->chooseBundle(bundleNo);
}

// True says that the window was opened with these labels, not that a unit has been added; false
// says that there was no window to open.
bool AppNavigator::addUnitToLine(const ui::AddUnitLabels& labels, Right road)
{
    auto* w = m_ctx.windows->window<AddUnitWindow>(kAddUnitWindowName);
    if (!w)
        return false;
    w->setRoad(road);
    w->setBatchLabels(labels);
    m_ctx.windows->open(kAddUnitWindowName);
    return true;
}

void AppNavigator::lookUpItem(const QString& code, Right road)
{
    runItemCheck(m_ctx, m_ctx.windows->mainWindow(), code, road);
}

void AppNavigator::bookIn(BookIn how, Right road)
{
    // There is no default case, so a compiler that warns of unhandled enumerators points here when
    // BookIn grows; a value without a case would do nothing. MultipleItems and DirectItems differ
    // only in the flag given to openNewLine.
    switch (how) {
    case BookIn::SingleItem: openBookInWindow(road); return;
    case BookIn::MultipleItems:
        openStockLineWindow([road](StockLineWindow* w) {
            w->setRoad(road);
            w->openNewLine(false);
        });
        return;
    case BookIn::DirectItems:
        openStockLineWindow([road](StockLineWindow* w) {
            w->setRoad(road);
            w->openNewLine(true);
        });
        return;
    case BookIn::Bundle: openBundleWindow(true, road); return;
    }
}

void AppNavigator::openBookInWindow(Right road)
{
    // The window takes the road it is loaded through, as it takes its order; reached again, it
    // keeps both.
    const bool loading = !m_ctx.windows->isLoaded(kBookInWindowName);
    auto* w = m_ctx.windows->window<BookInWindow>(kBookInWindowName);
    if (!w)
        return;
    // Unlike the bundle window, which takes the road of each call, this one takes it at loading
    // only: loaded through one right and reached again through another, it still carries the
    // first.
    if (loading)
        w->setRoad(road);
    m_ctx.windows->open(kBookInWindowName);
}

void AppNavigator::showDespatchDetails(const ui::DespatchDetailsBoxes& boxes, Right road)
{
    auto* w = m_ctx.windows->window<DespatchDetailsWindow>(kDespatchDetailsName);
    if (!w)
        return;
    // The boxes and the road are set before open(), so the window comes up already filled. One
    // that is already open has its contents replaced by those of this call.
    w->fill(boxes);
    w->setRoad(road);
    m_ctx.windows->open(kDespatchDetailsName);
}

void AppNavigator::showLabelDesigner(const ui::LabelItem& item)
{
    // Opened for one item by any user who has the item in front of them; its Save stays for
    // administrators.
    auto* d = m_ctx.windows->window<LabelDesigner>(kLabelDesignerName);
    if (!d)
        return;
    // A designer that is already open changes over to this item; openLabelDesigner takes the item
    // away again with clearItem.
    d->setItem(item.manufacturerTxt, item.modelTxt, item.specTxt, item.txtStockCode);
    m_ctx.windows->open(kLabelDesignerName);
}

bool AppNavigator::printStockLineLabels(QWidget* parent, const QString& templateName, qint64 batchCode,
                                        bool serialForBarcode)
{
    const report::Outcome out = labels::printStockLineLabels(parent, *m_ctx.db, templateName, batchCode, serialForBarcode);
    // Cancelling is the user's own choice and gets no message, nor does a failure without a text;
    // both still return false, so a caller cannot tell them from a reported error. The error is
    // compared with the template message to give that one case its own title, so the two must stay
    // the same text.
    if (!out.ok && !out.cancelled && !out.error.isEmpty())
        ui::message(parent, out.error, ui::Buttons::Ok, ui::Icon::Exclamation,
                    out.error == labels::templateNotFoundMessage() ? labels::templateNotFoundTitle() : QString());
    return out.ok;
}

// ---------------------------------------------------------------- goods-in

std::optional<QString> AppNavigator::buildSpecification(QWidget* owner, const QString& category,
                                                        ui::SpecMemory& memory)
{
    // `memory` is handed on by reference, so what the builder changes in it stays with the caller
    // for the next call.
    return ::buildSpecification(m_ctx, owner, category, memory);
}

// ---------------------------------------------------------------- the sales orders

void AppNavigator::addToSalesOrder(qint64 batchCode, const QStringList& barcodes, Right road)
{
    // Units go onto the order open in the sales order window; without the window there is none.
    if (auto* w = m_ctx.windows->find<SalesOrderWindow>(kSalesOrderName))
        w->addUnits(batchCode, barcodes, road);
    else
        sayNoOpenOrder(m_ctx.windows->mainWindow());
}

// Refuses in two cases, with no sales order window loaded or with one that takes no items, and
// tells the user itself, so a caller needs no message of its own. The message belongs to the order
// window when there is one, otherwise to the main window.
bool AppNavigator::salesOrderTakesItems()
{
    // find() does not load the window, so asking the question never opens an empty order.
    auto* w = m_ctx.windows->find<SalesOrderWindow>(kSalesOrderName);
    if (w && w->takesItems())
        return true;
    sayNoOpenOrder(w ? static_cast<QWidget*>(w) : m_ctx.windows->mainWindow());
    return false;
}

void AppNavigator::openSalesOrders()
{
    ui::BusyCursor busy;
    if (QWidget* w = m_ctx.windows->open(kSalesOrderName))
        WindowRegistry::placeTopLeft(w);
}

void AppNavigator::showSalesOrder(qint64 salesOrderNo)
{
    // The order list's rule holds on this road too, before the window opens or loads anything.
    if (!mayOpenSalesOrder(m_ctx, m_ctx.windows->mainWindow(), salesOrderNo))
        return;
    ui::BusyCursor busy;
    auto* w = qobject_cast<SalesOrderWindow*>(m_ctx.windows->open(kSalesOrderName));
    if (!w)
        return;
    WindowRegistry::placeTopLeft(w);
    w->CallSOView(salesOrderNo);
}

void AppNavigator::setSalesOrderCustomer(const QString& accountNo)
{
    // Without a loaded sales order window the account number is dropped silently: here there is no
    // order to put it on, and that is no error.
    if (auto* w = m_ctx.windows->find<SalesOrderWindow>(kSalesOrderName))
        w->setCustomerFromCard(accountNo);
}

// ---------------------------------------------------------------- the contacts

void AppNavigator::openContacts(const QString& contactType) { openContactList(m_ctx, contactType); }

void AppNavigator::openNewCustomerCard()
{
    if (auto* card = m_ctx.windows->window<ContactCard>(kContactCardName)) {
        // The card is made ready before it is opened; one that is already loaded is turned into a
        // new customer's card as well.
        card->openNew(QStringLiteral("Customer"), true);
        m_ctx.windows->open(kContactCardName);
    }
}

// ---------------------------------------------------------------- the other subsystems' windows
// The invoice, purchase order, returns, credit note, report builder and despatch windows open at
// the top-left corner of the main window's client area and come to the front
// (WindowRegistry::placeTopLeft, WindowRegistry::raise).

void AppNavigator::openInvoices()
{
    ui::BusyCursor busy;
    if (QWidget* w = m_ctx.windows->open(kInvoiceWindowName)) {
        // Reached from the toolbar, it is the Invoices right's again, whatever road opened it before.
        m_ctx.windows->carryRight(w, Right::Invoices);
        WindowRegistry::placeTopLeft(w);
    }
}

void AppNavigator::openInvoice(qint64 invoiceNo, qint64 salesOrderNo, Right road)
{
    ui::BusyCursor busy;
    // Opened on the invoice of a record the caller shows, without the Invoices right: it is the
    // caller's road's, so another right given or taken leaves it as it is.
    auto* w = qobject_cast<InvoiceWindow*>(m_ctx.windows->open(kInvoiceWindowName, false));
    if (!w)
        return;
    // One invoice window serves both roads, so the right is replaced at each opening. Without this
    // line a window opened earlier from the toolbar would go on under Right::Invoices.
    m_ctx.windows->carryRight(w, road);
    WindowRegistry::placeTopLeft(w);
    w->showInvoice(invoiceNo, salesOrderNo);
}

void AppNavigator::openPurchaseOrders()
{
    if (QWidget* w = m_ctx.windows->open(kOrderListName))
        WindowRegistry::placeTopLeft(w);
}

void AppNavigator::openPurchaseOrdersOfSalesOrder(qint64 salesOrderNo)
{
    ui::BusyCursor busy;
    auto* editor = qobject_cast<PurchaseOrderEditor*>(m_ctx.windows->open(kOrderEditorName));
    if (!editor)
        return;
    // The editor is reached from a sales order here, so it carries the Sales right before
    // showDirectOrders fills it.
    editor->setRoad(Right::Sales);
    WindowRegistry::placeTopLeft(editor);
    editor->showDirectOrders(salesOrderNo);
    WindowRegistry::raise(editor);
}

// ---------------------------------------------------------------- the returns and credit notes

void AppNavigator::openReturns()
{
    ui::BusyCursor busy;
    if (QWidget* w = m_ctx.windows->open(kReturnsListName)) {
        WindowRegistry::placeTopLeft(w);
        WindowRegistry::raise(w);
    }
}

void AppNavigator::openReturnRecord(qint64 returnNo)
{
    ui::BusyCursor busy;
    // Opened on a return of a record the caller shows (the returns list, an invoice): the
    // opener's right covers it.
    auto* w = qobject_cast<ReturnDetailsWindow*>(m_ctx.windows->open(kReturnRecordName, false));
    if (!w)
        return;
    WindowRegistry::placeTopLeft(w);
    w->showReturn(returnNo);
}

void AppNavigator::openNewReturn()
{
    // The same window as openReturnRecord, but without the `false`: a new return is not a record
    // the caller already shows, so no opener's right stands in for the window's own.
    if (auto* w = qobject_cast<ReturnDetailsWindow*>(m_ctx.windows->open(kReturnRecordName))) {
        WindowRegistry::placeTopLeft(w);
        w->SetNewReturn();
    }
}

void AppNavigator::openReturnedUnit(qint64 returnNo, const QString& barcode)
{
    // Read before window(), which loads the window and would make the answer true every time.
    const bool wasOpen = m_ctx.windows->isLoaded(kReturnedUnitName);
    auto* w = m_ctx.windows->window<ReturnedUnitWindow>(kReturnedUnitName);
    if (!w)
        return;
    // A unit that is not there leaves the window as it was: closed, or on the unit it shows.
    if (!w->showUnit(returnNo, barcode)) {
        // Only a window loaded by this very call is unloaded. If it was already open on another
        // unit, that unit stays on the screen.
        if (!wasOpen)
            m_ctx.windows->unload(w);
        return;
    }
    m_ctx.windows->open(kReturnedUnitName);
    WindowRegistry::raise(w);
}

void AppNavigator::refreshReturnsList()
{
    // A list that is not loaded is left alone, so callers may ask for a refresh without knowing
    // whether it is open.
    if (auto* w = m_ctx.windows->find<ReturnsListWindow>(kReturnsListName))
        w->RefreshList();
}

void AppNavigator::openCredits()
{
    ui::BusyCursor busy;
    if (QWidget* w = m_ctx.windows->open(kCreditListName)) {
        WindowRegistry::placeTopLeft(w);
        WindowRegistry::raise(w);
    }
}

void AppNavigator::openCreditNote(qint64 creditNo)
{
    ui::BusyCursor busy;
    const bool loaded = m_ctx.windows->isLoaded(kCreditNoteName);
    auto* w = m_ctx.windows->window<CreditNoteWindow>(kCreditNoteName);
    if (!w)
        return;
    // The credit note is read into the window before open(), so a number that cannot be shown
    // never brings up an empty window. As in openReturnedUnit, a failure unloads the window only
    // if this call loaded it.
    if (!w->showCredit(creditNo)) {
        if (!loaded)
            m_ctx.windows->unload(w);
        return;
    }
    m_ctx.windows->open(kCreditNoteName);
    WindowRegistry::placeTopLeft(w);
}

void AppNavigator::openNewCredit()
{
    if (auto* w = qobject_cast<NewCreditWindow*>(m_ctx.windows->open(kNewCreditName))) {
        WindowRegistry::placeTopLeft(w);
        // Runs on a window that was already open too, so each call starts the credit afresh.
        w->reset();
    }
}

void AppNavigator::printCreditNote(QWidget* parent, qint64 creditNo, bool withItems)
{
    ::printCreditNote(*m_ctx.db, parent, creditNo, withItems);
}

void AppNavigator::printReturnDetails(QWidget* parent, qint64 returnNo) { ::printReturnDetails(*m_ctx.db, parent, returnNo); }

void AppNavigator::openReportBuilder()
{
    if (QWidget* w = m_ctx.windows->open(kReportBuilderName)) {
        WindowRegistry::placeTopLeft(w);
        WindowRegistry::raise(w);
    }
}

void AppNavigator::openDespatch()
{
    ui::BusyCursor busy;
    if (QWidget* w = m_ctx.windows->open(kDespatchListName)) {
        WindowRegistry::placeTopLeft(w);
        WindowRegistry::raise(w);
    }
}

void AppNavigator::openLabelDesigner()
{
    // From the menu the designer shows captions, whatever item it was last opened for.
    if (auto* d = m_ctx.windows->window<LabelDesigner>(kLabelDesignerName)) {
        d->clearItem();
        m_ctx.windows->open(kLabelDesignerName);
    }
}

// ---------------------------------------------------------------- the accounting interchange

void AppNavigator::runInterchange(Interchange what)
{
    // The two ledger imports share one function and differ only in the ledger named. As in bookIn,
    // an Interchange value without a case would do nothing.
    switch (what) {
    case Interchange::ImportCustomers: sage::importLedgerFromMenu(m_ctx, sage::Ledger::Sales); break;
    case Interchange::ImportSuppliers: sage::importLedgerFromMenu(m_ctx, sage::Ledger::Purchase); break;
    case Interchange::ImportSelective: sage::openSelectiveImport(m_ctx); break;
    case Interchange::ExportTransactions: sage::exportTransactionsFromMenu(m_ctx); break;
    }
}
