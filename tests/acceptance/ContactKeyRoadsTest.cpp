// A contact's account number is one key on every road: the accounting package's import writes it
// trimmed as the rest of the program trims it, and two accounts of one run that the database
// takes for one contact are refused naming both before anything is written. Whatever the import
// wrote, the contact list opens that contact's card, the card's Delete deletes that contact, an
// order for it bills it, and Paid settles it; never its twin. Each reference is imported beside
// a twin and alone, through the windows, on the engine the tests run on.
#include "support/ListPick.h"
#include "RoadFixture.h"

#include "contacts/windows/ContactWindows.h"
#include "core/TextHelpers.h"
#include "fulfilment/windows/DespatchWindows.h"
#include "fulfilment/windows/InvoiceWindows.h"
#include "sage/LedgerFixture.h"
#include "sales/windows/SalesWindows.h"
#include "support/Rows.h"
#include "ui/Navigator.h"
#include "ui/RowSetModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListView>

namespace {

struct KeyCase {
    const char* name;
    QString reference;  // the account reference of BETA LTD as the ledger holds it
    QString twin;       // the reference of ALPHA LTD, imported in the same run as its twin
    bool oneOnSQLite;   // whether the engine takes the two references for one contact
    bool oneOnPostgres;
};

enum class Run { BesideItsTwin, Alone };

struct KeyRoad {
    KeyCase key;
    Run run;
};

const QString kAcme = QStringLiteral("ACME01");

const KeyCase kCases[] = {
    {"TrailingSpace", QStringLiteral("ACME01 "), kAcme, true, true},
    {"LeadingSpace", QStringLiteral(" ACME01"), kAcme, true, true},
    {"Tab", QStringLiteral("ACME01\t"), kAcme, true, true},
    {"LineFeed", QStringLiteral("ACME01\n"), kAcme, true, true},
    {"NoBreakSpace", QStringLiteral("ACME01\u00A0"), kAcme, true, true},
    {"IdeographicSpace", QStringLiteral("\u3000ACME01"), kAcme, true, true},
    // Characters that show as nothing at either end go as white space does.
    {"ZeroWidthSpace", QStringLiteral("ACME01\u200B"), kAcme, true, true},
    {"ByteOrderMarkInFront", QStringLiteral("\uFEFFACME01"), kAcme, true, true},
    {"LetterCase", QStringLiteral("acme01"), kAcme, true, true},
    // PostgreSQL lower-cases "İ" to "i" by the database's locale; SQLite keeps it a letter of its own.
    {"CapitalIWithADot", QStringLiteral("\u0130X01"), QStringLiteral("IX01"), false, true},
    // "ı" has no capital of its own to either engine, though Qt's capital of it is "I".
    {"SmallDotlessI", QStringLiteral("\u0131X01"), QStringLiteral("IX01"), false, false},
    // Qt's capitals of "ß" are "SS", of "ſ" "S"; neither engine takes them for those.
    {"SharpS", QStringLiteral("STRA\u00DFE"), QStringLiteral("STRASSE"), false, false},
    {"LongS", QStringLiteral("\u017FX01"), QStringLiteral("SX01"), false, false},
    // The Kelvin sign is "k" to both engines.
    {"KelvinSign", QStringLiteral("\u212AX01"), QStringLiteral("KX01"), true, true},
    // Look-alikes that are other letters, and a character that is no white space.
    {"CyrillicA", QStringLiteral("\u0410CME01"), kAcme, false, false},
    {"FullwidthDigits", QStringLiteral("ACME\uFF10\uFF11"), kAcme, false, false},
    {"ZeroWidthSpaceInside", QStringLiteral("ACME\u200B01"), kAcme, false, false},
};

class ContactKeyRoad : public RoadFixture, public ::testing::WithParamInterface<KeyRoad> {
protected:
    Stocked stock;
    LedgerFile ledger;

    void SetUp() override
    {
        RoadFixture::SetUp();
        if (HasFatalFailure())
            return;
        stock = stockUp(1);
        Rows(db()).setting(QStringLiteral("SageODBC"), LedgerFile::kDataSource);
    }

