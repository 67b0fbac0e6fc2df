#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

// The Types of the settings rows the program reads. A label template, and a label size, give
// their own name as the Type of their position rows; named like one of these, their rows would
// be read as that setting (a template called CARD_KEY, in any letter case, makes every
// workstation see a card key that is none and stop storing card numbers). So every Type read
// is named here, once, and the template rules refuse these names.
namespace settingtypes {

// ---- list Types: one row per entry
inline constexpr QLatin1String TaxCode{"Tax_Code"};
inline constexpr QLatin1String Payment{"Payment"};
inline constexpr QLatin1String Card{"Card"};
inline constexpr QLatin1String Currency{"Currency"};
inline constexpr QLatin1String CreditTerm{"Credit_Term"};

// ---- one-row Types: a default or a switch
inline constexpr QLatin1String DefaultTaxCode{"Default_Tax_Code"};
inline constexpr QLatin1String DefaultPayment{"Default_Payment"};
inline constexpr QLatin1String Surcharge{"SURCHARGE"};
inline constexpr QLatin1String SageODBC{"SageODBC"};
inline constexpr QLatin1String Intermec{"Intermec"};
inline constexpr QLatin1String EPOS{"EPOS"};
// The fingerprint of the database's card key.
inline constexpr QLatin1String CardKey{"CARD_KEY"};

// ---- the label templates' own rows
inline constexpr QLatin1String Template{"Template"};
inline constexpr QLatin1String LabelSize{"LabelSize"};
inline constexpr QLatin1String BarcodeSize{"BarcodeSize"};
inline constexpr QLatin1String LabelField{"LabelField"};

// Every Type above, in the order given.
const QStringList& all();
// True when `name` is one of them, letter case aside (both engines compare Types so).
bool isReserved(const QString& name);

}  // namespace settingtypes
