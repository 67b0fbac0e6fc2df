#include "ui/KeptNamesBox.h"

#include "core/LookupCache.h"

#include <QComboBox>
#include <QConcatenateTablesProxyModel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>

namespace ui {

namespace {

// A view of hundreds of thousands of names lays out one row's height, not each row's.
void oneHeightForAll(QListView* view)
{
    view->setUniformItemSizes(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// A combo over the kept names: where an account number stands in it, and what it shows kept while
// the names change under it: the text typed in an editable one (and where its cursor stood); the
// contact chosen in one that only offers a choice, which a list read whole would otherwise move
// to its first entry.
class KeptChoice : public QObject {
public:
    KeptChoice(QComboBox* combo, KeptNamesModel* names, QAbstractItemModel* after)
        : QObject(combo), m_combo(combo), m_names(names), m_after(after)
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

    KeptNamesModel* names() const { return m_names; }
    QAbstractItemModel* after() const { return m_after; }

    int rowOf(const QString& accountNo) const
    {
        if (accountNo.isEmpty() || !m_names)
            return -1;
        if (const int row = m_names->rowOfNumber(accountNo); row >= 0)
            return row;
        // The few entries after the names are looked through.
        for (int r = 0; m_after && r < m_after->rowCount(); ++r)
            if (m_after->index(r, 0).data(KeptNamesModel::NumberRole).toString() == accountNo)
                return m_names->rowCount() + r;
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
            m_chosen = m_combo->currentIndex() >= 0 ? m_combo->currentData(KeptNamesModel::NumberRole).toString()
                                                    : QString();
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
    QPointer<KeptNamesModel> m_names;
    QPointer<QAbstractItemModel> m_after;
    QString m_typed;
    int m_cursor = 0;
    QString m_chosen;
};

KeptChoice* choiceOf(const QComboBox* combo)
{
    return combo->findChild<KeptChoice*>(QStringLiteral("keptChoice"), Qt::FindDirectChildrenOnly);
}

}  // namespace

QListView* keptNamesList(QWidget* parent, const QString& name, LookupCache* cache, KeptContacts::Kind kind)
{
    auto* list = new QListView(parent);
    list->setObjectName(name);
    oneHeightForAll(list);
    if (cache)
        list->setModel(KeptNamesModel::of(*cache, kind));
    list->hide();
    return list;
}

void showKeptNames(QComboBox* combo, LookupCache& cache, KeptContacts::Kind kind, KeptNamesModel::Shown shown,
                   QAbstractItemModel* after)
{
    KeptNamesModel* names = KeptNamesModel::of(cache, kind, shown);
    if (const KeptChoice* was = choiceOf(combo); was && was->names() == names && was->after() == after)
        return;
    delete choiceOf(combo);
    {
        const QSignalBlocker block(combo);
        const QString typed = combo->currentText();
        if (after) {
            // The names and the entries after them, each model read where it stands.
            auto* both = new QConcatenateTablesProxyModel(combo);
            both->addSourceModel(names);
            both->addSourceModel(after);
            combo->setModel(both);
        } else {
            combo->setModel(names);
        }
        combo->setCurrentIndex(-1);
        if (combo->isEditable())
            combo->setEditText(typed);
    }
    // Sized by a few characters, not by measuring every name.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    if (auto* view = qobject_cast<QListView*>(combo->view()))
        oneHeightForAll(view);
    new KeptChoice(combo, names, after);
}

int rowOfNumber(const QComboBox* combo, const QString& accountNo)
{
    const KeptChoice* choice = choiceOf(combo);
    return choice ? choice->rowOf(accountNo) : combo->findData(accountNo, KeptNamesModel::NumberRole);
}

}  // namespace ui
