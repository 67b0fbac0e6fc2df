/*
 * Plays an office's working day through the program's own windows, from its first settings to
 * despatch, returns and credits. Most steps open a window from the toolbar or a menu, find it by
 * its registered name, fill its controls and check what the user was told. Later steps build on
 * earlier ones: contacts need the tax code and terms from the settings, booking in needs the
 * purchase order, and an order needs the booked-in lines, so stockUp and sellEverything fix that
 * sequence. Replies to prompts are queued on `ui` before the click that raises them, and messages
 * are cleared first where they are compared exactly.
 */
#include "RoadFixture.h"

#include "contacts/windows/ContactWindows.h"
#include "fulfilment/windows/DespatchListWindow.h"
#include "fulfilment/windows/DespatchScanDialog.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "goodsin/rules/Bundles.h"
#include "goodsin/windows/GoodsInWindows.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "returns/windows/ReturnDetailsWindow.h"
#include "returns/windows/ReturnWindows.h"
#include "support/ListRead.h"
#include "sales/windows/SalesWindows.h"
#include "support/BookInSteps.h"
#include "support/FaultBox.h"
#include "support/ListPick.h"
#include "support/LocaleText.h"
#include "support/OtherWorkstation.h"
#include "support/ServerWait.h"
#include "shell/windows/OptionsWindow.h"
#include "shell/rules/UserAccounts.h"
#include "shell/windows/ShellWindows.h"
#include "stock/windows/StockWindows.h"
#include "ui/RowSetModel.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

// ---------------------------------------------------------------- the first day

void RoadFixture::enterSettings()
{
    menu("mnuMainOptions");
    auto* options = windows().find<OptionsWindow>(kOptionsName);
    ASSERT_NE(options, nullptr);
    options->ClickToolbar(3);
    // The order counts: 0 goes in first and 20 second, so row 1 of the code list below is the 20 %
    // code that becomes the default.
    for (const char* percent : {"0", "20"}) {
        type(options, "txtTaxPercent", QLatin1String(percent));
        click(options, "cbtTaxAdd");
    }
    auto* codes = child<QListWidget>(options, "lstTaxCode");
    ASSERT_EQ(codes->count(), 2);
    // Both the current row and the selected mark are set on row 1, so the Default button finds the
    // 20 % code whichever of the two it reads.
    codes->setCurrentRow(1);
    codes->item(1)->setSelected(true);
    click(options, "cbtTaxDefault");
    // Runs in step with `texts` by index: entry 1 types "Credit Card" into txtPayment and presses
    // cbtPayAdd. A new entry needs its text at the same place and the loop's bound of 5 raised.
    const std::pair<const char*, const char*> entries[] = {
        {"txtPayment", "cbtPayAdd"}, {"txtPayment", "cbtPayAdd"}, {"txtCardTypes", "cbtAddCard"},
        {"txtCurrency", "cbtAddCurr"}, {"txtCreditTerms", "cbtTermAdd"}};
    const char* texts[] = {"Account", "Credit Card", "VISA", "GBP", "30 Days"};
    for (int i = 0; i < 5; ++i) {
        type(options, entries[i].first, QLatin1String(texts[i]));
        click(options, entries[i].second);
    }
    type(options, "txtSurcharge", QStringLiteral("2"));
    click(options, "cbtFinanceApply");

    options->ClickToolbar(4);
    for (const char* category : {"LAPTOP", "CABLES", "BUNDLE"}) {
        type(options, "stockTxt", QLatin1String(category));
        click(options, "addCmd");
    }
    type(options, "gradeTxt", QStringLiteral("A"));
    click(options, "addGCbt");
    type(options, "condTxt", QStringLiteral("GOOD"));
    click(options, "addCCbt");
    // The entries above are not checked one by one; a message raised by any of them shows up here
    // and is printed with the failure.
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(QLatin1Char('\n')).toStdString();
    windows().unload(options);
}

void RoadFixture::newContact(const QString& kind, const QString& name, const QString& number)
{
    // `kind` does double duty: it is the toolbar caption that opens the list and the word expected
    // in the success message, so it must match both exactly.
    toolbar(kind);
    QWidget* list = windows().find(kContactListName);
    ASSERT_NE(list, nullptr);
    click(list, "newCbt");
    QWidget* card = windows().find(kContactCardName);
    ASSERT_NE(card, nullptr);
    type(card, "txtAccountName", name);
    type(card, "txtAccountNumber", number);
    type(card, "txtStreet1", QStringLiteral("1 Mill Lane"));
    type(card, "txtTown", QStringLiteral("Leeds"));
    type(card, "txtPostCode", QStringLiteral("LS1 1AA"));
    // The tax code and the terms exist once enterSettings has run, so a contact can't be entered
    // before the settings.
    choose(card, "cboTaxCode", QStringLiteral("T1"));
    choose(card, "cmbCreditTerms", QStringLiteral("30 DAYS"));
    // The check below compares the whole message list, so anything said while the card was being
    // filled has to go first.
    ui.clear();
    click(card, "finishCbt");
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("This %1 has been successfully entered into database").arg(kind)});
    windows().unload(list);
}

