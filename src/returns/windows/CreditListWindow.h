#pragma once

#include <QWidget>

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
    // Lists the notes of the selected tab again.
    void refreshList();
    // The note of a row in the credit note window.
    void openRow(int row);

protected:
    void showEvent(QShowEvent* e) override;

private:
    QTabBar* buildTabs();
    QWidget* buildButtons();
    void buildGrid();
    void sizeColumnsOnce();
    QString statusOfTab() const;
    // Notes another workstation wrote: only their rows are read and put in place in the tab.
    void followNotes(const QList<qint64>& creditNos);

    AppContext& m_ctx;
    bool m_sized = false;
    QTabBar* m_tab;
    DataGrid* m_grid;
    OwedRead* m_owed = nullptr;
};
