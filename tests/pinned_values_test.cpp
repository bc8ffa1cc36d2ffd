// Values written down once and held to: the random source's first draws, the palette, and digests
// of pages the program draws. The other tests mostly compare the program with itself (a replay
// with the same procedure run here); these catch a change that would move both sides at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/png.h"
#include "stereo/random.h"
#include "test_support.h"

namespace {

// ---- The random source ----

struct SeedDraws {
    uint32_t Seed;
    std::vector<double> First;  // the first draws after Randomize(Seed), exactly
};

const SeedDraws RandomCases[] = {
    {1,
     {0x1.67e55eda1f8e2p-1, 0x1.0a76ab2c8e6c9p-1, 0x1.25f12eac10548p-1, 0x1.90b871ef099a8p-2,
      0x1.64f491c534466p-1}},
    {20240917,
     {0x1.e9f696a49bf0bp-1, 0x1.f83f92136099ep-1, 0x1.7642d6109620cp-3, 0x1.18ecc5b2a3186p-1,
      0x1.b39a35a84ade4p-1}},
};

// A double written out exactly, and in decimal to read.
std::string Exact(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%a (%.17g)", v, v);
    return text;
}

TEST(PinnedValues, RandomSourceGivesItsFixedSequence) {
    for (const SeedDraws& c : RandomCases) {
        Randomize(c.Seed);
        for (size_t i = 0; i < c.First.size(); ++i) {
            const double drawn = Random();
            EXPECT_EQ(drawn, c.First[i])
                << "seed " << c.Seed << ", draw " << i << " is " << Exact(drawn);
        }
    }
}

// ---- The palette ----

TEST(PinnedValues, PaletteIsTheAdaptersDefault) {
    // Black, blue, green, cyan, red, magenta, brown, light grey, then their bright forms.
    const uint8_t expected[16][3] = {
        {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
        {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
        {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
        {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
    };
    for (int c = 0; c < 16; ++c)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(EgaPalette[c][k], expected[c][k]) << "colour " << c << ", component " << k;
}

// ---- Pages the program draws ----

// 64-bit FNV-1a: a digest small enough to write here that still changes with any pixel.
uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const uint8_t b : bytes) {
        hash ^= b;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

TEST(PinnedValues, DigestIsFnv1a) {
    EXPECT_EQ(Fnv1a({}), 0xcbf29ce484222325ull);
    const std::string a = "a", foobar = "foobar";
    EXPECT_EQ(Fnv1a({a.begin(), a.end()}), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(Fnv1a({foobar.begin(), foobar.end()}), 0x85944171f73967e8ull);
}

struct PinnedPage {
    const char* Name;  // the dump the script writes, and the picture kept on a mismatch
    const char* What;
    uint64_t Digest;
};

// A drawing with several depth levels and the Process picture of it: filled rectangles in three
// colours, one over another, and a filled circle, then Process for a fixed seed.
const std::string PinnedSeed = "--seed 20240917";
const std::string PinnedScript = "dump 0 start.dump\n" + Block(10, 240, 50, 420, 230) +
                                 Block(12, 300, 90, 560, 180) + Block(15, 330, 120, 380, 250) +
                                 ChooseDisc + Colour(14) + Click(480, 200) + Click(520, 200) +
                                 "move 412 287\nwait 1\ndump 0 drawn.dump\n"
                                 "click 412 287\n"  // Process
                                 "dump 1 process.dump\n";

const PinnedPage PinnedPages[] = {
    {"start", "page 0, the work screen as the program starts", 0x3d326736989229e5ull},
    {"drawn", "page 0, the drawing made and the pointer over Process", 0x32b1a1c95b7b01d6ull},
    {"process", "page 1, the stereogram of the drawing waiting for a click", 0x5a46e8c057995a82ull},
};

// Writes the page as a picture beside the test program, where it stays for a look after the run;
// returns what to tell about it.
std::string KeepPicture(const PinnedPage& p, const PageDump& dump) {
    const std::filesystem::path kept = std::filesystem::path(QUORVANTIS_TEST_OUTPUT_DIR) /
                                       "pinned" / (std::string(p.Name) + ".png");
    std::error_code error;
    std::filesystem::create_directories(kept.parent_path(), error);
    if (!WriteIndexedPng(kept.string(), dump.Pixels.data(), 640, 350))
        return "could not be written to " + kept.string();
    return "is in " + kept.string();
}

TEST(PinnedValues, PagesKeepTheirDigests) {
    const ReplayRun run = RunReplay(PinnedScript, {PinnedSeed});
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    for (const PinnedPage& p : PinnedPages) {
        const PageDump dump = ReadDump(run.Path(std::string(p.Name) + ".dump"));
        const uint64_t digest = Fnv1a(dump.Pixels);
        if (digest == p.Digest) continue;
        char text[32];
        std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(digest));
        ADD_FAILURE() << p.Name << " (" << p.What << ") has the digest " << text << "; its picture "
                      << KeepPicture(p, dump);
    }
}

}  // namespace
