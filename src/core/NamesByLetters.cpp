/*
 * Searches and updates one treap per kind, all of them laid out in the same arrays indexed by
 * place, so a place can hang in only one kind's tree at a time. The arrays must reach a place
 * before it is put in: sized or grow makes the room and draws the priorities, then rebuildKind
 * builds a kind in bulk or insert adds one name. Each change goes down from the kind's root and
 * repairs m_first on the way back up through pull. The two searches only supply tests for the ends
 * of a stretch; firstWithin does the descent and answers from m_first.
 */
#include "core/NamesByLetters.h"

#include <QStringView>

#include <algorithm>
#include <numeric>

namespace {

// Whether `a` (named `nameA`) stands before `b` (named `nameB`) in the order of letters, letter
// case aside; two that read the same by their places.
bool lettersBefore(const QString& nameA, int a, const QString& nameB, int b)
{
    // The place breaks ties, so no two nodes are equal and removal can steer among namesakes:
    // "anna" at 3 and "Anna" at 7 compare as 0, and 3 stands first.
    const int c = nameA.compare(nameB, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

}  // namespace

quint32 NamesByLetters::nextPriority()
{
    // splitmix64: priorities that look drawn at random, the same in every run.
    quint64 z = (m_draw += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return quint32((z ^ (z >> 31)) >> 32);
}

// Drops every kind's tree, not just one. All priorities are drawn here, so rebuildKind resizes no
// member and leaves m_draw alone; it writes only its own places and its own root.
void NamesByLetters::sized(int places, int kinds)
{
    m_left.assign(size_t(places), -1);
    m_right.assign(size_t(places), -1);
    m_first.assign(size_t(places), -1);
    m_priority.resize(size_t(places));
    for (quint32& p : m_priority)
        p = nextPriority();
    m_roots.assign(size_t(kinds), -1);
}

void NamesByLetters::rebuild(int places, const std::vector<std::vector<qint32>>& byKind, const Names& names)
{
    sized(places, int(byKind.size()));
    for (size_t k = 0; k < byKind.size(); ++k)
        rebuildKind(int(k), byKind[k], names);
}

void NamesByLetters::rebuildKind(int kind, const std::vector<qint32>& inOrder, const Names& names)
{
    // Their ranks in the boxes' order, sorted by their letters.
    std::vector<qint32> ranks(inOrder.size());
    // Ranks are sorted rather than places, because the rank is needed again to look up the place
    // in inOrder.
    std::iota(ranks.begin(), ranks.end(), 0);
    std::sort(ranks.begin(), ranks.end(), [&](qint32 a, qint32 b) {
        const qint32 pa = inOrder[size_t(a)];
        const qint32 pb = inOrder[size_t(b)];
        return lettersBefore(names.name(pa), pa, names.name(pb), pb);
    });
    // The tree of them, in that order with each node above those of lower priority, made in one
    // pass: the right edge so far is kept, and each name hangs where its priority puts it.
    std::vector<qint32> edge;
    for (qint32 rank : ranks) {
        const qint32 node = inOrder[size_t(rank)];
        m_left[size_t(node)] = m_right[size_t(node)] = -1;
        qint32 below = -1;
        // The edge holds priorities falling from root to tip. With 5, 9, 7 in letter order, 9 pops
        // 5 and takes it as its left child, then 7 hangs to the right of 9. Each name is pushed
        // once and popped at most once.
        while (!edge.empty() && m_priority[size_t(edge.back())] < m_priority[size_t(node)]) {
            below = edge.back();
            edge.pop_back();
        }
        m_left[size_t(node)] = below;
        // This overwrites the link that led to `below`, which now hangs under the new node
        // instead.
        if (!edge.empty())
            m_right[size_t(edge.back())] = node;
        edge.push_back(node);
    }
    // The bottom of the edge was never outranked, so it is the root; an empty list stores -1 and
    // leaves the kind empty.
    const qint32 root = edge.empty() ? -1 : edge.front();
    m_roots[size_t(kind)] = root;
    if (root < 0)
        return;
    // Each node's first by the ranks, from the leaves up, without comparing a name.
    std::vector<std::pair<qint32, qint32>> byPlace(inOrder.size());
    for (size_t r = 0; r < inOrder.size(); ++r)
        byPlace[r] = {inOrder[r], qint32(r)};
    // Sorted by place, the pairs let a binary search give a place's rank; the -1 in the probe
    // sorts before every real rank, so the search lands on the place's own pair.
    std::sort(byPlace.begin(), byPlace.end());
    auto rank = [&](qint32 place) {
        return std::lower_bound(byPlace.begin(), byPlace.end(), std::pair<qint32, qint32>{place, -1})->second;
    };
    std::vector<std::pair<qint32, bool>> walk{{root, false}};
    while (!walk.empty()) {
        // The pair is copied out before the pop destroys it. A node is visited twice: first to
        // push its children, then, once their m_first is set, to work out its own.
        auto [node, childrenDone] = walk.back();
        walk.pop_back();
        if (!childrenDone) {
            walk.push_back({node, true});
            for (qint32 child : {m_left[size_t(node)], m_right[size_t(node)]})
                if (child >= 0)
                    walk.push_back({child, false});
            continue;
        }
        qint32 first = node;
        qint32 firstRank = rank(node);
        for (qint32 child : {m_left[size_t(node)], m_right[size_t(node)]})
            if (child >= 0) {
                const qint32 r = rank(m_first[size_t(child)]);
                if (r < firstRank) {
                    first = m_first[size_t(child)];
                    firstRank = r;
                }
            }
        m_first[size_t(node)] = first;
    }
}

// Never shrinks, and draws priorities only for the new places: changing one already in a tree
// would break the order of nodes by priority.
void NamesByLetters::grow(int places)
{
    const size_t from = m_priority.size();
    if (size_t(places) <= from)
        return;
    m_left.resize(size_t(places), -1);
    m_right.resize(size_t(places), -1);
    m_first.resize(size_t(places), -1);
    m_priority.resize(size_t(places));
    for (size_t p = from; p < m_priority.size(); ++p)
        m_priority[p] = nextPriority();
}

// -1 stands for no name and loses to any place.
int NamesByLetters::better(int a, int b, const Names& names) const
{
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    return names.before(b, a) ? b : a;
}

// Reads only the children's m_first, so those must be right already: callers work from the bottom
// up.
void NamesByLetters::pull(int node, const Names& names)
{
    int first = node;
    if (const int l = m_left[size_t(node)]; l >= 0)
        first = better(m_first[size_t(l)], first, names);
    if (const int r = m_right[size_t(node)]; r >= 0)
        first = better(first, m_first[size_t(r)], names);
    m_first[size_t(node)] = first;
}

// Returns the root of the changed subtree, which the caller must store, since a rotation may have
// lifted the new node above `node`.
int NamesByLetters::insertAt(int node, int place, const Names& names)
{
    if (node < 0) {
        // Clears links the place may still carry from an earlier removal, which does not reset
        // them.
        m_left[size_t(place)] = m_right[size_t(place)] = -1;
        m_first[size_t(place)] = place;
        return place;
    }
    if (lettersBefore(names.name(place), place, names.name(node), node)) {
        const int l = m_left[size_t(node)] = insertAt(m_left[size_t(node)], place, names);
        if (m_priority[size_t(l)] > m_priority[size_t(node)]) {
            // Rotation to the right: what lay between l and node passes to node's left, so the
            // order of letters is unchanged. node is pulled first, as it is now l's child.
            m_left[size_t(node)] = m_right[size_t(l)];
            m_right[size_t(l)] = node;
            pull(node, names);
            pull(l, names);
            return l;
        }
    } else {
        const int r = m_right[size_t(node)] = insertAt(m_right[size_t(node)], place, names);
        if (m_priority[size_t(r)] > m_priority[size_t(node)]) {
            m_right[size_t(node)] = m_left[size_t(r)];
            m_left[size_t(r)] = node;
            pull(node, names);
            pull(r, names);
            return r;
        }
    }
    pull(node, names);
    return node;
}

// Every name under `a` must stand before every name under `b`; the root of higher priority stays
// on top and the other tree is merged into its inner side.
int NamesByLetters::merge(int a, int b, const Names& names)
{
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    if (m_priority[size_t(a)] > m_priority[size_t(b)]) {
        m_right[size_t(a)] = merge(m_right[size_t(a)], b, names);
        pull(a, names);
        return a;
    }
    m_left[size_t(b)] = merge(a, m_left[size_t(b)], names);
    pull(b, names);
    return b;
}

int NamesByLetters::removeAt(int node, int place, const QString& nameWas, const Names& names)
{
    if (node < 0)
        return -1;
    if (node == place)
        return merge(m_left[size_t(node)], m_right[size_t(node)], names);
    // The way down is found by the old name, but the nodes passed are read by their present names,
    // so those must still read as when they were put in. A place that is not found leaves the
    // tree's shape as it was.
    if (lettersBefore(nameWas, place, names.name(node), node))
        m_left[size_t(node)] = removeAt(m_left[size_t(node)], place, nameWas, names);
    else
        m_right[size_t(node)] = removeAt(m_right[size_t(node)], place, nameWas, names);
    pull(node, names);
    return node;
}

void NamesByLetters::insert(int kind, int place, const Names& names)
{
    if (size_t(kind) >= m_roots.size())
        m_roots.resize(size_t(kind) + 1, -1);
    m_roots[size_t(kind)] = insertAt(m_roots[size_t(kind)], place, names);
}

void NamesByLetters::remove(int kind, int place, const QString& nameWas, const Names& names)
{
    if (size_t(kind) >= m_roots.size())
        return;
    m_roots[size_t(kind)] = removeAt(m_roots[size_t(kind)], place, nameWas, names);
}

// Gaps must have been removed from their trees beforehand, since a link to a gap becomes -1 and
// would cut off all below it. Names that read the same must also keep their relative order, as
// their places decide it.
void NamesByLetters::renumber(const std::vector<qint32>& placeNow, int places)
{
    auto now = [&](qint32 p) { return p < 0 || size_t(p) >= placeNow.size() ? -1 : placeNow[size_t(p)]; };
    std::vector<qint32> left(size_t(places), -1), right(size_t(places), -1), first(size_t(places), -1);
    std::vector<quint32> priority(static_cast<size_t>(places));
    for (size_t p = 0; p < placeNow.size() && p < m_priority.size(); ++p) {
        const qint32 n = placeNow[p];
        if (n < 0)
            continue;
        left[size_t(n)] = now(m_left[p]);
        right[size_t(n)] = now(m_right[p]);
        first[size_t(n)] = now(m_first[p]);
        // The priority moves with its node, so parents still outrank their children.
        priority[size_t(n)] = m_priority[p];
    }
    m_left = std::move(left);
    m_right = std::move(right);
    m_first = std::move(first);
    m_priority = std::move(priority);
    for (qint32& root : m_roots)
        root = now(root);
}

// Along the order of letters, fromIt must turn from false to true once, and upToIt from true to
// false once; the descent relies on this to discard whole subtrees.
template <class From, class UpTo>
int NamesByLetters::firstWithin(int kind, const From& fromIt, const UpTo& upToIt, const Names& names) const
{
    if (size_t(kind) >= m_roots.size())
        return -1;
    int node = m_roots[size_t(kind)];
    while (node >= 0) {
        // A node before the stretch rules out its left side as well, and one past the end its
        // right side. The loop stops at the topmost node inside, under which the whole stretch
        // lies.
        if (!fromIt(node))
            node = m_right[size_t(node)];
        else if (!upToIt(node))
            node = m_left[size_t(node)];
        else
            break;
    }
    if (node < 0)
        return -1;
    int first = node;
    // Below it on the left, the names from the stretch's start on; each whole right subtree among them.
    for (int x = m_left[size_t(node)]; x >= 0;) {
        // Everything here stands before `node` and so meets upToIt already; only the start needs
        // testing. When x is inside, its right subtree lies between x and `node`, so its m_first
        // answers for all of it.
        if (fromIt(x)) {
            first = better(first, x, names);
            if (const int r = m_right[size_t(x)]; r >= 0)
                first = better(first, m_first[size_t(r)], names);
            x = m_left[size_t(x)];
        } else {
            x = m_right[size_t(x)];
        }
    }
    // On the right, the names up to its end; each whole left subtree among them.
    for (int x = m_right[size_t(node)]; x >= 0;) {
        if (upToIt(x)) {
            first = better(first, x, names);
            if (const int l = m_left[size_t(x)]; l >= 0)
                first = better(first, m_first[size_t(l)], names);
            x = m_right[size_t(x)];
        } else {
            x = m_left[size_t(x)];
        }
    }
    return first;
}

int NamesByLetters::firstStartingWith(int kind, const QString& prefix, const Names& names) const
{
    // Every name begins with an empty prefix, yet the answer here is none.
    if (prefix.isEmpty())
        return -1;
    // A name stands at or after the prefix, and its first letters (as many as the prefix has) at
    // or before it: the names that do both are those that begin with it.
    auto fromPrefix = [&](int node) { return names.name(node).compare(prefix, Qt::CaseInsensitive) >= 0; };
    // For "an", "Anna" is cut to "An" and passes, while "Aob" is cut to "Ao" and lies past the
    // end. "A" passes here but fails fromPrefix.
    auto upToPrefix = [&](int node) {
        const QString& name = names.name(node);
        return QStringView(name).left(std::min(name.size(), prefix.size())).compare(prefix, Qt::CaseInsensitive) <= 0;
    };
    return firstWithin(kind, fromPrefix, upToPrefix, names);
}

int NamesByLetters::firstReading(int kind, const QString& text, const Names& names) const
{
    auto fromText = [&](int node) { return names.name(node).compare(text, Qt::CaseInsensitive) >= 0; };
    auto upToText = [&](int node) { return names.name(node).compare(text, Qt::CaseInsensitive) <= 0; };
    return firstWithin(kind, fromText, upToText, names);
}

// Counts capacity rather than size, so room reserved but not yet used is included; the object
// itself is not.
qint64 NamesByLetters::bytes() const
{
    return qint64((m_left.capacity() + m_right.capacity() + m_first.capacity()) * sizeof(qint32)
                  + m_priority.capacity() * sizeof(quint32) + m_roots.capacity() * sizeof(qint32));
}
