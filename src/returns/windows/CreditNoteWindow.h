#pragma once

#include "returns/rules/Credits.h"

#include <QWidget>

class DataGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
struct AppContext;

// The credit note window "CreditDetailsFrm": one credit note with its credited units (or, for a
// miscellaneous note, its description) and its totals. A 'Pending' note takes a new currency,
// tax code, description and totals, and is completed or deleted here; the popup of the item grid
// puts a credited unit back into stock.
class CreditNoteWindow : public QWidget {
    Q_OBJECT
public:
    explicit CreditNoteWindow(AppContext& ctx, QWidget* parent = nullptr);

    // Shows the note, every box filled afresh; false when it is gone (which is said, and the
    // credit list closes) or could not be read. The window carries the Credits right, the credit
    // list's.
    bool showCredit(qint64 creditNo);
    qint64 creditNum() const { return m_creditNo; }

    // The buttons and the item grid's popup entries.
    void recalculate();
    void enterNet();
    // The rate of the chosen tax entry as a percentage, with its code; nullopt when none is chosen.
    MaybeMoney chosenRate(QString* code = nullptr) const;
    void complete();
    void deleteNote();
    void print();
    void returnSelectedItem(bool asFaulty);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QWidget* buildHeader();
    QWidget* buildItems();
    QWidget* buildTotals();
    QWidget* buildButtons();
    void buildPopup();

    void clearBoxes();
    void fillItems(const RowSet& items);
    void sizeColumns();
    void saveDescription();
    void chooseCurrency();
    void chooseTaxCode();
    // The VAT box from the cached list, each entry its rate shown and its code kept, keeping the
    // code it shows (or the note's own, when the list lacked it and now holds it).
    void fillTaxCombo();
    // False, and said to the user, when the VAT box shows nothing for the note's code because this
    // workstation's list does not hold that code: nothing is worked out at another rate.
    bool taxCodeListed();
    void showFaultOf(int row);
    void openUnitOf(int row);
    // Says why a change was not made; false then.
    bool changed(const Result<credit::Change>& r, const char* procedure);
    void showListTab(int index);
    void closeWindow();

    AppContext& m_ctx;
    qint64 m_creditNo = 0;
    bool m_hasItems = false;
    int m_shownTax = -1, m_shownCurrency = -1;  // what the combos showed before the user's choice
    QString m_noteTaxCode;                       // the note's own code, as stored
    QLineEdit *m_txtCreditNo, *m_txtRMANo, *m_txtStatus, *m_txtSalesOrderNo, *m_txtCreditDate, *m_txtReturnDate,
        *m_txtEngineer, *m_txtDespatchNo, *m_txtCustomerName, *m_txtCustomerNo, *m_txtReturnNo, *m_txtSalesPerson;
    QLineEdit *m_txtNet, *m_txtCarriage, *m_txtTax, *m_txtGross;
    QComboBox *m_cboTax, *m_cboCurrency;
    QPlainTextEdit *m_txtFault, *m_txtDescrip;
    QLabel *m_lblfault, *m_label12;
    DataGrid* m_grid;
    QMenu* m_popup;
};
