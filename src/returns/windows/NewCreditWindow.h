#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
struct AppContext;

// The miscellaneous credit note entry "frmNewCredit" ("Credit Note"): a customer, a net amount
// and a description become one 'Pending' credit note when Add is pressed, and not before.
class NewCreditWindow : public QWidget {
    Q_OBJECT
public:
    explicit NewCreditWindow(AppContext& ctx, QWidget* parent = nullptr);

    // Every box emptied and the customers read again and listed, for a new credit note (the
    // window lists nothing until then).
    void reset();

private:
    void addClicked();

    AppContext& m_ctx;
    QLabel* m_lblCreditNo;
    QComboBox* m_cboCust;
    QLineEdit *m_txtAmount, *m_txtDescrip;
};
