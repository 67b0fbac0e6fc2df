// A user holding every right and no administrator mark has a window open that a road opened: a
// guarded list, another window, the toolbar's popup. An administrator on another workstation takes
// away the right of that road, or deletes the user. Once the notice is heard here the window is
// disabled, as the invoice window is when the Invoices right goes, and every rule behind its buttons,
// called as the window calls it, refuses with nothing written. The card of the sales order's New
// Customer is the Sales right's: a Sales user saves a customer on it, and is refused once the Sales
// right is gone. The bundle window is the right's of whichever road opened it: the sales order's New
// Item, the Booking In menu or the stock window's bundle row.
#include "RoadFixture.h"

#include "contacts/rules/ContactFields.h"
#include "contacts/rules/Contacts.h"
#include "contacts/windows/ContactWindows.h"
#include "fulfilment/rules/DespatchClaim.h"
#include "fulfilment/rules/DespatchItems.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "goodsin/rules/BookIn.h"
#include "goodsin/rules/Bundles.h"
#include "goodsin/rules/StockLineActions.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "purchasing/rules/PoLines.h"
#include "purchasing/rules/PurchaseOrder.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "returns/rules/Credits.h"
#include "returns/windows/ReturnWindows.h"
#include "sales/rules/SalesOrders.h"
#include "sales/windows/SalesWindows.h"
#include "shell/windows/ShellWindows.h"
#include "stock/rules/UnitActions.h"
#include "stock/windows/StockWindows.h"
#include "support/RuleAnswer.h"
#include "support/KeptPictures.h"
#include "support/LocaleText.h"
#include "support/OtherWorkstation.h"
#include "ui/RowSetModel.h"

#include <QMenu>

#include <functional>
#include <ostream>
#include <vector>

namespace {

// 4095 is the twelve low bits set, and a right is taken away by subtraction. That clears exactly
// one bit as long as the user holds it.
constexpr int kEveryRight = 4095;
// The login, the change made elsewhere and the purchase order form share this one name, so the
// user who loses the right is the one working in the window.
const QString kUser = QStringLiteral("CLERK");

// How the road's right goes on the other workstation.
enum class Taken { TheRight, TheUser };

// RuleCall and Road name the fixture in their std::function signatures, and the fixture in turn
// takes Road as its parameter, so one of them must be declared ahead.
class RoadRightTakenAway;

// One rule behind the window's buttons, called as the window calls it, and what it answers once
// the road's right is gone.
struct RuleCall {
    // Printed beside a failed comparison, to tell which of a road's rules answered wrongly.
    const char* name;
    // Runs only after the right is gone and reads the fixture at that moment, so it sees the
    // order, bundle or despatch numbers filled in while the road was prepared and opened.
    std::function<QString(RoadRightTakenAway&)> call;
    // Compared for exact equality. Calls that hand answerOf a predicate expect kRefused; the
    // others expect the rule's own sentence. A refusal for another reason, such as a missing
    // field, therefore fails the test.
    QString refusal;
};

// One row of the table below. The rows are filled by position, so a new member belongs at the end
// with a default, as whileHeld has, or every row must change.
struct Road {
    // Becomes part of the test's name and of the kept picture's name, so it must be unique and
    // made of letters and digits.
    const char* name;
    // The value subtracted from held when the right is taken away; it must be the right that the
    // rules in this row are called with.
    Right right;               // the right of the road that opens the window
    // Must contain the road's right. Without it the subtraction in takeAwayElsewhere would borrow
    // from other bits and change rights the test never meant to touch.
    int held = kEveryRight;    // the rights of the user who works in it
    // What the administrator makes first (a credit note, a despatch), before the user logs in.
    std::function<void(RoadRightTakenAway&)> prepare;
    // The window, opened through its road by the user.
    std::function<QWidget*(RoadRightTakenAway&)> open;
    // Called in this order in one test, so rules that delete stand last: should one wrongly
    // succeed, those before it have still met the record they need.
    std::vector<RuleCall> rules;
    // What the user does in the window while the right is held; the window open again after it.
    std::function<QWidget*(RoadRightTakenAway&, QWidget*)> whileHeld = {};
};

// GoogleTest prints the parameter of a failing test through this operator; without it a Road would
// be shown as raw bytes.
std::ostream& operator<<(std::ostream& os, const Road& r) { return os << r.name; }

// The using declarations make the fixture's helpers public here, because the lambdas in the table
// of roads are not members and could not call them otherwise. The parameter pairs a road with the
// way its right goes, so each road is run for both ways.
class RoadRightTakenAway : public RoadFixture, public ::testing::WithParamInterface<std::tuple<Road, Taken>> {
public:
    using RoadFixture::addItem;
    using RoadFixture::click;
    using RoadFixture::ctx;
    using RoadFixture::db;
    using RoadFixture::doubleClickRow;
    using RoadFixture::menu;
    using RoadFixture::newOrder;
    using RoadFixture::number;
    using RoadFixture::openDespatch;
    using RoadFixture::showCategory;
    using RoadFixture::stockWindowFromTheMenu;
    using RoadFixture::text;
    using RoadFixture::toolbar;
    using RoadFixture::type;
    using RoadFixture::ui;
    using RoadFixture::windows;

