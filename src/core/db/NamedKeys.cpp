#include "core/db/NamedKeys.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace namedkeys {

QString numbers(const QList<qint64>& keys)
{
    // Written by hand: a JSON number is a double, which a key past 2^53 would not survive.
    QString out = QStringLiteral("[");
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        out += QString::number(keys[i]);
    }
    return out + QLatin1Char(']');
}

QString texts(const QStringList& keys)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact));
}

}  // namespace namedkeys
