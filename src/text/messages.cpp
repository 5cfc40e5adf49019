// The message line, message boxes by message kind (MsgBox, MsgBoxAnsi,
// MsgCode) and the stack of message-box owners. Boxes are shown through the
// message presenter of platform::services().
#include "text/messages.h"

#include <array>

#include "platform/services.h"
#include "text/codepage.h"

namespace text {

namespace {

constexpr int KindsPerClass = 100;

// The OEM codes of Å Ä Ö å ä ö; a box text holding one of them is taken as
// OEM text before it is shown.
constexpr unsigned char kOemSwedishLetters[] = {0x8F, 0x8E, 0x99, 0x86, 0x84, 0x94};

// MsgCode codes that put a fixed text into the message line first.
constexpr int CodeClear = 0;
constexpr int CodeClearToo = 34;
constexpr int CodeNoDataFiles = 7;
constexpr int CodeFilesOpen = 31;
constexpr int CodeFilesClosed = 33;
constexpr int CodePrintDone = 36;
constexpr int CodeNoBase = 39;

struct CodeText {
    int code;
    int errorNumber;
};
constexpr CodeText kCodeTexts[] = {
    {CodeNoDataFiles, 324}, {CodeFilesOpen, 325}, {CodeFilesClosed, 326}, {CodePrintDone, 329}, {CodeNoBase, 330},
};

constexpr int MaxOwners = 33;

std::string& lastMessage() {
    static std::string message;
    return message;
}
unsigned& lastMessageSerial() {
    static unsigned serial = 0;
    return serial;
}

struct OwnerStack {
    std::array<void*, MaxOwners + 1> windows{};  // positions 1..MaxOwners
    int depth = 0;
};
OwnerStack& owners() {
    static OwnerStack stack;
    return stack;
}

std::string cutToMessage(const std::string& s) {
    return s.size() > MaxMessageLen ? s.substr(0, MaxMessageLen) : s;
}

bool holdsOemSwedishLetter(const std::string& s) {
    for (unsigned char c : s)
        for (unsigned char oem : kOemSwedishLetters)
            if (c == oem) return true;
    return false;
}

std::string oemToAnsi(const std::string& s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(Oem850ToAnsi(static_cast<unsigned char>(c)));
    return out;
}

// Only the OEM codes of the Swedish letters: a line that joins a Windows
// text ("är ofullständig: ") with a text of the table ("Skrivfel p\x86
// skivan") keeps its Windows letters.
std::string oemLettersToAnsi(const std::string& s) {
    std::string out(s);
    for (char& c : out) {
        const auto b = static_cast<unsigned char>(c);
        for (unsigned char oem : kOemSwedishLetters)
            if (b == oem) c = static_cast<char>(Oem850ToAnsi(b));
    }
    return out;
}

const char* captionOf(int boxClass) {
    switch (boxClass) {
        case platform::ClassQuestion: return "??";
        case platform::ClassInformation: return "info";
        default: return "error";
    }
}

// Class 0 (and a negative kind) only sets the message line; other classes
// show a box. With the OEM step a text holding OEM letters (a few rows of the
// message table) is converted for the line as well as for the box.
int present(int kind, const std::string& text, bool oemStep) {
    const std::string cut = cutToMessage(text);
    const int boxClass = kind / KindsPerClass;
    if (boxClass <= platform::ClassLine) {
        SetLastMessage(oemStep ? oemLettersToAnsi(cut) : cut);
        return platform::BoxOk;
    }
    const std::string ansi = (oemStep && holdsOemSwedishLetter(cut)) ? oemToAnsi(cut) : cut;
    return platform::activePresenter().show(boxClass, captionOf(boxClass), AnsiToUtf8(ansi));
}

bool isAffirmative(int answer) {
    switch (answer) {
        case 0:
        case platform::BoxOk:
        case platform::BoxRetry:
        case platform::BoxIgnore:
        case platform::BoxYes:
            return true;
        default:
            return false;
    }
}

}  // namespace

const std::string& LastMessage() { return lastMessage(); }

void SetLastMessage(const std::string& s) {
    lastMessage() = cutToMessage(s);
    ++lastMessageSerial();
}

unsigned LastMessageSerial() { return lastMessageSerial(); }

int MsgBox(int kind, const std::string& text) { return present(kind, text, true); }

int MsgBoxAnsi(int kind, const std::string& text) { return present(kind, text, false); }

bool MsgCode(int kind) {
    const int code = kind % KindsPerClass;
    if (code == CodeClear || code == CodeClearToo) SetLastMessage("");
    for (const CodeText& ct : kCodeTexts)
        if (ct.code == code) SetLastMessage(ErrorText(ct.errorNumber));
    const std::string message = LastMessage();  // MsgBox may set the line again
    return isAffirmative(MsgBox(kind, message));
}

void PushOwner(void* window) {
    OwnerStack& s = owners();
    if (s.depth < MaxOwners) s.windows[static_cast<std::size_t>(s.depth) + 1] = window;
    ++s.depth;
}

void PopOwner() {
    OwnerStack& s = owners();
    if (s.depth > 0) --s.depth;
}

void* TopOwner() {
    const OwnerStack& s = owners();
    return (s.depth >= 1 && s.depth <= MaxOwners) ? s.windows[static_cast<std::size_t>(s.depth)] : nullptr;
}

int OwnerDepth() { return owners().depth; }

void ResetOwners() { owners() = OwnerStack{}; }

}  // namespace text
