// The sorted, selectable lines of a register window.
#include "ui/reglist.h"

#include <algorithm>

#include "text/textutil.h"

namespace registers {

// Case is ignored first and bytes only break ties, so "Konto" and "konto" sit together and always
// in one order: 'K' (0x4B) before 'k' (0x6B).
bool RegLineBefore(const std::string& a, const std::string& b) {
    const std::string ua = text::UpperStr(a);
    const std::string ub = text::UpperStr(b);
    if (ua != ub) return ua < ub;
    return a < b;
}

int RegList::add(const std::string& text, std::int32_t rec) {
    // upper_bound puts the new line after every line that compares equal, so equal texts keep the
    // order in which they were added.
    const auto at = std::upper_bound(lines_.begin(), lines_.end(), text,
                                     [](const std::string& t, const Line& l) { return RegLineBefore(t, l.text); });
    const int i = static_cast<int>(at - lines_.begin());
    lines_.insert(at, Line{text, Ttherec(rec), false});
    // A current line at or after the insert point moves down one: with itemIndex_ 2 and an insert
    // at 2 it becomes 3 and still names its line.
    if (itemIndex_ >= i) ++itemIndex_;
    return i;
}

void RegList::remove(int i) {
    if (i < 0 || i >= count()) return;
    lines_.erase(lines_.begin() + i);
    // Removing the current line leaves no current line rather than moving it to a neighbour.
    if (itemIndex_ == i)
        itemIndex_ = -1;
    else if (itemIndex_ > i)
        --itemIndex_;
}

void RegList::clear() {
    lines_.clear();
    itemIndex_ = -1;
}

void RegList::setSelected(int i, bool on) {
    if (i >= 0 && i < count()) lines_[static_cast<std::size_t>(i)].selected = on;
}

int RegList::selectedCount() const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [](const Line& l) { return l.selected; }));
}

int RegList::firstSelected() const {
    for (int i = 0; i < count(); ++i)
        if (selected(i)) return i;
    return -1;
}

void RegList::selectOnly(int i) {
    for (int j = 0; j < count(); ++j) lines_[static_cast<std::size_t>(j)].selected = j == i;
}

void RegList::removeSelected() {
    // Walks from the end so that removing line i does not shift the lines still to be checked.
    for (int i = count() - 1; i >= 0; --i)
        if (selected(i)) remove(i);
}

// An index out of range clears the current line to -1.
void RegList::setItemIndex(int i) { itemIndex_ = i >= 0 && i < count() ? i : -1; }

}  // namespace registers
