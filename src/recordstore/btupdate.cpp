// B-tree insertion and deletion on one index. Items are numbered from 1 as in
// the page form; position 0 stands for "before item 1" (the LeftPage).
//
// The page buffers of the cache are fetched by number again after any call
// that may read other pages, since a buffer can be reused for another page.
#include "recordstore/btupdate.h"

#include "recordstore/btsearch.h"
#include "recordstore/journal.h"
#include "recordstore/pagecache.h"
#include "recordstore/slots.h"

#include <algorithm>
#include <array>

namespace isam {

namespace {

bool Damaged() {
    SetError(ErrDamagedIndex);
    return false;
}

class KeyUpdate {
public:
    KeyUpdate(TIsamFileBlock& b, int k, std::int32_t ref, const KeyStr& key)
        : b_(b), k_(k), desc_(b.Keys[static_cast<std::size_t>(k)]), ref_(ref), key_(key),
          n_(desc_.PageSize / 2), N_(desc_.PageSize) {}

    void Add();
    void Remove();

private:
    // Insertion
    bool Insert(std::int32_t p, int parentPos, std::int32_t parentPage, int depth);
    bool InsertItem(std::int32_t p, int r, int parentPos, std::int32_t parentPage);
    bool Redistribute(PageBuffer* pb, int r, int parentPos, std::int32_t parentPage, bool& moved);
    bool Split(PageBuffer* pb, int r);
    PageBuffer* AllocatePage();
    // Deletion
    bool Delete(std::int32_t p, int depth);
    bool DelPredecessor(std::int32_t q, int depth);
    bool Underflow(std::int32_t c, std::int32_t a, int s);
    bool CollapseRoot();
    // Both
    // Called before a page is changed: its search aid no longer holds, also
    // when the change stops half way.
    bool Journal(PageBuffer* pb) {
        InvalidatePrefixes(pb->Prefixes);
        return JournalPage(b_, *pb);
    }
    bool FinishInSaveMode();

