// The tables of the companion's commands and options, and what is made of them: the parse of one
// option's value and the --help text.
#include "render/cli/option_table.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "disk/whole_number.h"
#include "render/commands/decode.h"
#include "render/commands/depth.h"
#include "render/commands/depthmap.h"
#include "render/commands/model.h"
#include "render/commands/pair.h"
#include "render/commands/sirds.h"
#include "render/commands/sirds_animation.h"
#include "render/commands/stereo.h"
#include "render/commands/stereo_map.h"
#include "render/commands/text.h"
#include "render/render.h"
#include "render/sinks/picture_writer.h"
#include "sirds/sirds.h"

// Holds the command line as data: a table of options and a table of commands, joined by bit masks
// that say which commands take an option. FindOption picks a row by name and mask; TakeOption
// parses the value as the row's kind asks and calls the row's Put, which stores it in
// RenderOptions. A failure travels back as an Outcome, nullopt meaning success. HelpText walks the
// same tables, so the order of the rows is the order of the help. The constants here only shorten
// the masks in the rows.
static constexpr unsigned Sirds = SirdsCommand, Decode = DecodeCommand;
static constexpr unsigned Model = ModelCommand, Pair = PairCommand;

// Shorthands for the rows: what each kind of option puts where.
#define PUT(body) \
    [](RenderOptions& o, const OptionValue& v) -> Outcome { body return std::nullopt; }

// --format: png, pbm, pgm, ppm or pam, any case.
static Outcome PutFormat(RenderOptions& o, const OptionValue& v) {
    // FromName does double duty: it is the answer for a name that is no format, and it also stands
    // for no --format given, which RunSirdsPictures relies on. A bad name must therefore end in a
    // failure here, or it would pass for the default.
    o.Format = PictureFormatNamed(v.Text);
    if (o.Format == PictureFormat::FromName) {
        return UsageFailure("bad --format: " + v.Text + " (png, pbm, pgm, ppm or pam)");
    }
    return std::nullopt;
}

// A picture's file name for an option (--pattern, --image) into to; an empty name is a usage
// error.
static Outcome PictureName(const OptionValue& v, const char* name, std::optional<std::string>& to) {
    if (v.Text.empty()) return UsageFailure(std::string(name) + " needs a picture file");
    // Filling the optional is what marks the option as given. After an empty name it stays as it
    // was.
    to = v.Text;
    return std::nullopt;
}

// A decimal number of a model's view from low to high, or "bad NAME: VALUE (LOW..HIGHUNIT)".
static Outcome DecimalIn(const OptionValue& v, const char* name, double low, double high,
                         const char* unit, double& to) {
    // Written as a negated "inside" test, so that a NaN, for which both comparisons are false,
    // would be refused too. Both ends of the range are allowed.
    if (!(v.Decimal >= low && v.Decimal <= high)) {
        char range[64];
        std::snprintf(range, sizeof range, "%g..%g", low, high);
        // For example, --far-depth 1.5 gives "bad --far-depth: 1.5 (0..1)". The number is quoted
        // as the user typed it, and the unit has to bring its own leading space, as " degrees"
        // does.
        return UsageFailure(std::string("bad ") + name + ": " + v.Text + " (" + range + unit + ")");
    }
    to = v.Decimal;
    return std::nullopt;
}

