// Operations on the configuration file: open, check, create and close it,
// and read or write the environment record and single label and report
// setups at their places in the file. The file is open only inside one
// operation of the configuration (start, end, the configuration dialog).
#pragma once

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

// The record at offset 0. Reading while the file is not open fills the
// record with the defaults; writing then does nothing. True when the whole
// record was read or written.
bool EnvRead();
bool EnvWrite();

// The current label setup from or to slot a (1..10). While the file is not
// open, reading leaves the buffer as it is and writing fills it with the
// defaults of setup a.
bool LabelEnvRead(int a);
bool LabelEnvWrite(int a);
// The current report setup from or to slot a (1..10). While the file is not
// open, reading fills the buffer with the defaults of setup a and writing
// does nothing.
bool ReportEnvRead(int a);
bool ReportEnvWrite(int a);

}  // namespace frame
