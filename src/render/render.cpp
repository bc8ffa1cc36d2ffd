// The companion's renderers: stereograms of drawing files as Process draws them, depth pictures
// into drawing files, drawing files into pictures, and the generator's rule on maps of any size.
#include "render/render.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "disk/careful_file.h"
#include "platform/platform.h"
#include "state/screen_setup.h"
#include "state/state.h"
#include "stereo/random.h"
#include "stereo/stereogram.h"

// ---- Graphics mode and the canvas ----

bool OpenRenderGraphics() {
    return GraphActive() || EnterProgramGraphics();
}

ImageBlock CanvasToBlock(const CanvasPixels& canvas) {
    SetActivePage(0);
    for (int y = 0; y < CanvasHeight; ++y) {
        for (int x = 0; x < CanvasWidth; ++x) {
            PutPixel(static_cast<int16_t>(CanvasX + x), static_cast<int16_t>(CanvasY + y),
                     canvas[static_cast<size_t>(y) * CanvasWidth + x]);
        }
    }
    const int16_t right = CanvasX + CanvasWidth - 1;
    const int16_t bottom = CanvasY + CanvasHeight - 1;
    ImageBlock block(ImageSize(CanvasX, CanvasY, right, bottom), 0);
    GetImage(CanvasX, CanvasY, right, bottom, block);
    return block;
}

// The canvas rectangle of page 0, as colour indices.
static CanvasPixels CanvasOfPage0() {
    const uint8_t* page = PagePixels(0);
    CanvasPixels canvas(static_cast<size_t>(CanvasWidth) * CanvasHeight);
    for (int y = 0; y < CanvasHeight; ++y) {
        const uint8_t* row = page + static_cast<size_t>(CanvasY + y) * ScreenWidth + CanvasX;
        std::copy(row, row + CanvasWidth, canvas.begin() + static_cast<long>(y) * CanvasWidth);
    }
    return canvas;
}

CanvasPixels BlockToCanvas(const ImageBlock& block) {
    SetActivePage(0);
    PutImage(CanvasX, CanvasY, block, CopyPut);
    return CanvasOfPage0();
}

void DrawStereogram(const ImageBlock& drawing, uint32_t seed) {
    SetActivePage(0);
    PutImage(CanvasX, CanvasY, drawing, CopyPut);
    // What the result view does before it calls the generator.
    SetActivePage(1);
    SetFillStyle(SolidFill, 0);
    Bar(0, 0, ScreenWidth - 1, ScreenHeight - 1);
    SetVisualPage(1);
    Randomize(seed);
    GenerateStereogram();
}

// ---- Depth pictures ----

uint8_t DepthColor(uint8_t grey) {
    if (grey == 0) return 0;
    return static_cast<uint8_t>(15 - (grey - 1) * 8 / 255);
}

// The state of one PNG read. The decoding procedure changes only what lives here, never its own
// locals, because a longjmp back into it leaves changed locals undefined. The bytes come from an
// open file or from memory; the pixels are RGBA, 8 bits a channel or 16 (host order).
struct PngRead {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    FILE* File = nullptr;
    const std::vector<uint8_t>* Bytes = nullptr;
    size_t At = 0;
    bool Sixteen = false;
    char Message[200] = "";
    char Warning[200] = "";  // the last warning: libpng explains some refusals only there
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::vector<uint8_t> Rgba;
    std::vector<uint16_t> Rgba16;
    std::vector<png_bytep> Rows;
};

