// How the kept lists follow what the other workstations commit: the rows a notice names read
// again in one statement and put in place; a list a notice does not name read whole on a
// connection of its own, off the window's thread.
#include "core/LookupCache.h"

#include "core/AsideRead.h"
#include "core/ErrorReport.h"
#include "core/KeptLists.h"
#include "core/ReadFailures.h"
#include "core/TextHelpers.h"
#include "core/db/DataQueries.h"
#include "core/db/Database.h"

#include <algorithm>
#include <utility>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QThread>
#include <QTimer>

using namespace kept;

namespace {

const QString kModule = QStringLiteral("OrvantaBas");

QString trimmed(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

QString jsonArray(const QStringList& texts)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact));
}

QString jsonArray(const QList<qint64>& numbers)
{
    QJsonArray a;
    for (qint64 n : numbers)
        a.append(double(n));
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

}  // namespace

// Where a list read whole stands, beside its reads aside.
struct WholeRead {
    LookupCache::ReadState state = LookupCache::ReadState::In;
    bool failureTold = false;  // the failure of the reads since the last that succeeded was told
    bool held = false;         // a whole read has put the list in
    QTimer retry;              // reads a list a failed read left behind again while nothing uses it
};

// A whole list being read aside, and what happened to the list meanwhile.
struct LookupCache::Aside {
    AsideRead<KeptContacts> contacts{QStringLiteral("contacts")};  // indexed on the thread that reads them
    bool contactsAgain = false;     // another notice named no contacts: read again once in place
    bool contactsReadHere = false;  // read whole here meanwhile, after it began: what it reads is no newer
    QSet<QString> contactsNamed;    // put in place meanwhile: read again once it is in place
    WholeRead contactsWhole;
    // The contacts the notices name, read on a connection of their own one read at a time: the
    // window's thread never waits for the server, only puts in place what was read.
    AsideRead<RowSet> named{QStringLiteral("named contacts")};
    QStringList namedAsked;    // what the read under way asks for
    QStringList namedWaiting;  // named since it began: read once it is in
    // A read of them that failed is tried again after a while, with what was named meanwhile;
    // its failure is told once until one succeeds.
    QTimer namedRetry;
    bool namedFailureTold = false;
    // Counts what put contacts in place other than a read of the named ones (a whole read, a
    // read here, a contact saved here): a named read that began before one of them may be older
    // than what it would overwrite, and is read again instead.
    quint64 placedOtherwise = 0;
    quint64 namedSince = 0;
    AsideRead<KeptOrders> orders{QStringLiteral("purchase orders")};
    bool ordersAgain = false;
    bool ordersReadHere = false;
    QList<qint64> ordersNamed;
    WholeRead ordersWhole;

    WholeRead& whole(List which) { return which == List::Contacts ? contactsWhole : ordersWhole; }
};

LookupCache::LookupCache(Database& db, QObject* parent) : QObject(parent), m_db(db), m_aside(std::make_unique<Aside>())
{
    contactList.setWatcher(this);
    poNumList.setWatcher(this);
    // This workstation's own work is followed where its windows change the tables; what the
    // others commit is followed here.
    connect(&db.notices(), &ChangeNotices::tablesChanged, this, [this](const QList<ChangeNotices::Table>& tables) {
        if (m_db.notices().elsewhere())
            followTables(tables);
    });
    connect(&db.notices(), &ChangeNotices::contactRowsChanged, this, [this](const QStringList& accounts, bool all) {
        if (m_db.notices().elsewhere())
            followContacts(accounts, all);
    });
    // The purchase orders are followed whoever wrote them: several roads of this workstation write
    // them (the editor, a sales order's direct orders), and an order named costs one row, where
    // reading them again whole stops the window for as long as a hundred thousand take.
    connect(&db.notices(), &ChangeNotices::documentsChanged, this,
            [this](ChangeNotices::Document kind, const QList<qint64>& numbers) {
                if (kind == ChangeNotices::Document::PurchaseOrder)
                    followOrders(numbers);
            });
    for (List which : {List::Contacts, List::PONums}) {
        QTimer& retry = m_aside->whole(which).retry;
        retry.setSingleShot(true);
        connect(&retry, &QTimer::timeout, this, [this, which] {
            if (m_aside->whole(which).state != ReadState::Failed)
                return;
            if (which == List::Contacts)
                readContactsAside();
            else
                readOrdersAside();
        });
    }
    m_aside->namedRetry.setSingleShot(true);
    connect(&m_aside->namedRetry, &QTimer::timeout, this, [this] { readNamedContactsAside({}); });
}

