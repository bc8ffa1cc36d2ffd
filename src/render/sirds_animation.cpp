// The sirds command's animated GIFs: every input read as sirds reads it, each rendered by the
// engine at the first one's size with the one palette of the animation, and streamed a block of
// rows at a time into the GIF.
#include "render/sirds_animation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <thread>
#include <unordered_map>
#include <utility>

#include "render/gif_rows.h"
#include "render/sirds_sources.h"
#include "sirds/sirds.h"

// The largest frame written, in pixels (guide rows included), as for a sirds picture.
constexpr int64_t MaxFramePixels = int64_t{1} << 30;

static int AnimationFailure(const std::string& message) {
    std::cerr << "quorvantis-render: " << message << "\n";
    return 1;
}

std::string TakeAnimationDelay(const std::string& value, EngineOptions& options) {
    long ms = 0;
    const char* end = value.data() + value.size();
    const auto [ptr, ec] = std::from_chars(value.data(), end, ms);
    if (value.empty() || ec != std::errc() || ptr != end || ms < MinFrameDelayMs ||
        ms > MaxFrameDelayMs || ms % 10 != 0) {
        return "bad --delay (" + std::to_string(MinFrameDelayMs) + ".." +
               std::to_string(MaxFrameDelayMs) +
               " milliseconds in steps of 10: a GIF keeps hundredths of a second): " + value;
    }
    options.DelayMs = static_cast<int>(ms);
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
    uint8_t GuideIndex[2] = {0, 1};  // the guide band's black and white
};

static uint32_t KeyOf(PngColor c) {
    return uint32_t{c.R} << 16 | uint32_t{c.G} << 8 | c.B;
}

// The palette of a tile of more than 256 colours, by median cut: the box of colours (each
// weighted by its pixels) that spans the widest range in one channel is split at its weighted
// median along that channel until there are `target` boxes, each giving its weighted mean.
static std::vector<PngColor> MedianCutPalette(const std::vector<PngColor>& pixels, size_t target) {
    struct Entry {
        uint32_t Key = 0, Count = 0;
    };
    std::unordered_map<uint32_t, uint32_t> counts;
    for (PngColor c : pixels) ++counts[KeyOf(c)];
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
                                      [&](PngColor c) { return KeyOf(c) == KeyOf(guide); });
        if (guideMarks && !held) tile.Colors.push_back(guide);
    }
    std::unordered_map<uint32_t, uint8_t> nearest;
    tile.Index.resize(tile.Pixels.size());
    for (size_t i = 0; i < tile.Pixels.size(); ++i) {
        const PngColor p = tile.Pixels[i];
        const auto found = nearest.find(KeyOf(p));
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
        tile.Index[i] = nearest[KeyOf(p)] = static_cast<uint8_t>(best);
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
    for (size_t i = 0; i < colors.Palette.size(); ++i) {
        if (KeyOf(colors.Palette[i]) == 0) colors.GuideIndex[0] = static_cast<uint8_t>(i);
        if (KeyOf(colors.Palette[i]) == 0xFFFFFF) colors.GuideIndex[1] = static_cast<uint8_t>(i);
    }
    return "";
}

// ---- Frames ----

// Where each of `to` output places takes its input from: the one under its middle.
static std::vector<int> NearestOf(int from, int to) {
    std::vector<int> of(static_cast<size_t>(to));
    for (int i = 0; i < to; ++i) {
        of[static_cast<size_t>(i)] =
            static_cast<int>((2 * int64_t{i} + 1) * from / (2 * int64_t{to}));
    }
    return of;
}

