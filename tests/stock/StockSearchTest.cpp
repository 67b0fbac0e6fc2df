// The stock window's searches: quick, filter and advanced, each with its values bound and its
// columns taken from the fixed list.
#include "StockUiTest.h"
#include "support/LocaleText.h"

namespace {

// Drives the stock window as a user would and checks which lines a search lists, whether typed as
// a quick search, chosen from a filter box or built in the advanced dialog. SetUp stocks six lines
// and keeps their batch codes under short labels; labels() turns a grid back into those labels, so
// an expected result is a sorted string such as L1,L6. Tests choose the user first, then open the
// window on a category tab, then search. A refused search leaves a message and the batch grid on
// show, while one that runs lists its lines in the results grid. The later fixtures build on this
// one, and the parameterised ones start from a fresh fixture for each case.
class StockSearch : public StockUiTest {
protected:
    // A test that stocks a further line has to enter it here as well, or labels() has no name for
    // it and puts an empty string in the result.
    QMap<QString, qint64> code;  // label -> batch code

    // L1 to L5 name no category and are expected under LAPTOP. L6 is the one line put in DESKTOP;
    // being a DELL like L1, it shows whether a search kept to the open tab or covered all
    // categories.
    void SetUp() override
    {
        StockUiTest::SetUp();
        useCategories({"DESKTOP", "LAPTOP"});
        auto line = [&](const char* label, QVariantMap v) {
            // A line that gives no quantity gets 1, and a given one is kept. So L1 has 3 and L2
            // has 1, which lets a condition of more than 2 tell them apart.
            v.insert("Quantity_available", v.value("Quantity_available", 1));
            code[label] = rows.stockLine(v);
        };
        line("L1", {{"Manufacturer", "DELL"}, {"PO_No", 7}, {"Location", "SHELF 1"}, {"Quantity_available", 3}});
        line("L2", {{"Manufacturer", "O'NEIL"}, {"PO_No", 8}, {"Location", "BAY 2"}});
        // L3 to L5 catch wildcards that slip through. An underscore taken as a wildcard would find
        // lines other than A_B, and A_B used as a pattern would also match AXB. L5's model name is
        // a lone percent sign, so a search for exactly that character has one line to find.
        line("L3", {{"Manufacturer", "100% KIT"}, {"Location", "SHELF 9"}});
        line("L4", {{"Manufacturer", "A_B"}, {"Location", "BAY 4"}});
        line("L5", {{"Manufacturer", "AXB"}, {"Model_Name", "%"}, {"Location", "BAY 5"}});
        line("L6", {{"Manufacturer", "DELL"}, {"Category", "DESKTOP"}, {"Quantity_available", 5}});
    }

    // The labels are sorted, so the order of rows on the screen is not checked. An empty grid
    // gives an empty string, which is how a case expects nothing to be found.
    QString labels(DataGrid* g)
    {
        QStringList out;
        for (qint64 c : codes(g))
            out << code.key(c);
        out.sort();
        return out.join(',');
    }

    StockMainWindow* openOn(const QString& category)
    {
        StockMainWindow* w = openStock();
        clickTab(w, category);
        return w;
    }

