#pragma once

#include "core/db/Database.h"
#include "core/db/RowTable.h"
#include "ui/AsideList.h"
#include "ui/ListedRows.h"

#include <QWidget>
#include <memory>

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
    // Whether the list is being read whole just now (on a connection of its own).
    bool reading() const { return m_listRead->reading(); }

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
    // The despatches of the status, of the customer when one is given, read on a connection of
    // their own while the window says that it reads and goes on; shown once read.
    void readList(const QString& status, const QString& customer);
    // Reads the despatches a notice named and puts them in place in the list's rows
    // (ui::ListedRows).
    Status placeDespatches(const QList<qint64>& despatchNos);
    // A failure of the list, where its window tells it (the tab's list, or the customer's).
    void tellListFailed(const DbError& e);
    void fillCustomers();
    QString statusOfTab() const;
    void showRows(RowTable rows);
    void sizeColumnsOnce();

    AppContext& m_ctx;
    bool m_sized = false;
    bool m_byCustomer = false;  // the list shows the customer pick's despatches
    QString m_listedCustomer;   // the customer picked when the list was read
    ui::AsideList<RowTable>* m_listRead;
    std::unique_ptr<ui::ListedRows> m_listed;  // by the status and customer
    ui::AsideList<QStringList>* m_customersRead;
    OwedRead* m_owed = nullptr;
    QTabBar* m_tab;
    QComboBox* m_cboCustomer;
    DataGrid* m_grid;
};
