#include "core/db/NativeSqlite.h"

#include "core/Money.h"
#include "core/db/SqliteText.h"
#include "core/db/UseLock.h"
#include "core/db/Values.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace dbimpl {

namespace {

// The folder SQLite writes its temporary files in (a large sort, the journal of a large
// statement), found as its Unix build finds it: the first of these that is a folder it may
// write in.
QString sqliteTemporaryFolder()
{
    const QByteArray candidates[] = {qgetenv("SQLITE_TMPDIR"), qgetenv("TMPDIR"), "/var/tmp", "/usr/tmp", "/tmp"};
    for (const QByteArray& folder : candidates) {
        struct stat st {};
        if (!folder.isEmpty() && ::stat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode)
            && ::access(folder.constData(), W_OK | X_OK) == 0)
            return QFile::decodeName(folder);
    }
    return QStringLiteral(".");
}

// "Database or disk is full" says neither which disk nor that SQLite also writes elsewhere than
// beside the database: a temporary folder on a small disk of its own fails a large write as
// surely as a full disk under the database does.
QString whereTheRoomRanOut(sqlite3* db)
{
    const char* file = sqlite3_db_filename(db, "main");
    const QString folder = file && *file ? QFileInfo(QString::fromUtf8(file)).absolutePath() : QStringLiteral(".");
    return QStringLiteral("There is no room left on the disk of the database (%1) or in SQLite's folder for "
                          "temporary files (%2). Make room there, or name a folder with room in the TMPDIR "
                          "environment variable before Orvanta starts.")
        .arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(sqliteTemporaryFolder()));
}

}  // namespace

DbError sqliteError(sqlite3* db, int rc)
{
    static const Dialect dialect(Engine::SQLite);
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    DbError e;
    e.number = ext;
    e.description = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    e.kind = dialect.classify(QString::number(ext), e.description);
    if (e.kind == DbError::Kind::Busy)
        e.description = DbError::busyText();
    if (db && (ext & 0xff) == SQLITE_FULL)
        e.description += QStringLiteral("\n\n") + whereTheRoomRanOut(db);
    return e;
}

// ---------------------------------------------------------------- waiting for another writer

namespace {

// The connections that wait at this moment, by number.
std::mutex waitersLock;
std::set<qint64> waiters;
std::atomic<qint64> lastWriterNumber{0};

// How many of SQLite's steps a statement of a read that may be stopped takes between two looks
// at whether it was: a look is one load of a flag.
constexpr int kStopCheckSteps = 1000;

}  // namespace

WriterWait::WriterWait() : number(++lastWriterNumber) {}

WriterWait::~WriterWait() { end(); }

int WriterWait::handler(void* self, int calls)
{
    auto* wait = static_cast<WriterWait*>(self);
    if (wait->bound && wait->bound->stopped()) {
        wait->end();
        return 0;
    }
    if (calls == 0 && !wait->m_waiting.exchange(true)) {
        std::lock_guard<std::mutex> held(waitersLock);
        waiters.insert(wait->number);
    }
    // SQLite's own steps: short at first, for a writer about to end, then a tenth of a second.
    static constexpr int kSteps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    static constexpr int kCount = int(sizeof kSteps / sizeof kSteps[0]);
    qint64 waited = 0;
    for (int i = 0; i < std::min(calls, kCount); ++i)
        waited += kSteps[i];
    if (calls > kCount)
        waited += qint64(calls - kCount) * kSteps[kCount - 1];
    const qint64 step = std::min<qint64>(kSteps[std::min(calls, kCount - 1)], wait->limitMs - waited);
    if (step <= 0) {
        wait->end();
        return 0;
    }
    sqlite3_sleep(int(step));
    return 1;
}

void WriterWait::end()
{
    if (m_waiting.exchange(false)) {
        std::lock_guard<std::mutex> held(waitersLock);
        waiters.erase(number);
    }
}

bool sqliteWaitsForAnotherWriter(qint64 writerNumber)
{
    std::lock_guard<std::mutex> held(waitersLock);
    return waiters.count(writerNumber) > 0;
}

