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

    static DbError make(qint64 number, const QString& description, Kind kind = Kind::Other)
    {
        return DbError{kind, number, description};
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
