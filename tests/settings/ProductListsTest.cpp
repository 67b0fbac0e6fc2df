/*
 * Tests the product lists, which are categories, sub-categories, grades, conditions and
 * attributes, first through the rules and then through the settings page. The rule tests call
 * product::add and product::remove on a test database and compare the Outcome and the rows left.
 * The page tests type into boxes, click buttons and read the lists, choosers and messages, and
 * some also check that the shared LookupCache follows. ProductInit fills the page from the tables,
 * so rows a test inserts directly have to be there before it is called.
 */
#include "core/LookupCache.h"
#include "settings/rules/ProductLists.h"
#include "settings/windows/ProductPage.h"
#include "support/AppFixture.h"
#include "support/SecondWorkstation.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

using product::List;
using product::Outcome;

Session admin()
{
    Session s;
    s.currentUser = QStringLiteral("BOSS");
    s.adminUser = true;
    return s;
}

// The name is used as the end of the test's name, so it must be unique and made of letters and
// digits.
struct AddCase {
    const char* name;
    List list;
    const char* text;
    Outcome outcome;
};

class Adds : public ::testing::TestWithParam<AddCase> {};

// Each case starts with a new database holding the category LAPTOP and the grade A, which are what
// the Duplicate cases run into. LAPTOP is also passed as the owning category in every case,
// whichever list is tested.
TEST_P(Adds, ChecksBeforeStoring)
{
    TestDatabase t;
    Rows(t.db()).category("LAPTOP");
    Rows(t.db()).insert("grade", {{"grade", "A"}});
    EXPECT_EQ(product::add(t.db(), admin(), GetParam().list, QLatin1String(GetParam().text), "LAPTOP").value(),
              GetParam().outcome);
}

