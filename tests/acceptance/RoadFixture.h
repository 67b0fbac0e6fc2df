#pragma once

// The steps the business roads share, each done through the program's windows as an office does
// it: the first day's settings, contacts, purchase orders, goods booked in, an order taken from
// the stock windows and its despatch.
#include "ProgramFixture.h"
#include "core/Session.h"

#include <QStringList>
#include <QVector>

#include <optional>

class DataGrid;
class ReturnDetailsWindow;

class RoadFixture : public ProgramFixture {
protected:
    // The financial settings and the product lists an office enters on its first day: tax codes
    // 0 and 20 % (T1 the default), payment types Account and Credit Card with a 2 % surcharge,
    // the card VISA, the currency GBP, the terms 30 Days, the categories LAPTOP, CABLES and
    // BUNDLE, grade A and condition GOOD.
    void enterSettings();
    // A contact entered on a new card from the list of its kind ("Supplier", "Customer").
    void newContact(const QString& kind, const QString& name, const QString& number);

    // The document the invoice window's Email writes (into a folder of the test's own, declining
    // to open it); empty, with the messages the user saw as the failure, when none was written.
    QByteArray emailedInvoice(QWidget* invoiceWindow) { return emailed(invoiceWindow, "cbtEmail"); }
    // The same of another window's e-mail button (the purchase order's cmdEmail).
    QByteArray emailed(QWidget* w, const char* button);

    struct PoLine {
        const char* category;
        const char* manufacturer;
        const char* model;
        const char* spec;
        const char* quantity;
        const char* price;
    };
    // A purchase order of the one supplier raised in the purchase-order windows; its number.
    qint64 raisePurchaseOrder(const QVector<PoLine>& lines);

    // One barcoded E6410 of the purchase order booked in on the book-in window at 249.99.
    void bookInUnit(qint64 po, const QString& serial, const QString& barcode);
    // The book-in window from the Booking In menu, filled for such a unit up to its Finish
    // (nullptr when it did not open).
    QWidget* bookInWindowFor(qint64 po, const QString& serial);
    // The same on the book-in window `w`, however it was opened.
    void bookInUnitOn(QWidget* w, qint64 po, const QString& serial, const QString& barcode);
    // The book-in window `w` filled for such a unit up to its Finish.
    void fillBookIn(QWidget* w, qint64 po, const QString& serial);
    // A new multi-item line from the purchase order's cables, on the stock-line window, at 9.99.
    void bookInMultiItemLine(qint64 po);
    // A direct line ACME `model` of the cables, supplied straight from a supplier, at `price`.
    void bookInDirectLine(const QString& model = QStringLiteral("LEAD"), const QString& price = QStringLiteral("3.00"));

    // A bundle DESK SET at 20.00 of one cable of the line `cables`, made by the administrator.
    struct Bundle {
        qint64 bundleNo = 0;
        qint64 batchCode = 0;  // its head's line
    };
    Bundle makeCableSet(qint64 cables);

    // Opens a grid's row as the user does: a click, then a double-click on it.
    static void doubleClickRow(DataGrid* g, int column, const QString& value);
    static void doubleClickRowAt(DataGrid* g, int row);
    // The stock window's tab of a category chosen, as a click on it does.
    static void showCategory(QWidget* stock, const QString& category);

    // ---- users and their rights
    // A user the administrator adds (initials the name's first two letters, password Start123),
    // logged in in the administrator's place through the login window.
    void logInAs(const QString& name, int held, bool admin = false);
    // The administrator on another workstation gives the user `held` rights and the mark as
    // `admin`, or with nullopt deletes the user.
    void changeUserElsewhere(const QString& name, std::optional<int> held, bool admin = false);
    // The same giving `name` the rights `held`, once this workstation has heard it.
    void rightsElsewhere(const QString& name, int held);
    // Every row of the tables the windows' rules write, as stored now.
    QString writtenRows();
    // The stock window of a category, opened from the main window's Stock menu.
    QWidget* stockWindowFromTheMenu(const QString& category);

