#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// What the work on one connection changed, announced once that work is committed for good.
// A rule marks what it changes inside its transaction; the marks of a savepoint that is rolled
// back are dropped, those of one that is released join the enclosing work, and the outermost
// commit announces them. Work rolled back announces nothing. A mark made while no transaction
// is open (a single statement, committed by itself) is announced at once.
class ChangeNotices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // A stock line's row, its units or its counters changed.
    void stockLineChanged(qint64 batchCode);
    // A contact of this kind ("Customer", "Supplier", "Prospect") was added, changed or deleted;
    // `accountNo` names it when the work knows which (a work that does not, such as an import,
    // leaves every contact to be read again by the workstations that keep them).
    void contactChanged(const QString& contactType, const QString& accountNo = {});

    // The tables whose rows the workstations keep a copy of. The database marks them itself from
    // every statement that writes them, whichever road wrote.
    enum class Table { Settings, Categories, SubCategories, Grades, Conditions, StockAttributes, CategoryAttributes,
                       Users, PurchaseOrders };
    void tableChanged(Table table);

    // The trade documents, each known by its own number (a sales order's items are its units on
    // stock_items; a return's are its returned units; a purchase order's and a credit note's are
    // their lines).
    enum class Document { SalesOrder, Despatch, Invoice, Return, Credit, PurchaseOrder };
    // A document's row or its items were added, changed or deleted.
    void documentChanged(Document kind, qint64 number);

    // Work done for one window: the notices of work committed while the guard lives name that
    // window as their author, so a window that shows its own work as its steps say can leave its
    // own notices alone. Guards nest; the innermost names the author.
    class Author {
    public:
        Author(ChangeNotices& notices, const QObject* window);
        ~Author();
        Author(const Author&) = delete;
        Author& operator=(const Author&) = delete;

    private:
        ChangeNotices& m_notices;
        const QObject* m_before;
    };
    // The guard of `window`'s work.
    Author authoredBy(const QObject* window) { return Author(*this, window); }
    // The window whose work is being announced (or done) now; null for work of no window.
    const QObject* author() const { return m_author; }

signals:
    // The stock lines (by batch code, in ascending order) that one committed unit of work
    // changed.
    void stockChanged(const QList<qint64>& batchCodes);
    // The kinds of contact (sorted) whose contacts one committed unit of work changed.
    void contactsChanged(const QStringList& contactTypes);
    // The documents of one kind (by number, ascending) that one committed unit of work changed;
    // none named when a notice from another workstation did not name them all (too long to name
    // them, or a purchase order written by a statement that named no order).
    void documentsChanged(ChangeNotices::Document kind, const QList<qint64>& numbers);
    // The contacts (account numbers, sorted) that one committed unit of work changed; `all` when
    // it did not name every contact it changed.
    void contactRowsChanged(const QStringList& accounts, bool all);
    // The kept tables (in the order of Table) that one committed unit of work wrote.
    void tablesChanged(const QList<ChangeNotices::Table>& tables);

public:
    // ---- across workstations
    // What the outermost work about to commit marked, as the text another workstation reads back
    // with heard(); empty when it marked nothing. Long lists of stock lines, documents or contacts
    // are left out (kept short enough for the server's notices) and heard as "some changed".
    QString outgoing() const;
    // Announces what another workstation committed, told by the text outgoing() made there.
    // While it is announced, elsewhere() is true.
    void heard(const QString& notice);
    // Announces the notices heard together (read at one look) as one: the union of what they
    // name, so that each list and each window reads once for all of them. A kind of document that
    // one of them did not name whole is announced with no numbers, and so are the contacts.
    void heard(const QStringList& notices);
    // Every kept list is to be read again: notices were missed (the connection was lost, or the
    // record of them ran out).
    void heardEverything();
    bool elsewhere() const { return m_elsewhere; }
    // The one road a mark made outside any transaction takes to the other workstations (set by
    // the connection that owns these notices).
    void setCourier(std::function<void(const QString& notice)> courier) { m_courier = std::move(courier); }

private:
    static constexpr int kDocumentKinds = int(Document::PurchaseOrder) + 1;
    // What one level of work marked.
    struct Marks {
        QSet<qint64> lines;
        QSet<QString> contactTypes;
        QSet<qint64> documents[kDocumentKinds];  // by Document
        QSet<QString> accounts;
        bool allContacts = false;
        QSet<int> tables;  // by Table
        bool someDocuments[kDocumentKinds] = {};  // heard: changed, not all of them named
        void unite(const Marks& other);
        bool isEmpty() const;
    };
    Marks& current();
    static QString noticeText(const Marks& marks);
    // What a notice another workstation sent names; false when it is no notice.
    static bool readNotice(const QString& notice, Marks& marks);
    void markedAlone(const Marks& marks);

    // Called by Transaction as it opens, commits and rolls back (savepoints included).
    friend class Transaction;
    void opened();
    void committed();
    void rolledBack();
    void announce(const Marks& marks);

    QVector<Marks> m_open;  // the marks of each open level, outermost first
    Marks m_alone;          // marks made outside any transaction, while they are announced
    const QObject* m_author = nullptr;
    bool m_elsewhere = false;
    std::function<void(const QString&)> m_courier;
};