// A row holds the name, the value's name for the help, the command bits, the kind, the range and
// step, the label and unit for errors, Put, the help and whether the next row is an alternative. A
// Whole row needs a Label and a Step other than 0, as TakeOption builds its error from the one and
// divides by the other. In a Decimal row Low and High only fill in %r. Neighbours matter: a row
// with null help shares the help of the next row that has one, and rows joined as alternatives
// must take the same commands.
const std::vector<OptionRow> OptionTable = {
    {"--seed", "N", StereoCommand | StereoMapCommand | Sirds, OptionKind::Whole, 0, UINT32_MAX, 1,
     "seed", nullptr, PUT(o.Seed = static_cast<uint32_t>(v.Whole);),
     "seed of the random dots, %r (default: the time of day in\n"
     "hundredths of a second, as the program seeds itself)"},
    {"--scale", "K", StereoCommand | StereoMapCommand | DepthMapCommand, OptionKind::Whole, 1,
     MaxScale, 1, "scale", "", PUT(o.Scale = static_cast<int>(v.Whole);),
     "each pixel becomes K x K pixels, K %r (default 1)"},
    {"--crop", nullptr, StereoCommand, OptionKind::Flag, 0, 0, 1, nullptr, nullptr,
     PUT(o.Crop = true; (void)v;),
     "only the dot field and its two guide marks: screen x 80..559,\n"
     "y 46..294 (480 x 249)"},
    {"--aspect", nullptr, StereoCommand | StereoMapCommand | DepthMapCommand, OptionKind::Flag, 0,
     0, 1, nullptr, nullptr, PUT(o.Aspect = true; (void)v;),
     "the picture at the screen's 4:3 shape, as the window shows it: each\n"
     "pixel stays K columns wide (the dots keep their spacing) and a\n"
     "picture of H rows gets round(H x K x 480 / 350) rows, each showing\n"
     "the row under its middle; the whole screen becomes 640K x 480K"},
    {"--square-pixels", nullptr, DepthCommand, OptionKind::Flag, 0, 0, 1, nullptr, nullptr,
     PUT(o.SquarePixels = true; (void)v;),
     "fit the picture to the canvas's pixels taken as square, not as the\n"
     "screen shows them (a round picture then loads as a tall ellipse)"},
    {"--dpi", "N", Sirds | Decode | Pair, OptionKind::Decimal, MinSirdsDpi, MaxSirdsDpi, 1, nullptr,
     nullptr, PUT(o.Engine.Settings.Dpi = v.Decimal;),
     "sirds, decode, pair: pixels an inch of the print, %r (100)"},
    {"--eye-sep", "INCHES", Sirds | Decode | Pair, OptionKind::Decimal, MinSirdsEyeInches,
     MaxSirdsEyeInches, 1, nullptr, nullptr,
     PUT(o.Engine.Settings.EyeSeparationInches = v.Decimal;),
     "the eye separation, %r inches (2.5); times the dpi 8..20000 px"},
    {"--depth", "MU", Sirds | Decode | Pair, OptionKind::Decimal, MinSirdsDepthOfField,
     MaxSirdsDepthOfField, 1, nullptr, nullptr, PUT(o.Engine.Settings.DepthOfField = v.Decimal;),
     "depth of field: the near plane lies MU of the way from the far plane\n"
     "to the eyes, %r (0.333)"},
    {"--cross-eyed", nullptr, Sirds | Decode, OptionKind::Flag, 0, 0, 1, nullptr, nullptr,
     PUT(o.Engine.Settings.CrossEyed = true; (void)v;),
     "for viewing with crossed eyes (default: relaxed, wall-eyed)"},
    {"--oversample", "K", Sirds, OptionKind::Whole, 1, MaxSirdsOversample, 1, "--oversample", "",
     PUT(o.Engine.Settings.Oversample = static_cast<int>(v.Whole);),
     "sirds: separations worked out to a K-th of a pixel, %r (4)"},
    {"--colors", "N", Sirds, OptionKind::Whole, 2, MaxSirdsColors, 1, "--colors", "",
     PUT(o.Engine.Settings.Colors = static_cast<int>(v.Whole); o.Engine.ColorsGiven = true;),
     "sirds: dots in N colours, %r (2: black and white)"},
    {"--guide", nullptr, Sirds, OptionKind::Flag, 0, 0, 1, nullptr, nullptr,
     PUT(o.Engine.Settings.GuideMarks = true; (void)v;), nullptr, true},
    {"--no-guide", nullptr, Sirds, OptionKind::Flag, 0, 0, 1, nullptr, nullptr,
     PUT(o.Engine.Settings.GuideMarks = false; (void)v;),
     "sirds: the two guide marks above the picture, on by default"},
    {"--invert", nullptr, Sirds, OptionKind::Flag, 0, 0, 1, nullptr, nullptr,
     PUT(o.Engine.Settings.InvertDepth = true; (void)v;),
     "sirds: darker nearer in the depth input"},
    {"--width", "PX", Sirds | Model | Pair, OptionKind::Whole, 1, MaxSirdsWidth, 1, "--width", "",
     PUT(o.Engine.Width = static_cast<int>(v.Whole);),
     "sirds: the picture scaled to PX pixels wide, %r, its shape kept\n"
     "(nearest neighbour: each pixel the depth under its middle);\n"
     "model, pair and sirds of a model: the picture rendered PX wide (1600)",
     true},
    {"--width-in", "INCHES", Sirds | Model | Pair, OptionKind::Decimal, 0, 0, 1, nullptr, nullptr,
     [](RenderOptions& o, const OptionValue& v) -> Outcome {
         // Zero and negative widths are refused at once, as no dpi could make a picture of them.
         // There is no upper limit here, because the width in pixels depends on a --dpi that may
         // still follow.
         if (!(v.Decimal > 0))
             return UsageFailure("bad --width-in: " + v.Text + " (more than 0 inches)");
         o.Engine.WidthInches = v.Decimal;
         return std::nullopt;
     },
     "sirds, model, pair: the same, INCHES wide at the dpi"},
    {"--pattern", "PIC.png", Sirds, OptionKind::Text, 0, 0, 1, nullptr, nullptr,
     [](RenderOptions& o, const OptionValue& v) {
         // Only an empty name is refused at this point; the file itself is not opened while the
         // options are parsed.
         return PictureName(v, "--pattern", o.Engine.Pattern);
     },
     "sirds: a texture tile (PNG or netpbm) in place of the random dots, not\n"
     "with --colors: tiled down the picture, stretched across (nearest\n"
     "neighbour) to the background's separation; a picture of up to 256\n"
     "colours keeps a palette of the tile's, more are written in RGB"},
    {"--height", "PX", Sirds | Model | Pair, OptionKind::Whole, 1, MaxSirdsWidth, 1, "--height", "",
     PUT(o.Model.Height = static_cast<int>(v.Whole);),
     "model, pair and sirds of a model: the picture rendered PX high, %r\n"
     "(1200, or three quarters of the width given)"},
    {"--yaw", "DEG", Sirds | Model | Pair, OptionKind::Decimal, 0, 0, 1, nullptr, nullptr,
     PUT(o.Model.View.Yaw = v.Decimal;), nullptr},
    {"--pitch", "DEG", Sirds | Model | Pair, OptionKind::Decimal, 0, 0, 1, nullptr, nullptr,
     PUT(o.Model.View.Pitch = v.Decimal;), nullptr},
    {"--roll", "DEG", Sirds | Model | Pair, OptionKind::Decimal, 0, 0, 1, nullptr, nullptr,
     PUT(o.Model.View.Roll = v.Decimal;),
     "a model turned about its own centre by yaw about the vertical axis,\n"
     "then pitch about the horizontal, then roll about the line of sight,\n"
     "in degrees, right-handed (x to the right, y up, +z towards you)\n"
     "before it is seen from the front (0, 0, 0)"},
    {"--perspective", "FOV", Sirds | Model, OptionKind::Decimal, 0, 0, 1, nullptr, nullptr,
     [](RenderOptions& o, const OptionValue& v) -> Outcome {
         // The lambda is written out because DecimalIn's outcome has to be returned, whereas PUT
         // ends in nullopt after its body.
         return DecimalIn(v, "--perspective", MinModelFov, MaxModelFov, " degrees",
                          o.Model.View.Fov);
     },
     "model, sirds of a model: seen in perspective with a vertical field of\n"
     "view of FOV degrees, 1..170 (default: orthographic)"},
    {"--margin", "FRACTION", Sirds | Model | Pair, OptionKind::Decimal, 0, 0, 1, nullptr, nullptr,
     [](RenderOptions& o, const OptionValue& v) -> Outcome {
         // The margin is free on both sides, so it has to stay under a half: at 0.45 the two
         // together take 0.9 of the shorter side and leave a tenth for the model.
         return DecimalIn(v, "--margin", 0, MaxModelMargin, "", o.Model.View.Margin);
     },
     "a model fitted to the picture with FRACTION of its shorter side free\n"
     "on every side, 0..0.45 (0.05)"},
    {"--far-depth", "Z", Sirds | Model | Pair, OptionKind::Decimal, 0, 0, 1, nullptr, nullptr,
     [](RenderOptions& o, const OptionValue& v) -> Outcome {
         // The ends are allowed: 0 puts the farthest point at the background's depth, and 1 puts
         // it level with the nearest.
         return DecimalIn(v, "--far-depth", 0, 1, "", o.Model.View.FarDepth);
     },
     "a model's farthest point at depth Z, 0..1, its nearest at 1 and the\n"
     "background at 0 (0.2)"},
    {"--turntable", "N", SirdsAnimationCommand, OptionKind::Whole, 1, MaxTurntableFrames, 1,
     "--turntable", " frames", PUT(o.Model.TurntableFrames = static_cast<int>(v.Whole);),
     "sirds of a model to a GIF: N frames of the model turned once round\n"
     "the vertical axis, frame k at yaw --yaw + 360 k / N, N %r"},
    {"--image", "PICTURE", Pair, OptionKind::Text, 0, 0, 1, nullptr, nullptr,
     [](RenderOptions& o, const OptionValue& v) {
         return PictureName(v, "--image", o.Model.Image);
     },
     "pair of a depth map: a picture of the same scene (any PNG or netpbm\n"
     "picture, scaled to the depth's size) to shift into the two views;\n"
     "without one, the depth itself as a shaded relief"},
    {"--side-by-side", nullptr, Pair, OptionKind::Flag, 0, 0, 1, nullptr, nullptr,
     PUT(o.Model.Layout = PairLayout::SideBySide; (void)v;), nullptr, true},
    {"--cross", nullptr, Pair, OptionKind::Flag, 0, 0, 1, nullptr, nullptr,
     PUT(o.Model.Layout = PairLayout::Cross; (void)v;), nullptr, true},
    {"--anaglyph", nullptr, Pair, OptionKind::Flag, 0, 0, 1, nullptr, nullptr,
     PUT(o.Model.Layout = PairLayout::Anaglyph; (void)v;),
     "pair: the left view left, for parallel viewing (the default); the\n"
     "views swapped, for crossed eyes; or one anaglyph, red from the left\n"
     "view and green and blue from the right (Dubois's least-squares\n"
     "colours for a model's vertex colours or an --image)"},
    {"--delay", "MS", SirdsAnimationCommand, OptionKind::Whole, MinFrameDelayMs, MaxFrameDelayMs,
     10, "--delay", " milliseconds in steps of 10: a GIF keeps hundredths of a second",
     PUT(o.Engine.DelayMs = static_cast<int>(v.Whole);),
     "sirds to a GIF: each frame shown MS milliseconds, %r in\n"
     "steps of 10 (100)"},
    {"--fresh-dots", nullptr, SirdsAnimationCommand, OptionKind::Flag, 0, 0, 1, nullptr, nullptr,
     PUT(o.Engine.FreshDots = true; (void)v;),
     "sirds to a GIF: new dots for every frame (frame i takes seed + i)"},
    {"--min-sep", "PX", Decode, OptionKind::Whole, 1, MaxSirdsWidth, 1, "--min-sep", " pixels",
     PUT(o.Engine.MinSeparation = static_cast<int>(v.Whole);), nullptr},
    {"--max-sep", "PX", Decode, OptionKind::Whole, 1, MaxSirdsWidth, 1, "--max-sep", " pixels",
     PUT(o.Engine.MaxSeparation = static_cast<int>(v.Whole);),
     "decode: the separations searched, in pixels (100 and 125 by default)"},
    {"--size", "PX", TextCommand, OptionKind::Whole, MinTextSize, MaxTextSize, 1, "--size",
     " pixels", PUT(o.Engine.TextSize = static_cast<int>(v.Whole);),
     "text: the cap height in pixels, %r (120)"},
    {"--threads", "N", Sirds | Decode, OptionKind::Whole, 0, MaxRenderThreads, 1, "--threads", "",
     PUT(o.Engine.Threads = static_cast<int>(v.Whole);),
     "sirds, decode: threads to work on, %r (0: one a processor);\n"
     "the bytes are the same for any N"},
    {"--format", "FMT", StereoMapCommand | Sirds | Decode | TextCommand | Pair, OptionKind::Text, 0,
     0, 1, nullptr, nullptr, PutFormat,
     "stereo-map, sirds, decode, text, pair: the output's format, png, pbm\n"
     "(black and white), pgm (grey), ppm (colour) or pam, raw; by\n"
     "default by OUT's name (.pbm, .pgm, .ppm, .pam, else PNG), so give\n"
     "it for -. Inputs may be PNG or netpbm (P1..P7), told by content"},
    {"--help", nullptr, ~0u, OptionKind::Help, 0, 0, 1, nullptr, nullptr, nullptr, "this text"},
    {"--version", nullptr, ~0u, OptionKind::Help, 0, 0, 1, nullptr, nullptr, nullptr,
     "the program's version"},
};