int sqliteWritersWaiting()
{
    std::lock_guard<std::mutex> held(waitersLock);
    return int(waiters.size());
}

// ---------------------------------------------------------------- one run

SqliteRun::SqliteRun(sqlite3* db, std::shared_ptr<SqliteStatement> st, std::shared_ptr<WriterWait> wait)
    : m_db(db), m_st(std::move(st)), m_wait(std::move(wait))
{
    m_st->inUse = true;
}

SqliteRun::~SqliteRun()
{
    sqlite3_reset(m_st->stmt);
    sqlite3_clear_bindings(m_st->stmt);
    m_st->inUse = false;
}

namespace {

// The UTF-8 form of `s` at `out`, as bindable() and toUtf8() would make it (NUL characters
// dropped); answers the end of what was written. Most texts are plain ASCII, copied as they are.
char* putUtf8(char* out, const QString& s)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c == 0 || c >= 0x80) {
            const QByteArray utf8 = dbvalue::bindable(QVariant(s)).toString().toUtf8();
            memcpy(out, utf8.constData(), size_t(utf8.size()));
            return out + utf8.size();
        }
        out[i] = char(c);
    }
    return out + n;
}

}  // namespace

DbError SqliteRun::bind(const QVariantList& params)
{
    sqlite3_stmt* st = m_st->stmt;
    const int expected = sqlite3_bind_parameter_count(st);
    if (expected != params.size())
        return DbError::make(SQLITE_RANGE, QStringLiteral("The statement takes %1 values; %2 were given.")
                                               .arg(expected)
                                               .arg(params.size()));
    // Every text goes into one buffer the run keeps until its statement is reset, so SQLite
    // binds it where it is instead of copying it once more. A UTF-16 unit takes at most three
    // bytes, so the buffer never grows while texts point into it.
    qsizetype room = 0;
    for (const QVariant& v : params)
        if (v.typeId() == QMetaType::QString)
            room += 3 * static_cast<const QString*>(v.constData())->size();
    m_texts.reset(room > 0 ? new char[size_t(room)] : nullptr);
    char* end = m_texts.get();
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& given = params[i];
        const int pos = i + 1;
        int rc = SQLITE_OK;
        if (given.typeId() == QMetaType::QString) {
            const char* start = end;
            end = putUtf8(end, *static_cast<const QString*>(given.constData()));
            rc = sqlite3_bind_text(st, pos, start == end ? "" : start, int(end - start), SQLITE_STATIC);
        } else if (given.typeId() == QMetaType::LongLong) {
            rc = sqlite3_bind_int64(st, pos, *static_cast<const qlonglong*>(given.constData()));
        } else {
            const QVariant v = dbvalue::bindable(given);
            switch (v.typeId()) {
            case QMetaType::LongLong:
                rc = sqlite3_bind_int64(st, pos, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(st, pos, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob64(st, pos, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QString: {
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text(st, pos, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            default:
                rc = sqlite3_bind_null(st, pos);
                break;
            }
        }
        if (rc != SQLITE_OK)
            return sqliteError(m_db, rc);
    }
    return {};
}

bool SqliteRun::next()
{
    if (m_error)
        return false;
    const int rc = sqlite3_step(m_st->stmt);
    m_wait->returned();
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        m_changes = sqlite3_changes64(m_db);
    else
        m_error = sqliteError(m_db, rc);
    return false;
}

QString SqliteRun::columnName(int i) const { return QString::fromUtf8(sqlite3_column_name(m_st->stmt, i)); }

dbvalue::Declared SqliteRun::declared(int i) const
{
    if (!m_st->declaredRead) {
        const int n = sqlite3_column_count(m_st->stmt);
        m_st->declared.resize(size_t(n));
        for (int c = 0; c < n; ++c)
            m_st->declared[size_t(c)] = dbvalue::declaredFromSqlite(sqlite3_column_decltype(m_st->stmt, c));
        m_st->declaredRead = true;
    }
    return i >= 0 && size_t(i) < m_st->declared.size() ? m_st->declared[size_t(i)] : dbvalue::Declared::Other;
}

QVariant SqliteRun::value(int i) const
{
    sqlite3_stmt* st = m_st->stmt;
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return dbvalue::integer(sqlite3_column_int64(st, i), declared(i));
    case SQLITE_FLOAT:
        return dbvalue::real(sqlite3_column_double(st, i), declared(i));
    case SQLITE_TEXT:
        return dbvalue::text(sqlvalue::fromStoredUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                                      sqlite3_column_bytes(st, i)),
                             declared(i));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
    default:
        return QVariant();
    }
}

QString SqliteRun::text(int i) const
{
    sqlite3_stmt* st = m_st->stmt;
    const int type = sqlite3_column_type(st, i);
    if (type == SQLITE_NULL)
        return QString();
    if (type == SQLITE_TEXT && declared(i) != dbvalue::Declared::DateTime)
        return sqlvalue::fromStoredUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                       sqlite3_column_bytes(st, i));
    return Run::text(i);
}

// As value() reads each storage class, without its QVariant. `c` comes in as a Null cell or as
// the cell of an earlier row (its `other` is then left as it was unless this one needs it).
void SqliteRun::fill(int i, dbvalue::Declared d, TypedCell& c) const
{
    using Kind = TypedCell::Kind;
    // The cell's value is looked up once; each question after that asks the value itself,
    // without the statement's checks around every column call.
    sqlite3_value* v = sqlite3_column_value(m_st->stmt, i);
    if (d == dbvalue::Declared::Text) {
        // Text affinity keeps every value as text: no need to ask each one's storage class first.
        if (const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v))) {
            c.kind = Kind::Text;
            c.utf8 = text;
            c.size = sqlite3_value_bytes(v);
            return;
        }
    }
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        c.kind = Kind::Null;
        return;
    case SQLITE_INTEGER: {
        const qint64 n = sqlite3_value_int64(v);
        if (d != dbvalue::Declared::Decimal) {
            c.kind = Kind::Whole;
            c.number = n;
            return;
        }
        constexpr qint64 largest = std::numeric_limits<qint64>::max() / Money::kScale;
        if (n <= largest && n >= -largest) {
            c.kind = Kind::Amount;
            c.number = n * Money::kScale;
            return;
        }
        break;
    }
    case SQLITE_FLOAT: {
        // SQLite keeps an amount with a fraction as a real: rounded to its four places, as read.
        const double x = sqlite3_value_double(v);
        if (d == dbvalue::Declared::Decimal && std::isfinite(x)) {
            c.kind = Kind::Amount;
            c.number = qint64(std::llround(x * double(Money::kScale)));
            return;
        }
        break;
    }
    case SQLITE_TEXT: {
        const char* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const int size = sqlite3_value_bytes(v);
        if (d != dbvalue::Declared::DateTime) {
            c.kind = Kind::Text;
            c.utf8 = text;
            c.size = size;
            return;
        }
        if (auto w = sqlvalue::parseWallClock(text, size)) {
            c.kind = Kind::DateTime;
            c.clock = *w;
            return;
        }
        break;
    }
    default:
        break;
    }
    c.kind = Kind::Other;
    c.other = value(i);
}