    // Both boxes are emptied before typing, so a second search in the same test does not add to
    // the text of the first. An empty field or text leaves its box empty. The click at the end
    // waits for the lists, so the results can be read straight after.
    void quick(StockMainWindow* w, const QString& field, const QString& text)
    {
        auto* combo = child<QComboBox>(w, "cboSearch");
        combo->setEditText(QString());
        QTest::keyClicks(combo->lineEdit(), field);
        auto* box = child<QLineEdit>(w, "txtSearch");
        box->clear();
        QTest::keyClicks(box, text);
        click(w, "cbtSearch");
    }
};

// When refusal is not empty, found is not looked at. When both are empty, the search must run
// without a message and find nothing, as the SQL-looking text does.
struct QuickCase {
    const char* name;
    const char* field;
    const char* text;  // "#L2" stands for the code of line L2
    bool showAll;
    const char* found;    // labels found, sorted
    const char* refusal;  // or the message the user is shown
};
class StockQuickSearch : public StockSearch, public ::testing::WithParamInterface<QuickCase> {};

TEST_P(StockQuickSearch, FindsTheTypedTextLiterallyInTheChosenField)
{
    const QuickCase& c = GetParam();
    asAdmin();
    StockMainWindow* w = openOn("LAPTOP");
    if (c.showAll)
        click(w, "chkShowAll");
    QString text = QString::fromUtf8(c.text);
    // Batch codes are known only once SetUp has stocked the lines, after the case table was
    // written, so the label is exchanged for its code here.
    if (text.startsWith('#'))
        text = QString::number(code.value(text.mid(1)));
    quick(w, c.field, text);

    if (*c.refusal) {
        EXPECT_EQ(ui.messages(), QStringList{QString::fromUtf8(c.refusal)});
        EXPECT_EQ(ui.lastMessage()->title, "Invalid Entry");
        // The batch grid still on show means the refused search did not switch the window to the
        // results.
        EXPECT_TRUE(grid(w, "batchGrid")->isVisible());
        return;
    }
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('|').toStdString();
    DataGrid* results = grid(w, "grdSearch");
    EXPECT_TRUE(results->isVisible());
    EXPECT_EQ(labels(results), QString::fromUtf8(c.found));
}

// On the LAPTOP tab "ell" finds L1 (DELL) whatever the case of the letters, and L6 joins it only
// with Show All. A percent sign finds just L3 and an underscore just L4; as wildcards they would
// have found every line on the tab.
INSTANTIATE_TEST_SUITE_P(
    Fields, StockQuickSearch,
    ::testing::Values(QuickCase{"TextAnywhere", "Manufacturer", "ell", false, "L1", ""},
                      QuickCase{"ShowAllEveryCategory", "Manufacturer", "ell", true, "L1,L6", ""},
                      QuickCase{"BatchCodeExactly", "Batch Code", "#L2", false, "L2", ""},
                      QuickCase{"PurchaseOrderExactly", "PO No", "7", false, "L1", ""},
                      QuickCase{"TypedFieldName", "Location", "shelf", false, "L1,L3", ""},
                      QuickCase{"SqlLookingText", "Manufacturer", "' OR 1=1 --", false, "", ""},
                      QuickCase{"Apostrophe", "Manufacturer", "O'NE", false, "L2", ""},
                      QuickCase{"PercentIsNoWildcard", "Manufacturer", "%", false, "L3", ""},
                      QuickCase{"UnderscoreIsNoWildcard", "Manufacturer", "_", false, "L4", ""},
                      QuickCase{"BlanksFindEveryValue", "Model Name", "   ", false, "L1,L2,L3,L4,L5", ""},
                      QuickCase{"BatchCodeMustBeANumber", "Batch Code", "1 OR 1=1", false, "",
                                "Batch Code must be a number."},
                      QuickCase{"UnknownFieldRefused", "Colour; DROP TABLE stock_batch", "red", false, "",
                                "There is no field named Colour; DROP TABLE stock_batch in the stock lines."}),
    [](const auto& info) { return std::string(info.param.name); });

// The message count at the end covers the whole test: the two incomplete searches must have added
// none, and Enter must have run the last one once. An unknown field is used there because its
// refusal makes each run countable.
TEST_F(StockSearch, AnEmptyFieldOrTextDoesNothingAndEnterSearchesOnce)
{
    asAdmin();
    StockMainWindow* w = openOn("LAPTOP");
    quick(w, "Manufacturer", "");
    EXPECT_TRUE(grid(w, "batchGrid")->isVisible());
    quick(w, "", "DELL");
    EXPECT_TRUE(grid(w, "batchGrid")->isVisible());

    quick(w, "Colour", "");
    QTest::keyClicks(child<QLineEdit>(w, "txtSearch"), "red");
    QTest::keyClick(child<QLineEdit>(w, "txtSearch"), Qt::Key_Return);
    EXPECT_EQ(ui.messages().size(), 1);
}

TEST_F(StockSearch, SalesUsersSeeInternalLinesOnlyInTheirCategoryWithoutShowAll)
{
    // Stocked before the window opens and entered under I, which sorts ahead of L1 in the expected
    // results.
    const qint64 internal = rows.stockLine({{"Manufacturer", "DELL"}, {"Location", "INTERNAL"}, {"Quantity_available", 1}});
    code["I"] = internal;
    asSales();
    StockMainWindow* w = openOn("LAPTOP");
    DataGrid* results = grid(w, "grdSearch");

    quick(w, "Manufacturer", "DELL");
    EXPECT_EQ(labels(results), "I,L1");
    EXPECT_EQ(results->rows()->columnCount(), 8);  // no Location without Show All
    // Choosing a maker in the filter box is a separate way to search and must hide or show
    // internal lines by the same rule as the quick search.
    choose(child<QComboBox>(w, "cboManu"), "DELL");
    EXPECT_EQ(labels(results), "I,L1");

    // With Show All the internal line drops out, L6 from DESKTOP comes in, and the list gains a
    // ninth column.
    click(w, "chkShowAll");
    quick(w, "Manufacturer", "DELL");
    EXPECT_EQ(labels(results), "L1,L6");
    EXPECT_EQ(results->rows()->columnCount(), 9);
    choose(child<QComboBox>(w, "cboManu"), "DELL");
    EXPECT_EQ(labels(results), "L1,L6");
}

// This user still holds the Stock right, but is neither admin, booking-in nor sales. Allo must be
// absent from the rows altogether (index -1), whereas column 7 is present and only hidden.
TEST_F(StockSearch, AUserWithNeitherRightIsGivenTheSalesColumns)
{
    user(false, false, false);
    StockMainWindow* w = openOn("LAPTOP");
    quick(w, "Manufacturer", "DELL");
    DataGrid* results = grid(w, "grdSearch");
    EXPECT_EQ(labels(results), "L1");
    EXPECT_EQ(results->rows()->columnIndex("Allo"), -1);
    EXPECT_TRUE(results->isColumnHidden(7));  // Multi_Item
    EXPECT_EQ(cell(results, 0, 6), inLocale("100.00"));
}

// ---------------------------------------------------------------- the advanced search

class AdvancedSearch : public StockSearch {
protected:
    // The dialog is looked up by name in the window registry. A failed EXPECT does not stop the
    // test, so a null pointer would go on to the caller; ASSERT cannot be used in a function that
    // returns a value.
    QDialog* openDialog(StockMainWindow* w)
    {
        click(w, "cbtAdvanced");
        auto* dlg = qobject_cast<QDialog*>(windows.find(kSearchDialogName));
        EXPECT_NE(dlg, nullptr);
        return dlg;
    }
    // Rows count from 1, and row n must already exist: the first comes with the dialog, later ones
    // after a click on lblMore. The value is typed key by key, so text that no key produces has to
    // be put into the box another way.
    void setRow(QDialog* dlg, int n, const QString& field, const QString& op, const QString& value)
    {
        choose(child<QComboBox>(dlg, QStringLiteral("cboField_%1").arg(n)), field);
        choose(child<QComboBox>(dlg, QStringLiteral("cboOperator_%1").arg(n)), op);
        auto* box = child<QLineEdit>(dlg, QStringLiteral("txtCondition_%1").arg(n));
        box->clear();
        QTest::keyClicks(box, value);
    }
    // The more and less controls are labels, not buttons, so click() would not find them. Unlike
    // click(), this does not wait for any list.
    static void clickLabel(QDialog* dlg, const char* name)
    {
        QTest::mouseClick(child<QLabel>(dlg, name), Qt::LeftButton);
    }
    // A closed dialog may still be waiting for its deferred deletion, which runs only when such
    // events are delivered. They are sent first so that the registry does not report a dialog that
    // is on its way out.
    bool dialogOpen()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return windows.isLoaded(kSearchDialogName);
    }
};