#undef PUT

// sirds writes a still picture or, to a GIF or from several inputs, an animation.
static Outcome RunSirdsPictures(const RenderOptions& options) {
    // The last file is the output and those before it are the inputs. Files must not be empty
    // here, since end() - 1 would then point before the beginning.
    const std::vector<std::string> inputs(options.Files.begin(), options.Files.end() - 1);
    // The row for --turntable takes no N below 1, so a count above 0 means it was given. That
    // makes an animation whatever the output is called, even from a single input.
    if (IsAnimationOutput(inputs, options.Files.back()) || options.Model.TurntableFrames > 0) {
        // Anything but FromName means the user gave --format, which has no meaning for a GIF.
        if (options.Format != PictureFormat::FromName) {
            return UsageFailure("--format is for a still picture; an animation is a GIF");
        }
        return RunSirdsAnimation(options);
    }
    return RunSirds(options);
}

// sirds has two rows with different bits and the same function, so that the help can describe the
// still picture and the animation apart; RunSirdsPictures decides between them from the files and
// options. The options marked with the animation's bit are --turntable, --delay and --fresh-dots,
// and the trailer "[sirds options]" stands for the rest. A caller that wants the options of both
// forms has to join the two bits for FindOption.
const std::vector<CommandRow> CommandTable = {
    {"stereo", StereoCommand, "DRAWING OUT.png", nullptr,
     "The stereogram of a drawing file exactly as Process draws it on the screen:\n"
     "the whole 640 x 350 screen, black and white.",
     EngineCommand::None, RunStereo},
    {"stereo-map", StereoMapCommand, "DEPTH.png OUT.png", nullptr,
     "The same rule straight on a grey depth picture of any size (no canvas, no\n"
     "scaling): the dot field grows to fit the picture. Grey levels as for depth.",
     EngineCommand::None, RunStereoMap},
    {"depth", DepthCommand, "IMAGE.png OUT.sav", nullptr,
     "A grey depth picture (any PNG or netpbm picture) scaled to fit the 401 x 241\n"
     "canvas, aspect kept, centred, into a drawing file. Black is the background;\n"
     "grey 1..255 falls in 8 levels onto colours 15 (farthest) down to 8 (nearest).\n"
     "The fit is to the canvas as the screen shows it, at 4:3, so a round picture\n"
     "loads round.",
     EngineCommand::None, RunDepth},
    {"depthmap", DepthMapCommand, "DRAWING OUT.png", nullptr,
     "The drawing itself, 401 x 241, in its 16 colours.", EngineCommand::None, RunDepthMap},
    {"sirds", SirdsCommand, "INPUT OUT.png", nullptr,
     "A random-dot stereogram by the stereogram engine (hidden surfaces, smooth depth)\n"
     "of a drawing file or a grey depth PNG, told apart by their content. A\n"
     "drawing is taken as the screen shows it, 401 x 331 at 4:3, colour 8 nearest\n"
     "(z = 1), colour 15 an eighth of the way up (z = (16 - c) / 8), 1..7 nearest\n"
     "too, black the far plane; a PNG at its own size, brighter nearer, read in\n"
     "16 bits (z = grey / 65535); a 3D model as model renders it.\n"
     "Two guide marks above the picture unless --no-guide.",
     EngineCommand::Sirds, RunSirdsPictures},
    {"sirds", SirdsAnimationCommand, "INPUT... OUT.gif", "[sirds options]",
     "An animated GIF, a stereogram a frame of each input in turn, looping; the\n"
     "same dots in every frame (only the shape moves) unless --fresh-dots. Later\n"
     "inputs are scaled to the first one's size. OUT may be - with several inputs.\n"
     "With --turntable N, one 3D model turned once round in N frames.",
     EngineCommand::Sirds, RunSirdsPictures},
    {"model", ModelCommand, "SCENE OUT.png", nullptr,
     "The depth of a 3D model (OBJ, STL, PLY, glTF 2.0 and the other formats the\n"
     "Open Asset Import Library reads) as a 16-bit grey PNG: the model turned,\n"
     "fitted into the picture with the margin, hidden surfaces removed, its\n"
     "nearest point white (z = 1), its farthest at --far-depth, the background\n"
     "black. sirds takes a model as its input too (told by its name or first\n"
     "bytes), with the same options.",
     EngineCommand::Model, RunModel},
    {"pair", PairCommand, "INPUT OUT.png", nullptr,
     "A stereo pair of a 3D model or of a depth map (PNG, netpbm or a drawing),\n"
     "each point of depth z s(z) = (1 - mu z) E / (2 - mu z) pixels further right\n"
     "in the right view than in the left, as sirds separates it. A model is seen\n"
     "in perspective from two eyes E apart, at a distance of the picture's longer\n"
     "side, shaded by a fixed light (and its vertex colours); a depth map's\n"
     "picture has each pixel moved half its separation, the nearest kept, the\n"
     "gaps filled from the farther side. A PNG with the dpi.",
     EngineCommand::Model, RunPair},
    {"decode", DecodeCommand, "STEREO.png DEPTH.png", nullptr,
     "The depth of a stereogram recovered as grey, nearest white: each pixel's\n"
     "separation from --min-sep (white) to --max-sep (black), by default those of\n"
     "the near and far planes of sirds at the same --dpi, --eye-sep and --depth.\n"
     "Read and written a block of rows at a time: up to 20000 pixels a side.",
     EngineCommand::Decode, RunDecode},
    {"text", TextCommand, "TEXT OUT.png", nullptr,
     "A grey depth picture of TEXT for a hidden-text stereogram: the program's\n"
     "triplex stroked font, each stroke drawn with a round brush of radius\n"
     "size / 12, white (near) on black (far), letters at least the brush's\n"
     "diameter apart, the text's box and a margin of size / 2 all round.\n"
     "Characters the font lacks are named in a warning. Give it to sirds.",
     EngineCommand::Text, RunText},
};

