#pragma once

#include "support/Child.h"
#include "support/ListPick.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

// Steps on the book-in window `w` as a user takes them.

// The purchase order `po` chosen from the window's list of orders: the list opened by its button
// and the order double-clicked, which fills the category, model and cost boxes from it.
inline void choosePurchaseOrder(QWidget* w, const QString& po)
{
    QTest::mouseClick(child<QPushButton>(w, "cbtPONum"), Qt::LeftButton);
    auto* list = child<QListView>(w, "lstPONum");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    const QAbstractItemModel* orders = list->model();
    ASSERT_NE(orders, nullptr);
    const QModelIndexList found = orders->match(orders->index(0, 0), Qt::DisplayRole, po, -1, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << po.toStdString();
    doubleClickRow(list, found.first().row());
}

// The unit's own boxes, all that Finish needs after an order's fill: its serial number, location
// SHELF 2, grade A and condition GOOD.
inline void fillBookedUnit(QWidget* w, const QString& serial)
{
    child<QLineEdit>(w, "serialTxt")->setText(serial);
    child<QLineEdit>(w, "locationTxt")->setText(QStringLiteral("SHELF 2"));
    child<QComboBox>(w, "gradeCbo")->setEditText(QStringLiteral("A"));
    child<QComboBox>(w, "conditionCbo")->setEditText(QStringLiteral("GOOD"));
}
