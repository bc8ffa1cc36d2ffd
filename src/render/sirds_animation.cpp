// The sirds command's animated GIFs: every input read as sirds reads it, each rendered at the
// first one's size with the one palette of the animation, and streamed through the sirds
// command's block pipeline into the GIF.
#include "render/sirds_animation.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <utility>

#include "render/command_line.h"
#include "render/gif_rows.h"
#include "render/sirds_sources.h"
#include "sirds/sirds.h"

// The largest frame written, in pixels (guide rows included).
constexpr int64_t MaxFramePixels = int64_t{1} << 30;

std::string TakeAnimationDelay(const std::string& value, EngineOptions& options) {
    int ms = 0;
    if (!ParseWhole(value, MinFrameDelayMs, MaxFrameDelayMs, ms) || ms % 10 != 0) {
        return "bad --delay (" + std::to_string(MinFrameDelayMs) + ".." +
               std::to_string(MaxFrameDelayMs) +
               " milliseconds in steps of 10: a GIF keeps hundredths of a second): " + value;
    }
    options.DelayMs = ms;
    return "";
}

static bool EndsWithGif(const std::string& name) {
    if (name.size() < 4) return false;
    std::string end = name.substr(name.size() - 4);
    for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == ".gif";
}

bool IsAnimationOutput(const std::vector<std::string>& inputs, const std::string& output) {
    return inputs.size() > 1 || EndsWithGif(output);
}

std::string CheckAnimationOptions(const std::vector<std::string>& inputs, const std::string& output,
                                  const EngineOptions& options) {
    if (inputs.size() > 1 && output != "-" && !EndsWithGif(output)) {
        return "several inputs make an animation: name the output OUT.gif (or - for standard "
               "output)";
    }
    if (!IsAnimationOutput(inputs, output) && (options.DelayMs || options.FreshDots)) {
        return std::string(options.DelayMs ? "--delay" : "--fresh-dots") +
               " is for an animation: name the output OUT.gif";
    }
    if (options.FreshDots && options.Pattern) {
        return "--fresh-dots changes the random dots, and --pattern has none";
    }
    return "";
}

uint32_t AnimationFrameSeed(uint32_t seed, int frame, bool freshDots) {
    return freshDots ? seed + static_cast<uint32_t>(frame) : seed;
}

// ---- The animation's colours ----

// The one palette of every frame, and with a texture the tile's pixels as entries of it.
struct AnimationColors {
    std::vector<PngColor> Palette;
    TextureTile Tile;  // Index valid for every pixel when textured
    bool Textured = false;
};

// The palette of a tile of more than 256 colours, by median cut: the box of colours (each
// weighted by its pixels) that spans the widest range in one channel is split at its weighted
// median along that channel until there are `target` boxes, each giving its weighted mean.
static std::vector<PngColor> MedianCutPalette(const std::vector<PngColor>& pixels, size_t target) {
    struct Entry {
        uint32_t Key = 0, Count = 0;
    };
    std::unordered_map<uint32_t, uint32_t> counts;
    for (PngColor c : pixels) ++counts[ColorKey(c)];
    std::vector<Entry> entries;
    for (const auto& [key, count] : counts) entries.push_back({key, count});
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.Key < b.Key; });
    const auto channel = [](uint32_t key, int c) { return (key >> (16 - 8 * c)) & 255; };
    // The channel of widest range of entries[begin, end), and that range.
    const auto widest = [&](size_t begin, size_t end, int& which) {
        int best = -1;
        for (int c = 0; c < 3; ++c) {
            uint32_t low = 255, high = 0;
            for (size_t i = begin; i < end; ++i) {
                low = std::min(low, channel(entries[i].Key, c));
                high = std::max(high, channel(entries[i].Key, c));
            }
            if (static_cast<int>(high - low) > best) {
                best = static_cast<int>(high - low);
                which = c;
            }
        }
        return best;
    };
    struct Box {
        size_t Begin = 0, End = 0;
        int Range = 0, Channel = 0;  // its widest channel and that channel's range
    };
    const auto box = [&](size_t begin, size_t end) {
        Box made{begin, end, 0, 0};
        made.Range = widest(begin, end, made.Channel);
        return made;
    };
    std::vector<Box> boxes = {box(0, entries.size())};
    while (boxes.size() < target) {
        const auto chosen =
            std::max_element(boxes.begin(), boxes.end(),
                             [](const Box& a, const Box& b) { return a.Range < b.Range; });
        if (chosen->Range == 0) break;  // every box is one colour
        const Box split = *chosen;
        const int c = split.Channel;
        std::sort(entries.begin() + static_cast<long>(split.Begin),
                  entries.begin() + static_cast<long>(split.End),
                  [&](const Entry& a, const Entry& b) {
                      const uint32_t x = channel(a.Key, c), y = channel(b.Key, c);
                      return x != y ? x < y : a.Key < b.Key;
                  });
        uint64_t total = 0, below = 0;
        for (size_t i = split.Begin; i < split.End; ++i) total += entries[i].Count;
        size_t middle = split.Begin + 1;
        for (size_t i = split.Begin; i + 1 < split.End; ++i) {
            below += entries[i].Count;
            middle = i + 1;
            if (2 * below >= total) break;
        }
        *chosen = box(split.Begin, middle);
        boxes.push_back(box(middle, split.End));
    }
    std::vector<PngColor> palette;
    for (const Box& b : boxes) {
        uint64_t sum[3] = {}, total = 0;
        for (size_t i = b.Begin; i < b.End; ++i) {
            for (int c = 0; c < 3; ++c)
                sum[c] += uint64_t{channel(entries[i].Key, c)} * entries[i].Count;
            total += entries[i].Count;
        }
        const auto mean = [&](int c) { return static_cast<uint8_t>((sum[c] + total / 2) / total); };
        palette.push_back({mean(0), mean(1), mean(2)});
    }
    return palette;
}

