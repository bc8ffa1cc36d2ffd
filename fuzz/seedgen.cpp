// Writes the seed corpora of the fuzz targets: small valid inputs of each kind, and a few just
// past the edges (a short drawing, a short icon file, a help file of exactly one full page).
// Usage: fuzz_seedgen OUTDIR ICONFILE HELPFILE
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
        Line(208, 25, 608, 265);
        Rectangle(220, 200, 330, 260);
        PutPixel(608, 265, 8);
    }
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
    auto word = [&](int v) {
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    };
    word(x);
    word(y);
    bytes.push_back(flags);
    for (const int16_t v : view) word(v);
    word(w - 1);
    word(h - 1);
    const int strip = (w + 7) / 8;
    for (int row = 0; row < h; ++row)
        for (int plane = 3; plane >= 0; --plane)
            for (int b = 0; b < strip; ++b) {
                uint8_t byte = 0;
                for (int bit = 0; bit < 8 && 8 * b + bit < w; ++bit)
                    if ((((8 * b + bit) * 3 + row) >> plane) & 1)
                        byte |= static_cast<uint8_t>(0x80 >> bit);
                bytes.push_back(byte);
            }
    word(0);  // the two spare bytes ImageSize counts
    return bytes;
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
        longer.insert(longer.end(), 30, 0x5A);
        WriteSeed(drawings, "longer.sav", longer);
        WriteSeed(drawings, "short.sav", Bytes(painted.begin(), painted.begin() + 1000));

        const fs::path blocks = out / "image_block";
        const int16_t none[4] = {0, 0, 0, 0};
        const int16_t canvas[4] = {208, 25, 608, 265};
        WriteSeed(blocks, "pixel", BlockInput(0, 0, 0, 1, 1, none));
        WriteSeed(blocks, "icon", BlockInput(130, 27, 0, 20, 16, none));
        WriteSeed(blocks, "wide9", BlockInput(631, 340, 0, 9, 12, none));
        WriteSeed(blocks, "offscreen", BlockInput(-5, -3, 1, 16, 8, none));
        WriteSeed(blocks, "xor-page1", BlockInput(300, 100, 1 | (1 << 1), 33, 7, none));
        WriteSeed(blocks, "viewport", BlockInput(390, 230, 16 | 32, 24, 20, canvas));

        WriteSeed(out / "icon_file", "quorvant.dat", ReadAll(argv[2]));
        Bytes icons = ReadAll(argv[2]);
        icons.resize(icons.size() - 1);
        WriteSeed(out / "icon_file", "short.dat", icons);

        const fs::path help = out / "help_file";
        WriteSeed(help, "quorvant.hlp", ReadAll(argv[3]));
        WriteText(help, "empty.hlp", "");
        WriteText(help, "full-page.hlp", Lines(30, "\n"));
        WriteText(help, "two-pages-crlf.hlp", Lines(31, "\r\n"));
        WriteText(help, "long-line.hlp", std::string(300, 'W') + "\nlast line without end");

        const fs::path scripts = out / "replay_script";
        WriteText(scripts, "inputs.txt",
                  "# every input command\nmove 300 200\ndown\ndown 6\nup\nclick 496 287\n"
                  "drag 250 60 400 150 8\nkey 13\next 72\ntype Hello, world\nwait 3\nclose\n");
        WriteText(scripts, "edges.txt",
                  "move -32768 32767\n\tmove 639 349\ndrag -1 -1 700 400 32767\r\nwait 0\n");
        WriteText(scripts, "outputs.txt",
                  "click 1 1\nscreen a.png\npage 1 b.png\ndump 0 c.dump\ntones d.txt\n"
                  "pointer e.txt\n");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fuzz_seedgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
