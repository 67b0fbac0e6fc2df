#pragma once

#include "core/KeptOrders.h"
#include "core/KeyedRows.h"

#include <QAbstractListModel>
#include <QPointer>

class LookupCache;

// The kept purchase orders' numbers (KeptOrders), newest first, as a list model: what the boxes
// that offer an order by its number show, over the one list, without a copy. An entry shows the
// order's number, which it also carries under NumberRole. It follows the kept orders in place: an
// order a notice names is put in, taken out or changed where it stands, and a list read whole
// resets it. Nothing in it grows with the list but the list itself.
class KeptOrdersModel : public QAbstractListModel, public KeyedRows {
    Q_OBJECT
public:
    // Every entry, the empty one an empty table leaves among them (shown as nothing), or the
    // orders only.
    enum class Entries { All, OrdersOnly };
    static constexpr int NumberRole = KeyRole;

    KeptOrdersModel(LookupCache& cache, Entries entries, QObject* parent = nullptr);
    // The one model of these entries that every box of the workstation shares.
    static KeptOrdersModel* of(LookupCache& cache, Entries entries);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The row of the order numbered `poNo` (its number as text); -1 when it is not listed.
    int rowOfNumber(const QString& poNo) const;
    int rowOfKey(const QString& key) const override { return rowOfNumber(key); }
    // The order whose number is written `text`, as its entry shows it; an order's number has no
    // letters, so letter case makes no difference. Nullopt for the empty text.
    std::optional<int> rowReading(const QString& text, Qt::CaseSensitivity cs) const override;
    // A box's look-up of the text typed (QComboBox::findText) answered by rowReading; any other
    // question by going through the rows.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override;

private:
    void changing(const KeptOrders::Change& change);
    void changed(const KeptOrders::Change& change);
    // Whether this model leaves out the entry the change is about.
    bool leavesOut(const KeptOrders::Change& change) const;
    const KeptOrders& list() const;

    QPointer<LookupCache> m_cache;
    Entries m_entries;
};
