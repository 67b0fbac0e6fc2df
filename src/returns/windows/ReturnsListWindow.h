#pragma once

#include "core/db/RowTable.h"
#include "ui/AsideList.h"
#include "ui/ListedRows.h"

#include <QWidget>
#include <memory>

class DataGrid;
class OwedRead;
class QPushButton;
class QTabBar;
struct AppContext;

// The returns list "returnsFrm": the returns of one status, one tab each, priority returns in
// red; the way into the return record window (a double click, New Return) and, for an
// administrator, the place to delete a return nothing has acted on.
class ReturnsListWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReturnsListWindow(AppContext& ctx, QWidget* parent = nullptr);

    // Lists the returns of the selected tab again, forgetting any header sort: read on a connection
    // of their own while the window says that it reads and goes on; shown once read.
    void RefreshList();
    // Selects a tab ("Pending" 0, "Complete" 1) and lists its returns, as a click on it does.
    void selectTab(int index);
    // The return of a row in the return record window.
    void openRow(int row);
    // Whether the list is being read whole just now (on a connection of its own).
    bool reading() const { return m_listRead->reading(); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QTabBar* buildTabs();
    QWidget* buildButtonRow();
    void buildGrid();

    void deleteSelected();
    void sizeColumnsOnce();
    QString statusOfTab() const;
    void showRows(RowTable rows);
    // Reads the returns a notice named and puts them in place in the tab's rows (ui::ListedRows).
    Status placeReturns(const QList<qint64>& returnNos);

    AppContext& m_ctx;
    bool m_sized = false;
    std::unique_ptr<ui::ListedRows> m_listed;  // by the tab
    ui::AsideList<RowTable>* m_listRead = nullptr;
    QTabBar* m_tab;
    QPushButton* m_cbtDelete;
    DataGrid* m_grid;
    OwedRead* m_owed = nullptr;
};
