#include "settings/rules/SettingsQueries.h"

namespace q {

// ---- company logo
const NamedQuery CompanyLogoRow{"CompanyCmd", "logo",
                                "SELECT id, Logo, Logo_Size FROM company_details ORDER BY id LIMIT 1{FOR_UPDATE}"};
const NamedQuery CompanyLogoSize{"CompanyCmd", "logo size",
                                 "SELECT Logo_Size FROM company_details ORDER BY id LIMIT 1"};
const NamedQuery CompanyLogoStore{"CompanyCmd", "store logo",
                                  "UPDATE company_details SET Logo_Name = ?, Logo_Size = ?, Logo = ? WHERE id = ?"};

// ---- company details
#define ORV_COMPANY_COLUMNS                                                                             \
    "Name, Street_1, Street_2, Town, County, Country, Post_Code, Tel, Tel_2, Fax, VAT_No, Co_Reg, " \
    "Invoice_Disclaimer, Purchase_Disclaimer"
const NamedQuery CompanyDetailsRow{"CompanyCmd", "details",
                                   "SELECT id, " ORV_COMPANY_COLUMNS " FROM company_details ORDER BY id LIMIT 1"};
const NamedQuery CompanyDetailsKey{"CompanyCmd", "details key",
                                   "SELECT id FROM company_details ORDER BY id LIMIT 1{FOR_UPDATE}"};
// Serialises the saves of the details while the table may still be empty (SQLite's write
// transaction does it there).
const NamedQuery CompanyDetailsGuard{"CompanyCmd", "details guard", "SELECT 1",
                                     "SELECT pg_advisory_xact_lock(CAST(20481 AS BIGINT))"};
const NamedQuery CompanyDetailsInsert{"CompanyCmd", "details insert",
                                      "INSERT INTO company_details (" ORV_COMPANY_COLUMNS
                                      ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"};
const NamedQuery CompanyDetailsUpdate{
    "CompanyCmd", "details update",
    "UPDATE company_details SET Name = ?, Street_1 = ?, Street_2 = ?, Town = ?, County = ?, Country = ?, "
    "Post_Code = ?, Tel = ?, Tel_2 = ?, Fax = ?, VAT_No = ?, Co_Reg = ?, Invoice_Disclaimer = ?, "
    "Purchase_Disclaimer = ? WHERE id = ?"};
#undef ORV_COMPANY_COLUMNS

// ---- financial settings
const NamedQuery SalePriceChangeLines{
    "SettingsCmd", "sale price change of lines",
    "UPDATE stock_batch SET Sales_Price = ROUND(Sales_Price + Sales_Price * ?, 4) WHERE Status = 'Complete'"};
const NamedQuery SalePriceChangeUnits{"SettingsCmd", "sale price change of units",
                                      "UPDATE stock_items SET Sales_Price = ROUND(Sales_Price + Sales_Price * ?, 4)"};

QueryList settingsQueries()
{
    return {&CompanyLogoRow,       &CompanyLogoSize,      &CompanyLogoStore,     &CompanyDetailsRow,
            &CompanyDetailsKey,    &CompanyDetailsGuard,  &CompanyDetailsInsert, &CompanyDetailsUpdate,
            &SalePriceChangeLines, &SalePriceChangeUnits};
}

}  // namespace q
