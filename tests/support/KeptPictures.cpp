/*
 * Turns a picture's name into a path in the chosen folder and writes a widget's grab, an image or
 * a finished file there; an empty path stands for no folder and skips the work.
 */
#include "support/KeptPictures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace keptPictures {

QString folder() { return qEnvironmentVariable("ORVANTA_KEEP_PICTURES"); }

static QString target(const QString& name)
{
    const QString dir = folder();
    return dir.isEmpty() ? QString() : QDir(dir).filePath(name + QStringLiteral(".png"));
}

void keep(QWidget* w, const QString& name)
{
    if (const QString path = target(name); !path.isEmpty())
        w->grab().save(path);
}

void keep(const QImage& image, const QString& name)
{
    if (const QString path = target(name); !path.isEmpty())
        image.save(path);
}

void keepFile(const QString& png, const QString& name)
{
    if (const QString path = target(name); !path.isEmpty()) {
        // QFile::copy does not overwrite, so an earlier picture is removed first.
        QFile::remove(path);
        QFile::copy(png, path);
    }
}

}  // namespace keptPictures
