// The fuzzers' corpora as regression tests: every input the fuzzers kept
// (fuzz/corpus/<target>/), and every crash they found once, runs through
// its target again in this ordinary build. A target aborts on a broken
// invariant, so an input that finds an old fault again ends this program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "targets.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> TargetNames() {
    std::vector<std::string> names;
    for (const fuzz::Target& t : fuzz::Targets()) names.push_back(t.name);
    return names;
}

class CorpusReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusReplay, EveryKeptInputRunsThrough) {
    const fuzz::Target* target = nullptr;
    for (const fuzz::Target& t : fuzz::Targets())
        if (GetParam() == t.name) target = &t;
    ASSERT_NE(target, nullptr);
    const fs::path folder = fs::path(BF_FUZZ_CORPUS) / GetParam();
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    int inputs = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        target->run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ++inputs;
    }
    EXPECT_GT(inputs, 0) << "the corpus " << folder << " is empty";
}

INSTANTIATE_TEST_SUITE_P(Fuzzers, CorpusReplay, ::testing::ValuesIn(TargetNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
