// The message history of the main window's bottom bar: the newest message
// in panel 0 (twice as wide as the others) and the previous ones to its
// right, and the watch that shows every new message line once.
#pragma once

#include <string>
#include <vector>

namespace frame {

constexpr int HistoryPanels = 3;

class MessageHistory {
public:
    explicit MessageHistory(int panels = HistoryPanels);
    // doStatusBar: an empty text, or the text panel 0 shows already,
    // changes nothing (false); otherwise every text moves one panel to the
    // right and text goes into panel 0.
    bool push(const std::string& text);
    const std::vector<std::string>& panels() const { return panels_; }
    // Panel widths for a bar of barWidth: w = barWidth div (n + 1); panel 0
    // gets 2w, the others w.
    static std::vector<int> PanelWidths(int barWidth, int panels);

private:
    std::vector<std::string> panels_;
};

// Tells whether the message line changed since it was last shown. Each
// change counts, also one that repeats the text shown before.
class MessageWatch {
public:
    // True (once) when the message line changed since the last call; the
    // first call counts the message line as new.
    bool takeNew();

private:
    bool shown_ = false;
    unsigned serial_ = 0;
};

}  // namespace frame