TEST_F(AdvancedSearch, RowsAreAddedOnlyAfterACompleteRowAndRemovedFromTheEnd)
{
    asAdmin();
    StockMainWindow* w = openOn("LAPTOP");
    QDialog* dlg = openDialog(w);
    EXPECT_EQ(dlg->windowTitle(), "Advanced Stock Search");
    EXPECT_FALSE(child<QLabel>(dlg, "lblLess")->isVisible());
    auto* fields = child<QComboBox>(dlg, "cboField_1");
    EXPECT_EQ(fields->count(), 27);  // every column of a stock line
    EXPECT_EQ(fields->itemText(1), "Batch_Code");

    clickLabel(dlg, "lblMore");
    EXPECT_EQ(dlg->findChild<QComboBox*>("cboField_2"), nullptr);
    choose(fields, "Manufacturer");
    clickLabel(dlg, "lblMore");
    EXPECT_EQ(dlg->findChild<QComboBox*>("cboField_2"), nullptr);
    // Field and operator are enough to make the row complete: no value has been typed when the
    // next click adds row 2.
    choose(child<QComboBox>(dlg, "cboOperator_1"), "LIKE");
    clickLabel(dlg, "lblMore");
    EXPECT_NE(dlg->findChild<QComboBox*>("cboField_2"), nullptr);
    EXPECT_TRUE(child<QLabel>(dlg, "lblLess")->isVisible());

    clickLabel(dlg, "lblLess");
    // Looked for straight after the click, with no deferred deletions sent in between, so the
    // removed row must leave the dialog at once.
    EXPECT_EQ(dlg->findChild<QComboBox*>("cboField_2"), nullptr);
    EXPECT_FALSE(child<QLabel>(dlg, "lblLess")->isVisible());
}

