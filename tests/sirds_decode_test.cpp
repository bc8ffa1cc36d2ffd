// The stereogram decoder against pictures the engine makes: a staircase recovered tread by tread,
// in whole pixels and oversampled, its grey, the same bytes on any number of threads, and the
// settings it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "sirds/sirds.h"

namespace {

constexpr int Width = 1200, Height = 40, Steps = 6, Tread = Width / Steps;

float StairDepth(int x) {
    return static_cast<float>(x / Tread) / static_cast<float>(Steps - 1);
}

std::vector<uint8_t> StaircasePicture(const SirdsSettings& settings) {
    std::vector<float> depth(static_cast<size_t>(Width) * Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) depth[static_cast<size_t>(y) * Width + x] = StairDepth(x);
    std::vector<uint8_t> picture(depth.size());
    EXPECT_EQ(RenderSirdsRows(settings, depth.data(), Width, Height, 0, picture.data(), 0),
              SirdsError::None);
    return picture;
}

// Every row of the picture decoded, as separations.
std::vector<float> DecodeSeparations(const SirdsDecodeSettings& decode,
                                     const std::vector<uint8_t>& picture) {
    std::vector<float> separations(picture.size());
    SirdsDecodeWork work;
    const int n = 2 * decode.WindowRadius + 1;
    std::vector<const uint8_t*> rows(n);
    for (int y = 0; y < Height; ++y) {
        for (int k = 0; k < n; ++k)
            rows[k] =
                picture.data() +
                static_cast<size_t>(std::clamp(y - decode.WindowRadius + k, 0, Height - 1)) * Width;
        EXPECT_EQ(DecodeSirdsRow(decode, rows.data(), Width,
                                 separations.data() + static_cast<size_t>(y) * Width, work),
                  SirdsError::None);
    }
    return separations;
}

// The pixels every eye sees on both sides: away from the picture's ends (where a point has no
// pixel s / 2 to one side) and from the steps (where the nearer tread hides a little of the far).
bool Visible(int x) {
    return x >= 80 && x < Width - 80 && x % Tread >= 12 && x % Tread < Tread - 12;
}

TEST(SirdsDecode, RecoversTheStaircaseOfItsOwnPictureWithinHalfAPixel) {
    for (int oversample : {1, 4}) {
        SirdsSettings settings;
        settings.Oversample = oversample;
        settings.Seed = 5;
        const std::vector<uint8_t> picture = StaircasePicture(settings);
        const SirdsDecodeSettings decode = SirdsDecodeSettingsFor(settings);
        EXPECT_EQ(decode.MinSeparation, 100);
        EXPECT_EQ(decode.MaxSeparation, 125);
        const std::vector<float> found = DecodeSeparations(decode, picture);
        long visible = 0, close = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                if (!Visible(x)) continue;
                // The separation the engine linked at, in picture pixels.
                const double expected =
                    SirdsSeparation(settings, StairDepth(x), oversample) / double(oversample);
                ++visible;
                if (std::abs(found[static_cast<size_t>(y) * Width + x] - expected) <= 0.5) ++close;
            }
        EXPECT_GE(close, visible * 95 / 100)
            << "oversample " << oversample << ": " << close << " of " << visible;
    }
}

// Oversampling shows the depth between whole pixels: on a ramp of 8-bit depths, where the
// separation slides smoothly from the far plane's to the near plane's, the decoded separations of
// the oversampled picture lie nearer the true (unrounded) ones than those of the whole-pixel
// picture, which can only be within half a pixel.
TEST(SirdsDecode, AnOversampledRampDecodesNearerTheTrueSeparationThanWholePixels) {
    constexpr int Wide = 960, Rows = 30;
    std::vector<float> depth(static_cast<size_t>(Wide) * Rows);
    for (int y = 0; y < Rows; ++y)
        for (int x = 0; x < Wide; ++x)
            depth[static_cast<size_t>(y) * Wide + x] =
                static_cast<float>(x * 255 / (Wide - 1)) / 255.0f;
    struct Share {
        double Half, Quarter;  // of the pixels decoded within half and a quarter of a pixel
    };
    const auto measure = [&](int oversample) {
        SirdsSettings settings;
        settings.Oversample = oversample;
        settings.Seed = 21;
        std::vector<uint8_t> picture(depth.size());
        EXPECT_EQ(RenderSirdsRows(settings, depth.data(), Wide, Rows, 0, picture.data(), 0),
                  SirdsError::None);
        const SirdsDecodeSettings decode = SirdsDecodeSettingsFor(settings);
        std::vector<float> found(Wide);
        SirdsDecodeWork work;
        const int r = decode.WindowRadius;
        std::vector<const uint8_t*> rows(2 * r + 1);
        const double mu = settings.DepthOfField, e = SirdsEyePixels(settings);
        long counted = 0, half = 0, quarter = 0;
        for (int y = r; y < Rows - r; ++y) {
            for (int k = 0; k <= 2 * r; ++k)
                rows[k] = picture.data() + static_cast<size_t>(y - r + k) * Wide;
            EXPECT_EQ(DecodeSirdsRow(decode, rows.data(), Wide, found.data(), work),
                      SirdsError::None);
            for (int x = decode.MaxSeparation / 2 + r + 1; x < Wide - decode.MaxSeparation; ++x) {
                const double z = depth[x];
                const double error = std::abs(found[x] - (1 - mu * z) * e / (2 - mu * z));
                ++counted;
                half += error <= 0.5;
                quarter += error <= 0.25;
            }
        }
        return Share{100.0 * half / counted, 100.0 * quarter / counted};
    };
    const Share whole = measure(1), fine = measure(4);
    EXPECT_GE(fine.Half, whole.Half);
    EXPECT_GE(fine.Half, 99.0);
    EXPECT_GE(fine.Quarter, whole.Quarter + 25) << "whole pixels " << whole.Quarter;
}

