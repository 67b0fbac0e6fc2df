#include "ui/KeptNamesBox.h"

#include "core/KeptOrdersModel.h"
#include "core/LookupCache.h"
#include "ui/ChoiceByKey.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QItemSelectionModel>
#include <QPointer>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>

#include <algorithm>
#include <utility>
#include <vector>

namespace ui {

namespace {

// A view of hundreds of thousands of names lays out one row's height, not each row's.
void oneHeightForAll(QListView* view)
{
    view->setUniformItemSizes(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

static_assert(KeptNamesModel::NumberRole == KeyedRows::KeyRole && KeptOrdersModel::NumberRole == KeyedRows::KeyRole);

// The kept names of a kind and, after them, a few entries that are no contact (DIRECT): one model
// of its own that tells every change of the names as they tell it, moves among them too, so that
// a box over it holds its choice as a box over the names alone does.
class NamesThenEntries : public QAbstractListModel, public KeyedRows {
public:
    NamesThenEntries(KeptNamesModel* names, const QStringList& after)
        : QAbstractListModel(names), m_names(names), m_after(after)
    {
        setObjectName(nameFor(after));
        connect(names, &QAbstractItemModel::rowsAboutToBeInserted, this,
                [this](const QModelIndex&, int first, int last) { beginInsertRows({}, first, last); });
        connect(names, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
        connect(names, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex&, int first, int last) { beginRemoveRows({}, first, last); });
        connect(names, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
        connect(names, &QAbstractItemModel::rowsAboutToBeMoved, this,
                [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                    beginMoveRows({}, first, last, {}, to);
                });
        connect(names, &QAbstractItemModel::rowsMoved, this, [this] { endMoveRows(); });
        connect(names, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(names, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
        connect(names, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { emit layoutAboutToBeChanged(); });
        connect(names, &QAbstractItemModel::layoutChanged, this, [this] { emit layoutChanged(); });
        connect(names, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to) {
                    emit dataChanged(index(from.row()), index(to.row()));
                });
    }

    static QString nameFor(const QStringList& after) { return QLatin1String("after:") + after.join(QChar(0x1F)); }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_names->rowCount() + int(m_after.size());
    }
    // Asked of every row at each layout of a view over the names: the bounds checked directly.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || column != 0 || row < 0 || row >= NamesThenEntries::rowCount() ? QModelIndex()
                                                                                                  : createIndex(row, 0);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const int names = m_names->rowCount();
        if (index.row() < names)
            return m_names->index(index.row()).data(role);
        if (role == Qt::DisplayRole || role == Qt::EditRole || role == KeyRole)
            return m_after[index.row() - names];
        return {};
    }
    int rowOfKey(const QString& key) const override
    {
        if (const int row = m_names->rowOfKey(key); row >= 0)
            return row;
        const qsizetype entry = m_after.indexOf(key);
        return entry < 0 ? -1 : m_names->rowCount() + int(entry);
    }
    int rowOfIdentity(const QVariant& identity) const override { return m_names->rowOfIdentity(identity); }
    std::optional<int> rowReading(const QString& text, Qt::CaseSensitivity cs) const override
    {
        const std::optional<int> row = m_names->rowReading(text, cs);
        if (!row || *row >= 0)
            return row;
        for (qsizetype i = 0; i < m_after.size(); ++i)
            if (m_after[i].compare(text, cs) == 0)
                return m_names->rowCount() + int(i);
        return -1;
    }
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override
    {
        if (auto found = matchReading(*this, *this, start, role, value, hits, flags))
            return *found;
        return QAbstractListModel::match(start, role, value, hits, flags);
    }
    int rowStartingWith(const QString& prefix) const override
    {
        if (const int row = m_names->rowStartingWith(prefix); row >= 0)
            return row;
        for (qsizetype i = 0; i < m_after.size(); ++i)
            if (m_after[i].startsWith(prefix, Qt::CaseInsensitive))
                return m_names->rowCount() + int(i);
        return -1;
    }

private:
    KeptNamesModel* m_names;
    QStringList m_after;
};

// The names of a kind with these entries after them, one model for every box that offers them.
QAbstractItemModel* namesThen(KeptNamesModel* names, const QStringList& after)
{
    if (after.isEmpty())
        return names;
    if (auto* shared = names->findChild<QAbstractListModel*>(NamesThenEntries::nameFor(after),
                                                             Qt::FindDirectChildrenOnly))
        return shared;
    return new NamesThenEntries(names, after);
}

// What the user types in an editable box over a kept list, completed in the line as Qt's inline
// completer does it: the rest of the first entry that begins with the text typed, selected, so
// that the next key replaces it. Qt's completer finds that entry by going through the list, at
// every key; here the kept list finds it where the text would stand in it (KeyedRows), so a key
// costs what one look-up costs whatever the length of the list. The combo keeps a completer over
// no entries: it still tells the combo's own look-up, as the focus leaves, how to compare.
class KeptCompletion : public QObject {
public:
    KeptCompletion(QComboBox* combo, const KeyedRows* kept) : QObject(combo), m_combo(combo), m_kept(kept)
    {
        setObjectName(QStringLiteral("keptCompletion"));
        QLineEdit* edit = combo->lineEdit();
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, &KeptCompletion::edited);
    }

protected:
    // As Qt's completer: a key that types a character completes; Backspace, Delete and a paste do
    // not.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const QString typed = static_cast<QKeyEvent*>(event)->text();
            m_keyTyped = !typed.isEmpty() && typed.at(0).isPrint();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void edited(const QString& text)
    {
        QLineEdit* edit = m_combo->lineEdit();
        if (!std::exchange(m_keyTyped, false) || !edit->hasFocus() || edit->hasSelectedText()
            || edit->cursorPosition() != text.size())
            return;
        const int row = m_kept->rowStartingWith(text);
        if (row < 0)
            return;
        const QString entry = m_combo->itemText(row);
        if (entry.size() <= text.size())
            return;
        edit->setText(text + entry.mid(text.size()));
        edit->setSelection(int(edit->text().size()), -int(entry.size() - text.size()));
    }

    QComboBox* m_combo;
    const KeyedRows* m_kept;
    bool m_keyTyped = false;
};

// The entries of a kept list that begin with the text in a box's line, letter case aside, in the
// list's order: what a box that completes in a popup offers. The kept list finds them where the
// text would stand in it (KeyedRows::rowsStartingWith), at each key and at each change of the
// list, so that Qt's completer over them never goes through the list: every entry here begins with
// the text it is given, so, as far as the completer's own look-up knows, they stand in order
// (QCompleter::CaseInsensitivelySortedModel), and it finds them by halving. A proxy of the box's
// own model, an entry picked in the popup is the box's entry of the same row.
//
// The completer lays its popup out afresh at any change of what it offers, its highlighted entry
// and its scrolling lost with it. A change made elsewhere while the popup is up must not move the
// user's place in it: the entry highlighted is held by the contact's own identity through the
// change, where it stood on the screen. Where that entry left the list, nothing is highlighted
// (Return would take a highlighted neighbour, a customer the user never picked), and the popup
// stays where the entry stood: at the entry above it, else the one below.
class EntriesStartingWith : public QAbstractProxyModel {
public:
    EntriesStartingWith(QComboBox* combo, QAbstractItemModel* kept, const KeyedRows* keyed)
        : QAbstractProxyModel(combo), m_combo(combo), m_keyed(keyed)
    {
        setObjectName(QStringLiteral("keptEntriesStartingWith"));
        setSourceModel(kept);
        for (auto about : {&QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsAboutToBeRemoved})
            connect(kept, about, this, [this] { changing(true); });
        connect(kept, &QAbstractItemModel::rowsAboutToBeMoved, this, [this] { changing(true); });
        connect(kept, &QAbstractItemModel::modelAboutToBeReset, this, [this] { changing(true); });
        connect(kept, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { changing(true); });
        for (auto done : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(kept, done, this, [this] { changed(); });
        connect(kept, &QAbstractItemModel::rowsMoved, this, [this] { changed(); });
        connect(kept, &QAbstractItemModel::modelReset, this, [this] { changed(); });
        connect(kept, &QAbstractItemModel::layoutChanged, this, [this] { changed(); });
        connect(kept, &QAbstractItemModel::dataChanged, this, [this] {
            changing(true);
            changed();
        });
        // As the user edits the line, as Qt's completer takes its text: not as the popup's own
        // highlighted entry is put in the line. What the user types starts the popup afresh.
        connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
            changing(false);
            m_text = text;
            changed();
        });
        m_text = combo->lineEdit()->text();
        find();
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || m_starts.empty() ? 0 : m_starts.back();
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || row < 0 || row >= rowCount() || column != 0 ? QModelIndex()
                                                                                : createIndex(row, column);
    }
    QModelIndex parent(const QModelIndex&) const override { return {}; }
    QModelIndex mapToSource(const QModelIndex& proxy) const override
    {
        if (!proxy.isValid() || proxy.row() >= rowCount())
            return {};
        // The stretch it is in: the last whose first entry stands at or before it here.
        const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), proxy.row());
        const size_t stretch = size_t(after - m_starts.begin()) - 1;
        return sourceModel()->index(m_rows[stretch].first + proxy.row() - m_starts[stretch], proxy.column());
    }
    QModelIndex mapFromSource(const QModelIndex& source) const override
    {
        if (!source.isValid())
            return {};
        // The stretch it is in: the last that begins at or before it.
        const auto after = std::upper_bound(m_rows.begin(), m_rows.end(), source.row(),
                                            [](int row, const std::pair<int, int>& s) { return row < s.first; });
        if (after == m_rows.begin())
            return {};
        const size_t s = size_t(after - m_rows.begin()) - 1;
        if (source.row() >= m_rows[s].second)
            return {};
        return index(m_starts[s] + source.row() - m_rows[s].first, source.column());
    }

private:
    // An entry of the popup, as it can be found again after a change: the contact's identity, or
    // its key where it has none.
    struct Held {
        QVariant identity;
        QString key;
    };

