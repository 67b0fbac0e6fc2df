#pragma once

#include "ui/Navigator.h"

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

    // Fills each box from its field; a box whose field is left out keeps its text.
    void fill(const ui::DespatchDetailsBoxes& boxes);
    // The right of the unit card's road, which the window and the invoice it opens carry.
    void setRoad(Right road);

private:
    bool dateIsValid(const QString& title);
    void openInvoice();
    void openSalesOrder();

    AppContext& m_ctx;
    Right m_road = Right::Stock;
    QLineEdit* m_txtPicker;
    QLineEdit* m_txtCustomer;
    QLineEdit* m_txtInvoiceNo;
    QLineEdit* m_txtDespatchNo;
    QLineEdit* m_txtDespatchDate;
    QLineEdit* m_txtSalesOrderNo;
};