TEST(SirdsDecode, GreyIsWhiteNearestAndTheSameOnAnyNumberOfThreads) {
    SirdsDecodeSettings decode;
    EXPECT_EQ(SirdsSeparationGrey(decode, 100), 255);
    EXPECT_EQ(SirdsSeparationGrey(decode, 125), 0);
    EXPECT_EQ(SirdsSeparationGrey(decode, 112.5f), 128);
    decode.CrossEyed = true;
    EXPECT_EQ(SirdsSeparationGrey(decode, 100), 0);
    decode.CrossEyed = false;

    SirdsSettings settings;
    settings.Seed = 8;
    const std::vector<uint8_t> picture = StaircasePicture(settings);
    std::vector<uint8_t> one(picture.size()), many(picture.size());
    ASSERT_EQ(DecodeSirdsPicture(decode, picture.data(), Width, Height, one.data(), 1),
              SirdsError::None);
    ASSERT_EQ(DecodeSirdsPicture(decode, picture.data(), Width, Height, many.data(), 8),
              SirdsError::None);
    EXPECT_EQ(one, many);
    // Tread by tread the grey rises with the depth: the middle of each tread, on a middle row.
    for (int step = 1; step < Steps; ++step) {
        const size_t middle = static_cast<size_t>(Height / 2) * Width;
        EXPECT_GT(one[middle + step * Tread + Tread / 2],
                  one[middle + (step - 1) * Tread + Tread / 2])
            << "tread " << step;
    }
}

TEST(SirdsDecode, AFeaturelessPictureDecodesFarWhereverTheFarPlaneCanBeJudged) {
    // Every separation matches a picture of one colour equally well, and ties go to the far
    // plane's: the largest for relaxed eyes, the smallest for crossed. Near the ends only the
    // separations whose window lies at least half on the row are judged; a pixel with none
    // decodes far too.
    constexpr int Wide = 300;
    const std::vector<uint8_t> picture(static_cast<size_t>(Wide) * 3, 1);
    for (bool crossEyed : {false, true}) {
        SirdsDecodeSettings decode;
        decode.CrossEyed = crossEyed;
        const int far = crossEyed ? decode.MinSeparation : decode.MaxSeparation;
        std::vector<const uint8_t*> rows(2 * decode.WindowRadius + 1, picture.data() + Wide);
        std::vector<float> found(Wide);
        SirdsDecodeWork work;
        ASSERT_EQ(DecodeSirdsRow(decode, rows.data(), Wide, found.data(), work), SirdsError::None);
        // A separation s is judged at x when x - s / 2 and x - s / 2 + s both lie on the row,
        // which puts at least r + 1 of the window's columns on it.
        const auto judged = [&](int s, int x) { return x >= s / 2 && x < Wide - s + s / 2; };
        for (int x = 0; x < Wide; ++x) {
            if (judged(far, x) || !judged(decode.MinSeparation, x))
                EXPECT_EQ(found[x], far) << "crossed " << crossEyed << " x " << x;
            else  // only nearer separations are judged
                EXPECT_NE(found[x], far) << "crossed " << crossEyed << " x " << x;
        }
        // The grey of the far plane is black either way.
        EXPECT_EQ(SirdsSeparationGrey(decode, static_cast<float>(far)), 0);
    }
}

TEST(SirdsDecode, OutOfRangeSettingsAreRefused) {
    struct Case {
        int Min, Max, Radius, Width;
        SirdsError Error;
    };
    const Case cases[] = {
        {100, 125, 3, 400, SirdsError::None},
        {0, 125, 3, 400, SirdsError::MinSeparation},
        {100, 100, 3, 400, SirdsError::MaxSeparation},
        {100, 400, 3, 400, SirdsError::MaxSeparation},
        {100, 125, -1, 400, SirdsError::WindowRadius},
        {100, 125, 17, 400, SirdsError::WindowRadius},
        {100, 125, 3, 0, SirdsError::Width},
    };
    for (const Case& c : cases) {
        SirdsDecodeSettings decode;
        decode.MinSeparation = c.Min;
        decode.MaxSeparation = c.Max;
        decode.WindowRadius = c.Radius;
        EXPECT_EQ(CheckSirdsDecodeSettings(decode, c.Width), c.Error)
            << c.Min << " " << c.Max << " " << c.Radius << " " << c.Width;
    }
    std::vector<uint8_t> picture(400 * 4), grey(400 * 4, 9);
    SirdsDecodeSettings decode;
    decode.WindowRadius = 20;
    EXPECT_EQ(DecodeSirdsPicture(decode, picture.data(), 400, 4, grey.data(), 1),
              SirdsError::WindowRadius);
    EXPECT_EQ(grey, std::vector<uint8_t>(400 * 4, 9));
}

}  // namespace