// Looks for an exact name among the options of any command in the mask. An unknown option and one
// that belongs to other commands both give null. The pointer leads into OptionTable, so the caller
// does not own it.
const OptionRow* FindOption(unsigned commands, const std::string& name) {
    for (const OptionRow& row : OptionTable) {
        // Help rows carry the bits of all commands but have no Put, so returning one would lead
        // TakeOption to call an empty function.
        if (name == row.Name && (row.Commands & commands) != 0 && row.Kind != OptionKind::Help) {
            return &row;
        }
    }
    return nullptr;
}

// A plain decimal number: no sign but a leading minus, no "inf" or "nan", nothing after it.
static bool ParseDecimal(const std::string& text, double& value) {
    // Letters other than e and E are stopped here, which also keeps out "inf" and "nan", words
    // that from_chars would read as numbers.
    if (text.empty() || text.find_first_not_of("-0123456789.eE+") != std::string::npos) {
        return false;
    }
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // All the text must be used: "1.5.2" stops at the second point and fails. "1e999" is beyond a
    // double and fails through ec.
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

// A bound of a range as the help and the messages write it: a whole number in full, else the
// shortest decimal.
static std::string BoundText(double value) {
    char text[32];
    // With %g alone the upper bound of --seed would read 4.29497e+09 instead of 4294967295. The
    // limit of 1e15 keeps the digits of %.0f well within the 32 bytes.
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        std::snprintf(text, sizeof text, "%g", value);
    }
    return text;
}

