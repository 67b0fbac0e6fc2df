/*
 * Two settings pages are checked by clicking their save buttons and reading the settings table
 * back: one holds a data source name, the other two switches. Both keep each value in a row found
 * by its Type, and saving again has to update that row. Tests that look at the boxes call DataInit
 * or MiscInit first, because the stored values are loaded there. The rule for data source names is
 * also called directly with a table of inputs.
 */
#include "core/LookupCache.h"
#include "settings/rules/DataAndSwitches.h"
#include "settings/windows/DataPage.h"
#include "settings/windows/MiscPage.h"
#include "support/AppFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

struct NameCase {
    const char* name;
    const char* source;
    bool valid;
};

class DataSourceNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(DataSourceNames, NothingThatChangesTheConnectionString)
{
    EXPECT_EQ(switches::validDataSourceName(QLatin1String(GetParam().source)), GetParam().valid);
}

// In an ODBC connection string a semicolon separates attributes, an equals sign joins a keyword to
// its value and braces quote a value. "Accounts;UID=admin" would therefore add a user name to the
// connection. An empty name is allowed.
INSTANTIATE_TEST_SUITE_P(Names, DataSourceNames,
                         ::testing::Values(NameCase{"Plain", "Accounts 2026", true}, NameCase{"Empty", "", true},
                                           NameCase{"Semicolon", "Accounts;UID=admin", false},
                                           NameCase{"Equals", "Driver=x", false},
                                           NameCase{"Braces", "{Accounts}", false}),
                         [](const auto& info) { return std::string(info.param.name); });

class DataAndMiscPages : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ctx.session.currentUser = QStringLiteral("BOSS");
        ctx.session.adminUser = true;
    }
    QString valueOf(const char* type)
    {
        auto r = t->selectRaw("SELECT Value FROM settings WHERE Type = ?", {QLatin1String(type)});
        // A missing or doubled setting gives a marker such as "<0 rows>", which matches no
        // expected value.
        return r->size() == 1 ? r->rows[0][0].toString() : QStringLiteral("<%1 rows>").arg(r->size());
    }
};

TEST_F(DataAndMiscPages, TheDataSourceNameIsOneRowAndRefusedWithAttributes)
{
    switches::DataPage page(ctx);
    page.DataInit();
    auto* box = page.findChild<QLineEdit*>("txtSageODBC");
    EXPECT_TRUE(box->text().isEmpty());
    box->setText("Accounts");
    page.findChild<QPushButton*>("cbtSaveData")->click();
    // The second save replaces "Accounts", and the blanks around the name are kept, unlike those
    // around a telephone number.
    box->setText(" Ledger ");
    page.findChild<QPushButton*>("cbtSaveData")->click();
    EXPECT_EQ(switches::dataSourceName(t.db()).value(), std::optional<QString>(" Ledger "));

    box->setText("Ledger;PWD=x");
    page.findChild<QPushButton*>("cbtSaveData")->click();
    EXPECT_EQ(ui.lastMessage()->text, "A data source name may not contain ; { } or =");
    EXPECT_EQ(switches::dataSourceName(t.db()).value(), std::optional<QString>(" Ledger "));
    // Two saves and a refusal leave a single row, so the name was updated in place.
    EXPECT_EQ(rows.count("settings"), 1);

    // A new page has nothing typed into it, so what it shows must come from the stored value.
    switches::DataPage again(ctx);
    again.DataInit();
    EXPECT_EQ(again.findChild<QLineEdit*>("txtSageODBC")->text(), " Ledger ");
}

TEST_F(DataAndMiscPages, SavingTheSwitchesKeepsTheStoredEposSwitch)
{
    rows.setting("EPOS", QVariant(), "TRUE");
    rows.setting("Intermec", QVariant(), "true");  // small letters: off
    switches::MiscPage page(ctx);
    page.MiscInit();
    EXPECT_TRUE(page.findChild<QCheckBox*>("chkEPOS")->isChecked());
    EXPECT_FALSE(page.findChild<QCheckBox*>("chkIntermec")->isChecked());
    // Saving writes both switches as the boxes show them: EPOS stays "TRUE", and "true", which was
    // read as off, becomes "FALSE".
    page.findChild<QPushButton*>("cbtSaveMisc")->click();
    EXPECT_EQ(valueOf("EPOS"), "TRUE");
    EXPECT_EQ(valueOf("Intermec"), "FALSE");
    EXPECT_TRUE(cache.checkEPOS());
}

TEST_F(DataAndMiscPages, BothUntickedAreWrittenWhenMissing)
{
    switches::MiscPage page(ctx);
    page.MiscInit();
    page.findChild<QPushButton*>("cbtSaveMisc")->click();
    // A missing row is read as off, and saving writes that out as "FALSE" instead of leaving the
    // row absent.
    EXPECT_EQ(valueOf("EPOS"), "FALSE");
    EXPECT_EQ(valueOf("Intermec"), "FALSE");
}

TEST_F(DataAndMiscPages, OnlyAnAdministratorSaves)
{
    ctx.session.adminUser = false;
    switches::MiscPage misc(ctx);
    misc.findChild<QPushButton*>("cbtSaveMisc")->click();
    switches::DataPage data(ctx);
    data.findChild<QPushButton*>("cbtSaveData")->click();
    // The list holds the same text twice, one refusal from each page.
    EXPECT_EQ(ui.messages(), QStringList(2, "Only an administrator may change these settings."));
    EXPECT_EQ(rows.count("settings"), 0);
}

}  // namespace
