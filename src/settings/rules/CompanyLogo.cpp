/*
 * Stores a picture file as the company logo in the database and copies the stored logo out to a
 * file in the roaming folder. A new logo is read and checked in full before the database work
 * starts, and the row is written only inside the administrators' work. Storing does not refresh
 * the file copy; that takes a separate call to writeLogoFile. The remaining functions read the
 * logo or its size straight from the database.
 */
#include "settings/rules/CompanyLogo.h"

#include "core/AppPaths.h"
#include "core/db/Database.h"
#include "core/db/StoredRights.h"
#include "settings/rules/SettingsQueries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace logo {

namespace {
const QString kModule = QStringLiteral("OrvantaBas");

DbError fileError(const QString& what, const QString& path)
{
    return DbError::make(75, QStringLiteral("Path/File access error: %1 (%2)").arg(path, what));
}
}  // namespace

// The parts are joined without a separator, so `roaming` must end with one.
QString logoFilePath(const AppPaths& paths) { return paths.roaming + QStringLiteral("image/logo.dat"); }

Result<Stored> storeLogo(Database& db, const Session& user, const QString& picturePath, const QString& logoName,
                         const PictureCheck& isPicture)
{
    QFile f(picturePath);
    if (!f.open(QIODevice::ReadOnly))
        return DbError::make(53, QStringLiteral("File not found: %1").arg(picturePath));
    if (f.size() > kMaxLogoBytes)
        return Stored::TooLarge;
    // Reading up to one byte past the limit catches a file that grew after the size check, without
    // loading all of it.
    const QByteArray bytes = f.read(kMaxLogoBytes + 1);
    if (bytes.size() > kMaxLogoBytes)
        return Stored::TooLarge;
    // The picture check is optional: with an empty `isPicture`, the content is accepted as it is.
    if (isPicture && !isPicture(bytes))
        return Stored::NotPicture;

    return storedrights::inAdministratorsWork(db, user, Stored::NotAdmin, [&]() -> Result<Stored> {
        auto row = db.select(q::CompanyLogoRow);
        if (!row)
            return row.error();
        // The company details make the row; a logo alone never does.
        if (row->isEmpty())
            return Stored::NoCompany;
        const qint64 size = bytes.size();
        const qint64 id = row->value(0, QStringLiteral("id")).toLongLong();
        if (auto up = db.exec(q::CompanyLogoStore, {logoName, size, bytes, id}); !up)
            return up.error();
        return Stored::Saved;
    });
}

Status writeLogoFile(Database& db, const AppPaths& paths, QString* mark)
{
    // After a failure `mark` names the last point reached: a failed select leaves "POINT 1", a
    // failed write "POINT 3".
    auto at = [&](int n) {
        if (mark)
            *mark = QStringLiteral("POINT %1").arg(n);
    };
    at(0);
    const QString path = logoFilePath(paths);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return fileError(QStringLiteral("the folder cannot be made"), folder);
    at(1);
    auto row = db.select(q::CompanyLogoRow);
    if (!row)
        return row.error();
    at(2);
    const QVariant bytes = row->isEmpty() ? QVariant() : row->value(0, QStringLiteral("Logo"));
    // No row and a Null logo are treated alike: an earlier copy is removed, so the file does not
    // outlive the stored logo.
    if (bytes.isNull()) {
        if (QFile::exists(path) && !QFile::remove(path))
            return fileError(QStringLiteral("the old copy cannot be removed"), path);
        at(3);
        return okStatus();
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves the old copy in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return fileError(f.errorString(), path);
    at(3);
    const QByteArray data = bytes.toByteArray();
    if (f.write(data) != data.size() || !f.commit())
        return fileError(f.errorString(), path);
    at(4);
    return okStatus();
}

Result<QByteArray> storedLogo(Database& db)
{
    auto v = db.scalar(q::DocumentLogo);
    if (!v)
        return v.error();
    // A Null value comes back as an empty array, not as an error.
    return v->toByteArray();
}

Result<qint64> storedLogoSize(Database& db)
{
    auto v = db.scalar(q::CompanyLogoSize);
    if (!v)
        return v.error();
    return v->isNull() ? qint64(0) : v->toLongLong();
}

}  // namespace logo