    // A new order on the sales order window for the first customer; the window (nullptr when it
    // did not open). Its number is in txtSalesOrderNo.
    QWidget* newOrder();
    // The stock window opened by the order's Add Item.
    QWidget* addItem(QWidget* order);
    // An entry of the order's New Item popup ("Single Barcoded Item", "Bundle", ...) chosen.
    static void newItem(QWidget* order, const QString& entry);
    // Every unit of a single-unit line picked from its unit list; how many it listed.
    int pickAllUnits(QWidget* stock, const QString& category, qint64 line);
    // The unit list of a LAPTOP line opened from the stock window, and one unit of it picked
    // (selected by a click and added by the list's Add to Sales Order); the list.
    QWidget* pickUnit(QWidget* stock, qint64 line, const QString& barcode);
    // The row of `barcode` in a unit list, selected by a click; -1 when it is not listed.
    static int selectUnit(QWidget* unitList, const QString& barcode);
    // A quantity of a multi-item or direct line added from its line's window.
    void pickQuantity(QWidget* stock, const QString& category, qint64 line, const QString& quantity);
    // The stock windows closed once the order is picked.
    void closeStockWindows();
    // Paid by VISA card.
    void payByCard(QWidget* order);

    // The order taken: the customer, every laptop of its line, `cableQuantity` cables, paid by
    // card. Its number.
    qint64 takeOrder(qint64 laptops, qint64 cables, const QString& cableQuantity = QStringLiteral("5"));

    // A new return record, opened from the returns list (nullptr when it did not open).
    ReturnDetailsWindow* newReturn();
    // A unit scanned onto the open return record, with its fault.
    void scanOntoReturn(QWidget* record, const QString& barcode, const QString& fault);
    // The open return record's Credit pressed with no carriage and the note printed: the number
    // of the credit note made for return `returnNo`, 0 when none was.
    qint64 creditWithoutCarriage(QWidget* record, qint64 returnNo);
    // The returned unit opened from the return record's list by a double-click.
    QWidget* openReturnedUnit(QWidget* record, const QString& barcode);
    // The credit list's note of the tab, opened by a double-click.
    QWidget* openCreditNote(int tab, qint64 creditNo);
    // The credit note's popup entry, chosen on the note's only item.
    static void creditStockAction(QWidget* note, const char* entryName);

    // A despatch opened from the despatch list (which claims it): of a sales order, or by its own
    // number.
    QWidget* openDespatchOf(qint64 order);
    QWidget* openDespatch(qint64 despatchNo);
    // The codes scanned in the scanning dialog, the quantities of multi-item lines answered.
    static void scanInDialog(QWidget* items, const QStringList& codes);
    // The barcode of the order's multi-item line as the despatch items list shows it.
    static QString multiItemCode(QWidget* items, const QString& unitPrefix);

    // The whole first part of a business's life: settings, supplier PARTS, customer OBRIEN, a
    // purchase order of `laptops` E6410 and 25 cables, each laptop booked in as LAP-000n, the
    // cables as a multi-item line. The two line codes.
    struct Stocked {
        qint64 po = 0;
        qint64 laptops = 0;
        qint64 cables = 0;
    };
    Stocked stockUp(int laptops);
    // The open despatch's units scanned (LAP-0001 to the number of laptops, five cables of the
    // multi-item line) and the despatch completed, whole, as PARCEL 1.
    void despatchEverything(QWidget* items, int laptops);
    // A miscellaneous credit for the customer entered on the credit list's New; its number, 0 when
    // none was made.
    qint64 enterMiscellaneousCredit(const QString& amount, const QString& description);
    // Stocked, sold (every laptop and five cables), despatched whole and invoiced. The order.
    struct Sold {
        Stocked stock;
        qint64 order = 0;
        qint64 invoice = 0;
    };
    Sold sellEverything(int laptops);

private:
    Session m_administrator;  // who logged in first, who adds the users and changes them
};