    // Filled by SetUp for every road. The laptop and cable codes pick rows in the grids and the
    // purchase order number feeds the purchasing and booking-in rules.
    Stocked stock;
    // On the bundle roads and the sales order's stock-line road this is instead the user's own new
    // order, which the add-to-order rules are handed. It stays 0 on roads that need no order.
    qint64 order = 0;     // the sales order handed over to despatch
    qint64 despatch = 0;  // its despatch
    qint64 credit = 0;    // a pending credit note
    // Its batchCode finds the row in the stock window, while its bundleNo is what the add-to-order
    // rule takes; the two are not interchangeable.
    Bundle bundle;        // a bundle of one cable

    // The stock is made before any road's prepare step, which may already sell the laptops and
    // cables or build a bundle from them.
    void SetUp() override
    {
        RoadFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so it has to be asked
        // for here before stocking up on a broken start.
        if (HasFatalFailure())
            return;
        // Each road gets fresh stock, and the checks below stop the test early if either line was
        // not made, since 0 would match no row later.
        stock = stockUp(2);
        ASSERT_GT(stock.laptops, 0);
        ASSERT_GT(stock.cables, 0);
    }

    // Goes through the sales order's own buttons, so the despatch is one that the program made and
    // not rows written by the test.
    void prepareDespatch()
    {
        // Leaves the sales order window open, which is why it can be looked up by name just below.
        order = takeOrder(stock.laptops, stock.cables);
        QWidget* sales = windows().find(kSalesOrderName);
        ASSERT_NE(sales, nullptr);
        // The order is saved first and only then handed to despatch, the order in which a user
        // would press the buttons.
        click(sales, "cbtSave");
        click(sales, "cbtDespatch");
        // The administrator's windows are closed before the user logs in, so a later find by name
        // cannot return one of them.
        windows().unloadAll();
        // The despatch is found through the sales order it came from. Only a pending one counts,
        // and the check below fails if there is none.
        despatch = number("SELECT Despatch_No FROM despatch WHERE Sales_Order_No = ? AND Status = 'Pending'", {order});
        ASSERT_GT(despatch, 0);
    }

    // Uses the cable line from SetUp, so it cannot run before the stock is there.
    void prepareBundle() { bundle = makeCableSet(stock.cables); }

    void prepareCredit()
    {
        credit = enterMiscellaneousCredit(QStringLiteral("25"), QStringLiteral("GOODWILL"));
        // Closes the administrator's windows even when no credit note came back; the number is
        // checked afterwards.
        windows().unloadAll();
        ASSERT_GT(credit, 0);
    }

    // Called after prepare, so whatever the administrator made exists before the user's session
    // begins.
    void logInAsTheUser(int held) { logInAs(kUser, held); }

    // The administrator on the other workstation takes the road's right away, or deletes the user.
    void takeAwayElsewhere(Taken taken, Right right, int held)
    {
        // An empty optional stands for deleting the user. Otherwise the new rights are what is
        // left: from 4095 one bit goes, while the New Customer road holds just the Sales right, so
        // subtracting it leaves 0, a user who exists with no rights at all.
        changeUserElsewhere(kUser, taken == Taken::TheUser ? std::nullopt : std::optional<int>(held - int(right)));
    }

    // ---- the roads' steps

    QWidget* stockLineFrom(QWidget* stockWindow)
    {
        // A stock window that did not open is passed on as null, and the test's own check on the
        // opened window reports it.
        if (!stockWindow)
            return nullptr;
        // The grid has to show the cables before the row can be looked for.
        showCategory(stockWindow, QStringLiteral("CABLES"));
        // The row is picked by the line's code in column 0 and not by its position, so other lines
        // in the category do not matter.
        doubleClickRow(child<DataGrid>(stockWindow, "batchGrid"), 0, QString::number(stock.cables));
        return windows().find(kStockLineWindowName);
    }
    // The kind is the toolbar entry to press, and it decides whether the list, and so the card,
    // follows the Customers or the Suppliers right.
    QWidget* contactCard(const char* kind, const char* account)
    {
        toolbar(QLatin1String(kind));
        QWidget* list = windows().find(kContactListName);
        // EXPECT is used because GoogleTest's ASSERT macros can only return from void functions;
        // the null check after it does the leaving.
        EXPECT_NE(list, nullptr);
        if (!list)
            return nullptr;
        doubleClickRow(child<DataGrid>(list, "contactsGrd"), 0, QLatin1String(account));
        return windows().find(kContactCardName);
    }
    // The user's new order, whose number the rules of a window beside it are handed.
    void orderOfTheUser() { order = text(newOrder(), "txtSalesOrderNo").toLongLong(); }
    // The bundle window of the sales order's New Item.
    QWidget* bundleWindowOfNewItem()
    {
        QWidget* sales = newOrder();
        if (!sales)
            return nullptr;
        // The number is read while the sales order is at hand, because the rule behind the bundle
        // window is handed it later.
        order = text(sales, "txtSalesOrderNo").toLongLong();
        newItem(sales, QStringLiteral("Bundle"));
        return windows().find(kBundleWindowName);
    }
    // The bundle window of the stock window's bundle row.
    QWidget* bundleWindowFrom(QWidget* stockWindow)
    {
        if (!stockWindow)
            return nullptr;
        showCategory(stockWindow, QStringLiteral("BUNDLE"));
        // The row is known by the bundle's batch code; its bundle number would not find it in this
        // column.
        doubleClickRow(child<DataGrid>(stockWindow, "batchGrid"), 0, QString::number(bundle.batchCode));
        return windows().find(kBundleWindowName);
    }

