// A document saved on another workstation at a VAT code this workstation's list did not hold when
// it started: opening it here reads the list again first and shows the document's own code; a code
// no list holds is said, and neither Save nor Recalculate stores the document at another code or
// other amounts.
#include "support/ServerWait.h"
#include "support/AppFixture.h"
#include "support/Child.h"
#include "support/LocaleText.h"
#include "support/UserHolding.h"

#include "app/Registration.h"
#include "purchasing/rules/PurchaseOrder.h"
#include "purchasing/windows/PurchaseOrderEditor.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "returns/windows/CreditNoteWindow.h"
#include "returns/windows/ReturnWindows.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include <ostream>

namespace {

// One run of every test below: the document is at T1 in both, and listedElsewhere settles whether
// T1 is in the tax list by the time the document is opened. The text in said is expected on
// opening and again when Save or Recalculate is refused.
struct CodeCase {
    const char* name;
    bool listedElsewhere;  // the other workstation added the code to the list before using it
    QString said;          // what this workstation says as it opens the document ("" for nothing)
};

// GoogleTest prints the parameter through this when a check fails. It is found by
// argument-dependent lookup, so it has to stay in the namespace of CodeCase.
std::ostream& operator<<(std::ostream& os, const CodeCase& c) { return os << c.name; }

// Compared whole with the recorded messages, so a change to the window's wording has to be made
// here too.
const QString kUnknownT1 = QStringLiteral("The tax code \"T1\" is not in the tax list. Choose a listed tax code.");

class DocumentCodeElsewhere : public AppFixture, public ::testing::WithParamInterface<CodeCase> {
protected:
    // Plays the workstation that adds the code and saves the documents; the windows under test
    // work on the fixture's own connection.
    std::unique_ptr<Database> other;

