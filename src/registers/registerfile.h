// One data file of a register (the labels, or the giro forms of one kind)
// with its single index, its shared record buffer and its current record
// number: the operations every register window, dialog, printout and the
// command line use on it.
//
// The file lives in the current data directory. Each operation sets the
// record store's success flag (isam::IsamSucceeded); a failure of the store
// leaves its error text in the message line.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "recordstore/efiler.h"

namespace registers {

constexpr int RegisterKeyNr = 1;        // the one index of a register file
constexpr std::size_t RegisterKeyLen = 30;

class RegisterFile {
public:
    // The key of a record of recordLength bytes.
    using KeyOf = std::function<std::string(const void* record)>;

    // stem: the file name in the data directory without extension.
    // buffer: the shared record buffer of recordLength bytes. With
    // duplicateKeys a record a stop left without its key always gets it
    // when the file is opened; otherwise it gets it unless another record
    // holds the key, and is deleted then.
    RegisterFile(std::string stem, std::int32_t recordLength, bool duplicateKeys, void* buffer, KeyOf keyOf);
    ~RegisterFile();
    RegisterFile(const RegisterFile&) = delete;
    RegisterFile& operator=(const RegisterFile&) = delete;

    // Opens the file, or creates it when its data file does not exist yet
    // (a file that exists but cannot be opened is never overwritten), and
    // settles the records a stop left without their keys. The buffer is
    // cleared. False (and the store's error in IsamError) when
    // the file is neither open nor made.
    bool open();
    void close();
    bool isOpen() const { return block_ != nullptr; }
    const std::string& stem() const { return stem_; }
    void setStem(const std::string& stem) { stem_ = stem; }  // while closed
    std::string path() const;  // data directory + "/" + stem

    void clearBuffer();  // also: no current record (a new one has no number yet)
    std::int32_t currentRec() const { return current_; }
    std::int32_t usedRecs() const;

    // The positioning contract of the register window on key 1: Find,
    // Next, Search, Clear and Rc (the record number as given).
    void select(isam::FixtRtnTypes rtn, const std::string& sStri, std::int32_t& Rc, bool& Exst, bool& FileEnd);
    // When recs: appends the buffer and returns its number in dRec. Then
    // writes the buffer to dRec and adds its key. `prepare` runs before the
    // key is taken (an empty name becomes "XXX").
    bool addRec(bool recs, std::int32_t& dRec, const std::function<void()>& prepare);
    bool putRec(std::int32_t dRec);
    // Stores the buffer over record dRec, its key following a changed key
    // field: the old key goes first, so a stop between the steps leaves a
    // record without key, which the next opening settles.
    bool replace(std::int32_t dRec);
    // When delRtn is FindRtn, dRec is looked up by the key sStri. Reads
    // record dRec into the buffer and removes its key; when recs, also the
    // record. False when there is no such record or the store failed.
    bool delRec(isam::FixtRtnTypes delRtn, const std::string& sStri, std::int32_t dRec, bool recs);
    // The record number of a key, 0 when it is not in the index.
    std::int32_t findKey(const std::string& key);

private:
    std::string stem_;
    std::int32_t recordLength_;
    bool duplicates_;
    void* buffer_;
    KeyOf keyOf_;
    isam::TIsamFileBlock* block_ = nullptr;
    std::int32_t current_ = 0;
};

// s cut to n characters.
std::string Cut(const std::string& s, std::size_t n);

}  // namespace registers
