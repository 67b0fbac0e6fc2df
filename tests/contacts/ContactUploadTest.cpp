/*
 * Checks the CSV file that a contact card writes for the accounting ledger. Each upload test opens
 * a card on a stored contact and calls uploadContact(), and those that expect a file first queue
 * the save dialog's answer and then compare the bytes written. What the file holds depends on the
 * ledger: an account missing from it gives a line, an account already there gives an empty file.
 * Prospects are turned away with a message.
 */
#include "ContactUiTest.h"

#include "sage/LedgerFixture.h"

#include <QFile>

using sage::Ledger;

// The contact card's hidden Upload button, pressed through its slot.
class ContactUpload : public ContactUiTest {
protected:
    LedgerFile ledgers;

    void SetUp() override
    {
        ContactUiTest::SetUp();
        rows.setting(QStringLiteral("SageODBC"), LedgerFile::kDataSource);
        cache.defaultTaxCode = QStringLiteral("T1");
        rows.contact(QStringLiteral("ACME01"), QStringLiteral("Customer"),
                     {{QStringLiteral("Account_Name"), QStringLiteral("O'BRIEN & CO")},
                      {QStringLiteral("Street"), QStringLiteral("1 High St, Unit 2")},
                      {QStringLiteral("Credit_Limit"), QStringLiteral("1500")}});
        // The same account number under both types makes the card's type decide which contact is
        // uploaded and which ledger is searched.
        rows.contact(QStringLiteral("ACME01"), QStringLiteral("Supplier"));
        rows.contact(QStringLiteral("MAYBE"), QStringLiteral("Prospect"));
        // Read only after the rows above are in, so that the cached contacts include them.
        ASSERT_TRUE(cache.getContacts());
    }
    ContactCard* cardOn(const QString& type, const QString& account)
    {
        auto* c = qobject_cast<ContactCard*>(windows.open(kContactCardName));
        EXPECT_NE(c, nullptr);
        if (c) {
            EXPECT_TRUE(c->openExisting(type, account));
        }
        return c;
    }
    QString file() const { return folder.filePath(QStringLiteral("upload.csv")); }
    QByteArray fileText()
    {
        QFile f(file());
        // The marker keeps a file that was never written apart from one written empty, which
        // AnAccountTheLedgerHoldsGivesAnEmptyFile relies on.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
    }
};

TEST_F(ContactUpload, ACustomerTheLedgerLacksIsWrittenFromItsStoredRow)
{
    ContactCard* c = cardOn(QStringLiteral("Customer"), QStringLiteral("ACME01"));
    ASSERT_NE(c, nullptr);
    // This text must not turn up in the expected line, which shows that the boxes on the card are
    // not what is uploaded.
    type(c, "txtTown", QStringLiteral("typed, not saved"));
    ui.answerFile(file());
    c->uploadContact();
    ASSERT_EQ(ui.count(QStringLiteral("save")), 1);
    EXPECT_TRUE(ui.asked[0].text.startsWith(QStringLiteral("ACME01_")));
    EXPECT_TRUE(ui.asked[0].text.endsWith(QStringLiteral(".csv")));
    // The street loses its comma, so "1 High St, Unit 2" stays one field, while the apostrophe in
    // O'BRIEN is kept as it is. The stored limit 1500 comes out as 1500.00.
    EXPECT_EQ(fileText(),
              QByteArray("ACME01,O'BRIEN & CO,'1 High St Unit 2','','','','','','','',Open Account,Rep 1,Region 1,0,,"
                         "0.00,0.00,0.00,1500.00,Agreed,30,0.00,4000,T1,'','','','',0,30,1\r\n"));
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_FALSE(ui.busy());
}

TEST_F(ContactUpload, AnAccountTheLedgerHoldsGivesAnEmptyFile)
{
    ledgers.add(Ledger::Purchase, QStringLiteral("ACME01"));
    ContactCard* c = cardOn(QStringLiteral("Supplier"), QStringLiteral("ACME01"));
    ASSERT_NE(c, nullptr);
    ui.answerFile(file());
    c->uploadContact();
    EXPECT_EQ(fileText(), QByteArray());
}

TEST_F(ContactUpload, ASupplierTheLedgerLacksIsWrittenInTheSameLayout)
{
    ledgers.add(Ledger::Sales, QStringLiteral("ACME01"));  // the other ledger does not count
    ContactCard* c = cardOn(QStringLiteral("Supplier"), QStringLiteral("ACME01"));
    ASSERT_NE(c, nullptr);
    ui.answerFile(file());
    c->uploadContact();
    EXPECT_TRUE(fileText().startsWith("ACME01,ACME01 LTD,"));
    EXPECT_TRUE(fileText().contains(",4000,T1,"));
}

TEST_F(ContactUpload, AProspectIsRefusedBeforeAnyDialog)
{
    ContactCard* c = cardOn(QStringLiteral("Prospect"), QStringLiteral("MAYBE"));
    ASSERT_NE(c, nullptr);
    c->uploadContact();
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Not available for Prospective contacts")});
    EXPECT_EQ(ui.count(QStringLiteral("save")), 0);
    EXPECT_FALSE(ui.busy());
}

TEST_F(ContactUpload, TheButtonStaysHidden)
{
    ContactCard* c = cardOn(QStringLiteral("Customer"), QStringLiteral("ACME01"));
    ASSERT_NE(c, nullptr);
    auto* upload = child<QAbstractButton>(c, "cbtUpload");
    EXPECT_FALSE(upload->isVisible());
    EXPECT_FALSE(upload->isEnabled());
}
