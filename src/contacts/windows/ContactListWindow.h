#pragma once

#include <QString>
#include <QWidget>

class DataGrid;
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

public slots:
    // Lists the contacts of the kind again, by the filter's text.
    void RefreshList();
    // Fills the filter's list with the cached names of the kind, keeping what is typed in it.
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
    void closeWindow();

    AppContext& m_ctx;
    bool m_placed = false;
    QString m_contactType;
    QComboBox* m_cboCustomer;
    QPushButton* m_kindCbt;
    DataGrid* m_grid;
};