// A tile of more than 256 colours reduced to 256, or to 254 and the guide marks' black and white:
// each colour becomes its nearest entry of the median cut's palette. A colour always becomes the
// same entry, so linked pixels keep one colour.
static void ReduceTileColors(TextureTile& tile, bool guideMarks) {
    tile.Colors = MedianCutPalette(tile.Pixels, guideMarks ? 254 : 256);
    for (PngColor guide : {PngColor{0, 0, 0}, PngColor{255, 255, 255}}) {
        const bool held = std::any_of(tile.Colors.begin(), tile.Colors.end(),
                                      [&](PngColor c) { return ColorKey(c) == ColorKey(guide); });
        if (guideMarks && !held) tile.Colors.push_back(guide);
    }
    std::unordered_map<uint32_t, uint8_t> nearest;
    tile.Index.resize(tile.Pixels.size());
    for (size_t i = 0; i < tile.Pixels.size(); ++i) {
        const PngColor p = tile.Pixels[i];
        const auto found = nearest.find(ColorKey(p));
        if (found != nearest.end()) {
            tile.Index[i] = found->second;
            continue;
        }
        int best = 0, bestDistance = 1 << 30;
        for (size_t e = 0; e < tile.Colors.size(); ++e) {
            const int r = p.R - tile.Colors[e].R, g = p.G - tile.Colors[e].G,
                      b = p.B - tile.Colors[e].B;
            const int distance = r * r + g * g + b * b;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = static_cast<int>(e);
            }
        }
        tile.Index[i] = nearest[ColorKey(p)] = static_cast<uint8_t>(best);
    }
}

static std::string ReadAnimationColors(const EngineOptions& options, AnimationColors& colors) {
    colors.Textured = options.Pattern.has_value();
    if (!colors.Textured) {
        colors.Palette = EnginePalette(options.Settings.Colors);
        return "";
    }
    TextureTile& tile = colors.Tile;
    const std::string bad = ReadTextureTile(*options.Pattern, options.Settings.GuideMarks, tile);
    if (!bad.empty()) return bad;
    if (tile.Colors.empty()) ReduceTileColors(tile, options.Settings.GuideMarks);
    colors.Palette = tile.Colors;
    while (colors.Palette.size() < 2) colors.Palette.push_back({});
    return "";
}

int RunSirdsAnimation(const std::vector<std::string>& inputs, const std::string& output,
                      EngineOptions options, uint32_t seed) {
    SirdsSettings& settings = options.Settings;
    // Every input opened and its header read first, so a missing or unreadable one costs nothing
    // written; each frame's rows are then read as it is rendered.
    std::vector<std::unique_ptr<DepthSource>> sources;
    for (const std::string& input : inputs) {
        sources.push_back(std::make_unique<DepthSource>());
        const std::string problem = BeginDepthSource(input, *sources.back());
        if (!problem.empty()) return RenderFailure(problem);
    }
    const DepthSource& first = *sources.front();
    const int width = SirdsOutputWidth(options, first.Width);
    const SirdsError error = CheckSirdsSettings(settings, width);
    if (error != SirdsError::None) return RenderFailure(SirdsErrorText(error));
    const int rows = SirdsPictureRows(first.Width, first.Height, width, first.PixelTall);
    const int64_t height = int64_t{rows} + SirdsGuideRows(settings);
    if (width > MaxGifSide || height > MaxGifSide || height * width > MaxFramePixels) {
        return RenderFailure("cannot write " + output + ": a frame would be " +
                             std::to_string(width) + " x " + std::to_string(height) +
                             " pixels; a GIF is at most " + std::to_string(MaxGifSide) +
                             " a side, a frame at most " + std::to_string(MaxFramePixels) +
                             " pixels; take a smaller --width");
    }
    AnimationColors colors;
    const std::string bad = ReadAnimationColors(options, colors);
    if (!bad.empty()) return RenderFailure(bad);
    const SirdsPaint paint = SirdsPaintOf(settings, colors.Textured ? &colors.Tile : nullptr);

    GifRowWriter writer;
    std::string reason;
    if (!BeginGifRows(writer, output, width, static_cast<int>(height), colors.Palette, reason)) {
        return RenderFailure("cannot write " + output + ": " + reason);
    }
    const int delay = options.DelayMs.value_or(DefaultFrameDelayMs) / 10;
    const SirdsRowSink sink = [&writer](const uint8_t* row, std::string& why) {
        return WriteGifRow(writer, row, why);
    };
    SirdsStream stream(width, rows, colors.Textured, options.Threads);
    for (size_t i = 0; i < sources.size(); ++i) {
        settings.Seed = AnimationFrameSeed(seed, static_cast<int>(i), options.FreshDots);
        if (!BeginGifFrame(writer, delay, reason)) {
            AbandonGifRows(writer);
            return RenderFailure("cannot write " + output + ": " + reason);
        }
        const SirdsStreamResult result =
            StreamSirdsPicture(stream, settings, *sources[i], paint, sink, reason);
        if (result != SirdsStreamResult::Done) {
            AbandonGifRows(writer);
            return RenderFailure(result == SirdsStreamResult::WriteFailed
                                     ? "cannot write " + output + ": " + reason
                                     : reason);
        }
        sources[i].reset();  // its reader and rows are done with
    }
    if (!FinishGifRows(writer, reason))
        return RenderFailure("cannot write " + output + ": " + reason);
    return 0;
}
