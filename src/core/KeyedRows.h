#pragma once

#include <QString>
#include <QVariant>
#include <QtCore/qnamespace.h>

#include <optional>
#include <utility>
#include <vector>

// A list model whose entries each carry a key (an account number, an order's number) under
// KeyRole, and that finds the row of a key without going through its rows: what a box over a
// list of hundreds of thousands asks each time the list changes under the entry chosen in it.
//
// Where a key may be shared by two entries (two contacts whose numbers read the same once
// trimmed, or that have none), each entry also carries the record's own stored identity under
// IdentityRole, and the model finds its row as cheaply: a box holds its choice by that.
class KeyedRows {
public:
    static constexpr int KeyRole = Qt::UserRole;
    static constexpr int IdentityRole = Qt::UserRole + 1;

    // The row of the first entry that carries `key`; -1 when none does.
    virtual int rowOfKey(const QString& key) const = 0;
    // The row of the entry of this identity; -1 when none is listed, or the list carries none.
    virtual int rowOfIdentity(const QVariant& identity) const
    {
        Q_UNUSED(identity);
        return -1;
    }
    // The row of the entry an editable box completes `prefix` to (the first whose text begins
    // with it, letter case aside), found as cheaply; -1 when none does or the list offers none.
    virtual int rowStartingWith(const QString& prefix) const
    {
        Q_UNUSED(prefix);
        return -1;
    }
    // The rows of every entry whose text begins with `prefix` (letter case aside), as stretches
    // [first, second) in the list's order, each after the one before, found as cheaply; nullopt
    // when the list does not find them so.
    virtual std::optional<std::vector<std::pair<int, int>>> rowsStartingWith(const QString& prefix) const
    {
        Q_UNUSED(prefix);
        return std::nullopt;
    }

protected:
    ~KeyedRows() = default;
};
