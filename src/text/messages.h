// The message line, message boxes by message kind, and the table of error
// and message texts.
//
// A message kind is class * 100 + code. Class 0 puts the text into the message
// line only; 1 asks a yes/no question ("??"); 2 shows information ("info");
// 3 shows an error ("error") with Abort, Retry and Ignore.
#pragma once

#include <cstddef>
#include <string>

namespace text {

constexpr std::size_t MaxMessageLen = 160;

// The message line (Windows-1252, at most 160 characters). Any routine may
// set it; the main window shows it when it changes.
const std::string& LastMessage();
void SetLastMessage(const std::string& s);  // cuts to 160
// Counts every change of the message line, so a window can tell a new
// message from one it has shown already (even when the text repeats).
unsigned LastMessageSerial();

int MsgBox(int kind, const std::string& text);      // with the OEM step
int MsgBoxAnsi(int kind, const std::string& text);  // without it
bool MsgCode(int kind);

std::string ErrorText(int n);  // at most 100 characters, Windows-1252

// Message-box owners (window references); at most 33 are kept.
void PushOwner(void* window);
void PopOwner();
void* TopOwner();
int OwnerDepth();
void ResetOwners();  // at program end: the stack is emptied

}  // namespace text
