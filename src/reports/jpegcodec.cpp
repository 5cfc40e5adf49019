// libjpeg with an error manager that returns instead of ending the program.
#include "reports/jpegcodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include <jpeglib.h>

namespace reports {

namespace {

// base is first so the jpeg_error_mgr pointer libjpeg holds can be cast back to the whole struct
// to reach the jump buffer.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// Replaces libjpeg's error_exit, which would end the program, with a jump back to the setjmp in
// the running call.
[[noreturn]] void failJump(j_common_ptr info) {
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(err->jump, 1);
}

// Keeps libjpeg's warnings and messages from being printed.
void silentMessage(j_common_ptr) {}

constexpr int RgbComponents = 3;

}  // namespace

bool DecodeJpeg(const std::string& bytes, platform::Picture& out) {
    // Reset first, so every false return leaves an empty picture.
    out = platform::Picture{};
    if (bytes.empty()) return false;
    jpeg_decompress_struct info{};
    ErrorManager err{};
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = failJump;
    err.base.output_message = silentMessage;
    // Everything the jump may skip lives outside this block.
    std::vector<std::uint32_t> pixels;
    std::vector<unsigned char> line;
    // Armed before the decompressor is created, so a fatal error in any later libjpeg call lands
    // here and the state is destroyed.
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_decompress(&info);
        out = platform::Picture{};
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Asking for RGB makes libjpeg convert grey and YCbCr input, so the loop below always reads
    // three bytes a pixel.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const auto w = static_cast<std::size_t>(info.output_width);
    const auto h = static_cast<std::size_t>(info.output_height);
    pixels.resize(w * h);
    line.resize(w * RgbComponents);
    while (info.output_scanline < info.output_height) {
        // The row index is taken before reading, since jpeg_read_scanlines advances
        // output_scanline.
        const std::size_t y = info.output_scanline;
        JSAMPROW row = line.data();
        jpeg_read_scanlines(&info, &row, 1);
        for (std::size_t x = 0; x < w; ++x) {
            const unsigned char* p = &line[x * RgbComponents];
            // E.g. bytes 0x12, 0x34, 0x56 become 0xFF123456.
            pixels[y * w + x] = 0xFF000000u | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // out receives the sizes and pixels only after a finished decode.
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    out.pixels = std::move(pixels);
    // A decoded picture with no size still counts as a failure.
    return !out.empty();
}

// The whole file is read into memory; source is set only on success.
bool DecodeJpegFile(const std::string& pathUtf8, platform::Picture& out) {
    std::ifstream in(pathUtf8, std::ios::binary);
    if (!in) return false;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!DecodeJpeg(bytes, out)) return false;
    out.source = pathUtf8;
    return true;
}

bool EncodeJpeg(const platform::Picture& picture, int quality, std::string& out) {
    out.clear();
    // Refuses a picture whose pixel buffer is shorter than width * height.
    if (picture.empty() || picture.pixels.size() < std::size_t(picture.width) * std::size_t(picture.height)) return false;
    jpeg_compress_struct info{};
    ErrorManager err{};
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = failJump;
    err.base.output_message = silentMessage;
    // Filled by libjpeg's memory destination; freed with free on both the error path and the
    // normal path.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<unsigned char> line(static_cast<std::size_t>(picture.width) * RgbComponents);
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(picture.width);
    info.image_height = static_cast<JDIMENSION>(picture.height);
    info.input_components = RgbComponents;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so it must follow it, and the quality must follow
    // the defaults.
    jpeg_set_defaults(&info);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const auto w = static_cast<std::size_t>(picture.width);
    while (info.next_scanline < info.image_height) {
        const std::uint32_t* src = &picture.pixels[info.next_scanline * w];
        for (std::size_t x = 0; x < w; ++x) {
            // Only the three colour bytes are copied; the top (alpha) byte is dropped.
            line[x * RgbComponents] = static_cast<unsigned char>(src[x] >> 16);
            line[x * RgbComponents + 1] = static_cast<unsigned char>(src[x] >> 8);
            line[x * RgbComponents + 2] = static_cast<unsigned char>(src[x]);
        }
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The bytes are copied out before libjpeg's buffer is freed.
    out.assign(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return true;
}

}  // namespace reports
