/*
 * Runs the accounts interchange through its menu entries and windows, with a test ledger as the
 * data source and scripted answers in place of dialogs. Tests put accounts in the ledger and rows
 * in the database, queue the answers a run will ask for, start it, then check the contacts, the
 * written files and the recorded messages. Answers must be queued before the run that uses them.
 * Some tests call the export functions directly and share the same context, cache and registered
 * windows with the menu path.
 */
#include "sage/windows/ExportContactsWindow.h"
#include "sage/windows/SageContactsWindow.h"
#include "sage/windows/SageInterchange.h"
#include "sage/windows/SageWindows.h"

#include "LedgerFixture.h"
#include "core/LookupCache.h"
#include "support/AppFixture.h"
#include "support/Child.h"
#include "support/ListPick.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace sage;

class SageWindows : public AppFixture {
protected:
    LedgerFile ledgers;

    void SetUp() override
    {
        AppFixture::SetUp();
        // Must come before a test opens a window by its name or starts an interchange from the
        // menu.
        registerSageWindows(ctx);
        QDir().mkpath(ctx.paths.roaming);
        cache.defaultTaxCode = QStringLiteral("T1");
    }
    void TearDown() override
    {
        windows.unloadAll();
        // Objects released with deleteLater are destroyed only when this event is delivered, and
        // no event loop runs here to do it. Without it a window could outlive the fixture whose
        // context it uses.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void nameDataSource(const QString& name = LedgerFile::kDataSource) { rows.setting(QStringLiteral("SageODBC"), name); }
    QVariant contact(const QString& idref, const char* column)
    {
        // A column name can't be bound as a parameter, so it is put into the text. The reference
        // is bound, which lets O'NEILSUPPLIER through without escaping.
        auto r = t->selectRaw(QStringLiteral("SELECT %1 FROM contacts WHERE IDREF = ?").arg(QString::fromLatin1(column)),
                              {idref});
        // A failed query and a missing row give the same marker, so a comparison fails with
        // readable text instead of reading from an empty result.
        return r && !r->isEmpty() ? r->rows[0][0] : QVariant(QStringLiteral("<no contact>"));
    }
    static QByteArray fileText(const QString& path)
    {
        QFile f(path);
        // The marker keeps a missing file apart from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
    }
    // The file read back as CSV lines of fields.
    static QVector<QStringList> csv(const QString& path)
    {
        QVector<QStringList> out;
        // Splitting at the line feed leaves the carriage return on each line, where it is checked
        // and then cut off. The empty piece after the last line break is skipped.
        for (const QByteArray& line : fileText(path).split('\n'))
            if (!line.isEmpty()) {
                EXPECT_TRUE(line.endsWith('\r'));
                // Commas inside quotes are not recognised, so the field counts hold only as long
                // as no field carries a comma.
                out.append(QString::fromLatin1(line.chopped(1)).split(QLatin1Char(',')));
            }
        return out;
    }
    static void click(QWidget* w, const char* name) { QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton); }
    static QStringList texts(QListWidget* l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }
};

// ---------------------------------------------------------------- the imports from the menu

TEST_F(SageWindows, WithoutADataSourceTheImportDoesNothingAndSaysNothing)
{
    // The ledger does hold an account, so an import that ran anyway would show up as a contact.
    ledgers.add(Ledger::Sales, QStringLiteral("ACME01"));
    navigator.runInterchange(ui::Navigator::Interchange::ImportCustomers);
    navigator.runInterchange(ui::Navigator::Interchange::ImportSelective);
    EXPECT_EQ(rows.count(QStringLiteral("contacts")), 0);
    EXPECT_TRUE(ui.messages().isEmpty());
    EXPECT_FALSE(windows.isLoaded(kSageContactsName));
}

