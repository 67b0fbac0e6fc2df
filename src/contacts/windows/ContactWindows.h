#pragma once

#include <QString>
#include <functional>

struct AppContext;
class QWidget;

// The windows of the contacts, by the names the window registry knows them by.
inline const QString kContactListName = QStringLiteral("ContactsFrm");
inline const QString kContactCardName = QStringLiteral("contactDetailsFrm");

// Registers the contact list and the contact card.
void registerContactWindows(AppContext& ctx);

// Opens the contact list of one kind ("Customer", "Supplier", "Prospect"), closing a list of
// another kind first, with the cached contacts read again (contacts added on other workstations
// appear) and the whole kind listed. Nothing when the user may not open the list.
void openContactList(AppContext& ctx, const QString& contactType);

// What the contact card asks of windows of other subsystems. Until those windows are there, the
// card tells the user so.
struct ContactCrossings {
    // The invoice window on an invoice and its sales order (0 when the invoice was not found).
    std::function<void(QWidget* from, qint64 invoiceNo, qint64 salesOrderNo)> openInvoice;
    // A customer added from the sales order's New Customer button becomes the open order's customer.
    std::function<void(QWidget* from, const QString& accountNo)> customerForSalesOrder;
};
