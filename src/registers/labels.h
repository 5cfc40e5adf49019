// The label register's data: the label file "Etikett" with its shared
// record buffer, and the rules of a label's text (its key, its list line,
// picture labels) that the register, the label dialog, the sheet printing
// and the command line share.
//
// The index holds the first line of each label cut to 30 characters, with
// duplicates allowed: two labels may begin with the same line.
#pragma once

#include <cstdint>
#include <string>

#include "registers/records.h"
#include "registers/registerfile.h"

namespace registers {

constexpr const char* LabelFileStem = "Etikett";
// Adding is refused when more records than this are in use: at most 299 labels.
constexpr std::int32_t MaxUsedLabelRecords = 298;
constexpr const char* PictureWord = "BITMAP";
constexpr const char* EmptyLabelText = "XXX";

// Label texts are Windows-1252 with lines separated by CR LF.
std::string LabelFirstLine(const std::string& etk);
std::string LabelKey(const std::string& etk);  // the first line cut to 30
// True when the first line holds the word BITMAP in any case; fileName
// then gets the rest of the line after the word (a blank after the word
// stays in the name).
bool IsPictureLabel(const std::string& etk, std::string* fileName = nullptr);
// The text of a picture label for a file: "BITMAP" and the full name, cut to 240.
std::string PictureLabelText(const std::string& ansiFileName);
// Line breaks of an edit field (LF, CR LF or CR) as the label file keeps them (CR LF).
std::string WithCrLf(const std::string& text);
// "Etikett \"<first 30 characters>\", raderad..."
std::string LabelDeletedText(const std::string& etk);

class LabelStore {
public:
    LabelStore();

    TEtikettRec Etikett{};  // the shared label buffer

    bool OpenLabelFile();
    void CloseLabelFile();
    bool isOpen() const { return file_.isOpen(); }
    void ClearLabelBuffer();
    void LabelFixtSelect(isam::FixtRtnTypes FixtRtn, const std::string& sStri, std::int32_t& Rc, bool& Exst,
                         bool& FileEnd);
    bool LabelAddRec(bool recs, std::int32_t& dRec);
    bool LabelPutRec(std::int32_t dRec);
    bool LabelDelRec(isam::FixtRtnTypes delRtn, const std::string& sStri, std::int32_t dRec, bool recs);
    // The register's refusal to add: the file holds as many labels as it may.
    bool full() const;

    std::string text() const { return Etikett.Etk.str(); }
    void setText(const std::string& ansi) { Etikett.Etk.set(ansi); }
    RegisterFile& file() { return file_; }

private:
    RegisterFile file_;
};

// The program's label file and buffer.
LabelStore& Labels();

}  // namespace registers
