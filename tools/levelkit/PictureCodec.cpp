// Picture coding for the level tools (see PictureCodec.h).
#include "tools/levelkit/PictureCodec.h"

#include "platform/MaskedPictureFormat.h"

#include <cairo.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace levelkit {

namespace {

// Converts pictures between rows of 0xRRGGBB pixels and PNG or JPEG bytes in memory, and masks PNG
// data into kpz form and back. Both encoders pack each row into three bytes per pixel before
// handing it to the library, while decoding picks Cairo or libjpeg by the leading bytes. libpng
// and libjpeg report fatal errors by a long jump back into the calling function, which frees the
// library's objects and returns an empty result or false. Objects with destructors that live
// across such a jump are therefore created before the jump point is set.
void appendPng(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// An empty function is passed because libpng would replace a null one with its default, which
// treats the io pointer as a FILE, and here it points to a Bytes.
void flushPng(png_structp) {}

// Borrows the data for the length of one decode; pos is the next unread byte.
struct ReadCursor {
    const Bytes* data;
    std::size_t pos;
};

// Delivers all the bytes asked for or fails, since Cairo has no way to learn of a short read.
// Truncated data therefore ends as a decoding error.
cairo_status_t readFromBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* c = static_cast<ReadCursor*>(closure);
    if (c->pos + length > c->data->size())
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, c->data->data() + c->pos, length);
    c->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// libjpeg reports fatal errors through error_exit, which by default ends the process; this one
// jumps back to the caller instead.
struct JpegError {
    // Must stay the first member: libjpeg keeps only a pointer to mgr, and jpegErrorExit casts
    // that pointer back to the whole JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg does not expect this function to return. The message is formatted before the jump, while
// the error details are at hand, so that the decoder can report it.
void jpegErrorExit(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

// Keeps warnings and trace messages off stderr. They do not fail the call either; only fatal
// errors go through jpegErrorExit.
void jpegSilence(j_common_ptr, int) {}

bool decodePng(const Bytes& data, Image& out, std::string* error) {
    ReadCursor cursor{&data, 0};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readFromBytes, &cursor);
    // Cairo reports failure through the surface's status and not by a null pointer, so the failed
    // surface can still be queried and destroyed.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        if (error)
            *error = std::string("PNG decoding failed: ") + cairo_status_to_string(cairo_surface_status(s));
        cairo_surface_destroy(s);
        return false;
    }
    const int w = cairo_image_surface_get_width(s);
    const int h = cairo_image_surface_get_height(s);
    // Rows are stepped by the stride, which Cairo may make longer than four bytes times the width.
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* src = cairo_image_surface_get_data(s);
    out = Image(w, h);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(src + static_cast<std::size_t>(y) * stride);
        // The top byte is dropped without undoing Cairo's premultiplied alpha, so transparent
        // pixels come out darkened towards black: half-transparent pure red, 0x80800000, becomes
        // 0x800000.
        for (int x = 0; x < w; ++x)
            out.pixels[static_cast<std::size_t>(y) * w + x] = row[x] & 0x00FFFFFFu;
    }
    cairo_surface_destroy(s);
    return true;
}

