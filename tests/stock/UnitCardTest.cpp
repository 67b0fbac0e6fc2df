// Opening a unit from the unit list onto the unit card: every box, the purchase order, released
// units, refilling an open card and the buttons the user's rights give.
#include "StockUiTest.h"
#include "support/LocaleText.h"

#include <QDateTime>
#include <QLocale>
#include <QPlainTextEdit>

namespace {

// Puts units into the test database, brings them onto the unit card and compares the card's boxes,
// combos and buttons with what was stored. SetUp lays down the lists the card chooses from and
// purchase order 5; a test then adds a line and a unit, sets the user's rights, and goes either
// through the unit list by a double click or straight to the card's fill. The parameterised suites
// derive from this fixture and share its data. Rows, rights and picking mode have to be set before
// the card is filled, because a fill reads them as they are at that moment.
class UnitCardOpen : public StockUiTest {
protected:
    void SetUp() override
    {
        // Overriding replaces the base set-up, so it has to be called here by hand, before
        // anything below uses the rows and the cache.
        StockUiTest::SetUp();
        useCategories({"LAPTOP"});
        cache.gradeList = QStringList{"A", "B"};
        cache.conditionList = QStringList{"GOOD", "FAULTY"};
        // The DESKTOP row stands between the two LAPTOP rows, so a combo filled without regard to
        // the category would show three entries, TOWER among them.
        cache.subCatList = {{"LAPTOP", "ULTRA", ""}, {"DESKTOP", "TOWER", ""}, {"LAPTOP", "SLIM", ""}};
        // Only order 5 exists. A unit with another number, such as 99 below, finds no order.
        rows.insert("purchase_order", {{"PO_No", 5}, {"Delivery_Date", QDateTime(QDate(2026, 2, 14), QTime(0, 0))},
                                       {"Supplier_No", "SUPP07"}});
    }

    // Gives nearly every column a value of its own, so a value that lands in the wrong box is
    // noticed. Several values have blanks around them, which the card is expected to trim. Tests
    // change a single column with insert, which replaces the value of a key already in the map.
    QVariantMap everyColumn(const QString& barcode)
    {
        return {{"Barcode_No", barcode}, {"PO_No", 5}, {"Engineer", " ANNA "}, {"Category", "LAPTOP"},
                {"Sub_Category", "ULTRA"}, {"Manufacturer", " HP "}, {"Model_Name", "ELITEBOOK"},
                {"Serial_No", " SN-1 "}, {"Specification", " I7, 16GB "}, {"Location", " SHELF 4 "},
                {"Fault_Report", " DENTED "}, {"Unit_Price", "12.5"}, {"Sales_Price", "150"}, {"Grade", "B"},
                {"Condition", " GOOD "}, {"Status", "In Stock"}, {"Stock_Code", "SC-9"}, {"Part_Number", "PN-3"},
                {"Interface", "USB-C"}, {"Despatch_No", 3}, {"Extra1", "E1"}, {"Extra2", "E2"}, {"Extra3", "E3"},
                {"Extra4", "E4"}, {"Extra5", "E5"}};
    }

    // Lists a line's units as the stock window does and double-clicks the unit.
    UnitCard* openUnit(qint64 line, const QString& barcode)
    {
        // The line has to be stored before the call: the result and the optional inside it are
        // both taken without a check.
        auto l = stock::loadLine(t.db(), line);
        auto* list = windows.window<UnitListWindow>(kUnitListName);
        EXPECT_TRUE(list->openLine(**l, Right::Stock).ok());
        windows.open(kUnitListName);
        DataGrid* g = grid(list, "ItemListGrd");
        // Column 1 holds the barcode. The row is found by its text and not by position, so a line
        // may have several units.
        for (int r = 0; r < g->rows()->rowCount(); ++r)
            if (g->rows()->value(r, 1).toString() == barcode) {
                doubleClickRow(g, r);
                return unitCard();
            }
        // ADD_FAILURE records the failure but does not leave the function, and a fatal assertion
        // cannot be used in a function that returns a value. Hence the null, which callers check
        // before they use the card.
        ADD_FAILURE() << "unit " << barcode.toStdString() << " not listed";
        return nullptr;
    }

