#pragma once

#include "fulfilment/rules/DespatchClaim.h"
#include "fulfilment/rules/DespatchCompletion.h"
#include "fulfilment/rules/DespatchItems.h"

#include <QPointer>
#include <QWidget>

class DataGrid;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
struct AppContext;

// The despatch items window "DespatchItemsFrm": one despatch's header and the units on it, and
// what a despatcher does to it: scan the units, print the despatch note, set the invoice's
// delivery reference, cancel the order's despatch, complete it (in part, or by an
// administrator's override), close it (which gives the claim back).
class DespatchItemsWindow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool returnTrue READ returnTrue)
public:
    explicit DespatchItemsWindow(AppContext& ctx, QWidget* parent = nullptr);

    // Shows a despatch the list has opened (and claimed): every control reset, then filled,
    // its buttons as the despatch's status and the user's rights allow, its units listed. The
    // window carries the Despatch right, the list's.
    void showDespatch(const despatch::OpenedDespatch& d, const QString& caption);
    bool returnTrue() const { return m_d.isReturn; }
    const despatch::OpenedDespatch& shown() const { return m_d; }

public slots:
    // Lists the despatch's units again.
    void RefreshList();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // The window's parts, in tab order.
    QGridLayout* buildHeader();
    QVBoxLayout* buildButtons();
    void buildGrid();

    void reset();
    despatch::ItemKind kind() const;
    void scanItems();
    void printout();
    void setDeliveryReference();
    void cancelOrder();
    void complete();
    void override();
    void runCompletion(despatch::CompletionMode mode);
    void sizeColumns();
    void showItemNotes(int row);
    void closeWindow();

    AppContext& m_ctx;
    despatch::OpenedDespatch m_d;
    QPointer<QWidget> m_noteWindow;  // the despatch note's report window while it is open
    // The column of the units' status in the list shown (-1: none); the barcode cell of a unit
    // not picked is painted red.
    int m_statusColumn = -1;
    bool m_sized = false;

    QLabel* m_labels[7];
    QLabel* m_lblDelRef;
    QLineEdit* m_txtDespatchNo;
    QLineEdit* m_txtInvoiceNo;
    QLineEdit* m_txtCustomerNo;
    QLineEdit* m_txtStatus;
    QLineEdit* m_txtDespatcher;
    QLineEdit* m_txtDelRef;
    QPushButton* m_cbtSetDelRef;
    QLineEdit* m_txtDespatchDate;
    QLineEdit* m_txtSalesOrderNo;
    QLineEdit* m_txtRetNum;
    QLineEdit* m_txtSalesPerson;
    QPlainTextEdit* m_txtDeliveryAddress;
    QPlainTextEdit* m_txtNotes;
    QPlainTextEdit* m_txtItemNotes;
    QPushButton* m_cbtScanItems;
    QPushButton* m_cbtPrint;
    QPushButton* m_cbtComplete;
    QPushButton* m_cbtCancel;
    QPushButton* m_cbtOverride;
    DataGrid* m_grid;
};
