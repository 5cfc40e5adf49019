// The lines of a register window without the widget: a list sorted by line
// text in which each line carries the record number of its record (Ttherec),
// a selection of any number of lines, and the item index. The register
// window shows it through a list model and sets the view's selection from
// it after every change; the rules of adding, changing, deleting and
// printing work on it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace registers {

// The object a list line carries: the number of the line's record.
struct Ttherec {
    explicit Ttherec(std::int32_t Arec) : rec(Arec) {}
    std::int32_t rec;
};

class RegList {
public:
    struct Line {
        std::string text;
        Ttherec obj;
        bool selected = false;
    };

    int count() const { return static_cast<int>(lines_.size()); }
    const Line& line(int i) const { return lines_.at(static_cast<std::size_t>(i)); }

    // Inserts the line at its sorted place (letters compared without case,
    // after the lines that compare equal) and returns its index. The item
    // index stays on its line.
    int add(const std::string& text, std::int32_t rec);
    void remove(int i);
    void clear();

    bool selected(int i) const { return line(i).selected; }
    void setSelected(int i, bool on);
    int selectedCount() const;
    // The lowest selected line, -1 when none is.
    int firstSelected() const;
    // Selects line i and deselects every other.
    void selectOnly(int i);
    // Removes every selected line.
    void removeSelected();

    // The current line, -1 for none.
    int itemIndex() const { return itemIndex_; }
    void setItemIndex(int i);

private:
    std::vector<Line> lines_;
    int itemIndex_ = -1;
};

// The order of the list: the texts compared without case, then as bytes.
bool RegLineBefore(const std::string& a, const std::string& b);

}  // namespace registers