qint64 RoadFixture::raisePurchaseOrder(const QVector<PoLine>& lines)
{
    toolbar(QStringLiteral("Purchases"));
    QWidget* list = windows().find(kOrderListName);
    EXPECT_NE(list, nullptr);
    click(list, "cbtNew");
    QWidget* editor = windows().find(kOrderEditorName);
    // An ASSERT can't be used in a function that returns a value, so the failure is recorded with
    // EXPECT and the caller gets 0. The same pattern serves the other helpers that return
    // something.
    EXPECT_NE(editor, nullptr);
    if (!editor)
        return 0;
    // Read while the editor is still open; it is the key by which the booking-in steps choose this
    // order later.
    const qint64 po = text(editor, "txtPONo").toLongLong();
    click(editor, "cbtSupplier");
    auto* suppliers = child<QListView>(editor, "lstSupplier");
    // Row 0 is taken whatever its name, so the order goes to the first supplier listed. The
    // leading :: picks the free function for list views, which the fixture's own doubleClickRow
    // for grids would otherwise hide.
    EXPECT_GE(shownCount(suppliers), 1);
    ::doubleClickRow(suppliers, 0);
    click(editor, "cbtDelDate");
    // The calendar's signal is raised directly instead of clicking a day; delivery falls a week
    // from today, so the date never lies in the past.
    emit child<QCalendarWidget>(editor, "delCal")->activated(QDate::currentDate().addDays(7));
    choose(editor, "cboPaymentType", QStringLiteral("Account"));
    for (const PoLine& l : lines) {
        click(editor, "addItemCbt");
        QWidget* line = windows().find(kOrderLineName);
        EXPECT_NE(line, nullptr);
        if (!line)
            return 0;
        choose(line, "cboCategory", QLatin1String(l.category));
        type(line, "txtManu", QLatin1String(l.manufacturer));
        type(line, "txtModelNo", QLatin1String(l.model));
        child<QPlainTextEdit>(line, "SpecTxt")->setPlainText(QLatin1String(l.spec));
        // Quantities and prices are given with a decimal point and typed in the form of the
        // running locale, so the same figures work under other regional settings.
        type(line, "txtQty", inLocale(l.quantity));
        type(line, "txtUnitPrice", inLocale(l.price));
        click(line, "cbtAdd");
    }
    // One grid row is expected for each line passed in; a line the window refused leaves the count
    // short, and the messages say why.
    EXPECT_EQ(child<QTableWidget>(editor, "POItemsGrd")->rowCount(), lines.size())
        << ui.messages().join(QLatin1Char('\n')).toStdString();
    ui.clear();
    click(editor, "finishCbt");
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Purchase Order Saved")});
    windows().unload(editor);
    windows().unload(list);
    return po;
}

// ---------------------------------------------------------------- goods in

QWidget* RoadFixture::bookInWindowFor(qint64 po, const QString& serial)
{
    menu("mnuSingleItem");
    QWidget* w = windows().find(kBookInWindowName);
    EXPECT_NE(w, nullptr);
    // A missing window is recorded as a failure and returned as nullptr without being filled, so
    // the caller must test the result.
    if (w)
        fillBookIn(w, po, serial);
    return w;
}

void RoadFixture::fillBookIn(QWidget* w, qint64 po, const QString& serial)
{
    choosePurchaseOrder(w, QString::number(po));
    // Choosing the order is expected to bring up its model by itself. This ties the helper to
    // purchase orders whose unit to book in is the E6410.
    EXPECT_EQ(child<QComboBox>(w, "modelTxt")->currentText(), "E6410");
    type(w, "serialTxt", serial);
    type(w, "locationTxt", QStringLiteral("SHELF 2"));
    type(w, "sellTxt", inLocale("249.99"));
    // Grade A and condition GOOD are the entries enterSettings makes, so they can be chosen only
    // after it.
    choose(w, "gradeCbo", QStringLiteral("A"));
    choose(w, "conditionCbo", QStringLiteral("GOOD"));
}