TypedCell SqliteRun::cell(int i) const
{
    TypedCell c;
    fill(i, declared(i), c);
    return c;
}

void SqliteRun::readCells(TypedCell* cells, int n) const
{
    if (!m_st->declaredRead)
        declared(0);
    const std::vector<dbvalue::Declared>& d = m_st->declared;
    for (int i = 0; i < n; ++i)
        fill(i, size_t(i) < d.size() ? d[size_t(i)] : dbvalue::Declared::Other, cells[i]);
}

// ---------------------------------------------------------------- the connection

namespace {

// A savepoint's journal of the pages its work changed (a unit moved, a line recounted: some
// thirty pages of 4 kB) stays in memory in one block of this size before it goes to a temporary
// file. In memory without a limit (temp_store=MEMORY) SQLite keeps it in blocks of 1 kB, and a
// move spent a tenth of its time allocating and freeing them. The setting is the library's
// and can only be made before its first connection: false when something else started it first.
//
// The block must be smaller than 128 KiB. When a journal outgrows it, SQLite writes the block to
// the temporary file in one call, and the file layer takes at most 128 KiB - 1 bytes a call (it
// masks the length with 0x1ffff, as no page is larger): a block of 1 MB was written as nothing,
// the short write read as a full disk, and every statement whose journal passed 1 MB (an upgrade,
// every unit of a large line changed after another change in the same transaction) failed with
// "database or disk is full". 31 pages of 4 kB with their page numbers fit.
constexpr int kJournalInMemory = (1 << 17) - 1;
const bool journalInOneBlock = sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, kJournalInMemory) == SQLITE_OK;

}  // namespace

