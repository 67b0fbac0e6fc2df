#include "settings/rules/SettingsQueries.h"

namespace q {

// ---- company logo
const NamedQuery CompanyLogoRow{"CompanyCmd", "logo",
                                "SELECT id, Logo, Logo_Size FROM company_details ORDER BY id LIMIT 1{FOR_UPDATE}"};
const NamedQuery CompanyLogoSize{"CompanyCmd", "logo size",
                                 "SELECT Logo_Size FROM company_details ORDER BY id LIMIT 1"};
const NamedQuery CompanyLogoStore{"CompanyCmd", "store logo",
                                  "UPDATE company_details SET Logo_Name = ?, Logo_Size = ?, Logo = ? WHERE id = ?"};

// ---- financial settings
const NamedQuery SalePriceChangeLines{
    "SettingsCmd", "sale price change of lines",
    "UPDATE stock_batch SET Sales_Price = ROUND(Sales_Price + Sales_Price * ?, 4) WHERE Status = 'Complete'"};
const NamedQuery SalePriceChangeUnits{"SettingsCmd", "sale price change of units",
                                      "UPDATE stock_items SET Sales_Price = ROUND(Sales_Price + Sales_Price * ?, 4)"};

QueryList settingsQueries()
{
    return {&CompanyLogoRow, &CompanyLogoSize, &CompanyLogoStore, &SalePriceChangeLines, &SalePriceChangeUnits};
}

}  // namespace q
