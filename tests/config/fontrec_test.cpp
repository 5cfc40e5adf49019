// Stored fonts of the print setups and the machine's fonts: the Windows names
// become the metric-compatible Liberation families and back, a stored pixel
// height wins over the size, and styles and colours survive the round trip.
#include <gtest/gtest.h>

#include "config/fontrec.h"
#include "config/printerenv.h"

namespace {

frame::TFontRec Stored(const char* name, int size, int height, std::uint8_t style = 0, int color = 0) {
    frame::TFontRec r{};
    r.name = name;
    r.size = size;
    r.height = height;
    r.style = style;
    r.color = color;
    return r;
}

TEST(FontRec, WindowsNamesPrintWithLiberationFamilies) {
    struct Case {
        const char* stored;
        const char* family;
        bool fixed;
    } cases[] = {
        {"Arial", "Liberation Sans", false},      {"Courier New", "Liberation Mono", true},
        {"Courier 5cpi", "Liberation Mono", true}, {"Times New Roman", "Liberation Serif", false},
        {"", "Liberation Sans", false},           {"DejaVu Sans", "DejaVu Sans", false},
    };
    for (const Case& c : cases) {
        const platform::FontSpec f = frame::FontFromRec(Stored(c.stored, 10, 0));
        EXPECT_EQ(f.family, c.family) << c.stored;
        EXPECT_EQ(f.fixedPitch, c.fixed) << c.stored;
    }
}

TEST(FontRec, APixelHeightWinsOverTheSizeAt96PerInch) {
    EXPECT_EQ(frame::FontFromRec(Stored("Arial", 14, 0)).pointSize, 14);
    EXPECT_EQ(frame::FontFromRec(Stored("Arial", 14, 16)).pointSize, 12);   // 16 px at 96 dpi
    EXPECT_EQ(frame::FontFromRec(Stored("Arial", 14, -16)).pointSize, 12);  // a character height
}

TEST(FontRec, StyleColourAndNameSurviveTheRoundTrip) {
    platform::FontSpec f;
    f.family = "Liberation Mono";
    f.pointSize = 9;
    f.bold = true;
    f.underline = true;
    f.color = 0x112233;  // 0xRRGGBB
    f.fixedPitch = true;
    frame::TFontRec r{};
    frame::FontToRec(f, r);
    EXPECT_EQ(r.name.str(), "Courier New");
    EXPECT_EQ(r.size, 9);
    EXPECT_EQ(r.height, 12);
    EXPECT_EQ(r.color, 0x332211);  // stored as 0x00BBGGRR
    EXPECT_EQ(r.style, frame::StyleBold | frame::StyleUnderline);
    const platform::FontSpec back = frame::FontFromRec(r);
    EXPECT_EQ(back.family, f.family);
    EXPECT_EQ(back.pointSize, 9);
    EXPECT_EQ(back.color, f.color);
    EXPECT_TRUE(back.bold && back.underline && !back.italic && !back.strikeOut && back.fixedPitch);
}

TEST(PrinterEnv, TheSetupsResolutionIsReadOnlyWhenStored) {
    frame::TPrinterEnv p{};
    p.hasDevMode = 1;
    EXPECT_EQ(frame::PrinterEnvResolutionX(p), 0);
    frame::SetPrinterEnvResolution(p, 300, 600);
    EXPECT_EQ(frame::PrinterEnvResolutionX(p), 300);
    EXPECT_EQ(frame::PrinterEnvResolutionY(p), 600);
    // dmPrintQuality lies at byte 90 of the device mode (record offset 642).
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&p)[frame::DevModeAreaOffset + 90], 300 & 0xFF);
    p.hasDevMode = 0;
    EXPECT_EQ(frame::PrinterEnvResolutionX(p), 0);
}

}  // namespace
