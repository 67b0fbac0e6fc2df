#pragma once

#include "core/db/RowTable.h"
#include "ui/AsideList.h"
#include "ui/ListedRows.h"
#include "fulfilment/rules/InvoiceView.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class DataGrid;
class OwedRead;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QPrinter;
class QTimer;
struct AppContext;

// The invoice window "InvoiceFrm": the list of invoices (all, or one customer's), and one invoice
// opened into its "Invoice Details" and "Customer Details" tabs, where it is marked paid or for
// upload, printed, e-mailed, and its returns are opened.
class InvoiceWindow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qint64 currentInvoiceNum READ currentInvoiceNum)
    Q_PROPERTY(qint64 currentOrderNum READ currentOrderNum)
public:
    explicit InvoiceWindow(AppContext& ctx, QWidget* parent = nullptr);
    ~InvoiceWindow() override;

    qint64 currentInvoiceNum() const { return m_currentInvoiceNum; }
    qint64 currentOrderNum() const { return m_currentOrderNum; }
    // Opens an invoice as another window does: the details, the customer, the returns, on the
    // "Invoice Details" tab.
    void showInvoice(qint64 invoiceNo, qint64 orderNo);

    // Whether the list is being read whole just now (on a connection of its own).
    bool reading() const { return m_listRead->reading(); }

public slots:
    // Shows the order's invoice: every box reset, then filled from the order, its invoice row and
    // its lines. A number of 0 keeps the one shown. An order that is gone empties the tabs and says so.
    void InvoiceView(qint64 invNum, qint64 soNum);
    // Lists the shown order's invoiced lines again.
    void SetSOItems();
    // The full list, newest invoice first.
    void SetInvList();
    // The customer's name, address, contact and telephone from the cached contacts.
    void CustDetailsInit();
    // The returns made against the shown invoice.
    void GetReturnItem();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The window's parts, in tab order.
    QWidget* buildListTab();
    QWidget* buildDetailsTab();
    QWidget* buildCustomerTab();
    QWidget* buildTotals();
    QWidget* buildDetailButtons();
    QGroupBox* buildCardFrame();

    // ---- the list
    void fillCompanyNames();
    void popCustomerCombo();
    void searcher();
    void listCustomer();
    // The list read again as it was last asked for (every invoice, or the customer's).
    void listAgain();
    // Every invoice, or the customer's when the list is by customer, read on a connection of
    // their own while the window says that it reads and goes on; shown once read.
    void readList(const QString& customer);
    // Reads the invoices a notice named and puts them in place in the list's rows
    // (ui::ListedRows).
    Status placeInvoices(const QList<qint64>& invoiceNos);
    // A failure of the list, where its window tells it (every invoice, or the customer's).
    void tellListFailed(const DbError& e);
    void showList(RowTable rows);
    void openRow(int row);
    void tabClicked(int index);
    void selectTab(int index);
    // The list's columns in equal shares; the items' Specification at 0.4 of the grid. Each
    // grid follows its own width.
    void sizeGrids();

    // ---- the view
    void clearInvoiceView();
    void showDetails(const invoices::InvoiceDetails& d);
    // Reads the shown invoice again and, when its bill has moved on since it was shown, shows it
    // anew; false when no invoice is left to act on.
    bool renewShownInvoice();
    void closeDetails();

    // ---- the actions
    void paidClicked(bool ticked);
    void uploadClicked();
    void uploadBoxClicked(bool ticked);
    void changeDate();
    void openReturn();
    const sales::CardVault& cardVault();
    void emailClicked();
    std::optional<QString> createEmail();
    void printClicked();
    void printSelected();
    void printBatchTick();
    void endBatch();

    AppContext& m_ctx;
    qint64 m_currentInvoiceNum = 0;
    qint64 m_currentOrderNum = 0;
    QString m_invoiceStatus;
    bool m_invoicePaid = false;
    bool m_hasInvoiceRow = false;
    bool m_byCustomer = false;  // the list shows the customer pick's invoices
    QString m_listedCustomer;   // the customer picked when the list was read
    std::unique_ptr<ui::ListedRows> m_listed;  // "" every invoice, else the customer's
    ui::AsideList<RowTable>* m_listRead = nullptr;
    ui::AsideList<RowSet>* m_unnamedRead = nullptr;  // the invoices without a company name
    ui::AsideList<QStringList>* m_customersRead = nullptr;
    OwedRead* m_owed = nullptr;
    QString m_invoiceTaxRate;
    // The recipient of the shown invoice's e-mail: its customer's address, or what was typed for it.
    QString m_emailAddress;
    std::optional<invoices::InvoiceDetails> m_shown;
    // This workstation's card key, read once when the first invoice is shown.
    std::optional<sales::CardVault> m_cardVault;

    // The batch of selected invoices: printed one a tick on the printer chosen at its start.
    struct BatchItem {
        qint64 invoiceNo;
        qint64 orderNo;
    };
    QList<BatchItem> m_batch;
    int m_batchNext = 0;
    int m_batchPrinted = 0;
    QStringList m_batchSkipped;
    std::unique_ptr<QPrinter> m_batchPrinter;
    QPointer<QWidget> m_reportWindow;  // the report window of the last Print while it is open
    QString m_batchPdfBase;
    QTimer* m_printSelTimer;

    QTabBar* m_tab;
    QStackedWidget* m_frames;
    // tab 1
    QComboBox* m_cboCustomer;
    QPushButton* m_cbtPrintPending;
    DataGrid* m_invoiceGrd;
    // tab 2
    QLineEdit *m_txtSODate, *m_txtSalesPerson, *m_txtInvoiceNo, *m_txtSalesOrderNo, *m_txtCustomerNo1,
        *m_txtCustomerName, *m_txtDelRef;
    QPlainTextEdit* m_txtAddress;
    DataGrid* m_itemsGrd;
    QComboBox* m_cboRetItem;
    QLabel *m_lblTaxCode, *m_lblCarrTaxCode;
    QLineEdit *m_txtTotalsNet, *m_txtTotalsVAT, *m_txtCarriageNet, *m_txtCarriageVAT, *m_txtSurcharge, *m_txtSurVat,
        *m_txtGross, *m_txtTotalTax;
    QPushButton *m_cbtPrint, *m_cbtEmail, *m_cbtUpload;
    QCheckBox *m_chkPaid, *m_chkUpload;
    QLabel* m_lblOutstanding;
    // tab 3
    QPlainTextEdit *m_txtAddress2, *m_txtNotes;
    QLineEdit *m_txtSalesOrderNo2, *m_txtCustPhoneNo, *m_txtContactName, *m_txtInvoiceStatus, *m_txtDespatchStatus,
        *m_txtDueDate;
    QLabel* m_lblPaymentType;
    QGroupBox* m_fraCard;
    QComboBox* m_cboCardType;
    std::array<QLineEdit*, 5> m_txtCardNo;
    QLineEdit *m_txtCardHolder, *m_txtSwitch, *m_txtSecurityCode, *m_txtValid, *m_txtExpires, *m_txtIssuingBank;
};