    bool takenForOne() const
    {
        const KeyCase& k = GetParam().key;
        return GetParam().run == Run::BesideItsTwin &&
               (run->context().db->dialect().isPostgres() ? k.oneOnPostgres : k.oneOnSQLite);
    }

    // The account number a contact of this name is stored under; "<none>" when there is none.
    QString numberOf(const QString& name)
    {
        const QVariant v =
            value("SELECT Account_No FROM contacts WHERE Account_Name = ? AND Status = 'Customer'", {name});
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }
    QString balanceOf(const QString& name)
    {
        return money("SELECT Balance FROM contacts WHERE Account_Name = ? AND Status = 'Customer'", {name});
    }
    qint64 contactsNamed(const QString& name)
    {
        return number("SELECT COUNT(*) FROM contacts WHERE Account_Name = ?", {name});
    }

    // The sales ledger imported from the File menu's Import of customers; what the user was told.
    QStringList importCustomers()
    {
        ui.clear();
        ctx().navigator->runInterchange(ui::Navigator::Interchange::ImportCustomers);
        return ui.messages();
    }

    // A new order for the customer of this name, chosen from the order window's list of customers,
    // five cables on it, handed over on account and its despatch completed by Override. The order.
    qint64 billFiveCables(const QString& name, const QString& number)
    {
        toolbar(QStringLiteral("Sales"));
        QWidget* w = windows().find(kSalesOrderName);
        EXPECT_NE(w, nullptr);
        if (!w)
            return 0;
        ui.clear();
        click(w, "cbtNewSO");
        const qint64 order = text(w, "txtSalesOrderNo").toLongLong();
        click(w, "findCustCbt_0");
        const int found = activateText(child<QListView>(w, "custLst_0"), name);
        EXPECT_EQ(found, 1) << name.toStdString();
        if (found != 1)
            return 0;
        EXPECT_EQ(text(w, "txtCustomerNo1_0"), number);
        EXPECT_EQ(text(w, "txtCustomer"), name);
        QWidget* s = addItem(w);
        if (!s)
            return 0;
        pickQuantity(s, QStringLiteral("CABLES"), stock.cables, QStringLiteral("5"));
        closeStockWindows();
        choose(w, "cboPaymentType", QStringLiteral("Account"));
        ui.clear();
        click(w, "cbtDespatch");
        EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("This Order has been sent for Despatch!")});

        QWidget* items = openDespatchOf(order);
        EXPECT_NE(items, nullptr);
        if (!items)
            return 0;
        ui.clear();
        ui.answerInput(QString());
        click(items, "cbtOverride");
        EXPECT_TRUE(ui.saw(QStringLiteral("This Order has been successfully fulfilled.")))
            << ui.messages().join('\n').toStdString();
        windows().unloadForm(kDespatchItemsName);
        return order;
    }

    // Paid ticked on the order's invoice in the invoice window.
    void markPaid(qint64 order)
    {
        const qint64 invoice = number("SELECT Invoice_No FROM invoice WHERE Sales_Order_No = ?", {order});
        ASSERT_GT(invoice, 0);
        toolbar(QStringLiteral("Invoices"));
        QWidget* w = windows().find(kInvoiceWindowName);
        ASSERT_NE(w, nullptr);
        click(w, "cbtRefresh");
        doubleClickRow(child<DataGrid>(w, "InvoiceGrd"), 0, QString::number(invoice));
        auto* paid = child<QCheckBox>(w, "chkPaid");
        ASSERT_TRUE(paid->isEnabled());
        ui.clear();
        QTest::mouseClick(paid, Qt::LeftButton);
        EXPECT_EQ(value("SELECT Paid FROM invoice WHERE Invoice_No = ?", {invoice}).toString(), "TRUE")
            << ui.messages().join('\n').toStdString();
        windows().unloadForm(kInvoiceWindowName);
    }

    // The customer's row double-clicked in the customer list; the card it opened shows the
    // contact and deletes it.
    void openAndDelete(const QString& name, const QString& number)
    {
        toolbar(QStringLiteral("Customer"));
        QWidget* list = windows().find(kContactListName);
        ASSERT_NE(list, nullptr);
        ui.clear();
        doubleClickRow(child<DataGrid>(list, "contactsGrd"), 1, name);
        QWidget* card = windows().find(kContactCardName);
        ASSERT_NE(card, nullptr) << ui.messages().join('\n').toStdString();
        EXPECT_EQ(child<QComboBox>(card, "cboAccountName")->currentText(), name);
        EXPECT_EQ(text(card, "txtAccountNumber"), number);
        ui.clear();
        ui.answer(ui::Answer::Yes);
        click(card, "deleteCbt");
        EXPECT_TRUE(ui.saw(QStringLiteral("This entry has been deleted"))) << ui.messages().join('\n').toStdString();
        windows().unloadForm(kContactListName);
    }
};

