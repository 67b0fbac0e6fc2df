#pragma once

#include <QWidget>

class QListWidget;
class QPushButton;
struct AppContext;

// "Export Contacts": the customers' account numbers split between an Exclude list and an Export
// list; Generate writes the excluded numbers to excludes.ini and a customer record for each
// exported account to a file the user names. The Exclude list starts with every customer's
// account number.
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
    void move(QListWidget* from, QListWidget* to, bool reselect);

    AppContext& m_ctx;
    QListWidget* m_keep;
    QListWidget* m_out;
    QPushButton* m_cbtOut;
    QPushButton* m_cbtIn;
};
