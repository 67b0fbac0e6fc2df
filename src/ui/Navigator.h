#pragma once

#include "core/Session.h"
#include "core/db/DbError.h"

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// How a window reaches a window of another subsystem (or the shell's own windows): by a typed
// call, never by the other window's name or its controls. The program implements it once,
// where every window is registered. A call that takes a `road` names the right of the road the
// caller was reached through (the toolbar's popup, a guarded list, another window): the window it
// opens carries that right, and the rules behind its buttons ask for it.
namespace ui {

// What a window that opens the SpecBuilder dialog keeps of its last Done: the category and
// the values of the builder's rows. Opening the builder again for the same category shows them;
// any other opening builds it afresh.
struct SpecMemory {
    QString category;
    QStringList values;
    void clear() { *this = SpecMemory{}; }
};

// What the window that adds one unit to a line shows in its labels, each field named after the
// label it fills. The window empties every label before it writes these, so a field left empty
// shows nothing.
struct AddUnitLabels {
    QString lblManufacturer{}, lblModelName{}, lblSpec{}, lblCategory{}, lblBatch{}, lblSupplier{}, lblPONo{},
        lblEngineer{}, lblDate{}, lblCost{}, lblSales{}, lblStockCode{}, lblSubCategory{}, lblPartNumber{},
        lblInterface{};
    // The unit the window was opened from, and its status: carried along, never shown.
    QString lblSameBarcode{}, lblstatus{};
};

// Where one unit went, each field named after the despatch-details box it fills; a box whose
// field is left out (nullopt) keeps what it shows.
struct DespatchDetailsBoxes {
    std::optional<QString> txtPicker{}, txtCustomer{}, txtInvoiceNo{}, txtDespatchNo{}, txtDespatchDate{},
        txtSalesOrderNo{};
};

// The one item the label designer opens for, each field named after the box of the unit card
// and of the book-in window it is read from; a new text field of the designer shows them.
struct LabelItem {
    QString manufacturerTxt{}, modelTxt{}, specTxt{}, txtStockCode{};
};

class Navigator {
public:
    virtual ~Navigator() = default;

    // ---- the shell
    virtual void openLogin() = 0;
    // The options window; the window registry checks who may open it.
    virtual void openOptions() = 0;
    // The options window on its Company page, the page loaded afresh (where a document that
    // needs the company's details sends an administrator).
    virtual void openCompanyDetails() = 0;
    virtual void openChangePassword() = 0;
    // The splash window as the About window.
    virtual void showAbout() = 0;
    // The administrator prompt over `caller`: whether an administrator's name and password were
    // given (the prompt says why not). A database failure is returned for the caller to report.
    virtual Result<bool> adminLogin(QWidget* caller) = 0;
    // The progress window of long work: shown at `value` of `maximum`; a `maximum` of 0 closes it.
    virtual void showProgress(int value, int maximum) = 0;

    // ---- the stock browser
    // The stock window on the tab of the category at `index` (the order of the cached category
    // list, which is the order of the main window's Stock menu): the Stock right's from that menu,
    // the Sales right's from the sales order's Add Item.
    virtual void openStockCategory(int index, Right road) = 0;
    // A multi-item or direct stock line in the stock-line window.
    virtual void openStockLine(qint64 batchCode, Right road) = 0;
    // The bundle window on a bundle, carrying the right of the stock window's road.
    virtual void showBundle(qint64 bundleNo, Right road) = 0;
    // The unit card of a unit in stock, or with `released` of one that has left stock; nothing
    // when there is no such unit. A failure is returned for the caller to report.
    virtual Status openUnitCard(const QString& barcode, bool released, Right road) = 0;
    // The unit card of a credited unit in stock, as the credit note window opens it: no Release
    // and the prices shut, for an administrator too. The card carries the Credits right.
    virtual Status openCreditedUnitCard(const QString& barcode) = 0;
    // The window that adds one unit to a line, its labels filled; false when that window is not there.
    virtual bool addUnitToLine(const AddUnitLabels& labels, Right road) = 0;
    // The look-up of a scanned barcode or typed serial number (the unit card or the stock-line card).
    virtual void lookUpItem(const QString& code, Right road) = 0;
    // The book-in windows of the Booking In menu (the Booking In right's) and of the sales order's
    // New Item (the Sales right's): Multiple Items and Direct Items open the stock-line window on
    // a new line of that kind, Bundle the bundle window.
    enum class BookIn { SingleItem, MultipleItems, DirectItems, Bundle };
    virtual void bookIn(BookIn how, Right road) = 0;
    // The despatch details of one unit: where it went. The window carries the right of the unit
    // card it was opened from, and hands it to the invoice it opens.
    virtual void showDespatchDetails(const DespatchDetailsBoxes& boxes, Right road) = 0;
    // The label designer for one item.
    virtual void showLabelDesigner(const LabelItem& item) = 0;
    // One sheet of a stock line's labels by a saved template, after the printer dialog, the
    // barcode carrying the line's serial number or its batch code. Whatever stops the print
    // (template, line or fields missing) is said to the user; false then or when cancelled.
    virtual bool printStockLineLabels(QWidget* parent, const QString& templateName, qint64 batchCode,
                                      bool serialForBarcode) = 0;