void RoadFixture::bookInUnit(qint64 po, const QString& serial, const QString& barcode)
{
    menu("mnuSingleItem");
    // The window is passed on unchecked because bookInUnitOn asserts that it is not null.
    bookInUnitOn(windows().find(kBookInWindowName), po, serial, barcode);
}

void RoadFixture::bookInUnitOn(QWidget* w, qint64 po, const QString& serial, const QString& barcode)
{
    ASSERT_NE(w, nullptr);
    fillBookIn(w, po, serial);
    // The barcode is asked for while Finish is being handled, so the reply must be waiting before
    // the click.
    ui.answerInput(barcode);
    click(w, "finCbt");
    EXPECT_TRUE(ui.saw(QStringLiteral("Unit has been successfully entered into database\r\nThe barcode number is: ") + barcode))
        << ui.messages().join(QLatin1Char('\n')).toStdString();
    // The book-in window has to close by itself after a successful Finish; the unit's card is then
    // unloaded here so that the next unit starts without it.
    EXPECT_FALSE(windows().isLoaded(kBookInWindowName));
    windows().unloadForm(kUnitCardName);
}

void RoadFixture::bookInMultiItemLine(qint64 po)
{
    menu("mnuMultiItems");
    QWidget* w = windows().find(kStockLineWindowName);
    ASSERT_NE(w, nullptr);
    choose(w, "cboPONo", QString::number(po));
    choose(w, "cboCategory", QStringLiteral("CABLES"));
    // Model and quantity are expected to come from the purchase order once the category is chosen.
    // H2 and 25 are the cable line that stockUp orders, so a change there has to be made here too.
    EXPECT_EQ(child<QComboBox>(w, "cboModelName")->currentText(), "H2");
    EXPECT_EQ(text(w, "txtAddQty"), "25");
    type(w, "txtSellPrice", inLocale("9.99"));
    type(w, "txtLocation", QStringLiteral("BIN 4"));
    ui.answer(ui::Answer::No);  // "Do you wish to continue adding Stock?"
    click(w, "cbtAdd");
    EXPECT_FALSE(windows().isLoaded(kStockLineWindowName)) << ui.messages().join(QLatin1Char('\n')).toStdString();
}

void RoadFixture::bookInDirectLine(const QString& model, const QString& price)
{
    menu("mnuDirectItems");
    QWidget* w = windows().find(kStockLineWindowName);
    ASSERT_NE(w, nullptr);
    choose(w, "cboCategory", QStringLiteral("CABLES"));
    type(w, "cboManufacturer", QStringLiteral("ACME"));
    type(w, "cboModelName", model);
    child<QPlainTextEdit>(w, "specTxt")->setPlainText(QStringLiteral("1M"));
    type(w, "txtSellPrice", inLocale(price));
    // The same reply as in bookInMultiItemLine: declining to add more stock lets the window close,
    // which the last check relies on.
    ui.answer(ui::Answer::No);
    click(w, "cbtAdd");
    EXPECT_FALSE(windows().isLoaded(kStockLineWindowName)) << ui.messages().join(QLatin1Char('\n')).toStdString();
}

RoadFixture::Bundle RoadFixture::makeCableSet(qint64 cables)
{
    // Goes straight to the goods-in rules under the current session, with no window involved. The
    // bundle must exist before its component can be added, since the component is tied to its
    // number.
    auto made = goodsin::makeBundle(db(), ctx().session, QStringLiteral("DESK SET"), QStringLiteral("CABLE SET"),
                                    *Money::fromInt(20));
    EXPECT_TRUE(made.ok()) << made.error().description.toStdString();
    // Without a bundle the result keeps its defaults, 0 for both numbers, and no component is
    // tried.
    if (!made)
        return {};
    EXPECT_TRUE(goodsin::addComponent(db(), ctx().session, made->bundleNo, cables, 1).ok());
    return {made->bundleNo, made->batchCode};
}

// ---------------------------------------------------------------- users and their rights

void RoadFixture::logInAs(const QString& name, int held, bool admin)
{
    // Kept from the first call on. Once the new user logs in, ctx().session is theirs, so a second
    // call must still add its user with the administrator's session.
    if (!m_administrator.loggedIn())
        m_administrator = ctx().session;
    // The account is added before the logout below, while the administrator's session is still the
    // one in force.
    auto added = UserAccounts(db()).addUser(m_administrator, {name, name.left(2), held, admin}, QStringLiteral("Start123"));
    ASSERT_TRUE(added.ok()) << added.error().description.toStdString();
    ASSERT_EQ(*added, UserAccounts::Change::Done);
    menu("fileLogout");
    QWidget* login = windows().find(kLoginName);
    ASSERT_NE(login, nullptr);
    // The name is typed in lower case, yet the session must afterwards hold it as it was added:
    // "MARY" is typed as "mary" and expected back as "MARY". This checks that case doesn't matter
    // at login.
    type(login, "txtUserName", name.toLower());
    type(login, "txtPassword", QStringLiteral("Start123"));
    click(login, "cmdOK");
    ASSERT_EQ(ctx().session.currentUser, name);
    ASSERT_EQ(ctx().session.adminUser, admin);
    ui.clear();
}

