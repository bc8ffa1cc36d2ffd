// Writes the seed corpora of the fuzz targets: small valid inputs of each kind, and a few just
// past the edges (a short drawing, a short icon file, a help file of exactly one full page), and
// tiny depth pictures in every PNG colour type.
// Usage: fuzz_seedgen OUTDIR ICONFILE HELPFILE
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/graph.h"
#include "platform/replay/replay.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Each kind of seed has its own builder and its own folder under OUTDIR. PaintedDrawing runs the
// program's graphics calls and captures the canvas, BlockInput packs pixels by hand, WritePngSeed
// drives libpng, and the text seeds are spelled out in main; all but the PNG pictures reach the
// disk through WriteSeed. Failures travel as exceptions to main, which stops at the first one, so
// seeds written before it stay. Existing files of the same names are replaced.
static void WriteSeed(const fs::path& dir, const std::string& name, const Bytes& bytes) {
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write seed " + (dir / name).string());
}

static void WriteText(const fs::path& dir, const std::string& name, const std::string& text) {
    WriteSeed(dir, name, Bytes(text.begin(), text.end()));
}

static Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    // Stream buffer iterators hand over the raw bytes, white space included; an empty file gives
    // an empty vector.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The canvas as Save captures it, after a few figures in several depth colours.
static Bytes PaintedDrawing(bool blank) {
    ReplayReset();
    RegisterBGIdriver(EgaVgaDriver);
    int16_t driver = EGA, mode = EGAHi;
    InitGraph(driver, mode, "");
    if (!blank) {
        SetFillStyle(SolidFill, 12);
        Bar(250, 60, 400, 150);
        SetFillStyle(SolidFill, 9);
        PieSlice(480, 180, 0, 360, 70);
        SetColor(15);
        // Runs from corner to corner of the canvas, so the first and the last pixel of the block
        // are both drawn.
        Line(208, 25, 608, 265);
        Rectangle(220, 200, 330, 260);
        // Repaints the line's last pixel. Column 608 is the 401st of the canvas, so it sits alone
        // in bit 7 of a strip's 51st byte, beside seven padding bits.
        PutPixel(608, 265, 8);
    }
    // 401 x 241 pixels at 4 planes of 51 bytes a row: 4 + 241 x 204 + 2 = 49,170 bytes, the least
    // the drawing target accepts.
    Bytes block(ImageSize(208, 25, 608, 265), 0);
    GetImage(208, 25, 608, 265, block);
    CloseGraph();
    return block;
}

// An image-block input: the 13-byte prefix of the target (position, flags, viewport), then a
// W x H block of the given colour pattern.
static Bytes BlockInput(int16_t x, int16_t y, uint8_t flags, int w, int h,
                        const int16_t (&view)[4]) {
    Bytes bytes;
    // Low byte first, as the target's WordAt reads it; -5 becomes FB FF and comes back as -5.
    auto word = [&](int v) {
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    };
    word(x);
    word(y);
    bytes.push_back(flags);
    // The parameter type admits exactly four words, which keeps the prefix at 2 + 2 + 1 + 8 = 13
    // bytes. They are written even when the flags ask for no viewport.
    for (const int16_t v : view) word(v);
    // The header holds the last column and row, not the counts: a 20 x 16 block stores 19 and 15.
    word(w - 1);
    word(h - 1);
    const int strip = (w + 7) / 8;
    // Pixel x of a row gets colour (3x + row) mod 16, stored plane 3 first. At x = 5, row 2 that
    // is 17 mod 16 = 1, so only plane 0 gets the bit 0x80 >> 5 = 0x04.
    for (int row = 0; row < h; ++row)
        for (int plane = 3; plane >= 0; --plane)
            for (int b = 0; b < strip; ++b) {
                uint8_t byte = 0;
                // The second bound leaves the padding bits zero: at w = 9 the second byte of a
                // strip can hold only bit 7.
                for (int bit = 0; bit < 8 && 8 * b + bit < w; ++bit)
                    if ((((8 * b + bit) * 3 + row) >> plane) & 1)
                        byte |= static_cast<uint8_t>(0x80 >> bit);
                bytes.push_back(byte);
            }
    word(0);  // the two spare bytes ImageSize counts
    return bytes;
}

// A tiny PNG written by libpng: width x height samples of the given colour type and bit depth,
// each sample a ramp over x and y, with a palette of grey ramps and a transparency chunk where
// the type takes one.
struct PngSeed {
    // Filled by position in main's brace lists, so the order of the fields matters. A colour type
    // and depth that PNG does not pair are refused by libpng in png_set_IHDR.
    int Width, Height, ColorType, BitDepth;
    bool Interlaced = false;
    bool Transparency = false;
};

