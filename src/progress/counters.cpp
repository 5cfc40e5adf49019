// The progress-counter stack: depth, the window of each of the four shown
// levels, the shared cancel flag, and the hooks the window layer installs.
#include "progress/counters.h"

#include <algorithm>
#include <array>

#include "text/codepage.h"
#include "text/messages.h"

namespace settings {

namespace {

// The OEM codes of Å Ä Ö å ä ö: a text holding one of them is OEM text.
constexpr unsigned char kOemLetters[] = {143, 142, 153, 134, 132, 148};

constexpr int kMessageLineOnly = 1;  // MsgBox kind: message line, no box

struct CounterStack {
    int depth = 0;
    // Slot i holds the window of level i + 1.
    std::array<std::unique_ptr<CounterWindow>, MaxCounterLevels> windows;
    bool cancel = false;
    CounterWindowFactory* factory = nullptr;
    void* mainWindow = nullptr;
    std::function<void()> pendingEvents;
};

CounterStack& stack() {
    static CounterStack s;
    return s;
}

bool levelShown(int level) { return level >= 1 && level <= MaxCounterLevels; }

CounterWindow* innermostWindow() {
    CounterStack& s = stack();
    return levelShown(s.depth) ? s.windows[s.depth - 1].get() : nullptr;
}

bool holdsOemLetter(const std::string& t) {
    return std::any_of(t.begin(), t.end(), [](char ch) {
        return std::find(std::begin(kOemLetters), std::end(kOemLetters),
                         static_cast<unsigned char>(ch)) != std::end(kOemLetters);
    });
}

// A window's own "avbryt" raises the shared flag the next time anyone looks.
void pollWindows() {
    CounterStack& s = stack();
    for (const auto& w : s.windows) {
        if (w && w->cancelled()) s.cancel = true;
    }
}

void processPendingEvents() {
    if (stack().pendingEvents) stack().pendingEvents();
}

}  // namespace

void SetCounterWindowFactory(CounterWindowFactory* factory) { stack().factory = factory; }
CounterWindowFactory* CounterWindowFactoryInUse() { return stack().factory; }

void SetCounterMainWindow(void* mainWindow) { stack().mainWindow = mainWindow; }
void* CounterMainWindow() { return stack().mainWindow; }

void SetPendingEventsHook(std::function<void()> hook) { stack().pendingEvents = std::move(hook); }

int CounterLineIndex(int line) {
    // Modulo with the sign of the dividend; a negative rest selects line 0.
    const int index = (line - FirstCounterLine) % CounterLineCount;
    return index < 0 ? 0 : index;
}

void OpenCounter(void* owner, bool cancellable, int lastLine, const std::string& caption) {
    CounterStack& s = stack();
    ++s.depth;
    if (!levelShown(s.depth)) return;
    auto& slot = s.windows[s.depth - 1];
    slot.reset();
    if (owner == nullptr || s.factory == nullptr) return;

    CounterSpec request;
    request.owner = owner;
    request.cancellable = cancellable;
    request.visibleLines = std::min(lastLine - FirstCounterLine, CounterLineCount);
    request.level = s.depth;
    request.captionUtf8 = text::AnsiToUtf8(caption);
    slot = s.factory->create(request);
    if (!slot) {
        text::MsgBox(kMessageLineOnly, "Kan ej skapa dialog");
        return;
    }
    s.cancel = false;
    slot->repaint();
}

void OpenFormCounter(void* form, int lastLine, const std::string& caption) {
    OpenCounter(form, true, lastLine, caption);
}

void OpenFrameCounter(int lastLine, const std::string& caption) {
    OpenCounter(stack().mainWindow, false, lastLine, caption);
}

void CounterText(int line, const std::string& textIn) {
    pollWindows();
    if (stack().cancel) return;
    if (CounterWindow* w = innermostWindow()) {
        std::string t = textIn.substr(0, MaxCounterTextLen);
        if (holdsOemLetter(t)) t = text::FromOem(t);
        w->setLine(CounterLineIndex(line), text::AnsiToUtf8(t));
    }
    processPendingEvents();
}

void CloseCounter() {
    CounterStack& s = stack();
    if (s.depth <= 0) return;  // an unmatched close changes nothing
    pollWindows();             // a cancel pressed just before closing still counts
    if (levelShown(s.depth)) s.windows[s.depth - 1].reset();
    --s.depth;
}

bool CounterCancelled() {
    pollWindows();
    return stack().cancel;
}

void CounterCancelPressed() { stack().cancel = true; }

int CounterDepth() { return stack().depth; }

void ResetCounters() {
    CounterStack& s = stack();
    for (auto& w : s.windows) w.reset();
    s.depth = 0;
    s.cancel = false;
}

}  // namespace settings
