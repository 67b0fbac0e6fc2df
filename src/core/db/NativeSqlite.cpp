#include "core/db/NativeSqlite.h"

#include <QDateTime>

namespace nativesql {

DbError errorOf(sqlite3* db, int rc)
{
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    DbError e;
    e.kind = DbError::Kind::Other;
    e.number = ext;
    e.description = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const int primary = ext & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        e.kind = DbError::Kind::Busy;
    if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY)
        e.kind = DbError::Kind::UniqueViolation;
    return e;
}

Statement::Statement(sqlite3* db, sqlite3_stmt* stmt, Entry* entry) : m_db(db), m_stmt(stmt), m_entry(entry)
{
    if (m_entry) {
        m_entry->inUse = true;
        m_entry->holder = this;
    }
}

Statement::~Statement()
{
    if (m_entry) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_entry->inUse = false;
        m_entry->holder = nullptr;
    } else {
        sqlite3_finalize(m_stmt);
    }
}

DbError Statement::bind(const QVariantList& params)
{
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    if (expected != params.size())
        return DbError::make(SQLITE_RANGE, QStringLiteral("The statement takes %1 values; %2 were given.")
                                               .arg(expected)
                                               .arg(params.size()));
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        const int pos = i + 1;
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(m_stmt, pos);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Long:
                rc = sqlite3_bind_int64(m_stmt, pos, v.toLongLong());
                break;
            case QMetaType::ULongLong:
            case QMetaType::ULong:
                rc = sqlite3_bind_int64(m_stmt, pos, qint64(v.toULongLong()));
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(m_stmt, pos, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob64(m_stmt, pos, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::Bool:
                rc = sqlite3_bind_text(m_stmt, pos, v.toBool() ? "TRUE" : "FALSE", -1, SQLITE_STATIC);
                break;
            case QMetaType::QDateTime: {
                const QByteArray t = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
                rc = sqlite3_bind_text(m_stmt, pos, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDate: {
                const QByteArray t = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
                rc = sqlite3_bind_text(m_stmt, pos, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text(m_stmt, pos, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            return errorOf(m_db, rc);
    }
    return {};
}

int Statement::step() { return sqlite3_step(m_stmt); }

DbError Statement::error(int rc) const { return errorOf(m_db, rc); }

QVariant Statement::value(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT:
        // Amounts of four places come back exactly through Money::fromVariant.
        return QVariant(sqlite3_column_double(m_stmt, i));
    case SQLITE_TEXT: {
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)),
                                               sqlite3_column_bytes(m_stmt, i));
        if (!m_typesRead) {
            const int n = sqlite3_column_count(m_stmt);
            m_dateColumns.resize(n);
            for (int c = 0; c < n; ++c) {
                const char* t = sqlite3_column_decltype(m_stmt, c);
                m_dateColumns[c] = t && qstrnicmp(t, "TIMESTAMP", 9) == 0;
            }
            m_typesRead = true;
        }
        if (m_dateColumns.value(i)) {
            const QDateTime dt = sqlvalue::toDateTime(text);
            if (dt.isValid())
                return QVariant(dt);
        }
        return QVariant(text);
    }
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, i)), sqlite3_column_bytes(m_stmt, i)));
    default:
        return QVariant();
    }
}

QString Statement::columnName(int i) const { return QString::fromUtf8(sqlite3_column_name(m_stmt, i)); }

}  // namespace nativesql

void Database::StatementCache::clear()
{
    auto release = [](nativesql::Entry& e) {
        if (e.inUse && e.holder)
            e.holder->detach();  // finalised by its holder when it is done
        else
            sqlite3_finalize(e.stmt);
    };
    for (auto& [sql, e] : entries)
        release(e);
    for (auto& [query, e] : namedEntries)
        release(e);
    entries.clear();
    namedEntries.clear();
}
