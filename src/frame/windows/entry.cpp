// The second-instance refusal.
#include "frame/windows/entry.h"

#include "platform/qt/singleinstance.h"
#include "text/codepage.h"
#include "text/messages.h"

namespace frame {

namespace {
constexpr int InformationKind = 201;
}

// Returns false without showing anything when the guard is ok; otherwise shows the information box
// and returns true so the caller can end.
bool RefuseSecondInstance(const platform::qt::SingleInstanceGuard& guard) {
    if (guard.ok()) return false;
    text::MsgBox(InformationKind, text::Utf8ToAnsi("bokföringstulo körs redan"));
    return true;
}

}  // namespace frame
