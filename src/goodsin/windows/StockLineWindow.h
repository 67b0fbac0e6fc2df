#pragma once

#include "goodsin/windows/SpecBuilder.h"
#include "stock/rules/StockLine.h"
#include "ui/RecordBoxes.h"

#include <QWidget>

class LockableCombo;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
struct AppContext;

// The stock-line window "AddStockFrm": one multi-item or direct stock line, its properties, its
// stock level and either "Adjust Stock" or "Add to Order". It opens in one of four modes, chosen
// at each opening from whether the line is new and whether stock is being picked for a sales
// order: "Stock View", "Stock Entry", "Add Stock", "Add Stock and Sales Item". Every opening
// starts from a reset window: nothing of an earlier line, its locks or its spec text stays.
// Showing a line never writes to the database. A stored line's change announced by other work of
// this workstation is shown in every box the user has not changed.
class StockLineWindow : public QWidget {
    Q_OBJECT
public:
    explicit StockLineWindow(AppContext& ctx, QWidget* parent = nullptr);

    // Shows a stored line with its identifying boxes locked; "This Batch <code> could not be
    // found!" closes the window when the line is not there.
    Q_INVOKABLE void openExistingLine(qint64 batchCode);
    void showLine(const stock::LineRecord& line);
    // Prepares the window for a new line: a multi-item line, or with `direct` a direct line
    // (location DIRECT, quantity 999999, no purchase order, no labels).
    void openNewLine(bool direct);
    // The right of the road the window is opened through (Booking In's from the Booking In menu,
    // the Sales right's from the sales order, the stock window's, the look-up's): the window
    // carries it, and its buttons' rules ask for it. Given before the window shows a line.
    void setRoad(Right road);

    bool newStock() const { return m_newStock; }
    qint64 lineBatchCode() const { return m_lineBatchCode; }

    // Shows a purchase order's delivery date and supplier (from the cached list); a number not in
    // the list changes nothing.
    void SetPONo(const QString& poNo);
    // Fills the sub-category list for the category shown and selects `tempSubCat` in it.
    void PopSubCat(const QString& tempSubCat);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QGroupBox* buildProperties();
    QGroupBox* buildStockLevel();
    QStackedWidget* buildActions();
    QLayout* buildButtons();
    void connectBoxes();

    void reset();
    void initForm(qint64 batchCode);
    void popLists();
    void popTemplates();
    void fillFromLine(const stock::LineRecord& line);
    // The boxes Update saves, each by the line's column it shows.
    void addSavedBoxes();
    void showCounters(const stock::LineRecord& line);
    void onStockChanged(const QList<qint64>& batchCodes);
    void lockIdentity();
    void setMultiItem(bool on);
    void setSuppliedDirect(bool on);

    // The purchase-order fill of a new line.
    void poChosen();
    void categoryChanged();
    // The category box left takes the entry of the same key as the letters typed into it: the
    // boxes that follow it, filled for the letters as they were typed, are filled for the entry.
    void categoryTaken();
    void popPOCategory();
    void popManufacturer();
    void popModel();
    void popCostPrice();

    // The buttons: Add to Stock (a new line saved, or stock added to a stored one), Add to Order,
    // Unlock/Update, Remove and Print Barcode.
    void addToStockClicked();
    void orderAddClicked();
    void updateClicked();
    void removeClicked();
    void printClicked();
    // SaveStock: checks the boxes of a new line and saves it, its code into txtBatchCode. False
    // when a check refused it or the save failed, either said to the user. `forPrint` words a
    // zero quantity as the save itself does.
    bool saveStock(bool forPrint);
    int m_savedQuantity = 0;  // what the new line was saved with
    void unlockBoxes();
    void focusBox(QWidget* box);
    bool m_direct = false;  // the line being entered is a direct line

    void checkPrice(QLineEdit* box, bool cost);
    void openSpecBuilder();
    void closeWindow();

    AppContext& m_ctx;
    bool m_placed = false;
    bool m_newStock = false;
    Right m_road = Right::BookingIn;
    qint64 m_lineBatchCode = 0;
    // The stored line as the window showed it: Update saves only while the stored line still holds it.
    stock::LineRecord m_loaded;
    RecordBoxes m_boxes;
    SpecMemory m_spec;
    // The category as the user typed it, and the boxes that follow it were last filled for; null
    // once they were filled for an entry.
    QString m_categoryTyped;

    QGroupBox* m_fraBatchAdd;
    LockableCombo* m_cboPONo;
    QLabel* m_lblPONo;
    QLabel* m_lblSupplierMulti;
    QLabel* m_lblPODateMulti;
    LockableCombo* m_cboCategory;
    LockableCombo* m_cboSubCategory;
    LockableCombo* m_cboManufacturer;
    LockableCombo* m_cboModelName;
    LockableCombo* m_cboStockCode;
    LockableCombo* m_cboCondition;
    QLineEdit* m_txtBatchCode;
    QLineEdit* m_txtInterface;
    QLineEdit* m_txtPartNumber;
    QLineEdit* m_txtLocation;
    QLineEdit* m_txtCostPrice;
    QLineEdit* m_txtSellPrice;
    QPlainTextEdit* m_specTxt;
    QCheckBox* m_chkReorderMulti;
    QLineEdit* m_txtReorderMulti;
    QCheckBox* m_chkMulti;
    QCheckBox* m_chkDirect;
    QLabel* m_lblid;
    QLabel* m_lblAvailable;
    QLabel* m_lblAllocated;
    QStackedWidget* m_actions;
    QGroupBox* m_fraAdjustStock;
    QGroupBox* m_fraOrder;
    QLineEdit* m_txtAddQty;
    QLineEdit* m_txtOrderQty;
    QPushButton* m_cbtAdd;
    QPushButton* m_cbtOrderAdd;
    QPushButton* m_cbtUpdate;
    QPushButton* m_cbtPrint;
    LockableCombo* m_cboTemplate;
    QPushButton* m_cbtRemove;
};
