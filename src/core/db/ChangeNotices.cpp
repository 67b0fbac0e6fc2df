/*
 * Collects what each transaction changed and turns it into signals for this program and a short
 * JSON notice for the other workstations. Marks go into the innermost open transaction: opened()
 * pushes a set, committed() merges it into the one outside or announces it if it was the
 * outermost, and rolledBack() drops it. committed() hands nothing to the courier, so outgoing()
 * has to be read while the outermost transaction is still open. Notices that arrive are parsed
 * back into marks and announced through the same signals.
 */
#include "core/db/ChangeNotices.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopedValueRollback>
#include <utility>

namespace {

// A set has no fixed order; sorting gives the same list for the same numbers, in signals and
// notices alike.
QList<qint64> ascending(const QSet<qint64>& numbers)
{
    QList<qint64> out(numbers.begin(), numbers.end());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

ChangeNotices::Marks& ChangeNotices::current() { return m_open.isEmpty() ? m_alone : m_open.last(); }

// A mark made outside any transaction stands for a statement that committed by itself: it is
// announced here at once and told to the other workstations on its own.
void ChangeNotices::markedAlone(const Marks& marks)
{
    if (m_courier)
        m_courier(noticeText(marks));
    announce(marks);
}

void ChangeNotices::stockLineChanged(qint64 batchCode)
{
    current().lines.insert(batchCode);
    // The exchange empties m_alone before anything is announced, so a mark made by a listener
    // during the signal starts from an empty set and is not announced twice.
    if (m_open.isEmpty())
        markedAlone(std::exchange(m_alone, Marks{}));
}

void ChangeNotices::contactChanged(const QString& contactType, const QString& accountNo)
{
    Marks& m = current();
    m.contactTypes.insert(contactType);
    // Without an account number the changed contact cannot be named, so the change counts for all
    // of them; the type is marked either way.
    if (accountNo.trimmed().isEmpty())
        m.allContacts = true;
    else
        m.accounts.insert(accountNo.trimmed());
    if (m_open.isEmpty())
        markedAlone(std::exchange(m_alone, Marks{}));
}

void ChangeNotices::documentChanged(Document kind, qint64 number)
{
    current().documents[int(kind)].insert(number);
    if (m_open.isEmpty())
        markedAlone(std::exchange(m_alone, Marks{}));
}

void ChangeNotices::tableChanged(Table table)
{
    current().tables.insert(int(table));
    if (m_open.isEmpty())
        markedAlone(std::exchange(m_alone, Marks{}));
}

void ChangeNotices::Marks::unite(const Marks& other)
{
    lines.unite(other.lines);
    contactTypes.unite(other.contactTypes);
    for (int k = 0; k < kDocumentKinds; ++k)
        documents[k].unite(other.documents[k]);
    accounts.unite(other.accounts);
    allContacts = allContacts || other.allContacts;
    tables.unite(other.tables);
    // Numbers and the "some changed" flag can both be set after a merge; announce() then lets the
    // flag win and sends no numbers.
    for (int k = 0; k < kDocumentKinds; ++k)
        someDocuments[k] = someDocuments[k] || other.someDocuments[k];
}

bool ChangeNotices::Marks::isEmpty() const
{
    for (int k = 0; k < kDocumentKinds; ++k)
        if (!documents[k].isEmpty() || someDocuments[k])
            return false;
    return lines.isEmpty() && contactTypes.isEmpty() && accounts.isEmpty() && !allContacts && tables.isEmpty();
}

// Names the window behind the changes for as long as this object lives. The earlier author is put
// back at the end, so authors may nest if they end in reverse order.
ChangeNotices::Author::Author(ChangeNotices& notices, const QObject* window)
    : m_notices(notices), m_before(notices.m_author)
{
    m_notices.m_author = window;
}

ChangeNotices::Author::~Author() { m_notices.m_author = m_before; }

void ChangeNotices::opened() { m_open.append(Marks{}); }

void ChangeNotices::committed()
{
    if (m_open.isEmpty())
        return;
    const Marks marks = m_open.takeLast();
    if (m_open.isEmpty())
        announce(marks);
    else
        m_open.last().unite(marks);
}

void ChangeNotices::rolledBack()
{
    // Only the innermost marks go; those of the transactions around it stay until their own end.
    if (!m_open.isEmpty())
        m_open.removeLast();
}

void ChangeNotices::announce(const Marks& marks)
{
    if (!marks.lines.isEmpty())
        emit stockChanged(ascending(marks.lines));
    if (!marks.contactTypes.isEmpty()) {
        QStringList types(marks.contactTypes.begin(), marks.contactTypes.end());
        types.sort();
        emit contactsChanged(types);
    }
    // A kind not named whole goes without numbers: its listeners read what they show of it.
    for (int k = 0; k < kDocumentKinds; ++k)
        if (marks.someDocuments[k])
            emit documentsChanged(Document(k), {});
        else if (!marks.documents[k].isEmpty())
            emit documentsChanged(Document(k), ascending(marks.documents[k]));
    if (!marks.accounts.isEmpty() || marks.allContacts) {
        QStringList accounts(marks.accounts.begin(), marks.accounts.end());
        accounts.sort();
        emit contactRowsChanged(accounts, marks.allContacts);
    }
    if (!marks.tables.isEmpty()) {
        QList<int> numbers(marks.tables.begin(), marks.tables.end());
        std::sort(numbers.begin(), numbers.end());
        QList<Table> tables;
        for (int t : numbers)
            tables << Table(t);
        emit tablesChanged(tables);
    }
}

// ---------------------------------------------------------------- across workstations

namespace {

// A server's notice holds less than 8000 bytes; what does not fit is told as "some changed".
constexpr qsizetype kLongestNotice = 7000;

// JSON numbers are doubles, which hold whole numbers exactly up to 2^53.
QJsonArray numbersOf(const QSet<qint64>& numbers)
{
    QJsonArray a;
    for (qint64 n : ascending(numbers))
        a.append(double(n));
    return a;
}

QSet<qint64> numbersFrom(const QJsonValue& v)
{
    QSet<qint64> out;
    for (const QJsonValue& n : v.toArray())
        out.insert(qint64(n.toDouble()));
    return out;
}

}  // namespace

QString ChangeNotices::noticeText(const Marks& marks)
{
    // An empty text means there is nothing to tell; readNotice() refuses such a text.
    if (marks.isEmpty())
        return {};
    QJsonObject o;
    // Captures `o` by reference, so each call measures the notice as it stands after the latest
    // removal.
    auto bytes = [&] { return QJsonDocument(o).toJson(QJsonDocument::Compact); };
    QJsonObject documents;
    // A kind known only as "some changed" gets an empty array, which readNotice() turns back into
    // that flag.
    for (int k = 0; k < kDocumentKinds; ++k)
        if (!marks.documents[k].isEmpty() || marks.someDocuments[k])
            documents.insert(QString::number(k), numbersOf(marks.documents[k]));
    if (!documents.isEmpty())
        o.insert(QStringLiteral("d"), documents);
    if (!marks.contactTypes.isEmpty())
        o.insert(QStringLiteral("c"), QJsonArray::fromStringList(QStringList(marks.contactTypes.begin(), marks.contactTypes.end())));
    if (marks.allContacts)
        o.insert(QStringLiteral("all"), true);
    else if (!marks.accounts.isEmpty())
        o.insert(QStringLiteral("a"), QJsonArray::fromStringList(QStringList(marks.accounts.begin(), marks.accounts.end())));
    if (!marks.tables.isEmpty()) {
        QJsonArray t;
        for (int n : marks.tables)
            t.append(n);
        o.insert(QStringLiteral("t"), t);
    }
    if (!marks.lines.isEmpty())
        o.insert(QStringLiteral("s"), numbersOf(marks.lines));
    // Too long: the stock lines go first (no workstation keeps them), then the contacts' and the
    // documents' numbers, each heard as "some changed".
    if (bytes().size() > kLongestNotice)
        o.remove(QStringLiteral("s"));
    if (bytes().size() > kLongestNotice && o.contains(QStringLiteral("a"))) {
        o.remove(QStringLiteral("a"));
        o.insert(QStringLiteral("all"), true);
    }
    // `o` holds its own copy of `documents`, so the emptied object has to be inserted again.
    // {"0":[5,9]} becomes {"0":[]}: the kind is still told, its numbers are not.
    if (bytes().size() > kLongestNotice) {
        for (const QString& k : documents.keys())
            documents.insert(k, QJsonArray());
        o.insert(QStringLiteral("d"), documents);
    }
    return QString::fromUtf8(bytes());
}

// The first set is the outermost transaction's; inner marks are in it only once their own
// transactions have committed.
QString ChangeNotices::outgoing() const { return m_open.isEmpty() ? QString() : noticeText(m_open.first()); }

bool ChangeNotices::readNotice(const QString& notice, Marks& marks)
{
    const QJsonObject o = QJsonDocument::fromJson(notice.toUtf8()).object();
    // Text that is not JSON, or holds no object, parses to an empty object and leaves `marks`
    // untouched.
    if (o.isEmpty())
        return false;
    marks.lines = numbersFrom(o.value(QStringLiteral("s")));
    for (const QJsonValue& v : o.value(QStringLiteral("c")).toArray())
        marks.contactTypes.insert(v.toString());
    for (const QJsonValue& v : o.value(QStringLiteral("a")).toArray())
        marks.accounts.insert(v.toString());
    marks.allContacts = o.value(QStringLiteral("all")).toBool();
    const QJsonObject documents = o.value(QStringLiteral("d")).toObject();
    for (auto it = documents.begin(); it != documents.end(); ++it) {
        const int k = it.key().toInt();
        // The kind indexes fixed arrays, so a number outside them is skipped.
        if (k < 0 || k >= kDocumentKinds)
            continue;
        marks.documents[k] = numbersFrom(it.value());
        // Heard without numbers: too many to name.
        marks.someDocuments[k] = marks.documents[k].isEmpty();
    }
    for (const QJsonValue& v : o.value(QStringLiteral("t")).toArray())
        marks.tables.insert(v.toInt());
    // The purchase-order table written by a work that named no order (a statement of its own):
    // which orders it changed is not known.
    constexpr int kOrders = int(Document::PurchaseOrder);
    if (marks.tables.contains(int(Table::PurchaseOrders)) && !documents.contains(QString::number(kOrders)))
        marks.someDocuments[kOrders] = true;
    return true;
}

void ChangeNotices::heard(const QString& notice) { heard(QStringList{notice}); }

void ChangeNotices::heard(const QStringList& notices)
{
    // All notices are joined first, so listeners hear one round of signals however many arrived.
    // Each is read into fresh marks because readNotice() assigns some fields rather than adding to
    // them.
    Marks joined;
    bool any = false;
    for (const QString& notice : notices) {
        Marks marks;
        if (!readNotice(notice, marks))
            continue;
        joined.unite(marks);
        any = true;
    }
    if (!any)
        return;
    // Slots called directly by the signals see the change as made elsewhere and by no window here;
    // both values are restored on return. The marks go straight to announce(), past the courier
    // and any open transaction, so a heard notice is not sent out again.
    const QScopedValueRollback elsewhere(m_elsewhere, true);
    const QScopedValueRollback<const QObject*> author(m_author, nullptr);
    announce(joined);
}

// Announces contacts, documents and tables as changed without naming numbers, so listeners must
// read again what they show. No stock lines are marked, so stockChanged is not emitted.
void ChangeNotices::heardEverything()
{
    Marks marks;
    marks.allContacts = true;
    marks.contactTypes = {QStringLiteral("Customer"), QStringLiteral("Prospect"), QStringLiteral("Supplier")};
    for (int k = 0; k < kDocumentKinds; ++k)
        marks.someDocuments[k] = true;
    // The loop ends at PurchaseOrders, so a Table value above it would not be announced here.
    for (int t = 0; t <= int(Table::PurchaseOrders); ++t)
        marks.tables.insert(t);
    const QScopedValueRollback elsewhere(m_elsewhere, true);
    const QScopedValueRollback<const QObject*> author(m_author, nullptr);
    announce(marks);
}
