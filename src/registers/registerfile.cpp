// The register files: opening or creating them in the data directory, and
// the positioning, adding, writing and deleting of their records and keys.
#include "registers/registerfile.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "config/glodefs.h"
#include "recordstore/orphans.h"
#include "text/messages.h"

namespace registers {

namespace {

// Only used to see whether the data file exists before a new one is created.
constexpr const char* DataExt = ".DAT";

// Puts the text of the store's last error code into the message line.
void ReportStoreError() { text::SetLastMessage(text::ErrorText(isam::IsamError)); }

}  // namespace

// Cuts by bytes; a string no longer than n comes back unchanged.
std::string Cut(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

RegisterFile::RegisterFile(std::string stem, std::int32_t recordLength, bool duplicateKeys, void* buffer, KeyOf keyOf)
    : stem_(std::move(stem)), recordLength_(recordLength), duplicates_(duplicateKeys), buffer_(buffer),
      keyOf_(std::move(keyOf)) {}

RegisterFile::~RegisterFile() { close(); }

std::string RegisterFile::path() const {
    const std::string dir = frame::CurrentDataDir();
    // An empty data directory leaves the bare stem, relative to the working directory.
    return dir.empty() ? stem_ : dir + "/" + stem_;
}

// The one place where a register file is opened: anything the store must
// settle in a file before it is used belongs here.
bool RegisterFile::open() {
    // Closing first lets open be called again on an open file without keeping the old block.
    close();
    const std::string name = path();
    isam::OpenFileBlock(block_, name);
    if (!isam::IsamSucceeded) {
        block_ = nullptr;
        std::error_code ec;
        // A new file is created only when the data file is absent and the existence check itself
        // worked, so an existing file that will not open is never replaced.
        if (!std::filesystem::exists(name + DataExt, ec) && !ec) {
            const std::vector<isam::KeyInfo> keys{
                {static_cast<std::uint8_t>(RegisterKeyLen), static_cast<std::uint8_t>(duplicates_ ? 1 : 0)}};
            isam::CreateFileBlock(name, recordLength_, 1, keys);
            if (isam::IsamSucceeded) isam::OpenFileBlock(block_, name);
            if (!isam::IsamSucceeded) block_ = nullptr;
        }
    }
    if (block_ != nullptr) {
        // Orphaned records are keyed again by the same cut key as added records; without
        // duplicates a record whose key is already used is left unkeyed.
        const isam::OrphanRule rule{
            [this](const unsigned char* record, int) { return Cut(keyOf_(record), RegisterKeyLen); },
            duplicates_ ? isam::AlwaysKey : isam::KeyUnlessTaken};
        // What cannot be settled now is found again at the next opening.
        if (!isam::SettleOrphans(block_, rule)) ReportStoreError();
        // The opening counts as successful even when settling reported an error.
        isam::IsamSucceeded = true;
    }
    clearBuffer();
    current_ = 0;
    return block_ != nullptr;
}

void RegisterFile::close() {
    if (block_ != nullptr) isam::CloseFileBlock(block_);
    block_ = nullptr;
    current_ = 0;
}

void RegisterFile::clearBuffer() {
    std::memset(buffer_, 0, static_cast<std::size_t>(recordLength_));
    current_ = 0;
}

std::int32_t RegisterFile::usedRecs() const { return block_ == nullptr ? 0 : isam::UsedRecs(block_); }

void RegisterFile::select(isam::FixtRtnTypes rtn, const std::string& sStri, std::int32_t& Rc, bool& Exst,
                          bool& FileEnd) {
    // Both flags start false so every early return leaves them defined.
    Exst = false;
    FileEnd = false;
    if (block_ == nullptr) {
        FileEnd = true;
        isam::IsamSucceeded = false;
        return;
    }
    isam::IsamKeyStr key = Cut(sStri, RegisterKeyLen);
    isam::IsamSucceeded = true;
    const std::int32_t len = isam::FileLen(block_);
    switch (rtn) {
        case isam::FindRtn: isam::FindKey(block_, RegisterKeyNr, Rc, key); break;
        case isam::NextRtn:
            isam::NextKey(block_, RegisterKeyNr, Rc, key);
            FileEnd = !isam::IsamSucceeded;
            break;
        case isam::SearchRtn: isam::SearchKey(block_, RegisterKeyNr, Rc, key); break;
        case isam::ClearRtn:
            isam::ClearKey(block_, RegisterKeyNr);
            Rc = 0;
            // ClearRtn puts the key position before the first key and reports no record.
            current_ = 0;
            break;
        default: break;
    }
    const bool succeeded = isam::IsamSucceeded;
    // A record number past the file, e.g. Rc 10 with a file length of 10, counts as the end;
    // afterwards FileEnd is simply the opposite of Exst, so a failed find also reports the end.
    FileEnd = FileEnd || Rc > len - 1;
    Exst = !FileEnd && succeeded && Rc != 0;
    FileEnd = !Exst;
    if (!Exst) return;
    std::vector<char> tmp(static_cast<std::size_t>(recordLength_));
    // The record is read into a temporary so a failed read leaves the buffer as it was.
    isam::GetRec(block_, Rc, tmp.data());
    Exst = isam::IsamSucceeded;
    if (!Exst) return;
    std::int32_t status = 0;
    std::memcpy(&status, tmp.data(), sizeof status);
    std::memcpy(buffer_, tmp.data(), tmp.size());
    // The buffer takes the record even when its status is not 0, but Exst and the current record
    // are set only for a live one.
    Exst = status == 0;
    if (Exst) current_ = Rc;
}

bool RegisterFile::addRec(bool recs, std::int32_t& dRec, const std::function<void()>& prepare) {
    if (block_ == nullptr) {
        isam::IsamSucceeded = false;
        return false;
    }
    // With recs a new record is made and dRec receives its number; without it dRec must already
    // name a record, which is rewritten and keyed again.
    if (recs) {
        const std::int32_t live = 0;
        std::memcpy(buffer_, &live, sizeof live);
        isam::AddRec(block_, dRec, buffer_);
        if (!isam::IsamSucceeded) {
            ReportStoreError();
            return false;
        }
        current_ = dRec;
    }
    // prepare runs before the write so its changes are both stored and keyed.
    if (prepare) prepare();
    isam::PutRec(block_, dRec, buffer_);
    if (isam::IsamSucceeded) isam::AddKey(block_, RegisterKeyNr, dRec, Cut(keyOf_(buffer_), RegisterKeyLen));
    if (!isam::IsamSucceeded) ReportStoreError();
    return isam::IsamSucceeded;
}

// Writes the buffer without touching the key, so a changed key needs replace instead.
bool RegisterFile::putRec(std::int32_t dRec) {
    if (block_ == nullptr) {
        isam::IsamSucceeded = false;
        return false;
    }
    isam::PutRec(block_, dRec, buffer_);
    if (!isam::IsamSucceeded) ReportStoreError();
    return isam::IsamSucceeded;
}

bool RegisterFile::replace(std::int32_t dRec) {
    // Record numbers below 1 or at or past the file length are refused.
    if (block_ == nullptr || dRec <= 0 || dRec >= isam::FileLen(block_)) {
        isam::IsamSucceeded = false;
        return false;
    }
    std::vector<char> old(static_cast<std::size_t>(recordLength_));
    isam::GetRec(block_, dRec, old.data());
    if (!isam::IsamSucceeded) {
        ReportStoreError();
        return false;
    }
    const std::string oldKey = Cut(keyOf_(old.data()), RegisterKeyLen);
    const std::string newKey = Cut(keyOf_(buffer_), RegisterKeyLen);
    // The index is changed only when the cut keys differ; the old key is removed before the write
    // and the new one added after it.
    if (oldKey != newKey) isam::DeleteKey(block_, RegisterKeyNr, dRec, oldKey);
    if (isam::IsamSucceeded) isam::PutRec(block_, dRec, buffer_);
    if (isam::IsamSucceeded && oldKey != newKey) isam::AddKey(block_, RegisterKeyNr, dRec, newKey);
    if (!isam::IsamSucceeded) ReportStoreError();
    return isam::IsamSucceeded;
}

bool RegisterFile::delRec(isam::FixtRtnTypes delRtn, const std::string& sStri, std::int32_t dRec, bool recs) {
    if (block_ == nullptr) {
        isam::IsamSucceeded = false;
        return false;
    }
    // With FindRtn the record comes from the key, and a missing key gives 0, which the range check
    // refuses.
    if (delRtn == isam::FindRtn) dRec = findKey(sStri);
    if (dRec <= 0 || dRec >= isam::FileLen(block_)) {
        isam::IsamSucceeded = false;
        return false;
    }
    std::vector<char> tmp(static_cast<std::size_t>(recordLength_));
    isam::GetRec(block_, dRec, tmp.data());
    if (!isam::IsamSucceeded) {
        ReportStoreError();
        return false;
    }
    // The buffer receives the record before deletion, so callers can still read what was removed.
    std::memcpy(buffer_, tmp.data(), tmp.size());
    isam::DeleteKey(block_, RegisterKeyNr, dRec, Cut(keyOf_(buffer_), RegisterKeyLen));
    if (!isam::IsamSucceeded) {
        ReportStoreError();
        return false;
    }
    // Without recs only the key is removed and the record stays in the file.
    if (!recs) return true;
    isam::DeleteRec(block_, dRec);
    if (!isam::IsamSucceeded) {
        ReportStoreError();
        return false;
    }
    current_ = 0;
    return true;
}

std::int32_t RegisterFile::findKey(const std::string& key) {
    if (block_ == nullptr) return 0;
    std::int32_t r = 0;
    isam::FindKey(block_, RegisterKeyNr, r, Cut(key, RegisterKeyLen));
    const bool found = isam::IsamSucceeded;
    // A missing key is not left as a store error; the caller sees it only as 0.
    isam::IsamSucceeded = true;
    return found ? r : 0;
}

}  // namespace registers
