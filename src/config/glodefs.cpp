// Program-wide values, the configuration in memory, and the start and end
// of the configuration: folders, loading or rebuilding the file, the data
// directory.
#include "config/glodefs.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QDir>
#include <QStandardPaths>

#include "config/envdefaults.h"
#include "config/envfile.h"
#include "config/pdfprinter.h"
#include "config/printerenv.h"
#include "platform/printer.h"
#include "text/codepage.h"
#include "text/messages.h"
#include "text/textutil.h"
#include "text/tider.h"

namespace frame {

std::string ProgramId = ProgramIdText;
Tappname ProgramIndex = ThisProgramIndex;
// The scale starts at its smallest value, 100 per cent.
std::int16_t FrameScale = MinFrameScale;

namespace {

constexpr char EnvFileExtension[] = ".P64";
constexpr char DataFolder[] = "data";
constexpr char TextFolder[] = "text";
constexpr int ErrorNumberWidth = 3;

// All configuration state lives behind one function-local static, so it exists on first use
// whatever order the globals are initialised in.
struct EnvState {
    std::unique_ptr<TEnvRecord> env;
    std::unique_ptr<TLabelEnv> label;
    std::unique_ptr<TReportEnv> report;
    std::unique_ptr<TPrinterEnv> defaultPrinter;
    std::string filePath;
    std::string dataHome;
    bool started = false;  // between EnvInit and EnvExit
    // Whether the file is read at start and written at end; it can only be true with a non-empty
    // ProgramId.
    bool inUse = false;
};

EnvState& state() {
    static EnvState s;
    return s;
}

// The buffers exist from EnvInit to EnvExit; a use outside that time gets a
// zeroed buffer rather than a crash.
template <typename T>
T& buffer(std::unique_ptr<T>& p) {
    // Creates the buffer on first use outside EnvInit..EnvExit; it stays until freeBuffers.
    if (!p) p = std::make_unique<T>();
    return *p;
}

void allocateBuffers() {
    EnvState& s = state();
    // Replaces any earlier buffers, so a second EnvInit without EnvExit discards what was in
    // memory.
    s.env = std::make_unique<TEnvRecord>();
    s.label = std::make_unique<TLabelEnv>();
    s.report = std::make_unique<TReportEnv>();
    s.defaultPrinter = std::make_unique<TPrinterEnv>();
}

void freeBuffers() {
    EnvState& s = state();
    s.env.reset();
    s.label.reset();
    s.report.reset();
    s.defaultPrinter.reset();
}

std::string ansi(const std::string& path) { return text::Utf8ToAnsi(path); }

// mkpath also creates missing parent folders and returns true when the folder already exists.
bool makeFolder(const std::string& path) { return QDir().mkpath(QString::fromStdString(path)); }

// The configuration folder and the file path in it.
void prepareConfigFolder() {
    EnvState& s = state();
    s.filePath.clear();
    const std::string home = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
    // Without a configuration location or a program id the path stays empty.
    if (home.empty() || ProgramId.empty()) return;
    const std::string folder = home + "/" + ProgramId;
    // A folder that cannot be made only shows a box; the path is still set, so opening the file
    // fails later.
    if (!text::DirectoryExists(folder) && !makeFolder(folder))
        text::MsgBox(KindInformation, "kan inte skapa path \"" + ansi(home) + "\" ");
    // With a home of "/home/u/.config" the path becomes "/home/u/.config/BFTULOW64/BFTULOW64.P64".
    s.filePath = folder + "/" + ProgramId + EnvFileExtension;
}

// The data home with its "text" and "data" folders; failures are silent
// (the data directory then falls back to the working directory).
void prepareDataHome() {
    EnvState& s = state();
    s.dataHome.clear();
    const std::string documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    if (documents.empty() || ProgramId.empty()) return;
    const std::string home = documents + "/" + ProgramId;
    // Results are ignored; dataHome is set even when the folders could not be made.
    makeFolder(home);
    makeFolder(home + "/" + TextFolder);
    makeFolder(home + "/" + DataFolder);
    s.dataHome = home + "/" + DataFolder;
}

// A rejected file is kept beside the new one, so that a user can still get
// at its settings.
void keepRejectedFile(EnvFileStatus status) {
    // A missing file has nothing to keep, and a good one is not moved.
    if (status != EnvFileStatus::WrongSize && status != EnvFileStatus::Unreadable) return;
    const std::string& path = state().filePath;
    // On POSIX an earlier .bak is replaced; a failed rename is ignored.
    std::rename(path.c_str(), (path + ".bak").c_str());
}

// When the printer of the current report setup is absent (printers come and
// go) the settings are kept and reports go to the always-present PDF printer
// (else the default printer) until the printer is back; the history line
// says so, without a box.
void selectPrinterOrDefault() {
    if (PrinterInit()) return;
    // The name is read before the switch, so the message names the absent printer.
    const std::string device = CurrentReportEnv().printer.deviceName.str();
    if (SetThePrinter(PdfDeviceName, PdfDriverName, PdfPortName, nullptr)) {
        text::MsgBox(KindLine, "Skrivaren \"" + device + "\" finns inte nu, rapporterna skrivs till PDF-fil.");
        return;
    }
    text::MsgBox(KindLine, "Kan ej v\xE4lja skrivaren \"" + device + "\", standardskrivaren anv\xE4nds.");
    // Last resort: the template taken from the default printer at start.
    PrinterEnvApply(DefaultPrinterEnv());
}

// Loads the file; false when it is missing, of the wrong size or unreadable.
bool loadFile() {
    const EnvFileStatus status = EnvFileOpenStatus();
    if (status == EnvFileStatus::WrongSize)
        text::MsgBox(KindInformation,
                     "Versionskonflikt av konfigurationsfilen \"" + ansi(state().filePath) + "\" Nollst\xE4ller. ");
    // A missing file returns here without a box; the caller then rebuilds.
    if (status != EnvFileStatus::Opened) {
        keepRejectedFile(status);
        return false;
    }
    if (!EnvFileContentsUsable()) {
        // Closed before the file is moved aside.
        EnvFileClose();
        keepRejectedFile(EnvFileStatus::Unreadable);
        text::MsgBox(KindLine, "Konfigurationsfilen \"" + ansi(state().filePath) +
                                   "\" var ol\xE4slig och har \xE5terst\xE4llts, den gamla sparad som .bak");
        return false;
    }
    // r refers to the buffer itself, so after EnvRead it holds the current setup numbers just
    // read.
    const TEnvRecord& r = Env();
    // The chain stops at the first failure: the label setup is read only after the record, the
    // report setup only after the label setup.
    bool ok = EnvRead();
    ok = ok && LabelEnvRead(r.currentLabelEnv);
    ok = ok && ReportEnvRead(r.currentReportEnv);
    EnvFileClose();
    // Whatever was read in part stays in memory until the caller's rebuild overwrites it with
    // defaults.
    if (!ok) {
        keepRejectedFile(EnvFileStatus::Unreadable);
        return false;
    }
    // A printer is chosen only once everything has loaded.
    selectPrinterOrDefault();
    return true;
}

// The configuration of a run that does not use the file.
void defaultsInMemory() {
    // Setup 1 of each kind becomes the current one.
    EnvDefaults();
    LabelEnvDefaults(1);
    ReportEnvDefaults(1);
}

void stripTrailingSlash(std::string& path) {
    // A lone "/" is kept, so the root stays a valid path.
    if (path.size() > 1 && path.back() == '/') path.pop_back();
}

std::string workingDirectory() {
    // getcwd with a null buffer allocates one of the needed size; free releases it, and a failure
    // gives an empty string.
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    return cwd ? std::string(cwd.get()) : std::string();
}

template <std::size_t N>
void fixLength(ShortString<N>& s) {
    // A length byte above capacity is clipped, so str() never reads past the data.
    if (s.len > N) s.len = static_cast<std::uint8_t>(N);
}

template <std::size_t N>
void terminate(CharArray<N>& c) {
    // Forces the last byte to zero, so the text ends inside the array.
    c.data[N - 1] = '\0';
}

void sanitizeFont(TFontRec& f) { fixLength(f.name); }

void sanitizePrinter(TPrinterEnv& p) {
    fixLength(p.driverName);
    fixLength(p.deviceName);
    fixLength(p.portName);
    sanitizeFont(p.stor);
    sanitizeFont(p.mellan);
    sanitizeFont(p.liten);
    // Out-of-range column counts fall back to the minimum rather than being clamped.
    if (p.columns < MinPageColumns || p.columns > MaxPageColumns) p.columns = MinPageColumns;
    if (p.devMode.orientation != platform::OrientationPortrait && p.devMode.orientation != platform::OrientationLandscape)
        p.devMode.orientation = platform::OrientationPortrait;
    // A driver-data length too large for the buffer drops the driver data.
    if (p.devMode.driverExtra > DriverExtraCapacity) p.devMode.driverExtra = 0;
}

// Setup numbers run from 1 to SetupCount; 0 is not a setup.
bool validSetup(int a) { return a >= 1 && a <= SetupCount; }

template <std::size_t N>
bool lengthOk(const ShortString<N>& s) {
    return s.len <= N;
}

bool nameOk(const ShortString<SetupNameCapacity>& name) {
    if (!lengthOk(name)) return false;
    for (std::size_t i = 0; i < name.len; ++i)
        if (static_cast<unsigned char>(name.data[i]) < ' ') return false;
    return true;
}

bool printerUsable(const TPrinterEnv& p) {
    if (!lengthOk(p.driverName) || !lengthOk(p.deviceName) || !lengthOk(p.portName)) return false;
    if (!lengthOk(p.stor.name) || !lengthOk(p.mellan.name) || !lengthOk(p.liten.name)) return false;
    if (p.columns < MinPageColumns || p.columns > MaxPageColumns) return false;
    // hasDevMode is a flag, so any value above 1 marks the data as foreign.
    if (p.hasDevMode > 1 || p.devMode.driverExtra > DriverExtraCapacity) return false;
    // Without a device mode the orientation was never set.
    const int o = p.devMode.orientation;
    return !p.hasDevMode || o == platform::OrientationPortrait || o == platform::OrientationLandscape;
}

}  // namespace

// ---- start and end -------------------------------------------------------

int EnvInit(Tappname programIndex, bool inUse) {
    // Checked before anything is allocated or changed.
    if (programIndex < 0 || programIndex > MaxProgramIndex) return EnvInitBadProgramIndex;
    if (!text::MemReserveOk(EnvMemoryNeed)) {
        text::MsgBox(KindInformation, "Minnesbrist!!");
        return EnvInitNoMemory;
    }
    ProgramIndex = programIndex;
    allocateBuffers();
    state().started = true;
    // The template is filled before the file is loaded, so the printer fallback has something to
    // apply.
    PrinterEnvFromCurrent(DefaultPrinterEnv());
    PrinterEnvDefault(DefaultPrinterEnv());
    prepareConfigFolder();
    prepareDataHome();

    EnvState& s = state();
    // Without a program id there is no file path, so the file is never used.
    s.inUse = inUse && !ProgramId.empty();
    if (!s.inUse)
        defaultsInMemory();
    else if (!loadFile())
        EnvRebuild();
    // The data directory stored for this program; an empty slot keeps the working directory and
    // stores it.
    SetDataDir(Env().dirSlots[ProgramIndex]);
    return EnvInitOk;
}

bool EnvRebuild() {
    // written is the right operand of each &&, so every write is tried even after one fails.
    bool written = EnvFileCreate();
    EnvDefaults();
    for (int a = 1; a <= SetupCount; ++a) {
        LabelEnvDefaults(a);
        written = LabelEnvWrite(a) && written;
    }
    for (int a = 1; a <= SetupCount; ++a) {
        ReportEnvDefaults(a);
        written = ReportEnvWrite(a) && written;
    }
    // The record goes last: the setup defaults have put their names into it.
    written = EnvWrite() && written;
    EnvFileClose();
    // After all setups are written, setup 1 of each kind is left in memory as current.
    LabelEnvDefaults(1);
    ReportEnvDefaults(1);
    return written;
}

void EnvExit() {
    EnvState& s = state();
    // Without an EnvInit, or on a second call, nothing happens.
    if (!s.started) return;
    if (s.inUse) {
        if (EnvFileOpen()) {
            EnvWrite();
            LabelEnvWrite(Env().currentLabelEnv);
            ReportEnvWrite(Env().currentReportEnv);
        }
        // Closed even when opening failed.
        EnvFileClose();
    }
    // Selecting the template again says so in the message line when there
    // is no default printer.
    PrinterEnvApply(DefaultPrinterEnv());
    freeBuffers();
    s.inUse = false;
    s.started = false;
}

bool EnvInUse() { return state().inUse; }

// ---- the configuration in memory ---------------------------------------

TEnvRecord& Env() { return buffer(state().env); }
TLabelEnv& CurrentLabelEnv() { return buffer(state().label); }
TReportEnv& CurrentReportEnv() { return buffer(state().report); }
TPrinterEnv& DefaultPrinterEnv() { return buffer(state().defaultPrinter); }
const std::string& EnvFilePath() { return state().filePath; }
const std::string& DataHome() { return state().dataHome; }

// Out-of-range numbers give an empty name instead of indexing outside the array.
std::string LabelEnvName(int a) { return validSetup(a) ? Env().setupNames[LabelNameElement(a)].str() : std::string(); }
std::string ReportEnvName(int a) { return validSetup(a) ? Env().setupNames[ReportNameElement(a)].str() : std::string(); }

void SetLabelEnvName(int a, const std::string& ansiName) {
    if (validSetup(a)) Env().setupNames[LabelNameElement(a)] = ansiName;
}

void SetReportEnvName(int a, const std::string& ansiName) {
    if (validSetup(a)) Env().setupNames[ReportNameElement(a)] = ansiName;
}

void SanitizeEnvRecord(TEnvRecord& r) {
    if (!validSetup(r.currentLabelEnv)) r.currentLabelEnv = 1;
    if (!validSetup(r.currentReportEnv)) r.currentReportEnv = 1;
    // Only this program's base slot is checked; the slots of other programs are left as read.
    if (r.baseSlots[ProgramIndex] < 0 || r.baseSlots[ProgramIndex] > MaxBaseNumber) r.baseSlots[ProgramIndex] = 0;
    if (r.currentBase < 0 || r.currentBase > MaxBaseNumber) r.currentBase = 0;
    terminate(r.systemDir);
    terminate(r.fileMask);
    terminate(r.dataDir);
    terminate(r.exportDir);
    for (auto& slot : r.dirSlots) terminate(slot);
    for (auto& entry : r.entries) terminate(entry.text);
    fixLength(r.datornamn);
    for (auto& name : r.setupNames) fixLength(name);
}

bool EnvRecordUsable(const TEnvRecord& r) {
    if (!validSetup(r.currentLabelEnv) || !validSetup(r.currentReportEnv)) return false;
    if (!lengthOk(r.datornamn)) return false;
    bool anyName = false;
    // Elements 1..2*SetupCount hold the label and report names; element 0 is not checked.
    for (int e = 1; e <= 2 * SetupCount; ++e) {
        if (!nameOk(r.setupNames[e])) return false;
        anyName = anyName || r.setupNames[e].len > 0;
    }
    // A record whose names are all empty counts as not written by the program.
    return anyName;
}

bool LabelEnvUsable(const TLabelEnv& e) { return printerUsable(e.printer); }

bool ReportEnvUsable(const TReportEnv& e) {
    if (!printerUsable(e.printer) || !lengthOk(e.footer)) return false;
    for (const TReportPicture& pic : e.pictures)
        if (pic.divisor < MinPictureDivisor || pic.divisor > MaxPictureDivisor) return false;
    return true;
}

void SanitizeLabelEnv(TLabelEnv& e) { sanitizePrinter(e.printer); }

void SanitizeReportEnv(TReportEnv& e) {
    sanitizePrinter(e.printer);
    terminate(e.reserved2);
    fixLength(e.footer);
    for (TReportPicture& pic : e.pictures) {
        terminate(pic.fileName);
        // Unlike the column count, the divisor is clamped: 0 becomes the minimum and a large value
        // the maximum.
        if (pic.divisor < MinPictureDivisor) pic.divisor = MinPictureDivisor;
        if (pic.divisor > MaxPictureDivisor) pic.divisor = MaxPictureDivisor;
    }
}

// ---- the data directory -------------------------------------------------

bool SetDataDir(CharArray<PathCapacity + 1>& slot) {
    bool changed = true;
    const std::string folder = slot.str();
    // An empty folder skips chdir and stores the working directory the process already has.
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
        // errno is copied first, because building and showing the message can change it.
        const int error = errno;
        text::MsgBox(KindLine, "Kan ej byta till biblioteket \"" + ansi(folder) + "\" " +
                                   text::IntStrZero(error, ErrorNumberWidth));
        changed = false;
    }
    // The folder is read back, so a relative slot such as "data" is stored as the full path.
    std::string reached = workingDirectory();
    stripTrailingSlash(reached);
    // A folder too long to store is not stored cut: an empty slot means the
    // working directory of the process at the next start.
    if (reached.size() > PathCapacity) reached.clear();
    // The slot is overwritten even after a failed change, with the directory still in effect.
    slot = reached;
    Env().dataDir = reached;
    return changed;
}

std::string CurrentDataDir() { return Env().dataDir.str(); }

void LoadProgramSlots() {
    TEnvRecord& r = Env();
    // Makes the current base and data directory those of this program's slots; StoreProgramSlots
    // below copies them back.
    r.currentBase = r.baseSlots[ProgramIndex];
    r.dataDir = r.dirSlots[ProgramIndex].str();
}

void StoreProgramSlots() {
    TEnvRecord& r = Env();
    r.baseSlots[ProgramIndex] = r.currentBase;
    r.dirSlots[ProgramIndex] = r.dataDir.str();
}

}  // namespace frame
