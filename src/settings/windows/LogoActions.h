#pragma once

#include "settings/rules/CompanyLogo.h"

#include <QString>

class QWidget;
struct AppContext;

namespace logo {

// The same with the messages the user sees.
// False after "Image must be no larger than 64Kb", a file that is not a readable picture, "Please
// fill in your Company Details", a user who is not an administrator, or an error box.
bool saveLogo(AppContext& ctx, const QString& picturePath, const QString& logoName, QWidget* parent = nullptr);
void setLogo(AppContext& ctx, QWidget* parent = nullptr);
// The path of a checked logo.dat for a document; "" when there is no logo or the file does not
// match; when logo.dat is missing, the file the user locates.
QString getLogoLink(AppContext& ctx, QWidget* parent = nullptr);

}  // namespace logo
