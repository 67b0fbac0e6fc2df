#pragma once

#include <QWidget>
#include <optional>

class DataGrid;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct AppContext;

// The return record window "ReturnDetailsFrm" ("Returns Record"): one return note with its
// booked units. Its header is saved, the RMA number set and the date corrected here; units are
// booked by scanning, the return is completed or credited, its details printed.
class ReturnDetailsWindow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qint64 currentReturnNum READ currentReturnNum)
public:
    explicit ReturnDetailsWindow(AppContext& ctx, QWidget* parent = nullptr);

    qint64 currentReturnNum() const { return m_currentReturnNum; }
    // The sales order of the return's units, once known.
    std::optional<qint64> returnSONum() const { return m_returnSONum; }

public slots:
    // A new return, numbered as it is made, shown with every box reset.
    void SetNewReturn();
    // A stored return: every box reset, then its header, customer, sales person, invoice and
    // units, and the buttons its status allows.
    void showReturn(qint64 returnNo);
    // Lists the return's units again.
    void RefreshLists();
    // Shows the invoice of a sales order in the invoice box (empty when it has none).
    void GetInvoiceNo(qint64 salesOrderNo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window's parts, in tab order.
    QWidget* buildHeader();
    QWidget* buildMemos();
    QWidget* buildButtons();

    void clearBoxes();
    void offerCustomers();
    void customerChosen(int index);
    void showCustomerName(const QString& accountNo);
    // The buttons as the return's status allows: a complete return keeps Print and Close only.
    void applyStatus(bool complete);
    void unitClicked(int row);
    void unitDoubleClicked(int row);

    // ---- the actions
    void saveClicked();
    void setRmaClicked();
    void correctDate();
    void completeClicked();
    void closeClicked();
    void scanClicked();
    void creditClicked();
    void printClicked();
    std::optional<qint64> askQuantity();

    AppContext& m_ctx;
    qint64 m_currentReturnNum = 0;
    std::optional<qint64> m_returnSONum;

    QLineEdit *m_txtRMA, *m_txtReturnDate, *m_txtSalesPerson, *m_txtEngineer, *m_txtCustomerNo, *m_txtInvoiceNo,
        *m_txtCustomer, *m_txtReturnNo;
    QComboBox* m_cboCust;
    QPlainTextEdit *m_txtRetAddress, *m_txtFault, *m_txtNotes;
    DataGrid* m_itemsGrd;
    QPushButton *m_cbtUpdate, *m_cbtClose, *m_cbtSave, *m_cbtScan, *m_cbtCredit, *m_cbtComplete, *m_cmdPrint;
};
