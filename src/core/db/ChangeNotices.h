#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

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
    // A contact of this kind ("Customer", "Supplier", "Prospect") was added, changed or deleted.
    void contactChanged(const QString& contactType);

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
    // The documents of one kind (by number, ascending) that one committed unit of work changed.
    void documentsChanged(ChangeNotices::Document kind, const QList<qint64>& numbers);

private:
    static constexpr int kDocumentKinds = int(Document::PurchaseOrder) + 1;
    // What one level of work marked.
    struct Marks {
        QSet<qint64> lines;
        QSet<QString> contactTypes;
        QSet<qint64> documents[kDocumentKinds];  // by Document
    };

    // Called by Transaction as it opens, commits and rolls back (savepoints included).
    friend class Transaction;
    void opened();
    void committed();
    void rolledBack();
    void announce(const Marks& marks);

    QVector<Marks> m_open;  // the marks of each open level, outermost first
    const QObject* m_author = nullptr;
};