    // The New Customer of the sales order open in the window, or of a new order.
    QWidget* newCustomerCard()
    {
        // Called twice on the New Customer road: to open the road, and again after the first
        // customer is saved. The second call goes back to the sales order if it is still open and
        // does not start another.
        QWidget* sales = windows().find(kSalesOrderName);
        if (!sales)
            sales = newOrder();
        EXPECT_NE(sales, nullptr);
        if (!sales)
            return nullptr;
        click(sales, "cbtNewCust");
        return windows().find(kContactCardName);
    }

    // ---- what the rules are handed, as the windows hand it

    qint64 unitId(const char* barcode)
    {
        // The rules take a unit's id, while the tests know units by their barcodes.
        return number("SELECT id FROM stock_items WHERE Barcode_No = ?", {QLatin1String(barcode)});
    }
    // The lowest id makes the choice the same on every call when an order has several lines. It is
    // looked up anew each time, so it follows what is in the database.
    qint64 poLine() { return number("SELECT MIN(id) FROM purchase_order_items WHERE PO_No = ?", {stock.po}); }
    contacts::ContactRecord contact(const QString& key)
    {
        // The result has two layers: the load itself may fail, or it may succeed and find no
        // contact. Both count as a failure here.
        auto c = contacts::loadContact(db(), key);
        EXPECT_TRUE(c.ok() && c->has_value()) << key.toStdString();
        // An empty record lets the caller go on without dereferencing nothing; the test has
        // already been marked as failed above.
        return c && *c ? **c : contacts::ContactRecord{};
    }
    // A card filled in well enough to be handed to the rules; callers change single fields on it
    // to make the edit they want.
    static contacts::CardInput card(const char* type, const char* account, const char* name)
    {
        contacts::CardInput c;
        c.type = QLatin1String(type);
        c.accountNo = QLatin1String(account);
        c.accountName = QLatin1String(name);
        c.town = QStringLiteral("HULL");
        c.lastPayment = QStringLiteral("01/01/1900");
        return c;
    }
    // A complete entry for a model other than the one the sales order road adds, so that what
    // stands between it and being saved is the right.
    static goodsin::NewLineEntry newLine()
    {
        goodsin::NewLineEntry e;
        e.model = QStringLiteral("H3");
        e.manufacturer = QStringLiteral("BELKIN");
        e.specification = QStringLiteral("3M HDMI");
        e.category = QStringLiteral("CABLES");
        e.categoryChosen = true;
        e.quantity = QStringLiteral("4");
        e.location = QStringLiteral("BIN 5");
        e.direct = true;
        return e;
    }
    // The barcode and serial number differ from those of the units the other rules look up,
    // LAP-0001 and LAP-0002, and the purchase order is the stocked one.
    static goodsin::BookInEntry bookInEntry(qint64 po)
    {
        goodsin::BookInEntry e;
        e.category = QStringLiteral("LAPTOP");
        e.manufacturer = QStringLiteral("DELL");
        e.model = QStringLiteral("E6410");
        e.specification = QStringLiteral("I5 8GB");
        e.sell = QStringLiteral("249.99");
        e.poNo = QString::number(po);
        e.serialNo = QStringLiteral("SN-2001");
        e.location = QStringLiteral("SHELF 2");
        e.grade = QStringLiteral("A");
        e.condition = QStringLiteral("GOOD");
        e.barcode = QStringLiteral("LAP-0099");
        return e;
    }
    purchasing::OrderForm poForm() const
    {
        purchasing::OrderForm f;
        // These two dates follow the real clock, unlike kNow, so the delivery date always lies
        // nine days ahead of the day the test runs.
        f.poDate = QDateTime::currentDateTime();
        f.deliveryDate = QDate::currentDate().addDays(9);
        f.supplierNo = QStringLiteral("PARTS");
        f.paymentType = QStringLiteral("Account");
        f.currency = QStringLiteral("GBP");
        // When the user has been deleted, this still names them; the rule must refuse all the
        // same.
        f.orderedBy = kUser;
        // Assigned from right to left, so both tax codes receive T1.
        f.taxCode = f.carrTaxCode = QStringLiteral("T1");
        f.salesRatePercent = f.carriageRatePercent = 20;
        // Text that a save let through by mistake would write, and the comparison of rows at the
        // end would then show.
        f.notes = QStringLiteral("CHANGED");
        return f;
    }
    static purchasing::LineForm poLineForm()
    {
        // Filled by position, with the second and third members left empty. The price has a
        // decimal point because the callers check the form with the C locale, whatever the locale
        // of the machine.
        return {QStringLiteral("CABLES"), {}, {}, QStringLiteral("BELKIN"), QStringLiteral("H4"), QStringLiteral("4M"),
                QStringLiteral("3"), QStringLiteral("2.00")};
    }
};

// The rules take the time as an argument, so a fixed moment keeps these calls the same on every
// run.
const QDateTime kNow = QDateTime(QDate(2026, 3, 2), QTime(9, 0));

// The rules of the stock-line window, each with the right of the window's road.
std::vector<RuleCall> stockLineRules(Right road, const QString& rightName)
{
    // The right's name as the user reads it is passed beside the enum value, since the two differ:
    // Right::BookingIn reads "Booking In".
    const QString changeALine = QStringLiteral("Only a user with the %1 right can change a stock line.").arg(rightName);
    return {
        {"SaveNewLine",
         [road](RoadRightTakenAway& f) {
             // This rule answers with an optional code, and an empty one is how it says no.
             return answerOf<std::optional<qint64>>(goodsin::saveNewLine(f.db(), f.ctx().session, road, f.newLine()),
                                                    [](const auto& code) { return !code; });
         },
         kRefused},
        {"AddToStock",
         [road](RoadRightTakenAway& f) {
             // Asks for five more on the stocked cable line, whichever line the window itself
             // shows.
             return answerOf<goodsin::LineChange>(
                 goodsin::addToStock(f.db(), f.ctx().session, road, f.stock.cables, 5),
                 [](const auto& c) { return c == goodsin::LineChange::NotPermitted; });
         },
         kRefused},
        {"UpdateLine",
         [road](RoadRightTakenAway& f) {
             // Reading the line takes no session, so it can still be loaded after the right is
             // gone; the update is then handed the line as a window would have shown it.
             auto loaded = stock::loadLine(f.db(), f.stock.cables);
             if (!loaded || !*loaded)
                 return QStringLiteral("no line");
             stock::LineRecord shown = **loaded;
             goodsin::LineEdit e;
             e.specification = QStringLiteral("2M HDMI");
             e.location = QStringLiteral("BIN 9");
             // The edit names Location as its changed field, as a window would after the user
             // typed in that box.
             e.changed = QSet<QString>{QStringLiteral("Location")};
             return answerOf<goodsin::LineChange>(
                 goodsin::updateLine(f.db(), f.ctx().session, road, f.stock.cables, e, shown),
                 [](const auto& c) { return c == goodsin::LineChange::NotPermitted; });
         },
         kRefused},
        {"StoreLineTemplate",
         [road](RoadRightTakenAway& f) {
             // Refused with a sentence of its own, which names the right of the road, and so it is
             // compared without a predicate.
             return answerOf(goodsin::storeLineTemplate(f.db(), f.ctx().session, road, f.stock.cables,
                                                        QStringLiteral("SHELF LABEL")));
         },
         changeALine},
    };
}

// The lambdas keep the two char pointers, not copies of the text, and outlive this call inside the
// table of roads. Pass string literals only.
std::vector<RuleCall> contactRules(Right road, const char* type, const char* account, const QString& rightName)
{
    // The order counts: the customer list's road takes just the element at index 1, AddContact.
    // Putting a rule before it would silently test another one.
    return {
        {"UpdateContact",
         [=](RoadRightTakenAway& f) {
             // The stored contact is fetched by a key made of account and type together, and is
             // handed to the rule as the state the card was opened with.
             const contacts::ContactRecord loaded =
                 f.contact(contacts::idref(QLatin1String(account), QLatin1String(type)));
             contacts::CardInput c = RoadRightTakenAway::card(type, account, "RENAMED");
             // Name and last payment are put back from the stored contact, so the new credit limit
             // is the edit that stands out.
             c.accountName = loaded.text(QStringLiteral("Account_Name"));
             c.creditLimit = QStringLiteral("99999");
             c.lastPayment = loaded.text(QStringLiteral("Last_Payment"));
             return answerOf(contacts::updateContact(f.db(), f.ctx().session, road, c, loaded, {}));
         },
         QStringLiteral("Only a user with the %1 right can change a contact.").arg(rightName)},
        {"AddContact",
         [=](RoadRightTakenAway& f) {
             // An account number that no road has stocked or saved, so a clash with an existing
             // contact cannot be the reason for the answer.
             return answerOf(contacts::addContact(f.db(), f.ctx().session, road,
                                                  RoadRightTakenAway::card(type, "NEWONE", "NEW ONE LTD")));
         },
         QStringLiteral("Only a user with the %1 right can add a contact.").arg(rightName)},
        {"DeleteContact",
         [=](RoadRightTakenAway& f) {
             return answerOf(contacts::deleteContact(f.db(), f.ctx().session, road, QLatin1String(account),
                                                     QLatin1String(type)));
         },
         QStringLiteral("Only a user with the %1 right can delete a contact.").arg(rightName)},
    };
}

// Add to Order of the bundle window, with the right of the window's road.
RuleCall bundleToOrder(Right road, const QString& rightName)
{
    // One maker for three roads: the rule and its arguments are the same, and only the right and
    // its name in the refusal differ.
    return {"AddBundleToOrder",
            [road](RoadRightTakenAway& f) {
                // Both numbers are read when the rule is called; the bundle comes from prepare and
                // the order from opening the road.
                return answerOf(goodsin::addBundleToOrder(f.db(), f.ctx().session, road, f.bundle.bundleNo, f.order, kNow));
            },
            QStringLiteral("Only a user with the %1 right can add a bundle to an order.").arg(rightName)};
}

// These sentences must stand above the table of roads. Objects in one source file are constructed
// from top to bottom, and the table copies them while it is being built.
const QString kPurchaseOrders = QStringLiteral("Only a user with the Purchases right can change a purchase order.");
const QString kCredits = QStringLiteral("Only a user with the Credits right can change a credit note.");
const QString kDespatches = QStringLiteral("Only a user with the Despatch right can change a despatch.");

// The table is built before main runs, so its initialisers may only make texts and lambdas.
// Anything that touches a window, the database or the locale belongs inside a lambda body, which
// runs during the test.
const Road kRoads[] = {
    {"BookInWindowFromTheBookingInMenu", Right::BookingIn, kEveryRight, {},
     [](RoadRightTakenAway& f) {
         f.menu("mnuSingleItem");
         return f.windows().find(kBookInWindowName);
     },
     {{"BookInUnit",
       [](RoadRightTakenAway& f) {
           // The order number comes from the fixture, so the entry is made at call time and not
           // with the table.
           const goodsin::BookInEntry entry = RoadRightTakenAway::bookInEntry(f.stock.po);
           return answerOf(goodsin::bookInUnit(f.db(), f.ctx().session, Right::BookingIn, entry, 0, kNow,
                                               stock::recountLine));
       },
       QStringLiteral("Only a user with the Booking In right can book stock in.")},
      {"DrawBarcodeNumber",
       [](RoadRightTakenAway& f) {
           // Drawing a number would use one up, so it is refused like the booking itself and with
           // the same sentence.
           return answerOf(goodsin::drawBarcodeNumber(f.db(), f.ctx().session, Right::BookingIn));
       },
       QStringLiteral("Only a user with the Booking In right can book stock in.")}}},
    {"StockLineWindowFromTheBookingInMenu", Right::BookingIn, kEveryRight, {},
     [](RoadRightTakenAway& f) {
         f.menu("mnuMultiItems");
         return f.windows().find(kStockLineWindowName);
     },
     stockLineRules(Right::BookingIn, QStringLiteral("Booking In"))},
    {"StockLineWindowFromTheStockMenu", Right::Stock, kEveryRight, {},
     [](RoadRightTakenAway& f) { return f.stockLineFrom(f.stockWindowFromTheMenu(QStringLiteral("CABLES"))); },
     stockLineRules(Right::Stock, QStringLiteral("Stock"))},
    {"StockLineWindowFromTheSalesOrder", Right::Sales, kEveryRight, {},
     [](RoadRightTakenAway& f) {
         QWidget* sales = f.newOrder();
         // Read before the stock window opens on top; AddLineToOrder is handed it once the right
         // is gone.
         f.order = f.text(sales, "txtSalesOrderNo").toLongLong();
         return f.stockLineFrom(f.addItem(sales));
     },
     [] {
         // An extra rule cannot be appended inside a braced initialiser, so this lambda is called
         // on the spot and returns the finished list.
         std::vector<RuleCall> rules = stockLineRules(Right::Sales, QStringLiteral("Sales"));
         rules.push_back({"AddLineToOrder",
                          [](RoadRightTakenAway& f) {
                              goodsin::OrderLineEntry e;
                              e.category = QStringLiteral("CABLES");
                              e.manufacturer = QStringLiteral("BELKIN");
                              e.model = QStringLiteral("H2");
                              e.sell = inLocale("9.99");  // as the window's box shows it
                              return answerOf(goodsin::addLineToOrder(f.db(), f.ctx().session, Right::Sales,
                                                                      f.stock.cables, e, 2, f.order, kNow));
                          },
                          QStringLiteral("Only a user with the Sales right can add stock to an order.")});
         return rules;
     }()},
    {"UnitCardFromTheStockMenu", Right::Stock, kEveryRight, {},
     [](RoadRightTakenAway& f) -> QWidget* {
         // The return type is spelled out above because the body returns both nullptr and a
         // QWidget*, from which none could be deduced.
         QWidget* stockWindow = f.stockWindowFromTheMenu(QStringLiteral("LAPTOP"));
         if (!stockWindow)
             return nullptr;
         f.showCategory(stockWindow, QStringLiteral("LAPTOP"));
         // Two steps lead to the card: the line's row opens the list of units, and a unit's row in
         // that list opens the card.
         f.doubleClickRow(child<DataGrid>(stockWindow, "batchGrid"), 0, QString::number(f.stock.laptops));
         QWidget* list = f.windows().find(kUnitListName);
         if (!list)
             return nullptr;
         DataGrid* units = child<DataGrid>(list, "ItemListGrd");
         // The column is looked up by name, so the row is still found when the list's columns are
         // rearranged.
         f.doubleClickRow(units, units->rows()->columnIndex(QStringLiteral("Barcode_No")), QStringLiteral("LAP-0001"));
         return f.windows().find(kUnitCardName);
     },
     {{"UpdateUnit",
       [](RoadRightTakenAway& f) {
           // Filled like the stocked laptop, with the new location as the marked change.
           stock::UnitEdit e;
           e.manufacturer = QStringLiteral("DELL");
           e.modelName = QStringLiteral("E6410");
           e.specification = QStringLiteral("I5 8GB");
           e.location = QStringLiteral("SHELF 9");
           e.grade = QStringLiteral("A");
           e.condition = QStringLiteral("GOOD");
           e.changed = QSet<QString>{QStringLiteral("Location")};
           return answerOf<stock::UnitChangeResult>(
               stock::updateUnit(f.db(), f.ctx().session, Right::Stock, f.unitId("LAP-0001"), e, false,
                                 stock::recountLine, sales::storeTotalsAsPriced),
               [](const auto& r) { return r.outcome == stock::UnitChange::NotPermitted; });
       },
       kRefused}}},
    {"BundleWindowFromTheSalesOrdersNewItem", Right::Sales, kEveryRight, [](RoadRightTakenAway& f) { f.prepareBundle(); },
     [](RoadRightTakenAway& f) { return f.bundleWindowOfNewItem(); }, {bundleToOrder(Right::Sales, QStringLiteral("Sales"))}},
    {"BundleWindowFromTheBookingInMenu", Right::BookingIn, kEveryRight, [](RoadRightTakenAway& f) { f.prepareBundle(); },
     [](RoadRightTakenAway& f) {
         // The Booking In menu opens the window without a sales order, so one is made first to
         // give the rule an order to add to.
         f.orderOfTheUser();
         f.menu("mnuBundle");
         return f.windows().find(kBundleWindowName);
     },
     {bundleToOrder(Right::BookingIn, QStringLiteral("Booking In"))}},
    {"BundleWindowFromTheStockMenu", Right::Stock, kEveryRight, [](RoadRightTakenAway& f) { f.prepareBundle(); },
     [](RoadRightTakenAway& f) {
         // The order comes first here too, as the stock window's road brings none of its own.
         f.orderOfTheUser();
         return f.bundleWindowFrom(f.stockWindowFromTheMenu(QStringLiteral("BUNDLE")));
     },
     {bundleToOrder(Right::Stock, QStringLiteral("Stock"))}},
    {"ContactCardFromTheCustomers", Right::Customer, kEveryRight, {},
     [](RoadRightTakenAway& f) { return f.contactCard("Customer", "OBRIEN"); },
     contactRules(Right::Customer, "Customer", "OBRIEN", QStringLiteral("Customers"))},
    // The list of customers follows the Customers right, whatever the Suppliers right says: its New
    // and its double-click open a card of the Customers right.
    {"CustomerListFromTheToolbar", Right::Customer, kEveryRight, {},
     [](RoadRightTakenAway& f) {
         f.toolbar(QStringLiteral("Customer"));
         return f.windows().find(kContactListName);
     },
     {contactRules(Right::Customer, "Customer", "OBRIEN", QStringLiteral("Customers"))[1]}},
    {"ContactCardFromTheSuppliers", Right::Supplier, kEveryRight, {},
     [](RoadRightTakenAway& f) { return f.contactCard("Supplier", "PARTS"); },
     contactRules(Right::Supplier, "Supplier", "PARTS", QStringLiteral("Suppliers"))},
    {"NewCustomerCardOfTheSalesOrder", Right::Sales, int(Right::Sales), {},
     [](RoadRightTakenAway& f) { return f.newCustomerCard(); },
     {{"AddContact",
       [](RoadRightTakenAway& f) {
           // Another account than FRESH, which whileHeld has already saved by now, so the refusal
           // cannot be about a duplicate.
           return answerOf(contacts::addContact(f.db(), f.ctx().session, Right::Sales,
                                                RoadRightTakenAway::card("Customer", "LATER", "LATER LTD")));
       },
       QStringLiteral("Only a user with the Sales right can add a contact.")}},
     // A Sales user saves the new customer on the card; the button gives a new card.
     [](RoadRightTakenAway& f, QWidget* card) {
         // Typed while the Sales right is held. It proves that this right alone is enough to save
         // on the card, before the test shows that losing it is enough to be refused.
         f.type(card, "txtAccountName", QStringLiteral("Fresh Start Ltd"));
         f.type(card, "txtAccountNumber", QStringLiteral("FRESH"));
         // Messages from opening the road are dropped, so the comparison below sees what the save
         // said and nothing else.
         f.ui.clear();
         f.click(card, "finishCbt");
         EXPECT_EQ(f.ui.messages(),
                   QStringList{QStringLiteral("This Customer has been successfully entered into database")});
         // The message alone would not prove the write, so the row is counted too, with the status
         // that makes it a customer.
         EXPECT_EQ(f.number("SELECT COUNT(*) FROM contacts WHERE Account_No = 'FRESH' AND Status = 'Customer'"), 1);
         // Cleared again so that, if no new card opens, the failure text holds only what was said
         // about that.
         f.ui.clear();
         return f.newCustomerCard();
     }},
    {"PurchaseOrderEditorFromTheList", Right::Purchases, kEveryRight, {},
     [](RoadRightTakenAway& f) -> QWidget* {
         f.toolbar(QStringLiteral("Purchases"));
         QWidget* list = f.windows().find(kOrderListName);
         if (!list)
             return nullptr;
         DataGrid* grid = child<DataGrid>(list, "POGrd");
         // The list may hold other orders; the stocked one is found by its number in the PO_No
         // column.
         f.doubleClickRow(grid, grid->rows()->columnIndex(QStringLiteral("PO_No")), QString::number(f.stock.po));
         return f.windows().find(kOrderEditorName);
     },
     {{"CreateOrder",
       [](RoadRightTakenAway& f) {
           return answerOf(purchasing::createOrder(f.db(), f.ctx().session, Right::Purchases, kNow));
       },
       kPurchaseOrders},
      {"SaveOrder",
       [](RoadRightTakenAway& f) {
           return answerOf(purchasing::saveOrder(f.db(), f.ctx().session, Right::Purchases, f.stock.po, f.poForm()));
       },
       kPurchaseOrders},
      {"AddLine",
       [](RoadRightTakenAway& f) {
           const purchasing::LineForm form = RoadRightTakenAway::poLineForm();
           // std::get throws if checkLine answers with anything but values, so the form must stay
           // one that passes the check, or the rule is never reached.
           const auto values = std::get<purchasing::LineValues>(purchasing::checkLine(form, QLocale::c()));
           return answerOf(purchasing::addLine(f.db(), f.ctx().session, Right::Purchases, f.stock.po, form, values));
       },
       kPurchaseOrders},
      {"UpdateLine",
       [](RoadRightTakenAway& f) {
           // The same form as for AddLine, this time aimed at a line that already exists.
           const purchasing::LineForm form = RoadRightTakenAway::poLineForm();
           const auto values = std::get<purchasing::LineValues>(purchasing::checkLine(form, QLocale::c()));
           return answerOf(purchasing::updateLine(f.db(), f.ctx().session, Right::Purchases, f.poLine(), form, values));
       },
       kPurchaseOrders},
      {"SetReceived",
       [](RoadRightTakenAway& f) {
           return answerOf(
               purchasing::setReceived(f.db(), f.ctx().session, Right::Purchases, f.stock.po, f.poLine(), true));
       },
       kPurchaseOrders},
      {"CompleteOrder",
       [](RoadRightTakenAway& f) {
           return answerOf(purchasing::completeOrder(f.db(), f.ctx().session, Right::Purchases, f.stock.po));
       },
       kPurchaseOrders},
      {"DeleteLine",
       [](RoadRightTakenAway& f) {
           // The line goes before the order: deleting the order first, should that wrongly
           // succeed, might leave no line to ask about.
           return answerOf(purchasing::deleteLine(f.db(), f.ctx().session, Right::Purchases, f.poLine()));
       },
       kPurchaseOrders},
      {"DeleteOrder",
       [](RoadRightTakenAway& f) {
           return answerOf(purchasing::deleteOrder(f.db(), f.ctx().session, Right::Purchases, f.stock.po));
       },
       kPurchaseOrders}}},
    {"CreditNoteWindowFromTheList", Right::Credits, kEveryRight, [](RoadRightTakenAway& f) { f.prepareCredit(); },
     [](RoadRightTakenAway& f) -> QWidget* {
         f.toolbar(QStringLiteral("Credits"));
         QWidget* list = f.windows().find(kCreditListName);
         if (!list)
             return nullptr;
         // The column is an index from the credit rules, where the purchase order list is asked by
         // column name.
         f.doubleClickRow(child<DataGrid>(list, "creditsListGrd"), credit::ListCreditNo, QString::number(f.credit));
         return f.windows().find(kCreditNoteName);
     },
     {{"SetCurrency",
       [](RoadRightTakenAway& f) {
           // The credit rules are not handed a right, as the contact and stock rules are; the
           // session is all they have to decide by.
           return answerOf(credit::setCurrency(f.db(), f.ctx().session, f.credit, QStringLiteral("EUR")));
       },
       kCredits},
      {"SetTaxCode",
       [](RoadRightTakenAway& f) {
           return answerOf(credit::setTaxCode(f.db(), f.ctx().session, f.credit, QStringLiteral("T0")));
       },
       kCredits},
      {"SetDescription",
       [](RoadRightTakenAway& f) {
           return answerOf(credit::setDescription(f.db(), f.ctx().session, f.credit, QStringLiteral("CHANGED")));
       },
       kCredits},
      {"Recalculate",
       [](RoadRightTakenAway& f) {
           // Money::fromInt gives a value that may be empty and is dereferenced unchecked, which
           // relies on 40 and 20 being plainly in range.
           return answerOf(credit::recalculate(f.db(), f.ctx().session, f.credit, *Money::fromInt(40), Money(),
                                               QStringLiteral("T1"), *Money::fromInt(20)));
       },
       kCredits},
      {"EnterNet",
       [](RoadRightTakenAway& f) {
           return answerOf(
               credit::enterNet(f.db(), f.ctx().session, f.credit, *Money::fromInt(40), *Money::fromInt(20)));
       },
       kCredits},
      {"ReturnCreditItem",
       [](RoadRightTakenAway& f) {
           // A unit that was stocked in SetUp, so the barcode is a real one.
           return answerOf(
               credit::returnCreditItem(f.db(), f.ctx().session, f.credit, QStringLiteral("LAP-0001"), false));
       },
       kCredits},
      {"DeleteCreditNote",
       [](RoadRightTakenAway& f) { return answerOf(credit::deleteCreditNote(f.db(), f.ctx().session, f.credit)); },
       kCredits}}},
    {"DespatchItemsWindowFromTheList", Right::Despatch, kEveryRight, [](RoadRightTakenAway& f) { f.prepareDespatch(); },
     [](RoadRightTakenAway& f) { return f.openDespatch(f.despatch); },
     {{"MarkPicked",
       [](RoadRightTakenAway& f) {
           // Hands over two existing units by id, looked up by barcode at the time of the call.
           return answerOf(despatch::markPicked(f.db(), f.ctx().session, false, f.despatch, 0,
                                                {f.unitId("LAP-0001"), f.unitId("LAP-0002")}));
       },
       kDespatches},
      {"SetDeliveryReference",
       [](RoadRightTakenAway& f) {
           // No road step here makes sure of an invoice. Should there be none, 1 is passed, so the
           // rule gets a positive number and must refuse over the right before it matters whether
           // that invoice exists.
           const qint64 invoice = f.number("SELECT MAX(Invoice_No) FROM invoice");
           return answerOf(despatch::setDeliveryReference(f.db(), f.ctx().session, invoice > 0 ? invoice : 1,
                                                          QStringLiteral("REF 9")));
       },
       kDespatches},
      {"CancelOrder",
       [](RoadRightTakenAway& f) { return answerOf(despatch::cancelOrder(f.db(), f.ctx().session, f.despatch)); },
       kDespatches}}},
};

// One run prepares as administrator, logs in as the user, opens the window, takes the right away
// elsewhere, waits for the notice, and only then checks the window and calls the rules. The order
// matters: rules called before the notice would test a session that has not yet heard of the
// change.
TEST_P(RoadRightTakenAway, DisablesTheWindowAndEveryRuleBehindItRefusesWritingNothing)
{
    const Road& road = std::get<0>(GetParam());
    const Taken taken = std::get<1>(GetParam());
    if (road.prepare)
        road.prepare(*this);
    // Prepare steps assert inside functions of their own, which ends those functions but not this
    // one, so the outcome is asked for here and again after the login.
    ASSERT_FALSE(HasFatalFailure());
    logInAsTheUser(road.held);
    ASSERT_FALSE(HasFatalFailure());

    QWidget* w = road.open(*this);
    // The messages the user was shown are added, as they usually say why a window stayed shut.
    ASSERT_NE(w, nullptr) << ui.messages().join(QLatin1Char('\n')).toStdString();
    // The window must start enabled, or finding it disabled later would prove nothing about the
    // notice.
    ASSERT_TRUE(w->isEnabled());
    if (road.whileHeld) {
        // The window is replaced by the one this step returns, because the first may be finished
        // with; the New Customer road saves on one card and goes on with a new one.
        w = road.whileHeld(*this, w);
        ASSERT_NE(w, nullptr) << ui.messages().join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(w->isEnabled());
    }
    // Clears itself if the window is destroyed while the notice is handled, so the check below can
    // tell a closed window from a disabled one without touching freed memory.
    const QPointer<QWidget> window(w);

    bool heard = false;
    // Connected before the right is taken away, so the signal cannot come and go unseen.
    QObject::connect(&windows(), &WindowRegistry::rightsChanged, [&] { heard = true; });
    takeAwayElsewhere(taken, road.right, road.held);
    ASSERT_FALSE(HasFatalFailure());
    // The notice comes from another workstation, so the change is not in force here as soon as it
    // is made; the wait ends when the registry reports it.
    untilHeard(db(), [&] { return heard; });

    // The window has to stay open and be disabled; closing it would lose what the user had typed.
    ASSERT_FALSE(window.isNull());
    EXPECT_FALSE(window->isEnabled());
    keptPictures::keep(window, QStringLiteral("road-right-taken-away-%1").arg(QLatin1String(road.name)));
    // Taken after the change elsewhere, so the administrator's own write to the user is not
    // counted against the rules.
    const QString before = writtenRows();
    // EXPECT lets the loop go on after a wrong answer, so one run shows every rule that fails and
    // not just the first.
    for (const RuleCall& rule : road.rules)
        EXPECT_EQ(rule.call(*this), rule.refusal) << rule.name;
    // Compared once after all the rules. It catches a rule that answers with the right refusal and
    // writes all the same.
    EXPECT_EQ(writtenRows(), before);
}

// Combine pairs every road with both ways of losing the right, so fifteen roads make thirty tests,
// and a new row in the table brings two more.
INSTANTIATE_TEST_SUITE_P(Roads, RoadRightTakenAway,
                         ::testing::Combine(::testing::ValuesIn(kRoads),
                                            ::testing::Values(Taken::TheRight, Taken::TheUser)),
                         [](const auto& info) {
                             // Test names must be unique, so the way the right goes is added to
                             // the road's name, as in CustomerListFromTheToolbar_UserDeleted.
                             return std::string(std::get<0>(info.param).name)
                                    + (std::get<1>(info.param) == Taken::TheRight ? "_RightTakenAway" : "_UserDeleted");
                         });

}  // namespace
