#pragma once

// What the contact window tests share: a fresh database, the cached lists, the registered contact
// windows, a user who holds the contact rights and the Invoices right, and helpers to drive the windows as a user does.
#include "contacts/windows/ContactCard.h"
#include "contacts/windows/ContactListWindow.h"
#include "contacts/windows/ContactWindows.h"
#include "core/LookupCache.h"
#include "ui/RowSetModel.h"
#include "support/AppFixture.h"
#include "support/Child.h"
#include "support/ListRead.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

// The program's navigator, except that the invoice window and the sales order record what the
// contact card asks of them.
class ContactNavigator : public AppNavigator {
public:
    using AppNavigator::AppNavigator;
    QStringList asked;  // "invoice 2 of order 32", "customer NEWSHOP"

    void openInvoice(qint64 invoiceNo, qint64 salesOrderNo, Right) override
    {
        asked << QStringLiteral("invoice %1 of order %2").arg(invoiceNo).arg(salesOrderNo);
    }
    void setSalesOrderCustomer(const QString& accountNo) override { asked << QStringLiteral("customer ") + accountNo; }
};

class ContactUiTest : public AppFixture {
protected:
    ContactNavigator nav{ctx};

    // The windows of other subsystems record what they are asked instead of saying they are not there.
    void recordCrossings() { ctx.navigator = &nav; }

    void SetUp() override
    {
        AppFixture::SetUp();
        registerContactWindows(ctx);
        ctx.session.currentUser = QStringLiteral("ANN");
        // The Invoices right too: a balance is typed only by those who may move money.
        ctx.session.heldRights = int(Right::Customer) | int(Right::Supplier) | int(Right::Invoices);
        rows.setting(QStringLiteral("Tax_Code"), QStringLiteral("T0"), QStringLiteral("0"));
        rows.setting(QStringLiteral("Tax_Code"), QStringLiteral("T1"), QStringLiteral("20"));
        ASSERT_TRUE(cache.getTaxCodes().ok());
    }

    void TearDown() override
    {
        windows.unloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ---- the windows
    ContactListWindow* openList(const QString& type)
    {
        openContactList(ctx, type);
        auto* w = list();
        EXPECT_NE(w, nullptr);
        untilListed(w);
        return w;
    }
    ContactListWindow* list() { return windows.find<ContactListWindow>(kContactListName); }
    ContactCard* card() { return windows.find<ContactCard>(kContactCardName); }
    // The card as the list's New button opens it.
    ContactCard* newCard(const QString& type)
    {
        click(openList(type), "newCbt");
        return card();
    }

    // The list's grid once it shows what it read.
    static DataGrid* grid(QWidget* w)
    {
        untilListed(w);
        return child<DataGrid>(w, "contactsGrd");
    }
    static QLineEdit* box(QWidget* w, const char* name) { return child<QLineEdit>(w, name); }
    static QString boxText(QWidget* w, const char* name) { return box(w, name)->text(); }
    static QComboBox* combo(QWidget* w, const char* name) { return child<QComboBox>(w, name); }
    static void click(QWidget* w, const char* name) { QTest::mouseClick(child<QAbstractButton>(w, name), Qt::LeftButton); }
    // Types into a box as the user does: the box's typing rule applies.
    static void type(QWidget* w, const char* name, const QString& text)
    {
        QLineEdit* e = box(w, name);
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            QTest::keyClicks(e, text);
    }

    // The account numbers (first column) of the list, in the order shown.
    static QStringList listed(ContactListWindow* w)
    {
        QStringList out;
        DataGrid* g = grid(w);
        for (int r = 0; r < g->rows()->rowCount(); ++r)
            out << g->rows()->value(r, 0).toString();
        return out;
    }
    static int rowOf(ContactListWindow* w, const QString& number)
    {
        return int(listed(w).indexOf(number));
    }
    static void doubleClickRow(ContactListWindow* w, int row)
    {
        DataGrid* g = grid(w);
        const QRect r = g->visualRect(g->rows()->index(row, 1));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Opens the card on a listed contact as the user does.
    ContactCard* openFromList(ContactListWindow* w, const QString& number)
    {
        const int r = rowOf(w, number);
        EXPECT_GE(r, 0) << number.toStdString() << " not listed";
        if (r < 0)
            return nullptr;
        doubleClickRow(w, r);
        return card();
    }
    // Picks a name in a drop-down list as the user does.
    static void choose(QComboBox* c, const QString& text)
    {
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
        emit c->activated(i);
    }

    // A contact as this program stores one: every contact it saves has a credit limit.
    qint64 contact(const QString& number, const QString& type = QStringLiteral("Customer"), QVariantMap values = {})
    {
        if (!values.contains(QStringLiteral("Credit_Limit")))
            values.insert(QStringLiteral("Credit_Limit"), QStringLiteral("0"));
        return rows.contact(number, type, values);
    }

    qint64 contactsOf(const QString& number)
    {
        auto r = t->selectRaw(QStringLiteral("SELECT count(*) FROM contacts WHERE Account_No = ?"), {number});
        return r->rows[0][0].toLongLong();
    }
    QVariant column(const QString& idref, const QString& column)
    {
        auto r = t->selectRaw(QStringLiteral("SELECT %1 FROM contacts WHERE IDREF = ?").arg(column), {idref});
        return r && !r->isEmpty() ? r->rows[0][0] : QVariant();
    }
};
