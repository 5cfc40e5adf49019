// Operations on the configuration file: open, check, create and close it,
// and read or write the environment record and single label and report
// setups at their places in the file. The file is open only inside one
// operation of the configuration (start, end, the configuration dialog).
#pragma once

#include <string>

namespace frame {

enum class EnvFileStatus {
    Opened,
    Missing,     // no such file, or no configuration folder
    Unreadable,  // exists but cannot be opened
    WrongSize,   // opened, but not 318272 bytes; closed again
};

// Opens the file for reading and writing (for reading only when it is
// write-protected); true when it opened.
bool EnvFileOpen();
// As EnvFileOpen, with the reason when the file cannot be used; a file of
// the wrong size is closed again.
EnvFileStatus EnvFileOpenStatus();
// As EnvFileOpen; the file must also be exactly 318272 bytes.
bool EnvFileOpenChecked();
// Creates the file, or cuts an existing one to nothing, and opens it.
bool EnvFileCreate();
void EnvFileClose();
bool EnvFileIsOpen();

// Whether the open file holds contents the program can use: the record and
// every label and report setup as EnvRecordUsable, LabelEnvUsable and
// ReportEnvUsable judge them (a zero-filled file, garbled setup names or a
// setup that cannot be read are not). False when the file is not open.
bool EnvFileContentsUsable();

// Folder texts in the file are Windows-1252 when the folder can be written in
// it (every Swedish folder), else the path's own UTF-8 bytes; in memory they
// are the path's own bytes. A stored text that is valid UTF-8 with bytes
// above 127 is read as UTF-8, any other as Windows-1252.
std::string StoredFolderText(const std::string& path);
std::string FolderFromStoredText(const std::string& stored);

// The record at offset 0; its folder texts (data directory, export folder,
// the directory slots) are stored as StoredFolderText says. Reading while the file is not open fills the
// record with the defaults; writing then does nothing. True when the whole
// record was read or written.
bool EnvRead();
bool EnvWrite();

// The current label setup from or to slot a (1..10). While the file is not
// open, reading leaves the buffer as it is and writing fills it with the
// defaults of setup a.
bool LabelEnvRead(int a);
bool LabelEnvWrite(int a);
// The current report setup from or to slot a (1..10); its picture file names
// are folder texts. While the file is not open, reading fills the buffer with the defaults of setup a and writing
// does nothing.
bool ReportEnvRead(int a);
bool ReportEnvWrite(int a);

}  // namespace frame