TEST_F(SageWindows, TheMenuImportsBothLedgers)
{
    nameDataSource();
    ledgers.add(Ledger::Sales, QStringLiteral("ACME01"), {{QStringLiteral("NAME"), QStringLiteral("ACME LTD")}});
    // Both ledgers use the same account number. The contact's reference adds CUSTOMER or SUPPLIER
    // to it, so the second import must not overwrite the first contact.
    ledgers.add(Ledger::Purchase, QStringLiteral("ACME01"), {{QStringLiteral("NAME"), QStringLiteral("ACME SUPPLIES")}});
    navigator.runInterchange(ui::Navigator::Interchange::ImportCustomers);
    navigator.runInterchange(ui::Navigator::Interchange::ImportSuppliers);
    EXPECT_TRUE(ui.messages().isEmpty()) << ui.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(contact(QStringLiteral("ACME01CUSTOMER"), "Account_Name").toString(), QStringLiteral("ACME LTD"));
    EXPECT_EQ(contact(QStringLiteral("ACME01SUPPLIER"), "Account_Name").toString(), QStringLiteral("ACME SUPPLIES"));
    EXPECT_FALSE(ui.busy());
}

TEST_F(SageWindows, AMissingDataSourceIsShownInTheErrorBoxNamingTheImport)
{
    nameDataSource(QStringLiteral("NotOnThisComputer"));
    navigator.runInterchange(ui::Navigator::Interchange::ImportSuppliers);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].startsWith(QStringLiteral("Error in SageImport.GetSageSuppliers : ")));
    EXPECT_FALSE(ui.messages()[0].contains(QStringLiteral("DSN=")));
}

// ---------------------------------------------------------------- the selective import window

TEST_F(SageWindows, TheSelectiveWindowListsEachLedgerAndImportsTheChosenAccount)
{
    nameDataSource();
    ledgers.add(Ledger::Sales, QStringLiteral("TWIN1"), {{QStringLiteral("NAME"), QStringLiteral(" TWINS ")},
                                                        {QStringLiteral("TELEPHONE"), QStringLiteral("111")}});
    // Both accounts show as TWINS once trimmed, so the name can't tell them apart. The phone
    // number reveals which was imported.
    ledgers.add(Ledger::Sales, QStringLiteral("TWIN2"), {{QStringLiteral("NAME"), QStringLiteral("TWINS")},
                                                        {QStringLiteral("TELEPHONE"), QStringLiteral("222")}});
    // The apostrophe in both number and name would end a quoted SQL text early if it were pasted
    // in.
    ledgers.add(Ledger::Purchase, QStringLiteral("O'NEIL"), {{QStringLiteral("NAME"), QStringLiteral("O'Neil's")}});
    navigator.runInterchange(ui::Navigator::Interchange::ImportSelective);
    auto* w = windows.find<SageContactsWindow>(kSageContactsName);
    ASSERT_NE(w, nullptr);
    auto* list = child<QListWidget>(w, "lstContacts");

    click(w, "cbtImport");  // before any listing: nothing
    EXPECT_EQ(rows.count(QStringLiteral("contacts")), 0);

    // The first click lists the customers. From then on the button names the ledger the next click
    // will show, and the label names the one now listed.
    click(w, "cbtSwitch");
    EXPECT_EQ(texts(list), (QStringList{QStringLiteral("TWINS"), QStringLiteral("TWINS")}));
    EXPECT_EQ(child<QPushButton>(w, "cbtSwitch")->text(), QStringLiteral("Supplier"));
    EXPECT_EQ(child<QLabel>(w, "Label1")->text(), QStringLiteral("Customer"));
    // Row 1 is the second of the twins, so TWIN2 has to arrive, and alone.
    list->setCurrentRow(1);
    click(w, "cbtImport");
    EXPECT_EQ(contact(QStringLiteral("TWIN2CUSTOMER"), "Phone_No").toString(), QStringLiteral("222"));
    EXPECT_EQ(rows.count(QStringLiteral("contacts")), 1);

    click(w, "cbtSwitch");
    EXPECT_EQ(texts(list), QStringList{QStringLiteral("O'Neil's")});
    EXPECT_EQ(child<QPushButton>(w, "cbtSwitch")->text(), QStringLiteral("Customer"));
    EXPECT_EQ(child<QLabel>(w, "Label1")->text(), QStringLiteral("Supplier"));
    list->setCurrentRow(0);
    click(w, "cbtImport");
    EXPECT_EQ(contact(QStringLiteral("O'NEILSUPPLIER"), "Account_Name").toString(), QStringLiteral("O'Neil's"));
    EXPECT_TRUE(ui.messages().isEmpty());
}