    static QString memo(QWidget* w, const char* name) { return child<QPlainTextEdit>(w, name)->toPlainText(); }
    static QString label(QWidget* w, const char* name) { return child<QLabel>(w, name)->text(); }
    static QString comboText(QWidget* w, const char* name) { return child<QComboBox>(w, name)->currentText(); }
    static QString caption(QWidget* w, const char* name) { return child<QAbstractButton>(w, name)->text(); }
};

TEST_F(UnitCardOpen, AUnitInStockFillsEveryBoxAndItsDelivery)
{
    const qint64 line = rows.stockLine({{"Quantity_available", 1}});
    rows.unit(line, everyColumn("B-100"));
    asAdmin();
    UnitCard* card = openUnit(line, "B-100");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isVisible());
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('|').toStdString();

    EXPECT_EQ(boxText(card, "poNumTxt"), "5");
    // The expected text is built from the default locale, as the card's is, so the test does not
    // depend on the machine's date format.
    EXPECT_EQ(boxText(card, "dateTxt"), QLocale().toString(QDate(2026, 2, 14), QLocale::ShortFormat));
    EXPECT_EQ(boxText(card, "supplierTxt"), "SUPP07");
    EXPECT_EQ(label(card, "engineerLbl"), "ANNA");
    EXPECT_EQ(label(card, "categoryLbl"), "LAPTOP");
    auto* sub = child<QComboBox>(card, "cboSubCategory");
    // ULTRA and SLIM belong to LAPTOP and TOWER does not; the two keep the order of the cached
    // list, which puts SLIM at index 1.
    EXPECT_EQ(sub->count(), 2);
    EXPECT_EQ(sub->itemText(1), "SLIM");
    EXPECT_EQ(sub->currentText(), "ULTRA");
    EXPECT_EQ(boxText(card, "manufacturerTxt"), "HP");
    EXPECT_EQ(boxText(card, "modelTxt"), "ELITEBOOK");
    EXPECT_EQ(boxText(card, "serialTxt"), "SN-1");
    EXPECT_EQ(memo(card, "specTxt"), "I7, 16GB");
    EXPECT_EQ(boxText(card, "barcodeTxt"), "B-100");
    EXPECT_EQ(boxText(card, "locationTxt"), "SHELF 4");
    EXPECT_EQ(memo(card, "faultTxt"), "DENTED");
    EXPECT_EQ(boxText(card, "costTxt"), inLocale("12.5"));
    EXPECT_EQ(boxText(card, "sellTxt"), "150");
    EXPECT_EQ(comboText(card, "gradeCbo"), "B");
    EXPECT_EQ(comboText(card, "conditionCbo"), "GOOD");
    // The batch code is not among the columns of everyColumn; it comes from the line the unit was
    // added to.
    EXPECT_EQ(boxText(card, "txtBatchCode"), QString::number(line));
    EXPECT_EQ(label(card, "lblStatus"), "In Stock");
    EXPECT_EQ(caption(card, "cbtRelease"), "Release");
    EXPECT_EQ(boxText(card, "txtStockCode"), "SC-9");
    EXPECT_EQ(boxText(card, "txtPartNumber"), "PN-3");
    EXPECT_EQ(boxText(card, "txtInterface"), "USB-C");
    // The first and the last of the five extra columns are checked, which would show a shift by
    // one.
    EXPECT_EQ(boxText(card, "txtBattSerial"), "E1");
    EXPECT_EQ(boxText(card, "txtPSUSerial"), "E5");
    EXPECT_EQ(child<QComboBox>(card, "gradeCbo")->count(), 2);
    // The manufacturer cannot be typed over on a card just opened, while the battery serial can
    // be.
    EXPECT_TRUE(child<QLineEdit>(card, "manufacturerTxt")->isReadOnly());
    EXPECT_FALSE(child<QLineEdit>(card, "txtBattSerial")->isReadOnly());
}

// An order is missing either because no order has the unit's number (99) or because the unit has
// no number at all (a null QVariant). The released flag chooses the table the unit is put in.
struct MissingOrderCase {
    const char* name;
    QVariant poNo;
    bool released;
};
class UnitCardMissingOrder : public UnitCardOpen, public ::testing::WithParamInterface<MissingOrderCase> {};

