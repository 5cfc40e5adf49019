// Editing the print setups without the dialog: the printer choice keeps the
// setup's paper, margins read in both stored units, and a refused label
// store writes nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "config/envfile.h"
#include "config/envtesting.h"
#include "config/setupstore.h"

using namespace envtesting;

namespace {

// Each test starts from EnvInit with two printers installed. Hemma is landscape on Letter paper,
// so a setup that keeps A5 after choosing Hemma shows the setup's paper was kept.
class SetupStoreTest : public EnvTest {
protected:
    void SetUp() override {
        printers.installed = {printer("Kontoret"), printer("Hemma", platform::OrientationLandscape, platform::PaperLetter)};
        ASSERT_EQ(frame::EnvInit(frame::ThisProgramIndex, true), frame::EnvInitOk);
    }
    FakePrinters printers;
    platform::ScopedService<platform::PrinterService> service{platform::printerServiceSlot(), &printers};
};

TEST_F(SetupStoreTest, ChoosingAPrinterKeepsTheSetupsPaperAndOrientation) {
    frame::TPrinterEnv& p = frame::CurrentReportEnv().printer;
    frame::SetPrinterEnvPaper(p, platform::PaperA5);
    frame::SetPrinterEnvOrientation(p, platform::OrientationLandscape);
    std::string refusal;
    // Choosing Hemma changes the device name in the text field, in the device mode and in the
    // names image. DevNamesToPrinterEnv reads Hemma back from that image. The setup's A5 paper and
    // landscape orientation stay as set.
    ASSERT_TRUE(frame::ChooseSetupPrinter(p, "Hemma", refusal)) << refusal;
    EXPECT_EQ(p.deviceName.str(), "Hemma");
    EXPECT_EQ(p.devMode.deviceName[0], u'H');
    EXPECT_EQ(frame::PrinterEnvPaper(p), platform::PaperA5);
    EXPECT_EQ(frame::PrinterEnvOrientation(p), platform::OrientationLandscape);
    frame::DevNamesToPrinterEnv(p);
    EXPECT_EQ(p.deviceName.str(), "Hemma");

    // The copy is taken so that the memcmp can show a refused choice leaves every byte of the
    // record unchanged. The reason comes back through the refusal string.
    const frame::TPrinterEnv before = p;
    EXPECT_FALSE(frame::ChooseSetupPrinter(p, "Borta", refusal));
    EXPECT_EQ(refusal, "skrivaren \"Borta\" finns inte");
    EXPECT_EQ(std::memcmp(&before, &p, sizeof p), 0);
}

TEST_F(SetupStoreTest, MarginsInBothStoredUnits) {
    frame::TPrinterEnv p{};
    // Millimetres are stored in hundredths. For example, 25.4 becomes 2540 and 7.25 becomes 725.
    frame::SetPageMarginsMm(p, frame::MarginsMm{25.4, 10, 0, 7.25});
    EXPECT_EQ(p.pageSetup.marginLeft, 2540);
    EXPECT_EQ(p.pageSetup.marginBottom, 725);
    EXPECT_DOUBLE_EQ(frame::PageMarginsMm(p).left, 25.4);
    // Thousandths of an inch when the hundredths flag is off.
    p.pageSetup.flags &= ~frame::PageSetupHundredthsOfMm;
    p.pageSetup.marginLeft = 1000;
    EXPECT_NEAR(frame::PageMarginsMm(p).left, 25.4, 1e-9);
}

TEST_F(SetupStoreTest, ARefusedLabelStoreStopsAtTheValueAndWritesNothing) {
    const Bytes before = readFile(home.configFile());
    frame::LabelSetupValues v = frame::LabelValuesOf(1, frame::CurrentLabelEnv());
    const std::uint16_t widthBefore = frame::CurrentLabelEnv().width;
    // The values are stored in a fixed order, and storing stops at the first refused one. The top
    // comes before the height and is already set in memory. The width comes after and is not. The
    // configuration file is left unchanged.
    v.top = 55;
    v.height = -1;
    v.width = 999;
    std::string refusal;
    EXPECT_FALSE(frame::StoreLabelSetup(1, v, refusal));
    EXPECT_EQ(refusal, "etiketth\xF6jd: -1 ligger utanf\xF6r 0..65535");
    EXPECT_EQ(frame::CurrentLabelEnv().top, 55);          // before the height in the store order
    EXPECT_EQ(frame::CurrentLabelEnv().width, widthBefore);  // after it
    EXPECT_EQ(readFile(home.configFile()), before);
}

TEST_F(SetupStoreTest, ALeftReportSetupIsReadBackAsItWasStored) {
    frame::ReportSetupValues v = frame::ReportValuesOf(2, frame::CurrentReportEnv());
    v.name = "Tv\xE5" "an";
    v.footer = "sidfot";
    v.columns = 2;
    v.pictureActive[4] = true;
    // After storing setup 2, loading setup 5 switches the current setup away. Loading 2 again must
    // then read the values back from slot 2 rather than from memory. The stored font's display
    // text starts with '(' followed by the size.
    ASSERT_TRUE(frame::StoreReportSetup(2, v));
    ASSERT_TRUE(frame::LoadReportSetup(5));
    EXPECT_EQ(frame::Env().currentReportEnv, 5);
    ASSERT_TRUE(frame::LoadReportSetup(2));
    const frame::ReportSetupValues back = frame::ReportValuesOf(2, frame::CurrentReportEnv());
    EXPECT_EQ(back.name, v.name);
    EXPECT_EQ(back.footer, "sidfot");
    EXPECT_EQ(back.columns, 2);
    EXPECT_TRUE(back.pictureActive[4]);
    EXPECT_EQ(frame::FontDisplayText(frame::CurrentReportEnv().printer.stor).front(), '(');
}

}  // namespace