void RoadFixture::changeUserElsewhere(const QString& name, std::optional<int> held, bool admin)
{
    DbError err;
    // A second connection to the same database stands in for the other workstation, so the change
    // reaches this program from outside and not through its own connection.
    auto other = openWaitingForTheServer(db().target(), &err);
    ASSERT_NE(other, nullptr) << err.description.toStdString();
    ASSERT_TRUE(followWaitingForTheServer(*other).ok());
    UserAccounts users(*other);
    // A value in `held` updates the user, and 0 counts as a value; nullopt deletes the user and
    // leaves `admin` unused. The administrator's session comes from logInAs, which has to run
    // first.
    auto done = held ? users.updateUser(m_administrator, {name, name.left(2), *held, admin}, std::nullopt)
                     : users.deleteUser(m_administrator, name);
    ASSERT_TRUE(done.ok()) << done.error().description.toStdString();
    ASSERT_EQ(*done, UserAccounts::Change::Done);
}

void RoadFixture::rightsElsewhere(const QString& name, int held)
{
    bool heard = false;
    // Connected before the change is made, so that a notice arriving early is not missed.
    QObject::connect(&windows(), &WindowRegistry::rightsChanged, &windows(), [&] { heard = true; });
    changeUserElsewhere(name, held);
    // A failed ASSERT inside changeUserElsewhere leaves just that function. Without this check the
    // wait below would go on for a change that was not made.
    ASSERT_FALSE(HasFatalFailure());
    untilHeard(db(), [&] { return heard; });
    // The lambda refers to the local `heard`, so the connection must be gone before this function
    // returns.
    QObject::disconnect(&windows(), &WindowRegistry::rightsChanged, &windows(), nullptr);
}

QString RoadFixture::writtenRows()
{
    QString all;
    for (const char* table : {"stock_items", "stock_batch", "barcode", "released_items", "contacts", "purchase_order",
                              "purchase_order_items", "credits", "credit_items", "sales_order", "despatch", "invoice",
                              "bundle"}) {
        // Sorted by the first column so that two snapshots of unchanged tables come out as equal
        // text and can be compared directly.
        auto rows = db().selectRaw(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)));
        EXPECT_TRUE(rows.ok()) << table;
        if (!rows)
            continue;
        all += QLatin1String(table) + QLatin1Char(':');
        // Values are each closed by a bar and a null is written out, so it differs from an empty
        // text: a row of 7, null and "A" becomes 7|<null>|A|.
        for (const auto& row : rows->rows)
            for (const QVariant& v : row)
                all += (v.isNull() ? QStringLiteral("<null>") : v.toString()) + QLatin1Char('|');
        all += QLatin1Char('\n');
    }
    return all;
}

QWidget* RoadFixture::stockWindowFromTheMenu(const QString& category)
{
    QAction* entry = nullptr;
    // The object name is tested along with the text, because another action of the main window
    // could carry the same caption as a category.
    for (QAction* a : main()->findChildren<QAction*>())
        if (a->objectName().startsWith(QLatin1String("stockCategoryMnu_")) && a->text() == category)
            entry = a;
    EXPECT_NE(entry, nullptr) << category.toStdString();
    if (!entry)
        return nullptr;
    entry->trigger();
    return windows().find(kStockWindowName);
}

// ---------------------------------------------------------------- the sale

void RoadFixture::doubleClickRow(DataGrid* g, int column, const QString& value)
{
    ASSERT_NE(g, nullptr);
    // The search below reads the rows once and doesn't retry, so the listing has to be there
    // first.
    untilListed(g);
    int row = -1;
    // Stops at the first row whose text equals `value` exactly; with duplicates the topmost one is
    // opened.
    for (int r = 0; r < g->rows()->rowCount() && row < 0; ++r)
        if (g->rows()->value(r, column).toString() == value)
            row = r;
    ASSERT_GE(row, 0) << value.toStdString() << " is not listed";
    doubleClickRowAt(g, row);
}

void RoadFixture::doubleClickRowAt(DataGrid* g, int row)
{
    ASSERT_NE(g, nullptr);
    // A row outside the visible part has no usable place in the viewport, so it is scrolled into
    // view before its rectangle is taken.
    g->scrollTo(g->rows()->index(row, 0));
    const QRect cell = g->visualRect(g->rows()->index(row, 0));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
}

