#pragma once

#include "core/db/Database.h"
#include "core/db/RowTable.h"
#include "sales/rules/CardVault.h"
#include "sales/rules/SalesOrders.h"
#include "ui/AsideList.h"
#include "ui/ListedRows.h"

#include <QPointer>
#include <QStringList>
#include <QVector>
#include <QWidget>
#include <memory>

class DataGrid;
class OwedRead;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
struct AppContext;

// The sales order window "SalesOrderFrm": the pending orders (All Orders), the open order with
// its items and totals (Order Details) and its customer, payment and card (Customer Details).
// The open order is the sales-pick state of the application context: its number is
// `currentSONum` and `singleItemMode` is on while stock is being picked for it. Other windows
// reach the window through the navigator.
class SalesOrderWindow : public QWidget {
    Q_OBJECT
public:
    explicit SalesOrderWindow(AppContext& ctx, QWidget* parent = nullptr);

    qint64 currentSONum() const;
    // The book-in popup reads it: stock booked in goes onto the open order.
    bool newSalesItem = false;

    // ---- what other windows call
    // Opens an order (the despatch details' Sales Order button): boxes emptied, the order and its
    // customer loaded, the Order Details tab shown.
    void CallSOView(qint64 orderNo);
    // Lists the open order's items again.
    void SetSOItems();
    // Recomputes and stores the totals from the items and the pricing boxes.
    void AddItemValues();
    // Whether there is an open 'Pending' order to take items.
    bool takesItems() const;
    // The units of a line (by barcode) go onto the open order: "Add to Sales Order" of a unit list
    // opened through the road of `road`.
    void addUnits(qint64 batchCode, const QStringList& barcodes, Right road);
    // A customer saved on a New Customer card is shown as the open order's customer (Save stores it).
    void setCustomerFromCard(const QString& accountNo);
    // Refills the order list: the sales person's pending orders, read on a connection of their
    // own while the window says that it reads and goes on; shown once read.
    void SetSOList();
    // Whether the order list is being read whole just now (on a connection of its own).
    bool reading() const { return m_listRead->reading(); }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // ---- the window's parts (SalesOrderWindow.cpp)
    QWidget* buildListTab();
    QWidget* buildDetailsTab();
    QWidget* buildItemButtons();
    QWidget* buildPricing();
    QWidget* buildDetailsButtons();
    QWidget* buildCustomerTab();
    QGroupBox* buildCardFrame();
    void SetCombos();
    void ClearSalesOrderTxtbox();
    void openTabs(bool open);
    void closeOrder();
    bool checkEpos();
    const sales::CardVault& vault();
    void showCardNumber(const QString& stored);

    // ---- creating, loading, the customer and the list (SalesOrderOpen.cpp)
    void newOrder();
    bool SalesOrderView();
    void selectPaymentType(const QString& type);
    void selectTaxCode(QComboBox* combo, const QString& code);
    void CustDetailsInit();
    // This workstation's work in another window saved a customer: the customer-notes box shows
    // the order's customer's notes as stored now unless its user has typed in it.
    void customerChangedElsewhere();
    void PopCustomerList();
    void toggleCustomerList(int index);
    void pickCustomer(int index);
    void search();
    // The listed search run again; the user is told when it found nothing if `tellNone`.
    void searchAgain(bool tellNone = false);
    // The list read again as it was last asked for (the sales person's orders, or the search).
    void listAgain();
    // What reads the order list and the sales persons aside, tells their failures, and keeps the
    // list's rows as the database holds them (ui::ListedRows).
    void buildListReads();
    // The list by `read` on a connection of its own, `listing` naming what it lists; once in,
    // shown (its columns shared out when `size`), and the user told when it found nothing if
    // `tellNone`.
    void readList(std::function<Result<RowTable>(Database&)> read, const QString& listing, bool size, bool tellNone);
    void showList(RowTable rows, bool size);
    // The session the list was read as: its columns are the user's of that moment.
    Session listedAs() const;
    // Reads the orders a notice named and puts them in place in the list's rows (ui::ListedRows).
    Status placeOrders(const QList<qint64>& orderNos);
    // The sales persons' box, read aside as the list is.
    void fillSalesPersons();
    void openListedOrder(int row);
    void HighlightCurrentSO();
    void showTotalsOnLoad();
    // AddItemValues; the reason when the totals were refused (shown already), else no error.
    DbError storeTotalsFromBoxes();
    // Work committed elsewhere on the open order: its items listed again and, while it is pending,
    // its totals recomputed with the order's pricing as stored, the carriage box keeping what the
    // user typed.
    void orderChangedElsewhere();
    void itemsChangedElsewhere();
    QString GetSurchargePercent();

    // ---- the items and the totals (SalesOrderItems.cpp)
    void ComboPosition();
    void openEditor(QLineEdit* editor, int row, const char* column);
    void commitKeptEditor(QLineEdit* editor, int openingRow);
    bool UpdateItemPrice();
    bool UpdateItemSpec();
    void itemClicked(int row, Qt::KeyboardModifiers mods);
    void updateNotes();
    void fillSupplierCombo(QComboBox* combo, const QString& supplier);
    void supplierChosen(QComboBox* combo);
    sales::Pricing pricingFromBoxes() const;
    // The totals in their boxes; the carriage box, which the user types in, only when asked.
    void showTotals(const sales::OrderTotals& t, bool carriageToo = true);
    // Totals a work of this window stored from `asShown`: shown as stored, their surcharge
    // percentage with them, and the user told when the work read another card surcharge from the
    // settings than the one the window showed.
    void showStoredTotals(const sales::OrderTotals& t, const sales::Pricing& asShown, bool carriageToo = true);
    void tellSurchargeStored(const sales::Pricing& asShown, Money stored);
    void paymentTypeChosen();
    void surchargePercentEdited();

