#pragma once

#include "core/Session.h"
#include "core/db/DbError.h"
#include "stock/rules/StockLine.h"
#include "ui/RecordBoxes.h"

#include <QSet>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct AppContext;

namespace stock {
struct UnitRecord;
struct PurchaseOrderInfo;
struct UnitEdit;
enum class UnitEditCheck;
}

// The unit card "StockItemFrm": one unit in stock or one that has left stock, with its delivery,
// model and item details and the serial numbers of its accessories. Its actions: Unlock and
// Update the unit, Release it (or Restock a released one), Add it to the open sales order, see
// where it went (Goods Out), add another unit of its model (Add Same Model) and its label.
//
// The boxes Update saves are kept in a RecordBoxes: Update saves only the boxes the user changed,
// and every other box shows the unit as stored now whenever a change to the unit's line is
// announced, so a value written elsewhere meanwhile (a price an order gave the unit) is shown and
// never written over with what the card showed before.
class UnitCard : public QWidget {
    Q_OBJECT
public:
    // The card recounts a line with `recount` after changing its units.
    UnitCard(AppContext& ctx, stock::RecountFn recount, QWidget* parent = nullptr);

    // Shows a unit. Every box, caption and button is reset first, so nothing of an earlier unit
    // stays; a Null column leaves its box as a fresh card has it. The buttons follow the user's
    // rights and the sales-pick state of this moment; a card opened from a credit note
    // (`fromCredit`) offers no Release. The card carries `road`, the right of the road it was
    // opened through, which Update and Add to Order ask for.
    void fill(const stock::UnitRecord& unit, Right road, bool fromCredit = false);
    // The delivery date and supplier of the unit's purchase order.
    void setDelivery(const stock::PurchaseOrderInfo& po);
    // The stock_items (or, for a released unit, released_items) row the card shows; 0 for none.
    qint64 unitId() const { return m_unitId; }
    bool showsReleasedUnit() const { return m_released; }

    // Fills the sub-category list for the category shown and selects `tempSubCat` in it.
    void PopSubCat(const QString& tempSubCat);

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The window's parts, top to bottom; each builds its controls and wires their signals.
    QGroupBox* buildDelivery();
    QGroupBox* buildModelDetails();
    QGroupBox* buildItemDetails();
    QHBoxLayout* buildButtons();

    void reset();
    void applyRights(bool fromCredit);
    // ---- the boxes Update saves, by the unit's column
    void addSavedBoxes();
    QSet<QString> changedColumns() const;
    void onStockChanged(const QList<qint64>& batchCodes);

    // The actions (UnitCardActions.cpp).
    void connectActions();
    // The unit's stock_items row; 0 (no row) for a card that shows a released unit.
    qint64 stockUnitId() const { return m_released ? 0 : m_unitId; }
    void setEditable(bool editable);
    stock::UnitEdit edit() const;
    void focusOn(stock::UnitEditCheck check);
    void unlockOrUpdate();
    void update();
    void releaseOrRestock();
    void release();
    void restock();
    void addToOrder();
    void goodsOut();
    void addSameModel();
    void printLabel();
    void closeCard();

    AppContext& m_ctx;
    stock::RecountFn m_recount;
    bool m_placed = false;
    qint64 m_unitId = 0;
    bool m_released = false;
    Right m_road = Right::Stock;
    qint64 m_batchCode = 0;  // the unit's line, whose notices renew the boxes
    RecordBoxes m_boxes;
    QLineEdit* m_dateTxt;
    QLineEdit* m_poNumTxt;
    QLineEdit* m_supplierTxt;
    QLabel* m_engineerLbl;
    QLabel* m_categoryLbl;
    QLineEdit* m_manufacturerTxt;
    QLineEdit* m_modelTxt;
    QLineEdit* m_sellTxt;
    QLineEdit* m_costTxt;
    QComboBox* m_cboSubCategory;
    QLineEdit* m_txtStockCode;
    QLineEdit* m_txtPartNumber;
    QLineEdit* m_txtInterface;
    QPlainTextEdit* m_specTxt;
    QLineEdit* m_txtBatchCode;
    QPlainTextEdit* m_faultTxt;
    QComboBox* m_gradeCbo;
    QComboBox* m_conditionCbo;
    QLabel* m_lblStatus;
    QLineEdit* m_serialTxt;
    QLineEdit* m_locationTxt;
    QLineEdit* m_barcodeTxt;
    QLineEdit* m_extras[5];
    QPushButton* m_cbtUpdate;
    QPushButton* m_cbtRelease;
    QPushButton* m_cbtPrint;
    QPushButton* m_cbtAddOrder;
};

// Who opens the card: the credit note window's card offers no Release and keeps the prices shut.
enum class CardOpener { Stock, CreditNote };

// Opens the unit card on a unit in stock, or with `released` on one that has left stock, with
// its purchase order's delivery ("Purchase Order could not located." when it has none); the card
// carries `road` (the credit note's card the Credits right). Nothing opens when there is no such
// unit; a failure is returned for the opener to report.
Status openUnitCard(AppContext& ctx, const QString& barcode, bool released, Right road,
                    CardOpener opener = CardOpener::Stock);

// Shows a unit on the unit card, which carries `road`: filled from its row, with its purchase
// order's delivery when the order is there (with `warnMissingOrder`, "Purchase Order could not
// located." when it is not). A failure is returned for the opener to report.
Status showUnitOnCard(AppContext& ctx, const stock::UnitRecord& unit, bool warnMissingOrder, Right road);
