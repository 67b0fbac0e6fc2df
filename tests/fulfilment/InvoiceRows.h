#pragma once

#include "core/Money.h"
#include "support/Rows.h"

#include <QDateTime>
#include <QVariantMap>

// Invoices as despatch completion leaves them: the sales order, the completed despatch, the
// invoice row ('Complete', dated, without Paid or Company_Name), the invoice lines of the
// released units, and the customer debited by the order's gross, which the invoice keeps as what
// it billed.
struct InvoiceRows {
    Rows& rows;

    qint64 order(const QString& customer, const QVariantMap& values = {})
    {
        QVariantMap v{{"Order_Date", QDateTime(QDate(2026, 3, 2), QTime(10, 0))},
                      {"Sales_Person", "ANN"},
                      {"Status", "In Despatch"},
                      {"Customer_No", customer},
                      {"Currency", "GBP"},
                      {"Payment_Type", "Cash"},
                      {"Tax_Code", "T1"},
                      {"CarrTax_Code", "T1"},
                      {"Net", "100.00"},
                      {"Tax", "17.50"},
                      {"Carriage_Net", "10.00"},
                      {"Carriage_Tax", "1.75"},
                      {"Gross", "129.25"}};
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            v.insert(it.key(), it.value());
        return rows.insert("sales_order", v);
    }

    struct Raised {
        qint64 orderNo = 0;
        qint64 despatchNo = 0;
        qint64 invoiceNo = 0;
    };

    // The order's despatch completed and its invoice raised on `date`.
    Raised invoice(qint64 orderNo, const QString& customer, const QDateTime& date, const QVariantMap& extra = {})
    {
        Raised r{orderNo, 0, 0};
        r.despatchNo = rows.insert("despatch", {{"Sales_Order_No", orderNo},
                                                {"Customer_No", customer},
                                                {"Status", "Complete"},
                                                {"Despatcher", "DES"},
                                                {"Despatch_Date", date}});
        QVariantMap v{{"Sales_Order_No", orderNo},
                      {"Status", "Complete"},
                      {"Invoice_Date", date},
                      {"Customer_No", customer},
                      {"Despatch_No", r.despatchNo},
                      {"Billed", rows.valueOf("sales_order", "Sales_Order_No", orderNo, "Gross")}};
        for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
            v.insert(it.key(), it.value());
        r.invoiceNo = rows.insert("invoice", v);
        billAsOrdered(r.invoiceNo, orderNo);
        rows.insert("despatch", {});  // keeps despatch and invoice numbers apart
        return r;
    }

    // The invoice billed its order's figures in one go, at the order's codes (the card surcharge
    // holding its VAT as 7/47).
    void billAsOrdered(qint64 invoiceNo, qint64 orderNo)
    {
        auto o = [&](const char* column) { return rows.valueOf("sales_order", "Sales_Order_No", orderNo, column); };
        const Money surcharge = Money::fromVariant(o("Surcharge"));
        const qint64 sevenFortySevenths = (surcharge.units() * 7 + 47 * 50) / (47 * 100) * 100;
        rows.insert("invoice_billing",
                    {{"Invoice_No", invoiceNo}, {"Billed_At", o("Order_Date")},
                     {"Goods_Net", Money::fromVariant(o("Net")).toSqlText()},
                     {"Goods_Tax", Money::fromVariant(o("Tax")).toSqlText()},
                     {"Carriage_Net", Money::fromVariant(o("Carriage_Net")).toSqlText()},
                     {"Carriage_Tax", Money::fromVariant(o("Carriage_Tax")).toSqlText()},
                     {"Surcharge", surcharge.toSqlText()},
                     {"Surcharge_Tax", Money::fromUnits(sevenFortySevenths)->toSqlText()},
                     {"Gross", Money::fromVariant(rows.valueOf("invoice", "Invoice_No", invoiceNo, "Billed")).toSqlText()},
                     {"Exported", rows.valueOf("invoice", "Invoice_No", invoiceNo, "Status").toString() == "Uploaded"
                                      ? "TRUE" : "FALSE"}});
        rows.update("invoice", "Invoice_No", invoiceNo,
                    {{"Tax_Code", o("Tax_Code")}, {"CarrTax_Code", o("CarrTax_Code")},
                     {"Payment_Type", o("Payment_Type")}, {"Tax_Rate", "17.5"}, {"CarrTax_Rate", "17.5"},
                     {"Surcharge_Percent", o("Surcharge_Percent")}, {"Settled", "0"}});
    }

    qint64 line(qint64 orderNo, const QString& barcode, const QVariantMap& values = {})
    {
        QVariantMap v{{"Sales_Order_No", orderNo}, {"Barcode_No", barcode}, {"Manufacturer", "DELL"},
                      {"Model_Name", "LATITUDE"},  {"Specification", "I5, 8GB"}, {"Serial_No", "SN-" + barcode},
                      {"Unit_Price", "80.00"},     {"Sales_Price", "50.00"},     {"Quantity", 1},
                      {"Value", "50.00"},          {"Batch_Code", 1}};
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            v.insert(it.key(), it.value());
        return rows.insert("invoice_items", v);
    }

    // A whole sale: the customer (balance already debited by the gross), the order with two lines,
    // its despatch and its invoice.
    Raised sale(const QString& customer, const QDateTime& date, const QVariantMap& orderValues = {})
    {
        const qint64 o = order(customer, orderValues);
        line(o, QStringLiteral("B%1-1").arg(o));
        line(o, QStringLiteral("B%1-2").arg(o));
        return invoice(o, customer, date);
    }
};
