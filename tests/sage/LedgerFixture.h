/*
 * Builds a throwaway SQLite database for a test and points ODBC at it through the ODBCINI
 * environment variable, so that code opening kDataSource meets the test's own ledgers. The fixture
 * writes through a Qt connection of its own, while the code under test reads the same file by way
 * of ODBC. Construct it before the data source is opened: the constructor sets the variable and
 * the destructor puts the former value back. The environment belongs to the whole process, so two
 * fixtures alive at once would share the latest setting.
 */
#pragma once

// A stand-in for the accounting package's data: a SQLite file holding SALES_LEDGER and
// PURCHASE_LEDGER with the columns the interchange reads, reached through the SQLite ODBC driver
// under a data source name of its own (an odbc.ini in the test's folder).
#include "sage/rules/Ledger.h"

#include <QAtomicInt>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariantMap>
#include <gtest/gtest.h>

class LedgerFile {
public:
    static inline const QString kDataSource = QStringLiteral("OrvantaLedgers");

    LedgerFile()
    {
        // Qt keeps its connections by name for the whole process, so the counter gives successive
        // fixtures ledger-fixture-0, ledger-fixture-1 and so on, and none replaces another's.
        static QAtomicInt next;
        m_connection = QStringLiteral("ledger-fixture-%1").arg(next.fetchAndAddRelaxed(1));
        path = m_dir.filePath(QStringLiteral("ledgers.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
            db.setDatabaseName(path);
            EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
            for (const char* table : {"SALES_LEDGER", "PURCHASE_LEDGER"}) {
                QSqlQuery q(db);
                // ACCOUNT_REF is neither a primary key nor unique: tests add references that
                // differ only in case or blanks, and SQLite refuses to drop a key column.
                EXPECT_TRUE(q.exec(QStringLiteral(
                                       "CREATE TABLE %1 (ACCOUNT_REF VARCHAR(8) NOT NULL, NAME VARCHAR(60), "
                                       "VAT_REG_NUMBER VARCHAR(20), ADDRESS_1 VARCHAR(60), ADDRESS_2 VARCHAR(60), "
                                       "ADDRESS_3 VARCHAR(60), ADDRESS_4 VARCHAR(60), ADDRESS_5 VARCHAR(60), "
                                       "CONTACT_NAME VARCHAR(30), TELEPHONE VARCHAR(30), FAX VARCHAR(30), "
                                       "TRADE_CONTACT VARCHAR(30), TELEPHONE_2 VARCHAR(30), E_MAIL VARCHAR(60), "
                                       "WEB_ADDRESS VARCHAR(60), LAST_PAYMENT_DATE DATE, BALANCE DOUBLE, "
                                       "TERMS VARCHAR(30), CREDIT_LIMIT DOUBLE, DEF_TAX_CODE INTEGER)")
                                       .arg(QString::fromLatin1(table))))
                    << q.lastError().text().toStdString();
            }
        }
        QFile ini(m_dir.filePath(QStringLiteral("odbc.ini")));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[%1]\nDriver=SQLite3\nDatabase=%2\n").arg(kDataSource, path).toUtf8());
        ini.close();
        m_previous = qgetenv("ODBCINI");
        qputenv("ODBCINI", ini.fileName().toLocal8Bit());
    }

    ~LedgerFile()
    {
        // The temporary handle is gone at the end of this statement, as removeDatabase expects no
        // handle to the connection to be left.
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
        if (m_previous.isEmpty())
            qunsetenv("ODBCINI");
        else
            qputenv("ODBCINI", m_previous);
    }

    // One account: the reference, then any other columns by their ledger names.
    void add(sage::Ledger l, const QString& ref, const QVariantMap& values = {})
    {
        // The amounts start at 0.0 because the mapping refuses Null ones. A value passed for the
        // same column, even a Null, replaces the default in the loop below.
        QVariantMap row{{QStringLiteral("ACCOUNT_REF"), ref},
                        {QStringLiteral("BALANCE"), 0.0},
                        {QStringLiteral("CREDIT_LIMIT"), 0.0}};
        for (auto it = values.begin(); it != values.end(); ++it)
            row.insert(it.key(), it.value());
        QStringList marks(row.size(), QStringLiteral("?"));
        QSqlQuery q(QSqlDatabase::database(m_connection));
        // QVariantMap is sorted by key, so keys() and the binding loop below run in the same order
        // and each mark gets the value of its own column.
        q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(sage::ledgerTable(l), row.keys().join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (const QVariant& v : row)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }

    // The ledger without these columns, as an accounting package that keeps others would give it.
    void dropColumns(sage::Ledger l, const QStringList& columns)
    {
        // SQLite drops one column per ALTER TABLE statement.
        for (const QString& c : columns)
            exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(sage::ledgerTable(l), c));
    }

    void exec(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_connection));
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }

    QString path;

private:
    QTemporaryDir m_dir;
    QString m_connection;
    QByteArray m_previous;
};