struct AdvancedCase {
    const char* name;
    // In the order they are entered in the dialog. Amounts are written in the English form here
    // and put into the user's locale when typed.
    QVector<stock::SearchCondition> rows;
    bool showAll;
    const char* found;
    const char* refusal;
};
class AdvancedSearchCases : public AdvancedSearch, public ::testing::WithParamInterface<AdvancedCase> {};

// The rows must be filled in order, since the dialog adds another only once the one before has its
// field and operator. A refusal keeps the dialog open for correction, while a search that runs
// closes it.
TEST_P(AdvancedSearchCases, ConditionsAreJoinedAndEveryValueIsBound)
{
    const AdvancedCase& c = GetParam();
    asAdmin();
    StockMainWindow* w = openOn("LAPTOP");
    if (c.showAll)
        click(w, "chkShowAll");
    QDialog* dlg = openDialog(w);
    for (int i = 0; i < c.rows.size(); ++i) {
        if (i > 0)
            clickLabel(dlg, "lblMore");
        // An amount is typed as the user's locale writes it.
        const bool amount = c.rows[i].field.endsWith(QLatin1String("_Price"));
        setRow(dlg, i + 1, c.rows[i].field, c.rows[i].op, amount ? inLocale(c.rows[i].value) : c.rows[i].value);
    }
    click(dlg, "cbtGenerate");

    if (*c.refusal) {
        EXPECT_EQ(ui.messages(), QStringList{QString::fromUtf8(c.refusal)});
        EXPECT_TRUE(dialogOpen());
        EXPECT_TRUE(grid(w, "batchGrid")->isVisible());
        return;
    }
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join('|').toStdString();
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(labels(grid(w, "grdSearch")), QString::fromUtf8(c.found));
}