    QAbstractItemView* shownPopup() const
    {
        QCompleter* completer = m_combo ? m_combo->completer() : nullptr;
        QAbstractItemView* popup = completer ? completer->popup() : nullptr;
        return popup && popup->isVisible() && completer->completionModel() == popup->model() ? popup : nullptr;
    }
    // What the completer's popup shows of this proxy, and back.
    QAbstractProxyModel* offered() const
    {
        return qobject_cast<QAbstractProxyModel*>(m_combo->completer()->completionModel());
    }
    std::optional<Held> heldAt(const QModelIndex& shown) const
    {
        QAbstractProxyModel* completion = offered();
        if (!completion || !shown.isValid())
            return std::nullopt;
        const QModelIndex source = mapToSource(completion->mapToSource(shown));
        if (!source.isValid())
            return std::nullopt;
        return Held{source.data(KeyedRows::IdentityRole), source.data(KeyedRows::KeyRole).toString()};
    }
    QModelIndex shownOf(const Held& held) const
    {
        int row = held.identity.isValid() ? m_keyed->rowOfIdentity(held.identity) : -1;
        if (row < 0 && !held.identity.isValid())
            row = m_keyed->rowOfKey(held.key);
        QAbstractProxyModel* completion = offered();
        if (row < 0 || !completion)
            return {};
        return completion->mapFromSource(mapFromSource(sourceModel()->index(row, 0)));
    }

