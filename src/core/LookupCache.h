#pragma once

#include "core/KeptContacts.h"
#include "core/KeptOrders.h"
#include "core/db/ChangeNotices.h"
#include "core/db/DbError.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class Database;
class RowSet;
struct NamedQuery;

// The look-up lists every window reads instead of querying the reference tables each time.
// Filled at start-up and again at the reload points of the windows that change the tables.
// An empty table leaves one empty entry (readers test that), except the category attributes,
// which keep what they held.
//
// What another workstation commits reaches the lists through the connection's notices, once the
// connection follows the other workstations (Database::followOtherWorkstations): the contacts and
// purchase orders a notice names are read again, all of them in one statement, and put in place
// in the kept list; a notice that names a settings or stock table has its list read again; and
// every list is read again when notices were missed. The contacts or purchase orders of a notice
// that does not name them (a large import, a statement that named no order), and the contacts at
// start-up, are read whole on a connection of their own, off the window's thread, and put in place
// through the event loop once read. Nothing waits for such a read: a window that needs the whole
// list meanwhile says so and fills once it is in (ui/KeptWait), and a look-up of one contact or
// order reads that one from the database. A read that fails is told once, in words that name the
// list, and the list is read again at its next use, and now and then while nothing uses it. The
// notices are read as they arrive (PostgreSQL) and before a list is used (keepCurrent()); a
// connection that does not follow the others reads the contacts and purchase orders again whole
// where a window offers them.
class LookupCache : public QObject, private KeptContacts::Watcher, private KeptOrders::Watcher {
    Q_OBJECT
public:
    enum class List {
        Categories, Grades, Conditions, StockAttributes, CategoryAttributes, SubCategories, Contacts,
        PONums, TaxCodes, PaymentTypes, CardTypes, Currencies, CreditTerms, DefaultTax, DefaultPayment
    };
    Q_ENUM(List)
    // Where a list read whole stands on this workstation: in (current as the notices keep it),
    // being read on a connection of its own, or not in because its last read failed.
    enum class ReadState { In, Reading, Failed };
    Q_ENUM(ReadState)

    explicit LookupCache(Database& db, QObject* parent = nullptr);
    ~LookupCache() override;

    // Loaders that report their own errors (error box "OrvantaBas" and their name); false on failure.
    bool getStockCategories();
    bool getContacts(const QString& account = {});
    bool getPONums();
    // These three show their own error box and answer "" (or False); `ok` tells the caller
    // whether the answer came from the database.
    QString getDefaultTax(bool* ok = nullptr);
    QString getDefaultPayment(bool* ok = nullptr);
    bool checkEPOS(bool* ok = nullptr);
    // Loaders whose errors reach their caller.
    Status getGrades();
    Status getConditions();
    Status getStockAttributes();
    Status getCategoryAttributes();
    Status getSubCategories();
    Status getTaxCodes();
    Status getPaymentTypes();
    Status getCardTypes();
    Status getCurrencies();
    Status getCreditTerms();

    // A contact saved as new on this computer joins the list at its end.
    void appendContact(const ContactRow& row);

    // ---- what another workstation added
    // The lists are this workstation's copy of the tables. Before a window offers contacts or
    // purchase orders for choice, or looks one up, the lists are brought in step: keepCurrent()
    // hears what the others committed, and a connection that does not follow them reads the list
    // again whole (contactsWanted(), ordersWanted()). A look-up that finds nothing looks once
    // more after that, so a contact or an order added elsewhere since is found.

    // Announces what the other workstations committed and has not been heard yet, so that every
    // list follows it; a list a failed read left behind is read again, aside. Never waits.
    void keepCurrent();
    // The contacts, or the purchase orders, about to be used: kept current as keepCurrent() keeps
    // them, read again whole here when the connection does not follow the other workstations
    // (a failure reported). Where the list stands then; never waits for a read aside.
    ReadState contactsWanted();
    ReadState ordersWanted();
    ReadState contactsState() const;
    ReadState ordersState() const;
    // Whether the list holds what a whole read gave it (here or aside), if not the newest: a read
    // that fails afterwards leaves it as it was, to be offered meanwhile.
    bool holdsWholeList(List which) const;
    // For the tools that start a workstation and need its lists in (tests, benchmarks): runs the
    // event loop until no list is being read whole aside, nor the contacts a notice named. Whether
    // both lists are in.
    bool awaitWholeReads();
    // The VAT codes, current as keepCurrent() keeps them; read again when `code` is not among
    // them all the same (a code committed elsewhere so lately that its notice is still on its way,
    // or a connection that does not follow the others). Whether `code` is listed now.
    bool taxCodeListed(const QString& code);
    // What a window says of a document's VAT code that the list does not hold (the rules refuse
    // such a code in the same words).
    static QString unknownTaxCodeMessage(const QString& code);

    // The first contact of `status` (as the kept list holds it) whose account number (as
    // text::sameKey finds keys), or whose account name (trimmed, exactly), is `wanted`, in list
    // order; nullopt when none is, in the list read again either (or when it could not be read
    // again: reported). While the list is not in, the contact is read from the database.
    enum class ContactBy { Number, Name };
    std::optional<ContactRow> findContact(const QString& status, ContactBy by, const QString& wanted);
    // The first purchase order numbered `poNo` (PO_No, Delivery_Date, Supplier_No), the same way.
    std::optional<std::array<QVariant, 3>> findPurchaseOrder(qint64 poNo);

