#pragma once

#include <QString>
#include <utility>
#include <variant>

// What went wrong in a database call: the number and text the error box shows.
struct DbError {
    // Upgrading: another program is upgrading the database at this moment; the same call once
    // it has ended will do.
    // Again: what the work read before it took its locks changed before it held them; the work is
    // rolled back whole and made again from its start (inTransactionWithRetries).
    enum class Kind { None, Connection, Busy, UniqueViolation, Refused, Upgrading, Again, Other };

    Kind kind = Kind::None;
    qint64 number = 0;
    QString description;
    // Connection: the loss of the session it comes from, each loss numbered apart (from 1), so
    // that a loss is said once however many works it stops; 0 for a server that could not be
    // reached at all, and for every other kind.
    quint64 loss = 0;

    static DbError make(qint64 number, const QString& description, Kind kind = Kind::Other)
    {
        DbError e;
        e.kind = kind;
        e.number = number;
        e.description = description;
        return e;
    }
    // The description of every Busy failure, whatever the engine said: another workstation held
    // what this one needed, the work was rolled back whole, and doing it again will do.
    static QString busyText()
    {
        return QStringLiteral("Another user is changing stock at this moment; please try again.");
    }

    // A work that must be made again from its start. Its description is a Busy failure's, for the
    // user of a work run inside a transaction that cannot make it again.
    static DbError again() { return make(0, busyText(), Kind::Again); }

    // The description of every Upgrading failure.
    static QString upgradingText()
    {
        return QStringLiteral("Another workstation is upgrading the database. Orvanta waits for the upgrade to end.");
    }

    // The description of a work stopped because the connection to the server was lost before it
    // was stored: it wrote nothing, and doing it again once the server answers will do.
    static QString lostText()
    {
        return QStringLiteral("The connection to the database server was lost, so this was not done: nothing of it "
                              "was stored. Orvanta connects again as soon as the server answers.");
    }
    // The description of a work whose COMMIT was sent and never answered: the server may have
    // stored it or not, and only a look at it tells which.
    static QString lostInCommitText()
    {
        return QStringLiteral("The connection was lost while this was being stored: look at it again before "
                              "repeating it.");
    }
    // What the user is told of a session lost while nothing was under way and made again as soon
    // as it was needed.
    static QString madeAgainText()
    {
        return QStringLiteral("The connection to the database server was lost and has been made again. Orvanta "
                              "reads again what the other workstations changed meanwhile.");
    }

    // What the user is told of a list read on a connection of its own that could not be read
    // (`cause`): only that list was being read, so the words of a work the lost server stopped
    // ("nothing of it was stored") would mislead. Of kind Other: told as any error is, once.
    static DbError unread(const QString& list, const DbError& cause)
    {
        const QString why = cause.kind == Kind::Connection && cause.loss != 0
            ? QStringLiteral("The connection to the database server was lost.")
            : cause.description;
        return make(cause.number, QStringLiteral("The %1 could not be read. Nothing was being written. Orvanta reads "
                                                 "them again when they are next needed. %2")
                                      .arg(list, why)
                                      .trimmed());
    }

    bool isError() const { return kind != Kind::None; }
    explicit operator bool() const { return isError(); }
};

// A value or the error that stopped it.
template <class T>
class Result {
public:
    Result(T value) : m_v(std::move(value)) {}
    Result(DbError error) : m_v(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(m_v); }
    explicit operator bool() const { return ok(); }
    const T& value() const { return std::get<T>(m_v); }
    T& value() { return std::get<T>(m_v); }
    const T& operator*() const { return value(); }
    T& operator*() { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }
    const DbError& error() const
    {
        static const DbError none;
        return ok() ? none : std::get<DbError>(m_v);
    }
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

private:
    std::variant<T, DbError> m_v;
};

// The result of a call that returns nothing but may fail.
using Status = Result<std::monostate>;
inline Status okStatus() { return Status(std::monostate{}); }
