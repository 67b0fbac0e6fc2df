#pragma once

#include "core/db/RowTable.h"
#include "ui/AsideList.h"
#include "ui/ListedRows.h"

#include <QWidget>
#include <memory>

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
    // Whether the list is being read whole just now (on a connection of its own).
    bool reading() const { return m_listRead->reading(); }

public slots:
    // Reloads the orders of the selected tab and forgets any header sort: on a connection of their
    // own, while the window says that it reads and goes on; shown once read.
    void RefreshList();
    void SetColumns();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads the orders a notice named and puts them in place in the tab's rows (ui::ListedRows).
    Status placeOrders(const QList<qint64>& poNumbers);
    void showRows(RowTable rows);
    void sizeColumns();
    void newOrder();
    void openOrder(int row);

    AppContext& m_ctx;
    QTabBar* m_tabs = nullptr;
    DataGrid* m_grid = nullptr;
    bool m_markOverdue = true;
    QString m_listedStatus;  // the tab the list was last read for
    std::unique_ptr<ui::ListedRows> m_listed;  // by the tab
    ui::AsideList<RowTable>* m_listRead = nullptr;
    OwedRead* m_owed = nullptr;
};