// ---------------------------------------------------------------- the transaction export

TEST_F(SageWindows, TheTransactionExportProposesTodaysFileAndAsksBeforeReplacingOne)
{
    rows.insert(QStringLiteral("credits"),
                {{QStringLiteral("Credit_No"), 57}, {QStringLiteral("Status"), QStringLiteral("Complete")},
                 {QStringLiteral("Customer_No"), QStringLiteral("ACME01")},
                 {QStringLiteral("Credit_Date"), QDateTime(QDate(2015, 4, 10), QTime(0, 0))},
                 {QStringLiteral("Net"), QStringLiteral("50")}, {QStringLiteral("Tax"), QStringLiteral("8.75")}});
    const QString path = ctx.paths.roaming + QStringLiteral("mine.csv");
    QFile existing(path);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("the first run's lines\r\n");
    existing.close();

    // The first answer picks the file, the second declines to replace it.
    ui.answerFile(path).answer(ui::Answer::No);
    navigator.runInterchange(ui::Navigator::Interchange::ExportTransactions);
    ASSERT_EQ(ui.count(QStringLiteral("save")), 1);
    // The proposal is the roaming folder plus the day as ddMMyy, so 10 April 2015 would give
    // transactions100415.csv.
    EXPECT_EQ(ui.asked[0].text, QDir(ctx.paths.roaming).filePath(QStringLiteral("transactions") +
                                                                 QDate::currentDate().toString(QStringLiteral("ddMMyy")) +
                                                                 QStringLiteral(".csv")));
    EXPECT_EQ(fileText(path), QByteArray("the first run's lines\r\n"));
    // The credit note stays Complete, which is what makes it due again in the second run below.
    EXPECT_EQ(rows.valueOf(QStringLiteral("credits"), QStringLiteral("Credit_No"), 57, QStringLiteral("Status")).toString(),
              QStringLiteral("Complete"));

    ui.answerFile(path).answer(ui::Answer::Yes);
    navigator.runInterchange(ui::Navigator::Interchange::ExportTransactions);
    const auto lines = csv(path);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], (QStringList{QStringLiteral("SC"), QStringLiteral("ACME01"), QStringLiteral("0020"),
                                     QStringLiteral("1"), QStringLiteral("10/04/2015"), QStringLiteral("'57'"),
                                     QStringLiteral("'Credit: 57'"), QStringLiteral("50"), QStringLiteral("T1"),
                                     QStringLiteral("8.75")}));
    // The context remembers the chosen path after a run that wrote its file. The cancelled run in
    // the next test leaves it empty.
    EXPECT_EQ(ctx.exportFile, path);
    EXPECT_FALSE(ui.busy());
}

TEST_F(SageWindows, CancellingTheTransactionExportTouchesNothing)
{
    navigator.runInterchange(ui::Navigator::Interchange::ExportTransactions);
    EXPECT_EQ(ui.count(QStringLiteral("save")), 1);
    EXPECT_TRUE(ctx.exportFile.isEmpty());
    EXPECT_TRUE(ui.messages().isEmpty());
}

// ---------------------------------------------------------------- the customer export

