#pragma once

#include <QDate>
#include <QDateTime>
#include <QVariant>
#include <optional>

// Values as the program binds and reads them, the same on both engines:
//   bound                                   read back as
//   Null / invalid QVariant        -> Null  -> invalid QVariant
//   whole numbers, any width       -> INTEGER -> qint64
//   bool                           -> 'TRUE' / 'FALSE' (the stored flags)
//   double                         -> REAL  -> double
//   Money (QVariant::fromValue)    -> its exact text, "1234.5000"
//   NUMERIC(19,4) columns                   -> exact decimal text with four places
//   QDate / QDateTime / QTime      -> text "yyyy-MM-dd[ HH:mm:ss]": stored dates carry no zone
//   TIMESTAMP columns                       -> QDateTime in local time, the stored digits
//   QByteArray                     -> BLOB / BYTEA -> QByteArray
//   anything else                  -> its text -> QString
//   (a NUL character in a text is dropped: PostgreSQL cannot store one)
namespace sqlvalue {

// A stored date and time: a QDateTime as read, or text in the stored form ("yyyy-MM-dd HH:mm:ss",
// also with a 'T', with fractions, or the date alone). Invalid for Null and for other text.
QDateTime toDateTime(const QVariant& v);
QDate toDate(const QVariant& v);

// A stored date and time as its digits: the day and the millisecond of that day, with no zone
// attached. Long lists keep dates in this form: making a QDateTime in local time asks the C
// library for the zone's offset, which costs more than reading the row.
struct WallClock {
    QDate date;
    int msecs = 0;
    QDateTime toDateTime() const { return QDateTime(date, QTime::fromMSecsSinceStartOfDay(msecs)); }
};
// The stored form ("yyyy-MM-dd HH:mm:ss", also with a 'T', or the date alone), read digit by
// digit; nullopt for any other text.
std::optional<WallClock> parseWallClock(const char* text, qsizetype size);

// The text of a value read from the database ("" for Null); a date and time in its stored form.
QString text(const QVariant& v);

// A text the engine hands back in UTF-8, every character kept: a byte-order mark in front stays,
// where QString::fromUtf8 drops it, so a text reads back as it was written and a key read from a
// row finds that row.
QString fromStoredUtf8(const char* utf8, qsizetype size);

// Stored dates are the workstation's wall-clock time, converted digit for digit. Every such
// conversion asks the C library for the local zone, and with TZ unset glibc checks
// /etc/localtime again on every call (a few microseconds a date, which triples date-heavy
// lists). Call once at the top of main(), before any thread starts: when TZ is unset it names
// the system's zone file (":/etc/localtime"), which glibc and Qt read as the system zone, so
// every date converts exactly as before and the file is read once. A TZ already set is kept.
void settleLocalTimeZone();

}  // namespace sqlvalue
