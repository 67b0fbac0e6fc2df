#pragma once

#include <QAbstractItemModel>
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

    // The row of the first entry whose text reads `text`, letter for letter or with letter case
    // aside, as QString::compare compares them, found as cheaply; -1 when none does, nullopt when
    // the list does not find it so.
    virtual std::optional<int> rowReading(const QString& text, Qt::CaseSensitivity cs) const
    {
        Q_UNUSED(text);
        Q_UNUSED(cs);
        return std::nullopt;
    }

    // What a list model's match() answers a combo box's look-up of the text in its line (the
    // first entry from the top that reads it, letter for letter or letter case aside: what
    // QComboBox::findText asks as the box is left, and Return pressed) where the list finds it
    // through rowReading; nullopt for any other question, which the model's own walk answers.
    static std::optional<QModelIndexList> matchReading(const KeyedRows& rows, const QAbstractItemModel& model,
                                                       const QModelIndex& start, int role, const QVariant& value,
                                                       int hits, Qt::MatchFlags flags)
    {
        const Qt::MatchFlags how = flags & Qt::MatchTypeMask;
        const Qt::MatchFlags beside = flags & ~(Qt::MatchTypeMask | Qt::MatchCaseSensitive | Qt::MatchWrap);
        if (hits != 1 || beside || (how != Qt::MatchFixedString && how != Qt::MatchExactly)
            || (role != Qt::DisplayRole && role != Qt::EditRole) || value.typeId() != QMetaType::QString
            || !start.isValid() || start.row() != 0 || start.column() != 0 || start.parent().isValid())
            return std::nullopt;
        // Exactly: the same value, which for a text is the same letters.
        const Qt::CaseSensitivity cs
            = how == Qt::MatchExactly || (flags & Qt::MatchCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const std::optional<int> row = rows.rowReading(value.toString(), cs);
        if (!row)
            return std::nullopt;
        if (*row < 0)
            return QModelIndexList{};
        return QModelIndexList{model.index(*row, 0)};
    }

protected:
    ~KeyedRows() = default;
};