static void WritePngSeed(const fs::path& dir, const std::string& name, const PngSeed& seed) {
    fs::create_directories(dir);
    const std::string path = (dir / name).string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot write seed " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    int channels = 1;
    if (seed.ColorType == PNG_COLOR_TYPE_GRAY_ALPHA) channels = 2;
    if (seed.ColorType == PNG_COLOR_TYPE_RGB) channels = 3;
    if (seed.ColorType == PNG_COLOR_TYPE_RGB_ALPHA) channels = 4;
    const int samples = seed.Width * channels;
    const size_t rowBytes = (static_cast<size_t>(samples) * seed.BitDepth + 7) / 8;
    std::vector<uint8_t> pixels(rowBytes * seed.Height, 0);
    const int top = (1 << seed.BitDepth) - 1;
    for (int y = 0; y < seed.Height; ++y) {
        for (int i = 0; i < samples; ++i) {
            // The ramp counts samples, not pixels, so the channels of one pixel differ. It wraps
            // at the depth: at 8 bits, sample 7 of row 0 is 259 mod 256 = 3.
            const int value = ((i + 3 * y) * 37) % (top + 1);
            uint8_t* row = &pixels[rowBytes * y];
            if (seed.BitDepth == 16) {
                // PNG stores 16-bit samples with the high byte first.
                row[2 * i] = static_cast<uint8_t>(value >> 8);
                row[2 * i + 1] = static_cast<uint8_t>(value);
            } else if (seed.BitDepth == 8) {
                row[i] = static_cast<uint8_t>(value);
            } else {
                const int bit = i * seed.BitDepth;
                // Small samples fill a byte from its high bits: at depth 4, sample 0 is shifted by
                // 4 and sample 1 by 0. The OR relies on the buffer starting as zeros.
                row[bit / 8] |= static_cast<uint8_t>(value << (8 - seed.BitDepth - bit % 8));
            }
        }
    }
    std::vector<png_bytep> rows(seed.Height);
    for (int y = 0; y < seed.Height; ++y) rows[y] = &pixels[rowBytes * y];
    std::vector<png_color> palette(static_cast<size_t>(top) + 1);
    for (size_t i = 0; i < palette.size(); ++i) {
        // Red and blue rise while green falls: at depth 2 the levels are 0, 85, 170 and 255, so
        // entry 1 is (85, 170, 85).
        const auto level = static_cast<png_byte>(i * 255 / top);
        palette[i] = {level, static_cast<png_byte>(255 - level), level};
    }
    png_byte alphas[4] = {0, 128, 255, 64};
    png_color_16 transparent{};
    transparent.gray = 1;
    transparent.red = 2;
    bool written = false;
    // A libpng error jumps back here with a nonzero value and skips the block. The vectors are
    // built before this point, so the jump passes over no destructor; keep such objects out of the
    // block. A non-null info also means that png is non-null.
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, seed.Width, seed.Height, seed.BitDepth, seed.ColorType,
                     seed.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        if (seed.ColorType == PNG_COLOR_TYPE_PALETTE)
            png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        // A palette takes the four alphas, which need at least four entries (depth 2 or more). The
        // other types take the one transparent colour, for which the count is 0.
        if (seed.Transparency)
            png_set_tRNS(png, info, alphas, seed.ColorType == PNG_COLOR_TYPE_PALETTE ? 4 : 0,
                         &transparent);
        png_write_info(png, info);
        // Takes whole rows and runs the seven Adam7 passes itself when the picture is interlaced.
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
        // Set only after the last libpng call that can jump, so after an error it still holds
        // false.
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    // The close comes first in the condition, so the file is closed even when the writing failed.
    if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write seed " + path);
}

