// A random-dot stereogram engine of today, beside the program's own rule (which stays in
// stereo/): geometry, links and hidden surfaces after Thimbleby, Inglis and Witten, "Displaying 3D
// Images: Algorithms for Single-Image Random-Dot Stereograms" (IEEE Computer, 1994), with
// separations finer than a pixel (whole-pixel rows mixed down the picture) for smooth depth, random dots in N colours, guide marks, and a decoder that
// recovers the depth of a stereogram. Every row (or window of rows) comes out as a pure function of
// the arguments: what is kept from call to call (a SirdsRowWork's scratch, a SirdsRowsWork's
// threads) is only where the work is done, never what it gives, so the rows of a picture may be
// worked on in any order, on any number of threads, and streamed from and to files with memory
// that does not grow with the picture's height.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// ---- Settings ----

struct SirdsSettings {
    double Dpi = 100;                  // pixels an inch of the printed or shown picture
    double EyeSeparationInches = 2.5;  // E = EyeSeparationInches * Dpi pixels
    double DepthOfField = 0.333;       // mu: the near plane lies mu of the way from the far plane
    bool CrossEyed = false;            // depth reversed for crossed eyes; relaxed (wall) eyes else
    bool InvertDepth = false;          // darker nearer in the depth input, not brighter
    int Oversample = 4;                // K: separations worked out to 1/K of a pixel
    int Colors = 2;                    // dots drawn from the first Colors entries of SirdsPalette
    uint32_t Seed = 0;                 // the same seed gives the same dots, byte for byte
    bool GuideMarks = false;           // two marks above the picture: see SirdsGuideRows
};

// The ranges the settings are taken in.
constexpr double MinSirdsDpi = 10, MaxSirdsDpi = 10000;
constexpr double MinSirdsEyeInches = 0.5, MaxSirdsEyeInches = 10;
constexpr double MinSirdsEyePixels = 8, MaxSirdsEyePixels = 20000;
constexpr double MinSirdsDepthOfField = 0.01, MaxSirdsDepthOfField = 0.99;
constexpr int MaxSirdsOversample = 16;
constexpr int MaxSirdsColors = 256;
constexpr int MaxSirdsWidth = 65536;

enum class SirdsError {
    None,
    Dpi,            // not a number from MinSirdsDpi to MaxSirdsDpi
    EyeSeparation,  // not a number of inches from MinSirdsEyeInches to MaxSirdsEyeInches
    EyePixels,      // E in pixels outside MinSirdsEyePixels..MaxSirdsEyePixels
    DepthOfField,   // not from MinSirdsDepthOfField to MaxSirdsDepthOfField
    Oversample,     // not 1..MaxSirdsOversample
    Colors,         // not 2..MaxSirdsColors
    Width,          // a row not 1..MaxSirdsWidth pixels wide
    Threads,        // a negative number of threads
    MinSeparation,  // decoding: the smallest separation below 1
    MaxSeparation,  // decoding: the largest not above the smallest, or not less than the width
    WindowRadius,   // decoding: the window's radius not 0..MaxSirdsWindowRadius
};

// Checks settings for a picture rows `width` pixels wide.
SirdsError CheckSirdsSettings(const SirdsSettings& settings, int width);
// What was wrong, as a sentence a user can act on: "the dpi must be from 10 to 10000".
const char* SirdsErrorText(SirdsError error);

// ---- Geometry ----

// E, the eye separation in pixels.
double SirdsEyePixels(const SirdsSettings& settings);
// The separation of the two linked pixels of a point at depth z (0 the far plane, 1 the near) on
// a row `scale` times as fine as the picture: round((1 - mu z) E scale / (2 - mu z)).
int SirdsSeparation(const SirdsSettings& settings, double z, int scale = 1);
// The depth z the engine gives an input depth value (clamped to 0..1, NaN as 0): the value itself,
// or 1 minus it when exactly one of InvertDepth and CrossEyed is set.
double SirdsDepth(const SirdsSettings& settings, float value);

// ---- Depth input ----