// A category is measured after trimming: the first text has 23 characters with its spaces but 20
// without, and is accepted. A grade is measured as typed, so " B" counts as two characters and is
// refused. The condition is 26 letters and 5 digits, 31 in all.
INSTANTIATE_TEST_SUITE_P(
    Entries, Adds,
    ::testing::Values(AddCase{"Category20", List::Category, "  ABCDEFGHIJKLMNOPQRST ", Outcome::Done},
                      AddCase{"Category21", List::Category, "ABCDEFGHIJKLMNOPQRSTU", Outcome::TooLong},
                      AddCase{"CategoryBlank", List::Category, "   ", Outcome::Empty},
                      AddCase{"CategoryOtherCase", List::Category, "laptop", Outcome::Duplicate},
                      AddCase{"CategoryApostrophe", List::Category, "CHILDREN'S", Outcome::Done},
                      AddCase{"Grade", List::Grade, "B", Outcome::Done},
                      AddCase{"GradeTwo", List::Grade, "AB", Outcome::NotSingleCharacter},
                      AddCase{"GradeSpaced", List::Grade, " B", Outcome::NotSingleCharacter},
                      AddCase{"GradeEmpty", List::Grade, "", Outcome::Empty},
                      AddCase{"GradeTaken", List::Grade, "a", Outcome::Duplicate},
                      AddCase{"Condition31", List::Condition, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", Outcome::TooLong},
                      AddCase{"AttributeEmpty", List::Attribute, " ", Outcome::Empty}),
    [](const auto& info) { return std::string(info.param.name); });

// A name is unique within its category and without regard to case: GAMING is a duplicate of Gaming
// under LAPTOP, yet Gaming may be added again under DESKTOP.
TEST(ProductLists, SubCategoriesAndAttributesBelongToTheirCategory)
{
    TestDatabase t;
    const Session boss = admin();
    EXPECT_EQ(product::add(t.db(), boss, List::SubCategory, "Gaming", "LAPTOP").value(), Outcome::Done);
    EXPECT_EQ(product::add(t.db(), boss, List::SubCategory, "GAMING", "LAPTOP").value(), Outcome::Duplicate);
    EXPECT_EQ(product::add(t.db(), boss, List::SubCategory, "Gaming", "DESKTOP").value(), Outcome::Done);
    EXPECT_EQ(product::add(t.db(), boss, List::Attribute, "ram", "LAPTOP").value(), Outcome::Done);
    EXPECT_EQ(product::add(t.db(), boss, List::Attribute, "ram", "DESKTOP").value(), Outcome::Done);

    // A shared attribute goes from the chosen category only.
    EXPECT_EQ(product::remove(t.db(), boss, List::Attribute, "ram", "LAPTOP").value(), Outcome::Done);
    // Reading the category, and not just a count, proves that the right one of the two ram rows
    // was removed.
    auto r = t->selectRaw("SELECT category FROM stock_attributes");
    ASSERT_EQ(r->size(), 1);
    EXPECT_EQ(r->rows[0][0].toString(), "DESKTOP");
}

TEST(ProductLists, ACategoryTakesItsSubCategoriesButNotItsAttributes)
{
    TestDatabase t;
    Rows rows(t.db());
    const Session boss = admin();
    rows.category("LAPTOP");
    rows.category("DESKTOP");
    // Both categories get the same sub-category, so the count of one below shows that the removal
    // went by category and not by name.
    for (const char* c : {"LAPTOP", "DESKTOP"})
        ASSERT_EQ(product::add(t.db(), boss, List::SubCategory, "Gaming", c).value(), Outcome::Done);
    ASSERT_EQ(product::add(t.db(), boss, List::Attribute, "ram", "LAPTOP").value(), Outcome::Done);
    EXPECT_EQ(product::remove(t.db(), boss, List::Category, "LAPTOP").value(), Outcome::Done);
    EXPECT_EQ(rows.count("categories"), 1);
    EXPECT_EQ(rows.count("sub_cat"), 1);
    // The attribute of LAPTOP is still stored although its category is gone.
    EXPECT_EQ(rows.count("stock_attributes"), 1);

    Session clerk;
    clerk.currentUser = QStringLiteral("CLERK");
    EXPECT_EQ(product::remove(t.db(), clerk, List::Category, "DESKTOP").value(), Outcome::NotAdmin);
    EXPECT_EQ(product::add(t.db(), clerk, List::Grade, "C").value(), Outcome::NotAdmin);
    // The refused removal has left DESKTOP in place.
    EXPECT_EQ(rows.count("categories"), 1);
}

// Two workstations add the same sub-category at once: the second waits and finds it there.
TEST(ProductLists, TwoWorkstationsAddingOneSubCategoryStoreItOnce)
{
    TestDatabase t;
    const Session boss = admin();
    // This transaction stays open after the add, so the new row is not yet committed when the
    // second workstation tries the same name.
    Transaction first(t.db());
    ASSERT_TRUE(first.ok());
    ASSERT_EQ(product::add(t.db(), boss, List::SubCategory, "Gaming", "LAPTOP").value(), Outcome::Done);

    // Starts as an outcome that an administrator's add should not give, so the Duplicate check
    // below fails if the second add never ran.
    Result<Outcome> second = Outcome::NotAdmin;
    ASSERT_TRUE(whileHolding(t.target(), first, [&](Database& db) {
        // The other case of the name shows that the check after the wait ignores case too.
        second = product::add(db, boss, List::SubCategory, "gaming", "LAPTOP");
    }));
    ASSERT_TRUE(second.ok()) << second.error().description.toStdString();
    EXPECT_EQ(*second, Outcome::Duplicate);
    EXPECT_EQ(Rows(t.db()).count("sub_cat"), 1);
}

// ---- the page

class ProductPageTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ctx.session = admin();
        // The page is built last, once the base fixture and the administrator's session are ready.
        page = std::make_unique<product::ProductPage>(ctx);
    }
    // The helpers find widgets by object name. findChild returns null for a name that does not
    // exist, so renaming a widget in the page makes a test crash here and not fail with a message.
    QLineEdit* box(const char* name) { return page->findChild<QLineEdit*>(QLatin1String(name)); }
    QListWidget* list(const char* name) { return page->findChild<QListWidget*>(QLatin1String(name)); }
    QComboBox* chooser(const char* name) { return page->findChild<QComboBox*>(QLatin1String(name)); }
    void click(const char* name) { page->findChild<QPushButton*>(QLatin1String(name))->click(); }
    static QStringList lines(QListWidget* l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
    static QStringList entries(QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    // Whether setCurrentRow also selects the row depends on the list's selection mode, so the item
    // is selected explicitly as well. The row must exist, since item returns null otherwise.
    void select(const char* name, int row)
    {
        list(name)->setCurrentRow(row);
        list(name)->item(row)->setSelected(true);
    }

    std::unique_ptr<product::ProductPage> page;
};

TEST_F(ProductPageTest, AnEmptyTableShowsOneBlankLineThatCannotBeRemoved)
{
    page->ProductInit();
    EXPECT_EQ(lines(list("stockLst")), QStringList({""}));
    EXPECT_EQ(entries(chooser("subCatCbo")), QStringList({""}));
    // The blank line can be selected like a real one, but the page still has to answer that
    // nothing is selected.
    select("stockLst", 0);
    click("removeCmd");
    EXPECT_TRUE(ui.saw("Nothing is selected"));
    EXPECT_EQ(ui.lastMessage()->title, "Invalid Option");

    // Loaded twice: every category once.
    rows.category("LAPTOP");
    page->ProductInit();
    page->ProductInit();
    // The second load replaces the entries of the first, and the blank line from the empty table
    // is gone.
    EXPECT_EQ(entries(chooser("attribSelCbo")), QStringList({"LAPTOP"}));
}

TEST_F(ProductPageTest, ACategoryTypedInSmallLettersIsShownInCapitalsAndTheMenuFollows)
{
    rows.category("LAPTOP");
    page->ProductInit();
    // The spy has to be attached before the category is added, because it records just the signals
    // sent after it was made.
    QSignalSpy changed(&cache, &LookupCache::changed);
    // Typed as key presses, so the text passes through the box's own input handling, which turns
    // it into capitals.
    QTest::keyClicks(box("stockTxt"), "laptop");
    EXPECT_EQ(box("stockTxt")->text(), "LAPTOP");
    QTest::keyClick(box("stockTxt"), Qt::Key_Return);
    EXPECT_TRUE(ui.saw("Category already exists!"));
    EXPECT_EQ(ui.lastMessage()->title, "Invalid Entry");
    // A duplicate clears the box, unlike a text that is too long, which is kept for correction.
    EXPECT_TRUE(box("stockTxt")->text().isEmpty());

    QTest::keyClicks(box("stockTxt"), "tablet");
    click("addCmd");
    EXPECT_EQ(lines(list("stockLst")), QStringList({"LAPTOP", "TABLET"}));
    EXPECT_EQ(entries(chooser("subCatCbo")), QStringList({"LAPTOP", "TABLET"}));
    // Other signals may arrive as well; it is enough that one of them names the Categories list.
    EXPECT_TRUE(changed.contains(QVariantList{QVariant::fromValue(LookupCache::List::Categories)}));

    // The box takes thirty characters; more than twenty are refused and kept.
    QTest::keyClicks(box("stockTxt"), QString(35, QLatin1Char('x')));
    // Of the 35 letters typed the box holds 30, which is still over the limit of 20, so the rule's
    // own message is reached.
    EXPECT_EQ(box("stockTxt")->text().size(), 30);
    click("addCmd");
    EXPECT_TRUE(ui.saw("Category cannot be more than 20 characters in length"));
    EXPECT_EQ(box("stockTxt")->text().size(), 30);
}

TEST_F(ProductPageTest, SubCategoriesOfTheChosenCategory)
{
    rows.category("DESKTOP");
    rows.category("LAPTOP");
    page->ProductInit();
    page->findChild<QTabWidget*>("optionsTab")->setCurrentIndex(1);
    // Choosing a category decides which one the new sub-categories go to and which ones the list
    // shows.
    chooser("subCatCbo")->setCurrentText("LAPTOP");
    box("subCatTxt")->setText("Gaming");
    click("subCatAdd");
    box("subCatTxt")->setText("Business");
    click("subCatAdd");
    // The entries appear in the order they were added, not by alphabet, and the cache gives the
    // same order.
    EXPECT_EQ(lines(list("subCatLst")), QStringList({"Gaming", "Business"}));
    EXPECT_EQ(cache.subCategoriesOf("LAPTOP"), QStringList({"Gaming", "Business"}));
    box("subCatTxt")->setText("gaming");
    click("subCatAdd");
    EXPECT_TRUE(ui.saw("Sub Category already exists!"));
    box("subCatTxt")->setText("  ");
    click("subCatAdd");
    EXPECT_TRUE(ui.saw("Field is Empty!"));
    chooser("subCatCbo")->setCurrentText("DESKTOP");
    EXPECT_TRUE(lines(list("subCatLst")).isEmpty());

    // Removing the category takes its sub-categories from the cache too.
    chooser("subCatCbo")->setCurrentText("LAPTOP");
    // Row 1 is LAPTOP, because DESKTOP was stored first and stands at row 0.
    select("stockLst", 1);
    click("removeCmd");
    EXPECT_EQ(lines(list("stockLst")), QStringList({"DESKTOP"}));
    EXPECT_TRUE(cache.subCategoriesOf("LAPTOP").isEmpty());
    EXPECT_EQ(entries(chooser("subCatCbo")), QStringList({"DESKTOP"}));
    // The attribute chooser still offers LAPTOP after the removal, while the sub-category chooser
    // has dropped it.
    EXPECT_EQ(entries(chooser("attribSelCbo")), QStringList({"DESKTOP", "LAPTOP"}));
}

TEST_F(ProductPageTest, GradesConditionsAndAttributes)
{
    rows.category("LAPTOP");
    page->ProductInit();
    box("gradeTxt")->setText("AB");
    click("addGCbt");
    EXPECT_EQ(ui.lastMessage()->text, "Grades should only consist of single characters.\r\ne.g. A, B, C, D or 1, 2, 3, 4 etc");
    EXPECT_EQ(ui.lastMessage()->icon, ui::Icon::Information);
    EXPECT_EQ(box("gradeTxt")->text(), "AB");  // a refused length keeps the text
    // The refused text has to be cleared first, or the typed letter would be added to AB.
    box("gradeTxt")->clear();
    QTest::keyClicks(box("gradeTxt"), "a");
    // Return in the box adds the entry just as the button beside it does.
    QTest::keyClick(box("gradeTxt"), Qt::Key_Return);
    QTest::keyClicks(box("condTxt"), "second user");
    QTest::keyClick(box("condTxt"), Qt::Key_Return);
    EXPECT_EQ(lines(list("gradeLst")), QStringList({"A"}));
    EXPECT_EQ(lines(list("condLst")), QStringList({"SECOND USER"}));

    chooser("attribSelCbo")->setCurrentText("LAPTOP");
    QTest::keyClicks(box("attribTxt"), "Screen Size");
    // Attributes are turned to small letters while typing, the opposite of grades and conditions.
    EXPECT_EQ(box("attribTxt")->text(), "screen size");
    QTest::keyClick(box("attribTxt"), Qt::Key_Return);
    EXPECT_EQ(lines(list("attribLst")), QStringList({"screen size"}));
    select("attribLst", 0);
    click("removeACbt");
    EXPECT_TRUE(lines(list("attribLst")).isEmpty());
    EXPECT_EQ(rows.count("stock_attributes"), 0);
}

TEST_F(ProductPageTest, AUserWhoIsNotAnAdministratorIsTold)
{
    // The page was built while the user was still an administrator. The refusal below shows that
    // it does not go by a copy of the rights taken at that time.
    ctx.session.adminUser = false;
    page->ProductInit();
    box("condTxt")->setText("NEW");
    click("addCCbt");
    EXPECT_EQ(ui.lastMessage()->text, "Only an administrator may change these settings.");
    EXPECT_EQ(rows.count("condition"), 0);
}

}  // namespace