SqliteBackend::SqliteBackend(const ConnectionTarget& target)
    : m_target(target), m_cache(Database::kStatementCacheSize)
{
}

SqliteBackend::~SqliteBackend() { close(); }

Status SqliteBackend::open(bool create, bool* created)
{
    if (m_db)
        return okStatus();
    const QFileInfo fi(m_target.filePath);
    const bool exists = fi.exists();
    if (!exists && !create)
        return DbError::make(53, QStringLiteral("File not found: %1").arg(m_target.filePath), DbError::Kind::Connection);
    if (exists && !fi.isFile())
        return DbError::make(75, QStringLiteral("Not a database file: %1").arg(m_target.filePath),
                             DbError::Kind::Connection);
    // A connection is used by one thread at a time (the one that made it; the start-up hands it to
    // the upgrade's thread and takes it back once that thread has ended), so SQLite's own lock
    // around every call (two a value read) buys nothing: long lists spent a third of their time
    // taking it.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    // The program's lock beside the file comes first: while another program upgrades the
    // database, this one does not open it at all.
    if (!uselock::hold(m_target.filePath))
        return DbError::make(0, DbError::upgradingText(), DbError::Kind::Upgrading);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(m_target.filePath.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        DbError e = sqliteError(db, rc);
        e.kind = DbError::Kind::Connection;
        sqlite3_close_v2(db);
        uselock::letGo(m_target.filePath);
        return e;
    }
    m_db = db;
    if (!registerUnicodeText(m_db)) {
        close();
        return DbError::make(0, QStringLiteral("Unicode text comparison could not be set up on the connection."),
                             DbError::Kind::Connection);
    }
    sqlite3_extended_result_codes(m_db, 1);
    // A second writer waits for the first (5 s unless set) before it is told the database is busy.
    sqlite3_busy_handler(m_db, &WriterWait::handler, m_wait.get());
    // A read stopped from another thread ends the statement it is in. The interrupt reaches only
    // a statement already running: one begun just after the stop is ended by the progress check.
    if (m_wait->bound) {
        m_wait->bound->onStop([db] { sqlite3_interrupt(db); });
        sqlite3_progress_handler(
            db, kStopCheckSteps, [](void* bound) { return static_cast<const WaitBound*>(bound)->stopped() ? 1 : 0; },
            m_wait->bound.get());
    }
    if (auto s = setUp(!exists); !s) {
        close();
        return s;
    }
    if (created)
        *created = !exists;
    return okStatus();
}

