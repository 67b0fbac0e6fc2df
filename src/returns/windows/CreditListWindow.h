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

// The credit note list "creditsFrm": the notes of one status, one tab each ("Pending",
// "Complete", "Uploaded"), by number; New starts a miscellaneous credit note, a double-click
// opens a note in the credit note window.
class CreditListWindow : public QWidget {
    Q_OBJECT
public:
    explicit CreditListWindow(AppContext& ctx, QWidget* parent = nullptr);

    // Selects a tab and lists its notes, as a click on it does.
    void selectTab(int index);
    // Lists the notes of the selected tab again: read on a connection of their own while the
    // window says that it reads and goes on; shown once read.
    void refreshList();
    // The note of a row in the credit note window.
    void openRow(int row);
    // Whether the list is being read whole just now (on a connection of its own).
    bool reading() const { return m_listRead->reading(); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QTabBar* buildTabs();
    QWidget* buildButtons();
    void buildGrid();
    void sizeColumnsOnce();
    QString statusOfTab() const;
    void showRows(RowTable rows);
    // Reads the notes a notice named and puts them in place in the tab's rows (ui::ListedRows).
    Status placeNotes(const QList<qint64>& creditNos);

    AppContext& m_ctx;
    bool m_sized = false;
    std::unique_ptr<ui::ListedRows> m_listed;  // by the tab
    ui::AsideList<RowTable>* m_listRead = nullptr;
    QTabBar* m_tab;
    DataGrid* m_grid;
    OwedRead* m_owed = nullptr;
};
