// End pictures: files, the platform's loader and the built-in pictures.
#include "reports/endpictures.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "reports/jpegcodec.h"
#include "text/textutil.h"

namespace reports {

namespace {

constexpr int BuiltInWidth = 96;
constexpr int BuiltInHeight = 64;
constexpr int BuiltInFrame = 3;

// One tint per built-in picture.
constexpr std::uint32_t kTints[frame::ReportPictureCount] = {0x2E6B9E, 0x3C8D4F, 0xA0522D, 0x6A4C93, 0x8C8C2E};

std::string lowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

std::uint32_t blend(std::uint32_t tint, int percent) {
    auto mix = [&](int shift) {
        const int c = int((tint >> shift) & 0xFF);
        return std::uint32_t(255 - (255 - c) * percent / 100) << shift;
    };
    return 0xFF000000u | mix(16) | mix(8) | mix(0);
}

}  // namespace

platform::Picture BuiltInPicture(int i) {
    const int index = std::clamp(i, 0, frame::ReportPictureCount - 1);
    platform::Picture p;
    p.width = BuiltInWidth;
    p.height = BuiltInHeight;
    p.source = BuiltInPicturePrefix + std::to_string(index);
    p.pixels.resize(std::size_t(BuiltInWidth) * BuiltInHeight);
    const std::uint32_t tint = kTints[index];
    for (int y = 0; y < BuiltInHeight; ++y) {
        for (int x = 0; x < BuiltInWidth; ++x) {
            const bool frameLine = x < BuiltInFrame || y < BuiltInFrame || x >= BuiltInWidth - BuiltInFrame ||
                                   y >= BuiltInHeight - BuiltInFrame;
            // A diagonal band over a light ground, darker towards the bottom.
            const bool band = std::abs((x - y * 3 / 2) - 20) < 10;
            const int percent = frameLine ? 100 : band ? 70 : 10 + 25 * y / BuiltInHeight;
            p.pixels[std::size_t(y) * BuiltInWidth + x] = blend(tint, percent);
        }
    }
    return p;
}

bool LoadPictureFile(const std::string& pathUtf8, platform::Picture& out) {
    const std::string ext = lowerExtension(pathUtf8);
    if (ext == ".jpg" || ext == ".jpeg") return DecodeJpegFile(pathUtf8, out);
    platform::PictureLoader* loader = platform::pictureLoaderSlot();
    if (loader == nullptr || !loader->load(pathUtf8, out)) return false;
    if (out.source.empty()) out.source = pathUtf8;
    return !out.empty();
}

std::vector<EndPicture> LoadActiveEndPictures(const frame::TReportEnv& setup) {
    std::vector<EndPicture> pictures;
    for (int i = 0; i < frame::ReportPictureCount; ++i) {
        const frame::TReportPicture& entry = setup.pictures[i];
        if (entry.active == 0) continue;
        EndPicture p;
        p.index = i;
        p.divisor = std::clamp(int(entry.divisor), frame::MinPictureDivisor, frame::MaxPictureDivisor);
        const std::string file = entry.fileName.str();
        if (file.empty() || !text::FileExists(file) || !LoadPictureFile(file, p.picture)) p.picture = BuiltInPicture(i);
        pictures.push_back(std::move(p));
    }
    return pictures;
}

}  // namespace reports
