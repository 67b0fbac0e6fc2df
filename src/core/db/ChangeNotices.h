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

signals:
    // The stock lines (by batch code, in ascending order) that one committed unit of work
    // changed.
    void stockChanged(const QList<qint64>& batchCodes);
    // The kinds of contact (sorted) whose contacts one committed unit of work changed.
    void contactsChanged(const QStringList& contactTypes);

private:
    // What one level of work marked.
    struct Marks {
        QSet<qint64> lines;
        QSet<QString> contactTypes;
    };

    // Called by Transaction as it opens, commits and rolls back (savepoints included).
    friend class Transaction;
    void opened();
    void committed();
    void rolledBack();
    void announce(const Marks& marks);

    QVector<Marks> m_open;  // the marks of each open level, outermost first
};