    TIsamFileBlock& b_;
    int k_;
    TIsamKeyDesc& desc_;
    std::int32_t ref_;
    KeyStr key_;
    int n_;  // fewest items of a page other than the root
    int N_;  // most items of a page
    TIsamItem u_;      // the item carried upwards during insertion
    bool h_ = false;   // insertion: u_ must go into the level above; deletion: the page below underflows
    bool done_ = true;
    std::int32_t delPage_ = 0;  // the page and item DelPredecessor replaces
    int delPos_ = 0;
};

// --- Insertion -------------------------------------------------------------

void KeyUpdate::Add() {
    if (!MarkInUse(b_)) return;
    if (b_.SaveMode) BeginUpdate(b_);
    desc_.PositionValid = false;
    if (!Insert(desc_.Root, -1, 0, 1)) return;
    if (h_) {  // the root was split, or the tree was empty: a new root
        PageBuffer* rb = AllocatePage();
        if (rb == nullptr) return;
        rb->Page.ItemCount = 1;
        rb->Page.LeftPage = desc_.Root;
        rb->Page.Items[1] = u_;
        desc_.Root = rb->PageNr;
        desc_.HeaderDirty = true;
        MarkDirty(rb);
    }
    if (b_.SaveMode) {
        if (!JournalHeaderOnce(b_, k_, NoRelink)) return;
        if (!FlushJournal(b_)) return;
    }
    if (done_) {
        desc_.EntryCount += 1;
        desc_.HeaderDirty = true;
    }
    if (b_.SaveMode && !FinishInSaveMode()) return;
    IsamSucceeded = done_;
}

bool KeyUpdate::Insert(std::int32_t p, int parentPos, std::int32_t parentPage, int depth) {
    if (p == 0) {
        h_ = true;
        u_.DataRef = ref_;
        u_.PageRef = 0;
        u_.Key = key_;
        return true;
    }
    if (depth > MaxHeight) return Damaged();
    PageBuffer* pb = GetPage(b_, p, k_);
    if (pb == nullptr) return false;
    const PageSearch s = SearchPage(pb->Page, key_, ref_, desc_.AllowDuplicates);
    if (s.Found) {
        done_ = false;
        h_ = false;
        return true;
    }
    if (!Insert(ChildRef(pb->Page, s.R), s.R, p, depth + 1)) return false;
    return !h_ || InsertItem(p, s.R, parentPos, parentPage);
}

// Inserts u_ after item r of page p.
bool KeyUpdate::InsertItem(std::int32_t p, int r, int parentPos, std::int32_t parentPage) {
    PageBuffer* pb = GetPage(b_, p, k_);
    if (pb == nullptr || !Journal(pb)) return false;
    TIsamPage& page = pb->Page;
    if (page.ItemCount < N_) {
        std::copy_backward(page.Items + r + 1, page.Items + page.ItemCount + 1, page.Items + page.ItemCount + 2);
        page.Items[r + 1] = u_;
        page.ItemCount += 1;
        h_ = false;
    } else {
        bool moved = false;
        if (!Redistribute(pb, r, parentPos, parentPage, moved)) return false;
        if (moved) {
            h_ = false;
        } else if (!Split(pb, r)) {
            return false;
        }
    }
    MarkDirty(pb);
    return true;
}

// Passes items of the full page (with u_ after item r) to one neighbour:
// the right one when it exists, else the left one.
bool KeyUpdate::Redistribute(PageBuffer* pb, int r, int parentPos, std::int32_t parentPage, bool& moved) {
    moved = false;
    if (parentPos == -1) return true;  // the root has no neighbour
    PageBuffer* parentBuf = GetPage(b_, parentPage, k_);
    if (parentBuf == nullptr) return false;
    TIsamPage& parent = parentBuf->Page;
    if (parentPos > parent.ItemCount || ChildRef(parent, parentPos) != pb->PageNr) return Damaged();
    const bool siblingIsRight = parentPos < parent.ItemCount;
    const int sepIdx = siblingIsRight ? parentPos + 1 : parentPos;
    if (sepIdx < 1) return Damaged();
    const std::int32_t sibling = siblingIsRight ? parent.Items[sepIdx].PageRef : ChildRef(parent, parentPos - 1);
    if (sibling == pb->PageNr) return Damaged();
    PageBuffer* sb = GetPage(b_, sibling, k_);
    if (sb == nullptr) return false;
    if (sb->Page.ItemCount >= N_) return true;
    if (!Journal(parentBuf) || !Journal(sb)) return false;

    // The items of both pages, the new one and the separator, in key order.
    std::array<TIsamItem, 2 * MaxPageSize + 2> seq;
    int count = 0;
    auto appendFull = [&] {  // the full page with u_ after item r
        const TIsamPage& page = pb->Page;
        for (int i = 1; i <= r; ++i) seq[static_cast<std::size_t>(count++)] = page.Items[i];
        seq[static_cast<std::size_t>(count++)] = u_;
        for (int i = r + 1; i <= page.ItemCount; ++i) seq[static_cast<std::size_t>(count++)] = page.Items[i];
    };
    auto appendSibling = [&] {
        for (int i = 1; i <= sb->Page.ItemCount; ++i) seq[static_cast<std::size_t>(count++)] = sb->Page.Items[i];
    };
    PageBuffer* leftBuf = siblingIsRight ? pb : sb;
    PageBuffer* rightBuf = siblingIsRight ? sb : pb;
    if (siblingIsRight) appendFull(); else appendSibling();
    TIsamItem sep = parent.Items[sepIdx];
    sep.PageRef = rightBuf->Page.LeftPage;
    seq[static_cast<std::size_t>(count++)] = sep;
    if (siblingIsRight) appendSibling(); else appendFull();

    const int m = count - 1;  // items other than the new separator
    const int fullKeeps = (m + 1) / 2;
    const int leftCount = siblingIsRight ? fullKeeps : m - fullKeeps;
    TIsamPage& left = leftBuf->Page;
    TIsamPage& right = rightBuf->Page;
    std::copy_n(seq.begin(), leftCount, left.Items + 1);
    left.ItemCount = static_cast<std::uint16_t>(leftCount);
    TIsamItem newSep = seq[static_cast<std::size_t>(leftCount)];
    right.LeftPage = newSep.PageRef;
    newSep.PageRef = rightBuf->PageNr;
    std::copy(seq.begin() + leftCount + 1, seq.begin() + count, right.Items + 1);
    right.ItemCount = static_cast<std::uint16_t>(count - leftCount - 1);
    parent.Items[sepIdx] = newSep;
    MarkDirty(sb);
    MarkDirty(parentBuf);
    moved = true;
    return true;
}

// Splits the full page with u_ after item r into two halves; the middle item
// becomes u_ for the level above.
bool KeyUpdate::Split(PageBuffer* pb, int r) {
    PageBuffer* qb = AllocatePage();
    if (qb == nullptr) return false;
    TIsamPage& page = pb->Page;
    TIsamPage& q = qb->Page;
    const int half = N_ / 2;
    TIsamItem v;
    if (r > half) {
        const int rr = r - half;
        v = page.Items[half + 1];
        std::copy(page.Items + half + 2, page.Items + half + rr + 1, q.Items + 1);
        q.Items[rr] = u_;
        std::copy(page.Items + half + rr + 1, page.Items + N_ + 1, q.Items + rr + 1);
    } else if (r == half) {
        v = u_;
        std::copy(page.Items + half + 1, page.Items + N_ + 1, q.Items + 1);
    } else {
        v = page.Items[half];
        std::copy_backward(page.Items + r + 1, page.Items + half, page.Items + half + 1);
        page.Items[r + 1] = u_;
        std::copy(page.Items + half + 1, page.Items + N_ + 1, q.Items + 1);
    }
    page.ItemCount = static_cast<std::uint16_t>(half);
    q.ItemCount = static_cast<std::uint16_t>(half);
    q.LeftPage = v.PageRef;
    v.PageRef = qb->PageNr;
    u_ = v;
    MarkDirty(qb);
    return true;
}

PageBuffer* KeyUpdate::AllocatePage() {
    if (!JournalBeforeAllocation(b_, k_)) return nullptr;
    return NewPage(b_, k_);
}

// --- Deletion ----------------------------------------------------------------

void KeyUpdate::Remove() {
    if (!MarkInUse(b_)) return;
    if (b_.SaveMode) {
        BeginUpdate(b_);
        if (!JournalHeaderOnce(b_, k_, NoRelink)) return;
    }
    desc_.PositionValid = false;
    if (!Delete(desc_.Root, 1)) return;
    if (h_ && !CollapseRoot()) return;
    if (b_.SaveMode && !FlushJournal(b_)) return;
    if (done_) {
        desc_.EntryCount -= 1;
        desc_.HeaderDirty = true;
    }
    if (b_.SaveMode && !FinishInSaveMode()) return;
    IsamSucceeded = done_;
}

// A root left without items gives way to its only child.
bool KeyUpdate::CollapseRoot() {
    PageBuffer* rb = GetPage(b_, desc_.Root, k_);
    if (rb == nullptr) return false;
    if (rb->Page.ItemCount != 0) return true;
    if (!Journal(rb)) return false;
    desc_.Root = rb->Page.LeftPage;
    desc_.HeaderDirty = true;
    return ReleasePage(b_, rb);
}

bool KeyUpdate::Delete(std::int32_t p, int depth) {
    if (p == 0) {
        done_ = false;
        h_ = false;
        return true;
    }
    if (depth > MaxHeight) return Damaged();
    PageBuffer* pb = GetPage(b_, p, k_);
    if (pb == nullptr) return false;
    const PageSearch s = SearchPage(pb->Page, key_, ref_, desc_.AllowDuplicates);
    const std::int32_t c = ChildRef(pb->Page, s.R);
    if (!s.Found) {
        if (!Delete(c, depth + 1)) return false;
        return !h_ || Underflow(p, c, s.R);
    }
    if (c == 0) {  // a leaf: take the item out
        if (!Journal(pb)) return false;
        TIsamPage& page = pb->Page;
        std::copy(page.Items + s.M + 1, page.Items + page.ItemCount + 1, page.Items + s.M);
        page.ItemCount -= 1;
        h_ = page.ItemCount < n_;
        MarkDirty(pb);
        return true;
    }
    delPage_ = p;
    delPos_ = s.M;
    if (!DelPredecessor(c, depth + 1)) return false;
    return !h_ || Underflow(p, c, s.R);
}

// Replaces item delPos_ of page delPage_ by the greatest item of subtree q.
bool KeyUpdate::DelPredecessor(std::int32_t q, int depth) {
    if (depth > MaxHeight) return Damaged();
    PageBuffer* qb = GetPage(b_, q, k_);
    if (qb == nullptr) return false;
    if (qb->Page.ItemCount == 0) return Damaged();
    const std::int32_t c = qb->Page.Items[qb->Page.ItemCount].PageRef;
    if (c != 0) {
        if (!DelPredecessor(c, depth + 1)) return false;
        if (!h_) return true;
        qb = GetPage(b_, q, k_);
        if (qb == nullptr) return false;
        return Underflow(q, c, qb->Page.ItemCount);
    }
    PageBuffer* pb = GetPage(b_, delPage_, k_);
    if (pb == nullptr || !Journal(pb) || !Journal(qb)) return false;
    TIsamPage& page = pb->Page;
    TIsamPage& leaf = qb->Page;
    TIsamItem& last = leaf.Items[leaf.ItemCount];
    last.PageRef = page.Items[delPos_].PageRef;
    page.Items[delPos_] = last;
    leaf.ItemCount -= 1;
    h_ = leaf.ItemCount < n_;
    MarkDirty(pb);
    MarkDirty(qb);
    return true;
}

// Page a, child s of page c (s = 0: the LeftPage), has too few items: borrow
// from a neighbour or merge with it.
bool KeyUpdate::Underflow(std::int32_t c, std::int32_t a, int s) {
    PageBuffer* cb = GetPage(b_, c, k_);
    if (cb == nullptr) return false;
    PageBuffer* ab = GetPage(b_, a, k_);
    if (ab == nullptr) return false;
    TIsamPage& parent = cb->Page;
    TIsamPage& page = ab->Page;
    if (s > parent.ItemCount || ChildRef(parent, s) != a) return Damaged();
    const int ac = page.ItemCount;

    if (s < parent.ItemCount) {  // the right neighbour
        s += 1;
        const std::int32_t bNr = parent.Items[s].PageRef;
        PageBuffer* bb = GetPage(b_, bNr, k_);
        if (bb == nullptr) return false;
        if (!Journal(cb) || !Journal(ab) || !Journal(bb)) return false;
        TIsamPage& right = bb->Page;
        const int bc = right.ItemCount;
        const int k = (bc - n_ + 1) / 2;
        if (k > 0 ? ac + k > N_ : ac + 1 + bc > N_) return Damaged();
        page.Items[ac + 1] = parent.Items[s];
        page.Items[ac + 1].PageRef = right.LeftPage;
        if (k > 0) {  // borrow k items
            std::copy(right.Items + 1, right.Items + k, page.Items + ac + 2);
            parent.Items[s] = right.Items[k];
            parent.Items[s].PageRef = bNr;
            right.LeftPage = right.Items[k].PageRef;
            std::copy(right.Items + k + 1, right.Items + bc + 1, right.Items + 1);
            right.ItemCount = static_cast<std::uint16_t>(bc - k);
            page.ItemCount = static_cast<std::uint16_t>(ac + k);
            h_ = false;
            MarkDirty(bb);
        } else {  // merge the right page into this one
            std::copy(right.Items + 1, right.Items + bc + 1, page.Items + ac + 2);
            page.ItemCount = static_cast<std::uint16_t>(ac + 1 + bc);
            std::copy(parent.Items + s + 1, parent.Items + parent.ItemCount + 1, parent.Items + s);
            parent.ItemCount -= 1;
            if (!ReleasePage(b_, bb)) return false;
            h_ = parent.ItemCount < n_;
        }
        MarkDirty(ab);
    } else {  // the left neighbour
        if (s < 1) return Damaged();
        const std::int32_t bNr = ChildRef(parent, s - 1);
        PageBuffer* bb = GetPage(b_, bNr, k_);
        if (bb == nullptr) return false;
        if (!Journal(cb) || !Journal(ab) || !Journal(bb)) return false;
        TIsamPage& left = bb->Page;
        const int bc = left.ItemCount;
        const int k = (bc - n_ + 1) / 2;
        if (k > 0 ? ac + k > N_ : bc + 1 + ac > N_) return Damaged();
        if (k > 0) {  // borrow k items
            std::copy_backward(page.Items + 1, page.Items + ac + 1, page.Items + ac + k + 1);
            page.Items[k] = parent.Items[s];
            page.Items[k].PageRef = page.LeftPage;
            const int j = bc - k + 1;
            std::copy(left.Items + j + 1, left.Items + j + k, page.Items + 1);
            page.LeftPage = left.Items[j].PageRef;
            parent.Items[s] = left.Items[j];
            parent.Items[s].PageRef = a;
            left.ItemCount = static_cast<std::uint16_t>(j - 1);
            page.ItemCount = static_cast<std::uint16_t>(ac + k);
            h_ = false;
            MarkDirty(ab);
        } else {  // merge this page into the left one
            left.Items[bc + 1] = parent.Items[s];
            left.Items[bc + 1].PageRef = page.LeftPage;
            std::copy(page.Items + 1, page.Items + ac + 1, left.Items + bc + 2);
            left.ItemCount = static_cast<std::uint16_t>(bc + 1 + ac);
            parent.ItemCount -= 1;
            if (!ReleasePage(b_, ab)) return false;
            h_ = parent.ItemCount < n_;
        }
        MarkDirty(bb);
    }
    MarkDirty(cb);
    return true;
}

// --- End of an update in save mode --------------------------------------------

bool KeyUpdate::FinishInSaveMode() {
    return FlushBlock(b_, false) && WriteDirtyKeyHeaders(b_) && FlushFile(b_.IndexFile) != FlushResult::Failed;
}

}  // namespace

void AddKeyCore(TIsamFileBlock& b, int k, std::int32_t ref, const KeyStr& key) {
    KeyUpdate(b, k, ref, key).Add();
}

void DeleteKeyCore(TIsamFileBlock& b, int k, std::int32_t ref, const KeyStr& key) {
    KeyUpdate(b, k, ref, key).Remove();
}

}  // namespace isam
