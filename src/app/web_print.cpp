// The web page's print panel (src/platform/web/print_panel.js) reaches the print here. On the
// page's thread it takes the drawing as it stands and the clock's seed, as the window's print key
// does; in the panel's worker, where the same WebAssembly runs without the program, it makes the
// print of that drawing at the panel's settings through the print's own procedure, into RGBA
// pixels that the browser then encodes.
#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "render/failure.h"
#include "render/print/print.h"
#include "render/sources/texture_tile.h"

// The largest print the page makes: the browser's canvas, which encodes it, takes sides up to
// 32767 pixels, and the pixels are held whole four times over on their way (the engine's RGBA, the
// page's copy, the canvas and its PNG).
constexpr int64_t MaxWebPrintSide = 32767;
constexpr int64_t MaxWebPrintPixels = 100'000'000;

namespace {

// The drawing handed from the page's thread to the worker.
uint8_t Canvas[CanvasColumns * CanvasRows];

// The pattern picture the page decoded, 8-bit RGBA.
std::vector<uint8_t> TileRgba;

// The last print made: its RGBA pixels, or why there is none.
struct WebPrint {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgba;
    std::string Failure;
};
WebPrint Made;

bool Fail(std::string why) {
    Made.Rgba = {};
    Made.Width = Made.Height = 0;
    Made.Failure = std::move(why);
    return false;
}

}  // namespace

// ---- On the page's thread ----

// The drawing as it stands, CanvasColumns x CanvasRows colours, in memory of its own that the next
// call overwrites.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* WebPrintCanvas() {
    const CanvasPixels canvas = CanvasAsItStands();
    std::memcpy(Canvas, canvas.data(), sizeof Canvas);
    return Canvas;
}

// The seed the print key would take now: the clock's reading (the page's ?seed=N, when given).
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t WebPrintSeed() {
    return PlatformTimeOfDay();
}

// ---- In the worker ----

// Where the drawing for the next print goes.
extern "C" EMSCRIPTEN_KEEPALIVE uint8_t* WebPrintCanvasMemory() {
    return Canvas;
}

