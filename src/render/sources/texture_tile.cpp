// Texture tiles: read whole through the picture reader (PNG or netpbm) as 16-bit colour, laid over
// black, brought to 8 bits, and given a palette of their colours.
#include "render/sources/texture_tile.h"

#include <unistd.h>

#include <algorithm>
#include <unordered_map>

#include "render/sources/picture_input.h"
#include "render/sources/picture_reader.h"

// The entry of c in the tile's colours, added when new; false once there would be more than 256.
static bool TileColorIndex(TextureTile& tile, std::unordered_map<uint32_t, int>& indexOf,
                           PngColor c, uint8_t& index) {
    const auto found = indexOf.find(ColorKey(c));
    if (found != indexOf.end()) {
        index = static_cast<uint8_t>(found->second);
        return true;
    }
    if (tile.Colors.size() >= 256) return false;
    index = static_cast<uint8_t>(tile.Colors.size());
    indexOf.emplace(ColorKey(c), index);
    tile.Colors.push_back(c);
    return true;
}

// A pixel of 16-bit RGBA laid over black by its alpha, then brought from 16 bits to 8 (257 v back
// to v).
static PngColor TileColorOverBlack(const uint16_t* p) {
    const auto eight = [&](uint16_t v) {
        const uint64_t over = (static_cast<uint64_t>(v) * p[3] + 32767u) / 65535u;
        return static_cast<uint8_t>((over + 128u) / 257u);
    };
    return {eight(p[0]), eight(p[1]), eight(p[2])};
}

static void IndexTileColors(TextureTile& tile, bool guideMarks);

// Reads the tile of --pattern, any PNG or netpbm picture, whole; with guide marks their black and white join its
// colours. Nothing or the failure.
Outcome ReadTextureTile(const std::string& name, bool guideMarks, TextureTile& tile) {
    int fd = -1;
    uint8_t start[8];
    size_t got = 0;
    if (Outcome failed = OpenPictureInput(name, "a picture", fd, start, got)) return failed;
    if (!HasPngSignature(start, got) && !HasNetpbmMagic(start, got)) {
        close(fd);
        return ReadFailure(name, "not a PNG or netpbm picture");
    }
    PictureRowReader reader;
    if (Outcome failed = BeginPictureReadOn(reader, fd, start, got, name, PngRowForm::Rgba16)) {
        return failed;
    }
    tile.Width = reader.Width;
    tile.Height = reader.Height;
    const size_t count = static_cast<size_t>(tile.Width) * tile.Height;
    // A tile is held whole, so it is held to the size of a picture read whole; and it grows a
    // row at a time as its rows come, so a header that claims more than the file holds costs
    // nothing before the data runs out.
    if (count > static_cast<size_t>(MaxPicturePixels)) {
        return ReadFailure(name, "a tile of " + std::to_string(tile.Width) + " x " +
                                     std::to_string(tile.Height) + " pixels, more than " +
                                     std::to_string(MaxPicturePixels) + "; take a smaller tile");
    }
    std::vector<uint16_t> rgba(static_cast<size_t>(tile.Width) * 4);
    tile.Pixels.clear();
    for (int y = 0; y < tile.Height; ++y) {
        tile.Pixels.resize(static_cast<size_t>(y + 1) * tile.Width);
        if (Outcome failed = ReadPictureRow(reader, rgba.data())) return failed;
        for (int x = 0; x < tile.Width; ++x) {
            tile.Pixels[static_cast<size_t>(y) * tile.Width + x] =
                TileColorOverBlack(&rgba[static_cast<size_t>(x) * 4]);
        }
    }
    if (Outcome failed = FinishPictureRead(reader)) return failed;
    IndexTileColors(tile, guideMarks);
    return std::nullopt;
}

void TextureTileFromRgba(const uint8_t* rgba, int width, int height, bool guideMarks,
                         TextureTile& tile) {
    tile.Width = width;
    tile.Height = height;
    const size_t count = static_cast<size_t>(width) * height;
    tile.Pixels.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // 8 bits to 16 as a PNG's reader widens them (v to 257 v), the same fraction of white.
        const uint16_t wide[4] = {static_cast<uint16_t>(rgba[i * 4] * 257),
                                  static_cast<uint16_t>(rgba[i * 4 + 1] * 257),
                                  static_cast<uint16_t>(rgba[i * 4 + 2] * 257),
                                  static_cast<uint16_t>(rgba[i * 4 + 3] * 257)};
        tile.Pixels[i] = TileColorOverBlack(wide);
    }
    IndexTileColors(tile, guideMarks);
}

// The tile's colours in the order they first appear and each pixel's entry among them, with the
// guide marks' black and white; no palette (Colors and Index empty) for more than 256.
static void IndexTileColors(TextureTile& tile, bool guideMarks) {
    const size_t count = tile.Pixels.size();
    tile.Colors.clear();
    std::unordered_map<uint32_t, int> indexOf;
    tile.Index.resize(count);
    bool fits = true;
    for (size_t i = 0; i < count && fits; ++i) {
        fits = TileColorIndex(tile, indexOf, tile.Pixels[i], tile.Index[i]);
    }
    uint8_t unused = 0;
    if (fits && guideMarks) {
        fits = TileColorIndex(tile, indexOf, PngColor{0, 0, 0}, unused) &&
               TileColorIndex(tile, indexOf, PngColor{255, 255, 255}, unused);
    }
    // A palette holds at least two colours.
    if (fits && tile.Colors.size() < 2) {
        const PngColor other =
            ColorKey(tile.Colors[0]) == 0 ? PngColor{255, 255, 255} : PngColor{0, 0, 0};
        TileColorIndex(tile, indexOf, other, unused);
    }
    if (!fits) {
        tile.Colors.clear();
        tile.Index.clear();
    }
}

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
void ReduceTileColors(TextureTile& tile, bool guideMarks) {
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
