#pragma once

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
struct AppContext;

// "Import Sage Contacts": lists the account names of the sales or the purchase ledger and imports
// the chosen account into the contacts. Each entry carries its account reference, so two accounts
// of one name are two different entries.
class SageContactsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SageContactsWindow(AppContext& ctx, QWidget* parent = nullptr);

    // "Customer" while the sales ledger is listed, "Supplier" for the purchase ledger, "" before.
    QString ledgerType() const { return m_ledgerType; }

public slots:
    void switchLedger();
    void importChosen();

private:
    QWidget* buildList();
    QWidget* buildButtons();

    AppContext& m_ctx;
    QString m_ledgerType;
    QLabel* m_label;
    QListWidget* m_list;
    QPushButton* m_switch;
};