    // The start-up loads, in order, each under its splash caption. A step returns its error
    // for the caller to report, or none when it succeeded or reported its own. The stock lists
    // (the main window's category menu among them) are marked as wanted before the first window;
    // the contacts, purchase orders and settings lists, which only windows opened after a login
    // read, may be loaded once that window is shown, before the user can act in it. The contacts'
    // step only begins their reading, on a connection of its own: they are put in place through
    // the event loop once read.
    struct Step {
        QString caption;
        std::function<Status()> run;
        bool firstWindowNeedsIt = false;
    };
    QVector<Step> startupSteps();

    // The lists.
    QStringList categoryList;
    QStringList gradeList;
    QStringList conditionList;
    QVector<std::array<QString, 2>> stockAttribList;                      // category, attribute
    std::optional<QVector<std::array<QString, 3>>> categoryAttribList;    // category, attribute, value
    QVector<std::array<QString, 3>> subCatList;                           // Category, Sub_Category, Value
    // Changed only by the loaders and by the notices (a test may set it before its first use).
    KeptContacts contactList;
    KeptOrders poNumList;                                                 // PO_No, Delivery_Date, Supplier_No
    QVector<std::array<QVariant, 2>> taxCodeList;                         // code, rate
    QVariantList paymentTypeList, cardTypeList, currencyList, creditTermList;
    QString defaultTaxCode;
    QString defaultPayment;

    // The kept contacts of an account number (a customer and a supplier may share one), found as
    // text::sameKey finds keys, in list order.
    QVector<ContactRow> contactsNumbered(const QString& accountNo) const;
    // The sub-categories of a category (exact match), in list order.
    QStringList subCategoriesOf(const QString& category) const;
    // The rate of a tax code, if the code is listed.
    std::optional<double> taxRate(const QString& code) const;

signals:
    void changed(LookupCache::List which);
    // The kept contacts of these account numbers (text::trimKey) were read again (added, changed
    // or gone) or taken on, sent with changed(Contacts).
    void contactRowsRead(const QStringList& accounts);
    // The kept contacts were read whole, sent with changed(Contacts): `here` when a window of this
    // workstation asked for them and waited; not when a notice that named none had them read on a
    // connection of their own and put in place behind the user's back.
    void contactsReadWhole(bool here);
    // The contacts or the purchase orders began to be read whole aside, came in, or could not be
    // read.
    void readStateChanged(LookupCache::List which, LookupCache::ReadState state);
    // The kept names of a kind are about to change, and have changed (KeptContacts::Watcher): what
    // a box over them follows in place.
    void namesChanging(const KeptContacts::NameChange& change);
    void namesChanged(const KeptContacts::NameChange& change);
    // The kept purchase orders are about to change, and have changed (KeptOrders::Watcher).
    void ordersChanging(const KeptOrders::Change& change);
    void ordersChanged(const KeptOrders::Change& change);

private:
    void beforeNamesChange(const KeptContacts::NameChange& change) override { emit namesChanging(change); }
    void afterNamesChange(const KeptContacts::NameChange& change) override { emit namesChanged(change); }
    void beforeOrdersChange(const KeptOrders::Change& change) override { emit ordersChanging(change); }
    void afterOrdersChange(const KeptOrders::Change& change) override { emit ordersChanged(change); }
    // The first column of a look-up statement's rows, trimmed; one empty entry when there are none.
    Result<QStringList> readNames(const NamedQuery& query);
    // Reads the first setting of `type` into `value` (left unset when there is none). False when
    // the database could not be read: the error is reported under `procedure`.
    bool readSetting(QLatin1String type, const char* procedure, bool* ok, std::optional<QVariant>& value);
    Status loadSettingsList(QLatin1String type, QVariantList& list, List which);
    // What another workstation committed, as its notices name it.
    void followTables(const QList<ChangeNotices::Table>& tables);
    void followContacts(const QStringList& accounts, bool all);
    void followOrders(const QList<qint64>& numbers);
    // The contacts of these account numbers, or the purchase orders of these numbers, read again
    // in one statement and put in place: changed, added where new, taken out where gone.
    bool readNamedContacts(const QStringList& accounts);
    // The same for what another workstation's notice named, read on a connection of its own and
    // put in place through the event loop once read (the numbers of notices heard meanwhile read
    // together once it is in).
    void readNamedContactsAside(const QStringList& accounts);
    void settleNamedContacts();
    // The rows the statement read for the numbers `asked`, put in place.
    void placeNamedContacts(const QStringList& asked, const RowSet& statement);
    bool readNamedOrders(const QList<qint64>& numbers);
    // The whole list read on a connection of its own, bounded as the server's checks are; put in
    // place through the event loop once read (settle...). A read that fails is told once and tried
    // again at the list's next use (wanted()), or after a while.
    void readContactsAside();
    void readOrdersAside();
    void settleContacts();
    void settleOrders();
    // The list was read whole here: what is being read aside began before, and brings nothing
    // newer.
    void readWholeHere(List which);
    // A whole read failed: told once, in words that name the list, until one succeeds, and not
    // while the other list's failure stands told; the list is read again after a while unless a
    // use reads it first.
    void wholeReadFailed(List which, const DbError& error);
    void setState(List which, ReadState state);
    int asideSilenceMs() const;

    struct Aside;
    Database& m_db;
    std::unique_ptr<Aside> m_aside;
};
