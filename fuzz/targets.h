// The fuzz targets: each takes arbitrary bytes and drives one reader of
// outside input with them. A target returns normally for every input; a
// crash, a hang, a sanitizer report or a broken invariant (std::abort) is a
// finding. The libFuzzer programs in this folder call one target each; the
// GoogleTest program test_reliability replays the committed corpora
// (fuzz/corpus/<name>/) through the same functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// Once per process: a private temporary home and data folder (the real home
// folder is never touched) and a started bookkeeping with one open base.
void SetUpOnce();

// A chart of accounts file (.bfr) imported into a fresh base, both modes.
void PlanImport(const std::uint8_t* data, std::size_t size);
// A voucher template (.ver) played into a fresh base with a few accounts.
void VoucherTemplate(const std::uint8_t* data, std::size_t size);
// A configuration file loaded at start and written back at the end.
void ConfigFile(const std::uint8_t* data, std::size_t size);
// A file block made of the bytes (data, index and journal file), opened and
// walked by key and by record number, then checked.
void FileBlock(const std::uint8_t* data, std::size_t size);
// Real48 values decoded, and the decoding and encoding checked against each other.
void Real48(const std::uint8_t* data, std::size_t size);

struct Target {
    const char* name;  // the corpus folder
    void (*run)(const std::uint8_t*, std::size_t);
};
const std::vector<Target>& Targets();

}  // namespace fuzz
