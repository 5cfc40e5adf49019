// The recording print job: what it keeps, how it dumps it, and that nothing
// is kept outside begin() … end() or after an abort.
#include <gtest/gtest.h>

#include "platform/recordingsurface.h"

namespace {

using platform::RecordingSurface;

// The job keeps only calls made between begin() and end(), so the drawText after end() must be
// missing from the dump. The moveTo is kept but left out of the plain dump.
TEST(RecordingSurface, DumpsEveryCallOfEachPageInOrder) {
    RecordingSurface job(1000, 2000, 300);
    ASSERT_TRUE(job.begin("bf:test"));
    platform::FontSpec f;
    f.pointSize = 12;
    f.bold = true;
    job.setFont(f);
    job.moveTo(5, 6);
    job.drawText(10, 20, "Grundbok \xC3\xA5");
    job.drawLine(1, 2, 3, 4, 2);
    job.newPage();
    job.drawRect(0, 0, 50, 60);
    platform::Picture pic;
    pic.width = 2;
    pic.height = 1;
    pic.pixels = {0, 0};
    pic.source = "PrBildres0";
    job.drawPicture(1, 1, 9, 9, pic);
    job.end();
    job.drawText(0, 0, "after end");
    // begin() opens page 1 by itself and newPage() opens page 2. The font line names a face
    // although the spec set only size and bold. Text bytes are dumped as given, so the UTF-8
    // letter comes back unchanged.
    EXPECT_EQ(job.recording().dump(),
              "begin \"bf:test\" 1000x2000 @300\n"
              "page 1\n"
              "font \"Liberation Sans\" 12pt bold\n"
              "text 10,20 \"Grundbok \xC3\xA5\"\n"
              "line 1,2 3,4 w2\n"
              "page 2\n"
              "rect 0,0 50,60\n"
              "picture 1,1 9,9 \"PrBildres0\" 2x1\n"
              "end\n");
    // dump(true) also lists the calls the plain dump leaves out, such as the move.
    EXPECT_NE(job.recording().dump(true).find("move 5,6\n"), std::string::npos);
    EXPECT_EQ(job.pageCount(), 2);
}

// 12 pt at 600 dpi is 12 / 72 × 600 = 100 pixels, and each metric is a fixed share of that size:
// average width 50 is half of it.
TEST(RecordingSurface, ModelMetricsScaleWithResolutionAndCountCharactersNotBytes) {
    RecordingSurface job(1000, 1000, 600);
    platform::FontSpec f;
    f.pointSize = 12;  // 100 pixels at 600 dpi
    job.setFont(f);
    platform::TextMetrics m;
    ASSERT_TRUE(job.metrics(m));
    EXPECT_EQ(m.height, 115);
    EXPECT_EQ(m.descent, 21);
    EXPECT_EQ(m.externalLeading, 3);
    EXPECT_EQ(m.averageCharWidth, 50);
    // Three two-byte UTF-8 letters cost 3 × 50 = 150, not 6 × 50, so widths count characters. A
    // fixed pitch instead gives 60 each: 3 × 60 = 180.
    EXPECT_EQ(job.textWidth("\xC3\xA5\xC3\xA4\xC3\xB6"), 150);
    f.fixedPitch = true;
    job.setFont(f);
    EXPECT_EQ(job.textWidth("abc"), 180);
}

// With abortAfterTexts(2) the second text trips the abort. The third text, newPage and end() are
// all dropped, and the last recorded op is the Abort marker.
TEST(RecordingSurface, AbortStopsEveryFurtherCall) {
    RecordingSurface job;
    job.abortAfterTexts(2);
    ASSERT_TRUE(job.begin("t"));
    job.drawText(0, 0, "a");
    job.drawText(0, 0, "b");
    EXPECT_TRUE(job.aborted());
    job.drawText(0, 0, "c");
    job.newPage();
    job.end();
    EXPECT_EQ(job.recording().texts(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(job.recording().ops.back().kind, platform::RecordedOp::Abort);
}

// Orientation 2 swaps the factory's page sides, so the width becomes 7016. A recording stays in
// the factory after its job is destroyed. Setting refuseWith makes open() fail and copies that
// text into error.
TEST(RecordingJobFactory, KeepsEachJobsRecordingAndTurnsLandscapePages) {
    platform::RecordingJobFactory factory(4960, 7016, 600);
    std::string error;
    platform::PrintTarget t;
    t.deviceName = "PDF-fil";
    t.orientation = 2;
    auto job = factory.open(t, error);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->pageWidth(), 7016);
    EXPECT_EQ(job->deviceName(), "PDF-fil");
    job->begin("x");
    job->drawText(1, 1, "kept");
    job.reset();
    ASSERT_EQ(factory.recordings.size(), 1u);
    EXPECT_EQ(factory.recordings[0]->texts(), std::vector<std::string>{"kept"});
    factory.refuseWith = "no";
    EXPECT_FALSE(factory.open(t, error));
    EXPECT_EQ(error, "no");
}

TEST(TenthsOfMm, BecomePixelsAtTheJobsResolution) {
    // The result is tenths × dpi / 254. For example 100 × 600 / 254 = 236.2 becomes 236, and −50 ×
    // 300 / 254 = −59.05 becomes −59.
    EXPECT_EQ(platform::TenthsOfMmToPixels(254, 600), 600);   // an inch
    EXPECT_EQ(platform::TenthsOfMmToPixels(100, 600), 236);   // 1 cm: 236.2
    EXPECT_EQ(platform::TenthsOfMmToPixels(-50, 300), -59);   // negative margins of label setups
    EXPECT_EQ(platform::TenthsOfMmToPixels(0, 600), 0);
}

}  // namespace
