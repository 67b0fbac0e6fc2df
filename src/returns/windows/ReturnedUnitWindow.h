#pragma once

#include "returns/rules/ReturnedUnit.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
struct AppContext;

// The returned unit window "retItemFrm": one unit of a return with its repair log, and what
// becomes of it (repaired and kept by the customer, restocked, sent back to the customer on the
// return's despatch, sent to the supplier). Each outcome closes the window.
class ReturnedUnitWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReturnedUnitWindow(AppContext& ctx, QWidget* parent = nullptr);

    // Shows the unit of the return as it is stored, every box and button set afresh; false
    // (having said so) when the return does not hold it, or on a failure.
    bool showUnit(qint64 returnNo, const QString& barcode);

private:
    QWidget* buildBoxes();
    QWidget* buildButtons();

    returns::RepairLog logInBoxes() const;
    bool logIsValid();
    void save();
    void unitRepaired();
    void restock();
    void sendToSupplier();
    void despatchToCustomer();
    // Applies the outcome; on success the return's windows are brought up to date and this one
    // closes. `button` names the control in the error box.
    bool apply(returns::OutcomeRequest request, const QString& button);

    AppContext& m_ctx;
    qint64 m_returnNo = 0;

    QLineEdit* m_txtReturnNo;
    QLineEdit* m_txtCustnum;
    QLineEdit* m_txtBarcodeNo;
    QLineEdit* m_txtStatus;
    QLineEdit* m_txtLenofTime;
    QLineEdit* m_txtCostofTime;
    QLineEdit* m_txtWarranty;
    QLineEdit* m_txtPartsUsed;
    QLineEdit* m_txtCostofParts;
    QLineEdit* m_txtLabour;

    QPushButton* m_cmdUpdate;
    QPushButton* m_cbtRestock;
    QPushButton* m_cbtRepair;
    QPushButton* m_cbtReturnCustomer;
    QPushButton* m_cbtSupplier;
};