// A read still under way is stopped: the program's exit does not wait for it.
LookupCache::~LookupCache() = default;

int LookupCache::asideSilenceMs() const
{
    // As long as the listener waits for the server's answer before it counts the server as gone.
    const ServerChecks& checks = m_db.serverChecks();
    return checks.checkEveryMs + checks.answerWithinMs;
}

void LookupCache::setState(List which, ReadState state)
{
    WholeRead& w = m_aside->whole(which);
    if (w.state == state)
        return;
    w.state = state;
    emit readStateChanged(which, state);
}

void LookupCache::wholeReadFailed(List which, const DbError& error)
{
    WholeRead& w = m_aside->whole(which);
    setState(which, ReadState::Failed);
    w.retry.start(m_db.serverChecks().tryAgainMs);
    // Said once until a read succeeds; a server out of reach, once for every list read meanwhile.
    // A link lost fails every list being read aside at once: said for the first list it failed.
    if (std::exchange(w.failureTold, true) || !ReadFailures::of(m_db).toBeTold(error))
        return;
    const bool contacts = which == List::Contacts;
    errors::report(kModule, contacts ? QStringLiteral("GetContacts") : QStringLiteral("GetPONums"),
                   DbError::unread(contacts ? QStringLiteral("contacts") : QStringLiteral("purchase orders"), error));
}

void LookupCache::keepCurrent()
{
    m_db.catchUp();
    // A use of the lists: one that a failed read left behind is read again now.
    for (List which : {List::Contacts, List::PONums})
        if (m_aside->whole(which).state == ReadState::Failed)
            which == List::Contacts ? readContactsAside() : readOrdersAside();
}

LookupCache::ReadState LookupCache::contactsState() const { return m_aside->contactsWhole.state; }

bool LookupCache::holdsWholeList(List which) const { return m_aside->whole(which).held; }
LookupCache::ReadState LookupCache::ordersState() const { return m_aside->ordersWhole.state; }

LookupCache::ReadState LookupCache::contactsWanted()
{
    // A lost listener is made again here when its time has come.
    m_db.catchUp();
    if (!m_db.followsOtherWorkstations()) {
        // A connection that follows nobody (a tool's) reads them here; a workstation whose listener
        // is lost has them read aside, as they may lack what was sent meanwhile.
        if (!m_db.setToFollow())
            return getContacts() ? ReadState::In : ReadState::Failed;
        if (!m_aside->contacts.running())
            readContactsAside();
    } else if (contactsState() == ReadState::Failed && !m_aside->contacts.running()) {
        readContactsAside();
    }
    return contactsState();
}

LookupCache::ReadState LookupCache::ordersWanted()
{
    m_db.catchUp();
    if (!m_db.followsOtherWorkstations()) {
        if (!m_db.setToFollow())
            return getPONums() ? ReadState::In : ReadState::Failed;
        if (!m_aside->orders.running())
            readOrdersAside();
    } else if (ordersState() == ReadState::Failed && !m_aside->orders.running()) {
        readOrdersAside();
    }
    return ordersState();
}

bool LookupCache::awaitWholeReads()
{
    while (m_aside->contacts.running() || m_aside->orders.running() || m_aside->named.running()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(1);
    }
    return contactsState() == ReadState::In && ordersState() == ReadState::In;
}

