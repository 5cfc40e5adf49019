// RecordSource: what the register window (TERegFormDlg) and the pick list
// (TEPick) need of a file, and nothing more. The windows know no file, no
// record layout and no key; they see records by number, one at a time, in
// a record buffer that the source owns (for the bookkeeping files the
// buffers of bfdata.h: Konto, Ver, ...), and the line that describes the
// record in the buffer.
//
// Reading:
//   first(rec) / next(rec)  walk the live records in key order; each record
//                           found is in the buffer and its number in rec;
//                           false at the end (then rec and the buffer are
//                           undefined). Keys whose record is gone are
//                           passed over.
//   find(rec)               reads record rec into the buffer; false when
//                           it is not there (never was, or deleted).
//   findKey(key, rec)       the record whose key equals key.
//   line()                  the list line of the record in the buffer.
// Writing (from the buffer; the message line tells what happened):
//   startNew()              empties the buffer for a new record; false
//                           when the file has no room for another one.
//   add(rec)                stores the buffer as a new record with its
//                           keys; its number in rec.
//   put(rec)                stores the buffer over record rec; the keys
//                           follow a changed key field.
//   remove(rec)             deletes record rec and its keys; false when
//                           the record stays (refused, or a fault).
//
// A window never takes a key away while a dialog is open: a record being
// changed stays in the file, found by its key, until put() stores the new
// version, so a stop at any moment leaves the file as it was or as changed.
// A read-only source (a picker's) keeps the defaults of the writes, which
// refuse.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace registers {

class RecordSource {
public:
    virtual ~RecordSource() = default;

    virtual bool first(std::int32_t& rec) = 0;
    virtual bool next(std::int32_t& rec) = 0;
    virtual bool find(std::int32_t rec) = 0;
    virtual bool findKey(const std::string& key, std::int32_t& rec) = 0;
    virtual std::string line() = 0;

    virtual bool startNew() { return false; }
    virtual bool add(std::int32_t& rec) {
        (void)rec;
        return false;
    }
    virtual bool put(std::int32_t rec) {
        (void)rec;
        return false;
    }
    virtual bool remove(std::int32_t rec) {
        (void)rec;
        return false;
    }
};

// Calls `found` with the number of every live record of the source, in key
// order; the record is in the source's buffer during the call.
inline void ForEachRecord(RecordSource& source, const std::function<void(std::int32_t rec)>& found) {
    std::int32_t rec = 0;
    for (bool more = source.first(rec); more; more = source.next(rec)) found(rec);
}

}  // namespace registers