static std::string Lines(int count, const std::string& end) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "Help line number " + std::to_string(i) + end;
    return text;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: fuzz_seedgen OUTDIR ICONFILE HELPFILE\n");
        return 2;
    }
    try {
        const fs::path out = argv[1];

        const fs::path drawings = out / "drawing_file";
        const Bytes painted = PaintedDrawing(false);
        WriteSeed(drawings, "blank.sav", PaintedDrawing(true));
        WriteSeed(drawings, "painted.sav", painted);
        Bytes longer = painted;
        // Bytes past the drawing are allowed: 49,200 must still be accepted, while the 1,000 bytes
        // of short.sav keep a good header and must be refused.
        longer.insert(longer.end(), 30, 0x5A);
        WriteSeed(drawings, "longer.sav", longer);
        WriteSeed(drawings, "short.sav", Bytes(painted.begin(), painted.begin() + 1000));

        const fs::path blocks = out / "image_block";
        const int16_t none[4] = {0, 0, 0, 0};
        const int16_t canvas[4] = {208, 25, 608, 265};
        WriteSeed(blocks, "pixel", BlockInput(0, 0, 0, 1, 1, none));
        WriteSeed(blocks, "icon", BlockInput(130, 27, 0, 20, 16, none));
        // Columns 631..639 just reach the right edge, while rows 340..351 run two past the last
        // row, 349.
        WriteSeed(blocks, "wide9", BlockInput(631, 340, 0, 9, 12, none));
        WriteSeed(blocks, "offscreen", BlockInput(-5, -3, 1, 16, 8, none));
        // Flags 3 select page 1; the target leaves bit 1 unused and puts the block with CopyPut.
        // 33 columns need 5 bytes, 7 bits of them padding.
        WriteSeed(blocks, "xor-page1", BlockInput(300, 100, 1 | (1 << 1), 33, 7, none));
        // The position counts from the viewport's corner: the block covers 598..621 by 255..274
        // and clipping at (608, 265) leaves 11 x 11 pixels.
        WriteSeed(blocks, "viewport", BlockInput(390, 230, 16 | 32, 24, 20, canvas));

        WriteSeed(out / "icon_file", "quorvant.dat", ReadAll(argv[2]));
        Bytes icons = ReadAll(argv[2]);
        // The target asks for 20 x 198 = 3,960 bytes, so an icon file of just that size becomes
        // one that must be refused.
        icons.resize(icons.size() - 1);
        WriteSeed(out / "icon_file", "short.dat", icons);

        const fs::path help = out / "help_file";
        WriteSeed(help, "quorvant.hlp", ReadAll(argv[3]));
        WriteText(help, "empty.hlp", "");
        // Thirty lines already cause one page break, so the help target expects two clicks, as it
        // does for the 31 lines of the next seed.
        WriteText(help, "full-page.hlp", Lines(30, "\n"));
        WriteText(help, "two-pages-crlf.hlp", Lines(31, "\r\n"));
        WriteText(help, "long-line.hlp", std::string(300, 'W') + "\nlast line without end");

        const fs::path depth = out / "depth_png";
        WritePngSeed(depth, "grey8.png", {7, 5, PNG_COLOR_TYPE_GRAY, 8});
        WritePngSeed(depth, "grey1.png", {9, 3, PNG_COLOR_TYPE_GRAY, 1});
        // Colour 1 is the transparent one, and only the last pixel has it: (4 + 3 x 3) x 37 = 481,
        // and 481 mod 16 = 1.
        WritePngSeed(depth, "grey4-trns.png", {5, 4, PNG_COLOR_TYPE_GRAY, 4, false, true});
        WritePngSeed(depth, "grey16-interlaced.png", {11, 9, PNG_COLOR_TYPE_GRAY, 16, true});
        WritePngSeed(depth, "grey-alpha.png", {4, 6, PNG_COLOR_TYPE_GRAY_ALPHA, 8});
        WritePngSeed(depth, "palette2-trns.png", {6, 2, PNG_COLOR_TYPE_PALETTE, 2, false, true});
        WritePngSeed(depth, "rgb16-trns.png", {3, 3, PNG_COLOR_TYPE_RGB, 16, false, true});
        WritePngSeed(depth, "rgba8-interlaced.png", {8, 8, PNG_COLOR_TYPE_RGB_ALPHA, 8, true});
        WritePngSeed(depth, "wide.png", {200, 1, PNG_COLOR_TYPE_GRAY, 8});
        WritePngSeed(depth, "tall.png", {1, 120, PNG_COLOR_TYPE_PALETTE, 8});
        WriteText(depth, "plain.pbm", "P1\n# a comment\n5 2\n01010\n1 0 1 0 1\n");
        // Nine pixels take two bytes a row; in the second row the seven padding bits are set and
        // the ninth pixel is not.
        WriteText(depth, "raw.pbm", "P4\n9 2\n\xff\x80\x01\x7f");
        WriteText(depth, "plain16.pgm", "P2\n3 2\n65535\n0 300 65535\n1 2 40000\n");
        WriteText(depth, "raw.pgm", "P5\n3 2\n15\nABCDEF");
        WriteText(depth, "plain.ppm", "P3\n2 1\n255\n255 0 7  0 128 255\n");
        // A maximum above 255 makes each sample two bytes, so 1 x 2 pixels of 3 samples need these
        // 12 bytes.
        WriteText(depth, "raw16.ppm", "P6\n1 2\n1000\nABCDEFGHIJKL");
        WriteText(depth, "rgba.pam",
                  "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n"
                  "abcdefgh");
        WriteText(depth, "bw.pam",
                  "P7\nWIDTH 3\nHEIGHT 1\nDEPTH 1\nMAXVAL 1\nTUPLTYPE BLACKANDWHITE\nENDHDR\n"
                  "\x01\x01\x01");

        const fs::path scripts = out / "replay_script";
        WriteText(scripts, "inputs.txt",
                  "# every input command\nmove 300 200\ndown\ndown 6\nup\nclick 496 287\n"
                  "drag 250 60 400 150 8\nkey 13\next 72\ntype Hello, world\nwait 3\nclose\n");
        // The drag asks for 32,767 moves, far more than the 300 reads the target makes, and its
        // corners lie off the screen.
        WriteText(scripts, "edges.txt",
                  "move -32768 32767\n\tmove 639 349\ndrag -1 -1 700 400 32767\r\nwait 0\n");
        // The target loads this script but does not run it, because its words name output
        // commands.
        WriteText(scripts, "outputs.txt",
                  "click 1 1\nscreen a.png\npage 1 b.png\ndump 0 c.dump\ntones d.txt\n"
                  "pointer e.txt\n");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fuzz_seedgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