TEST_P(ContactKeyRoad, EveryRoadFindsTheContactTheImportWrote)
{
    const KeyCase& k = GetParam().key;
    const bool besideTwin = GetParam().run == Run::BesideItsTwin;
    if (besideTwin)
        ledger.add(sage::Ledger::Sales, k.twin, {{"NAME", "ALPHA LTD"}, {"BALANCE", 100.0}});
    ledger.add(sage::Ledger::Sales, k.reference, {{"NAME", "BETA LTD"}, {"BALANCE", 100.0}});

    const QStringList told = importCustomers();
    if (takenForOne()) {
        ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
        EXPECT_TRUE(told[0].contains(QStringLiteral("(\"ALPHA LTD\") and ")) &&
                    told[0].contains(QStringLiteral("(\"BETA LTD\") of the sales ledger would be one contact")))
            << told[0].toStdString();
        EXPECT_EQ(contactsNamed(QStringLiteral("ALPHA LTD")) + contactsNamed(QStringLiteral("BETA LTD")), 0);
        return;
    }
    ASSERT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
    // Stored without the white space of any kind, or a character that shows as nothing, at either
    // end, its letters as the ledger has them.
    const QString beta = text::trimKey(k.reference);
    ASSERT_EQ(numberOf(QStringLiteral("BETA LTD")), beta);
    EXPECT_EQ(value("SELECT IDREF FROM contacts WHERE Account_Name = 'BETA LTD'").toString(), beta + "CUSTOMER");
    if (besideTwin) {
        ASSERT_EQ(numberOf(QStringLiteral("ALPHA LTD")), k.twin);
    }
    recordOpeningBalances();

    const qint64 order = billFiveCables(QStringLiteral("BETA LTD"), beta);
    ASSERT_GT(order, 0);
    EXPECT_EQ(value("SELECT Customer_No FROM sales_order WHERE Sales_Order_No = ?", {order}).toString(), beta);
    EXPECT_EQ(balanceOf(QStringLiteral("BETA LTD")), "40.06");
    markPaid(order);
    EXPECT_EQ(balanceOf(QStringLiteral("BETA LTD")), "100.00");
    EXPECT_EQ(integrityFaults(), QStringList());

    openAndDelete(QStringLiteral("BETA LTD"), beta);
    EXPECT_EQ(contactsNamed(QStringLiteral("BETA LTD")), 0);
    if (besideTwin) {
        EXPECT_EQ(contactsNamed(QStringLiteral("ALPHA LTD")), 1);
        EXPECT_EQ(balanceOf(QStringLiteral("ALPHA LTD")), "100.00");
    }
}

std::vector<KeyRoad> everyRoad()
{
    std::vector<KeyRoad> out;
    for (const KeyCase& k : kCases)
        for (Run r : {Run::BesideItsTwin, Run::Alone})
            out.push_back({k, r});
    return out;
}

INSTANTIATE_TEST_SUITE_P(References, ContactKeyRoad, ::testing::ValuesIn(everyRoad()),
                         [](const ::testing::TestParamInfo<KeyRoad>& info) {
                             return std::string(info.param.key.name) +
                                    (info.param.run == Run::BesideItsTwin ? "BesideItsTwin" : "Alone");
                         });

}  // namespace
