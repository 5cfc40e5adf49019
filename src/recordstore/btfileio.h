// The file layer of the record store: the engine status, the file handle
// record and the file primitives that turn a failing file call into an engine
// error, and the rules that turn a file block name into file names.
//
// Every primitive returns true on success. On failure it has already set
// IsamSucceeded false and IsamError by the mapping rules, and captured the
// platform error code into IsamDosError when that was still 0.
#pragma once

#include "recordstore/filesystem.h"

#include <cstdint>
#include <string>
#include <utility>

namespace isam {

// Engine status (defined in btfileio.cpp; declared for callers in efiler.h).
extern bool IsamSucceeded;
extern std::int32_t IsamError;
extern std::int32_t IsamDosError;

// Error numbers of the file layer.
constexpr std::int32_t ErrPathNotFound = 9900;
constexpr std::int32_t ErrTooManyOpenFiles = 9901;
constexpr std::int32_t ErrFileNotFound = 9903;
constexpr std::int32_t ErrInvalidHandle = 9904;
constexpr std::int32_t ErrInvalidAccessMode = 9908;
constexpr std::int32_t ErrShortRead = 10070;
constexpr std::int32_t ErrShortWrite = 10075;
constexpr std::int32_t ErrGeneral = 10140;
constexpr std::int32_t ErrSharedFlushReopen = 10150;

// Every file of the record store stays below 2 GiB: offsets are signed 32-bit.
constexpr std::int64_t MaxFileOffset = 2147483647;

void ResetStatus();
// IsamSucceeded := false, IsamError := error.
void SetError(std::int32_t error);
// Keeps the first platform error code since the last reset.
void CaptureDosError(int platformCode);

// The file calls whose failures are mapped to engine errors.
enum class FileCall { OpenExisting, Create, Delete, Rename, Close, Read, Write, Size, Truncate, Flush };

// Sets the engine error for a failed file call on `path` (used to tell "file
// not found" from "path not found") and captures the platform code.
void FileCallFailed(FileCall call, int platformCode, const std::string& path);

struct TIsamFileHandle {
    FileId Handle = InvalidFileId;
    std::string Name;  // full path, single-byte characters
    bool Exclusive = false;

    bool IsOpen() const { return Handle != InvalidFileId; }
    // Names the handle (and marks it closed).
    void SetName(const std::string& name) {
        Name = name;
        Handle = InvalidFileId;
    }
};

bool OpenExisting(TIsamFileHandle& f, bool shared, bool readOnly);
bool CreateNew(TIsamFileHandle& f);
bool CloseFile(TIsamFileHandle& f);
bool ReadAt(TIsamFileHandle& f, std::int64_t offset, std::int32_t length, void* buffer);
// Length 0 cuts the file at offset.
bool WriteAt(TIsamFileHandle& f, std::int64_t offset, std::int32_t length, const void* buffer);
bool WriteZeros(TIsamFileHandle& f, std::int64_t offset, std::int64_t count);
bool FileSize(TIsamFileHandle& f, std::int64_t& bytes);
bool TruncateFile(TIsamFileHandle& f, std::int64_t length);

enum class FlushResult { Failed, Flushed, Reopened };
// Forces the file to the device. When the platform has run out of handles
// and the file is exclusive, the file is closed and opened again instead
// (which also forces its data out): Reopened.
FlushResult FlushFile(TIsamFileHandle& f);

bool DeleteFileNamed(const std::string& name);
bool RenameFile(const std::string& from, const std::string& to);
// Fails if the target exists; with deleteSource the source goes after a
// successful copy. A failed copy gives 10075.
bool CopyFile(const std::string& from, const std::string& to, bool deleteSource);
// Never changes IsamSucceeded or IsamError; a missing file only captures the
// platform code.
bool FileExists(const std::string& name);
// Makes a newly created file's directory entry durable (failures ignored).
void FlushDirectoryOf(const std::string& name);

// File block names: "data;index" or a single base name.
std::pair<std::string, std::string> SplitName(const std::string& name);
// Replaces the extension after the last '.', unless a '/' follows that dot,
// in which case "." + ext is appended.
std::string ForceExt(const std::string& name, const std::string& ext);

// The extensions of the engine's files. The rebuild may substitute one for a
// while; everything else only reads them.
struct TIsamExtensions {
    std::string Data = "DAT";
    std::string Index = "IX";
    std::string Journal = "DIA";
    std::string Work = "SAV";
    std::string Report = "MSG";
};
TIsamExtensions& IsamExtensions();

std::string DataFileName(const std::string& blockName);
std::string IndexFileName(const std::string& blockName);
std::string JournalFileName(const std::string& blockName);

}  // namespace isam
