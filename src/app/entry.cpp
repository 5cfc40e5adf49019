// The second-instance refusal and the network switch.
#include "app/entry.h"

#include "platform/qt/singleinstance.h"
#include "recordstore/netmode.h"
#include "text/codepage.h"
#include "text/messages.h"
#include "text/textutil.h"

namespace frame {

namespace {
// The message kind handed to MsgBox for the information box.
constexpr int InformationKind = 201;
}

bool RefuseSecondInstance(const platform::qt::SingleInstanceGuard& guard) {
    // ok() means this instance holds the guard and goes on starting.
    if (guard.ok()) return false;
    text::MsgBox(InformationKind, text::Utf8ToAnsi("bokföringstulo körs redan"));
    return true;
}

int NetModeFromArguments(const std::vector<std::string>& args) {
    // A case-blind substring match, so "/net", "x/Net" and "/NETWORK" all select network mode.
    for (const std::string& a : args)
        if (text::UpperStr(a).find("/NET") != std::string::npos) return isam::NetworkMode;
    return isam::SingleUserMode;
}

}  // namespace frame