void LookupCache::followTables(const QList<ChangeNotices::Table>& tables)
{
    using T = ChangeNotices::Table;
    auto reported = [](const char* procedure, const Status& st) {
        if (!st)
            errors::report(kModule, QLatin1String(procedure), st.error());
    };
    for (T t : tables) {
        switch (t) {
        case T::Settings:
            reported("GetTaxCodes", getTaxCodes());
            reported("GetPaymentTypes", getPaymentTypes());
            reported("GetCardTypes", getCardTypes());
            reported("GetCurrencies", getCurrencies());
            reported("GetCreditTerms", getCreditTerms());
            defaultTaxCode = getDefaultTax();
            emit changed(List::DefaultTax);
            break;
        case T::Categories: getStockCategories(); break;
        case T::SubCategories: reported("GetSubCategories", getSubCategories()); break;
        case T::Grades: reported("GetGrades", getGrades()); break;
        case T::Conditions: reported("GetConditions", getConditions()); break;
        case T::StockAttributes: reported("GetStockAttributes", getStockAttributes()); break;
        case T::CategoryAttributes: reported("GetCategoryAttributes", getCategoryAttributes()); break;
        case T::PurchaseOrders: break;  // followed by the orders' numbers (followOrders)
        case T::Users: break;            // the logged-in user's rights are followed by the main window
        }
    }
}

void LookupCache::followContacts(const QStringList& accounts, bool all)
{
    if (all)
        readContactsAside();
    else
        readNamedContactsAside(accounts);
}

void LookupCache::followOrders(const QList<qint64>& numbers)
{
    if (numbers.isEmpty())
        readOrdersAside();
    else
        readNamedOrders(numbers);
}

QVector<ContactRow> LookupCache::contactsNumbered(const QString& accountNo) const
{
    QVector<ContactRow> rows;
    for (int place : contactList.placesOf(accountNo))
        rows << contactList.at(place);
    return rows;
}

namespace {

// The keys that stand for one contact number: the numbers asked for and the stored numbers the
// database found by them, joined wherever the database took one for another (letter case).
class KeyGroups {
public:
    QString root(const QString& key)
    {
        QString k = key;
        while (true) {
            auto it = m_parent.find(k);
            if (it == m_parent.end()) {
                m_parent.insert(k, k);
                return k;
            }
            if (*it == k)
                return k;
            k = *it;
        }
    }
    void join(const QString& a, const QString& b)
    {
        const QString ra = root(a);
        const QString rb = root(b);
        if (ra != rb)
            m_parent[rb] = ra;
    }
    QStringList keys() const { return m_parent.keys(); }

private:
    QHash<QString, QString> m_parent;
};

}  // namespace

namespace {

// The numbers asked for, each once, as the index keeps them.
QStringList askedKeys(const QStringList& accounts, QStringList asked = {})
{
    QSet<QString> once(asked.begin(), asked.end());
    for (const QString& account : accounts)
        if (const QString key = text::trimKey(account); !once.contains(key)) {
            once.insert(key);
            asked << key;
        }
    return asked;
}

}  // namespace

bool LookupCache::readNamedContacts(const QStringList& accounts)
{
    const QStringList asked = askedKeys(accounts);
    if (asked.isEmpty())
        return true;
    auto r = m_db.select(q::ContactsOfAccounts, {jsonArray(asked)});
    if (!r) {
        errors::report(kModule, QStringLiteral("GetContacts"), r.error());
        return false;
    }
    ++m_aside->placedOtherwise;
    placeNamedContacts(asked, *r);
    return true;
}

