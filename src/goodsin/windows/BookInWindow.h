#pragma once

#include "goodsin/rules/BookIn.h"
#include "goodsin/windows/SpecBuilder.h"

#include <QWidget>

class LockableCombo;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
struct AppContext;

// The book-in window "BookInFrm", caption "Booking In": one barcoded unit booked into stock. A
// purchase order chosen from its list fills the category, manufacturer, model, cost,
// spec text and stock code from the order's lines; Finish books the unit into the line of its
// model and opens its unit card. Whether the unit goes onto the sales order open for picking is
// fixed when the window opens, and the caption says so.
class BookInWindow : public QWidget {
    Q_OBJECT
public:
    explicit BookInWindow(AppContext& ctx, QWidget* parent = nullptr);

    // The sales order the unit goes onto (0: none), as it was when the window opened.
    qint64 salesOrderNo() const { return m_salesOrderNo; }
    // The right of the road the window is loaded through: Booking In's from the Booking In menu,
    // the Sales right's from the sales order, which books for its order. The window carries it,
    // and its booking asks for it; like the order, it stays while the window is open.
    void setRoad(Right road);
    // The boxes as Finish reads them.
    goodsin::BookInEntry entry() const;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QGroupBox* buildDelivery();
    QGroupBox* buildModelDetails();
    QGroupBox* buildItemDetails();
    QLayout* buildButtons();

    void popLists();
    void popPoList();
    void togglePoList();
    void hidePoList();
    void poChosen();
    void poNumberChanged();
    void popPOCategory();
    void popSubCategories();
    void popManufacturer();
    void popModel();
    void popCost();
    void openSpecBuilder();
    void askBarcode();
    void drawBarcode();
    void printBarcodes();
    void finish();
    void multipleAdd();
    void closeWindow();
    void fault(QWidget* box, bool select);

    AppContext& m_ctx;
    qint64 m_salesOrderNo = 0;
    Right m_road = Right::BookingIn;
    SpecMemory m_spec;
    // The number the barcode button drew in this opening ("" until it drew one).
    QString m_drawnBarcode;

    QLineEdit* m_dateTxt;
    QLineEdit* m_poNumTxt;
    QPushButton* m_cbtPONum;
    QLineEdit* m_supplierTxt;
    QLabel* m_engineerLbl;
    QListView* m_lstPONum;
    LockableCombo* m_categoryCbo;
    LockableCombo* m_cboSubCategory;
    LockableCombo* m_manufacturerTxt;
    LockableCombo* m_modelTxt;
    QLineEdit* m_txtStockCode;
    QLineEdit* m_txtPartNumber;
    QLineEdit* m_costTxt;
    QLineEdit* m_sellTxt;
    QLineEdit* m_txtInterface;
    QCheckBox* m_chkDirect;
    QPlainTextEdit* m_specTxt;
    QPlainTextEdit* m_faultTxt;
    LockableCombo* m_conditionCbo;
    LockableCombo* m_gradeCbo;
    QLineEdit* m_serialTxt;
    QLineEdit* m_locationTxt;
    QLineEdit* m_barcodeTxt;
    QPushButton* m_cbtBarcode;
    QLineEdit* m_extras[5];
    QPushButton* m_despatchCbt;
    QPushButton* m_cbtMultiAdd;
};
