// The pictures a report can end with: files (JPEG decoded here with libjpeg,
// other formats through the platform's picture loader) and the five
// built-in pictures "PrBildres0" … "PrBildres4", drawn in code.
#pragma once

#include <string>

#include "platform/printsurface.h"

namespace reports {

constexpr int BuiltinPictureCount = 5;

// The built-in picture i (0..4; others as 0), named "PrBildres" + i.
platform::Picture BuiltinPicture(int i);

// Decodes a JPEG file; false when it is not one or cannot be read.
bool DecodeJpegFile(const std::string& pathUtf8, platform::Picture& out);
// A picture file: ".jpg" and ".jpeg" (any case) with DecodeJpegFile, others
// with the installed picture loader. False when it cannot be read.
bool LoadPictureFile(const std::string& pathUtf8, platform::Picture& out);

}  // namespace reports
