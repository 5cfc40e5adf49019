// JPEG pictures through libjpeg: decoding picture files (the end pictures of
// the reports and the PDF export) and encoding pictures (the PDF export's
// images and the grid's JPEG export). A damaged or unreadable file is a
// false result, never an end of the program: libjpeg's fatal errors come back
// here as a failure.
#pragma once

#include <string>

#include "platform/printsurface.h"

namespace reports {

constexpr int JpegDefaultQuality = 90;

// Decodes JPEG bytes (grey or colour) into 0xFFRRGGBB pixels.
bool DecodeJpeg(const std::string& bytes, platform::Picture& out);
bool DecodeJpegFile(const std::string& pathUtf8, platform::Picture& out);

// Encodes a picture as a baseline colour JPEG (alpha is dropped).
bool EncodeJpeg(const platform::Picture& picture, int quality, std::string& out);

}  // namespace reports
