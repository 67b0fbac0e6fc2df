#pragma once

#include "purchasing/rules/PurchaseOrder.h"
#include "ui/RecordBoxes.h"

#include <QDate>
#include <QVector>
#include <QWidget>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
struct AppContext;

// The purchase-order editor "POrderFrm": one order's header, its lines, payment, VAT and totals.
// Opened for a new order, for an order of the list, or for the orders a sales order raised.
class PurchaseOrderEditor : public QWidget {
    Q_OBJECT
public:
    explicit PurchaseOrderEditor(AppContext& ctx, QWidget* parent = nullptr);

    // The right of the road the editor is opened through: the Purchases right from the order
    // list, the Sales right from a sales order's hand-over. The editor carries it (and so does the
    // line window it opens), and the rules behind its buttons ask for it.
    void setRoad(Right road);

    // Numbers a new pending order of the logged-in user and shows it.
    void newOrder();
    // Shows an order: every control is reset first, then filled from its row. An order that is
    // not there leaves the window empty and says so.
    void POView(qint64 poNo);
    // Shows the lowest of the orders a sales order raised; Close then steps through the others.
    void showDirectOrders(qint64 salesOrderNo);
    // The Close button: steps on through a sales order's orders, or offers to delete a new order
    // never saved, then closes. False when the window stays open.
    bool closeOrder();

    qint64 currentPONum() const { return m_poNo; }
    QString POStatus() const { return m_header.status; }
    bool ready() const { return m_ready; }
    // What the controls hold, as Save and the totals read it.
    purchasing::OrderForm form() const;

public slots:
    // Reloads the line grid of the order shown.
    void RefreshList();
    // Works out the totals from the stored lines and the controls and shows them; false (after
    // its message) when the carriage net is no amount.
    bool AddItemValues();
    // Save: checks, totals and the header in one transaction; false when nothing was saved.
    bool save(bool confirm = true);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A click on the window itself, not on one of its controls, closes what its "..." buttons opened.
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The window's parts, in tab order.
    QGridLayout* buildHeader();
    QWidget* buildLines();
    QGridLayout* buildPaymentAndTotals();
    QHBoxLayout* buildButtons();
    void buildPopups();

    void reset();
    void populateCombos();
    // Opened on an order whose totals leave the range of amounts: the totals boxes empty, and said.
    void sayWhenTotalsCannotBeShown();
    // The VAT boxes from the cached list, each keeping the code it shows (or the order's own code,
    // when the list lacked it and now holds it).
    void fillTaxCombos();
    // False, and said to the user, when a VAT box shows nothing for the order's code because this
    // workstation's list does not hold that code: nothing is worked out or saved at another rate.
    bool taxCodesListed();
    // The header's boxes, filled from the order as stored and renewed on its notices
    // (PurchaseOrderEditorHeader.cpp).
    void buildHeaderBoxes();
    void fillFrom(const purchasing::OrderHeader& h);
    void renewHeader(const purchasing::OrderHeader& stored);
    void orderChangedElsewhere();
    void selectTaxCode(QComboBox* combo, const QString& code);
    void applyStatus();
    void paymentTypeChanged();
    bool surchargeFollowsPaymentType();
    void surchargeClicked(bool ticked);
    void toggleSupplierList();
    // The supplier list from the kept contacts: every supplier's name (its number when it has
    // none), sorted, each item carrying the supplier's number.
    void fillSupplierList();
    void toggleCalendar();
    void lineClicked(int row, int column);
    void openLine(int row);
    void addItem();
    void complete();
    void deleteOrder();
    void print();
    void email();
    void showOrderList();
    void showTotals(const purchasing::Totals& t);
    void closeWindow();
    void focusField(purchasing::FormField field);

    // The header's boxes (two saved together are one box), each with the columns Save writes from
    // it; together they cover every column of the stamp.
    using HeaderBoxes = RecordBoxesOf<purchasing::OrderHeader>;

    AppContext& m_ctx;
    Right m_road = Right::Purchases;
    qint64 m_poNo = 0;
    purchasing::OrderHeader m_header;
    // What Save writes from the boxes, as this window last read or saved it.
    purchasing::OrderStamp m_stamp;
    HeaderBoxes m_boxes;  // in the order they are filled: the payment type before the surcharge
    bool m_ready = false;
    bool m_newUnsaved = false;     // numbered here and never saved
    QVector<qint64> m_walk;        // the sales order's orders still to show on Close
    QDate m_deliveryDate;
    QString m_documentPath;        // the page the last Email wrote

    QDateEdit* m_poDate = nullptr;
    QLineEdit *m_poNoBox = nullptr, *m_salesOrder = nullptr, *m_supplier = nullptr, *m_delivery = nullptr,
              *m_buyer = nullptr;
    QPushButton *m_supplierButton = nullptr, *m_dateButton = nullptr, *m_addItem = nullptr;
    QListView* m_supplierList = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    QTableWidget* m_lines = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QComboBox *m_paymentType = nullptr, *m_paymentTerm = nullptr, *m_salesTax = nullptr, *m_carrTax = nullptr,
              *m_currency = nullptr;
    QCheckBox* m_surcharge = nullptr;
    QLineEdit *m_surchargePercent = nullptr, *m_net = nullptr, *m_tax = nullptr, *m_carriageNet = nullptr,
              *m_carriageTax = nullptr, *m_surchargeAmount = nullptr, *m_gross = nullptr;
};