TEST_F(SageWindows, TheCustomerExportWritesEveryCustomerTheLedgerLacks)
{
    nameDataSource();
    // The ledger in another order than the contacts: every held account is still found.
    ledgers.add(Ledger::Sales, QStringLiteral("ZED"));
    ledgers.add(Ledger::Sales, QStringLiteral("ALPHA"));
    rows.contact(QStringLiteral("ALPHA"));
    rows.contact(QStringLiteral("ACME01"), QStringLiteral("Customer"),
                 {{QStringLiteral("Account_Name"), QStringLiteral("ACME LTD")},
                  {QStringLiteral("Street"), QStringLiteral("1 High St, Unit 2")},
                  {QStringLiteral("Town"), QStringLiteral("Leeds")},
                  {QStringLiteral("Phone_No"), QStringLiteral("0113 496 0000")},
                  {QStringLiteral("Credit_Limit"), QStringLiteral("1500")}});
    rows.contact(QStringLiteral("ZED"));
    // Suppliers are outside this export. With ALPHA and ZED already in the ledger, ACME01 is the
    // one record left.
    rows.contact(QStringLiteral("SUPP"), QStringLiteral("Supplier"));
    const QString path = ctx.paths.roaming + QStringLiteral("customers.csv");
    ui.answerFile(path);
    exportCustomers(ctx, LedgerFile::kDataSource);
    EXPECT_EQ(fileText(path),
              QByteArray("ACME01,ACME LTD,'1 High St Unit 2','','Leeds','','','','0113 496 0000','',Open Account,Rep 1,"
                         "Region 1,0,,0.00,0.00,0.00,1500.00,Agreed,30,0.00,0020,T1,'','','','',0,30,1\r\n"));
    EXPECT_EQ(csv(path).value(0).size(), 31);
    EXPECT_TRUE(ui.messages().isEmpty());
}

TEST_F(SageWindows, ACustomerWithoutANameStopsTheCustomerExportAndSaysSo)
{
    nameDataSource();
    rows.contact(QStringLiteral("A1"));
    rows.contact(QStringLiteral("B2"), QStringLiteral("Customer"), {{QStringLiteral("Account_Name"), QVariant()}});
    rows.contact(QStringLiteral("C3"));
    const QString path = ctx.paths.roaming + QStringLiteral("customers.csv");
    ui.answerFile(path);
    exportCustomers(ctx, LedgerFile::kDataSource);
    // The file keeps the one record written before B2 stopped the run, and C3 is never reached.
    EXPECT_EQ(csv(path).size(), 1);
    ASSERT_EQ(ui.messages().size(), 1);
    EXPECT_TRUE(ui.messages()[0].contains(QStringLiteral("B2")));
}

// ---------------------------------------------------------------- the Export Contacts window