static std::string RangeText(const OptionRow& row) {
    return BoundText(row.Low) + ".." + BoundText(row.High);
}

// Parses value as the row's kind asks, then lets Put store it; when the parse fails, Put is not
// called and options stays untouched. Flag and Text values go through unparsed in Text. The row
// should come from FindOption, as a Help row has no Put.
Outcome TakeOption(const OptionRow& row, const std::string& value, RenderOptions& options) {
    OptionValue parsed;
    parsed.Text = value;
    if (row.Kind == OptionKind::Whole) {
        const std::optional<long long> whole = ParseWholeNumber(
            value, static_cast<long long>(row.Low), static_cast<long long>(row.High));
        // The step is tested from 0 and not from Low: with a step of 10, 120 passes and 125 leaves
        // 5 and fails. A step of 1 refuses nothing.
        if (!whole || *whole % row.Step != 0) {
            // A null Unit leaves the range out, so --seed x gives "bad seed: x", while an empty
            // Unit still prints the range in brackets.
            return UsageFailure(
                std::string("bad ") + row.Label +
                (row.Unit != nullptr ? " (" + RangeText(row) + row.Unit + ")" : "") + ": " + value);
        }
        parsed.Whole = *whole;
    }
    // Only the form of the number is checked here. Ranges are the business of the row's Put, as
    // for --margin, or of a later check of the settings, as for --dpi.
    if (row.Kind == OptionKind::Decimal && !ParseDecimal(value, parsed.Decimal)) {
        return UsageFailure(std::string("bad ") + row.Name + ": " + value + " is not a number");
    }
    // Put may still refuse a well-formed value, for example a --width-in of 0.
    return row.Put(options, parsed);
}

