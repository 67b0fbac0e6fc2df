#pragma once

#include "core/Session.h"
#include "core/db/DbError.h"
#include "ui/UiServices.h"

#include <QWidget>

class DataGrid;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
struct AppContext;

// The bundle window "FrmBundle" (caption "Bundles"): a bundle's name, description, price and
// quantity, its components beside the stock lines of the chosen category (or the list of
// bundles), New, Save and Delete, and in sales-pick mode "Add to Order". What it may do is set
// when it is loaded: while stock is picked for a sales order it only sells bundles. It carries the
// right of the road it was opened through (the sales order's New Item: Sales; the Booking In
// menu: Booking In; the stock window's bundle row: that window's road), which its Add to Order
// asks for as stored.
class BundleWindow : public QWidget {
    Q_OBJECT
public:
    explicit BundleWindow(AppContext& ctx, QWidget* parent = nullptr);

    // Opened from the Booking In menu: New is enabled outside sales-pick mode too.
    void setBundleMode();
    // The right of the road the window is opened through; the window carries it.
    void setRoad(Right road);
    // Shows bundle `bundleNo`, as choosing it in the combo does.
    void chooseBundle(qint64 bundleNo);

    // Fills the grid for the selected tab: the stock lines of its category, or the bundles.
    void RefreshList();
    // Shows the bundle chosen in the combo with its components and quantity.
    void PopBundleDetail();

private:
    QLayout* buildBoxes();
    QLayout* buildComponents();
    QWidget* buildStock();
    QLayout* buildButtons();

    void tabChosen(int index);
    void bundleChosen();
    void PopBundleCombo();
    void Add2Bundle(const QString& batchCode);
    void RemoveFromBundle(const QString& batchCode);
    void gridDoubleClicked(int row);

    void newClicked();
    void saveClicked();
    void deleteClicked();
    void addToOrderClicked();

    // A refusal is told with `icon` and `title`; anything else goes to the error box.
    void tell(const DbError& e, const QString& procedure, ui::Icon icon = ui::Icon::None,
              const QString& title = QStringLiteral("Info"));
    // Each says why the action stops (false) when it must.
    bool changesAllowed();
    bool bundleChosenFirst();
    qint64 chosenBundle() const;
    void clearBoxes();

    AppContext& m_ctx;
    QString m_selectedBatchCode;
    QString m_currentTab;
    bool m_bundleTabSelected = false;
    qint64 m_headBatchCode = 0;  // the head of the bundle shown; 0 for none
    Right m_road = Right::Sales;

    QComboBox* m_cboBundleNo;
    QLineEdit* m_txtBatchCode;
    QLineEdit* m_txtManu;
    QLineEdit* m_txtModel;
    QPlainTextEdit* m_txtBundleDes;
    QLineEdit* m_txtBundlePrice;
    QLineEdit* m_txtBundleQty;
    QListWidget* m_lstBundle;
    QTabBar* m_stockTab;
    DataGrid* m_batchGrid;
    QPushButton* m_cmdNew;
    QPushButton* m_cmdAdd2Order;
};