// Both L1 and L2 have an E in the maker, but only L1 has more than 2, so the joined rows find L1
// alone. A star means any value with LIKE, but with = it stands for a percent sign and finds L5.
// 1.5e2 is read as 150. Counted in ten-thousandths, 922337203685477.5808 is one more than a signed
// 64-bit integer can hold, so it is refused.
INSTANTIATE_TEST_SUITE_P(
    Rows, AdvancedSearchCases,
    ::testing::Values(
        AdvancedCase{"OneRow", {{"Manufacturer", "LIKE", "ell"}}, false, "L1", ""},
        AdvancedCase{"TwoRowsJoined", {{"Manufacturer", "LIKE", "e"}, {"Quantity_available", ">", "2"}}, false, "L1", ""},
        AdvancedCase{"ShowAllDropsTheCategory", {{"Manufacturer", "=", "DELL"}}, true, "L1,L6", ""},
        AdvancedCase{"StarLikeFindsEveryValue", {{"Location", "LIKE", "*"}}, false, "L1,L2,L3,L4,L5", ""},
        AdvancedCase{"StarWithEqualsIsAPercentSign", {{"Model_Name", "=", "*"}}, false, "L5", ""},
        AdvancedCase{"NumberColumnWithLike", {{"Batch_Code", "LIKE", "*"}}, false, "L1,L2,L3,L4,L5", ""},
        AdvancedCase{"SqlLookingValue", {{"Manufacturer", "=", "x' OR '1'='1"}}, false, "", ""},
        AdvancedCase{"EmptyValue", {{"Manufacturer", "=", ""}}, false, "",
                     "Empty condition field may return incorrect results.\nUse * symbol for wildcard characters"},
        AdvancedCase{"QuantityMustBeANumber", {{"Quantity_available", ">", "2 OR 1=1"}}, false, "",
                     "Quantity_available must be a number."},
        AdvancedCase{"AmountWithAnExponent", {{"Cost_Price", "<", "1.5e2"}}, false, "L1,L2,L3,L4,L5", ""},
        AdvancedCase{"AmountBeyondTheRange", {{"Cost_Price", ">", "1e20"}}, false, "",
                     "Cost_Price must be a number."},
        AdvancedCase{"AmountPastSixtyFourBits", {{"Cost_Price", ">", "922337203685477.5808"}}, false, "",
                     "Cost_Price must be a number."},
        AdvancedCase{"AmountWithMisplacedGrouping", {{"Cost_Price", "<", "1,2,3"}}, false, "",
                     "Cost_Price must be a number."}),
    [](const auto& info) { return std::string(info.param.name); });

// The cost the search's list shows, typed into the advanced search's "=", finds its line: the
// list writes an amount as the boxes do in the user's locale. LIKE matches the amount as a box
// shows it, without grouping.
struct ListedAmountCase {
    const char* name;
    QLocale::Language language;
    QLocale::Territory territory;
};
// Without this, GoogleTest would print a failing case's parameter as raw bytes. It is found by
// argument lookup, so it must stay in the same namespace as the struct.
void PrintTo(const ListedAmountCase& c, std::ostream* os) { *os << c.name; }
class ListedAmount : public AdvancedSearch, public ::testing::WithParamInterface<ListedAmountCase> {};

TEST_P(ListedAmount, IsFoundByEqualsAsTheListShowsIt)
{
    // Set before the window opens and kept to the end of the test, so the list, the typed values
    // and inLocale all use the same locale.
    LocaleScope user(QLocale(GetParam().language, GetParam().territory));
    // The cost is over a thousand so that the list shows a grouping separator; a smaller amount
    // would not tell the grouped form from the plain one.
    code["L7"] = rows.stockLine({{"Manufacturer", "BIGCO"}, {"Cost_Price", "1500.50"}, {"Quantity_available", 1}});
    asAdmin();
    StockMainWindow* w = openOn("LAPTOP");
    quick(w, "Manufacturer", "BIGCO");
    ASSERT_EQ(labels(grid(w, "grdSearch")), "L7");
    const QString listed = cell(grid(w, "grdSearch"), 0, 7);
    EXPECT_EQ(listed, inLocale("1,500.50"));

    // The value pasted in, as a user takes it from the list (a French list groups with a narrow
    // no-break space, which no key types).
    auto search = [&](const QString& op, const QString& value) {
        // Messages are cleared so that the check below concerns this search alone. The dialog is
        // opened afresh each time because a successful search closes it.
        ui.clear();
        QDialog* dlg = openDialog(w);
        setRow(dlg, 1, "Cost_Price", op, QString());
        child<QLineEdit>(dlg, "txtCondition_1")->insert(value);
        click(dlg, "cbtGenerate");
        EXPECT_TRUE(ui.messages().isEmpty()) << op.toStdString() << ": " << ui.messages().join('|').toStdString();
        return labels(grid(w, "grdSearch"));
    };
    EXPECT_EQ(search("=", listed), "L7");
    EXPECT_EQ(search("LIKE", inLocale("1500.50")), "L7");
    // In German the list shows 1.500,50 while LIKE compares with 1500,50, so the grouped text
    // matches no line.
    EXPECT_EQ(search("LIKE", listed), "");
}

