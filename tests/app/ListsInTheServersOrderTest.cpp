// Open lists on a workstation whose PostgreSQL database orders texts by a German locale, as an
// office's server may be made: there Ö orders with O, and hyphens and blanks count only where the
// letters alone are equal, so the server's order of account numbers and models is not the
// program's. A row another workstation adds or changes stands where a fresh read of the list puts
// it, a row whose sort columns did not change does not move, the model is not reset and the
// user's selection stays. On SQLite, whose collation is the program's own, the same holds.
#include "support/AppFixture.h"
#include "support/OtherWorkstation.h"

#include "app/Registration.h"
#include "contacts/rules/Contacts.h"
#include "contacts/windows/ContactWindows.h"
#include "purchasing/rules/PurchaseOrder.h"
#include "purchasing/windows/PurchasingWindows.h"
#include "stock/rules/StockBrowser.h"
#include "stock/windows/StockWindows.h"
#include "support/Child.h"
#include "support/KeptPictures.h"
#include "support/ListRead.h"
#include "ui/RowSetModel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSet>
#include <QTest>

#include <functional>
#include <ostream>

namespace {

enum class List { Customers, Stock, PurchaseOrders };

// Account numbers and models whose orders differ between the server's locale and the
// program's comparison.
const char* const kAccounts[] = {"ABEL",   "A-TEAM", "A TEAM2", "OBERMANN", "ÖLWERK", "OZEAN", "ÖZTÜRK0",
                                 "OZ-BAU", "O ZEIT", "PAUL",    "ÜBEL",     "UHR",    "ULM",   "ZEBRA"};
struct Line {
    qint64 code;
    const char* manufacturer;
    const char* model;
};
const Line kLines[] = {{101, "HP", "ELITEBOOK 840 G5"}, {102, "HP", "ELITEBOOK 8400"},  {103, "HP", "ELITEBOOK 840 G5"},
                       {104, "HP", "ELITEBOOK 8400"},   {105, "DELL", "LATITUDE-X"},   {106, "DELL", "LATITUDEA"},
                       {107, "DELL", "LATITUDE-X"},     {108, "DELL", "LATITUDEA"},    {109, "ÖKOTEC", "M-1"},
                       {110, "OKI", "B 432"},           {111, "OKI", "B4 30"},         {114, "\u039CSD", "A"}};
// A manufacturer under the micro sign, which lower-cases to itself, beside the one above under the
// Greek capital mu, which lower-cases to the small mu: Qt's case folding takes both for the small
// mu.
const char* const kMicroSign = "\u00B5SD";

// What the other workstation commits, with its notice.
using Work = std::function<void(Database& other)>;

Work changeCustomer(const QString& account, const QString& column, const QVariant& value)
{
    return [=](Database& other) {
        Transaction tx(other);
        ASSERT_TRUE(other.selectRaw(QStringLiteral("UPDATE contacts SET %1 = ? WHERE Account_No = ?").arg(column),
                                    {value, account})
                        .ok());
        other.notices().contactChanged(QStringLiteral("Customer"), account);
        ASSERT_TRUE(tx.commit().ok());
    };
}

Work addCustomer(const QString& account)
{
    return [=](Database& other) {
        Transaction tx(other);
        Rows(other).contact(account);
        other.notices().contactChanged(QStringLiteral("Customer"), account);
        ASSERT_TRUE(tx.commit().ok());
    };
}

Work changeLine(qint64 code, const QString& column, const QVariant& value)
{
    return [=](Database& other) {
        Transaction tx(other);
        Rows(other).update(QStringLiteral("stock_batch"), QStringLiteral("Batch_Code"), code, {{column, value}});
        other.notices().stockLineChanged(code);
        ASSERT_TRUE(tx.commit().ok());
    };
}

// Lines added in one work, heard in one notice.
Work addLines(const QVector<Line>& lines)
{
    return [=](Database& other) {
        Transaction tx(other);
        for (const Line& l : lines) {
            Rows(other).stockLine({{"Batch_Code", l.code},
                                   {"Manufacturer", QString::fromUtf8(l.manufacturer)},
                                   {"Model_Name", QString::fromUtf8(l.model)}});
            other.notices().stockLineChanged(l.code);
        }
        ASSERT_TRUE(tx.commit().ok());
    };
}

Work changeOrder(qint64 poNo, const QString& column, const QVariant& value)
{
    return [=](Database& other) {
        Transaction tx(other);
        Rows(other).update(QStringLiteral("purchase_order"), QStringLiteral("PO_No"), poNo, {{column, value}});
        other.notices().documentChanged(ChangeNotices::Document::PurchaseOrder, poNo);
        ASSERT_TRUE(tx.commit().ok());
    };
}

Work addOrder(qint64 poNo, const QString& supplier)
{
    return [=](Database& other) {
        Transaction tx(other);
        Rows(other).insert(QStringLiteral("purchase_order"),
                           {{"PO_No", poNo}, {"Status", "Pending"}, {"Supplier_No", supplier}});
        other.notices().documentChanged(ChangeNotices::Document::PurchaseOrder, poNo);
        ASSERT_TRUE(tx.commit().ok());
    };
}

struct OrderCase {
    const char* name;
    List list;
    const char* filter;    // typed into the customer list's name box, "" for none
    const char* selected;  // the key of the row the user has selected
    Work work;
};

std::ostream& operator<<(std::ostream& os, const OrderCase& c) { return os << c.name; }

const OrderCase kCases[] = {
    {"BalanceOfACustomerUnderO", List::Customers, "", "PAUL", changeCustomer("ÖLWERK", "Balance", "125.5")},
    {"CustomerAddedAmongTheOs", List::Customers, "", "PAUL", addCustomer("ÖZTÜRK1")},
    {"CustomerAddedBeforeTheHyphens", List::Customers, "", "OZ-BAU", addCustomer("ÖKO")},
    {"CustomerAddedAmongTheBlanks", List::Customers, "", "ABEL", addCustomer("A TEAM1")},
    {"BalanceOfANamedCustomer", List::Customers, "O", "OBERMANN", changeCustomer("OZEAN", "Balance", "9.95")},
    {"NamedCustomerAdded", List::Customers, "O", "OZEAN", addCustomer("OZ ALT")},
    {"LocationOfALine", List::Stock, "", "107", changeLine(101, "Location", "SHELF 9")},
    {"LocationOfAnotherModelsLine", List::Stock, "", "101", changeLine(105, "Location", "SHELF 9")},
    {"LineAddedAmongTheModels", List::Stock, "", "104", addLines({{112, "HP", "ELITEBOOK 840 G3"}})},
    {"LineAddedUnderAnUmlaut", List::Stock, "", "105", addLines({{113, "ÖKO", "X"}})},
    // The second new line goes before the first: each is put after the line before it, once that
    // one is in place.
    {"LinesAddedOneAfterTheOther", List::Stock, "", "104",
     addLines({{116, "HP", "ELITEBOOK 840 G4"}, {117, "HP", "ELITEBOOK 840 G3"}})},
    {"LineRenamedIntoAnotherGroup", List::Stock, "", "106", changeLine(103, "Model_Name", "ELITEBOOK 84 1")},
    {"LineAddedUnderTheMicroSign", List::Stock, "", "114", addLines({{115, kMicroSign, "B"}})},
    {"SupplierOfAnOrder", List::PurchaseOrders, "", "30", changeOrder(20, "Supplier_No", "ÖKOTEC")},
    {"OrderAdded", List::PurchaseOrders, "", "30", addOrder(25, "ÜBEL")},
};

// The books above on a server collated de_DE, this workstation beside another; each test opens its
// list.
class ServerOrderedLists : public AppFixture {
protected:
    ServerOrderedLists() : AppFixture(TestDatabase::ServerLocale{QStringLiteral("de_DE.utf8")}) {}