bool decodeJpeg(const Bytes& data, Image& out, std::string* error) {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegSilence;
    // Declared before setjmp so that a jump back does not skip its destructor.
    std::vector<unsigned char> row;
    if (setjmp(err.jump)) {
        if (error)
            *error = std::string("JPEG decoding failed: ") + err.message;
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    // Has to stand between reading the header, which sets a default output format from the file,
    // and starting the decompression, which fixes it. It makes greyscale files deliver three bytes
    // per pixel too.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const int w = static_cast<int>(info.output_width);
    const int h = static_cast<int>(info.output_height);
    out = Image(w, h);
    row.resize(static_cast<std::size_t>(w) * 3);
    while (info.output_scanline < info.output_height) {
        // Read before the call below, because jpeg_read_scanlines advances output_scanline.
        const int y = static_cast<int>(info.output_scanline);
        unsigned char* rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        std::uint32_t* dst = out.pixels.data() + static_cast<std::size_t>(y) * w;
        // Red goes to the high byte: the bytes 255, 128, 0 become 0xFF8000.
        for (int x = 0; x < w; ++x)
            dst[x] = (std::uint32_t(row[3 * x]) << 16) | (std::uint32_t(row[3 * x + 1]) << 8) | row[3 * x + 2];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

Bytes PictureCodec::encodePng(const Image& image) {
    // libpng directly rather than Cairo's writer: Paeth filtering with run-length deflate gives files
    // as small as Cairo's default settings in a third of the time, which the full content set needs.
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return out;
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row(static_cast<std::size_t>(image.width) * 3);
    // The info test comes first so that a failed allocation skips setjmp. Any later libpng error
    // lands here, and the partly written output is dropped in favour of an empty result.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // The address of out is what appendPng gets back from png_get_io_ptr, so out must stay in
    // place until png_write_end is done.
    png_set_write_fn(png, &out, appendPng, flushPng);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        const std::uint32_t* src = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
        for (int x = 0; x < image.width; ++x) {
            row[3 * x] = static_cast<png_byte>(Image::red(src[x]));
            row[3 * x + 1] = static_cast<png_byte>(Image::green(src[x]));
            row[3 * x + 2] = static_cast<png_byte>(Image::blue(src[x]));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Returns empty data on failure; unlike the decoder it passes no message on.
Bytes PictureCodec::encodeJpeg(const Image& image, int quality) {
    jpeg_compress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegSilence;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<unsigned char> row(static_cast<std::size_t>(image.width) * 3);
    Bytes out;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    // libjpeg allocates the output buffer itself with malloc and leaves it to the caller, hence
    // the free after the copy.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs in_color_space to be set already, and overwrites the other parameters, so quality,
    // coding and sampling must be set after it.
    jpeg_set_defaults(&info);
    // TRUE limits the quantization values to 255, which baseline JPEG requires.
    jpeg_set_quality(&info, quality, TRUE);
    // Builds Huffman tables fitted to this picture, which costs an extra pass but changes only the
    // file size, not the pixels.
    info.optimize_coding = TRUE;
    // The defaults sample brightness at twice the rate of colour in both directions; equal factors
    // of 1 keep colour at full resolution.
    for (int c = 0; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const std::uint32_t* src = image.pixels.data() + static_cast<std::size_t>(info.next_scanline) * image.width;
        for (int x = 0; x < image.width; ++x) {
            row[3 * x] = static_cast<unsigned char>(Image::red(src[x]));
            row[3 * x + 1] = static_cast<unsigned char>(Image::green(src[x]));
            row[3 * x + 2] = static_cast<unsigned char>(Image::blue(src[x]));
        }
        unsigned char* rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // buffer and size are valid only once jpeg_finish_compress has flushed the last bytes, so the
    // copy cannot move up.
    out.assign(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

bool PictureCodec::decode(const Bytes& data, Image& out, std::string* error) {
    // The size test guards the comparison against reading past short data.
    if (data.size() > 8 && std::equal(kpz::kPngSignature.begin(), kpz::kPngSignature.end(), data.begin()))
        return decodePng(data, out, error);
    if (data.size() > 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return decodeJpeg(data, out, error);
    if (error)
        *error = "neither PNG nor JPEG data";
    return false;
}

// The marker is written before the XOR, so it is masked along with the rest. Data no longer than
// the marker is XORed without one, and unmaskKpz refuses the result.
Bytes PictureCodec::maskKpz(const Bytes& png) {
    Bytes out(png);
    if (out.size() > kpz::kMarker.size())
        std::copy(kpz::kMarker.begin(), kpz::kMarker.end(), out.begin());
    for (auto& b : out)
        b ^= kpz::kXorMask;
    return out;
}

bool PictureCodec::unmaskKpz(const Bytes& kpzData, Bytes& png, std::string* error) {
    // XOR with the same byte undoes itself, so this loop matches the one in maskKpz. png is
    // overwritten even on failure and then holds the XORed bytes.
    png = kpzData;
    for (auto& b : png)
        b ^= kpz::kXorMask;
    // Like the game's loader: only content longer than the marker can be a masked picture.
    if (png.size() <= kpz::kMarker.size() || !std::equal(kpz::kMarker.begin(), kpz::kMarker.end(), png.begin())) {
        if (error)
            *error = "no kpz marker after unmasking";
        return false;
    }
    // maskKpz discards the original signature, so it is put back from the constant. The round trip
    // relies on marker and signature having the same length.
    std::copy(kpz::kPngSignature.begin(), kpz::kPngSignature.end(), png.begin());
    return true;
}

} // namespace levelkit
