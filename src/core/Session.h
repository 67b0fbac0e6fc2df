#pragma once

#include <QString>

// The rights bits of a user's rights value, one toolbar button each, highest first.
enum class Right : int {
    Customer = 2048,
    Supplier = 1024,
    Sales = 512,
    Invoices = 256,
    Purchases = 128,
    Stock = 64,
    BookingIn = 32,
    Returns = 16,
    Credits = 8,
    Reports = 4,
    ItemCheck = 2,
    Despatch = 1,
};

// The logged-in user. Set by the login, cleared by the logout.
struct Session {
    qint64 userId = 0;
    QString currentUser;   // the user name, as stored (upper case)
    QString userInitials;
    bool adminUser = false;
    int toolbarValue = 0;  // the rights value as stored
    int heldRights = 0;    // the rights bits the toolbar holds (decoded from toolbarValue)
    bool bookingInRight = false;
    bool salesRight = false;

    bool loggedIn() const { return !currentUser.isEmpty(); }
    bool holds(Right r) const { return (heldRights & int(r)) != 0; }
    // Whether the rules let the user do what the right gives: an administrator may, held or not.
    bool mayUse(Right r) const { return adminUser || holds(r); }
    void clear() { *this = Session{}; }
};

// Stock being taken for an open sales order.
struct SalesPickContext {
    bool singleItemMode = false;
    qint64 currentSONum = 0;
};