TEST_P(UnitCardMissingOrder, AUnitWhosePurchaseOrderIsNotFoundWarnsAndShowsTheCard)
{
    const MissingOrderCase& c = GetParam();
    // A released unit is no longer in stock, so its line then has none available.
    const qint64 line = rows.stockLine({{"Quantity_available", c.released ? 0 : 1}});
    QVariantMap unit = everyColumn("B-200");
    unit.insert("PO_No", c.poNo);
    if (c.released)
        rows.releasedUnit(line, unit);
    else
        rows.unit(line, unit);
    asAdmin();
    UnitCard* card = openUnit(line, "B-200");
    ASSERT_NE(card, nullptr);
    // The whole list is compared, so a second message would fail too. The missing order is a
    // warning and no stop: the card still shows the unit, with the date left empty.
    EXPECT_EQ(ui.messages(), QStringList{"Purchase Order could not located."});
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Exclamation);
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(boxText(card, "barcodeTxt"), "B-200");
    EXPECT_EQ(boxText(card, "dateTxt"), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, UnitCardMissingOrder,
                         ::testing::Values(MissingOrderCase{"UnknownNumber", 99, false},
                                           MissingOrderCase{"NoNumber", QVariant(), false},
                                           MissingOrderCase{"ReleasedUnit", 99, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A price no amount can hold (as an earlier version's price change could store one) is an error
// that names it, once, however many windows read it while the card opens.
TEST_F(UnitCardOpen, APriceBeyondTheRangeOfAmountsIsAnErrorThatNamesIt)
{
    const qint64 line = rows.stockLine({{"Quantity_available", 1}});
    QVariantMap unit = everyColumn("B-300");
    unit.insert("Sales_Price", "124995000123.7451");
    rows.unit(line, unit);
    asAdmin();
    UnitCard* card = openUnit(line, "B-300");
    ASSERT_NE(card, nullptr);
    // Lets work that is still queued run before the messages are counted, so that a late second
    // report of the same price would be seen.
    QCoreApplication::processEvents();
    ASSERT_EQ(ui.messages().size(), 1) << ui.messages().join('|').toStdString();
    EXPECT_TRUE(ui.messages()[0].contains(QStringLiteral("124995000123.7451"))) << ui.messages()[0].toStdString();
    // The limits are taken from Money itself, so the expectation follows them if they change.
    EXPECT_TRUE(ui.messages()[0].contains(Money::rangeText()));
}

TEST_F(UnitCardOpen, ARefilledCardKeepsNothingOfTheUnitBefore)
{
    const qint64 sold = rows.stockLine();
    QVariantMap first = everyColumn("R-1");
    first.insert("Status", "Sold");
    rows.releasedUnit(sold, first);
    const qint64 inStock = rows.stockLine({{"Quantity_available", 1}});
    QVariantMap bare{{"Barcode_No", "U-2"}, {"PO_No", 5}};
    // The nulls are given explicitly because the row helper has values of its own for columns left
    // out, and those would hide a box that was not cleared.
    for (const char* c : {"Serial_No", "Fault_Report", "Stock_Code", "Sub_Category", "Part_Number", "Interface",
                          "Extra1", "Extra2", "Extra3", "Extra4", "Extra5", "Engineer", "Unit_Price"})
        bare.insert(c, QVariant());
    rows.unit(inStock, bare);
    asAdmin();

    UnitCard* card = openUnit(sold, "R-1");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(label(card, "lblStatus"), "Sold");
    EXPECT_EQ(caption(card, "cbtRelease"), "Restock");

    // The same pointer shows that the open card was filled again and no new one made; otherwise
    // the checks below would prove nothing about leftovers.
    EXPECT_EQ(openUnit(inStock, "U-2"), card);
    EXPECT_EQ(boxText(card, "barcodeTxt"), "U-2");
    EXPECT_EQ(caption(card, "cbtRelease"), "Release");
    // A missing serial number is shown as 0, unlike the other boxes here, which become empty.
    EXPECT_EQ(boxText(card, "serialTxt"), "0");
    EXPECT_EQ(memo(card, "faultTxt"), "");
    EXPECT_EQ(label(card, "engineerLbl"), "");
    EXPECT_EQ(boxText(card, "costTxt"), "");
    EXPECT_EQ(boxText(card, "txtStockCode"), "");
    EXPECT_EQ(comboText(card, "cboSubCategory"), "");
    EXPECT_EQ(boxText(card, "txtPartNumber"), "");
    EXPECT_EQ(boxText(card, "txtInterface"), "");
    EXPECT_EQ(boxText(card, "txtBattSerial"), "");
    EXPECT_EQ(label(card, "lblStatus"), "In Stock");
}

// In these cases Release is there only for an administrator who is neither picking nor coming from
// a credit, and Add to Order only while picking.
struct RightsCase {
    const char* name;
    bool admin, picking, fromCredit;
    bool addToOrder, release;
};
class UnitCardRights : public UnitCardOpen, public ::testing::WithParamInterface<RightsCase> {};

TEST_P(UnitCardRights, TheButtonsFollowTheRightsAndThePickingOfThisMoment)
{
    const RightsCase& c = GetParam();
    const qint64 line = rows.stockLine({{"Quantity_available", 1}});
    rows.unit(line, everyColumn("B-300"));
    auto unit = stock::loadUnit(t.db(), "B-300", false);
    ASSERT_TRUE(unit.ok() && unit->has_value());
    // The other two rights are given in every case, so only the administrator right makes a
    // difference.
    user(c.admin, true, true);
    ctx.pick.singleItemMode = c.picking;
    auto* card = windows.window<UnitCard>(kUnitCardName);
    card->fill(**unit, Right::Stock, c.fromCredit);
    // Qt reports a child of a hidden window as not visible, so the card must be shown before
    // isVisible can tell anything.
    card->show();
    EXPECT_EQ(child<QWidget>(card, "cbtAddOrder")->isVisible(), c.addToOrder);
    EXPECT_EQ(child<QWidget>(card, "cbtRelease")->isVisible(), c.release);
    // The price boxes are open to exactly those who get the Release button.
    EXPECT_EQ(child<QWidget>(card, "costTxt")->isEnabled(), c.release);
    EXPECT_EQ(child<QWidget>(card, "sellTxt")->isEnabled(), c.release);
    EXPECT_FALSE(child<QWidget>(card, "cbtPrint")->isVisible());
    EXPECT_TRUE(child<QWidget>(card, "txtBatchCode")->isVisible());

    // A later fill decides again.
    ctx.pick.singleItemMode = !c.picking;
    card->fill(**unit, Right::Stock, false);
    // This holds without the administrator right too: for OtherUser the button goes from hidden to
    // shown.
    EXPECT_EQ(child<QWidget>(card, "cbtAddOrder")->isVisible(), !c.picking);
}

INSTANTIATE_TEST_SUITE_P(Users, UnitCardRights,
                         ::testing::Values(RightsCase{"Administrator", true, false, false, false, true},
                                           RightsCase{"AdministratorPicking", true, true, false, true, false},
                                           RightsCase{"AdministratorFromCredit", true, false, true, false, false},
                                           RightsCase{"OtherUser", false, false, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnitCardOpen, SubCategoriesAreThoseOfTheCategoryShown)
{
    auto* card = windows.window<UnitCard>(kUnitCardName);
    auto* sub = child<QComboBox>(card, "cboSubCategory");
    // A marker entry: the count staying at 1 shows that the call without a category left the combo
    // alone.
    sub->addItem("KEEP");
    card->PopSubCat("ULTRA");  // no category shown yet
    EXPECT_EQ(sub->count(), 1);

    const qint64 line = rows.stockLine({{"Quantity_available", 1}});
    rows.unit(line, everyColumn("B-400"));
    card->fill(**stock::loadUnit(t.db(), "B-400", false), Right::Stock);
    card->PopSubCat("NONE SUCH");
    // The marker has gone and both LAPTOP entries are in. An unknown name still refills the list
    // but selects nothing, hence index -1.
    EXPECT_EQ(sub->count(), 2);
    EXPECT_EQ(sub->currentIndex(), -1);
    card->PopSubCat("SLIM");
    EXPECT_EQ(sub->currentText(), "SLIM");
}

TEST_F(UnitCardOpen, LoadingTheCardShowsTheMomentAsADateNumber)
{
    // The returned card is not needed: loading it is what writes the status text.
    windows.window<UnitCard>(kUnitCardName);
    bool ok = false;
    const double shown = ui.statusText().toDouble(&ok);
    ASSERT_TRUE(ok) << ui.statusText().toStdString();
    // Days are counted from 30 December 1899, so 1 January 2000 is 36526. The time of day is the
    // fraction, which keeps the number below the next whole day.
    const double today = double(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
    EXPECT_GE(shown, today);
    EXPECT_LT(shown, today + 1.0);
}

}  // namespace
