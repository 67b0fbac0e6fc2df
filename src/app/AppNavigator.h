/*
 * Declares the navigator that windows use to reach one another without including each other's
 * headers. Callers work through the ui::Navigator base, and the overrides turn a request, such as
 * a record number and the right it is made under, into work on the registered windows. The
 * object's only state is a reference to the shared AppContext, so what is open, and on which
 * record, is kept by the windows and their registry.
 */
#pragma once

#include "ui/Navigator.h"

#include <functional>

// Forward declarations are enough, as the header uses these types only by pointer or reference;
// the window headers stay in the .cpp file.
struct AppContext;
class BundleWindow;
class StockLineWindow;

// The program's navigator: every crossing between windows, on the windows the program registers.
class AppNavigator : public ui::Navigator {
public:
    // Only binds the reference, so the context may be filled in afterwards. It must outlive the
    // navigator, and its window registry must be set before a method that uses it is called.
    explicit AppNavigator(AppContext& ctx) : m_ctx(ctx) {}

    void openLogin() override;
    void openOptions() override;
    void openCompanyDetails() override;
    void openChangePassword() override;
    void showAbout() override;
    Result<bool> adminLogin(QWidget* caller) override;
    void showProgress(int value, int maximum) override;

    void openStockCategory(int index, Right road) override;
    Status openUnitCard(const QString& barcode, bool released, Right road) override;
    Status openCreditedUnitCard(const QString& barcode) override;
    void openStockLine(qint64 batchCode, Right road) override;
    void showBundle(qint64 bundleNo, Right road) override;
    bool addUnitToLine(const ui::AddUnitLabels& labels, Right road) override;
    void lookUpItem(const QString& code, Right road) override;
    void bookIn(BookIn how, Right road) override;
    void showDespatchDetails(const ui::DespatchDetailsBoxes& boxes, Right road) override;
    void showLabelDesigner(const ui::LabelItem& item) override;
    bool printStockLineLabels(QWidget* parent, const QString& templateName, qint64 batchCode,
                              bool serialForBarcode) override;

    std::optional<QString> buildSpecification(QWidget* owner, const QString& category, ui::SpecMemory& memory) override;

    void addToSalesOrder(qint64 batchCode, const QStringList& barcodes, Right road) override;
    // Not a silent query: a refusal has already been shown to the user when this returns false.
    bool salesOrderTakesItems() override;
    void openSalesOrders() override;
    void showSalesOrder(qint64 salesOrderNo) override;
    void setSalesOrderCustomer(const QString& accountNo) override;

    void openNewCustomerCard() override;

    void openContacts(const QString& contactType) override;
    void openInvoices() override;
    void openInvoice(qint64 invoiceNo, qint64 salesOrderNo, Right road) override;
    void openPurchaseOrders() override;
    void openPurchaseOrdersOfSalesOrder(qint64 salesOrderNo) override;

    void openReturns() override;
    void openReturnRecord(qint64 returnNo) override;
    void openNewReturn() override;
    // Leaves the window as it was when the unit cannot be shown.
    void openReturnedUnit(qint64 returnNo, const QString& barcode) override;
    void refreshReturnsList() override;
    void openCredits() override;
    void openCreditNote(qint64 creditNo) override;
    void openNewCredit() override;
    void printCreditNote(QWidget* parent, qint64 creditNo, bool withItems) override;
    void printReturnDetails(QWidget* parent, qint64 returnNo) override;

    void openReportBuilder() override;
    void openDespatch() override;
    void openLabelDesigner() override;

    void runInterchange(Interchange what) override;

private:
    // `prepare` is called at once and not kept, so it may capture the caller's locals. It may also
    // end with the window unloaded, in which case nothing is opened.
    void openStockLineWindow(const std::function<void(StockLineWindow*)>& prepare);
    // The book-in window of one unit, carrying `road` from its loading on.
    void openBookInWindow(Right road);
    // The bundle window, loaded when it is not; from the Booking In menu it may make bundles. It
    // carries `road`, the right of the road it is opened through.
    BundleWindow* openBundleWindow(bool fromBookIn, Right road);

    AppContext& m_ctx;
};