void RoadFixture::showCategory(QWidget* stock, const QString& category)
{
    auto* tabs = child<QTabBar>(stock, "stockTab");
    ASSERT_NE(tabs, nullptr);
    int at = -1;
    // Case is ignored, so the tab may show "Laptop" for the category LAPTOP.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i).compare(category, Qt::CaseInsensitive) == 0)
            at = i;
    ASSERT_GE(at, 0) << category.toStdString();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(at).center());
    // Confirms that the click really changed the tab; otherwise the caller would go on to search
    // the wrong category's grid.
    ASSERT_EQ(tabs->currentIndex(), at);
}

QWidget* RoadFixture::newOrder()
{
    toolbar(QStringLiteral("Sales"));
    QWidget* w = windows().find(kSalesOrderName);
    EXPECT_NE(w, nullptr);
    if (!w)
        return nullptr;
    // Clears what earlier steps left behind, because pickQuantity later expects no message at all.
    ui.clear();
    click(w, "cbtNewSO");
    click(w, "findCustCbt_0");
    // Takes the first customer listed; the check after it pins that to OBRIEN, so a customer
    // listed ahead of it would fail here.
    activateRow(child<QListView>(w, "custLst_0"), 0);
    EXPECT_EQ(text(w, "txtCustomerNo1_0"), "OBRIEN");
    return w;
}

QWidget* RoadFixture::addItem(QWidget* order)
{
    click(order, "addItemCbt");
    QWidget* stock = windows().find(kStockWindowName);
    EXPECT_NE(stock, nullptr);
    return stock;
}

QWidget* RoadFixture::pickUnit(QWidget* stock, qint64 line, const QString& barcode)
{
    showCategory(stock, QStringLiteral("LAPTOP"));
    doubleClickRow(child<DataGrid>(stock, "batchGrid"), 0, QString::number(line));
    QWidget* unitList = windows().find(kUnitListName);
    EXPECT_NE(unitList, nullptr);
    if (!unitList)
        return nullptr;
    // When the barcode is not listed, the failure is already recorded by selectUnit and nothing is
    // added; the list is still returned.
    if (selectUnit(unitList, barcode) >= 0)
        child<QAction>(unitList, "mnuAdd")->trigger();
    return unitList;
}

int RoadFixture::selectUnit(QWidget* unitList, const QString& barcode)
{
    DataGrid* units = child<DataGrid>(unitList, "ItemListGrd");
    // The column is looked up by its field name, so the grid's column order may change without
    // breaking the search.
    const int column = units->rows()->columnIndex(QStringLiteral("Barcode_No"));
    for (int r = 0; r < units->rows()->rowCount(); ++r)
        if (units->rows()->value(r, column).toString() == barcode) {
            QTest::mouseClick(units->viewport(), Qt::LeftButton, {}, units->visualRect(units->rows()->index(r, 1)).center());
            return r;
        }
    ADD_FAILURE() << barcode.toStdString() << " is not listed";
    return -1;
}

void RoadFixture::newItem(QWidget* order, const QString& entry)
{
    click(order, "cbtNewItem");
    QMenu* popup = nullptr;
    // The window may hold more than one menu of this name, so the one now showing is taken.
    for (QMenu* m : order->findChildren<QMenu*>(QStringLiteral("mnuBookStockPop")))
        if (m->isVisible())
            popup = m;
    ASSERT_NE(popup, nullptr);
    QAction* chosen = nullptr;
    for (QAction* a : popup->actions())
        if (a->text() == entry)
            chosen = a;
    ASSERT_NE(chosen, nullptr) << entry.toStdString();
    chosen->trigger();
    // Triggering an action from code doesn't close its menu as a click would, so the popup is
    // closed by hand.
    popup->close();
}

int RoadFixture::pickAllUnits(QWidget* stock, const QString& category, qint64 line)
{
    showCategory(stock, category);
    doubleClickRow(child<DataGrid>(stock, "batchGrid"), 0, QString::number(line));
    QWidget* unitList = windows().find(kUnitListName);
    EXPECT_NE(unitList, nullptr);
    if (!unitList)
        return 0;
    auto* units = child<DataGrid>(unitList, "ItemListGrd");
    // Counted before the units are added, as adding may change the list; takeOrder uses the number
    // to check the order's item count.
    const int listed = units->rows()->rowCount();
    units->selectAll();
    child<QAction>(unitList, "mnuAdd")->trigger();
    return listed;
}

