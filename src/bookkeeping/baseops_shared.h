// Helpers shared by the files of the base operations (baseops.cpp,
// baseops_copy.cpp, baseops_rebuild.cpp): message kinds, file extensions of
// the store, and small steps on the base file.
#pragma once

#include <string>

namespace bf::detail {

constexpr int MsgKindLine = 1;          // message line only
constexpr int MsgKindQuestion = 101;    // yes/no question
constexpr int MsgKindInformation = 201; // information box
constexpr int MsgNoBase = 39;           // "Databas ej vald/ datafiler saknas!"

// Extensions the record store gives its files.
constexpr const char* DataExt = ".DAT";
constexpr const char* IndexExt = ".IX";
constexpr const char* JournalExt = ".DIA";

// The text in the message line (MsgCode 1).
void Say(const std::string& ansi);
// The question with the text in the message line; true for Yes.
bool Ask(const std::string& ansi);
// The record store's error text in the message line; returns false.
bool ReportStoreError();
// "Databas ej vald/ datafiler saknas!"; returns false.
bool NoBase();
// Deletes the three file blocks of base k and its record in the base file;
// afterwards no base is current. For a base that could not be finished.
void RemoveBaseAndFiles(int k);
// Reads record n of the base file into the information buffer; true when
// it is in use.
bool SelectInfoRecord(int n);

}  // namespace bf::detail
