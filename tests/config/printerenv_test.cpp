// The printer part of the setups: the default-printer template, the
// device-names image, and what happens when a stored printer is gone.
#include <gtest/gtest.h>

#include <cstring>

#include "config/envfile.h"
#include "config/glodefs.h"
#include "config/printerenv.h"
#include "config/envtesting.h"
#include "config/pdfprinter.h"
#include "text/messages.h"

using namespace envtesting;

namespace {

// Extends EnvTest with a fake printer service. Every frame call that asks for printers sees
// printers.installed, and the scoped service holds that fake in the shared slot only while the
// fixture lives.
class PrinterTest : public EnvTest {
protected:
    FakePrinters printers;
    // This member is declared after printers, so it is built after the fake and destroyed before
    // it. The slot therefore never points at a destroyed object.
    platform::ScopedService<platform::PrinterService> service{platform::printerServiceSlot(), &printers};
};

TEST_F(PrinterTest, TheDefaultPrinterSeedsTheTemplate) {
    platform::PrinterSetup office = printer("Kontoret", platform::OrientationLandscape, platform::PaperFanfoldGerman);
    // These margins differ from the printer's own. The checks at 280 and 281 thus prove they are
    // copied into pageSetup rather than left at a default.
    office.marginLeft = 420;
    office.marginBottom = 630;
    printers.installed = {office, printer("Hemma")};

    frame::TPrinterEnv p{};
    ASSERT_TRUE(frame::PrinterEnvDefault(p));
    EXPECT_EQ(p.hasDevMode, 1);
    EXPECT_EQ(p.deviceName.str(), "Kontoret");
    EXPECT_EQ(p.driverName.str(), "Kontoret-driver");
    EXPECT_EQ(p.portName.str(), "Kontoret-port");
    EXPECT_EQ(frame::PrinterEnvOrientation(p), platform::OrientationLandscape);
    EXPECT_EQ(frame::PrinterEnvPaper(p), platform::PaperFanfoldGerman);
    EXPECT_EQ(p.pageSetup.marginLeft, 420);
    EXPECT_EQ(p.pageSetup.marginBottom, 630);
    EXPECT_EQ(p.devNames.defaultFlag, frame::DevNamesDefault);
    EXPECT_EQ(p.devMode.deviceName[0], u'K');
}

// With no printer at all and an error code from the fake, EnvInit still succeeds. The code appears
// in the message line, the default template stays without a device mode, and the configuration
// file is still written at its full size. EnvExit then leaves a second message about the missing
// default printer.
TEST_F(PrinterTest, WithoutADefaultPrinterTheMessageLineSaysSo) {
    printers.installed.clear();
    printers.noDefaultError = 4104;
    ASSERT_EQ(frame::EnvInit(frame::ThisProgramIndex, true), frame::EnvInitOk);
    EXPECT_EQ(text::LastMessage(), "pagesetupdlg error: 4104");
    EXPECT_EQ(frame::DefaultPrinterEnv().hasDevMode, 0);
    EXPECT_EQ(fs::file_size(home.configFile()), 318272u);

    frame::EnvExit();
    EXPECT_EQ(text::LastMessage(), "Error! Kan ej finna default skrivare.");
}

// A printer that has gone away does not cost the user the settings: the
// file is kept, reports go to the always-present PDF printer, and the
// history line says so (no box at every start).
TEST_F(PrinterTest, AStoredPrinterThatIsGoneKeepsTheFileAndUsesThePdfPrinter) {
    // A first start stores Kontoret in the current report setup, and left is given the mark value
    // 77. ResetThePrinter clears the selection so that the next EnvInit chooses a printer again.
    // The saved file becomes the reference bytes.
    printers.installed = {printer("Kontoret")};
    ASSERT_EQ(frame::EnvInit(frame::ThisProgramIndex, true), frame::EnvInitOk);
    EXPECT_EQ(frame::CurrentReportEnv().printer.deviceName.str(), "Kontoret");
    frame::Env().left = 77;
    frame::EnvExit();
    frame::ResetThePrinter();
    const Bytes before = readFile(home.configFile());

    // The real printer services always offer the PDF printer.
    printers.installed = {printer("Hemma"), printer(frame::PdfDeviceName)};
    // Kontoret is gone at this start. No box is shown, the message line names the printer, and the
    // settings keep both the mark value and Kontoret as the setup's printer. Only the selected
    // printer changes, to the PDF device. No .bak file is made, and the file written at exit
    // equals the earlier bytes.
    ASSERT_EQ(frame::EnvInit(frame::ThisProgramIndex, true), frame::EnvInitOk);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(text::LastMessage(), "Skrivaren \"Kontoret\" finns inte nu, rapporterna skrivs till PDF-fil.");
    EXPECT_EQ(frame::Env().left, 77);
    EXPECT_EQ(frame::CurrentReportEnv().printer.deviceName.str(), "Kontoret");
    EXPECT_EQ(frame::GetThePrinter().device, frame::PdfDeviceName);
    EXPECT_FALSE(fs::exists(home.configFile().string() + ".bak"));
    frame::EnvExit();
    EXPECT_EQ(readFile(home.configFile()), before);

    // Without a PDF printer the default printer is used, still without a box.
    frame::ResetThePrinter();
    // With neither Kontoret nor a PDF printer installed, the remaining default printer Hemma is
    // selected. The message line names the printer that could not be chosen.
    printers.installed = {printer("Hemma")};
    ASSERT_EQ(frame::EnvInit(frame::ThisProgramIndex, true), frame::EnvInitOk);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_EQ(text::LastMessage(), "Kan ej v\xE4lja skrivaren \"Kontoret\", standardskrivaren anv\xE4nds.");
    EXPECT_EQ(frame::GetThePrinter().device, "Hemma");
}

// PrinterInit selects the printer named by the current report setup and copies its driver and the
// setup's orientation into the selection. For a name that is not installed it returns false and
// leaves the earlier selection in place.
TEST_F(PrinterTest, PrinterInitSelectsThePrinterOfTheCurrentReportSetup) {
    printers.installed = {printer("Kontoret"), printer("Hemma", platform::OrientationLandscape)};
    ASSERT_EQ(frame::EnvInit(frame::ThisProgramIndex, true), frame::EnvInitOk);
    frame::TPrinterEnv& p = frame::CurrentReportEnv().printer;
    p.deviceName = "Hemma";
    p.driverName = "Hemma-driver";
    frame::SetPrinterEnvOrientation(p, platform::OrientationLandscape);
    ASSERT_TRUE(frame::PrinterInit());
    const frame::ThePrinter selected = frame::GetThePrinter();
    EXPECT_EQ(selected.device, "Hemma");
    EXPECT_EQ(selected.driver, "Hemma-driver");
    EXPECT_EQ(selected.devMode.orientation, platform::OrientationLandscape);

    p.deviceName = "Borta";
    EXPECT_FALSE(frame::PrinterInit());
    EXPECT_EQ(frame::GetThePrinter().device, "Hemma");  // the selection stays
}

struct NamesCase {
    std::string driver;
    std::string device;
    std::string port;
};

// PrinterEnvToDevNames lays the three names out one after another, each ended by a zero. Offsets
// count characters from the start of the image, and the four header words come first. For the
// driver "pdf": the driver is at 4, the device at 4+3+1=8 and the output at 8+3+1=12. The names
// are cleared before reading back, so they can come only from the image.
TEST(DevNames, NamesSurviveTheImageBothWays) {
    const NamesCase cases[] = {
        {"pdf", "PDF", "FILE:"},
        {"", "", ""},
        {"drivrutin f\xF6r \x80", "Skrivare \xE5\xE4\xF6", "ipp://skrivare:631"},
        {std::string(80, 'a'), std::string(80, 'b'), std::string(80, 'c')},
    };
    for (const NamesCase& c : cases) {
        SCOPED_TRACE(c.device);
        frame::TPrinterEnv p{};
        p.driverName = c.driver;
        p.deviceName = c.device;
        p.portName = c.port;
        frame::PrinterEnvToDevNames(p);
        EXPECT_EQ(p.devNames.driverOffset, 4);
        EXPECT_EQ(p.devNames.deviceOffset, 4 + c.driver.size() + 1);
        EXPECT_EQ(p.devNames.outputOffset, 4 + c.driver.size() + 1 + c.device.size() + 1);
        // These are cleared so that the equality checks below can pass only through
        // DevNamesToPrinterEnv.
        p.driverName = "";
        p.deviceName = "";
        p.portName = "";
        frame::DevNamesToPrinterEnv(p);
        EXPECT_EQ(p.driverName.str(), c.driver);
        EXPECT_EQ(p.deviceName.str(), c.device);
        EXPECT_EQ(p.portName.str(), c.port);
    }
}

// The names are held as Windows-1252 and the image as UTF-16. The byte 0x80 becomes U+20AC and
// 0xF6 becomes U+00F6. chars[1] ends the driver name, so the device name starts at chars[2], which
// is offset 6.
TEST(DevNames, TheImageHoldsUtf16) {
    frame::TPrinterEnv p{};
    p.driverName = "\x80";         // euro sign in Windows-1252
    p.deviceName = "\xF6";         // ö
    frame::PrinterEnvToDevNames(p);
    EXPECT_EQ(p.devNames.chars[0], 0x20AC);
    EXPECT_EQ(p.devNames.chars[1], 0);
    EXPECT_EQ(p.devNames.chars[2], 0xF6);
}

struct DamagedImage {
    std::uint16_t driverOffset;
    std::uint16_t deviceOffset;
    std::uint16_t outputOffset;
    std::size_t driverLength;
    std::size_t deviceLength;
    std::size_t portLength;
};

// An image full of 'A' without any zero: names end at 80 characters or at
// the end of the image, and offsets outside it give empty names.
TEST(DevNames, ADamagedImageGivesSafeNames) {
    // Derived from the cases, the image ends at offset 248. Case one: the driver at 4 stops at the
    // 80-character cap, the device at 200 reads 248-200=48 characters, and the port at 300 is
    // empty. Case two: offsets 0 and 3 fall inside the header and give empty names, and 248 is the
    // end itself. Case three: 247 gives 1 character, 0xFFFF gives an empty name, and 100 is capped
    // at 80.
    const DamagedImage cases[] = {
        {4, 200, 300, 80, 48, 0},
        {0, 3, 248, 0, 0, 0},
        {247, 0xFFFF, 100, 1, 0, 80},
    };
    for (const DamagedImage& c : cases) {
        SCOPED_TRACE(c.driverOffset);
        frame::TPrinterEnv p{};
        // Filling every character with 'A' leaves no zero, so only the length cap and the image
        // end can stop a name.
        for (auto& u : p.devNames.chars) u = 'A';
        p.devNames.driverOffset = c.driverOffset;
        p.devNames.deviceOffset = c.deviceOffset;
        p.devNames.outputOffset = c.outputOffset;
        frame::DevNamesToPrinterEnv(p);
        EXPECT_EQ(p.driverName.str(), std::string(c.driverLength, 'A'));
        EXPECT_EQ(p.deviceName.str(), std::string(c.deviceLength, 'A'));
        EXPECT_EQ(p.portName.str(), std::string(c.portLength, 'A'));
    }
}

}  // namespace