    // ---- goods-in
    // The SpecBuilder dialog over `owner` for `category` (a modal dialog): its specification text
    // text on Done, with its values kept in `memory`; nullopt on Cancel (which forgets `memory`)
    // or when there is no category (which the builder says).
    virtual std::optional<QString> buildSpecification(QWidget* owner, const QString& category, SpecMemory& memory) = 0;

    // ---- the sales orders
    // Adds the units of a line (by barcode) to the sales order open for picking, with the right of
    // the road the unit list was opened through.
    virtual void addToSalesOrder(qint64 batchCode, const QStringList& barcodes, Right road) = 0;
    // Whether units and quantities can go onto the sales order open for picking (its number is
    // the sales-pick state's); false, after saying so, while there is no sales-order window.
    virtual bool salesOrderTakesItems() = 0;
    virtual void openSalesOrders() = 0;
    // The sales order window on one order's details, for a user the order list would let open it
    // (an administrator asked first about another user's pending order); nothing opens otherwise.
    virtual void showSalesOrder(qint64 salesOrderNo) = 0;
    // The customer just saved on a card of the order's New Customer button becomes the open
    // order's customer.
    virtual void setSalesOrderCustomer(const QString& accountNo) = 0;

    // ---- the contacts
    // A new customer's card for the open sales order (see setSalesOrderCustomer), which carries
    // the Sales right.
    virtual void openNewCustomerCard() = 0;

    // ---- the list windows of the other subsystems
    // The contact list of one kind ("Customer", "Supplier", "Prospect"); one list at a time, so a
    // list of another kind closes first.
    virtual void openContacts(const QString& contactType) = 0;
    virtual void openInvoices() = 0;
    // The invoice window on one invoice and its sales order (0 when the invoice was not found),
    // opened from a record the caller shows whether or not the user holds the Invoices right; it
    // carries `road`, the right of the caller's road.
    virtual void openInvoice(qint64 invoiceNo, qint64 salesOrderNo, Right road) = 0;
    virtual void openPurchaseOrders() = 0;
    // The purchase-order editor on the orders a sales order's hand-over raised for its direct
    // items, the first of them shown; the editor carries the Sales right.
    virtual void openPurchaseOrdersOfSalesOrder(qint64 salesOrderNo) = 0;

    // ---- the returns and credit notes
    virtual void openReturns() = 0;
    // One return in the return record window.
    virtual void openReturnRecord(qint64 returnNo) = 0;
    // The return record window on a new return, numbered as it opens.
    virtual void openNewReturn() = 0;
    // The returned-unit window on one unit of a return.
    virtual void openReturnedUnit(qint64 returnNo, const QString& barcode) = 0;
    // The returns list shows again what is stored, its sort forgotten (when loaded).
    virtual void refreshReturnsList() = 0;
    virtual void openCredits() = 0;
    // The credit note window on one credit note (the credit list's, whose right is Credits).
    virtual void openCreditNote(qint64 creditNo) = 0;
    // The entry of a new miscellaneous credit note.
    virtual void openNewCredit() = 0;
    // The printed credit note, with its item lines or without; the printed details of a return.
    // Whatever stops the print is said to the user.
    virtual void printCreditNote(QWidget* parent, qint64 creditNo, bool withItems) = 0;
    virtual void printReturnDetails(QWidget* parent, qint64 returnNo) = 0;

    virtual void openReportBuilder() = 0;
    virtual void openDespatch() = 0;
    virtual void openLabelDesigner() = 0;

    // ---- the accounting interchange (the main window's Import and Export entries, kept hidden)
    enum class Interchange { ImportCustomers, ImportSuppliers, ImportSelective, ExportTransactions };
    virtual void runInterchange(Interchange what) = 0;
};

}  // namespace ui
