// The printer part of the print setups: the printer selected for printing,
// the default-printer template, and the conversions between the three
// printer names and the device-names image that the printer dialogs use.
//
// The printers themselves come from the printer service in force
// (platform::printerServiceSlot(), else the built-in PDF printer).
#pragma once

#include <string>

#include "config/envrecord.h"

namespace frame {

// The printer selected for the program's printouts. Names are UTF-8.
struct ThePrinter {
    std::string device;
    std::string driver;
    std::string port;
    bool hasDevMode = false;
    alignas(8) DevModeImage devMode{};  // aligned, so its members can be used directly
};

// The selected printer; the default printer until another is selected.
ThePrinter GetThePrinter();
// Selects a printer by its names and device mode (null: a new device mode
// of the printer's name, portrait A4); true when the printer service can
// select it.
bool SetThePrinter(const std::string& device, const std::string& driver, const std::string& port,
                   const DevModeImage* devMode);
// Forgets the selection, so that the default printer is selected again.
void ResetThePrinter();

// Reads the selected printer into p: names and device mode.
void PrinterEnvFromCurrent(TPrinterEnv& p);
// Fills p from the default printer: names, device mode (orientation, paper),
// page margins and device-names image. When there is no default printer the
// message line says "pagesetupdlg error: " and the service's number, and
// false is returned.
bool PrinterEnvDefault(TPrinterEnv& p);
// Selects the printer stored in p. Without a device mode the message line
// says "Error! Kan ej finna default skrivare." and the result is false.
bool PrinterEnvApply(const TPrinterEnv& p);
// Selects the printer of the current report setup.
bool PrinterInit();

// Builds the device-names image of p from its three names, or splits the
// image into the three names. Splitting never trusts the image: offsets
// outside it give an empty name, a missing terminator ends the name at the
// end of the image, and names are cut to 80 characters.
void PrinterEnvToDevNames(TPrinterEnv& p);
void DevNamesToPrinterEnv(TPrinterEnv& p);

// Orientation and paper of a setup's device mode.
int PrinterEnvOrientation(const TPrinterEnv& p);
void SetPrinterEnvOrientation(TPrinterEnv& p, int orientation);
int PrinterEnvPaper(const TPrinterEnv& p);
void SetPrinterEnvPaper(TPrinterEnv& p, int paperCode);
// Resolution of a setup's device mode in dots per inch (dmPrintQuality and
// dmYResolution, kept in the device mode's fixed part); 0 when the setup
// gives none, so the device's own resolution holds.
int PrinterEnvResolutionX(const TPrinterEnv& p);
int PrinterEnvResolutionY(const TPrinterEnv& p);
void SetPrinterEnvResolution(TPrinterEnv& p, int dpiX, int dpiY);
// Page margins in hundredths of a millimetre.
void SetPrinterEnvMargins(TPrinterEnv& p, int left, int top, int right, int bottom);

}  // namespace frame
