// PNG pictures of pages: colour indices written as a palette image through libpng, under a
// temporary name first so that a picture appears complete or not at all.
#include "gfx/png.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

const uint8_t EgaPalette[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// Writes the picture to an open file; false when libpng reports an error.
static bool WritePngStream(FILE* file, const uint8_t* pixels, int width, int height, int scale) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Everything that must be freed on an error jump is claimed before setjmp.
    std::vector<png_byte> row(static_cast<size_t>(width) * scale);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width * scale),
                 static_cast<png_uint_32>(height * scale), 4, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    for (int i = 0; i < 16; ++i) {
        palette[i].red = EgaPalette[i][0];
        palette[i].green = EgaPalette[i][1];
        palette[i].blue = EgaPalette[i][2];
    }
    png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    png_set_packing(png);  // one index a byte in, four bits a pixel out
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const png_byte index = pixels[static_cast<size_t>(y) * width + x] & 15;
            for (int s = 0; s < scale; ++s) row[static_cast<size_t>(x) * scale + s] = index;
        }
        for (int s = 0; s < scale; ++s) png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height,
                     int scale) {
    if (pixels == nullptr || width <= 0 || height <= 0 || scale <= 0 || path.empty()) return false;
    if (static_cast<long long>(width) * scale > 1 << 20 ||
        static_cast<long long>(height) * scale > 1 << 20)
        return false;
    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".tmpXXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);  // with its terminating zero
    const int fd = mkstemp(name.data());
    if (fd < 0) return false;
    fchmod(fd, 0644);  // an ordinary picture file, not the private mode of a temporary
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        unlink(name.data());
        return false;
    }
    bool ok = WritePngStream(file, pixels, width, height, scale);
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok) ok = std::rename(name.data(), path.c_str()) == 0;
    if (!ok) unlink(name.data());
    return ok;
}