    // Where the user stands in the popup, before a change made elsewhere: the entry highlighted,
    // the ones above and below it, and its place on the screen.
    void holdPlace()
    {
        m_place = {};
        QAbstractItemView* popup = shownPopup();
        if (!popup)
            return;
        const QModelIndex current = popup->currentIndex();
        const auto here = heldAt(current);
        if (!here)
            return;
        m_place.entry = here;
        m_place.above = heldAt(current.siblingAtRow(current.row() - 1));
        m_place.below = heldAt(current.siblingAtRow(current.row() + 1));
        m_place.selected = popup->selectionModel()->isSelected(current);
        m_place.fromTop = current.row() - std::max(0, popup->indexAt(QPoint(0, 0)).row());
    }
    // The same place after it, in the popup laid out afresh.
    void keepPlace()
    {
        const Place place = std::exchange(m_place, {});
        QAbstractItemView* popup = shownPopup();
        if (!place.entry || !popup)
            return;
        QModelIndex at = shownOf(*place.entry);
        const bool taken = !at.isValid();
        for (const auto& near : {place.above, place.below})
            if (!at.isValid() && near)
                at = shownOf(*near);
        if (!at.isValid())
            return;
        // Taken out, its highlight goes with it and nothing takes its place; the line shows again
        // what the user typed, as the completer shows it when nothing is highlighted.
        if (taken)
            m_combo->lineEdit()->setText(m_text);
        else
            popup->selectionModel()->setCurrentIndex(
                at, place.selected ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::NoUpdate);
        const QModelIndex top = at.siblingAtRow(std::max(0, at.row() - place.fromTop));
        popup->scrollTo(top.isValid() ? top : at, QAbstractItemView::PositionAtTop);
        popup->scrollTo(at);
    }

    void changing(bool elsewhere)
    {
        if (!std::exchange(m_changing, true)) {
            if (elsewhere)
                holdPlace();
            beginResetModel();
        }
    }
    void changed()
    {
        find();
        if (std::exchange(m_changing, false)) {
            endResetModel();
            keepPlace();
        }
    }
    // Nothing for an empty line: the popup offers what begins with a text typed.
    void find()
    {
        m_rows.clear();
        m_starts.assign(1, 0);
        if (m_text.isEmpty())
            return;
        m_rows = m_keyed->rowsStartingWith(m_text).value_or(std::vector<std::pair<int, int>>{});
        for (const auto& [first, last] : m_rows)
            m_starts.push_back(m_starts.back() + last - first);
    }