// ---- --help ----

// The column an option's help starts at, and the widest synopsis line.
constexpr size_t HelpColumn = 14, SynopsisWidth = 80;

// The lines of text, each after indent.
static std::string Indented(const char* text, const std::string& indent) {
    std::string out;
    // Each pass takes one line up to a newline or the end of the text. A newline at the very end
    // adds no empty line, and an empty text gives an empty string.
    for (const char* line = text; *line != 0;) {
        const char* end = line;
        while (*end != 0 && *end != '\n') ++end;
        out += indent + std::string(line, end) + "\n";
        line = *end == '\n' ? end + 1 : end;
    }
    return out;
}

// "--seed N"
static std::string Synopsis(const OptionRow& row) {
    return row.Value != nullptr ? std::string(row.Name) + " " + row.Value : row.Name;
}

// A command's synopsis: its name and operands, then its options, wrapped.
static std::string CommandSynopsis(const CommandRow& command) {
    std::vector<std::string> words;
    // Counted by index because the inner loop moves i past the rows it joins, which keeps them
    // from being listed a second time.
    for (size_t i = 0; i < OptionTable.size(); ++i) {
        const OptionRow& row = OptionTable[i];
        if (row.Kind == OptionKind::Help || (row.Commands & command.Bit) == 0) continue;
        std::string choice = Synopsis(row);
        // row stays on the first row of the group while i moves on. --width pulls in --width-in,
        // which has no OrNext, so the group closes as "[--width PX | --width-in INCHES]";
        // --side-by-side goes on through --cross to --anaglyph. The joined rows' own command bits
        // are not looked at.
        while (row.OrNext && i + 1 < OptionTable.size()) {
            choice += " | " + Synopsis(OptionTable[++i]);
            if (!OptionTable[i].OrNext) break;
        }
        words.push_back("[" + choice + "]");
    }
    if (command.Trailer != nullptr) words.push_back(command.Trailer);
    std::string out, line = std::string("  ") + command.Name + " " + command.Operands;
    for (const std::string& word : words) {
        // The 1 is the space before the word. A line of 70 characters takes a word of 9 to reach
        // exactly 80, and a word of 10 starts a new line. A bracketed group counts as one word and
        // is not split.
        if (line.size() + 1 + word.size() > SynopsisWidth) {
            out += line + "\n";
            line = "        " + word;
        } else {
            line += " " + word;
        }
    }
    // The line still being filled has not been added to out yet, so it is added here.
    return out + line + "\n";
}

