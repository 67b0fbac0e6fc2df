#pragma once

#include "core/db/DbError.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QElapsedTimer>
#include <QTimer>
#include <memory>

class Database;
class QSocketNotifier;
struct pg_conn;

// What the other workstations on the same database commit, heard on this connection's notices
// (ChangeNotices::heard), so that what this workstation keeps follows it.
//
// On PostgreSQL each committing work sends its notice with the server's NOTIFY from inside its
// transaction; this workstation LISTENs on a connection of its own, whose socket the event loop
// watches: a notice is read when it has arrived, and nothing here ever waits for one. On SQLite,
// which has no server, each committing work writes its notice to the change_log table in the same
// transaction; the log is read whenever the file's data version says that another connection
// committed (checked before a kept list is used, and now and then on the event loop).
class OtherWorkstations : public QObject {
    Q_OBJECT
public:
    explicit OtherWorkstations(Database& db);
    ~OtherWorkstations() override;

    // Starts to listen (PostgreSQL) or notes how far the log goes (SQLite).
    Status start();
    // Announces whatever has arrived since the last look, as one announcement. Never waits for
    // the server.
    void catchUp();
    // Waits until `count` notices of the other workstations have arrived unannounced (see
    // Database::awaitNotices).
    void awaitNotices(int count);
    // Sends the notice of this connection's work, inside that work's transaction when one is open.
    Status tell(const QString& notice);
    // Whether what others commit reaches this workstation now: on PostgreSQL while the listener is
    // up (a lost one hears nothing until it is made again).
    bool live() const;

private:
    Status listen();
    void readSocket();
    // The notices the listener has read, less this workstation's own, kept until announced.
    void takeArrived();
    void readLog();
    QString channel() const;

    Database& m_db;
    pg_conn* m_listener = nullptr;
    std::unique_ptr<QSocketNotifier> m_socket;
    QTimer m_poll;
    QElapsedTimer m_lost;       // PostgreSQL: since the listener was lost (tried again now and then)
    QStringList m_arrived;      // PostgreSQL: notices read off the listener, not yet announced
    qint64 m_seen = 0;          // SQLite: the last log entry read
    qint64 m_dataVersion = -1;  // SQLite: the file's data version at that read
    QSet<qint64> m_own;         // SQLite: entries this connection wrote, not read back
};
