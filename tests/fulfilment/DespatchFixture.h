#pragma once

#include "core/Money.h"
#include "core/Session.h"
#include "support/Rows.h"
#include "support/TestDatabase.h"

#include <QDateTime>
#include <gtest/gtest.h>

// Orders handed over to despatch as the sales orders write them: the order 'In Despatch', one
// 'Pending' despatch row without despatcher or date, and the order's units (not direct) on it.
// The orders are taxed at T1, 20 %, paid in cash, without carriage: a unit at the default 150.00
// bills 180.00.
class DespatchFixture {
public:
    explicit DespatchFixture(Database& db) : m_db(db), m_rows(db)
    {
        // A tax code is listed once: a second fixture on the same database finds it there.
        auto listed = m_db.selectRaw(QStringLiteral("SELECT COUNT(*) FROM settings WHERE Type = 'Tax_Code' AND Name = 'T1'"));
        if (listed && listed->rows.value(0).value(0).toLongLong() == 0)
            m_rows.setting(QStringLiteral("Tax_Code"), QStringLiteral("T1"), QStringLiteral("20"));
    }

    static const QDateTime& now()
    {
        static const QDateTime t(QDate(2026, 3, 2), QTime(14, 5, 9));
        return t;
    }

    Rows& rows() { return m_rows; }

    qint64 customer(const QString& accountNo, const QString& balance = QStringLiteral("1000.00"))
    {
        return m_rows.contact(accountNo, QStringLiteral("Customer"), {{"Balance", balance}});
    }
    qint64 order(const QString& customerNo, const QString& gross = QStringLiteral("240.00"))
    {
        return m_rows.insert(QStringLiteral("sales_order"),
                             {{"Customer_No", customerNo},
                              {"Status", "In Despatch"},
                              {"Sales_Person", "SALLY"},
                              {"Gross", gross},
                              {"Tax_Code", "T1"},
                              {"CarrTax_Code", "T1"},
                              {"Payment_Type", "Cash"},
                              {"Order_Date", QDateTime(QDate(2026, 3, 1), QTime(10, 0))},
                              {"Delivery_Address", "1 High Street\nTowncaster"},
                              {"Notes", "Fragile"}});
    }
    qint64 despatchOf(qint64 orderNo, const QString& customerNo, const QVariantMap& more = {})
    {
        QVariantMap v{{"Sales_Order_No", orderNo},
                      {"Customer_No", customerNo},
                      {"Status", "Pending"},
                      {"Sales_Person", "SALLY"},
                      {"Time", "14:05"}};
        for (auto it = more.begin(); it != more.end(); ++it)
            v.insert(it.key(), it.value());
        return m_rows.insert(QStringLiteral("despatch"), v);
    }
    // A unit of the order on the despatch; picked or not.
    qint64 unitOn(qint64 line, qint64 orderNo, qint64 despatchNo, const QString& barcode, bool picked,
                  const QVariantMap& more = {})
    {
        QVariantMap v{{"Barcode_No", barcode},
                      {"Sales_Order_No", orderNo},
                      {"Despatch_No", despatchNo},
                      {"Allocated", "TRUE"},
                      {"Despatch_Status", "FALSE"},
                      {"Status", picked ? "Picked" : "In Stock"}};
        for (auto it = more.begin(); it != more.end(); ++it)
            v.insert(it.key(), it.value());
        return m_rows.unit(line, v);
    }

    QVariant value(const QString& sql, const QVariantList& params = {})
    {
        auto r = m_db.selectRaw(sql, params);
        if (!r || r->isEmpty())
            return QStringLiteral("<no row>");
        return r->rows[0][0];
    }
    qint64 number(const QString& sql, const QVariantList& params = {}) { return value(sql, params).toLongLong(); }
    Money balance(const QString& accountNo)
    {
        return Money::fromVariant(value(QStringLiteral("SELECT Balance FROM contacts WHERE Account_No = ?"), {accountNo}));
    }

    static Session user(const QString& name, bool admin = false)
    {
        Session s;
        s.currentUser = name;
        s.adminUser = admin;
        // Everyone here despatches.
        s.heldRights = int(Right::Despatch);
        s.toolbarValue = s.heldRights;
        return s;
    }

private:
    Database& m_db;
    Rows m_rows;
};
