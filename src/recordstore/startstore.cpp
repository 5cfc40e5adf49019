// The start of the record store by the program: the network mode from the
// command line, the engine with 200 page buffers, and the message the user
// sees when the engine cannot start.
#include "recordstore/efiler.h"

#include "recordstore/netmode.h"
#include "text/codepage.h"
#include "text/messages.h"
#include "text/textutil.h"

#include <sys/resource.h>

namespace isam {

namespace {

constexpr int kPageBuffers = 200;
constexpr rlim_t kFileHandlesWanted = 64;
constexpr int kNumberWidth = 3;
constexpr int kStartFailedKind = 201;  // information box
constexpr char kDriveLetterBase = 64;  // the last part names a letter: limit + 64

// Makes sure the process may hold the file handles the engine counts on.
void ExtendHandles() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= kFileHandlesWanted) return;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= kFileHandlesWanted ? kFileHandlesWanted
                                                                                            : limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

std::string StartFailedMessage() {
    std::string m = "IsamDosError: " + text::IntStr(IsamDosError, kNumberWidth) +
                    " IsamError: " + text::IntStr(IsamError, kNumberWidth) +
                    " IsamErrorClass:" + text::IntStr(IsamErrorClass(), kNumberWidth);
    m += text::Utf8ToAnsi("Ej tillräckligt minne vid initiering av BTREE!");
    m += text::Utf8ToAnsi("eller, Fel nätverk. Kan endast köras lokalt!");
    m += text::Utf8ToAnsi("eller, Arbetsstationens nummer för högt >");
    m += std::to_string(NetworkWorkstationLimit) + " eller >";
    m += static_cast<char>(NetworkWorkstationLimit + kDriveLetterBase);
    return m.substr(0, text::MaxMessageLen);
}

}  // namespace

bool StartRecordStore(const std::vector<std::string>& args) {
    int mode = SingleUserMode;
    for (const std::string& arg : args) {
        if (text::UpperStr(arg).find("/NET") != std::string::npos) mode = NetworkMode;
    }
    ExtendHandles();
    if (InitIsam(mode, kPageBuffers) > 0) return true;
    const std::string message = StartFailedMessage();
    text::SetLastMessage(message);
    text::MsgBox(kStartFailedKind, message);
    return false;
}

}  // namespace isam
