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
//
// A listener hears nothing once the server or the network has gone, and may not be told so: it
// asks the server a question now and then (ServerChecks) and counts as lost once an answer is
// overdue, as it does when the server ends it. A lost listener is made again in the background,
// never holding up the window, as soon as the server answers; what was sent meanwhile is missed,
// so everything kept is read again once the workstation's own session is sound again.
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
    // up, its last question to the server not overdue, and nothing missed is left to be read again.
    bool live() const;
    // The database's ServerChecks changed: the next checks keep to them.
    void checksChanged();

private:
    Status listen();
    void readSocket();
    // The notices the listener has read, less this workstation's own, kept until announced.
    void takeArrived();
    void readLog();
    QString channel() const;
    QByteArray listenText(pg_conn* conn) const;

    // ---- the listener's health (PostgreSQL)
    void watch(pg_conn* listener);
    void ask();
    void answered();
    void unanswered();
    bool overdue() const;
    void lose();
    void connectAgain();
    void connectingStep(int polling);
    void connectingActivity();
    void giveUpConnecting();
    void listening();
    void catchUpEverything();

    Database& m_db;
    pg_conn* m_listener = nullptr;
    std::unique_ptr<QSocketNotifier> m_socket;
    QTimer m_poll;
    QStringList m_arrived;      // PostgreSQL: notices read off the listener, not yet announced
    QTimer m_check;            // PostgreSQL: the next question to the server
    QTimer m_answerDue;        // PostgreSQL: the answer to the question asked is overdue
    QTimer m_again;            // PostgreSQL: a lost listener is made again
    QElapsedTimer m_asked;     // PostgreSQL: since the unanswered question was asked
    bool m_farewell = false;   // PostgreSQL: the server said it ends the listener's session
    bool m_missed = false;     // PostgreSQL: notices may have been missed since the last read of everything
    pg_conn* m_connecting = nullptr;            // PostgreSQL: the listener being made again
    std::unique_ptr<QSocketNotifier> m_connectingSocket;
    bool m_listenAsked = false;                 // its LISTEN is sent and not answered yet
    bool m_listenRefused = false;               // the server refused that LISTEN
    qint64 m_seen = 0;          // SQLite: the last log entry read
    qint64 m_dataVersion = -1;  // SQLite: the file's data version at that read
    QSet<qint64> m_own;         // SQLite: entries this connection wrote, not read back
};
