// The end pictures of a report setup, loaded as the report writer and the
// PDF export place them: the active ones in order, each from its file (JPEG
// decoded here, other formats through the platform's picture loader) or,
// when the file is missing or unreadable, the built-in picture of the same
// index ("PrBildres" + the digit).
#pragma once

#include <string>
#include <vector>

#include "config/envrecord.h"
#include "platform/printsurface.h"

namespace reports {

constexpr char BuiltInPicturePrefix[] = "PrBildres";

struct EndPicture {
    int index = 0;    // 0..4 in the setup
    int divisor = 1;  // the picture gets 1/divisor of the width, 1..9
    platform::Picture picture;
};

// The built-in picture i (0..4): a small framed emblem, never empty.
platform::Picture BuiltInPicture(int i);

// Loads one picture file; false when it cannot be read.
bool LoadPictureFile(const std::string& pathUtf8, platform::Picture& out);

// The active end pictures of the setup, in order.
std::vector<EndPicture> LoadActiveEndPictures(const frame::TReportEnv& setup);

}  // namespace reports