void RoadFixture::pickQuantity(QWidget* stock, const QString& category, qint64 line, const QString& quantity)
{
    showCategory(stock, category);
    doubleClickRow(child<DataGrid>(stock, "batchGrid"), 0, QString::number(line));
    QWidget* w = windows().find(kStockLineWindowName);
    ASSERT_NE(w, nullptr);
    type(w, "txtOrderQty", quantity);
    click(w, "cbtOrderAdd");
    // Expects silence since the last clear, not just from this click, so messages left by an
    // earlier step would fail here as well.
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(QLatin1Char('\n')).toStdString();
    windows().unloadForm(kStockLineWindowName);
}

void RoadFixture::closeStockWindows()
{
    windows().unloadForm(kStockLineWindowName);
    windows().unloadForm(kUnitListName);
    windows().unloadForm(kStockWindowName);
}

void RoadFixture::payByCard(QWidget* order)
{
    choose(order, "cboPaymentType", QStringLiteral("Credit Card"));
    choose(order, "cboCardType", QStringLiteral("VISA"));
    const char* groups[] = {"4929", "1234", "5678", "9012"};
    // The four groups go into txtCardNo_0 to txtCardNo_3. The name built for each lives until the
    // end of the statement, long enough for the call that takes its characters.
    for (int i = 0; i < 4; ++i)
        type(order, QStringLiteral("txtCardNo_%1").arg(i).toLatin1().constData(), QLatin1String(groups[i]));
}

qint64 RoadFixture::takeOrder(qint64 laptops, qint64 cables, const QString& cableQuantity)
{
    QWidget* w = newOrder();
    if (!w)
        return 0;
    const qint64 order = text(w, "txtSalesOrderNo").toLongLong();
    QWidget* stock = addItem(w);
    if (!stock)
        return 0;
    const int units = pickAllUnits(stock, QStringLiteral("LAPTOP"), laptops);
    pickQuantity(stock, QStringLiteral("CABLES"), cables, cableQuantity);
    closeStockWindows();
    // A cable line counts as one item whatever its quantity: three laptops and five cables give
    // "Items: 4".
    EXPECT_EQ(child<QLabel>(w, "lblItems")->text(), QStringLiteral("Items: %1").arg(units + 1));
    // The order is returned filled in but not saved, with its window left open; saving and sending
    // it to despatch are up to the caller, as in sellEverything.
    payByCard(w);
    return order;
}

// ---------------------------------------------------------------- despatch

QWidget* RoadFixture::openDespatchOf(qint64 order)
{
    // Looks for the order's pending despatch, so this must be called after the order was sent for
    // despatch and before that despatch is completed.
    const qint64 despatchNo = number("SELECT Despatch_No FROM despatch WHERE Sales_Order_No = ? AND Status = 'Pending'", {order});
    return openDespatch(despatchNo);
}

QWidget* RoadFixture::openDespatch(qint64 despatchNo)
{
    toolbar(QStringLiteral("Despatch"));
    auto* list = windows().find<DespatchListWindow>(kDespatchListName);
    EXPECT_NE(list, nullptr);
    if (!list)
        return nullptr;
    list->selectTab(0);
    untilListed(list);
    DataGrid* g = child<DataGrid>(list, "DespatchListGrd");
    // The row is found by the despatch number and then opened by its position, which is why the
    // listing is awaited above.
    for (int r = 0; r < g->rows()->rowCount(); ++r)
        if (g->rows()->value(r, QStringLiteral("Despatch_No")).toLongLong() == despatchNo) {
            doubleClickRowAt(g, r);
            return windows().find(kDespatchItemsName);
        }
    ADD_FAILURE() << "despatch " << despatchNo << " is not listed";
    return nullptr;
}

void RoadFixture::scanInDialog(QWidget* items, const QStringList& codes)
{
    // The click below opens a modal dialog and doesn't return until it closes, so the scanning is
    // queued first and runs inside the dialog's own event loop. The codes are copied into the
    // lambda, and an ASSERT in it leaves only the lambda.
    QTimer::singleShot(0, [codes] {
        auto* dialog = qobject_cast<DespatchScanDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QWidget* list = child<QListWidget>(dialog, "lstDespatchItems");
        for (const QString& code : codes) {
            // Each code is typed and ended with Return, the way a barcode scanner delivers it.
            QTest::keyClicks(list, code);
            QTest::keyClick(list, Qt::Key_Return);
        }
        click(dialog, "cbtComplete");
    });
    click(items, "cbtScanItems");
}

