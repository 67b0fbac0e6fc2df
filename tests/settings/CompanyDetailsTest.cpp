/*
 * Company details are checked on two levels: the phone number rule is called directly with a table
 * of inputs, and the page is driven through its widgets against a test database. Page tests type
 * into boxes, click the OK button and then read the table and the boxes separately, because what
 * is stored and what is shown may differ. The fixture signs in an administrator before it builds
 * the page; a test that needs another user changes the session afterwards. The last test leaves
 * the page out and lets two saves compete for the first row.
 */
#include "settings/rules/CompanyDetails.h"
#include "settings/windows/CompanyPage.h"
#include "support/AppFixture.h"
#include "support/SecondWorkstation.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QApplication>

namespace {

// The name becomes the end of the test's name, so it must be unique within the table and hold only
// letters, digits or underscores, as GoogleTest requires.
struct PhoneCase {
    const char* name;
    const char* number;
    bool valid;
};

class Phones : public ::testing::TestWithParam<PhoneCase> {};

TEST_P(Phones, DigitsWithPlusSigns)
{
    // With false the number is optional, which is why the empty and the blank case count as valid.
    // The PhoneRequired test passes true and expects a blank to fail.
    EXPECT_EQ(company::validPhone(QLatin1String(GetParam().number), false), GetParam().valid);
}

// Blanks around a number do not count, blanks inside it do: " +441234 " passes and "01234 567"
// fails. A plus sign needs digits with it.
INSTANTIATE_TEST_SUITE_P(Numbers, Phones,
                         ::testing::Values(PhoneCase{"Empty", "", true}, PhoneCase{"Spaces", "   ", true},
                                           PhoneCase{"Digits", "01234567890", true},
                                           PhoneCase{"International", " +441234 ", true},
                                           PhoneCase{"PlusAlone", "+", false},
                                           PhoneCase{"SpaceBetween", "01234 567", false},
                                           PhoneCase{"Hyphen", "01234-567", false},
                                           PhoneCase{"Letters", "0800FLOWERS", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhoneRequired, EmptyFailsWhenRequired) { EXPECT_FALSE(company::validPhone(" ", true)); }

class CompanyPageTest : public AppFixture {
protected:
    void SetUp() override
    {
        // The base set-up goes first so that it cannot overwrite the user set below; the page
        // comes last and gets the finished context.
        AppFixture::SetUp();
        ctx.session.currentUser = QStringLiteral("BOSS");
        ctx.session.adminUser = true;
        page = std::make_unique<company::CompanyPage>(ctx);
    }
    // findChild gives null when no child has this object name and type, so the names passed in
    // must match the page's exactly.
    QLineEdit* box(const char* name) { return page->findChild<QLineEdit*>(QLatin1String(name)); }
    QPlainTextEdit* text(const char* name) { return page->findChild<QPlainTextEdit*>(QLatin1String(name)); }
    void apply() { page->findChild<QPushButton*>(QStringLiteral("cbtOK"))->click(); }
    // The column goes into the SQL as text because a column name cannot be a bound parameter.
    // Unless there is exactly one row the result is a marker, "<0 rows>" for an empty table and
    // "<-1 rows>" for a failed query, so that a failing comparison shows the reason.
    QVariant stored(const char* column)
    {
        auto r = t->selectRaw(QStringLiteral("SELECT %1 FROM company_details").arg(QLatin1String(column)));
        return r && r->size() == 1 ? r->rows[0][0] : QVariant(QStringLiteral("<%1 rows>").arg(r ? r->size() : -1));
    }

    // A member of the derived fixture is destroyed before those of its base, so the page goes
    // before the context it was built on.
    std::unique_ptr<company::CompanyPage> page;
};

TEST_F(CompanyPageTest, FirstSaveAddsTheRowAndShowsItTrimmed)
{
    page->DetailsInit();
    box("txtName")->setText("ACME Trading");
    box("txtStreet1")->setText("  1 High Street");
    box("txtTel")->setText(" +441234 ");
    text("txtDisclaimer")->setPlainText("Goods remain ours until paid.\nE&OE 'as is'\n");
    apply();
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_EQ(rows.count("company_details"), 1);
    // Each column has its own treatment: the street keeps its leading blanks, the telephone number
    // loses them, and the untouched fax box is stored as NULL, not as empty text.
    EXPECT_EQ(stored("Street_1").toString(), "  1 High Street");
    EXPECT_EQ(stored("Tel").toString(), "+441234");
    EXPECT_TRUE(stored("Fax").isNull());
    // The street is trimmed on its way to the screen, so after the save the box and the row
    // differ.
    EXPECT_EQ(box("txtStreet1")->text(), "1 High Street");

    // Saving again changes nothing: the disclaimer round-trips with its apostrophes and breaks.
    apply();
    // Text altered by a load or a save would show after these repeats, and a save that inserted
    // instead of updating would leave more than one row.
    apply();
    EXPECT_EQ(stored("Invoice_Disclaimer").toString(), "Goods remain ours until paid.\nE&OE 'as is'\n");
    EXPECT_EQ(text("txtDisclaimer")->toPlainText(), "Goods remain ours until paid.\nE&OE 'as is'\n");
    EXPECT_EQ(rows.count("company_details"), 1);
}

TEST_F(CompanyPageTest, SavingKeepsTheLogoAndTheColumnsThePageDoesNotShow)
{
    // The length 10 has to be given because the logo holds a zero byte; without it the array would
    // end after the first four bytes and the test would miss a logo cut short.
    const qint64 id = rows.insert("company_details", {{"Name", "OLD"},
                                                     {"Town", "Leeds"},
                                                     {"Logo", QByteArray("\x89PNG\0bytes", 10)},
                                                     {"Logo_Name", "logo.png"},
                                                     {"Logo_Size", 10},
                                                     {"Email", "shop@example.com"}});
    // Loading comes before typing, since a load replaces what the boxes hold with the stored
    // values.
    page->DetailsInit();
    EXPECT_EQ(box("txtTown")->text(), "Leeds");
    box("txtName")->setText("NEW");
    box("txtTown")->clear();
    apply();
    EXPECT_EQ(rows.count("company_details"), 1);
    EXPECT_EQ(rows.valueOf("company_details", "id", id, "Name").toString(), "NEW");
    // A box the user emptied is written as NULL, while the logo columns and Email keep what they
    // had.
    EXPECT_TRUE(rows.valueOf("company_details", "id", id, "Town").isNull());
    EXPECT_EQ(rows.valueOf("company_details", "id", id, "Logo").toByteArray(), QByteArray("\x89PNG\0bytes", 10));
    EXPECT_EQ(rows.valueOf("company_details", "id", id, "Logo_Size").toLongLong(), 10);
    EXPECT_EQ(rows.valueOf("company_details", "id", id, "Email").toString(), "shop@example.com");
    EXPECT_TRUE(box("txtTown")->text().isEmpty());
}

TEST_F(CompanyPageTest, ABoxEmptiedElsewhereIsEmptiedHereAtTheNextLoad)
{
    const qint64 id = rows.insert("company_details", {{"Name", "ACME"}, {"Fax", "0123"}});
    page->DetailsInit();
    t->selectRaw("UPDATE company_details SET Fax = NULL WHERE id = ?", {id});
    // The second load has to clear the box for a NULL column. If it skipped NULLs, "0123" would
    // stay on screen and the next save could write it back.
    page->DetailsInit();
    EXPECT_TRUE(box("txtFax")->text().isEmpty());
}

struct RefusalCase {
    const char* name;
    const char* box;
    const char* text;
    const char* title;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second Test base
// beside the fixture's.
class NumberRefusals : public CompanyPageTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(NumberRefusals, NothingIsWrittenAndTheBoxHasTheFocus)
{
    // A hidden widget cannot take the keyboard focus, so the page has to be visible for the last
    // check.
    page->show();
    box("txtName")->setText("ACME");
    box(GetParam().box)->setText("01234 567");
    apply();
    const auto* m = ui.lastMessage();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text, QLatin1String(GetParam().text));
    EXPECT_EQ(m->title, QLatin1String(GetParam().title));
    EXPECT_EQ(m->icon, ui::Icon::Critical);
    EXPECT_EQ(rows.count("company_details"), 0);
    EXPECT_EQ(box(GetParam().box)->text(), "01234 567");
    // Where the platform makes no window active, no widget has the focus and focusWidget() is
    // null; that is accepted too.
    EXPECT_TRUE(box(GetParam().box)->hasFocus() || QApplication::focusWidget() == nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, NumberRefusals,
    ::testing::Values(RefusalCase{"Tel", "txtTel", "Telephone number is invalid", "Invalid Telephone Number"},
                      RefusalCase{"Tel2", "txtTel2", "Telephone number is invalid", "Invalid Telephone Number"},
                      RefusalCase{"Fax", "txtFax", "Fax number is invalid", "Invalid Fax Number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompanyPageTest, OnlyAnAdministratorSaves)
{
    // The page was built for an administrator, so the refusal depends on the right being looked up
    // at the time of saving.
    ctx.session.adminUser = false;
    box("txtName")->setText("ACME");
    apply();
    EXPECT_EQ(ui.lastMessage()->text, "Only an administrator may change these settings.");
    EXPECT_EQ(rows.count("company_details"), 0);
}

TEST_F(CompanyPageTest, AFailedSaveKeepsTheRowAndWhatWasTyped)
{
    rows.insert("company_details", {{"Name", "ACME"}});
    // Without its table the save fails in the database and not on a rule. One message is expected,
    // and no reload over the typed name.
    t->execRaw("DROP TABLE company_details");
    box("txtName")->setText("NEW");
    apply();
    EXPECT_EQ(ui.count("message"), 1);
    EXPECT_EQ(box("txtName")->text(), "NEW");
}

// Two workstations save the first details at once: the second waits for the first and then
// updates the row the first added.
TEST(CompanyDetailsSave, TwoWorkstationsSavingTheFirstDetailsLeaveOneRow)
{
    TestDatabase t;
    Session boss;
    boss.currentUser = QStringLiteral("BOSS");
    boss.adminUser = true;
    company::Details a, b;
    a[company::Name] = QStringLiteral("A");
    b[company::Name] = QStringLiteral("B");

    Transaction first(t.db());
    ASSERT_TRUE(first.ok());
    ASSERT_EQ(company::save(t.db(), boss, a).value(), company::Outcome::Saved);

    // Starting from NotAdmin means that a lambda that never ran cannot pass for a successful save.
    Result<company::Outcome> second = company::Outcome::NotAdmin;
    // The lambda saves through the database it is handed, not through t.db(), to which the open
    // transaction belongs.
    ASSERT_TRUE(whileHolding(t.target(), first, [&](Database& db) { second = company::save(db, boss, b); }));

    ASSERT_TRUE(second.ok()) << second.error().description.toStdString();
    EXPECT_EQ(*second, company::Outcome::Saved);
    auto r = t->selectRaw("SELECT Name FROM company_details");
    // Had both saves found the table empty and inserted, there would be two rows here.
    ASSERT_EQ(r->size(), 1);
    EXPECT_EQ(r->rows[0][0].toString(), "B");
}

}  // namespace
