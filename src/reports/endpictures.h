// The end pictures of a report setup as the PDF export embeds them: the
// active ones in order, each loaded as the report writer loads it
// (reports/reportpictures.h): from its file, or, when the file is missing or
// unreadable, the built-in picture of the same index ("PrBildres" + digit).
#pragma once

#include <string>
#include <vector>

#include "config/envrecord.h"
#include "platform/printsurface.h"

namespace reports {

struct EndPicture {
    int index = 0;    // 0..4 in the setup
    int divisor = 1;  // the picture gets 1/divisor of the width, 1..9
    platform::Picture picture;
};

// The active end pictures of the setup, in order.
std::vector<EndPicture> LoadActiveEndPictures(const frame::TReportEnv& setup);

}  // namespace reports