// A depth row from 8-bit (v / 255) or 16-bit (v / 65535) values, brighter nearer; InvertDepth
// is the settings' and is applied by SirdsDepth, not here.
void SirdsDepthFrom8(const uint8_t* values, int width, float* depth);
void SirdsDepthFrom16(const uint16_t* values, int width, float* depth);

// ---- Dots ----

// The palette the dots are drawn from: 0 black, 1 white, 2..15 the rest of the 16 colours of the
// program's display adapter, 16..231 a 6 x 6 x 6 colour cube, 232..255 a ramp of greys (8, 18 ..
// 238), all 256 of them different. A picture in N colours uses entries 0..N-1; two colours are
// black and white.
struct SirdsColor {
    uint8_t R = 0, G = 0, B = 0;
};
SirdsColor SirdsPalette(int index);

// The random dots of row y, one a picture pixel (colour indices below Colors), drawn left to right
// from a source seeded from (Seed, y) alone, so no row's dots depend on any other row's.
void SirdsRowDots(const SirdsSettings& settings, int y, int width, uint8_t* dots);

// ---- Rendering ----

// What rows of 8-bit depth values need of each value, worked out once for the settings recorded
// here (those that bear on it): its depth z, its separation in 1/Oversample of a pixel and how
// steeply the rays from it climb.
struct SirdsLevels {
    bool Made = false;
    double DepthOfField = 0, EyePixels = 0;
    int Oversample = 0;
    bool Flip = false;  // exactly one of InvertDepth and CrossEyed
    float Depth[256] = {};
    int32_t Separation[256] = {};
    double Rise[256] = {};
};

// What a row needs besides its input and output, kept by the caller so rows can be rendered one
// after another without allocating; any content is overwritten (Levels only when the settings
// change). One a thread.
struct SirdsRowWork {
    std::vector<float> Depth;           // the row's depth z, one value a run of equal depth
    std::vector<int32_t> Starts;        // the first pixel of each run, then the row's length
    std::vector<int32_t> Separations;   // each run's separation in 1/Oversample of a pixel
    std::vector<double> Rises;          // and how steeply the rays from it climb
    std::vector<int32_t> Same;          // each pixel's link to the right (itself when it has none)
    std::vector<double> LeftReach;      // how far the runs up to each run reach into rays
    std::vector<double> RightReach;     // and the runs from each run on
    SirdsLevels Levels;                 // for rows of 8-bit values
};

// The links of one row of depth z (already mapped by SirdsDepth), `scale` samples a pixel: for
// each sample the next one to its right that must have its colour, or itself. A point's two
// pixels lie s / 2 to its left and s - s / 2 to its right (s its separation at this scale); a
// link is kept only when both lie on the row and the point is seen by both eyes (the rays from it
// to the eyes pass over the depth row, tested step by step as in the paper, once for each run of
// equal depth rather than for each sample). Chains of links are merged so each sample links to the
// nearest sample on its right that shares its colour.
void LinkSirdsRow(const SirdsSettings& settings, const float* z, int samples, int scale,
                  int32_t* same);

// One row of the stereogram: depth row y (width values, 0..1) into width colour indices, linked
// in whole pixels. Each run's separation is worked out Oversample times as finely as the pixels and
// drawn in whole rows as the whole separation just below it or just above it, the share of rows
// that take the one above being the fine separation's fraction, spread evenly down the picture (by
// y alone): over any few rows the mix is the fine separation, so the picture shows depth finer than
// a pixel, while each row is linked like a whole-pixel one and its dots stay whole, fine dots in
// any number of colours. A pixel linked to nothing keeps its own random dot. With Oversample 1 the
// row is exactly the picture linked in whole pixels. Returns the settings' error, and writes
// nothing, when they fail CheckSirdsSettings.
SirdsError RenderSirdsRow(const SirdsSettings& settings, const float* depth, int width, int y,
                          uint8_t* out, SirdsRowWork& work);