    std::unique_ptr<Database> other;
    DataGrid* grid = nullptr;
    int resets = 0;
    int heard = 0;  // notices heard from the other workstation
    // Customers of these accounts are named `oneName`; the others after their account.
    QSet<QString> ofOneName;
    QString oneName;

    void SetUp() override
    {
        AppFixture::SetUp();
        ctx.session.currentUser = QStringLiteral("ANN");
        ctx.session.adminUser = true;
        ctx.session.toolbarValue = ctx.session.heldRights = 0xFFF;
        registerAllWindows(ctx);
        rows.category("LAPTOP");
        for (const char* account : kAccounts) {
            const QString a = QString::fromUtf8(account);
            QVariantMap values;
            if (ofOneName.contains(a))
                values.insert(QStringLiteral("Account_Name"), oneName);
            rows.contact(a, QStringLiteral("Customer"), values);
        }
        for (const Line& l : kLines)
            rows.stockLine({{"Batch_Code", l.code},
                            {"Manufacturer", QString::fromUtf8(l.manufacturer)},
                            {"Model_Name", QString::fromUtf8(l.model)}});
        for (int po = 10; po <= 40; po += 10)
            rows.insert("purchase_order", {{"PO_No", po}, {"Status", "Pending"}, {"Supplier_No", "ZEBRA"}});
        startBesideAnother(t, cache, other);
    }
    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        other.reset();
    }

