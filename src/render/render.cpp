// The command-line renderer: stereograms of drawing files as Process draws them, depth pictures
// into drawing files, drawing files into pictures, and the generator's rule on maps of any size.
#include "render/render.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csetjmp>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <new>
#include <optional>

#include "disk/careful_file.h"
#include "files/drawing_file.h"
#include "platform/png.h"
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
// locals, because a longjmp back into it leaves changed locals undefined.
struct PngRead {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    char Message[200] = "";
    char Warning[200] = "";  // the last warning: libpng explains some refusals only there
    uint32_t Width = 0;
    uint32_t Height = 0;
    std::vector<uint8_t> Rgba;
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

// Decodes the whole file into 8-bit RGBA. Holds no object with a destructor, so a longjmp from
// libpng skips nothing.
static bool DecodeRgba(FILE* file, PngRead* read) {
    if (setjmp(png_jmpbuf(read->Png))) return false;
    png_init_io(read->Png, file);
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
    png_set_scale_16(read->Png);
    png_set_gray_to_rgb(read->Png);
    png_set_add_alpha(read->Png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(read->Png);
    png_read_update_info(read->Png, read->Info);
    const size_t rowBytes = static_cast<size_t>(read->Width) * 4;
    if (png_get_rowbytes(read->Png, read->Info) != rowBytes) png_error(read->Png, "unusual layout");
    read->Rgba.resize(rowBytes * read->Height);
    read->Rows.resize(read->Height);
    for (uint32_t y = 0; y < read->Height; ++y) read->Rows[y] = read->Rgba.data() + rowBytes * y;
    png_read_image(read->Png, read->Rows.data());
    png_read_end(read->Png, nullptr);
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
    read.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, PngFailed, PngWarned);
    if (read.Png != nullptr) read.Info = png_create_info_struct(read.Png);
    bool ok = false;
    if (read.Info == nullptr) {
        std::snprintf(read.Message, sizeof read.Message, "out of memory");
    } else {
        try {
            ok = DecodeRgba(file, &read);
        } catch (const std::bad_alloc&) {
            std::snprintf(read.Message, sizeof read.Message, "out of memory");
        }
    }
    png_destroy_read_struct(&read.Png, &read.Info, nullptr);
    std::fclose(file);
    if (!ok) {
        std::string why = read.Message;
        if (read.Warning[0] != 0) why = std::string(read.Warning) + "; " + why;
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

CanvasPixels DepthCanvas(const GreyPicture& picture) {
    CanvasPixels canvas(static_cast<size_t>(CanvasWidth) * CanvasHeight, 0);
    const long w = picture.Width, h = picture.Height;
    if (w <= 0 || h <= 0) return canvas;
    // The fitted size, rounded to the nearest pixel and never empty.
    long fitW = CanvasWidth, fitH = CanvasHeight;
    if (w * CanvasHeight >= h * CanvasWidth) {
        fitH = std::max(1L, (2 * h * CanvasWidth + w) / (2 * w));
    } else {
        fitW = std::max(1L, (2 * w * CanvasHeight + h) / (2 * h));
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

uint32_t TimeOfDaySeed() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return static_cast<uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 100 +
                                 now.tv_nsec / 10000000);
}

// ---- The command line ----

static const char* const HelpText =
    "Usage: quorvantis-render COMMAND ARGUMENTS [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  stereo DRAWING OUT.png [--seed N] [--scale K] [--crop]\n"
    "      The stereogram of a drawing file exactly as Process draws it on the screen:\n"
    "      the whole 640 x 350 screen, black and white.\n"
    "  stereo-map DEPTH.png OUT.png [--seed N] [--scale K]\n"
    "      The same rule straight on a grey depth picture of any size (no canvas, no\n"
    "      scaling): the dot field grows to fit the picture. Grey levels as for depth.\n"
    "  depth IMAGE.png OUT.sav\n"
    "      A grey depth picture (any PNG) scaled to fit the 401 x 241 canvas, aspect\n"
    "      kept, centred, into a drawing file. Black is the background; grey 1..255\n"
    "      falls in 8 levels onto colours 15 (farthest) down to 8 (nearest).\n"
    "  depthmap DRAWING OUT.png [--scale K]\n"
    "      The drawing itself, 401 x 241, in its 16 colours.\n"
    "\n"
    "Options:\n"
    "  --seed N    seed of the random dots, 0..4294967295 (default: the time of day in\n"
    "              hundredths of a second, as the program seeds itself)\n"
    "  --scale K   each pixel becomes K x K pixels, K 1..16 (default 1)\n"
    "  --crop      only the dot field and its two guide marks: screen x 80..559,\n"
    "              y 46..294 (480 x 249)\n"
    "  --help      this text\n"
    "\n"
    "An input may be - (standard input) or a pipe; the output may be - (standard\n"
    "output), a pipe or a device, which take the bytes as they come. A file is\n"
    "replaced only once its new content is complete, and only if you may write it.\n"
    "\n"
    "Exit status: 0 done, 1 an input could not be read or the output not written\n"
    "(nothing is left half-written), 2 a usage error (or an output that is an input).\n";

struct RenderOptions {
    std::vector<std::string> Files;
    std::optional<uint32_t> Seed;
    int Scale = 1;
    bool Crop = false;
};

static int UsageError(const std::string& message) {
    std::cerr << "quorvantis-render: " << message << "\n"
              << "Try 'quorvantis-render --help'.\n";
    return 2;
}

static int Failure(const std::string& message) {
    std::cerr << "quorvantis-render: " << message << "\n";
    return 1;
}

static bool ParseNumber(const std::string& text, uint64_t limit, uint64_t& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end && value <= limit;
}

// Parses the arguments after the command; "" on success, else the usage error.
static std::string ParseOptions(const std::vector<std::string>& args, bool takesSeed,
                                bool takesScale, bool takesCrop, RenderOptions& options) {
    bool filesOnly = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (filesOnly || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            options.Files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            filesOnly = true;
            continue;
        }
        std::string name = arg, value;
        const size_t equals = arg.find('=');
        const bool inlineValue = equals != std::string::npos;
        if (inlineValue) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        }
        if (name == "--crop" && takesCrop && !inlineValue) {
            options.Crop = true;
            continue;
        }
        if ((name == "--seed" && takesSeed) || (name == "--scale" && takesScale)) {
            if (!inlineValue) {
                if (i + 1 >= args.size()) return name + " needs a value";
                value = args[++i];
            }
            uint64_t number = 0;
            if (name == "--seed") {
                if (!ParseNumber(value, UINT32_MAX, number)) return "bad seed: " + value;
                options.Seed = static_cast<uint32_t>(number);
            } else {
                if (!ParseNumber(value, MaxScale, number) || number < 1) {
                    return "bad scale (1..16): " + value;
                }
                options.Scale = static_cast<int>(number);
            }
            continue;
        }
        return "unknown option for " + args[0] + ": " + arg;
    }
    if (options.Files.size() != 2) return args[0] + " takes an input and an output file";
    // Writing the output must never destroy the input, whatever names lead to the one file.
    if (IsSameFile(options.Files[0], options.Files[1])) {
        return "the output " + options.Files[1] + " is the input file " + options.Files[0];
    }
    return "";
}

// Reads a drawing file; "" when it is one, else the reason.
static std::string ReadDrawing(const std::string& name, ImageBlock& block) {
    std::string reason;
    switch (ReadDrawingFile(name, block, FileKinds::StreamsToo, &reason)) {
        case DrawingReadResult::Ok:
            return "";
        case DrawingReadResult::Missing:
            if (reason.rfind("no such file", 0) == 0) return name + ": no such file";
            return name + ": not a drawing file (" + reason + ")";
        case DrawingReadResult::Unreadable:
            return name + ": cannot be read: " + reason;
        case DrawingReadResult::NotADrawing:
            break;
    }
    return name + ": not a drawing file (a drawing file is one 401 x 241 canvas block of " +
           std::to_string(DrawingFileSize) + " bytes)";
}

static int WritePicture(const std::string& path, const uint8_t* pixels, int width, int height,
                        int scale) {
    std::string reason;
    if (!WriteIndexedPng(path, pixels, width, height, scale, FileKinds::StreamsToo, &reason)) {
        return Failure("cannot write " + path + ": " + reason);
    }
    return 0;
}

static int RunStereo(const RenderOptions& options) {
    ImageBlock drawing;
    const std::string problem = ReadDrawing(options.Files[0], drawing);
    if (!problem.empty()) return Failure(problem);
    if (!OpenRenderGraphics()) return Failure("graphics mode refused");
    DrawStereogram(drawing, options.Seed ? *options.Seed : TimeOfDaySeed());
    const uint8_t* page = PagePixels(1);
    if (!options.Crop) {
        return WritePicture(options.Files[1], page, ScreenWidth, ScreenHeight, options.Scale);
    }
    const int width = CropRight - CropLeft + 1, height = CropBottom - CropTop + 1;
    std::vector<uint8_t> cropped(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = page + static_cast<size_t>(CropTop + y) * ScreenWidth + CropLeft;
        std::copy(row, row + width, cropped.begin() + static_cast<long>(y) * width);
    }
    return WritePicture(options.Files[1], cropped.data(), width, height, options.Scale);
}

static int RunStereoMap(const RenderOptions& options) {
    GreyPicture picture;
    std::string error;
    if (!ReadGreyPng(options.Files[0], picture, error)) return Failure(error);
    std::vector<uint8_t> colors(picture.Pixels.size());
    for (size_t i = 0; i < colors.size(); ++i) colors[i] = DepthColor(picture.Pixels[i]);
    const StereoField field = MapStereogram(colors, picture.Width, picture.Height,
                                            options.Seed ? *options.Seed : TimeOfDaySeed());
    return WritePicture(options.Files[1], field.Pixels.data(), field.Width, field.Height,
                        options.Scale);
}

static int RunDepth(const RenderOptions& options) {
    GreyPicture picture;
    std::string error;
    if (!ReadGreyPng(options.Files[0], picture, error)) return Failure(error);
    if (!OpenRenderGraphics()) return Failure("graphics mode refused");
    const ImageBlock block = CanvasToBlock(DepthCanvas(picture));
    std::string reason;
    if (!WriteDrawingFile(options.Files[1], block, FileKinds::StreamsToo, &reason)) {
        return Failure("cannot write " + options.Files[1] + ": " + reason);
    }
    return 0;
}

static int RunDepthMap(const RenderOptions& options) {
    ImageBlock drawing;
    const std::string problem = ReadDrawing(options.Files[0], drawing);
    if (!problem.empty()) return Failure(problem);
    if (!OpenRenderGraphics()) return Failure("graphics mode refused");
    const CanvasPixels canvas = BlockToCanvas(drawing);
    return WritePicture(options.Files[1], canvas.data(), CanvasWidth, CanvasHeight, options.Scale);
}

int RenderMain(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") {
            std::cout << HelpText;
            return 0;
        }
    }
    if (args.empty()) return UsageError("no command given");
    const std::string& command = args[0];
    RenderOptions options;
    std::string problem;
    if (command == "stereo") {
        problem = ParseOptions(args, true, true, true, options);
        if (problem.empty()) return RunStereo(options);
    } else if (command == "stereo-map") {
        problem = ParseOptions(args, true, true, false, options);
        if (problem.empty()) return RunStereoMap(options);
    } else if (command == "depth") {
        problem = ParseOptions(args, false, false, false, options);
        if (problem.empty()) return RunDepth(options);
    } else if (command == "depthmap") {
        problem = ParseOptions(args, false, true, false, options);
        if (problem.empty()) return RunDepthMap(options);
    } else {
        problem = "unknown command: " + command;
    }
    return UsageError(problem);
}