void LookupCache::readNamedContactsAside(const QStringList& accounts)
{
    Aside& a = *m_aside;
    a.namedWaiting = askedKeys(accounts, a.namedWaiting);
    if (a.named.running() || a.namedWaiting.isEmpty())
        return;
    a.namedRetry.stop();
    a.namedAsked = std::exchange(a.namedWaiting, {});
    a.namedSince = a.placedOtherwise;
    a.named.start(
        m_db.target(), asideSilenceMs(),
        [asked = jsonArray(a.namedAsked)](Database& db) { return db.select(q::ContactsOfAccounts, {asked}); },
        [this](quint64) { settleNamedContacts(); });
}

void LookupCache::settleNamedContacts()
{
    Aside& a = *m_aside;
    auto read = a.named.take();
    const QStringList asked = std::exchange(a.namedAsked, {});
    if (!read) {
        // The contacts stay as they were kept until a read of them succeeds.
        a.namedWaiting = askedKeys(a.namedWaiting, asked);
        if (!std::exchange(a.namedFailureTold, true) && ReadFailures::of(m_db).toBeTold(read.error()))
            errors::report(kModule, QStringLiteral("GetContacts"), read.error());
        a.namedRetry.start(m_db.serverChecks().tryAgainMs);
        return;
    }
    a.namedFailureTold = false;
    ReadFailures::of(m_db).listIn();
    if (a.namedSince != a.placedOtherwise) {
        // Begun before the list was put in place otherwise: read again, after it.
        a.namedWaiting = askedKeys(a.namedWaiting, asked);
    } else {
        placeNamedContacts(asked, *read);
    }
    readNamedContactsAside({});
}

void LookupCache::placeNamedContacts(const QStringList& asked, const RowSet& statement)
{
    const RowSet* r = &statement;
    // The rows of each number are brought in line with the database. Each contact (a customer and
    // a supplier may share the number) refreshes its own row, found by its id, under whatever
    // number it was kept; a row kept without an id is taken over by number and type, or by number;
    // a new one is added; a row left without a contact is taken out. A row of another id is never
    // taken over: another contact is never put in the place of the one a box holds.
    KeyGroups groups;
    for (const QString& key : asked)
        groups.root(key);
    const int number = 4;  // Asked, id, then the columns of ContactRow
    for (const auto& row : r->rows)
        groups.join(asked.value(row[0].toInt()), text::trimKey(text::str(row[number])));
    QHash<QString, QStringList> keysOf;  // by root
    const QStringList touched = groups.keys();
    for (const QString& key : touched)
        keysOf[groups.root(key)] << key;
    QHash<QString, QVector<int>> found;  // rows of the statement by root, each contact once
    QSet<qint64> seen;
    for (int i = 0; i < r->size(); ++i)
        if (const qint64 id = r->rows[i][1].toLongLong(); !seen.contains(id)) {
            seen.insert(id);
            found[groups.root(asked.value(r->rows[i][0].toInt()))] << i;
        }

    if (contactList.size() == 1 && isEmptyEntry(contactList[0]))
        contactList = KeptContacts();  // the one empty row of an empty table
    auto idOf = [&](int statementRow) { return r->rows[statementRow][1].toLongLong(); };
    QSet<int> kept;  // the places of the contacts read, found by their ids
    for (const QVector<int>& rows : std::as_const(found))
        for (int i : rows)
            if (const int place = contactList.placeOfId(idOf(i)); place >= 0)
                kept.insert(place);
    QVector<int> gone;
    QSet<QString> done;
    for (const QString& key : asked) {
        const QString root = groups.root(key);
        if (done.contains(root))
            continue;
        done.insert(root);
        QVector<int> cached;
        for (const QString& k : keysOf.value(root))
            cached += contactList.placesOf(k);
        std::sort(cached.begin(), cached.end());
        const QVector<int> rows = found.value(root);
        QVector<int> targets(rows.size(), -1);
        for (int i = 0; i < rows.size(); ++i)
            targets[i] = contactList.placeOfId(idOf(rows[i]));
        // What is left to take over: the rows kept without an id.
        QVector<int> open;
        for (int place : std::as_const(cached))
            if (!kept.contains(place)) {
                if (contactList.at(place).id == 0)
                    open << place;
                else
                    gone << place;
            }
        for (int i = 0; i < rows.size(); ++i) {
            if (targets[i] >= 0)
                continue;
            const QString status = trimmed(r->rows[rows[i]][2]);
            for (int k = 0; k < open.size(); ++k)
                if (contactList.at(open[k]).status.compare(status, Qt::CaseInsensitive) == 0) {
                    targets[i] = open.takeAt(k);
                    break;
                }
        }
        for (int i = 0; i < rows.size(); ++i)
            if (targets[i] < 0 && !open.isEmpty())
                targets[i] = open.takeFirst();
        for (int i = 0; i < rows.size(); ++i) {
            const QVector<QVariant>& read = r->rows[rows[i]];
            if (targets[i] >= 0) {
                contactList.change(targets[i], [&](ContactRow& c) {
                    fillContact(c, read, 2);
                    c.id = idOf(rows[i]);
                });
            } else {
                ContactRow c;
                fillContact(c, read, 2);
                c.id = idOf(rows[i]);
                contactList.append(std::move(c));
            }
        }
        gone += open;
    }
    // Each taken out where it stands: no other contact moves.
    contactList.takeOut(gone);
    if (contactList.isEmpty())
        contactList.append(ContactRow{});
    if (m_aside->contacts.running())
        for (const QString& key : touched)
            m_aside->contactsNamed.insert(key);
    QStringList named = touched;
    named.sort();
    emit contactRowsRead(named);
    emit changed(List::Contacts);
}

