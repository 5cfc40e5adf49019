// libjpeg's compressor with an error manager that returns instead of ending
// the program.
#include "reports/jpegencode.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace reports {

namespace {

// The libjpeg error manager comes first so its pointer can be cast back to reach the jump buffer.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// Jumps back to the setjmp in EncodeJpeg instead of letting libjpeg end the program.
[[noreturn]] void failJump(j_common_ptr info) {
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(err->jump, 1);
}

// Suppresses libjpeg's printed messages.
void silentMessage(j_common_ptr) {}

constexpr int RgbComponents = 3;

}  // namespace

bool EncodeJpeg(const platform::Picture& picture, int quality, std::string& out) {
    out.clear();
    // Empty pictures and pixel buffers shorter than width * height are refused before libjpeg
    // starts.
    if (picture.empty() || picture.pixels.size() < std::size_t(picture.width) * std::size_t(picture.height)) return false;
    jpeg_compress_struct info{};
    ErrorManager err{};
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = failJump;
    err.base.output_message = silentMessage;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<unsigned char> line(static_cast<std::size_t>(picture.width) * RgbComponents);
    // A fatal libjpeg error lands here; the compressor and any output buffer are released.
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&info);
    // libjpeg allocates and grows buffer; size holds the final length after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(picture.width);
    info.image_height = static_cast<JDIMENSION>(picture.height);
    info.input_components = RgbComponents;
    info.in_color_space = JCS_RGB;
    // Defaults depend on the colour space set above; quality is applied after them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const auto w = static_cast<std::size_t>(picture.width);
    while (info.next_scanline < info.image_height) {
        // One scanline at a time, repacked from 0xFFRRGGBB into three bytes per pixel.
        const std::uint32_t* src = &picture.pixels[info.next_scanline * w];
        for (std::size_t x = 0; x < w; ++x) {
            line[x * RgbComponents] = static_cast<unsigned char>(src[x] >> 16);
            line[x * RgbComponents + 1] = static_cast<unsigned char>(src[x] >> 8);
            line[x * RgbComponents + 2] = static_cast<unsigned char>(src[x]);
        }
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Copied out before the buffer is freed.
    out.assign(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return true;
}

}  // namespace reports