    // The list opened as its user opens it, and its grid followed.
    void open(List list, const char* filter)
    {
        switch (list) {
        case List::Customers: {
            navigator.openContacts(QStringLiteral("Customer"));
            QWidget* window = windows.find(kContactListName);
            if (*filter) {
                QLineEdit* box = child<QComboBox>(window, "cboCustomer")->lineEdit();
                box->clear();
                QTest::keyClicks(box, QString::fromUtf8(filter));
                QTest::keyClick(box, Qt::Key_Return);
            }
            untilListed(window);
            grid = child<DataGrid>(window, "contactsGrd");
            break;
        }
        case List::Stock:
            navigator.openStockCategory(0, Right::Stock);
            grid = child<DataGrid>(windows.find(kStockWindowName), "batchGrid");
            break;
        case List::PurchaseOrders:
            navigator.openPurchaseOrders();
            grid = child<DataGrid>(windows.find(kOrderListName), "POGrd");
            break;
        }
        ASSERT_NE(grid, nullptr);
        untilListed(grid);
        QCoreApplication::processEvents();
        ASSERT_GT(grid->rows()->rowCount(), 0);
        QObject::connect(grid->rows(), &QAbstractItemModel::modelReset, grid, [this] { ++resets; });
        countHeardFromElsewhere(t.db(), grid, heard);
    }

    // The list as its window's statement reads it now.
    RowTable freshRead(List list, const char* filter)
    {
        switch (list) {
        case List::Customers: {
            auto r = contacts::listContacts(t.db(), QStringLiteral("Customer"), QString::fromUtf8(filter));
            EXPECT_TRUE(r.ok());
            return r ? RowTable(*r) : RowTable();
        }
        case List::Stock: {
            auto r = stock::loadList(t.db(), stock::chooseList(ctx.session, ctx.pick, false), QStringLiteral("LAPTOP"));
            EXPECT_TRUE(r.ok());
            return r ? std::move(*r) : RowTable();
        }
        case List::PurchaseOrders: {
            auto r = purchasing::listOrders(t.db(), QStringLiteral("Pending"));
            EXPECT_TRUE(r.ok());
            return r ? std::move(*r) : RowTable();
        }
        }
        return {};
    }

    static QStringList keys(const RowTable& table)
    {
        QStringList out;
        for (int r = 0; r < table.size(); ++r)
            out << table.text(r, 0).trimmed();
        return out;
    }
    QStringList selectedKeys() const
    {
        QStringList out;
        for (const QModelIndex& i : grid->selectionModel()->selectedRows())
            out << grid->rows()->table().text(i.row(), 0).trimmed();
        return out;
    }
};

class ListsInTheServersOrder : public ServerOrderedLists, public ::testing::WithParamInterface<OrderCase> {
protected:
    void SetUp() override
    {
        ServerOrderedLists::SetUp();
        if (HasFatalFailure())
            return;
        open(GetParam().list, GetParam().filter);
    }
    RowTable freshRead() { return ServerOrderedLists::freshRead(GetParam().list, GetParam().filter); }
};

TEST_P(ListsInTheServersOrder, ARowPutInPlaceStandsWhereAFreshReadPutsIt)
{
    const OrderCase& c = GetParam();
    const RowTable& listed = grid->rows()->table();
    ASSERT_EQ(keys(listed), keys(freshRead()));
    const QString selected = QString::fromUtf8(c.selected);
    const int at = int(keys(listed).indexOf(selected));
    ASSERT_GE(at, 0);
    grid->selectRowIndex(at);

    const int before = heard;
    c.work(*other);
    untilHeard(t.db(), [&] { return heard > before; });

    const RowTable fresh = freshRead();
    ASSERT_EQ(keys(listed), keys(fresh));
    ASSERT_EQ(listed.columnCount(), fresh.columnCount());
    for (int r = 0; r < fresh.size(); ++r)
        for (int col = 0; col < fresh.columnCount(); ++col)
            EXPECT_EQ(listed.text(r, col), fresh.text(r, col)) << "row " << r << ", column " << col;
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(selectedKeys(), QStringList{selected});
    EXPECT_EQ(grid->currentRowIndex(), keys(listed).indexOf(selected));
    keptPictures::keep(grid->window(), QStringLiteral("ServersOrder-%1").arg(QLatin1String(c.name)));
}