Status SqliteBackend::setUp(bool created)
{
    // A file that is not a database fails here, not at the first real statement.
    if (auto s = control(QStringLiteral("SELECT count(*) FROM sqlite_master")); !s) {
        DbError e = s.error();
        e.kind = DbError::Kind::Connection;
        return e;
    }
    if (created) {
        // A new file on this workstation: write-ahead logging, set once while nobody else uses it.
        control(QStringLiteral("PRAGMA journal_mode=WAL"));
    }
    // NORMAL is safe with write-ahead logging only; a rollback-journal file keeps FULL.
    QString mode;
    if (auto r = run(QStringLiteral("PRAGMA journal_mode"), {}); r && (*r)->next())
        mode = (*r)->text(0);
    if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
        control(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // The stock tables outgrow the default 2 MB page cache many times over; 64 MB keeps the
    // lists' pages in memory.
    control(QStringLiteral("PRAGMA cache_size=-65536"));
    // A list read whole is read from the file as the system maps it, not copied page by page into
    // the cache of a connection that is opened for that one read.
    control(QStringLiteral("PRAGMA mmap_size=1073741824"));
    // A savepoint's journal of the pages its work changed stays in memory (see kJournalInMemory):
    // on a temporary file each nested piece of work paid dozens of writes. Where the library was
    // started before the limit could be raised, everything temporary stays in memory instead.
    if (!journalInOneBlock)
        control(QStringLiteral("PRAGMA temp_store=MEMORY"));
    return okStatus();
}

void SqliteBackend::close()
{
    m_recent.fill(Recent());
    m_cache.clear();
    if (m_db) {
        if (m_wait->bound) {
            m_wait->bound->onStop({});
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        }
        // A statement still held by a reader keeps the connection until it is finalised.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        uselock::letGo(m_target.filePath);
    }
}

Result<std::shared_ptr<SqliteStatement>> SqliteBackend::statement(const QString& sql)
{
    if (!m_db)
        return DbError::make(0, QStringLiteral("The database is not open."), DbError::Kind::Connection);
    // A named statement's text is one string that every run of it shares: it is found again by
    // where that string is kept, without hashing its kilobyte of text. The entry holds its own
    // reference to the text, so no other text can be put at that address while it is there.
    // Only texts with storage of their own qualify (raw data has no capacity and could be freed
    // and its place reused).
    Recent* recent = nullptr;
    if (sql.capacity() > 0) {
        recent = &m_recent[(quintptr(sql.constData()) >> 4) % m_recent.size()];
        if (recent->sql.constData() == sql.constData() && recent->sql.size() == sql.size())
            if (std::shared_ptr<SqliteStatement> kept = recent->statement.lock(); kept && !kept->inUse)
                return kept;
    }
    std::shared_ptr<SqliteStatement> kept = m_cache.find(sql);
    if (kept && !kept->inUse) {
        if (recent)
            *recent = Recent{sql, kept};
        return kept;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), kept ? 0 : SQLITE_PREPARE_PERSISTENT,
                                      &st, nullptr);
    m_wait->returned();
    if (rc != SQLITE_OK) {
        DbError e = sqliteError(m_db, rc);
        sqlite3_finalize(st);
        return e;
    }
    if (!st)
        return nothingToRun();
    auto made = std::make_shared<SqliteStatement>(st);
    // The kept one is busy (a statement run inside its own reader): this one runs once.
    if (!kept) {
        m_cache.insert(sql, made);
        if (recent)
            *recent = Recent{sql, made};
    }
    return made;
}

Result<std::unique_ptr<Run>> SqliteBackend::run(const QString& sql, const QVariantList& params)
{
    auto st = statement(sql);
    if (!st)
        return st.error();
    auto r = std::make_unique<SqliteRun>(m_db, std::move(*st), m_wait);
    if (DbError e = r->bind(params); e)
        return e;
    return std::unique_ptr<Run>(std::move(r));
}

Status SqliteBackend::prepare(const QString& sql)
{
    auto st = statement(sql);
    if (!st)
        return st.error();
    return okStatus();
}

Status SqliteBackend::control(const QString& sql)
{
    // Transaction control runs often: its statements are kept prepared like any other.
    auto r = run(sql, {});
    if (!r)
        return r.error();
    while ((*r)->next()) {
    }
    if (DbError e = (*r)->error(); e)
        return e;
    return okStatus();
}

std::unique_ptr<Backend> makeSqlite(const ConnectionTarget& target)
{
    return std::make_unique<SqliteBackend>(target);
}

}  // namespace dbimpl
