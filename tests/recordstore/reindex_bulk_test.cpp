// A restructure of a few thousand records with free slots and duplicate keys,
// checked by the integrity checker and by walking both indexes against a
// model of what must survive.
#include "reindex_support.h"

#include <map>
#include <random>

namespace {

using namespace reindextest;
using storetest::Entry;

constexpr int kRecords = 3000;
constexpr int kDistinctCodes = 2400;  // later records repeat earlier codes

struct BulkCase {
    const char* name;
    int pageBuffers;
};

class RebuildBulkTest : public ReindexTest, public testing::WithParamInterface<BulkCase> {};

TEST_P(RebuildBulkTest, MatchesAModelOfTheSurvivingRecords) {
    RestartEngine(GetParam().pageBuffers);
    std::mt19937 random(20240607);
    std::vector<std::string> records;
    for (int i = 0; i < kRecords; ++i) {
        // Names repeat (index 1 allows that); some carry Windows-1252 letters.
        const std::string name = (random() % 3 == 0 ? "\xC5" : "N") + std::to_string(random() % 800);
        const std::string code = "c" + std::to_string(random() % kDistinctCodes);
        records.push_back(Rec(name, code, std::to_string(i)));
    }
    std::vector<std::int32_t> deleted;
    for (std::int32_t r = 7; r <= kRecords; r += 7) deleted.push_back(r);
    MakeBlock(records, deleted, kNameAndUniqueCode);

    // The model: kept records renumbered in order; of records sharing a
    // code only the first stays.
    std::vector<Entry> byName;
    std::vector<Entry> byCode;
    std::vector<std::string> survivors;
    std::map<std::string, bool> codeSeen;
    int duplicates = 0;
    std::int32_t r = 0;
    for (int i = 0; i < kRecords; ++i) {
        if ((i + 1) % 7 == 0) continue;
        ++r;
        const std::string& rec = records[static_cast<std::size_t>(i)];
        const std::string code = Field(rec.data(), kCodeAt, kCodeLen);
        if (codeSeen[code]) {
            ++duplicates;
            continue;
        }
        codeSeen[code] = true;
        survivors.push_back(rec);
        byName.push_back({Field(rec.data(), kNameAt, kNameLen), r});
        byCode.push_back({code, r});
    }
    const auto keyOrder = [](const Entry& a, const Entry& b) {
        if (a.key != b.key) return storetest::KeyLess(a.key, b.key);
        return a.ref < b.ref;
    };
    std::sort(byName.begin(), byName.end(), keyOrder);
    std::sort(byCode.begin(), byCode.end(), keyOrder);
    ASSERT_GT(duplicates, 100);

    isam::Restructure(blockName(), kRecLen, 2, kNameAndUniqueCode, kRecLen, NameCodeKey, KeepLive);
    ASSERT_TRUE(isam::IsamSucceeded) << isam::IsamError;

    const isam::CheckReport report = isam::CheckFileBlock(blockName());
    for (const isam::CheckFinding& f : report.findings) {
        ADD_FAILURE() << isam::CheckKindName(f.kind) << ": " << f.what;
    }
    EXPECT_EQ(report.liveRecords, static_cast<std::int32_t>(survivors.size()));
    EXPECT_EQ(Walk(1), byName);
    EXPECT_EQ(Walk(2), byCode);
    EXPECT_EQ(DataFileView(dataFile()).live(), survivors);

    const std::string lines = storetest::ReadWholeFile(reportFile());
    EXPECT_EQ(static_cast<int>(std::count(lines.begin(), lines.end(), '\n')), 3 * duplicates);
}

INSTANTIATE_TEST_SUITE_P(Caches, RebuildBulkTest,
                         testing::Values(BulkCase{"LargeCache", 200}, BulkCase{"SmallestCache", 8}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