// A block of `rows` rows (depth and out both rows x width, rows top first), the first of them row
// firstY of the picture, rendered on `threads` threads (0: one a processor). The bytes are the
// same for any number of threads; memory besides the block is a few rows a thread.
SirdsError RenderSirdsRows(const SirdsSettings& settings, const float* depth, int width, int rows,
                           int firstY, uint8_t* out, int threads);

// What a caller that renders a picture in many blocks of rows keeps from one block to the next:
// the threads, started once, and each one's SirdsRowWork, so that no block starts threads or
// claims memory anew. Its fields are the rows' own.
struct SirdsCrew;
struct SirdsRowsWork {
    explicit SirdsRowsWork(int threads);  // 0: one a processor; a negative number as 1
    SirdsRowsWork(const SirdsRowsWork&) = delete;
    SirdsRowsWork& operator=(const SirdsRowsWork&) = delete;
    ~SirdsRowsWork();
    std::unique_ptr<SirdsCrew> Crew;
    std::vector<SirdsRowWork> Shares;  // one a thread of the crew
};
// RenderSirdsRows and RenderSirdsSourceRows on the threads of `work`: the same bytes.
SirdsError RenderSirdsRows(const SirdsSettings& settings, const float* depth, int width, int rows,
                           int firstY, uint8_t* out, SirdsRowsWork& work);
// The same from rows of 8-bit depth values (v / 255, as SirdsDepthFrom8 makes them), each row
// linked straight from its bytes by the thread that renders it: the same bytes as from that depth.
SirdsError RenderSirdsRowsFrom8(const SirdsSettings& settings, const uint8_t* values, int width,
                                int rows, int firstY, uint8_t* out, SirdsRowsWork& work);

// ---- Textures ----

// One row as RenderSirdsRow links it, but for each picture pixel the column of the pixel whose
// random dot it carries (the pixel linked to nothing that its chain of links ends at) instead of
// a colour: RenderSirdsRow's row y is exactly dots[source[x]] of the row's random dots. A texture
// in place of the dots colours pixel x of row y with the tile's colour at (source[x] mod the tile's
// width, y mod its height).
SirdsError RenderSirdsSourceRow(const SirdsSettings& settings, const float* depth, int width, int y,
                                int32_t* source, SirdsRowWork& work);
// A block of rows of sources, the first of them row firstY of the picture, as RenderSirdsRows; the
// same for any number of threads.
SirdsError RenderSirdsSourceRows(const SirdsSettings& settings, const float* depth, int width,
                                 int rows, int firstY, int32_t* source, int threads);
SirdsError RenderSirdsSourceRows(const SirdsSettings& settings, const float* depth, int width,
                                 int rows, int firstY, int32_t* source, SirdsRowsWork& work);
SirdsError RenderSirdsSourceRowsFrom8(const SirdsSettings& settings, const uint8_t* values,
                                      int width, int rows, int firstY, int32_t* source,
                                      SirdsRowsWork& work);
// The width a texture tile is stretched to across the picture: the separation of the background
// (the input's far value: 0, or 1 with InvertDepth; on the far plane, or the near plane for
// crossed eyes), so the background repeats the tile exactly once each separation.
int SirdsTileWidth(const SirdsSettings& settings);

// The guide marks: with GuideMarks set the picture starts with SirdsGuideRows rows of colour 0
// holding two filled squares of colour 1 (white), centred on the picture and as far apart as the
// background (the input's far value, as for SirdsTileWidth) is linked: the far plane's
// separation, or the near plane's for crossed eyes. Fusing the two marks sets the eyes for the
// background before the picture. 0 rows without.
int SirdsGuideRows(const SirdsSettings& settings);
// Row `row` (0..SirdsGuideRows - 1) of the band above a picture `width` pixels wide.
void RenderSirdsGuideRow(const SirdsSettings& settings, int width, int row, uint8_t* out);

// ---- Decoding ----

constexpr int MaxSirdsWindowRadius = 16;

