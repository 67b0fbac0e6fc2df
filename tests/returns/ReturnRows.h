#pragma once

#include "core/Money.h"
#include "support/Rows.h"

#include <QDateTime>
#include <QVariantMap>

// Sales as despatch leaves them, for returns to take back: the customer, the order, its completed
// despatch and invoice, units released on it (their invoice number left empty, as despatch leaves
// it) and the invoice rows that billed them.
struct ReturnRows {
    Rows& rows;

    struct Sale {
        qint64 order = 0;
        qint64 despatch = 0;
        qint64 invoice = 0;
    };

    static QVariantMap merged(QVariantMap base, const QVariantMap& over)
    {
        for (auto it = over.constBegin(); it != over.constEnd(); ++it)
            base.insert(it.key(), it.value());
        return base;
    }

    Sale sale(const QString& customer, const QVariantMap& orderValues = {})
    {
        Sale s;
        s.order = rows.insert("sales_order", merged({{"Order_Date", QDateTime(QDate(2026, 3, 2), QTime(10, 0))},
                                                     {"Sales_Person", "ANN"},
                                                     {"Status", "In Despatch"},
                                                     {"Customer_No", customer},
                                                     {"Currency", "GBP"},
                                                     {"Tax_Code", "T1"}},
                                                    orderValues));
        s.despatch = rows.insert("despatch", {{"Sales_Order_No", s.order}, {"Customer_No", customer}, {"Status", "Complete"}});
        s.invoice = rows.insert("invoice", {{"Sales_Order_No", s.order},
                                            {"Status", "Complete"},
                                            {"Customer_No", customer},
                                            {"Despatch_No", s.despatch}});
        rows.insert("despatch", {});  // keeps despatch and invoice numbers apart
        return s;
    }

    // A unit sold on the sale: one unit at 100.00 unless the values say otherwise.
    qint64 sold(const Sale& s, const QString& barcode, const QVariantMap& values = {})
    {
        const qint64 line = rows.stockLine();
        return rows.releasedUnit(line, merged({{"Barcode_No", barcode},
                                               {"Sales_Order_No", s.order},
                                               {"Despatch_No", s.despatch},
                                               {"Manufacturer", "DELL"},
                                               {"Model_Name", "LATITUDE"},
                                               {"Specification", "I5, 8GB"},
                                               {"Sales_Price", "100.00"},
                                               {"Unit_Price", "80.00"},
                                               {"Fault_Report", ""},
                                               {"Quantity", 1}},
                                              values));
    }

    // The sale's invoice row of what it sold under `barcode`, as despatch writes it: `quantity` at
    // `price`.
    qint64 billed(const Sale& s, const QString& barcode, const QString& price, qint64 quantity = 1)
    {
        const Money each = *Money::parse(price, QLocale::c());
        return rows.insert("invoice_items", {{"Sales_Order_No", s.order},
                                             {"Barcode_No", barcode},
                                             {"Sales_Price", each.toSql()},
                                             {"Quantity", quantity},
                                             {"Value", (*(MaybeMoney(each) * quantity)).toSql()}});
    }

    qint64 pendingReturn(const QVariantMap& values = {})
    {
        return rows.insert("return_s", merged({{"Status", "Pending"}, {"Engineer", "ANN"},
                                               {"Return_Date", QDateTime(QDate(2026, 3, 9), QTime(11, 0))}},
                                              values));
    }
};