void LookupCache::readContactsAside()
{
    Aside& a = *m_aside;
    if (a.contacts.running()) {
        a.contactsAgain = true;  // what is read now may have begun before this notice's work ended
        return;
    }
    a.contactsNamed.clear();
    a.contactsReadHere = false;
    a.contactsWhole.retry.stop();
    const qsizetype expected = contactList.size();
    a.contacts.start(
        m_db.target(), asideSilenceMs(),
        [expected](Database& db) -> Result<KeptContacts> {
            auto rows = readAllContacts(db, expected);
            if (!rows)
                return rows.error();
            return KeptContacts(std::move(*rows));
        },
        [this](quint64) { settleContacts(); });
    setState(List::Contacts, ReadState::Reading);
}

void LookupCache::settleContacts()
{
    Aside& a = *m_aside;
    auto read = a.contacts.take();
    const bool again = std::exchange(a.contactsAgain, false);
    const bool older = std::exchange(a.contactsReadHere, false);
    const QSet<QString> named = std::exchange(a.contactsNamed, {});
    if (!read) {
        // The list keeps what it held; it is read again (and a notice heard meanwhile with it).
        wholeReadFailed(List::Contacts, read.error());
        return;
    }
    a.contactsWhole.failureTold = false;
    ReadFailures::of(m_db).listIn();
    a.contactsWhole.held = true;
    if (!older) {
        // Swapped rather than moved out first: a box over the list sees it whole up to the change.
        contactList.swap(*read);
        ++a.placedOtherwise;
        a.contacts.dispose(std::move(*read));
        emit contactsReadWhole(false);
        emit changed(List::Contacts);
        // Contacts put in place while it was read may be newer than what it read.
        if (!named.isEmpty())
            readNamedContactsAside(QStringList(named.begin(), named.end()));
    }
    if (again) {
        readContactsAside();
        return;
    }
    setState(List::Contacts, ReadState::In);
}

void LookupCache::appendContact(const ContactRow& row)
{
    if (contactList.size() == 1 && isEmptyEntry(contactList[0]))
        contactList = KeptContacts();
    contactList.append(row);
    ++m_aside->placedOtherwise;
    if (m_aside->contacts.running())
        m_aside->contactsNamed.insert(text::trimKey(row.accountNo));
    emit contactRowsRead({text::trimKey(row.accountNo)});
    emit changed(List::Contacts);
}

