#pragma once

#include "core/db/NamedQuery.h"

// The statements of the settings rules, by the name of the command they stand for.
namespace q {

// Company logo.
extern const NamedQuery CompanyLogoRow;         // CompanyCmd
extern const NamedQuery CompanyLogoSize;
extern const NamedQuery CompanyLogoStore;
extern const NamedQuery DocumentLogo;           // CompanyDetailsCmd: what the printed documents show

// Company details.
extern const NamedQuery CompanyDetailsRow;      // CompanyCmd
extern const NamedQuery CompanyDetailsKey;
extern const NamedQuery CompanyDetailsGuard;
extern const NamedQuery CompanyDetailsInsert;
extern const NamedQuery CompanyDetailsUpdate;

// Sale prices changed by a fraction (bound as exact decimal text), kept to four places.
extern const NamedQuery SalePriceChangeHoldUnits;
extern const NamedQuery SalePriceChangeLines;
extern const NamedQuery SalePriceChangeUnits;
extern const NamedQuery SalePriceChangedLines;
extern const NamedQuery SalePriceChangeHoldLines;
extern const NamedQuery SalePriceChangeBeyondRange;
extern const NamedQuery SalePriceChangeOrders;
extern const NamedQuery SalePriceChangeHeldOrders;
extern const NamedQuery TaxCodePendingOrders;

// Product reference lists: an entry found, added or removed (of a category, for sub-categories
// and attributes: category first).
extern const NamedQuery ProductListGuard;
extern const NamedQuery CategoryFind;           // CategoriesCmd
extern const NamedQuery CategoryInsert;
extern const NamedQuery CategoryRemove;
extern const NamedQuery SubCategoryFind;        // SubCatCmd
extern const NamedQuery SubCategoryInsert;
extern const NamedQuery SubCategoryRemove;
extern const NamedQuery SubCategoriesOfRemove;
extern const NamedQuery GradeFind;              // GradeCmd
extern const NamedQuery GradeInsert;
extern const NamedQuery GradeRemove;
extern const NamedQuery ConditionFind;          // ConditionCmd
extern const NamedQuery ConditionInsert;
extern const NamedQuery ConditionRemove;
extern const NamedQuery AttributeFind;          // StockAttribCmd
extern const NamedQuery AttributeInsert;
extern const NamedQuery AttributeRemove;

}  // namespace q
