#pragma once

#include "core/db/NamedQuery.h"

// The statements of the settings rules, by the name of the command they stand for.
namespace q {

// Company logo.
extern const NamedQuery CompanyLogoRow;         // CompanyCmd
extern const NamedQuery CompanyLogoSize;
extern const NamedQuery CompanyLogoStore;

// Company details.
extern const NamedQuery CompanyDetailsRow;      // CompanyCmd
extern const NamedQuery CompanyDetailsKey;
extern const NamedQuery CompanyDetailsGuard;
extern const NamedQuery CompanyDetailsInsert;
extern const NamedQuery CompanyDetailsUpdate;

// Sale prices changed by a fraction (bound as exact decimal text), kept to four places.
extern const NamedQuery SalePriceChangeLines;
extern const NamedQuery SalePriceChangeUnits;

QueryList settingsQueries();

}  // namespace q
