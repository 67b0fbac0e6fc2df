#pragma once

#include "core/Session.h"
#include "core/db/DbError.h"

#include <QByteArray>
#include <functional>

#include <QString>

class Database;
struct AppPaths;

// The business's logo: stored once in the company_details row (at most 64 KB), and copied to
// logo.dat under image/ in each user's application-data folder for the printed and HTML
// documents.
namespace logo {

constexpr qint64 kMaxLogoBytes = 65536;

QString logoFilePath(const AppPaths& paths);

// Stores the picture file's bytes, the name and the byte count in the company row, for an
// administrator. A file over kMaxLogoBytes is refused, so is one that `isPicture` cannot read,
// and without a company row nothing is stored (NoCompany).
enum class Stored { Saved, NotAdmin, TooLarge, NotPicture, NoCompany };
using PictureCheck = std::function<bool(const QByteArray&)>;
Result<Stored> storeLogo(Database& db, const Session& user, const QString& picturePath, const QString& logoName,
                         const PictureCheck& isPicture);
// Writes the stored logo to logo.dat, creating its folders; without a stored logo the file is
// removed, so no document shows a logo the database no longer has. `mark` names the last step
// reached (for the error box).
Status writeLogoFile(Database& db, const AppPaths& paths, QString* mark = nullptr);
// The stored picture's bytes, as the printed documents show it; empty when there is none.
Result<QByteArray> storedLogo(Database& db);
// Logo_Size of the company row; 0 when there is no row or no size.
Result<qint64> storedLogoSize(Database& db);

}  // namespace logo
