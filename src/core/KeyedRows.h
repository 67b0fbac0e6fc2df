#pragma once

#include <QString>
#include <QtCore/qnamespace.h>

#include <optional>
#include <utility>
#include <vector>

// A list model whose entries each carry a key (an account number, an order's number) under
// KeyRole, and that finds the row of a key without going through its rows: what a box over a
// list of hundreds of thousands asks each time the list changes under the entry chosen in it.
class KeyedRows {
public:
    static constexpr int KeyRole = Qt::UserRole;

    // The row of the first entry that carries `key`; -1 when none does.
    virtual int rowOfKey(const QString& key) const = 0;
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