QString RoadFixture::multiItemCode(QWidget* items, const QString& unitPrefix)
{
    DataGrid* grid = child<DataGrid>(items, "DesBatchItemsGrd");
    // The multi-item line's code is not known beforehand, so it is found by exclusion: the first
    // code without the units' prefix. With no grid or no such row the result is empty.
    for (int r = 0; grid && r < grid->rows()->rowCount(); ++r)
        if (!grid->rows()->value(r, 0).toString().startsWith(unitPrefix))
            return grid->rows()->value(r, 0).toString();
    return {};
}

// ---------------------------------------------------------------- whole stages

RoadFixture::Stocked RoadFixture::stockUp(int laptops)
{
    Stocked s;
    enterSettings();
    newContact(QStringLiteral("Supplier"), QStringLiteral("Parts Wholesale"), QStringLiteral("PARTS"));
    newContact(QStringLiteral("Customer"), QStringLiteral("O'Brien & Sons"), QStringLiteral("OBRIEN"));
    // PoLine holds bare character pointers, so the digits need a named owner that outlives the
    // call to raisePurchaseOrder.
    const QByteArray count = QByteArray::number(laptops);
    s.po = raisePurchaseOrder({{"LAPTOP", "DELL", "E6410", "I5 8GB", count.constData(), "120.00"},
                               {"CABLES", "BELKIN", "H2", "2M HDMI", "25", "4.50"}});
    if (s.po <= 0)
        return s;
    // Numbers run from 1: the first unit is SN-1001 with barcode LAP-0001, the twelfth SN-1012
    // with LAP-0012. despatchEverything builds the same barcodes again, so both must change
    // together.
    for (int i = 1; i <= laptops; ++i)
        bookInUnit(s.po, QStringLiteral("SN-%1").arg(1000 + i), QStringLiteral("LAP-%1").arg(i, 4, 10, QLatin1Char('0')));
    bookInMultiItemLine(s.po);
    // The line codes are given out by the program, so they are read back: the laptops' through the
    // first unit, which needs at least one laptop, and the cables' through the single multi-item
    // line.
    s.laptops = number("SELECT Batch_Code FROM stock_items WHERE Barcode_No = 'LAP-0001'");
    s.cables = number("SELECT Batch_Code FROM stock_batch WHERE Multi_Item = 'TRUE'");
    return s;
}

ReturnDetailsWindow* RoadFixture::newReturn()
{
    toolbar(QStringLiteral("Returns"));
    QWidget* list = windows().find(kReturnsListName);
    EXPECT_NE(list, nullptr);
    if (!list)
        return nullptr;
    click(list, "cbtNewReturn");
    auto* record = windows().find<ReturnDetailsWindow>(kReturnRecordName);
    EXPECT_NE(record, nullptr);
    return record;
}

void RoadFixture::scanOntoReturn(QWidget* record, const QString& barcode, const QString& fault)
{
    // Pressing Scan asks for both the barcode and the fault, so both replies are prepared before
    // the click.
    ui.answerInput(barcode);
    answerFault(fault);
    click(record, "cbtScan");
}

qint64 RoadFixture::creditWithoutCarriage(QWidget* record, qint64 returnNo)
{
    ui.clear();
    // No declines the carriage, and the print is accepted; both are queued because the questions
    // come up during the click.
    ui.answer(ui::Answer::No).answerPrint(true);
    click(record, "cbtCredit");
    // Objects marked for later deletion would otherwise wait for the event loop to run again; they
    // are removed now, before the caller goes on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return number("SELECT Credit_No FROM credits WHERE Return_No = ?", {returnNo});
}

QWidget* RoadFixture::openReturnedUnit(QWidget* record, const QString& barcode)
{
    DataGrid* grid = child<DataGrid>(record, "ItemsGrd");
    doubleClickRow(grid, grid->rows()->columnIndex(QStringLiteral("Barcode_No")), barcode);
    QWidget* unit = windows().find(kReturnedUnitName);
    EXPECT_NE(unit, nullptr) << barcode.toStdString();
    return unit;
}

QWidget* RoadFixture::openCreditNote(int tab, qint64 creditNo)
{
    toolbar(QStringLiteral("Credits"));
    QWidget* list = windows().find(kCreditListName);
    EXPECT_NE(list, nullptr);
    if (!list)
        return nullptr;
    child<QTabBar>(list, "TabStrip1")->setCurrentIndex(tab);
    // The first column of the list holds the credit number, which is matched as text on the tab
    // just chosen.
    doubleClickRow(child<DataGrid>(list, "creditsListGrd"), 0, QString::number(creditNo));
    return windows().find(kCreditNoteName);
}