    // ---- the actions (SalesOrderActions.cpp)
    void save();
    void handOver();
    void deleteItems();
    void cancelOrder();
    void deleteListedOrder();
    void addItem();
    void scanItem();
    void newItem();
    void newCustomer();
    void recalculate();
    void printProForma();
    bool ownsOrder() const;
    bool showRefusal(const DbError& e, const QString& procedure, const QString& title = {});
    std::optional<Money> askPrice(bool severalListed, sales::PriceState& state);

    AppContext& m_ctx;
    bool orderSaved = false;
    QString orderCurrency;
    QString salesTaxCode;
    QString carrTaxCode;
    QString m_orderOwner;  // the open order's sales person as stored
    QString custNo;
    QString custName;
    QString m_customerNotesLoaded;
    QString m_cardNumberLoaded;  // the card number as the boxes showed it after loading
    // The order's header as this window last read or wrote it: a write over what another
    // workstation saved since is refused.
    sales::OrderStamp m_stamp;
    std::optional<sales::CardVault> m_vault;
    qint64 m_notesItem = 0;  // the item whose notes the notes box shows
    QPointer<QWidget> m_proFormaWindow;  // the pro-forma's report window while it is open
    bool m_listFromSearch = false;  // the order list shows a search's results
    // What the list was last read by: the sales person, or the search, and as whom.
    QString m_listedPerson;
    struct {
        sales::SearchField field = sales::SearchField::CustomerNo;
        sales::SearchOperator op = sales::SearchOperator::Like;
        QString condition;
    } m_listedSearch;
    bool m_listedAdmin = false;
    std::unique_ptr<ui::ListedRows> m_listed;  // by what the rows list (see readList)
    ui::AsideList<RowTable>* m_listRead = nullptr;
    ui::AsideList<QStringList>* m_personsRead = nullptr;
    OwedRead* m_owed = nullptr;

    QTabWidget* m_tab = nullptr;
    // All Orders
    QComboBox* m_cboSalesPerson = nullptr;
    QComboBox* m_cboFieldName = nullptr;
    QComboBox* m_cboOperator = nullptr;
    QLineEdit* m_txtCondition = nullptr;
    DataGrid* m_orderGrid = nullptr;
    // Order Details
    QDateEdit* m_txtSODate = nullptr;
    QLineEdit* m_txtSalesPerson = nullptr;
    QLineEdit* m_txtSalesOrderNo = nullptr;
    QLineEdit* m_txtCustomerNo[2] = {};
    QPushButton* m_findCust[2] = {};
    QListView* m_custLst[2] = {};
    QLineEdit* m_txtCustomer = nullptr;
    QPlainTextEdit* m_txtItemNotes = nullptr;
    DataGrid* m_itemGrid = nullptr;
    QLineEdit* m_txtCell = nullptr;
    QLineEdit* m_txtSpecCell = nullptr;
    QVector<QPointer<QComboBox>> m_supplierCombos;
    QLabel* m_lblItems = nullptr;
    QComboBox* m_cboSalesTax = nullptr;
    QComboBox* m_cboCarrTax = nullptr;
    QComboBox* m_cboCurrency = nullptr;
    QLineEdit* m_txtTotalsNet = nullptr;
    QLineEdit* m_txtTotalsVAT = nullptr;
    QLineEdit* m_txtCarriageNet = nullptr;
    QLineEdit* m_txtCarriageVAT = nullptr;
    QLineEdit* m_txtSurcharge = nullptr;
    QLineEdit* m_txtSurVat = nullptr;
    QLineEdit* m_txtSurchargePercent = nullptr;
    QLineEdit* m_txtTotalGross = nullptr;
    QLineEdit* m_txtTotalTax = nullptr;
    QLineEdit* m_txtGross = nullptr;
    QPushButton* m_cbtDespatch = nullptr;
    // Customer Details
    QLineEdit* m_txtContactName = nullptr;
    QLineEdit* m_txtCustPhoneNo = nullptr;
    QLineEdit* m_txtEmail = nullptr;
    QLineEdit* m_txtSalesOrderNo2 = nullptr;
    QLineEdit* m_txtMobile = nullptr;
    QLineEdit* m_txtFaxNo = nullptr;
    QPlainTextEdit* m_txtAddress = nullptr;
    QPlainTextEdit* m_txtAddress2 = nullptr;
    QPlainTextEdit* m_txtCustNotes = nullptr;
    QPlainTextEdit* m_txtNotes = nullptr;
    QComboBox* m_cboPaymentType = nullptr;
    QGroupBox* m_fraCard = nullptr;
    QComboBox* m_cboCardType = nullptr;
    QLineEdit* m_txtCardNo[5] = {};
    QLineEdit* m_txtCardHolder = nullptr;
    QLineEdit* m_txtSwitch = nullptr;
    QLineEdit* m_txtSecurityCode = nullptr;
    QLineEdit* m_txtValid = nullptr;
    QLineEdit* m_txtExpires = nullptr;
    QLineEdit* m_txtIssuingBank = nullptr;
};