    struct Place {
        std::optional<Held> entry, above, below;
        bool selected = false;
        int fromTop = 0;
    };

    QPointer<QComboBox> m_combo;
    const KeyedRows* m_keyed;
    QString m_text;
    std::vector<std::pair<int, int>> m_rows;  // the stretches of the kept list's rows
    std::vector<int> m_starts{0};             // where each stretch begins here, and the end
    bool m_changing = false;
    Place m_place;
};

// The completion above in `combo`, where it completes inline over a kept list; where it completes
// in a popup over a kept list that finds the entries that begin with a text, the popup offers
// those entries alone.
void completeFromKept(QComboBox* combo, QAbstractItemModel* kept)
{
    delete combo->findChild<KeptCompletion*>(QStringLiteral("keptCompletion"), Qt::FindDirectChildrenOnly);
    delete combo->findChild<EntriesStartingWith*>(QStringLiteral("keptEntriesStartingWith"),
                                                  Qt::FindDirectChildrenOnly);
    QCompleter* completer = combo->completer();
    const auto* keyed = dynamic_cast<const KeyedRows*>(kept);
    if (!combo->lineEdit() || !completer || !keyed)
        return;
    if (completer->completionMode() == QCompleter::PopupCompletion && keyed->rowsStartingWith(QString())) {
        completer->setModel(new EntriesStartingWith(combo, kept, keyed));
        completer->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
        return;
    }
    // Over any other list the completer's look-up goes through it as it stands.
    if (completer->modelSorting() != QCompleter::UnsortedModel)
        completer->setModelSorting(QCompleter::UnsortedModel);
    if (completer->completionMode() != QCompleter::InlineCompletion)
        return;
    auto* none = new QStringListModel(completer);
    completer->setModel(none);
    new KeptCompletion(combo, keyed);
}

// A list, hidden until it drops down, over a kept list: one height for every row.
QListView* keptList(QWidget* parent, const QString& name, QAbstractItemModel* kept)
{
    auto* list = new QListView(parent);
    list->setObjectName(name);
    oneHeightForAll(list);
    if (kept)
        showHoldingChoice(list, kept);
    list->hide();
    return list;
}

// `combo` shows `kept` with nothing chosen; left as it is when it shows it already.
void showKept(QComboBox* combo, QAbstractItemModel* kept)
{
    if (combo->model() == kept)
        return;
    {
        const QSignalBlocker block(combo);
        const QString typed = combo->currentText();
        showHoldingChoice(combo, kept);
        combo->setCurrentIndex(-1);
        if (combo->isEditable())
            combo->setEditText(typed);
    }
    // Sized by a few characters, not by measuring every entry.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    if (auto* view = qobject_cast<QListView*>(combo->view()))
        oneHeightForAll(view);
    // The popup of completions shows the same list, filtered: measured row by row, a first letter
    // that most entries begin with would lay out every one of them at the key.
    if (QCompleter* completer = combo->completer())
        if (auto* popup = qobject_cast<QListView*>(completer->popup()))
            oneHeightForAll(popup);
    completeFromKept(combo, kept);
}

}  // namespace

QListView* keptNamesList(QWidget* parent, const QString& name, LookupCache* cache, KeptContacts::Kind kind)
{
    return keptList(parent, name, cache ? KeptNamesModel::of(*cache, kind) : nullptr);
}

void showKeptNames(QComboBox* combo, LookupCache& cache, KeptContacts::Kind kind, KeptNamesModel::Shown shown,
                   const QStringList& after)
{
    showKept(combo, namesThen(KeptNamesModel::of(cache, kind, shown), after));
}

QListView* keptOrdersList(QWidget* parent, const QString& name, LookupCache* cache)
{
    return keptList(parent, name, cache ? KeptOrdersModel::of(*cache, KeptOrdersModel::Entries::All) : nullptr);
}

void showKeptOrders(QComboBox* combo, LookupCache& cache)
{
    showKept(combo, KeptOrdersModel::of(cache, KeptOrdersModel::Entries::OrdersOnly));
}

void showKeptRows(QComboBox* combo, QAbstractItemModel* kept) { showKept(combo, kept); }

int rowOfNumber(const QComboBox* combo, const QString& accountNo)
{
    return rowOfKey(combo->model(), accountNo);
}

}  // namespace ui
