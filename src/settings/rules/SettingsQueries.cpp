#include "settings/rules/SettingsQueries.h"

namespace q {

// ---- company logo
const NamedQuery CompanyLogoRow{"CompanyCmd", "logo",
                                "SELECT id, Logo, Logo_Size FROM company_details ORDER BY id LIMIT 1{FOR_UPDATE}"};
const NamedQuery CompanyLogoSize{"CompanyCmd", "logo size",
                                 "SELECT Logo_Size FROM company_details ORDER BY id LIMIT 1"};
const NamedQuery CompanyLogoStore{"CompanyCmd", "store logo",
                                  "UPDATE company_details SET Logo_Name = ?, Logo_Size = ?, Logo = ? WHERE id = ?"};

QueryList settingsQueries() { return {&CompanyLogoRow, &CompanyLogoSize, &CompanyLogoStore}; }

}  // namespace q
