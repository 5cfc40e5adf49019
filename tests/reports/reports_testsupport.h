// Shared pieces of the report tests: a temporary folder, reading files back,
// running the installed document tools, and the golden files of exports.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bookkeeping/bftestsupport.h"
#include "reports/grid.h"

namespace reportstest {

// A fresh folder under the test temporary folder, removed at the end.
class TempFolder {
public:
    std::string file(const std::string& name) const { return dir_.str() + "/" + name; }

private:
    bftest::TempDir dir_;
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a shell command line built by the test (paths of its own temporary
// folder only); the exit status and standard output.
struct CommandResult {
    int status = -1;
    std::string out;
};
inline CommandResult RunCommand(const std::string& commandLine) {
    CommandResult r;
    FILE* p = ::popen((commandLine + " 2>&1").c_str(), "r");
    if (p == nullptr) return r;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) r.out.append(buffer, n);
    const int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The golden file's bytes; with BF_UPDATE_GOLDEN=1 in the environment the
// golden file is first replaced by `actual` (for a reviewed change).
inline std::string Golden(const std::string& name, const std::string& actual) {
    const std::string path = std::string(BF_GOLDEN_DIR) + "/" + name;
    if (const char* update = std::getenv("BF_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << actual;
    }
    return ReadBytes(path);
}

// A cell's text without the blanks the grid puts around it.
inline std::string Bare(const std::string& cell) {
    const std::size_t first = cell.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return cell.substr(first, cell.find_last_not_of(' ') - first + 1);
}

// Fills a grid row: cells, the last one ending the row.
inline void Row(reports::GridModel& g, std::initializer_list<const char*> cells) {
    std::size_t i = 0;
    for (const char* c : cells) {
        if (++i < cells.size()) {
            g.gridcell(c);
        } else {
            g.gridcellln(c);
        }
    }
}

}  // namespace reportstest
