#pragma once

#include <QString>

#include <functional>
#include <vector>

// The kept names of each kind in a second order beside the boxes' own: letter for letter with
// letter case aside (QString::compare, Qt::CaseInsensitive), two names that read the same so by
// their places. In that order the names that begin with a text, letter case aside, stand together,
// which in a language's order they do not (there "Ärger" stands among the names that begin with
// "A", and "Æbeltoft" among those that begin with "AE"). Each stretch of this order knows which of
// its names the boxes offer first, so the first name in the boxes' order that begins with a text
// is found by one descent, whatever the text and however many names begin with it.
//
// It is a tree (a treap: each name its node, by its place) whose every node knows the first of its
// subtree in the boxes' order. A name put in or taken out changes the nodes on its one path.
class NamesByLetters {
public:
    // What the tree reads of the names it holds: a place's name, and whether one place stands
    // before another in the boxes' order.
    struct Names {
        std::function<const QString&(int)> name;
        std::function<bool(int, int)> before;
    };

    // Made afresh for `places` places from each kind's places in the boxes' order (kinds by
    // number); the boxes' order is read from those lists, not compared again.
    void rebuild(int places, const std::vector<std::vector<qint32>>& byKind, const Names& names);
    // One kind made afresh, its places in the boxes' order, the tree sized beforehand: several
    // kinds may be made at once, each on a thread of its own.
    void sized(int places, int kinds);
    void rebuildKind(int kind, const std::vector<qint32>& inOrder, const Names& names);
    // Room for the places up to `places`, none of them in the tree yet.
    void grow(int places);
    // The contact at `place` put in among the kind's names, as it now reads.
    void insert(int kind, int place, const Names& names);
    // The contact at `place` taken out of the kind's names; `nameWas` is the name it was put in
    // under (its name may have changed since).
    void remove(int kind, int place, const QString& nameWas, const Names& names);
    // The places closed up: each old place's new one (-1 for a gap), `places` of them left.
    void renumber(const std::vector<qint32>& placeNow, int places);
    // The place of the first of the kind's names, in the boxes' order, that begins with `prefix`,
    // letter case aside; -1 when none does.
    int firstStartingWith(int kind, const QString& prefix, const Names& names) const;
    // The place of the first of the kind's names, in the boxes' order, that reads `text` with
    // letter case aside (as QString::compare compares); -1 when none does. The names that do stand
    // together in this order too: one descent, however many there are.
    int firstReading(int kind, const QString& text, const Names& names) const;

    qint64 bytes() const;

private:
    int insertAt(int node, int place, const Names& names);
    int removeAt(int node, int place, const QString& nameWas, const Names& names);
    int merge(int a, int b, const Names& names);
    void pull(int node, const Names& names);
    int better(int a, int b, const Names& names) const;
    quint32 nextPriority();
    // The first, in the boxes' order, of the names from which `from` holds and up to which `upTo`
    // holds: a stretch of this order.
    template <class From, class UpTo>
    int firstWithin(int kind, const From& from, const UpTo& upTo, const Names& names) const;

    std::vector<qint32> m_left, m_right;  // by place: the node's subtrees (-1 none)
    std::vector<qint32> m_first;          // by place: the first of its subtree in the boxes' order
    std::vector<quint32> m_priority;      // by place: a node stands above those of lower priority
    std::vector<qint32> m_roots;          // by kind
    quint64 m_draw = 0x9E3779B97F4A7C15ull;
};