struct SirdsDecodeSettings {
    int MinSeparation = 100;  // the near plane's separation in the defaults
    int MaxSeparation = 125;  // the far plane's
    int WindowRadius = 3;     // a window of (2r + 1) x (2r + 1) pixels
    bool CrossEyed = false;   // the larger separation nearer
};

// The separations a stereogram made with these settings holds: from its near plane's to its far
// plane's, in whole pixels.
SirdsDecodeSettings SirdsDecodeSettingsFor(const SirdsSettings& settings);

SirdsError CheckSirdsDecodeSettings(const SirdsDecodeSettings& settings, int width);

// Per-row scratch of the decoder, one a thread.
struct SirdsDecodeWork {
    std::vector<int32_t> Column;  // a separation's differences summed down the window
    std::vector<float> Cost;      // and their mean over the window
    std::vector<float> Previous;  // the cost at the separation one smaller
    std::vector<int32_t> Best;    // the best separation so far, its cost, and the costs either side
    std::vector<float> BestCost;
    std::vector<float> Before;
    std::vector<float> After;
};

// The separation of every pixel of a row of a stereogram: the one from MinSeparation to
// MaxSeparation at which the picture best matches itself over the window about the pixel (the
// smallest mean absolute difference between the window about x - s / 2 and the one s to its
// right), refined between whole pixels by fitting a V to the costs either side (at the ends of the
// range too: the separations one beyond each end are costed for the fit, never chosen). Ties go to
// the far plane's separation (the larger, or the smaller for CrossEyed), so a featureless region
// decodes far. `rows` holds 2r + 1 rows of width pixels (one byte each, colour indices or grey),
// the row decoded in the middle; the caller repeats the picture's first and last rows for the
// windows of rows near its top and bottom. Comparisons that fall outside the row are left out of
// the mean; a separation for which fewer than half the window's columns lie on the row is not
// taken, and a pixel with none left decodes as the far plane's separation.
SirdsError DecodeSirdsRow(const SirdsDecodeSettings& settings, const uint8_t* const* rows,
                          int width, float* separation, SirdsDecodeWork& work);

// A separation as grey, nearest white: MinSeparation 255 .. MaxSeparation 0 (the other way round
// for CrossEyed), rounded and clamped.
uint8_t SirdsSeparationGrey(const SirdsDecodeSettings& settings, float separation);

// What a caller that decodes a picture in many blocks of rows keeps from one block to the next:
// the threads, started once, and each one's scratch for rows of up to `width` pixels, claimed
// before the threads start (so that no thread claims memory of its own, which under a limit on
// the address space the threads' stacks may have left none of). Its fields are the rows' own.
struct SirdsDecodeRowsWork {
    SirdsDecodeRowsWork(int threads, int width);  // 0: one a processor; a negative number as 1
    SirdsDecodeRowsWork(const SirdsDecodeRowsWork&) = delete;
    SirdsDecodeRowsWork& operator=(const SirdsDecodeRowsWork&) = delete;
    ~SirdsDecodeRowsWork();
    std::unique_ptr<SirdsCrew> Crew;
    std::vector<SirdsDecodeWork> Shares;          // one a thread of the crew
    std::vector<std::vector<float>> Separations;  // each one's row of separations
};

// A block of `count` rows of a stereogram decoded into grey (count x width bytes) on the threads
// of `work`: `rows` holds count + 2r rows of width pixels, from r rows above the block's first to
// r below its last, the caller repeating the picture's first and last rows past its edges as for
// DecodeSirdsRow. Each row's grey is SirdsSeparationGrey of DecodeSirdsRow's separations; the
// same bytes for any number of threads.
SirdsError DecodeSirdsRows(const SirdsDecodeSettings& settings, const uint8_t* const* rows,
                           int width, int count, uint8_t* grey, SirdsDecodeRowsWork& work);

// A whole stereogram (width x height bytes, rows top first) decoded into grey, on `threads`
// threads (0: one a processor); the same bytes for any number of threads.
SirdsError DecodeSirdsPicture(const SirdsDecodeSettings& settings, const uint8_t* pixels, int width,
                              int height, uint8_t* grey, int threads);
