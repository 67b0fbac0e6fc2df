#pragma once

#include "core/db/Database.h"

#include <QList>
#include <QMap>
#include <QObject>

// What a connection announced of its documents, kind by kind: each committed unit of work's
// numbers, in the order they were heard.
class HeardDocuments {
public:
    explicit HeardDocuments(Database& db)
    {
        m_connection = QObject::connect(&db.notices(), &ChangeNotices::documentsChanged,
                                        [this](ChangeNotices::Document kind, const QList<qint64>& numbers) {
                                            m_heard[kind] << numbers;
                                        });
    }
    ~HeardDocuments() { QObject::disconnect(m_connection); }
    HeardDocuments(const HeardDocuments&) = delete;
    HeardDocuments& operator=(const HeardDocuments&) = delete;

    QList<QList<qint64>> of(ChangeNotices::Document kind) const { return m_heard.value(kind); }
    bool nothing() const { return m_heard.isEmpty(); }

private:
    QMetaObject::Connection m_connection;
    QMap<ChangeNotices::Document, QList<QList<qint64>>> m_heard;
};
