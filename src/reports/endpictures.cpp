// The active end pictures of a setup, loaded for the PDF export.
#include "reports/endpictures.h"

#include <algorithm>

#include "reports/reportpictures.h"
#include "text/codepage.h"
#include "text/textutil.h"

namespace reports {

// Inactive entries are skipped, but each kept picture carries its setup position in index, so the
// result can have gaps (for example indices 0 and 3 only).
std::vector<EndPicture> LoadActiveEndPictures(const frame::TReportEnv& setup) {
    std::vector<EndPicture> pictures;
    for (int i = 0; i < frame::ReportPictureCount; ++i) {
        const frame::TReportPicture& entry = setup.pictures[i];
        if (entry.active == 0) continue;
        EndPicture p;
        p.index = i;
        // A stored divisor outside the allowed range is pulled to its nearer end.
        p.divisor = std::clamp(int(entry.divisor), frame::MinPictureDivisor, frame::MaxPictureDivisor);
        const std::string file = entry.fileName.str();
        // The file is only loaded when its name is non-empty and the file exists. A failed load
        // also falls back to the built-in picture of that index.
        if (file.empty() || !text::FileExists(file) || !LoadPictureFile(text::AnsiToUtf8(file), p.picture)) {
            p.picture = BuiltinPicture(i);
        }
        pictures.push_back(std::move(p));
    }
    return pictures;
}

}  // namespace reports
