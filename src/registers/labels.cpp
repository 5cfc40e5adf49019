// The label file and the rules of a label's text.
#include "registers/labels.h"

#include <cstring>

#include "text/messages.h"

namespace registers {

namespace {
// Up to this many characters of a label are shown in the message after it is deleted.
constexpr std::size_t ShownTextLen = 30;
constexpr int MessageLineOnly = 1;
constexpr std::size_t PictureWordLen = 6;

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

// Without a CR LF the whole text is the first line; a lone LF or CR does not end it.
std::string LabelFirstLine(const std::string& etk) {
    const auto end = etk.find("\r\n");
    return end == std::string::npos ? etk : etk.substr(0, end);
}

std::string LabelKey(const std::string& etk) { return Cut(LabelFirstLine(etk), RegisterKeyLen); }

// The search runs on an ASCII-uppercased copy of the same length, so the offset found in it is
// valid in the original line and the file name keeps its own case.
bool IsPictureLabel(const std::string& etk, std::string* fileName) {
    const std::string line = LabelFirstLine(etk);
    std::string upper = line;
    for (char& c : upper) c = AsciiUpper(c);
    const auto at = upper.find(PictureWord);
    if (at == std::string::npos) return false;
    if (fileName != nullptr) {
        // As many characters as the line has beyond the word's six, taken
        // from the end of the word: the rest of the line.
        const std::size_t count = line.size() - PictureWordLen;
        *fileName = line.substr(at + PictureWordLen, count);
    }
    return true;
}

std::string PictureLabelText(const std::string& ansiFileName) {
    return Cut(PictureWord + ansiFileName, LabelTextCapacity);
}

// Each CR LF pair counts as one break, and a lone CR or LF becomes CR LF: "a\rb\nc\r\n" gives
// "a\r\nb\r\nc\r\n".
std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string LabelDeletedText(const std::string& etk) {
    return "Etikett \"" + Cut(etk, ShownTextLen) + "\", raderad...";
}

// The key routine copies the raw 248 bytes into a record before reading its text, and the file
// allows duplicate keys.
LabelStore::LabelStore()
    : file_(LabelFileStem, LabelRecLen, true, &Etikett, [](const void* record) {
          TEtikettRec r;
          std::memcpy(&r, record, sizeof r);
          return LabelKey(r.Etk.str());
      }) {}

bool LabelStore::OpenLabelFile() { return file_.open(); }

void LabelStore::CloseLabelFile() { file_.close(); }

void LabelStore::ClearLabelBuffer() { file_.clearBuffer(); }

void LabelStore::LabelFixtSelect(isam::FixtRtnTypes FixtRtn, const std::string& sStri, std::int32_t& Rc,
                                 bool& Exst, bool& FileEnd) {
    file_.select(FixtRtn, sStri, Rc, Exst, FileEnd);
}

bool LabelStore::LabelAddRec(bool recs, std::int32_t& dRec) {
    // The empty-text check runs after the record gets its number but before it is written and
    // keyed, so an empty label is stored and indexed as "XXX".
    return file_.addRec(recs, dRec, [this] {
        if (Etikett.Etk.empty()) setText(EmptyLabelText);
    });
}

bool LabelStore::LabelPutRec(std::int32_t dRec) { return file_.putRec(dRec); }

bool LabelStore::LabelDelRec(isam::FixtRtnTypes delRtn, const std::string& sStri, std::int32_t dRec, bool recs) {
    const bool done = file_.delRec(delRtn, sStri, dRec, recs);
    if (done && recs) {
        // delRec has just loaded the deleted record into the buffer, so text() names the label
        // that was removed; only a real record deletion gets the message.
        text::SetLastMessage(LabelDeletedText(text()));
        text::MsgCode(MessageLineOnly);
    }
    return done;
}

// With 298 records in use the file is not yet full, so one more may still be added.
bool LabelStore::full() const { return file_.usedRecs() > MaxUsedLabelRecords; }

// Built on the first call and shared by every caller afterwards.
LabelStore& Labels() {
    static LabelStore store;
    return store;
}

}  // namespace registers