void RoadFixture::creditStockAction(QWidget* note, const char* entryName)
{
    auto* grid = child<DataGrid>(note, "ItemsGrd");
    // With exactly one item on the note, selecting row 0 leaves no doubt which item the entry acts
    // on.
    ASSERT_EQ(grid->rows()->rowCount(), 1);
    grid->selectRowIndex(0);
    auto* popup = child<QMenu>(note, "mnuCreditsPop");
    // Found by object name, not by caption, and triggered without showing the popup.
    auto* entry = popup->findChild<QAction*>(entryName);
    ASSERT_NE(entry, nullptr);
    entry->trigger();
}

RoadFixture::Sold RoadFixture::sellEverything(int laptops)
{
    Sold s;
    s.stock = stockUp(laptops);
    // A zero code means stockUp broke off or found no line; selling would then only add misleading
    // failures.
    if (s.stock.laptops <= 0 || s.stock.cables <= 0) {
        ADD_FAILURE() << "nothing was booked in";
        return s;
    }
    s.order = takeOrder(s.stock.laptops, s.stock.cables);
    // takeOrder leaves its window open, so the order is picked up from there to be saved and then
    // sent.
    QWidget* sales = windows().find(kSalesOrderName);
    if (s.order <= 0 || !sales)
        return s;
    ui.clear();
    click(sales, "cbtSave");
    EXPECT_EQ(ui.messages(), QStringList{"Sales Order saved"});
    click(sales, "cbtDespatch");
    EXPECT_EQ(ui.lastMessage()->text, "This Order has been sent for Despatch!");
    windows().unload(sales);

    QWidget* items = openDespatchOf(s.order);
    if (!items)
        return s;
    despatchEverything(items, laptops);
    // Read once the despatch is complete; the invoice is looked up through the order it belongs
    // to.
    s.invoice = number("SELECT Invoice_No FROM invoice WHERE Sales_Order_No = ?", {s.order});
    return s;
}

void RoadFixture::despatchEverything(QWidget* items, int laptops)
{
    const QString cableCode = multiItemCode(items, QStringLiteral("LAP"));
    EXPECT_FALSE(cableCode.isEmpty());
    QStringList codes;
    for (int i = 1; i <= laptops; ++i)
        codes << QStringLiteral("LAP-%1").arg(i, 4, 10, QLatin1Char('0'));
    codes << cableCode;
    ui.clear();
    // Answers the quantity asked for the cable line during scanning, and equals the five cables
    // takeOrder orders by default. An order with another cable quantity can't be despatched whole
    // by this step.
    ui.answerInput(QStringLiteral("5"));
    scanInDialog(items, codes);
    // Queued after scanning has finished, so that it meets the question raised by Complete and not
    // one from the scanning dialog.
    ui.answerInput(QStringLiteral("PARCEL 1"));
    click(items, "cbtComplete");
    EXPECT_TRUE(ui.saw("This Order has been successfully fulfilled.")) << ui.messages().join(QLatin1Char('\n')).toStdString();
    windows().unloadForm(kDespatchListName);
}

qint64 RoadFixture::enterMiscellaneousCredit(const QString& amount, const QString& description)
{
    toolbar(QStringLiteral("Credits"));
    QWidget* list = windows().find(kCreditListName);
    EXPECT_NE(list, nullptr);
    if (!list)
        return 0;
    click(list, "cbtNew");
    QWidget* entry = windows().find(kNewCreditName);
    EXPECT_NE(entry, nullptr);
    if (!entry)
        return 0;
    type(entry, "cboCust", QStringLiteral("OBRIEN"));
    type(entry, "txtAmount", amount);
    type(entry, "txtDescrip", description);
    ui.clear();
    click(entry, "cbtAdd");
    // Expects the new credit to be the only pending one. The number is then read by status alone,
    // so a pending credit left from before would make it ambiguous.
    EXPECT_EQ(number("SELECT COUNT(*) FROM credits WHERE Status = 'Pending'"), 1) << ui.messages().join(QLatin1Char('\n')).toStdString();
    return number("SELECT Credit_No FROM credits WHERE Status = 'Pending'");
}

QByteArray RoadFixture::emailed(QWidget* w, const char* button)
{
    // The folder and the document in it are deleted when this function returns, so the content is
    // handed back as bytes and not as a path.
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("document.html"));
    ui.clear();
    // The file name and the two refusals must be in place before the click, as the questions are
    // asked while the button is handled.
    ui.answerFile(path).answer(ui::Answer::No).answer(ui::Answer::No);
    click(w, button);
    QFile html(path);
    if (!html.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no e-mail document: " << ui.messages().join('\n').toStdString();
        return {};
    }
    return html.readAll();
}