// An option's help with "%r" replaced by its range.
static std::string OptionHelp(const OptionRow& row) {
    // Help must not be null; HelpText passes over such rows before it calls this.
    std::string help = row.Help;
    // The search goes on from the place just filled in. It comes to an end because a range's text
    // holds no "%r".
    for (size_t at = help.find("%r"); at != std::string::npos; at = help.find("%r", at)) {
        help.replace(at, 2, RangeText(row));
    }
    return help;
}

std::string HelpText() {
    std::string out =
        "Usage: quorvantis-render COMMAND ARGUMENTS [OPTIONS]\n"
        "\n"
        "Commands:\n";
    for (const CommandRow& command : CommandTable) {
        out += CommandSynopsis(command) + Indented(command.Help, "      ");
    }
    out += "\nOptions:\n";
    std::string heading;
    for (const OptionRow& row : OptionTable) {
        // The heading gathers names until a row with help comes, so --yaw, --pitch and --roll
        // stand together above the one text. The last row of the table therefore needs help of its
        // own, or its name would not be printed.
        heading += (heading.empty() ? "" : ", ") + Synopsis(row);
        if (row.Help == nullptr) continue;
        const std::string help = OptionHelp(row);
        const std::string indent(HelpColumn, ' ');
        // The comparison is strict so that at least one space parts the heading from its help.
        // "--seed N" takes 2 + 8 = 10 columns and gets 4 spaces; "--format FMT" takes 14 and goes
        // on a line of its own.
        if (2 + heading.size() < HelpColumn) {
            const std::string first =
                "  " + heading + std::string(HelpColumn - 2 - heading.size(), ' ');
            const std::string lines = Indented(help.c_str(), indent);
            // first already fills the 14 columns, so the indent of the first help line is cut off;
            // the lines after it keep theirs. The help must not be empty here, as substr throws
            // when it starts past the end.
            out += first + lines.substr(HelpColumn);
        } else {
            out += "  " + heading + "\n" + Indented(help.c_str(), indent);
        }
        // Cleared only after a row with help, so that the next group starts afresh.
        heading.clear();
    }
    out +=
        "\n"
        "An input may be - (standard input) or a pipe; the output may be - (standard\n"
        "output), a pipe or a device, which take the bytes as they come. A file is\n"
        "replaced only once its new content is complete, and only if you may write it.\n"
        "\n"
        "Exit status: 0 done, 1 an input could not be read or the output not written\n"
        "(nothing is left half-written), 2 a usage error (or an output that is an input).\n";
    return out;
}