// Room for a pattern picture of width x height pixels (8-bit RGBA), or nullptr for one the print
// could not take or memory that ran out.
extern "C" EMSCRIPTEN_KEEPALIVE uint8_t* WebPrintTileMemory(int width, int height) {
    if (width < 1 || height < 1 || int64_t{width} * height > MaxPicturePixels) return nullptr;
    try {
        TileRgba.assign(static_cast<size_t>(width) * height * 4, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return TileRgba.data();
}

// The print of the drawing in WebPrintCanvasMemory at the panel's settings: widthInches wide at
// the dpi, or widthPixels wide when widthInches is 0; wall-eyed or cross-eyed; smooth depth (the
// engine's oversampling) or whole-pixel links; dots in `colors` colours, or with a pattern of
// tileWidth x tileHeight pixels (in WebPrintTileMemory) its colours; guide marks or none; the
// dots' seed. The rest is the print's defaults, which are the window's. True with the pixels
// ready (WebPrintPixels), false with the reason (WebPrintFailure).
extern "C" EMSCRIPTEN_KEEPALIVE int WebMakePrint(double widthInches, int widthPixels, double dpi,
                                                 int crossEyed, int smooth, int colors, int guide,
                                                 uint32_t seed, int tileWidth, int tileHeight) {
    try {
        RenderOptions options = PrintOptions(seed);
        EngineOptions& engine = options.Engine;
        SirdsSettings& settings = engine.Settings;
        // The page has no threads.
        engine.Threads = 1;
        if (!std::isfinite(dpi) || dpi < MinSirdsDpi || dpi > MaxSirdsDpi) {
            return Fail(SirdsErrorText(SirdsError::Dpi));
        }
        settings.Dpi = dpi;
        if (widthInches > 0) {
            if (!std::isfinite(widthInches) || widthInches * dpi > MaxWebPrintSide) {
                return Fail("a print is at most " + std::to_string(MaxWebPrintSide) +
                            " pixels wide here; take fewer inches or dots an inch");
            }
            engine.WidthInches = widthInches;
            engine.Width.reset();
        } else {
            if (widthPixels < 1 || widthPixels > MaxWebPrintSide) {
                return Fail("a print is 1 to " + std::to_string(MaxWebPrintSide) +
                            " pixels wide here");
            }
            engine.WidthInches.reset();
            engine.Width = widthPixels;
        }
        settings.CrossEyed = crossEyed != 0;
        if (!smooth) settings.Oversample = 1;
        settings.GuideMarks = guide != 0;
        const bool patterned = tileWidth > 0 && tileHeight > 0;
        if (!patterned) {
            if (colors < 2 || colors > MaxSirdsColors) return Fail(SirdsErrorText(SirdsError::Colors));
            settings.Colors = colors;
        } else if (TileRgba.size() != static_cast<size_t>(tileWidth) * tileHeight * 4) {
            return Fail("the pattern picture was not handed over");
        }
        SirdsTileMaker makeTile;
        if (patterned) {
            makeTile = [tileWidth, tileHeight](bool guideMarks, TextureTile& tile) -> Outcome {
                TextureTileFromRgba(TileRgba.data(), tileWidth, tileHeight, guideMarks, tile);
                return std::nullopt;
            };
        }

        CanvasPixels canvas(Canvas, Canvas + sizeof Canvas);
        std::vector<PngColor> palette;
        bool rgb = false;
        size_t row = 0;
        Made = {};
        const auto begin = [&](const SirdsPictureForm& form) -> Outcome {
            if (form.Height > MaxWebPrintSide ||
                int64_t{form.Width} * form.Height > MaxWebPrintPixels) {
                return OtherFailure("a print of " + std::to_string(form.Width) + " x " +
                                    std::to_string(form.Height) +
                                    " pixels is more than the page makes (100 million pixels, "
                                    "32767 a side); make it smaller");
            }
            if (!form.Rgb && form.Palette.empty()) return OtherFailure("a print without colours");
            palette = form.Palette;
            rgb = form.Rgb;
            Made.Width = form.Width;
            Made.Height = form.Height;
            Made.Rgba.assign(static_cast<size_t>(form.Width) * form.Height * 4, 255);
            return std::nullopt;
        };
        const auto sink = [&](const uint8_t* pixels) -> Outcome {
            if (row >= static_cast<size_t>(Made.Height)) return OtherFailure("more rows than told");
            uint8_t* out = Made.Rgba.data() + row * Made.Width * 4;
            for (int x = 0; x < Made.Width; ++x, out += 4) {
                if (rgb) {
                    std::memcpy(out, pixels + x * size_t{3}, 3);
                } else {
                    const PngColor c = palette[pixels[x] < palette.size() ? pixels[x] : 0];
                    out[0] = c.R;
                    out[1] = c.G;
                    out[2] = c.B;
                }
            }
            ++row;
            return std::nullopt;
        };
        if (Outcome failed = StreamPrint(options, canvas, makeTile, begin, sink)) {
            return Fail(FailureMessage(*failed));
        }
        if (row != static_cast<size_t>(Made.Height)) return Fail("the print came out short");
        return true;
    } catch (const std::bad_alloc&) {
        return Fail("not enough memory for a print of that size; make it smaller");
    }
}

extern "C" EMSCRIPTEN_KEEPALIVE int WebPrintWidth() {
    return Made.Width;
}
extern "C" EMSCRIPTEN_KEEPALIVE int WebPrintHeight() {
    return Made.Height;
}
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* WebPrintPixels() {
    return Made.Rgba.data();
}
extern "C" EMSCRIPTEN_KEEPALIVE const char* WebPrintFailure() {
    return Made.Failure.c_str();
}
// The pixels taken: their memory goes back.
extern "C" EMSCRIPTEN_KEEPALIVE void WebPrintRelease() {
    Made = {};
}
