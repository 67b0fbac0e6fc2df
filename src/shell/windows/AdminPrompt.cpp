/*
 * Prompts for a name and then a password, has UserAccounts judge the pair, and turns the verdict
 * into true, or into a message and false. A database error is handed back without being shown.
 */
#include "shell/windows/AdminPrompt.h"

#include "ui/UiServices.h"
#include "shell/rules/UserAccounts.h"

Result<bool> AdminLogin(Database& db, QWidget* caller)
{
    const auto name = ui::services().input(caller, QStringLiteral("Enter an Administrative User Name:"), {}, {},
                                           UserAccounts::maxNameLength());
    const auto pwd = ui::services().password(caller, QStringLiteral("Enter Password:"));
    // A prompt that yields no value is passed on as an empty string, so the check runs in that
    // case too.
    const auto r = UserAccounts(db).adminLogin(name.value_or(QString()), pwd.value_or(QString()));
    if (!r)
        return r.error();
    switch (*r) {
    case UserAccounts::AdminCheck::Admin:
        return true;
    case UserAccounts::AdminCheck::BadName:
        ui::message(caller, UserAccounts::nameRefusal(UserAccounts::normaliseName(*name)).value_or(QString()),
                    ui::Buttons::Ok, ui::Icon::Exclamation, QStringLiteral("Invalid Entry"));
        return false;
    case UserAccounts::AdminCheck::NotAdmin:
        ui::message(caller, QStringLiteral("This UserName does not have Admin privileges!"), ui::Buttons::Ok,
                    ui::Icon::Exclamation);
        return false;
    case UserAccounts::AdminCheck::Incorrect:
        break;
    }
    // Only Incorrect gets here; the other verdicts return inside the switch.
    ui::message(caller, QStringLiteral("Login was incorrect!"), ui::Buttons::Ok, ui::Icon::Exclamation);
    return false;
}