TEST_F(SageWindows, ExportContactsMovesAccountsBetweenItsListsAndGeneratesTheirRecords)
{
    rows.contact(QStringLiteral("ACME01"), QStringLiteral("Customer"),
                 {{QStringLiteral("Account_Name"), QStringLiteral("ACME, LTD")}});
    rows.contact(QStringLiteral("BETA"));
    rows.contact(QStringLiteral("CAPPA"));
    rows.contact(QStringLiteral("SUPP"), QStringLiteral("Supplier"));
    ASSERT_TRUE(cache.getContacts());
    auto* w = qobject_cast<ExportContactsWindow*>(windows.open(kExportContactsName));
    ASSERT_NE(w, nullptr);
    auto* keep = child<QListView>(w, "lstKeep");
    auto* out = child<QListView>(w, "lstOut");
    EXPECT_EQ(shownTexts(keep), (QStringList{QStringLiteral("ACME01"), QStringLiteral("BETA"), QStringLiteral("CAPPA")}));
    EXPECT_FALSE(child<QPushButton>(w, "cbtOut")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w, "cbtIn")->isEnabled());

    w->moveOut();  // nothing chosen: nothing moves
    EXPECT_EQ(shownCount(out), 0);
    // Row 2 is CAPPA. The click goes to the list's viewport, so the test also covers the link from
    // choosing a row to enabling the button.
    QTest::mouseClick(keep->viewport(), Qt::LeftButton, {}, keep->visualRect(keep->model()->index(2, 0)).center());
    EXPECT_TRUE(child<QPushButton>(w, "cbtOut")->isEnabled());
    click(w, "cbtOut");
    EXPECT_EQ(shownTexts(out), QStringList{QStringLiteral("CAPPA")});
    // CAPPA was the last row, so its index no longer exists and the choice falls back to the new
    // last row.
    EXPECT_EQ(keep->currentIndex().data().toString(), QStringLiteral("BETA")) << "the last entry is chosen next";
    keep->setCurrentIndex(keep->model()->index(0, 0));
    w->moveOut();
    // ACME01 was moved second but is listed first, so the list is not kept in order of arrival.
    EXPECT_EQ(shownTexts(out), (QStringList{QStringLiteral("ACME01"), QStringLiteral("CAPPA")}));

    const QString path = ctx.paths.roaming + QStringLiteral("records.csv");
    ui.answerFile(path);
    click(w, "cbtExport");
    ASSERT_EQ(ui.count(QStringLiteral("save")), 1);
    EXPECT_TRUE(ui.asked[0].text.startsWith(QStringLiteral("Customer_")));
    // Accounts still in the keep list are the excluded ones, and the records come from the other
    // list. BETA is therefore in this file and absent from the CSV.
    EXPECT_EQ(fileText(ctx.paths.roaming + QStringLiteral("excludes.ini")), QByteArray("BETA\r\n"));
    const auto lines = csv(path);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 31);
    EXPECT_EQ(lines[0][1], QStringLiteral("ACME LTD"));
    EXPECT_EQ(lines[0][2], QStringLiteral("\"\""));
    EXPECT_EQ(lines[1][0], QStringLiteral("CAPPA"));
    // The window's deletion is only pending after the click, so it has to be carried out before
    // the window stops counting as loaded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(windows.isLoaded(kExportContactsName)) << "Generate closes the window";
}

TEST_F(SageWindows, CancellingGenerateKeepsTheWindowOpen)
{
    auto* w = qobject_cast<ExportContactsWindow*>(windows.open(kExportContactsName));
    ASSERT_NE(w, nullptr);
    click(w, "cbtExport");
    EXPECT_TRUE(windows.isLoaded(kExportContactsName));
    // The excludes are saved even though no file was chosen, so a cancel doesn't lose them.
    EXPECT_TRUE(QFile::exists(ctx.paths.roaming + QStringLiteral("excludes.ini")));
}

// ---------------------------------------------------------------- the complete run

TEST_F(SageWindows, TheCompleteRunImportsThenAsksForBothFilesAndACancelStopsOnlyItsOwnStep)
{
    nameDataSource();
    ledgers.add(Ledger::Purchase, QStringLiteral("PARTS"));
    ledgers.add(Ledger::Sales, QStringLiteral("ACME01"));
    // NEWONE is missing from the ledger, so the customer export has a record to write when it asks
    // for its file.
    rows.contact(QStringLiteral("NEWONE"));
    const QString transactions = ctx.paths.roaming + QStringLiteral("t.csv");
    // An empty path stands for a cancel. Answers are used up in the order they were queued, so
    // this line relies on the customers' file being asked for before the transactions.
    ui.answerFile(QString()).answerFile(transactions);  // the customers' file cancelled
    runSageInterchange(ctx);
    EXPECT_EQ(contact(QStringLiteral("PARTSSUPPLIER"), "Status").toString(), QStringLiteral("Supplier"));
    EXPECT_EQ(contact(QStringLiteral("ACME01CUSTOMER"), "Status").toString(), QStringLiteral("Customer"));
    ASSERT_EQ(ui.count(QStringLiteral("save")), 2);
    EXPECT_TRUE(ui.asked[0].text.contains(QStringLiteral("customers")));
    EXPECT_TRUE(ui.asked[1].text.contains(QStringLiteral("transactions")));
    // No invoice or credit note is due here, yet the file is still created.
    EXPECT_TRUE(QFile::exists(transactions));
    EXPECT_TRUE(ui.messages().isEmpty());
}
