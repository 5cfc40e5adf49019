// The public operations of the record store: engine start and stop, file
// blocks (a data file with its index file and journal) and the record and key
// operations on an open block. Every operation reports through the engine
// status (IsamSucceeded, IsamError, IsamDosError); none throws.
//
// Keys are IsamKeyStr: at most 30 single-byte (Windows-1252) characters, held
// in std::string; longer keys are cut to 30 by the operations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace isam {

constexpr int MaxNrOfKeys = 100;
constexpr int MaxKeyLen = 30;
constexpr int MinRecordLen = 21;
constexpr int MaxHeight = 8;

using IsamKeyStr = std::string;

struct KeyInfo {
    std::uint8_t keyLen = 0;           // 1..30
    std::uint8_t allowDuplicates = 0;  // 0 or 1
};

// The positioning requests of the bookkeeping's select functions (described
// in bookkeeping/bfselect.h).
enum FixtRtnTypes : int { FindRtn = 0, NextRtn = 2, SearchRtn = 3, ClearRtn = 4, RcRtn = 5 };

struct TIsamFileBlock;  // an open block; callers hold a pointer, nullptr when closed

// Engine status of the last operation.
extern bool IsamSucceeded;
extern std::int32_t IsamError;
extern std::int32_t IsamDosError;

int InitIsam(int netMode, int pageBuffers);  // returns the number of page buffers made
void ExitIsam();
int IsamErrorClass();

void CreateFileBlock(const std::string& name, std::int32_t recordLength, std::uint16_t keyCount,
                     const std::vector<KeyInfo>& keyInfo);
void OpenFileBlock(TIsamFileBlock*& b, const std::string& name);
void CloseFileBlock(TIsamFileBlock*& b);
void DeleteFileBlock(const std::string& name);

void AddRec(TIsamFileBlock* b, std::int32_t& r, const void* source);
void GetRec(TIsamFileBlock* b, std::int32_t r, void* dest);
void PutRec(TIsamFileBlock* b, std::int32_t r, const void* source);
void DeleteRec(TIsamFileBlock* b, std::int32_t r);
std::int32_t FileLen(TIsamFileBlock* b);
std::int32_t UsedRecs(TIsamFileBlock* b);
// The number the next AddRec gives its record (the head of the free chain,
// else the slot after the last): a caller can prepare what the record will
// name before storing it. 0 with an error when b is not open.
std::int32_t NextRecordNumber(TIsamFileBlock* b);
// The shape of an open block: its record length, its number of indexes and
// the number of entries of index k (the EntryCount of its header). 0 with an
// error when b is not open or k is not one of its indexes.
std::int32_t RecordLength(TIsamFileBlock* b);
int KeyCount(TIsamFileBlock* b);
std::int32_t EntryCount(TIsamFileBlock* b, int k);

void AddKey(TIsamFileBlock* b, int k, std::int32_t r, const IsamKeyStr& key);
void DeleteKey(TIsamFileBlock* b, int k, std::int32_t r, const IsamKeyStr& key);
void FindKey(TIsamFileBlock* b, int k, std::int32_t& r, const IsamKeyStr& key);
void SearchKey(TIsamFileBlock* b, int k, std::int32_t& r, IsamKeyStr& key);
void NextKey(TIsamFileBlock* b, int k, std::int32_t& r, IsamKeyStr& key);
void ClearKey(TIsamFileBlock* b, int k);

// The start of the record store by the program: network mode 2 when any
// argument contains "/NET" (any case), then InitIsam with 200 page buffers.
// On failure the message is put into the message line and shown (kind 201);
// the result is false.
bool StartRecordStore(const std::vector<std::string>& args);

}  // namespace isam
