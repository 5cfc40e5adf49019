// The selected printer, the default-printer template and the device-names
// image of the print setups.
#include "config/printerenv.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>

#include "config/glodefs.h"
#include "config/pdfprinter.h"
#include "text/codepage.h"
#include "text/messages.h"

namespace frame {

namespace {

// A name of 40 characters keeps its first 31 here; the zero-filled image supplies the terminator.
constexpr int DevModeNameUnits = 32;  // UTF-16 units of the device name, with its zero

// The selection shared by GetThePrinter, SetThePrinter and ResetThePrinter. It stays empty until
// SetThePrinter succeeds.
std::optional<ThePrinter>& selection() {
    static std::optional<ThePrinter> selected;
    return selected;
}

// Stored names are Windows-1252, the printer service's are UTF-8.
std::string storedName(const std::string& utf8) { return text::Utf8ToAnsi(utf8); }
// Turns a stored Windows-1252 name back into the UTF-8 form that the printer service compares
// against.
std::string serviceName(const ShortString<PrinterNameCapacity>& stored) { return text::AnsiToUtf8(stored.str()); }

// Each UTF-8 name is first narrowed to Windows-1252, and each of its bytes becomes that
// character's UTF-16 unit. The field flags tell readers that orientation and paper size are set.
DevModeImage makeDevMode(const std::string& deviceUtf8, int orientation, int paperCode) {
    DevModeImage dm{};
    const std::string ansi = storedName(deviceUtf8);
    const std::size_t n = std::min<std::size_t>(ansi.size(), DevModeNameUnits - 1);
    for (std::size_t i = 0; i < n; ++i)
        dm.deviceName[i] = static_cast<std::uint16_t>(text::Cp1252ToUnicode(static_cast<unsigned char>(ansi[i])));
    dm.size = DevModeSize;
    dm.driverExtra = 0;  // printers here carry no driver-private data
    dm.fields = DevModeHasOrientation | DevModeHasPaperSize;
    dm.orientation = static_cast<std::int16_t>(orientation);
    dm.paperSize = static_cast<std::int16_t>(paperCode);
    return dm;
}

// Zeroes the byte range of p that DevModeAreaOffset and DevModeAreaSize give. This runs before a
// new device mode is written, so any byte the new one leaves unset reads as zero.
void clearDevModeArea(TPrinterEnv& p) {
    std::memset(reinterpret_cast<unsigned char*>(&p) + DevModeAreaOffset, 0, DevModeAreaSize);
}

// Writes one name at unit offset `at`; returns the offset after its zero.
// A name that does not fit is cut; one that has no room at all is left out.
int putDevName(DevNamesImage& img, int at, const std::string& ansi) {
    // When an earlier name filled the image, this name gets no room and its offset equals
    // DevNamesUnits, which getDevName reads as empty.
    if (at >= DevNamesUnits) return at;
    for (unsigned char c : ansi) {
        // One unit is kept back for the terminator. If at starts at DevNamesUnits - 1, no
        // character is written, the zero goes there, and the result is DevNamesUnits.
        if (at >= DevNamesUnits - 1) break;
        img.chars[at - DevNamesFirstChar] = static_cast<std::uint16_t>(text::Cp1252ToUnicode(c));
        ++at;
    }
    img.chars[at - DevNamesFirstChar] = 0;
    return at + 1;
}

// Offsets below DevNamesFirstChar or past the image give an empty name. Reading stops at a zero
// unit, at the end of the image, or once PrinterNameCapacity characters have been taken.
std::string getDevName(const DevNamesImage& img, std::uint16_t offset) {
    std::string name;
    for (int at = offset; at >= DevNamesFirstChar && at < DevNamesUnits; ++at) {
        const std::uint16_t u = img.chars[at - DevNamesFirstChar];
        if (u == 0 || name.size() >= static_cast<std::size_t>(PrinterNameCapacity)) break;
        name.push_back(static_cast<char>(text::UnicodeToCp1252(u)));
    }
    return name;
}

// The image is cleared first, and each offset is recorded before its name is written. The three
// names therefore lie back to back, each after the previous name's zero.
void buildDevNames(DevNamesImage& img, const std::string& driver, const std::string& device,
                   const std::string& port, std::uint16_t defaultFlag) {
    img = DevNamesImage{};
    int at = DevNamesFirstChar;
    img.driverOffset = static_cast<std::uint16_t>(at);
    at = putDevName(img, at, driver);
    img.deviceOffset = static_cast<std::uint16_t>(at);
    at = putDevName(img, at, device);
    img.outputOffset = static_cast<std::uint16_t>(at);
    putDevName(img, at, port);
    img.defaultFlag = defaultFlag;
}

}  // namespace

// The default is not stored in the selection, so the service is asked again on every call. If it
// has no default printer, the names are empty and hasDevMode is false.
ThePrinter GetThePrinter() {
    if (selection()) return *selection();
    ThePrinter p;
    platform::PrinterSetup def;
    int error = 0;
    if (ActivePrinterService().defaultPrinter(def, error)) {
        p.device = def.names.deviceName;
        p.driver = def.names.driverName;
        p.port = def.names.portName;
        p.hasDevMode = true;
        p.devMode = makeDevMode(def.names.deviceName, def.orientation, def.paperCode);
    }
    return p;
}

bool SetThePrinter(const std::string& device, const std::string& driver, const std::string& port,
                   const DevModeImage* devMode) {
    // Refused names leave the current selection unchanged. Driver and port are stored as given and
    // are not checked.
    if (!ActivePrinterService().canSelect(device)) return false;
    ThePrinter p;
    p.device = device;
    p.driver = driver;
    p.port = port;
    // Without a device mode the printer gets a fresh one of its own name.
    p.hasDevMode = true;
    p.devMode = devMode != nullptr ? *devMode
                                   : makeDevMode(device, platform::OrientationPortrait, platform::PaperA4);
    selection() = p;
    return true;
}

void ResetThePrinter() { selection().reset(); }

// Without a device mode, which happens when no printer is selected and there is no default, p is
// left unchanged.
void PrinterEnvFromCurrent(TPrinterEnv& p) {
    const ThePrinter cur = GetThePrinter();
    if (!cur.hasDevMode) return;
    clearDevModeArea(p);
    p.hasDevMode = 1;
    p.devMode = cur.devMode;
    // The stored device mode carries no driver-private data, whatever the selected one claims.
    p.devMode.driverExtra = 0;
    // Names are stored in Windows-1252; PrinterEnvApply converts them back.
    p.deviceName = storedName(cur.device);
    p.driverName = storedName(cur.driver);
    p.portName = storedName(cur.port);
}

bool PrinterEnvDefault(TPrinterEnv& p) {
    platform::PrinterSetup def;
    int error = 0;
    if (!ActivePrinterService().defaultPrinter(def, error)) {
        text::SetLastMessage("pagesetupdlg error: " + std::to_string(error));
        return false;
    }
    clearDevModeArea(p);
    p.devMode = makeDevMode(def.names.deviceName, def.orientation, def.paperCode);
    // The names go into the image first, and DevNamesToPrinterEnv then reads them back out. The
    // three name fields are therefore cut exactly as the image cuts them.
    buildDevNames(p.devNames, storedName(def.names.driverName), storedName(def.names.deviceName),
                  storedName(def.names.portName), DevNamesDefault);
    DevNamesToPrinterEnv(p);
    // SetPrinterEnvMargins only adds flags, so the page setup is emptied first to drop any flags
    // from an earlier setup.
    p.pageSetup = PageSetupImage{};
    SetPrinterEnvMargins(p, def.marginLeft, def.marginTop, def.marginRight, def.marginBottom);
    p.hasDevMode = 1;
    return true;
}

bool PrinterEnvApply(const TPrinterEnv& p) {
    if (!p.hasDevMode) {
        text::SetLastMessage("Error! Kan ej finna default skrivare.");
        return false;
    }
    // The stored device mode is passed along, so orientation, paper and resolution carry over to
    // the selection.
    return SetThePrinter(serviceName(p.deviceName), serviceName(p.driverName), serviceName(p.portName), &p.devMode);
}

bool PrinterInit() {
    const TPrinterEnv& p = CurrentReportEnv().printer;
    // With no stored device mode, null is passed, and SetThePrinter gives the printer a fresh
    // portrait A4 one.
    return SetThePrinter(serviceName(p.deviceName), serviceName(p.driverName), serviceName(p.portName),
                         p.hasDevMode ? &p.devMode : nullptr);
}

void PrinterEnvToDevNames(TPrinterEnv& p) {
    // A default flag of 0 marks these names as not the default printer, unlike PrinterEnvDefault.
    buildDevNames(p.devNames, p.driverName.str(), p.deviceName.str(), p.portName.str(), 0);
}

void DevNamesToPrinterEnv(TPrinterEnv& p) {
    p.driverName = getDevName(p.devNames, p.devNames.driverOffset);
    p.deviceName = getDevName(p.devNames, p.devNames.deviceOffset);
    p.portName = getDevName(p.devNames, p.devNames.outputOffset);
}

int PrinterEnvOrientation(const TPrinterEnv& p) { return p.devMode.orientation; }

void SetPrinterEnvOrientation(TPrinterEnv& p, int orientation) {
    p.devMode.orientation = static_cast<std::int16_t>(orientation);
    // The field bit is set as well, so the device mode declares that it carries an orientation.
    p.devMode.fields |= DevModeHasOrientation;
}

int PrinterEnvPaper(const TPrinterEnv& p) { return p.devMode.paperSize; }

void SetPrinterEnvPaper(TPrinterEnv& p, int paperCode) {
    p.devMode.paperSize = static_cast<std::int16_t>(paperCode);
    p.devMode.fields |= DevModeHasPaperSize;
}

namespace {
// Offsets in the device mode's fixed part, counted from DevModeImage::rest.
constexpr std::size_t PrintQualityAt = 90 - offsetof(DevModeImage, rest);
// The rest member is a byte array, so these positions index into it directly.
constexpr std::size_t YResolutionAt = 96 - offsetof(DevModeImage, rest);
constexpr std::uint32_t DevModeHasPrintQuality = 0x400;
constexpr std::uint32_t DevModeHasYResolution = 0x2000;

// Copying through memcpy reads the 16-bit value without relying on the byte array's alignment.
int readShort(const DevModeImage& dm, std::size_t at) {
    std::int16_t v = 0;
    std::memcpy(&v, dm.rest + at, sizeof v);
    return v;
}

void writeShort(DevModeImage& dm, std::size_t at, int value) {
    const auto v = static_cast<std::int16_t>(value);
    std::memcpy(dm.rest + at, &v, sizeof v);
}
}  // namespace

// Returns 0 when there is no device mode or its flag is unset. Negative stored values also become
// 0.
int PrinterEnvResolutionX(const TPrinterEnv& p) {
    if (!p.hasDevMode || !(p.devMode.fields & DevModeHasPrintQuality)) return 0;
    return std::max(0, readShort(p.devMode, PrintQualityAt));  // negative values are draft/high quality codes
}

int PrinterEnvResolutionY(const TPrinterEnv& p) {
    // Without its own flag, Y follows X. A print quality of 300 with no Y flag gives 300 for Y as
    // well.
    if (!p.hasDevMode || !(p.devMode.fields & DevModeHasYResolution)) return PrinterEnvResolutionX(p);
    return std::max(0, readShort(p.devMode, YResolutionAt));
}

// Both values are cut to 16 bits, and both flags are set even when a value is 0.
void SetPrinterEnvResolution(TPrinterEnv& p, int dpiX, int dpiY) {
    writeShort(p.devMode, PrintQualityAt, dpiX);
    writeShort(p.devMode, YResolutionAt, dpiY);
    p.devMode.fields |= DevModeHasPrintQuality | DevModeHasYResolution;
}

void SetPrinterEnvMargins(TPrinterEnv& p, int left, int top, int right, int bottom) {
    p.pageSetup.structSize = PageSetupSize;
    // Margins written here are always read back as hundredths of a millimetre.
    p.pageSetup.flags |= PageSetupMargins | PageSetupHundredthsOfMm;
    p.pageSetup.marginLeft = left;
    p.pageSetup.marginTop = top;
    p.pageSetup.marginRight = right;
    p.pageSetup.marginBottom = bottom;
}

}  // namespace frame
