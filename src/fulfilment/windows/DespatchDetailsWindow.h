#pragma once

#include <QVariantMap>
#include <QWidget>

class QLineEdit;
struct AppContext;

// The despatch details "despatchDetailsFrm" of one unit: who picked it, for which customer, on
// which invoice, despatch and sales order, and when; from here its invoice or its sales order
// opens. It writes nothing.
class DespatchDetailsWindow : public QWidget {
    Q_OBJECT
public:
    explicit DespatchDetailsWindow(AppContext& ctx, QWidget* parent = nullptr);

    // Fills the boxes by name ("txtPicker", "txtCustomer", "txtInvoiceNo", "txtDespatchNo",
    // "txtDespatchDate", "txtSalesOrderNo"); a box left out keeps its text.
    void fill(const QVariantMap& boxes);

private:
    bool dateIsValid(const QString& title);
    void openInvoice();
    void openSalesOrder();

    AppContext& m_ctx;
    QLineEdit* m_txtPicker;
    QLineEdit* m_txtCustomer;
    QLineEdit* m_txtInvoiceNo;
    QLineEdit* m_txtDespatchNo;
    QLineEdit* m_txtDespatchDate;
    QLineEdit* m_txtSalesOrderNo;
};