    void SetUp() override
    {
        AppFixture::SetUp();
        ctx.session.currentUser = QStringLiteral("ANN");
        ctx.session.adminUser = true;
        ctx.session.toolbarValue = ctx.session.heldRights = 0xFFF;
        // Neither listed rate gives the document's tax: 3,703.80 is taxed 703.72 at 19 % and
        // 185.19 at 5 %, against 259.27 at 7 %. A fall back to T0 or T2 therefore shows in the
        // amounts as well as in the code.
        rows.setting("Tax_Code", "T0", "19");
        rows.setting("Tax_Code", "T2", "5");
        rows.setting("Payment", "Account");
        rows.setting("Currency", "GBP");
        rows.category("LAPTOP");
        rows.contact("SUP1", "Supplier", {{"Account_Name", "Parts Ltd"}});
        rows.contact("C1", "Customer");
        ASSERT_TRUE(followWaitingForTheServer(t.db()).ok());
        for (auto& step : cache.startupSteps())
            ASSERT_TRUE(step.run().ok()) << step.caption.toStdString();
        registerAllWindows(ctx);
        other = t.openAnother();
        ASSERT_NE(other, nullptr);
        // T1 is written after the startup steps have run, so this workstation starts with T0 and
        // T2 alone. Moved above them, the row would already be there at startup and the later
        // reading of the list would go untested.
        if (GetParam().listedElsewhere)
            Rows(*other).setting("Tax_Code", "T1", "7");
    }
    void TearDown() override
    {
        windows.unloadAll();
        // Carries out deletions the closed windows left to the event loop, so that such objects
        // are gone before the connection below and the fixture's members.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        other.reset();
    }
    QString stored(const char* table, const char* key, qint64 no, const char* column)
    {
        const QVariant v = rows.valueOf(QLatin1String(table), QLatin1String(key), no, QLatin1String(column));
        // Columns whose name ends in "Code" come back as text; the others go through Money to two
        // decimals, so a stored 7 compares as "7.00".
        return QLatin1String(column).endsWith(QLatin1String("Code")) ? v.toString() : Money::fromVariant(v).toString2();
    }
};

TEST_P(DocumentCodeElsewhere, APurchaseOrderSavedUntouchedKeepsItsCodeAndAmounts)
{
    const CodeCase& c = GetParam();
    // The other workstation's order: 3,703.80 at T1 (7 %), tax 259.27, gross 3,963.07.
    const qint64 po = *purchasing::createOrder(*other, userHolding(QStringLiteral("BEN"), Right::Purchases),
                                               Right::Purchases, QDateTime::currentDateTime());
    Rows(*other).insert("purchase_order_items", {{"PO_No", po}, {"Category", "LAPTOP"}, {"Quantity", 1},
                                                 {"Unit_Price", "3703.80"}, {"Total_Price", "3703.80"}, {"Received", "FALSE"}});
    // Carriage is zero, so the whole tax comes from the one line, and the carriage code is T1 too,
    // so both codes are put to the test.
    Rows(*other).update("purchase_order", "PO_No", po,
                        {{"Supplier_No", "SUP1"}, {"Delivery_Date", QDateTime(QDate(2026, 6, 1), QTime(0, 0))},
                         {"Payment_Type", "Account"}, {"Currency", "GBP"}, {"Tax_Code", "T1"}, {"CarrTax_Code", "T1"},
                         {"Carriage_Net", "0"}, {"Carriage_Tax", "0"}, {"Net", "3703.80"}, {"Tax", "259.27"},
                         {"Gross", "3963.07"}});
    auto* e = qobject_cast<PurchaseOrderEditor*>(windows.open(kOrderEditorName));
    ASSERT_NE(e, nullptr);
    e->POView(po);
    auto* vat = child<QComboBox>(e, "cboSalesTax");
    EXPECT_EQ(ui.messages(), c.said.isEmpty() ? QStringList() : QStringList{c.said});
    // The box holds the code as its data and the rate as its text. With T1 unlisted both are
    // empty: no other code is preselected for a save to pick up.
    EXPECT_EQ(vat->currentData().toString(), c.listedElsewhere ? QStringLiteral("T1") : QString());
    EXPECT_EQ(vat->currentText(), c.listedElsewhere ? QStringLiteral("7") : QString());
    // Drops what was said on opening, so the next check sees the answer to the click alone.
    ui.clear();

    QTest::mouseClick(child<QPushButton>(e, "finishCbt"), Qt::LeftButton);
    EXPECT_EQ(ui.messages(), c.listedElsewhere ? QStringList{QStringLiteral("Purchase Order Saved")} : QStringList{c.said});
    // The same values are expected in both cases: after a save at T1 they come out unchanged, and
    // after a refusal nothing has been written.
    EXPECT_EQ(stored("purchase_order", "PO_No", po, "Tax_Code"), "T1");
    EXPECT_EQ(stored("purchase_order", "PO_No", po, "CarrTax_Code"), "T1");
    EXPECT_EQ(stored("purchase_order", "PO_No", po, "Tax"), "259.27");
    EXPECT_EQ(stored("purchase_order", "PO_No", po, "Gross"), "3963.07");
}

TEST_P(DocumentCodeElsewhere, ACreditNoteRecalculatedKeepsItsCodeOrIsRefused)
{
    const CodeCase& c = GetParam();
    const qint64 n = Rows(*other).insert(
        "credits", {{"Status", "Pending"}, {"Customer_No", "C1"}, {"Net", "100"}, {"Tax", "7"}, {"Gross", "107"},
                    {"Currency", "GBP"}, {"Tax_Code", "T1"}, {"Description", "GOODWILL"},
                    {"Credit_Date", QDateTime(QDate(2026, 3, 2), {})}});
    navigator.openCreditNote(n);
    auto* w = windows.find<CreditNoteWindow>(kCreditNoteName);
    ASSERT_NE(w, nullptr);
    auto* vat = child<QComboBox>(w, "cboTax");
    EXPECT_EQ(ui.messages(), c.said.isEmpty() ? QStringList() : QStringList{c.said});
    EXPECT_EQ(vat->currentData().toString(), c.listedElsewhere ? QStringLiteral("T1") : QString());
    ui.clear();

    QTest::mouseClick(child<QPushButton>(w, "cbtRecalculate"), Qt::LeftButton);
    // A recalculation that succeeds says nothing. At 7 % the net of 100 gives 7.00 and 107.00
    // again, where T0 would give 19.00 and 119.00.
    EXPECT_EQ(ui.messages(), c.said.isEmpty() ? QStringList() : QStringList{c.said});
    EXPECT_EQ(stored("credits", "Credit_No", n, "Tax_Code"), "T1");
    EXPECT_EQ(stored("credits", "Credit_No", n, "Tax"), "7.00");
    EXPECT_EQ(stored("credits", "Credit_No", n, "Gross"), "107.00");
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(VatCode, DocumentCodeElsewhere,
                         ::testing::Values(CodeCase{"AddedElsewhere", true, QString()},
                                           CodeCase{"ListedNowhere", false, kUnknownT1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
