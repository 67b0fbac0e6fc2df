#include "ui/KeptNamesBox.h"

#include "core/KeptOrdersModel.h"
#include "core/LookupCache.h"

#include <QComboBox>
#include <QCompleter>
#include <QConcatenateTablesProxyModel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>

#include <functional>

namespace ui {

namespace {

// A view of hundreds of thousands of names lays out one row's height, not each row's.
void oneHeightForAll(QListView* view)
{
    view->setUniformItemSizes(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Every kept list's model carries an entry's key (an account number, an order's number) here.
constexpr int kKeyRole = Qt::UserRole;
static_assert(KeptNamesModel::NumberRole == kKeyRole && KeptOrdersModel::NumberRole == kKeyRole);

// A combo over a kept list (the names, the orders): where a key stands in it, and what it shows
// kept while the list changes under it: the text typed in an editable one (and where its cursor
// stood); the entry chosen in one that only offers a choice, which a list read whole would
// otherwise move to its first entry. `rowOfKey` finds a key in the kept list through its index.
class KeptChoice : public QObject {
public:
    using RowOfKey = std::function<int(const QString&)>;

    KeptChoice(QComboBox* combo, QAbstractItemModel* kept, RowOfKey rowOfKey, QAbstractItemModel* after)
        : QObject(combo), m_combo(combo), m_kept(kept), m_rowOfKey(std::move(rowOfKey)), m_after(after)
    {
        setObjectName(QStringLiteral("keptChoice"));
        QAbstractItemModel* shown = combo->model();
        auto before = [this] { keep(); };
        auto then = [this] { putBack(); };
        for (auto signal : {&QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsAboutToBeRemoved})
            connect(shown, signal, this, before);
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(shown, signal, this, then);
        connect(shown, &QAbstractItemModel::rowsAboutToBeMoved, this, before);
        connect(shown, &QAbstractItemModel::rowsMoved, this, then);
        connect(shown, &QAbstractItemModel::modelAboutToBeReset, this, before);
        connect(shown, &QAbstractItemModel::modelReset, this, then);
        connect(shown, &QAbstractItemModel::layoutAboutToBeChanged, this, before);
        connect(shown, &QAbstractItemModel::layoutChanged, this, then);
    }

    QAbstractItemModel* kept() const { return m_kept; }
    QAbstractItemModel* after() const { return m_after; }

    int rowOf(const QString& key) const
    {
        if (key.isEmpty() || !m_kept)
            return -1;
        if (const int row = m_rowOfKey(key); row >= 0)
            return row;
        // The few entries after the kept ones are looked through.
        for (int r = 0; m_after && r < m_after->rowCount(); ++r)
            if (m_after->index(r, 0).data(kKeyRole).toString() == key)
                return m_kept->rowCount() + r;
        return -1;
    }

private:
    void keep()
    {
        if (!m_combo)
            return;
        if (QLineEdit* edit = m_combo->lineEdit()) {
            m_typed = edit->text();
            m_cursor = edit->cursorPosition();
        } else {
            m_chosen = m_combo->currentIndex() >= 0 ? m_combo->currentData(kKeyRole).toString() : QString();
        }
    }
    void putBack()
    {
        if (!m_combo)
            return;
        const QSignalBlocker block(m_combo);
        if (QLineEdit* edit = m_combo->lineEdit()) {
            if (edit->text() != m_typed) {
                edit->setText(m_typed);
                edit->setCursorPosition(m_cursor);
            }
            return;
        }
        if (const int row = rowOf(m_chosen); m_combo->currentIndex() != row)
            m_combo->setCurrentIndex(row);
    }

    QPointer<QComboBox> m_combo;
    QPointer<QAbstractItemModel> m_kept;
    RowOfKey m_rowOfKey;
    QPointer<QAbstractItemModel> m_after;
    QString m_typed;
    int m_cursor = 0;
    QString m_chosen;
};

KeptChoice* choiceOf(const QComboBox* combo)
{
    return combo->findChild<KeptChoice*>(QStringLiteral("keptChoice"), Qt::FindDirectChildrenOnly);
}

// A list, hidden until it drops down, over a kept list: one height for every row.
QListView* keptList(QWidget* parent, const QString& name, QAbstractItemModel* kept)
{
    auto* list = new QListView(parent);
    list->setObjectName(name);
    oneHeightForAll(list);
    if (kept)
        list->setModel(kept);
    list->hide();
    return list;
}

// `combo` shows `kept`, and `after` after it, with nothing chosen; left as it is when it shows them
// already.
void showKept(QComboBox* combo, QAbstractItemModel* kept, KeptChoice::RowOfKey rowOfKey, QAbstractItemModel* after)
{
    if (const KeptChoice* was = choiceOf(combo); was && was->kept() == kept && was->after() == after)
        return;
    delete choiceOf(combo);
    {
        const QSignalBlocker block(combo);
        const QString typed = combo->currentText();
        if (after) {
            // The kept entries and the entries after them, each model read where it stands.
            auto* both = new QConcatenateTablesProxyModel(combo);
            both->addSourceModel(kept);
            both->addSourceModel(after);
            combo->setModel(both);
        } else {
            combo->setModel(kept);
        }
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
    new KeptChoice(combo, kept, std::move(rowOfKey), after);
}

}  // namespace

QListView* keptNamesList(QWidget* parent, const QString& name, LookupCache* cache, KeptContacts::Kind kind)
{
    return keptList(parent, name, cache ? KeptNamesModel::of(*cache, kind) : nullptr);
}

void showKeptNames(QComboBox* combo, LookupCache& cache, KeptContacts::Kind kind, KeptNamesModel::Shown shown,
                   QAbstractItemModel* after)
{
    KeptNamesModel* names = KeptNamesModel::of(cache, kind, shown);
    showKept(
        combo, names, [names](const QString& accountNo) { return names->rowOfNumber(accountNo); }, after);
}

QListView* keptOrdersList(QWidget* parent, const QString& name, LookupCache* cache)
{
    return keptList(parent, name, cache ? KeptOrdersModel::of(*cache, KeptOrdersModel::Entries::All) : nullptr);
}

void showKeptOrders(QComboBox* combo, LookupCache& cache)
{
    KeptOrdersModel* orders = KeptOrdersModel::of(cache, KeptOrdersModel::Entries::OrdersOnly);
    showKept(
        combo, orders, [orders](const QString& poNo) { return orders->rowOfNumber(poNo); }, nullptr);
}

int rowOfNumber(const QComboBox* combo, const QString& accountNo)
{
    const KeptChoice* choice = choiceOf(combo);
    return choice ? choice->rowOf(accountNo) : combo->findData(accountNo, kKeyRole);
}

}  // namespace ui
