#pragma once

#include "core/LookupCache.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

// The rules of the contact card's fields: the kinds of contact and their credit terms, the key of
// a contact, what the name and number boxes keep of what is typed, the account number proposed
// from a name, and the tests of phone numbers, e-mail addresses, amounts and dates.
namespace contacts {

// ---------------------------------------------------------------- kinds and keys

// "Customer", "Supplier", "Prospect", in the order the card lists them.
QStringList contactTypes();
// The credit terms a contact of this kind may have, in the card's order; none for any other text
// (compared exactly).
QStringList creditTermsOf(const QString& type);
// The key of a contact: its account number trimmed as every key is (text::trimKey), its letters
// as given, followed by its kind in capitals ("SMITHJ01CUSTOMER"). Every road that writes or looks
// up a contact by its key makes the key here: the card, the lists, the import, the documents. The
// database compares keys without regard to letter case by its own rules, so the number is not
// put into capitals here: Qt's capitals are not the engine's ("ß" is "SS" to Qt, "ı" is "I").
QString idref(const QString& accountNo, const QString& type);

// The longest account name and account number the card takes.
constexpr int kMaxNameLength = 50;
constexpr int kMaxNumberLength = 8;

// ---------------------------------------------------------------- typing

// What the name box keeps of a typed name: no commas, capitals. Apostrophes stay as typed.
QString accountNameAsTyped(const QString& text);
// What the number box keeps of a typed number: capitals.
QString accountNumberAsTyped(const QString& text);
// How a name and a number are stored: as the boxes keep them, trimmed.
QString storedAccountName(const QString& text);
QString storedAccountNumber(const QString& text);
// The other text boxes are stored trimmed and without commas (the account exports write
// unquoted comma-separated lines).
QString storedText(const QString& text);

// ---------------------------------------------------------------- account-number proposal

// Draws a whole number from 1 to 99.
using DrawFn = std::function<int()>;
// The program's draw (the process's random generator).
DrawFn randomDraw();

// The account number proposed for a new contact of this name: its first eight ASCII letters and
// digits, in capitals. While the cached contacts (of any kind) hold that number, its first six
// characters are followed by two digits, first drawn, then taken in order from 01. Empty when
// the name holds no letter or digit, or when all 99 endings are taken.
QString proposeAccountNumber(const QString& name, const KeptContacts& cached, const DrawFn& draw);

// ---------------------------------------------------------------- tests of the boxes

// A number as the locale writes one: blanks around it, a sign, digits grouped by the locale's
// separator in threes before one decimal separator, an exponent. The empty text is none.
bool isNumericText(const QString& text, const QLocale& locale = QLocale());
// A phone number: empty passes unless required; otherwise what is left once every "+" is
// removed must be numeric text.
bool validPhone(const QString& text, bool required);
// An e-mail address: empty passes; otherwise one "@" with something before it and a domain
// whose first full stop has text on both sides, no two full stops in a row, no double quote and
// none of the characters !#$%^&*()=+{}[]|\;:'/?>,< and blank.
bool validEmail(const QString& text);

// The form of the last-payment box: dd/MM/yyyy. The date of "no payment" is 1 January 1900.
QString dateText(const QDate& date);
std::optional<QDate> parseDateText(const QString& text);
inline QDate noPaymentDate() { return QDate(1900, 1, 1); }

}  // namespace contacts
