// Picture files of the end pictures: JPEG decoded with libjpeg, a damaged or
// missing file replaced by the built-in picture of the same index.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <vector>

#include <jpeglib.h>

#include "reports/reportpictures.h"
#include "reports/reportwriter.h"
#include "reporttestsupport.h"

namespace {

namespace fs = std::filesystem;

// A w × h JPEG of one colour.
void WriteJpeg(const std::string& path, int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    // Follows libjpeg's usual compress sequence and writes one RGB row of a single colour h times.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // The ASSERT returns only from this helper. With no file, the test that called it goes on.
    ASSERT_NE(f, nullptr);
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    // Three bytes per pixel, in R, G, B order, to match input_components and JCS_RGB.
    std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
    for (int x = 0; x < w; ++x) {
        row[x * 3] = r;
        row[x * 3 + 1] = g;
        row[x * 3 + 2] = b;
    }
    // jpeg_write_scanlines advances next_scanline, which ends the loop after h rows.
    while (c.next_scanline < c.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    // Finishing flushes the data before the compressor is destroyed and the file closed.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}

class PictureFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps the folders of test processes running side by side apart.
        dir = fs::temp_directory_path() / ("bfpic-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(PictureFiles, JpegIsDecodedWithItsSizeAndColour) {
    // An upper-case .JPEG extension is still read as JPEG.
    const std::string path = (dir / "logo.JPEG").string();
    WriteJpeg(path, 40, 20, 200, 40, 40);
    platform::Picture p;
    ASSERT_TRUE(reports::LoadPictureFile(path, p));
    EXPECT_EQ(p.width, 40);
    EXPECT_EQ(p.height, 20);
    // The pixels are row-major, so this is row 10, column 20. Each is packed with alpha in bits
    // 24–31, red in 16–23 and green in 8–15.
    const std::uint32_t px = p.pixels[10 * 40 + 20];
    // A tolerance of 6 allows for JPEG's lossy colour.
    EXPECT_NEAR(static_cast<int>((px >> 16) & 0xFF), 200, 6);
    EXPECT_NEAR(static_cast<int>((px >> 8) & 0xFF), 40, 6);
    // A decoded JPEG pixel is fully opaque.
    EXPECT_EQ(px >> 24, 0xFFu);
}

TEST_F(PictureFiles, DamagedOrUnreadableFilesAreRefused) {
    const std::string bad = (dir / "bad.jpg").string();
    // A text file with a .jpg name is refused by the decoder.
    std::ofstream(bad) << "not a jpeg at all";
    platform::Picture p;
    EXPECT_FALSE(reports::DecodeJpegFile(bad, p));
    EXPECT_FALSE(reports::LoadPictureFile((dir / "missing.jpg").string(), p));
    // Other formats need the platform's loader; without one they are refused.
    EXPECT_FALSE(reports::LoadPictureFile((dir / "x.png").string(), p));
}

TEST_F(PictureFiles, EndPicturesUseTheFileElseTheBuiltInPicture) {
    const std::string good = (dir / "logo.jpg").string();
    WriteJpeg(good, 30, 30, 10, 10, 10);
    const std::string bad = (dir / "bad.jpg").string();
    std::ofstream(bad) << "broken";
    frame::TReportEnv setup = reporttest::MakeSetup();
    // A good file, a damaged one and a missing one, in picture slots 0 to 2.
    const std::string files[3] = {good, bad, (dir / "gone.jpg").string()};
    for (int i = 0; i < 3; ++i) {
        setup.pictures[i].active = 1;
        setup.pictures[i].divisor = 5;
        setup.pictures[i].fileName = files[i];
    }
    reporttest::RecordingPrinter printer;
    reporttest::ProgressLog log;
    reports::ReportWriter w(reporttest::ProgressInto(log));
    ASSERT_TRUE(w.start("t", setup));
    w.pictures();
    w.finish();
    std::vector<std::string> sources;
    for (const platform::RecordedOp& op : printer.last().ops)
        if (op.kind == platform::RecordedOp::Picture) sources.push_back(op.text);
    // The recorded source is the file path, or else the built-in picture's name with the same
    // index: 1 and 2 here.
    EXPECT_EQ(sources, (std::vector<std::string>{good, "PrBildres1", "PrBildres2"}));
    // Loading a picture from a file shows "status5" followed by that file in the progress log.
    EXPECT_NE(std::find(log.shown.begin(), log.shown.end(), "status5 " + good), log.shown.end());
}

TEST(BuiltinPictures, FiveDistinctNamedPictures) {
    for (int i = 0; i < reports::BuiltinPictureCount; ++i) {
        const platform::Picture p = reports::BuiltinPicture(i);
        EXPECT_EQ(p.source, "PrBildres" + std::to_string(i));
        EXPECT_FALSE(p.empty());
        EXPECT_EQ(p.pixels.size(), static_cast<std::size_t>(p.width) * p.height);
        if (i > 0) {
            // Only neighbouring pictures are compared, so this proves each differs from the one
            // before it.
            EXPECT_NE(p.pixels, reports::BuiltinPicture(i - 1).pixels);
        }
    }
}

}  // namespace
