// Progress counters: the stack of nested progress windows that long
// operations (copying and re-indexing bases, export and import, writing
// export files) open, write their progress into and poll for "avbryt".
//
// The stack itself lives here and has no windows of its own. The window
// layer installs a CounterWindowFactory that builds the real progress window;
// without a factory (command-line tool, tests) the levels are counted but
// have no window. A tool that wants progress on a terminal installs its own
// factory and a main-window token (SetCounterMainWindow).
//
// Texts given to CounterText are Windows-1252; windows receive UTF-8.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace settings {

constexpr int MaxCounterLevels = 4;  // deeper levels are counted but never shown
constexpr int CounterLineCount = 8;  // text lines of one counter window
constexpr int FirstCounterLine = 2;  // CounterText line number of the first text line
constexpr std::size_t MaxCounterTextLen = 255;

// What a counter window is built from.
struct CounterSpec {
    void* owner = nullptr;     // the owner window (never null here)
    bool cancellable = false;  // shows "avbryt"
    int visibleLines = 1;      // hg: lastLine - 2, at most 8
    int level = 1;             // count: 1 = outermost (it disables its owner)
    std::string captionUtf8;
};

// One progress window. The stack frees it when its level closes.
class CounterWindow {
public:
    virtual ~CounterWindow() = default;
    // Replaces the text of line index (0..7); the window repaints it.
    virtual void setLine(int index, const std::string& utf8) = 0;
    // True once this window's "avbryt" was pressed (AbortedCounter without
    // the shared flag). A window may instead call CounterCancelPressed.
    virtual bool cancelled() const = 0;
    // Shown at once after creation.
    virtual void repaint() {}
};

class CounterWindowFactory {
public:
    virtual ~CounterWindowFactory() = default;
    // Returns nullptr when the window cannot be created.
    virtual std::unique_ptr<CounterWindow> create(const CounterSpec& request) = 0;
};

// Installs the factory (nullptr: levels have no window). The caller keeps
// ownership; it must outlive every open counter.
void SetCounterWindowFactory(CounterWindowFactory* factory);
CounterWindowFactory* CounterWindowFactoryInUse();

// The owner OpenFrameCounter uses: the main window, or any non-null token
// for a tool without windows. nullptr (the default) means no window.
void SetCounterMainWindow(void* mainWindow);
void* CounterMainWindow();

// Runs after every CounterText so that windows repaint and a press on
// "avbryt" is seen. No-op by default; an empty function restores that.
void SetPendingEventsHook(std::function<void()> hook);

// Opens one level. A window is made only for levels 1..4 with an owner.
void OpenCounter(void* owner, bool cancellable, int lastLine, const std::string& caption);
// A cancellable counter owned by a form (the export-file writers).
void OpenFormCounter(void* form, int lastLine, const std::string& caption);
// A counter owned by the main window that cannot be cancelled.
void OpenFrameCounter(int lastLine, const std::string& caption);

// Shows a text in the innermost counter; line 2 is the first text line.
void CounterText(int line, const std::string& text);

// Closes the innermost level (with or without a window).
void CloseCounter();

// The cancel flag: set by any counter's "avbryt", cleared when a counter
// window is created.
bool CounterCancelled();
// Called by a window when its "avbryt" is pressed.
void CounterCancelPressed();

int CounterDepth();

// The text line (0..7) that CounterText writes for a line number.
int CounterLineIndex(int line);

// Closes every level and forgets the cancel flag (program end, tests).
void ResetCounters();

}  // namespace settings
