#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QStringList>

// What a list view offers, in order: the texts its model shows.
inline QStringList shownTexts(const QAbstractItemView* view)
{
    QStringList out;
    const QAbstractItemModel* m = view ? view->model() : nullptr;
    for (int r = 0; m && r < m->rowCount(); ++r)
        out << m->index(r, 0).data().toString();
    return out;
}

inline int shownCount(const QAbstractItemView* view) { return view && view->model() ? view->model()->rowCount() : 0; }

// The user chooses the entry at `row` and presses Enter on it (or double-clicks it).
inline void activateRow(QAbstractItemView* view, int row)
{
    const QModelIndex at = view->model()->index(row, 0);
    view->setCurrentIndex(at);
    emit view->activated(at);
}

// The same for the rows that show `text` (as Qt's list matching finds it); how many showed it.
inline int activateText(QAbstractItemView* view, const QString& text, Qt::MatchFlags how = Qt::MatchExactly)
{
    const QAbstractItemModel* m = view->model();
    const QModelIndexList found = m->match(m->index(0, 0), Qt::DisplayRole, text, -1, how);
    if (found.size() == 1)
        activateRow(view, found[0].row());
    return int(found.size());
}

// The entry that shows `text` made the current one, as a user's click does, without picking it.
inline int chooseText(QAbstractItemView* view, const QString& text)
{
    const QAbstractItemModel* m = view->model();
    const QModelIndexList found = m->match(m->index(0, 0), Qt::DisplayRole, text, -1, Qt::MatchExactly);
    if (found.size() == 1)
        view->setCurrentIndex(found[0]);
    return int(found.size());
}

// The user double-clicks the entry at `row`.
inline void doubleClickRow(QAbstractItemView* view, int row)
{
    const QModelIndex at = view->model()->index(row, 0);
    view->setCurrentIndex(at);
    emit view->doubleClicked(at);
}
