#pragma once

#include <QWidget>

class QListView;
class QPushButton;
struct AppContext;
namespace ui {
class SplitKeptNumbers;
}

// "Export Contacts": the customers' account numbers split between an Exclude list and an Export
// list; Generate writes the excluded numbers to excludes.ini and a customer record for each
// exported account to a file the user names. The Exclude list starts with every customer's
// account number; both lists are the kept customers' numbers split by the user's choice
// (ui::SplitKeptNumbers), so a customer another workstation adds, renumbers or deletes appears,
// moves or goes in the list it belongs to.
class ExportContactsWindow : public QWidget {
    Q_OBJECT
public:
    explicit ExportContactsWindow(AppContext& ctx, QWidget* parent = nullptr);

public slots:
    void moveOut();
    void moveIn();
    void generate();

private:
    QWidget* buildExcludeList();
    QWidget* buildMoveButtons();
    QWidget* buildExportList();
    QWidget* buildButtons();
    void fillExcludeList();
    // Moves the selected entry of one list to the other; with `reselect`, the last entry of
    // `from` is selected afterwards.
    void move(QListView* from, bool reselect);

    AppContext& m_ctx;
    ui::SplitKeptNumbers* m_split = nullptr;
    QListView* m_keep;
    QListView* m_out;
    QPushButton* m_cbtOut;
    QPushButton* m_cbtIn;
};