INSTANTIATE_TEST_SUITE_P(Lists, ListsInTheServersOrder, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a row whose neighbour the list does not hold yet
//
// Two workstations add rows a few milliseconds apart: the second commits between the first's
// notice reaching this workstation and its list reading the named row, so the row read has a
// neighbour in the table that the list hears of only afterwards. The row stands where a fresh
// read without that neighbour puts it, and once the neighbour's own notice is heard the list is
// what a fresh read gives. A filter of one name lists the customers of that name, between whom
// the whole list holds others.

const char* const kOneName = "MÜLLER GMBH";
const char* const kOfOneName[] = {"ABEL", "OBERMANN", "OZEAN", "ÖLWERK", "PAUL", "ZEBRA"};

Work addCustomerOfOneName(const QString& account)
{
    return [=](Database& other) {
        Transaction tx(other);
        Rows(other).contact(account, QStringLiteral("Customer"),
                            {{QStringLiteral("Account_Name"), QString::fromUtf8(kOneName)}});
        other.notices().contactChanged(QStringLiteral("Customer"), account);
        ASSERT_TRUE(tx.commit().ok());
    };
}

struct NeighbourCase {
    const char* name;
    List list;
    const char* filter;     // typed into the customer list's name box, "" for none
    const char* placed;     // the key of the row added first
    Work addPlaced;
    const char* neighbour;  // the key of the row committed while the first one's notice is heard
    Work addNeighbour;
};

std::ostream& operator<<(std::ostream& os, const NeighbourCase& c) { return os << c.name; }

const NeighbourCase kNeighbourCases[] = {
    {"CustomerAddedBeforeIt", List::Customers, "", "ÖZ2", addCustomerOfOneName("ÖZ2"), "ÖZ1",
     addCustomerOfOneName("ÖZ1")},
    {"CustomerOfTheOneNameListedAddedBeforeIt", List::Customers, kOneName, "ÖZ2", addCustomerOfOneName("ÖZ2"), "ÖZ1",
     addCustomerOfOneName("ÖZ1")},
    {"LineAddedBeforeIt", List::Stock, "", "121", addLines({{121, "ÖAK", "Z2"}}), "120", addLines({{120, "ÖAK", "Z1"}})},
};

class ANeighbourNotYetHeard : public ServerOrderedLists, public ::testing::WithParamInterface<NeighbourCase> {
protected:
    QObject hooks;
    bool neighbourAdded = false;
    QStringList whenPlaced;  // the list's keys once the first row's notice was followed

    void SetUp() override
    {
        for (const char* account : kOfOneName)
            ofOneName.insert(QString::fromUtf8(account));
        oneName = QString::fromUtf8(kOneName);
        ServerOrderedLists::SetUp();
        if (HasFatalFailure())
            return;
        const NeighbourCase& c = GetParam();
        // Heard before the list hears it (connected before the window is made): the other
        // workstation commits the neighbour at that moment.
        onNoticeOfPlaced([this, &c] {
            if (!neighbourAdded) {
                neighbourAdded = true;
                c.addNeighbour(*other);
            }
        });
        open(c.list, c.filter);
        // Heard after the list followed it.
        onNoticeOfPlaced([this] { whenPlaced = keys(grid->rows()->table()); });
    }

    void onNoticeOfPlaced(const std::function<void()>& then)
    {
        const QString placed = QString::fromUtf8(GetParam().placed);
        ChangeNotices& notices = t.db().notices();
        QObject::connect(&notices, &ChangeNotices::contactRowsChanged, &hooks,
                         [&notices, placed, then](const QStringList& accounts, bool) {
                             if (notices.elsewhere() && accounts.contains(placed))
                                 then();
                         });
        QObject::connect(&notices, &ChangeNotices::stockChanged, &hooks,
                         [&notices, placed, then](const QList<qint64>& codes) {
                             if (notices.elsewhere() && codes.contains(placed.toLongLong()))
                                 then();
                         });
    }
};

TEST_P(ANeighbourNotYetHeard, TheRowStandsWhereAFreshReadPutsIt)
{
    const NeighbourCase& c = GetParam();
    const RowTable& listed = grid->rows()->table();
    ASSERT_EQ(keys(listed), keys(freshRead(c.list, c.filter)));

    const int before = heard;
    c.addPlaced(*other);
    untilHeard(t.db(), [&] { return heard >= before + 2; });  // the row's notice, then its neighbour's
    ASSERT_TRUE(neighbourAdded);

    const QStringList fresh = keys(freshRead(c.list, c.filter));
    QStringList withoutNeighbour = fresh;
    withoutNeighbour.removeAll(QString::fromUtf8(c.neighbour));
    ASSERT_EQ(withoutNeighbour.size(), fresh.size() - 1);
    EXPECT_EQ(whenPlaced, withoutNeighbour);
    EXPECT_EQ(keys(listed), fresh);
    EXPECT_EQ(resets, 0);
}

INSTANTIATE_TEST_SUITE_P(Lists, ANeighbourNotYetHeard, ::testing::ValuesIn(kNeighbourCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