// One frame: the guide band, then the source scaled to width x rows and rendered, block by block.
static bool WriteFrame(GifRowWriter& writer, const SirdsSettings& settings,
                       const DepthPicture& source, int rows, const AnimationColors& colors,
                       int threads, std::string& reason) {
    const int width = writer.Width;
    std::vector<uint8_t> line(static_cast<size_t>(width));
    for (int g = 0; g < SirdsGuideRows(settings); ++g) {
        RenderSirdsGuideRow(settings, width, g, line.data());
        for (uint8_t& v : line) v = colors.GuideIndex[v ? 1 : 0];
        if (!WriteGifRow(writer, line.data(), reason)) return false;
    }
    const std::vector<int> columnOf = NearestOf(source.Width, width);
    const std::vector<int> rowOf = NearestOf(source.Height, rows);
    const TextureTile& tile = colors.Tile;
    const int tileWidth = SirdsTileWidth(settings);
    const std::vector<int> tileColumnOf =
        colors.Textured ? NearestOf(tile.Width, tileWidth) : std::vector<int>{};
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int block = static_cast<int>(std::clamp<int64_t>(
        int64_t{8} * (threads > 0 ? threads : cores), 1, std::max<int64_t>(1, (1 << 22) / width)));
    std::vector<float> depth(static_cast<size_t>(block) * width);
    std::vector<uint8_t> dots(colors.Textured ? 0 : depth.size());
    std::vector<int32_t> sources(colors.Textured ? depth.size() : 0);
    for (int first = 0; first < rows; first += block) {
        const int count = std::min(block, rows - first);
        for (int r = 0; r < count; ++r) {
            const float* in =
                source.Depth.data() + static_cast<size_t>(rowOf[first + r]) * source.Width;
            float* out = depth.data() + static_cast<size_t>(r) * width;
            for (int x = 0; x < width; ++x) out[x] = in[columnOf[x]];
        }
        if (colors.Textured) {
            RenderSirdsSourceRows(settings, depth.data(), width, count, first, sources.data(),
                                  threads);
        } else {
            RenderSirdsRows(settings, depth.data(), width, count, first, dots.data(), threads);
        }
        for (int r = 0; r < count; ++r) {
            const size_t at = static_cast<size_t>(r) * width;
            if (colors.Textured) {
                const size_t tileRow = static_cast<size_t>((first + r) % tile.Height) * tile.Width;
                for (int x = 0; x < width; ++x) {
                    line[x] = tile.Index[tileRow + tileColumnOf[sources[at + x] % tileWidth]];
                }
            }
            if (!WriteGifRow(writer, colors.Textured ? line.data() : dots.data() + at, reason)) {
                return false;
            }
        }
    }
    return true;
}

int RunSirdsAnimation(const std::vector<std::string>& inputs, const std::string& output,
                      EngineOptions options, uint32_t seed) {
    SirdsSettings& settings = options.Settings;
    // Every input first, so a bad one costs nothing written.
    std::vector<DepthPicture> sources(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        const std::string problem = ReadDepthPicture(inputs[i], sources[i]);
        if (!problem.empty()) return AnimationFailure(problem);
    }
    const DepthPicture& first = sources.front();
    int width = first.Width;
    if (options.Width) width = *options.Width;
    if (options.WidthInches)
        width = static_cast<int>(std::lround(*options.WidthInches * settings.Dpi));
    const SirdsError error = CheckSirdsSettings(settings, width);
    if (error != SirdsError::None) return AnimationFailure(SirdsErrorText(error));
    const int rows = SirdsPictureRows(first.Width, first.Height, width, first.PixelTall);
    const int64_t height = int64_t{rows} + SirdsGuideRows(settings);
    if (width > MaxGifSide || height > MaxGifSide || height * width > MaxFramePixels) {
        return AnimationFailure("cannot write " + output + ": a frame would be " +
                                std::to_string(width) + " x " + std::to_string(height) +
                                " pixels; a GIF is at most " + std::to_string(MaxGifSide) +
                                " a side, a frame at most " + std::to_string(MaxFramePixels) +
                                " pixels; take a smaller --width");
    }
    AnimationColors colors;
    const std::string bad = ReadAnimationColors(options, colors);
    if (!bad.empty()) return AnimationFailure(bad);

    GifRowWriter writer;
    std::string reason;
    if (!BeginGifRows(writer, output, width, static_cast<int>(height), colors.Palette, reason)) {
        return AnimationFailure("cannot write " + output + ": " + reason);
    }
    const int delay = options.DelayMs.value_or(DefaultFrameDelayMs) / 10;
    for (size_t i = 0; i < sources.size(); ++i) {
        settings.Seed = AnimationFrameSeed(seed, static_cast<int>(i), options.FreshDots);
        if (!BeginGifFrame(writer, delay, reason) ||
            !WriteFrame(writer, settings, sources[i], rows, colors, options.Threads, reason)) {
            AbandonGifRows(writer);
            return AnimationFailure("cannot write " + output + ": " + reason);
        }
    }
    if (!FinishGifRows(writer, reason))
        return AnimationFailure("cannot write " + output + ": " + reason);
    return 0;
}