INSTANTIATE_TEST_SUITE_P(Locales, ListedAmount,
                         ::testing::Values(ListedAmountCase{"German", QLocale::German, QLocale::Germany},
                                           ListedAmountCase{"French", QLocale::French, QLocale::France}),
                         [](const auto& info) { return std::string(info.param.name); });

// The length of 5 given to fromUtf8 keeps the NUL and the two letters after it. The text is set
// directly in the boxes instead of typed, and both the quick and the advanced search must refuse
// it with the same words.
TEST_F(AdvancedSearch, ATextHoldingANulIsRefusedOnEveryEngine)
{
    // SQLite would end the pattern at the NUL ("XB" finds AXB); PostgreSQL refuses the value.
    const QString nul = QString::fromUtf8("XB\0ZZ", 5);
    asAdmin();
    StockMainWindow* w = openOn("LAPTOP");
    child<QComboBox>(w, "cboSearch")->setEditText("Manufacturer");
    child<QLineEdit>(w, "txtSearch")->setText(nul);
    click(w, "cbtSearch");
    EXPECT_EQ(ui.messages(),
              QStringList{"The text to find in Manufacturer holds a character that cannot be searched for."});
    EXPECT_TRUE(grid(w, "batchGrid")->isVisible());

    QDialog* dlg = openDialog(w);
    setRow(dlg, 1, "Manufacturer", "LIKE", QString());
    child<QLineEdit>(dlg, "txtCondition_1")->setText(nul);
    click(dlg, "cbtGenerate");
    // Messages are not cleared between the two searches, so this counts one from each.
    EXPECT_EQ(ui.messages().size(), 2);
    EXPECT_EQ(ui.messages().last(), "The text to find in Manufacturer holds a character that cannot be searched for.");
    EXPECT_TRUE(dialogOpen());
    EXPECT_TRUE(grid(w, "batchGrid")->isVisible());
}

// Pressing Enter on an empty value must give one message; two would mean that both the box and the
// dialog had answered the key. The refused dialog stays open, so DELL is typed into the same row
// and the second Enter searches and closes it.
TEST_F(AdvancedSearch, EnterInAValueBoxSearchesOnceAndClosesTheDialog)
{
    asBookingIn();
    StockMainWindow* w = openOn("LAPTOP");
    QDialog* dlg = openDialog(w);
    setRow(dlg, 1, "Manufacturer", "LIKE", "");
    QTest::keyClick(child<QLineEdit>(dlg, "txtCondition_1"), Qt::Key_Return);
    EXPECT_EQ(ui.messages().size(), 1);  // the empty value, once
    QTest::keyClicks(child<QLineEdit>(dlg, "txtCondition_1"), "DELL");
    QTest::keyClick(child<QLineEdit>(dlg, "txtCondition_1"), Qt::Key_Return);
    EXPECT_FALSE(dialogOpen());
    DataGrid* results = grid(w, "grdSearch");
    EXPECT_EQ(labels(results), "L1");
    EXPECT_EQ(results->rows()->columnIndex("Stock_Code"), 9);
    EXPECT_TRUE(results->isColumnHidden(8));
}

TEST_F(AdvancedSearch, AFailingSearchIsReportedAndClosesTheDialog)
{
    asAdmin();
    StockMainWindow* w = openOn("LAPTOP");
    QDialog* dlg = openDialog(w);
    setRow(dlg, 1, "Manufacturer", "LIKE", "DELL");
    // The table is renamed only after the window and dialog have done their reading, so the search
    // itself is the step that fails.
    ASSERT_TRUE(t->execRaw("ALTER TABLE stock_batch RENAME TO stock_batch_gone").ok());
    click(dlg, "cbtGenerate");
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages().first().startsWith("Error in stockSearchfrm.cbtGenerate : "));
    // A failure in the database closes the dialog, unlike a refused value, which leaves it open.
    EXPECT_FALSE(dialogOpen());
}

}  // namespace
