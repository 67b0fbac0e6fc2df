#pragma once

#include <QWidget>

class DataGrid;
class OwedRead;
class QTabBar;
struct AppContext;

// The purchase-order list "POMainFrm": a tab per status, the orders of the selected status newest
// first, pending orders whose delivery day has passed marked red in their number cell.
class PurchaseOrderList : public QWidget {
    Q_OBJECT
public:
    explicit PurchaseOrderList(AppContext& ctx, QWidget* parent = nullptr);

    // The status of the selected tab ("Pending" or "Complete").
    QString selectedStatus() const;

public slots:
    // Reloads the orders of the selected tab and forgets any header sort.
    void RefreshList();
    void SetColumns();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Orders another workstation wrote: only their rows are read and put in place in the tab.
    void followOrders(const QList<qint64>& poNumbers);
    void sizeColumns();
    void newOrder();
    void openOrder(int row);

    AppContext& m_ctx;
    QTabBar* m_tabs = nullptr;
    DataGrid* m_grid = nullptr;
    bool m_markOverdue = true;
    QString m_listedStatus;  // the tab the list was last read for
    OwedRead* m_owed = nullptr;
};
