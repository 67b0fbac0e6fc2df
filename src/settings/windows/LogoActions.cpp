/*
 * Puts the user's messages around the logo rules: each call runs a rule, turns a failed call into
 * an error box and an ordinary refusal into a plain message. A picked picture goes into the
 * database through saveLogo and out to the workstation's logo file through setLogo, and
 * getLogoLink gives a document the path of that file. getLogoLink runs setLogo itself, so its
 * caller need not.
 */
#include "settings/windows/LogoActions.h"

#include "core/db/Database.h"
#include "ui/AppContext.h"
#include "ui/ErrorBox.h"
#include "ui/UiServices.h"

#include "settings/windows/PageMessages.h"

#include <QFileInfo>
#include <QImage>

namespace logo {

namespace {
const QString kModule = QStringLiteral("OrvantaBas");
}

bool saveLogo(AppContext& ctx, const QString& picturePath, const QString& logoName, QWidget* parent)
{
    // Passed to storeLogo as its picture test: fromData gives a null image for bytes it cannot
    // decode, whatever the file's extension.
    auto readable = [](const QByteArray& bytes) { return !QImage::fromData(bytes).isNull(); };
    auto r = storeLogo(*ctx.db, ctx.session, picturePath, logoName, readable);
    if (!r) {
        reportError(kModule, QStringLiteral("SaveLogo"), r.error(), parent);
        return false;
    }
    if (*r == Stored::TooLarge) {
        ui::message(parent, QStringLiteral("Image must be no larger than 64Kb"), ui::Buttons::Ok, ui::Icon::Exclamation,
                    QStringLiteral("Invalid Image Size"));
        return false;
    }
    if (*r == Stored::NotAdmin) {
        settings::refuseNotAdmin(parent);
        return false;
    }
    if (*r == Stored::NotPicture) {
        ui::message(parent, QStringLiteral("The file is not a picture that can be read"), ui::Buttons::Ok,
                    ui::Icon::Exclamation, QStringLiteral("Invalid Image"));
        return false;
    }
    if (*r == Stored::NoCompany) {
        ui::message(parent, QStringLiteral("Please fill in your Company Details"), ui::Buttons::Ok,
                    ui::Icon::Exclamation, QStringLiteral("Invalid"));
        return false;
    }
    return true;
}

void setLogo(AppContext& ctx, QWidget* parent)
{
    QString mark;
    if (auto s = writeLogoFile(*ctx.db, ctx.paths, &mark); !s)
        reportError(kModule, QStringLiteral("SetLogo : ") + mark + QLatin1Char(' '), s.error(), parent);
}

QString getLogoLink(AppContext& ctx, QWidget* parent)
{
    // A failure here is reported but does not stop the lookup: a file already on the disk is still
    // used if its size matches.
    setLogo(ctx, parent);
    auto size = storedLogoSize(*ctx.db);
    if (!size) {
        reportError(kModule, QStringLiteral("GetLogoLink"), size.error(), parent);
        return {};
    }
    if (*size == 0)
        return {};
    const QString path = logoFilePath(ctx.paths);
    const QFileInfo fi(path);
    if (fi.isFile()) {
        // Only the byte counts are compared, not the contents.
        if (fi.size() == *size)
            return path;
        ui::message(parent, QStringLiteral("File does not match!"), ui::Buttons::Ok, ui::Icon::Exclamation,
                    QStringLiteral("Invalid File"));
        return {};
    }
    ui::message(parent, QStringLiteral("Please Locate the Logo."));
    return ui::services().openFile(parent, QString(),
                                   QStringLiteral("All Image Files (*.png *.jpg *.jpeg *.bmp *.gif)"));
}

}  // namespace logo
