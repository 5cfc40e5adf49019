// SelectSource: a RecordSource over a select function of the record-access
// layer (bf::KontoSelect, bf::VerSelect, ...; the protocol is described in
// bookkeeping/bfdata.h) and the line of the record in its buffer. It reads
// only; a register's source derives from it and adds the writes.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "bookkeeping/fixtwalk.h"
#include "ui/recordsource.h"

namespace registers {

class SelectSource : public RecordSource {
public:
    SelectSource(FixtSelectStep select, std::function<std::string()> line)
        : select_(std::move(select)), line_(std::move(line)) {}

    bool first(std::int32_t& rec) override {
        bool exists = false;
        bool fileEnd = false;
        rec = 0;
        select_(isam::ClearRtn, "", rec, exists, fileEnd);
        return next(rec);
    }
    bool next(std::int32_t& rec) override {
        bool exists = false;
        bool fileEnd = false;
        do select_(isam::NextRtn, "", rec, exists, fileEnd);
        while (!exists && !fileEnd);
        return exists && !fileEnd;
    }
    bool find(std::int32_t rec) override {
        bool exists = false;
        bool fileEnd = false;
        select_(isam::RcRtn, "", rec, exists, fileEnd);
        return exists;
    }
    bool findKey(const std::string& key, std::int32_t& rec) override {
        bool exists = false;
        bool fileEnd = false;
        rec = 0;
        select_(isam::FindRtn, key, rec, exists, fileEnd);
        return exists;
    }
    std::string line() override { return line_(); }

private:
    FixtSelectStep select_;
    std::function<std::string()> line_;
};

}  // namespace registers
