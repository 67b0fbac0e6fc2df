#pragma once

#include "core/db/RowTable.h"
#include "ui/AsideList.h"
#include "ui/ListedRows.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class DataGrid;
class OwedRead;
class QComboBox;
class QLayout;
class QPushButton;
struct AppContext;

// The contact list "ContactsFrm": the contacts of one kind, filtered by the beginning of their
// name; a double-click opens the contact card on a contact, New a new card of the kind. The
// customers' list leads to the prospects (would-be customers) and back.
class ContactListWindow : public QWidget {
    Q_OBJECT
    // The kind listed ("Customer", "Supplier", "Prospect"); the caption shows it.
    Q_PROPERTY(QString contactType READ contactType WRITE setContactType)
public:
    explicit ContactListWindow(AppContext& ctx, QWidget* parent = nullptr);

    QString contactType() const { return m_contactType; }
    // The kind listed; the list carries the right of its kind's list (contacts::rightOfKind), so
    // the list of customers follows the Customers right and the list of suppliers the Suppliers.
    void setContactType(const QString& type);

    // Whether the list is being read whole just now (on a connection of its own).
    bool reading() const { return m_read->reading(); }
    // Fills the filter's list once the kept contacts are in (at once when they are), saying
    // meanwhile that they are being read.
    void offerNames();

public slots:
    // Lists the contacts of the kind again, by the filter's text.
    void RefreshList();
    // The filter's list offers the kept names of the kind, keeping what is typed in it.
    void PopContactCombo();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLayout* buildBar();
    DataGrid* buildGrid();
    void openContact(int row);
    void newContact();
    void switchKind();
    // After a contact of the kind was saved or deleted on this workstation: the filter is emptied
    // and the whole kind listed again.
    void showWholeKind();
    // The list read again by the filter it was last read by: on a connection of its own, while
    // the window says that it reads and goes on; shown once read.
    void listAgain();
    void showRows(RowTable rows);
    // Reads the rows of the accounts a notice named, as the list's filter finds them, and puts
    // them in place in the list's rows (ui::ListedRows).
    Status placeAccounts(const QStringList& accounts);
    void closeWindow();

    AppContext& m_ctx;
    bool m_placed = false;
    QString m_contactType;
    QString m_listedFilter;  // the filter's text the list was last read by
    OwedRead* m_owed;
    ui::AsideList<RowTable>* m_read = nullptr;
    std::unique_ptr<ui::ListedRowsOf<RowTable, QString>> m_listed;  // by the kind and the filter
    QComboBox* m_cboCustomer;
    QPushButton* m_kindCbt;
    DataGrid* m_grid;
};