static void PngFailed(png_structp png, png_const_charp message) {
    PngRead* read = static_cast<PngRead*>(png_get_error_ptr(png));
    std::snprintf(read->Message, sizeof read->Message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings (an odd colour profile and the like) change nothing in the pixels; the last one is kept
// for the message should the read fail.
static void PngWarned(png_structp png, png_const_charp message) {
    PngRead* read = static_cast<PngRead*>(png_get_error_ptr(png));
    std::snprintf(read->Warning, sizeof read->Warning, "%s", message);
}

static void PngBytesFromMemory(png_structp png, png_bytep data, png_size_t length) {
    PngRead* read = static_cast<PngRead*>(png_get_io_ptr(png));
    if (read->Bytes->size() - read->At < length) png_error(png, "the picture is cut short");
    std::memcpy(data, read->Bytes->data() + read->At, length);
    read->At += length;
}

// Decodes the whole picture into RGBA. Holds no object with a destructor, so a longjmp from
// libpng skips nothing.
static bool DecodeRgba(PngRead* read) {
    if (setjmp(png_jmpbuf(read->Png))) return false;
    if (read->Bytes != nullptr) {
        png_set_read_fn(read->Png, read, PngBytesFromMemory);
    } else {
        png_init_io(read->Png, read->File);
    }
    png_set_user_limits(read->Png, MaxPictureSide, MaxPictureSide);
    // Only the image chunks and tRNS change the pixels; every other chunk is skipped unheld, so
    // a tiny file declaring a chunk of gigabytes cannot make the reader reserve them.
    png_set_keep_unknown_chunks(read->Png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(read->Png, read->Info);
    read->Width = png_get_image_width(read->Png, read->Info);
    read->Height = png_get_image_height(read->Png, read->Info);
    if (static_cast<uint64_t>(read->Width) * read->Height > MaxPicturePixels) {
        png_error(read->Png, "picture too large");
    }
    png_set_expand(read->Png);
    if (read->Sixteen) {
        png_set_expand_16(read->Png);  // 8 bits v become 257 v: the same fraction of white
        if constexpr (std::endian::native == std::endian::little) png_set_swap(read->Png);
    } else {
        png_set_scale_16(read->Png);
    }
    png_set_gray_to_rgb(read->Png);
    png_set_add_alpha(read->Png, read->Sixteen ? 0xFFFF : 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(read->Png);
    png_read_update_info(read->Png, read->Info);
    const size_t rowValues = static_cast<size_t>(read->Width) * 4;
    const size_t rowBytes = rowValues * (read->Sixteen ? 2 : 1);
    if (png_get_rowbytes(read->Png, read->Info) != rowBytes) png_error(read->Png, "unusual layout");
    read->Rows.resize(read->Height);
    if (read->Sixteen) {
        read->Rgba16.resize(rowValues * read->Height);
        for (uint32_t y = 0; y < read->Height; ++y)
            read->Rows[y] = reinterpret_cast<png_bytep>(read->Rgba16.data() + rowValues * y);
    } else {
        read->Rgba.resize(rowBytes * read->Height);
        for (uint32_t y = 0; y < read->Height; ++y)
            read->Rows[y] = read->Rgba.data() + rowBytes * y;
    }
    png_read_image(read->Png, read->Rows.data());
    png_read_end(read->Png, nullptr);
    return true;
}

// One read from start to end; false with libpng's reason (and its last warning) in why.
static bool RunPngRead(PngRead& read, std::string& why) {
    read.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, PngFailed, PngWarned);
    if (read.Png != nullptr) read.Info = png_create_info_struct(read.Png);
    bool ok = false;
    if (read.Info == nullptr) {
        std::snprintf(read.Message, sizeof read.Message, "out of memory");
    } else {
        try {
            ok = DecodeRgba(&read);
        } catch (const std::bad_alloc&) {
            std::snprintf(read.Message, sizeof read.Message, "out of memory");
        }
    }
    png_destroy_read_struct(&read.Png, &read.Info, nullptr);
    if (ok) return true;
    why = read.Message;
    if (read.Warning[0] != 0) why = std::string(read.Warning) + "; " + why;
    return false;
}

bool DecodePngRgba16(const std::vector<uint8_t>& bytes, int& width, int& height,
                     std::vector<uint16_t>& rgba, std::string& why) {
    PngRead read;
    read.Bytes = &bytes;
    read.Sixteen = true;
    if (!RunPngRead(read, why)) return false;
    width = static_cast<int>(read.Width);
    height = static_cast<int>(read.Height);
    rgba = std::move(read.Rgba16);
    return true;
}

bool ReadGreyPng(const std::string& path, GreyPicture& picture, std::string& error) {
    int fd = -1;
    std::string reason;
    if (OpenInputFile(path, FileKinds::StreamsToo, fd, reason) != InputResult::Ok) {
        error = "cannot open " + path + ": " + reason;
        return false;
    }
    FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        error = "cannot open " + path + ": " + SystemReason(errno);
        close(fd);
        return false;
    }
    PngRead read;
    read.File = file;
    std::string why;
    const bool ok = RunPngRead(read, why);
    std::fclose(file);
    if (!ok) {
        error = path + ": not a readable PNG picture (" + why + ")";
        return false;
    }
    picture.Width = static_cast<int>(read.Width);
    picture.Height = static_cast<int>(read.Height);
    picture.Pixels.resize(static_cast<size_t>(read.Width) * read.Height);
    for (size_t i = 0; i < picture.Pixels.size(); ++i) {
        const uint8_t* p = &read.Rgba[i * 4];
        const unsigned grey = (299u * p[0] + 587u * p[1] + 114u * p[2] + 500u) / 1000u;
        picture.Pixels[i] = static_cast<uint8_t>((grey * p[3] + 127u) / 255u);
    }
    return true;
}

CanvasPixels DepthCanvas(const GreyPicture& picture, DepthFit fit) {
    CanvasPixels canvas(static_cast<size_t>(CanvasWidth) * CanvasHeight, 0);
    const long w = picture.Width, h = picture.Height;
    if (w <= 0 || h <= 0) return canvas;
    // A canvas pixel as it is seen: pixelW wide and pixelH tall. On the screen that is 350 by
    // 480; taken as square, 1 by 1, the fit is the plain one of the picture's pixels.
    const long pixelW = fit == DepthFit::Screen ? ScreenHeight : 1;
    const long pixelH = fit == DepthFit::Screen ? ShapedScreenHeight : 1;
    // The fitted size, rounded to the nearest pixel and never empty: the picture fills the
    // canvas's width when, as seen, it is the wider of the two, else its height.
    long fitW = CanvasWidth, fitH = CanvasHeight;
    if (w * CanvasHeight * pixelH >= h * CanvasWidth * pixelW) {
        fitH = std::max(1L, (2 * h * CanvasWidth * pixelW + w * pixelH) / (2 * w * pixelH));
    } else {
        fitW = std::max(1L, (2 * w * CanvasHeight * pixelH + h * pixelW) / (2 * h * pixelW));
    }
    const long left = (CanvasWidth - fitW) / 2, top = (CanvasHeight - fitH) / 2;
    for (long y = 0; y < fitH; ++y) {
        const long sy = ((2 * y + 1) * h) / (2 * fitH);
        for (long x = 0; x < fitW; ++x) {
            const long sx = ((2 * x + 1) * w) / (2 * fitW);
            canvas[static_cast<size_t>((top + y) * CanvasWidth + left + x)] =
                DepthColor(picture.Pixels[static_cast<size_t>(sy * w + sx)]);
        }
    }
    return canvas;
}

// ---- The generator's rule on a map of any size ----

StereoField MapStereogram(const std::vector<uint8_t>& colors, int width, int height,
                          uint32_t seed) {
    const int tilesAcross = (width - 1 + PatternWidth - 1) / PatternWidth + 1;
    const int tilesDown = std::max(1, (height - 1 + PatternWidth - 1) / PatternWidth);
    // The field with its origin column and row in front, as on page 1.
    const int fieldW = tilesAcross * PatternWidth, fieldH = tilesDown * PatternWidth;
    const int stride = fieldW + 1;
    std::vector<uint8_t> field(static_cast<size_t>(stride) * (fieldH + 1), 0);

    // Its own source, seeded as Process seeds the program's: the same draws in the same order.
    RandomSource random;
    SeedRandom(random, seed);
    for (int x = 1; x <= PatternWidth; ++x) {
        for (int y = 1; y <= PatternWidth; ++y) {
            const uint8_t c = static_cast<uint8_t>(static_cast<int>(NextRandom(random) * 2.0) * 15);
            for (int j = 0; j < tilesAcross; ++j) {
                for (int k = 0; k < tilesDown; ++k) {
                    field[static_cast<size_t>(y + k * PatternWidth) * stride + x +
                          j * PatternWidth] = c;
                }
            }
        }
    }
    // Each step reads and writes only its own row, so going row by row gives the same result as
    // the column-outer sweep of the canvas, and keeps each row in the cache.
    for (int y = 0; y < height; ++y) {
        uint8_t* row = &field[static_cast<size_t>(y) * stride];
        const uint8_t* depth = &colors[static_cast<size_t>(y) * width];
        for (int x = width - 1; x >= 0; --x) {
            const int a = depth[x] & 15;
            if (a == 0) continue;
            const int copies = x / PatternWidth + 1;
            const uint8_t d = row[x];
            const int first = (16 - a) * ShiftScale + x;
            for (int l = 0; l < copies; ++l) {
                const int column = first - l * PatternWidth;
                if (column >= 0 && column < stride) row[column] = d;
            }
        }
    }

    StereoField out{fieldW, fieldH, std::vector<uint8_t>(static_cast<size_t>(fieldW) * fieldH)};
    for (int y = 0; y < fieldH; ++y) {
        const uint8_t* from = &field[static_cast<size_t>(y + 1) * stride + 1];
        std::copy(from, from + fieldW, out.Pixels.begin() + static_cast<long>(y) * fieldW);
    }
    return out;
}

// ---- Pictures at the screen's shape ----

int ScreenShapedRows(int height, int scale) {
    const int64_t tall = static_cast<int64_t>(height) * scale * ShapedScreenHeight;
    return static_cast<int>((2 * tall + ScreenHeight) / (2 * ScreenHeight));
}

int SourceRowForPictureRow(int y, int rows, int height) {
    if (height == ScreenHeight) return PageRowForPictureRow(y, rows);
    return static_cast<int>((2 * static_cast<int64_t>(y) + 1) * height /
                            (2 * static_cast<int64_t>(rows)));
}

IndexedPicture ScreenShapedPicture(const uint8_t* pixels, int width, int height, int scale) {
    const int64_t outW = static_cast<int64_t>(width) * scale;
    const int outH = ScreenShapedRows(height, scale);
    if (width <= 0 || height <= 0 || scale <= 0 || outW * outH > MaxShapedPixels) return {};
    IndexedPicture out{static_cast<int>(outW), outH,
                       std::vector<uint8_t>(static_cast<size_t>(outW) * outH)};
    // Each source row is widened once; the rows that show it are copies of it.
    std::vector<uint8_t> wide(static_cast<size_t>(outW));
    int widened = -1;
    for (int y = 0; y < outH; ++y) {
        const int source = SourceRowForPictureRow(y, outH, height);
        if (source != widened) {
            const uint8_t* row = pixels + static_cast<size_t>(source) * width;
            for (int x = 0; x < width; ++x) {
                std::fill_n(wide.begin() + static_cast<long>(x) * scale, scale, row[x]);
            }
            widened = source;
        }
        std::copy(wide.begin(), wide.end(), out.Pixels.begin() + static_cast<long>(y) * outW);
    }
    return out;
}

uint32_t TimeOfDaySeed() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return static_cast<uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 100 +
                                 now.tv_nsec / 10000000);
}
