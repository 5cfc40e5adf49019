// Pictures encoded as JPEG through libjpeg: the PDF export's images and the
// grid's JPEG export. (Decoding picture files is reports/reportpictures.h.)
// libjpeg's fatal errors come back here as a false result, never as an end
// of the program.
#pragma once

#include <string>

#include "platform/printsurface.h"

namespace reports {

constexpr int JpegDefaultQuality = 90;

// Encodes a picture as a baseline colour JPEG (alpha is dropped).
bool EncodeJpeg(const platform::Picture& picture, int quality, std::string& out);

}  // namespace reports
