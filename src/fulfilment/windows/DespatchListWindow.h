#pragma once

#include "core/db/Database.h"
#include "core/db/RowTable.h"

#include <QWidget>

class DataGrid;
class OwedRead;
class QComboBox;
class QTabBar;
struct AppContext;

// The despatch list "DespatchFrm": the despatches of one status, one tab each, narrowed to one
// customer on request; opening a row claims a pending despatch and shows it in the items window.
class DespatchListWindow : public QWidget {
    Q_OBJECT
public:
    explicit DespatchListWindow(AppContext& ctx, QWidget* parent = nullptr);

    // Selects a tab ("Pending" 0, "Complete" 1) and lists its despatches, as a click on it does.
    void selectTab(int index);
    // The despatch of a row opened in the items window (claimed when pending).
    void openRow(int row);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QTabBar* buildTabs();
    QWidget* buildFilterBar();
    void buildGrid();

    void listStatus();
    void searchCustomer();
    void listCustomer();
    // Despatches another workstation wrote: only their rows are read and put in place.
    void followDespatches(const QList<qint64>& despatchNos);
    void fillCustomers();
    QString statusOfTab() const;
    void showRows(RowTable rows);
    void sizeColumnsOnce();

    AppContext& m_ctx;
    bool m_sized = false;
    bool m_byCustomer = false;  // the list shows the customer pick's despatches
    QString m_listedCustomer;   // the customer picked when the list was read
    OwedRead* m_owed = nullptr;
    QTabBar* m_tab;
    QComboBox* m_cboCustomer;
    DataGrid* m_grid;
};
