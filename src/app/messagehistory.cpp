// Message history and watch.
#include "app/messagehistory.h"

#include "text/messages.h"

namespace frame {

// A count of 0 or below still gives one panel, so panels_[0] in push always exists.
MessageHistory::MessageHistory(int panels) : panels_(static_cast<std::size_t>(panels > 0 ? panels : 1)) {}

bool MessageHistory::push(const std::string& text) {
    if (text.empty() || text == panels_[0]) return false;
    // Copies from the right end leftwards so no text is overwritten before it moves; the rightmost
    // text falls off. With one panel the loop does not run.
    for (std::size_t i = panels_.size() - 1; i >= 1; --i) panels_[i] = panels_[i - 1];
    panels_[0] = text;
    return true;
}

std::vector<int> MessageHistory::PanelWidths(int barWidth, int panels) {
    if (panels <= 0) return {};
    // Example: bar 400, 3 panels gives w = 100 and widths 200, 100, 100; a remainder of the
    // division is left unused.
    const int w = barWidth / (panels + 1);
    std::vector<int> widths(static_cast<std::size_t>(panels), w);
    widths[0] = 2 * w;
    return widths;
}

bool MessageWatch::takeNew() {
    const unsigned serial = text::LastMessageSerial();
    // A change of the message serial counts even when the text is the same as before.
    if (shown_ && serial == serial_) return false;
    shown_ = true;
    serial_ = serial;
    return true;
}

}  // namespace frame