void LookupCache::readWholeHere(List which)
{
    Aside& a = *m_aside;
    if (which == List::Contacts && a.contacts.running()) {
        a.contactsReadHere = true;
        a.contactsAgain = false;
        a.contactsNamed.clear();
    } else if (which == List::PONums && a.orders.running()) {
        a.ordersReadHere = true;
        a.ordersAgain = false;
        a.ordersNamed.clear();
    }
    // In from now on: a read aside under way brings nothing newer.
    WholeRead& w = a.whole(which);
    w.failureTold = false;
    ReadFailures::of(m_db).listIn();
    w.held = true;
    w.retry.stop();
    setState(which, ReadState::In);
}

bool LookupCache::readNamedOrders(const QList<qint64>& numbers)
{
    auto read = readOrders(m_db, q::PONumsOfOrders, {jsonArray(numbers)});
    if (!read) {
        errors::report(kModule, QStringLiteral("GetPONums"), read.error());
        return false;
    }
    if (poNumList.size() == 1 && !poNumList.numberAt(0))
        poNumList.removeAt(0);
    // The list runs from the newest order to the oldest: each order read goes to its place by
    // number, over the row it had; an order named and not read is gone.
    QSet<qint64> found;
    for (const OrderRow& po : *read) {
        const qint64 poNo = text::num(po[0]);
        found.insert(poNo);
        const qsizetype at = poNumList.placeOf(poNo);
        if (at < poNumList.size() && poNumList.numberAt(at) == poNo)
            poNumList.replace(at, po);
        else
            poNumList.insert(at, po);
    }
    for (qint64 poNo : numbers)
        if (!found.contains(poNo))
            if (const qsizetype at = poNumList.placeOf(poNo); at < poNumList.size() && poNumList.numberAt(at) == poNo)
                poNumList.removeAt(at);
    if (poNumList.isEmpty())
        poNumList.append({QVariant(), QVariant(), QVariant()});
    if (m_aside->orders.running())
        m_aside->ordersNamed += numbers;
    emit changed(List::PONums);
    return true;
}

void LookupCache::readOrdersAside()
{
    Aside& a = *m_aside;
    if (a.orders.running()) {
        a.ordersAgain = true;  // what is read now may have begun before this notice's work ended
        return;
    }
    a.ordersNamed.clear();
    a.ordersReadHere = false;
    a.ordersWhole.retry.stop();
    a.orders.start(
        m_db.target(), asideSilenceMs(),
        [](Database& db) -> Result<KeptOrders> {
            auto list = readOrders(db, q::PONumsList);
            if (list && list->isEmpty())
                list->append({QVariant(), QVariant(), QVariant()});
            return list;
        },
        [this](quint64) { settleOrders(); });
    setState(List::PONums, ReadState::Reading);
}

void LookupCache::settleOrders()
{
    Aside& a = *m_aside;
    auto read = a.orders.take();
    const bool again = std::exchange(a.ordersAgain, false);
    const bool older = std::exchange(a.ordersReadHere, false);
    QList<qint64> named = std::exchange(a.ordersNamed, {});
    if (!read) {
        wholeReadFailed(List::PONums, read.error());
        return;
    }
    a.ordersWhole.failureTold = false;
    ReadFailures::of(m_db).listIn();
    a.ordersWhole.held = true;
    if (!older) {
        // Swapped rather than moved out first: a box over the list sees it whole up to the change.
        poNumList.swap(*read);
        a.orders.dispose(std::move(*read));
        emit changed(List::PONums);
        // Orders put in place while it was read may be newer than what it read.
        if (!named.isEmpty()) {
            std::sort(named.begin(), named.end());
            named.erase(std::unique(named.begin(), named.end()), named.end());
            readNamedOrders(named);
        }
    }
    if (again) {
        readOrdersAside();
        return;
    }
    setState(List::PONums, ReadState::In);
}
