#include "common/sortedstrings.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/asciifold.h"
#include "common/utf8.h"

namespace {

// A leaf holds at most 64 items, so its selection flags fit one word, and at most 4 KB of text when it holds
// more than one item, so 16-bit offsets do and an insert moves little. A single longer item gets a leaf of
// its own.
constexpr int LeafItems = 64;
constexpr uint32_t LeafBytes = 4096;
// Bulk building leaves room in each leaf, so the first inserts after it do not split every leaf.
constexpr int BulkItems = LeafItems * 7 / 8;
constexpr uint32_t BulkBytes = LeafBytes * 7 / 8;
constexpr int InnerKids = 32;
constexpr int BulkKids = InnerKids * 7 / 8;
// Inner nodes below the root keep at least InnerKids / 4 children, so this is far more than any height.
constexpr int MaxHeight = 40;

inline int compareTexts(QByteArrayView a, QByteArrayView b) {
    const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
    const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
    const qsizetype n = std::min(a.size(), b.size());
    int raw = 0;
    qsizetype i = 0;
    while (i < n) {
        // Sorted neighbours share long prefixes; skip equal words.
        if (i + 8 <= n) {
            uint64_t wa, wb;
            std::memcpy(&wa, pa + i, 8);
            std::memcpy(&wb, pb + i, 8);
            if (wa == wb) {
                i += 8;
                continue;
            }
        }
        const unsigned char ca = pa[i], cb = pb[i];
        if (ca != cb) {
            const unsigned char fa = foldAscii(ca), fb = foldAscii(cb);
            if (fa != fb) return fa < fb ? -1 : 1;
            if (raw == 0) raw = ca < cb ? -1 : 1;
        }
        ++i;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return raw;
}

struct Node {};

struct Leaf : Node {
    uint64_t sel = 0;  // bit k: item k is selected
    char* data = nullptr;
    uint32_t bytes = 0;  // text in use
    uint32_t cap = 0;    // text allocated
    uint16_t n = 0;
    // Item k starts at start[k] and ends where item k + 1 starts, the last one at bytes.
    uint16_t start[LeafItems];

    // start is left unset: only start[0..n) is read, and each is written before n covers it.
    // cppcheck-suppress uninitMemberVar
    Leaf() = default;
    Leaf(const Leaf&) = delete;
    Leaf& operator=(const Leaf&) = delete;
    ~Leaf() { std::free(data); }

    static bool fits(qsizetype items, qsizetype textBytes) {
        return items <= LeafItems && (items <= 1 || textBytes <= qsizetype(LeafBytes));
    }
    // Small leaves get merged with or refilled from a neighbour after a removal.
    bool underfull() const { return n < LeafItems / 4 && bytes < LeafBytes / 4; }

    uint32_t end(int k) const { return k + 1 < n ? start[k + 1] : bytes; }
    QByteArrayView item(int k) const { return {data + start[k], qsizetype(end(k) - start[k])}; }
    bool selected(int k) const { return (sel >> k) & 1; }
    int selectedCount() const { return std::popcount(sel); }

    // A binary search over a cold leaf would wait for one cache miss after another; ask for all of it at
    // once.
    void prefetch() const {
        for (uint32_t at = 0; at < bytes; at += 64) __builtin_prefetch(data + at);
        __builtin_prefetch(start + 32);
    }

    // The first of items [0, below) that sorts after s.
    int upperBound(QByteArrayView s, int below) const {
        int lo = 0, hi = below;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (compareTexts(s, item(mid)) < 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    }
    int upperBound(QByteArrayView s) const { return upperBound(s, n); }

    void setCapacity(uint32_t c) {
        if (c == 0) {
            std::free(data);
            data = nullptr;
        } else {
            void* p = std::realloc(data, c);
            if (!p) throw std::bad_alloc();
            data = static_cast<char*>(p);
        }
        cap = c;
    }

    // Only when fits(n + 1, bytes + s.size()).
    void insertAt(int k, QByteArrayView s) {
        const auto len = uint32_t(s.size());
        if (bytes + len > cap) {
            // Grow by an eighth: the slack stays small, the copies amortized.
            const uint32_t need = bytes + len;
            setCapacity((need + need / 8 + 31) & ~31u);
        }
        const uint32_t at = k < n ? start[k] : bytes;
        if (bytes > at) std::memmove(data + at + len, data + at, bytes - at);
        if (len) std::memcpy(data + at, s.data(), len);
        for (int j = n; j > k; --j) start[j] = uint16_t(start[j - 1] + len);
        start[k] = uint16_t(at);
        ++n;
        bytes += len;
        // n was below 64, so the top bit is free for the shift.
        const uint64_t below = (uint64_t(1) << k) - 1;
        sel = (sel & below) | ((sel & ~below) << 1);
    }

    // Merges sorted texts in, each after equal items already here and in the order given; only when
    // fits(n + m, bytes + added), added being their total length. Items before the first new one stay put.
    void mergeIn(const QByteArrayView* s, int m, uint32_t added) {
        if (m == 1) {
            insertAt(upperBound(s[0]), s[0]);
            return;
        }
        const uint32_t need = bytes + added;
        if (need > cap) setCapacity((need + need / 8 + 31) & ~31u);
        // From the back, a new item at a time: it is found among the old items by a binary search, and the
        // old items after it move up as one block. A leaf of a large list takes two or three items a lot, so
        // this costs a few searches and moves where a merge compared and moved every item. What is written
        // lands at or after where the items still to place end, so nothing is overwritten before it has
        // moved; the offsets go up, each read before it is written.
        uint64_t movedSel = 0;
        int k = n;  // old items [0, k) not placed yet
        uint32_t at = need;
        for (int i = m - 1; i >= 0; --i) {
            const int p = upperBound(s[i], k);
            if (p < k) {
                const uint32_t from = start[p], to = k < n ? start[k] : bytes;
                at -= to - from;
                std::memmove(data + at, data + from, to - from);
                const uint32_t shift = at - from;
                for (int j = k - 1; j >= p; --j) start[j + i + 1] = uint16_t(start[j] + shift);
                const uint64_t run = k - p >= 64 ? ~uint64_t(0) : (uint64_t(1) << (k - p)) - 1;
                movedSel |= ((sel >> p) & run) << (p + i + 1);
                k = p;
            }
            at -= uint32_t(s[i].size());
            if (!s[i].isEmpty()) std::memcpy(data + at, s[i].data(), size_t(s[i].size()));
            start[k + i] = uint16_t(at);
        }
        const uint64_t kept = k >= 64 ? ~uint64_t(0) : (uint64_t(1) << k) - 1;
        sel = (sel & kept) | movedSel;
        n = uint16_t(n + m);
        bytes = need;
    }

    void eraseAt(int k) {
        const uint32_t b = start[k], e = end(k), len = e - b;
        // A leaf of empty items has no text buffer at all, and memmove must not see its null pointer.
        if (bytes > e) std::memmove(data + b, data + e, bytes - e);
        for (int j = k; j + 1 < n; ++j) start[j] = uint16_t(start[j + 1] - len);
        --n;
        bytes -= len;
        const uint64_t below = (uint64_t(1) << k) - 1;
        const uint64_t above = k + 1 < 64 ? (sel >> (k + 1)) << k : 0;
        sel = (sel & below) | above;
        // Give memory back after many removals.
        if (cap > 256 && bytes < cap / 2) setCapacity((bytes + bytes / 8 + 31) & ~31u);
    }
};

struct Inner : Node {
    int n = 0;
    // Key j (j >= 1) is a bound between the children: every item under children before j is <= key j and
    // every item under child j and after is >= key j. Key 0 is empty and unused.
    // The keys come first, so the search starts from the node's first cache line.
    std::string keyData;
    uint32_t keyStart[InnerKids + 5];
    // Room for a few children over the limit while a replaced child's pieces wait for this node to split.
    qsizetype count[InnerKids + 4];
    Node* kid[InnerKids + 4];
    qsizetype sel[InnerKids + 4];

    void prefetch() const {
        const char* keys = keyData.data();
        for (size_t at = 0; at < keyData.size(); at += 64) __builtin_prefetch(keys + at);
        for (size_t at = 64; at < sizeof keyStart + sizeof count; at += 64)
            __builtin_prefetch(reinterpret_cast<const char*>(keyStart) + at);
    }

    QByteArrayView key(int j) const {
        return {keyData.data() + keyStart[j], qsizetype(keyStart[j + 1] - keyStart[j])};
    }

    // The last child whose key is <= s: inserting there puts s after all equal items.
    // from: a child known to come no later, to narrow the search.
    int kidFor(QByteArrayView s, int from = 0) const {
        int lo = std::max(1, from + 1), hi = n;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (compareTexts(s, key(mid)) < 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo - 1;
    }

    bool underfull() const { return n < InnerKids / 4; }
};

// A node made while restructuring, with what its parent must know of it. first bounds it from below.
struct Piece {
    Node* node;
    qsizetype count;
    qsizetype sel;
    std::string first;
};

// One item of a leaf being repacked.
struct Ref {
    const char* p;
    uint32_t len;
    bool sel;
};

// One child of an inner node being repacked.
struct Entry {
    Node* kid;
    qsizetype count;
    qsizetype sel;
    QByteArrayView key;
};

Piece leafFrom(const Ref* r, int n) {
    auto* leaf = new Leaf;
    uint32_t total = 0;
    for (int k = 0; k < n; ++k) total += r[k].len;
    leaf->setCapacity(total);
    uint32_t at = 0;
    for (int k = 0; k < n; ++k) {
        leaf->start[k] = uint16_t(at);
        if (r[k].len) std::memcpy(leaf->data + at, r[k].p, r[k].len);
        at += r[k].len;
        if (r[k].sel) leaf->sel |= uint64_t(1) << k;
    }
    leaf->n = uint16_t(n);
    leaf->bytes = total;
    return {leaf, n, leaf->selectedCount(), n ? std::string(r[0].p, r[0].len) : std::string()};
}

void addRefs(std::vector<Ref>& out, const Leaf* leaf) {
    for (int k = 0; k < leaf->n; ++k) {
        const QByteArrayView s = leaf->item(k);
        out.push_back({s.data(), uint32_t(s.size()), leaf->selected(k)});
    }
}

// Cuts a run of items into leaves: one if it fits, else at the preferred cut if given and possible, else two
// of similar load, else (an oversized item in the middle) as many full leaves as needed.
std::vector<Piece> packLeaves(const Ref* r, int n, int preferredCut = -1) {
    std::vector<qsizetype> pre(n + 1, 0);
    for (int k = 0; k < n; ++k) pre[k + 1] = pre[k] + r[k].len;
    std::vector<Piece> out;
    if (Leaf::fits(n, pre[n])) {
        out.push_back(leafFrom(r, n));
        return out;
    }
    if (preferredCut > 0 && preferredCut < n && Leaf::fits(preferredCut, pre[preferredCut]) &&
        Leaf::fits(n - preferredCut, pre[n] - pre[preferredCut])) {
        out.push_back(leafFrom(r, preferredCut));
        out.push_back(leafFrom(r + preferredCut, n - preferredCut));
        return out;
    }
    // Load counts an item slot as much as its share of the text room.
    const auto load = [](qsizetype items, qsizetype textBytes) {
        return std::max(items * qsizetype(LeafBytes / LeafItems), textBytes);
    };
    int best = -1;
    qsizetype bestLoad = 0;
    for (int c = 1; c < n; ++c) {
        if (!Leaf::fits(c, pre[c]) || !Leaf::fits(n - c, pre[n] - pre[c])) continue;
        const qsizetype l = std::max(load(c, pre[c]), load(n - c, pre[n] - pre[c]));
        if (best < 0 || l < bestLoad) {
            best = c;
            bestLoad = l;
        }
    }
    if (best > 0) {
        out.push_back(leafFrom(r, best));
        out.push_back(leafFrom(r + best, n - best));
        return out;
    }
    for (int from = 0; from < n;) {
        int to = from + 1;
        while (to < n && Leaf::fits(to + 1 - from, pre[to + 1] - pre[from])) ++to;
        out.push_back(leafFrom(r + from, to - from));
        from = to;
    }
    return out;
}

Piece innerFrom(const Entry* e, int n) {
    auto* in = new Inner;
    in->n = n;
    qsizetype count = 0, sel = 0;
    qsizetype keyBytes = 0;
    for (int j = 1; j < n; ++j) keyBytes += e[j].key.size();
    in->keyData.reserve(keyBytes);
    in->keyStart[0] = 0;
    in->keyStart[1] = 0;
    for (int j = 0; j < n; ++j) {
        in->kid[j] = e[j].kid;
        in->count[j] = e[j].count;
        in->sel[j] = e[j].sel;
        count += e[j].count;
        sel += e[j].sel;
        if (j > 0) {
            in->keyData.append(e[j].key.data(), e[j].key.size());
            in->keyStart[j + 1] = uint32_t(in->keyData.size());
        }
    }
    return {in, count, sel, std::string(e[0].key.data(), e[0].key.size())};
}

void addEntries(std::vector<Entry>& out, const Inner* in, QByteArrayView firstKey) {
    for (int j = 0; j < in->n; ++j)
        out.push_back({in->kid[j], in->count[j], in->sel[j], j ? in->key(j) : firstKey});
}

// One node if the children fit, else two halves; the first key of each goes up to the parent.
std::vector<Piece> packInner(const std::vector<Entry>& e) {
    const int n = int(e.size());
    std::vector<Piece> out;
    if (n <= InnerKids) {
        out.push_back(innerFrom(e.data(), n));
    } else {
        out.push_back(innerFrom(e.data(), n / 2));
        out.push_back(innerFrom(e.data() + n / 2, n - n / 2));
    }
    return out;
}

// Makes the entries the node's children, in place; at most InnerKids + 4 of them. The keys may point into
// the node's own keys.
void setKids(Inner* in, const std::vector<Entry>& e) {
    std::string keys;
    keys.reserve(in->keyData.size() + 64);
    uint32_t starts[InnerKids + 5];
    starts[0] = starts[1] = 0;
    for (size_t j = 1; j < e.size(); ++j) {
        keys.append(e[j].key.data(), e[j].key.size());
        starts[j + 1] = uint32_t(keys.size());
    }
    in->n = int(e.size());
    for (int j = 0; j < in->n; ++j) {
        in->kid[j] = e[j].kid;
        in->count[j] = e[j].count;
        in->sel[j] = e[j].sel;
    }
    std::copy(starts, starts + in->n + 1, in->keyStart);
    in->keyData.swap(keys);
}

// Replaces children a .. a + m - 1 of in by the pieces. Key a stays: it still bounds the first piece.
void replaceKids(Inner* in, int a, int m, std::vector<Piece>& pieces) {
    std::vector<Entry> e;
    e.reserve(in->n - m + pieces.size());
    for (int j = 0; j < a; ++j) e.push_back({in->kid[j], in->count[j], in->sel[j], in->key(j)});
    for (size_t p = 0; p < pieces.size(); ++p) {
        const QByteArrayView key = p ? QByteArrayView(pieces[p].first) : in->key(a);
        e.push_back({pieces[p].node, pieces[p].count, pieces[p].sel, key});
    }
    for (int j = a + m; j < in->n; ++j) e.push_back({in->kid[j], in->count[j], in->sel[j], in->key(j)});
    setKids(in, e);
}

// Inner nodes over the entries in even groups of at most BulkKids, so none is left short.
std::vector<Piece> groupEntries(const std::vector<Entry>& e) {
    const size_t groups = (e.size() + BulkKids - 1) / BulkKids;
    std::vector<Piece> up;
    up.reserve(groups);
    size_t from = 0;
    for (size_t g = 0; g < groups; ++g) {
        const size_t to = e.size() * (g + 1) / groups;
        up.push_back(innerFrom(e.data() + from, int(to - from)));
        from = to;
    }
    return up;
}

std::vector<Piece> groupPieces(const std::vector<Piece>& level) {
    std::vector<Entry> e;
    e.reserve(level.size());
    for (const Piece& p : level) e.push_back({p.node, p.count, p.sel, p.first});
    return groupEntries(e);
}

void destroy(Node* node, int level) {
    if (!node) return;
    if (level == 0) {
        delete static_cast<Leaf*>(node);
        return;
    }
    auto* in = static_cast<Inner*>(node);
    for (int j = 0; j < in->n; ++j) destroy(in->kid[j], level - 1);
    delete in;
}

// Deletes the inner nodes and hands over the leaves in order.
void detach(Node* node, int level, std::vector<Leaf*>& leaves) {
    if (!node) return;
    if (level == 0) {
        leaves.push_back(static_cast<Leaf*>(node));
        return;
    }
    auto* in = static_cast<Inner*>(node);
    for (int j = 0; j < in->n; ++j) detach(in->kid[j], level - 1, leaves);
    delete in;
}

// Fills leaves from items given in order, then stacks inner levels on them.
class Builder {
public:
    Builder() = default;
    // Room for what a leaf of at most this much holds, made once rather than grown item by item.
    Builder(qsizetype items, qsizetype bytes) {
        m_refs.reserve(size_t(std::min<qsizetype>(items, BulkItems)));
        m_text.reserve(size_t(std::min<qsizetype>(bytes, BulkBytes)));
    }

    void add(QByteArrayView s, bool selected) {
        const auto len = uint32_t(s.size());
        if (m_n > 0 && (m_n == BulkItems || m_text.size() + len > BulkBytes)) flush();
        m_refs.push_back({nullptr, len, selected});
        m_text.append(s.data(), s.size());
        ++m_n;
    }

    // The leaves made so far, in order; a short last leaf shares with the one before it.
    std::vector<Piece> takeLeaves() {
        flush();
        if (m_pieces.size() >= 2) {
            auto* last = static_cast<Leaf*>(m_pieces.back().node);
            if (last->underfull()) {
                auto* before = static_cast<Leaf*>(m_pieces[m_pieces.size() - 2].node);
                std::vector<Ref> refs;
                addRefs(refs, before);
                addRefs(refs, last);
                std::vector<Piece> repacked = packLeaves(refs.data(), int(refs.size()));
                delete before;
                delete last;
                m_pieces.resize(m_pieces.size() - 2);
                for (Piece& p : repacked) m_pieces.push_back(std::move(p));
            }
        }
        return std::move(m_pieces);
    }

    // Sets root, height and the totals.
    void finish(Node*& root, int& height, qsizetype& count, qsizetype& selected) {
        std::vector<Piece> level = takeLeaves();
        m_pieces.clear();
        count = selected = 0;
        for (const Piece& p : level) {
            count += p.count;
            selected += p.sel;
        }
        height = 0;
        while (level.size() > 1) {
            level = groupPieces(level);
            ++height;
        }
        root = level.empty() ? nullptr : level[0].node;
    }

private:
    void flush() {
        if (m_n == 0) return;
        const char* p = m_text.data();
        for (Ref& r : m_refs) {
            r.p = p;
            p += r.len;
        }
        m_pieces.push_back(leafFrom(m_refs.data(), m_n));
        m_refs.clear();
        m_text.clear();
        m_n = 0;
    }

    std::vector<Ref> m_refs;
    std::string m_text;
    int m_n = 0;
    std::vector<Piece> m_pieces;
};

struct Step {
    Inner* node;
    int kid;
};

struct Core {
    Node* root = nullptr;
    int height = 0;  // levels of inner nodes above the leaves
    qsizetype total = 0;
    qsizetype selected = 0;

    Core() = default;
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;
    ~Core() { destroy(root, height); }

    void reset() {
        destroy(root, height);
        root = nullptr;
        height = 0;
        total = selected = 0;
    }

    // The leaf holding item i; i becomes the index within it.
    Leaf* find(qsizetype& i, Step* path) const {
        Node* node = root;
        for (int d = 0; d < height; ++d) {
            auto* in = static_cast<Inner*>(node);
            int j = 0;
            while (j + 1 < in->n && i >= in->count[j]) i -= in->count[j++];
            if (path) path[d] = {in, j};
            node = in->kid[j];
        }
        return static_cast<Leaf*>(node);
    }

    qsizetype insert(QByteArrayView s) {
        if (!root) root = new Leaf;
        Step path[MaxHeight];
        Node* node = root;
        qsizetype index = 0;
        bool leftmost = true, rightmost = true;
        for (int d = 0; d < height; ++d) {
            auto* in = static_cast<Inner*>(node);
            in->prefetch();
            const int j = in->kidFor(s);
            leftmost = leftmost && j == 0;
            rightmost = rightmost && j == in->n - 1;
            for (int b = 0; b < j; ++b) index += in->count[b];
            ++in->count[j];
            path[d] = {in, j};
            node = in->kid[j];
        }
        auto* leaf = static_cast<Leaf*>(node);
        leaf->prefetch();
        const int k = leaf->upperBound(s);
        index += k;
        ++total;
        if (Leaf::fits(leaf->n + 1, leaf->bytes + s.size())) {
            leaf->insertAt(k, s);
            return index;
        }
        std::vector<Ref> refs;
        refs.reserve(leaf->n + 1);
        addRefs(refs, leaf);
        refs.insert(refs.begin() + k, Ref{s.data(), uint32_t(s.size()), false});
        // Texts arriving in order would leave half-full leaves behind; keep the old leaf full instead.
        int cut = -1;
        if (rightmost && k == leaf->n) cut = k;
        if (leftmost && k == 0) cut = 1;
        std::vector<Piece> pieces = packLeaves(refs.data(), int(refs.size()), cut);
        delete leaf;
        for (int d = height - 1; d >= 0; --d) {
            Inner* in = path[d].node;
            replaceKids(in, path[d].kid, 1, pieces);
            if (in->n <= InnerKids) return index;
            std::vector<Entry> e;
            addEntries(e, in, {});
            pieces = packInner(e);
            delete in;
        }
        // The root split: a new root above the pieces.
        std::vector<Entry> e;
        for (size_t p = 0; p < pieces.size(); ++p)
            e.push_back({pieces[p].node, pieces[p].count, pieces[p].sel, QByteArrayView(pieces[p].first)});
        root = innerFrom(e.data(), int(e.size())).node;
        ++height;
        return index;
    }

    // Adds sorted texts, equal ones in the order given, each after equal items already here: what one
    // insert after another would give, in one pass down the tree that rewrites each leaf it reaches once.
    void merge(const QByteArrayView* s, qsizetype m) {
        if (m == 0) return;
        if (!root) root = new Leaf;
        std::vector<Piece> pieces;
        const bool replaced = mergeInto(root, height, s, m, pieces);
        total += m;
        if (!replaced) return;
        while (pieces.size() > 1) {
            pieces = groupPieces(pieces);
            ++height;
        }
        root = pieces[0].node;
    }

    // Merges s into the subtree. False when the node took them in place; true when it is gone and the
    // pieces stand in for it, in order.
    static bool mergeInto(Node* node, int level, const QByteArrayView* s, qsizetype m,
                          std::vector<Piece>& out) {
        if (level == 0) {
            auto* leaf = static_cast<Leaf*>(node);
            qsizetype added = 0;
            for (qsizetype i = 0; i < m; ++i) added += s[i].size();
            if (Leaf::fits(leaf->n + m, leaf->bytes + added)) {
                leaf->prefetch();
                leaf->mergeIn(s, int(m), uint32_t(added));
                return false;
            }
            Builder b(leaf->n + m, leaf->bytes + added);
            int k = 0;
            for (qsizetype i = 0; i < m; ++i) {
                for (; k < leaf->n && compareTexts(leaf->item(k), s[i]) <= 0; ++k)
                    b.add(leaf->item(k), leaf->selected(k));
                b.add(s[i], false);
            }
            for (; k < leaf->n; ++k) b.add(leaf->item(k), leaf->selected(k));
            out = b.takeLeaves();
            delete leaf;
            return true;
        }
        auto* in = static_cast<Inner*>(node);
        in->prefetch();
        // Children that split, with what stands in for them.
        std::vector<std::pair<int, std::vector<Piece>>> split;
        int j = 0;
        for (qsizetype from = 0; from < m;) {
            j = in->kidFor(s[from], j);
            // The texts for child j end at the first one not below the next child's key: found by
            // galloping, as most runs are short deep down and long near the root.
            qsizetype to = m;
            if (j + 1 < in->n) {
                const QByteArrayView next = in->key(j + 1);
                qsizetype below = from, step = 1;
                qsizetype probe = from + 1;
                while (probe < m && compareTexts(s[probe], next) < 0) {
                    below = probe;
                    step *= 2;
                    probe = below + step;
                }
                qsizetype lo = below + 1, hi = std::min(probe, m);
                while (lo < hi) {
                    const qsizetype mid = (lo + hi) / 2;
                    if (compareTexts(s[mid], next) < 0)
                        lo = mid + 1;
                    else
                        hi = mid;
                }
                to = lo;
            }
            std::vector<Piece> pieces;
            if (mergeInto(in->kid[j], level - 1, s + from, to - from, pieces)) {
                split.emplace_back(j, std::move(pieces));
            } else {
                in->count[j] += to - from;
            }
            from = to;
        }
        if (split.empty()) return false;
        std::vector<Entry> e;
        e.reserve(size_t(in->n) + split.size() * 2);
        size_t next = 0;
        for (int c = 0; c < in->n; ++c) {
            if (next < split.size() && split[next].first == c) {
                const std::vector<Piece>& pieces = split[next++].second;
                for (size_t p = 0; p < pieces.size(); ++p) {
                    // The child's key still bounds its first piece.
                    const QByteArrayView key = p ? QByteArrayView(pieces[p].first) : in->key(c);
                    e.push_back({pieces[p].node, pieces[p].count, pieces[p].sel, key});
                }
            } else {
                e.push_back({in->kid[c], in->count[c], in->sel[c], in->key(c)});
            }
        }
        if (e.size() <= size_t(InnerKids)) {
            setKids(in, e);
            return false;
        }
        e[0].key = {};
        out = groupEntries(e);
        // The first group's key is the one this node had in its parent; the parent keeps that itself.
        delete in;
        return true;
    }

    void removeAt(qsizetype i) {
        Step path[MaxHeight];
        Leaf* leaf = find(i, path);
        const bool wasSelected = leaf->selected(int(i));
        leaf->eraseAt(int(i));
        for (int d = 0; d < height; ++d) {
            --path[d].node->count[path[d].kid];
            if (wasSelected) --path[d].node->sel[path[d].kid];
        }
        --total;
        if (wasSelected) --selected;
        if (total == 0) {
            reset();
            return;
        }
        bool small = leaf->underfull();
        for (int d = height - 1; d >= 0 && small; --d) {
            Inner* in = path[d].node;
            // The child and its right neighbour, or its left one for the last child.
            const int a = path[d].kid + 1 < in->n ? path[d].kid : path[d].kid - 1;
            std::vector<Piece> pieces;
            if (d == height - 1) {
                auto* left = static_cast<Leaf*>(in->kid[a]);
                auto* right = static_cast<Leaf*>(in->kid[a + 1]);
                std::vector<Ref> refs;
                refs.reserve(left->n + right->n);
                addRefs(refs, left);
                addRefs(refs, right);
                pieces = packLeaves(refs.data(), int(refs.size()));
                delete left;
                delete right;
            } else {
                auto* left = static_cast<Inner*>(in->kid[a]);
                auto* right = static_cast<Inner*>(in->kid[a + 1]);
                std::vector<Entry> e;
                addEntries(e, left, {});
                addEntries(e, right, in->key(a + 1));
                pieces = packInner(e);
                delete left;
                delete right;
            }
            replaceKids(in, a, 2, pieces);
            small = in->underfull();
        }
        while (height > 0 && static_cast<Inner*>(root)->n == 1) {
            auto* old = static_cast<Inner*>(root);
            root = old->kid[0];
            delete old;
            --height;
        }
    }

    void setSelected(qsizetype i, bool on) {
        Step path[MaxHeight];
        Leaf* leaf = find(i, path);
        if (leaf->selected(int(i)) == on) return;
        const qsizetype delta = on ? 1 : -1;
        leaf->sel ^= uint64_t(1) << i;
        for (int d = 0; d < height; ++d) path[d].node->sel[path[d].kid] += delta;
        selected += delta;
    }

    static void selectAll(Node* node, int level, bool on) {
        if (level == 0) {
            auto* leaf = static_cast<Leaf*>(node);
            leaf->sel = on ? (leaf->n == 64 ? ~uint64_t(0) : (uint64_t(1) << leaf->n) - 1) : 0;
            return;
        }
        auto* in = static_cast<Inner*>(node);
        for (int j = 0; j < in->n; ++j) {
            if (in->sel[j] == (on ? in->count[j] : 0)) continue;
            selectAll(in->kid[j], level - 1, on);
            in->sel[j] = on ? in->count[j] : 0;
        }
    }

    template <typename F>
    static void eachItem(const Node* node, int level, F&& f) {
        if (level == 0) {
            const auto* leaf = static_cast<const Leaf*>(node);
            for (int k = 0; k < leaf->n; ++k) f(leaf->item(k), leaf->selected(k));
            return;
        }
        const auto* in = static_cast<const Inner*>(node);
        for (int j = 0; j < in->n; ++j) eachItem(in->kid[j], level - 1, f);
    }

    template <typename F>
    static void eachSelected(const Node* node, int level, F&& f) {
        if (level == 0) {
            const auto* leaf = static_cast<const Leaf*>(node);
            for (uint64_t bits = leaf->sel; bits; bits &= bits - 1) f(leaf->item(std::countr_zero(bits)));
            return;
        }
        const auto* in = static_cast<const Inner*>(node);
        for (int j = 0; j < in->n; ++j)
            if (in->sel[j]) eachSelected(in->kid[j], level - 1, f);
    }

    // Calls run(first, last) for stretches of selected items, adjacent ones possibly split.
    template <typename F>
    static void selectedStretches(const Node* node, int level, qsizetype offset, F&& run) {
        if (level == 0) {
            const auto* leaf = static_cast<const Leaf*>(node);
            uint64_t bits = leaf->sel;
            while (bits) {
                const int from = std::countr_zero(bits);
                const int len = std::countr_one(bits >> from);
                run(offset + from, offset + from + len - 1);
                if (from + len >= 64) break;
                bits &= ~uint64_t(0) << (from + len);
            }
            return;
        }
        const auto* in = static_cast<const Inner*>(node);
        for (int j = 0; j < in->n; ++j) {
            if (in->sel[j] == in->count[j])
                run(offset, offset + in->count[j] - 1);
            else if (in->sel[j])
                selectedStretches(in->kid[j], level - 1, offset, run);
            offset += in->count[j];
        }
    }

    std::vector<Leaf*> takeLeaves() {
        std::vector<Leaf*> leaves;
        detach(root, height, leaves);
        root = nullptr;
        height = 0;
        total = selected = 0;
        return leaves;
    }
};

// Walks the items of detached leaves in order, freeing each leaf once passed.
class LeafCursor {
public:
    explicit LeafCursor(std::vector<Leaf*> leaves) : m_leaves(std::move(leaves)) { skipEmpty(); }
    ~LeafCursor() {
        for (size_t l = m_leaf; l < m_leaves.size(); ++l) delete m_leaves[l];
    }
    LeafCursor(const LeafCursor&) = delete;
    LeafCursor& operator=(const LeafCursor&) = delete;

    bool atEnd() const { return m_leaf == m_leaves.size(); }
    QByteArrayView item() const { return m_leaves[m_leaf]->item(m_k); }
    bool selected() const { return m_leaves[m_leaf]->selected(m_k); }
    void next() {
        ++m_k;
        skipEmpty();
    }

private:
    void skipEmpty() {
        while (m_leaf < m_leaves.size() && m_k >= m_leaves[m_leaf]->n) {
            delete m_leaves[m_leaf++];
            m_k = 0;
        }
    }

    std::vector<Leaf*> m_leaves;
    size_t m_leaf = 0;
    int m_k = 0;
};

// Linear rebuilds beat item-by-item work once the other side is a few percent of this one.
bool worthRebuilding(qsizetype part, qsizetype whole) { return part * 32 >= whole; }

}  // namespace

struct SortedStrings::Tree : Core {};

SortedStrings::SortedStrings() : m_tree(std::make_unique<Tree>()) {}
SortedStrings::~SortedStrings() = default;
SortedStrings::SortedStrings(SortedStrings&&) noexcept = default;
SortedStrings& SortedStrings::operator=(SortedStrings&&) noexcept = default;

qsizetype SortedStrings::count() const { return m_tree ? m_tree->total : 0; }

QString SortedStrings::at(qsizetype i) const {
    if (i < 0 || i >= count()) return {};
    const Leaf* leaf = m_tree->find(i, nullptr);
    return utf8ToText(leaf->item(int(i)));
}

QByteArray SortedStrings::utf8At(qsizetype i) const {
    if (i < 0 || i >= count()) return {};
    const Leaf* leaf = m_tree->find(i, nullptr);
    return leaf->item(int(i)).toByteArray();
}

qsizetype SortedStrings::insert(const QString& text) { return insertUtf8(text.toUtf8()); }

qsizetype SortedStrings::insertUtf8(QByteArrayView utf8) {
    // A moved-from list is still usable.
    if (!m_tree) m_tree = std::make_unique<Tree>();
    return m_tree->insert(utf8);
}

void SortedStrings::insertAll(SortedStrings&& other) {
    if (&other == this || other.isEmpty()) return;
    if (isEmpty()) {
        std::swap(m_tree, other.m_tree);
        setAllSelected(false);
        other.clear();
        return;
    }
    if (!worthRebuilding(other.count(), count())) {
        other.forEach([this](QByteArrayView s) { m_tree->insert(s); });
        other.clear();
        return;
    }
    LeafCursor mine(m_tree->takeLeaves());
    LeafCursor theirs(other.m_tree->takeLeaves());
    Builder b;
    // On equal texts ours go first: new items go after equal old ones.
    while (!mine.atEnd() && !theirs.atEnd()) {
        if (compareTexts(mine.item(), theirs.item()) <= 0) {
            b.add(mine.item(), mine.selected());
            mine.next();
        } else {
            b.add(theirs.item(), false);
            theirs.next();
        }
    }
    for (; !mine.atEnd(); mine.next()) b.add(mine.item(), mine.selected());
    for (; !theirs.atEnd(); theirs.next()) b.add(theirs.item(), false);
    Core& t = *m_tree;
    b.finish(t.root, t.height, t.total, t.selected);
}

void SortedStrings::insertSorted(std::span<const QByteArrayView> sorted) {
    if (sorted.empty()) return;
    if (!m_tree) m_tree = std::make_unique<Tree>();
    // Merging rewrites only the leaves the texts go to, in place; a rebuild copies every leaf, which pays
    // only when there are more texts than items.
    if (qsizetype(sorted.size()) < count()) {
        m_tree->merge(sorted.data(), qsizetype(sorted.size()));
        return;
    }
    // More than the list holds: one linear rebuild, as insertAll does.
    LeafCursor mine(m_tree->takeLeaves());
    Builder b;
    for (const QByteArrayView s : sorted) {
        for (; !mine.atEnd() && compareTexts(mine.item(), s) <= 0; mine.next())
            b.add(mine.item(), mine.selected());
        b.add(s, false);
    }
    for (; !mine.atEnd(); mine.next()) b.add(mine.item(), mine.selected());
    Core& t = *m_tree;
    b.finish(t.root, t.height, t.total, t.selected);
}

void SortedStrings::removeAt(qsizetype i) {
    if (i < 0 || i >= count()) return;
    m_tree->removeAt(i);
}

void SortedStrings::clear() {
    if (m_tree) m_tree->reset();
}

bool SortedStrings::isSelected(qsizetype i) const {
    if (i < 0 || i >= count()) return false;
    const Leaf* leaf = m_tree->find(i, nullptr);
    return leaf->selected(int(i));
}

void SortedStrings::setSelected(qsizetype i, bool on) {
    if (i < 0 || i >= count()) return;
    m_tree->setSelected(i, on);
}

void SortedStrings::setAllSelected(bool on) {
    if (isEmpty() || m_tree->selected == (on ? m_tree->total : 0)) return;
    Core::selectAll(m_tree->root, m_tree->height, on);
    m_tree->selected = on ? m_tree->total : 0;
}

qsizetype SortedStrings::selectedCount() const { return m_tree ? m_tree->selected : 0; }

void SortedStrings::forEachSelectedRun(const std::function<void(qsizetype first, qsizetype last)>& f) const {
    if (selectedCount() == 0) return;
    // Stretches from neighbouring leaves or subtrees join into one run before it is reported.
    qsizetype first = -1, last = -1;
    Core::selectedStretches(m_tree->root, m_tree->height, 0, [&](qsizetype a, qsizetype b) {
        if (first >= 0 && a == last + 1) {
            last = b;
            return;
        }
        if (first >= 0) f(first, last);
        first = a;
        last = b;
    });
    if (first >= 0) f(first, last);
}

SortedStrings SortedStrings::takeSelected() {
    SortedStrings taken;
    if (selectedCount() == 0) return taken;
    Core& t = *m_tree;
    Builder out;
    if (!worthRebuilding(t.selected, t.total)) {
        Core::eachSelected(t.root, t.height, [&](QByteArrayView s) { out.add(s, false); });
        std::vector<std::pair<qsizetype, qsizetype>> runs;
        forEachSelectedRun([&](qsizetype a, qsizetype b) { runs.emplace_back(a, b); });
        // From the back, so the indices of runs still to go stay put.
        for (auto r = runs.rbegin(); r != runs.rend(); ++r)
            for (qsizetype i = r->second; i >= r->first; --i) t.removeAt(i);
    } else {
        Builder keep;
        for (LeafCursor c(t.takeLeaves()); !c.atEnd(); c.next()) {
            if (c.selected())
                out.add(c.item(), false);
            else
                keep.add(c.item(), false);
        }
        keep.finish(t.root, t.height, t.total, t.selected);
    }
    Core& u = *taken.m_tree;
    out.finish(u.root, u.height, u.total, u.selected);
    return taken;
}

void SortedStrings::forEach(const std::function<void(QByteArrayView utf8)>& f) const {
    if (isEmpty()) return;
    Core::eachItem(m_tree->root, m_tree->height, [&f](QByteArrayView s, bool) { f(s); });
}

int SortedStrings::compare(QByteArrayView a, QByteArrayView b) { return compareTexts(a, b); }
