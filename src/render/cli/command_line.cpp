// The companion's command line: a table of commands with the options each takes, the reading of
// the inputs and the writing of the outputs around the renderers.
#include "render/cli/command_line.h"

#include <charconv>
#include <iostream>
#include <optional>

#include "disk/careful_file.h"
#include "render/cli/engine_options.h"
#include "render/commands/decode.h"
#include "render/commands/depth.h"
#include "render/commands/depthmap.h"
#include "render/commands/sirds.h"
#include "render/commands/sirds_animation.h"
#include "render/commands/stereo.h"
#include "render/commands/stereo_map.h"
#include "render/commands/text.h"
#include "render/options.h"
#include "render/render.h"

static const char* const HelpText =
    "Usage: quorvantis-render COMMAND ARGUMENTS [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  stereo DRAWING OUT.png [--seed N] [--scale K] [--crop] [--aspect]\n"
    "      The stereogram of a drawing file exactly as Process draws it on the screen:\n"
    "      the whole 640 x 350 screen, black and white.\n"
    "  stereo-map DEPTH.png OUT.png [--seed N] [--scale K] [--aspect]\n"
    "      The same rule straight on a grey depth picture of any size (no canvas, no\n"
    "      scaling): the dot field grows to fit the picture. Grey levels as for depth.\n"
    "  depth IMAGE.png OUT.sav [--square-pixels]\n"
    "      A grey depth picture (any PNG) scaled to fit the 401 x 241 canvas, aspect\n"
    "      kept, centred, into a drawing file. Black is the background; grey 1..255\n"
    "      falls in 8 levels onto colours 15 (farthest) down to 8 (nearest). The fit is\n"
    "      to the canvas as the screen shows it, at 4:3, so a round picture loads round.\n"
    "  depthmap DRAWING OUT.png [--scale K] [--aspect]\n"
    "      The drawing itself, 401 x 241, in its 16 colours.\n"
    "  sirds INPUT OUT.png [--seed N] [--dpi N] [--eye-sep INCHES] [--depth MU]\n"
    "        [--cross-eyed] [--oversample K] [--colors N] [--guide | --no-guide]\n"
    "        [--invert] [--width PX | --width-in INCHES] [--pattern PIC.png]\n"
    "        [--threads N]\n"
    "      A random-dot stereogram by the stereogram engine (hidden surfaces, smooth depth)\n"
    "      of a drawing file or a grey depth PNG, told apart by their content. A\n"
    "      drawing is taken as the screen shows it, 401 x 331 at 4:3, colour 8 nearest\n"
    "      (z = 1), colour 15 an eighth of the way up (z = (16 - c) / 8), 1..7 nearest\n"
    "      too, black the far plane; a PNG at its own size, brighter nearer, read in\n"
    "      16 bits (z = grey / 65535).\n"
    "      Two guide marks above the picture unless --no-guide.\n"
    "  sirds INPUT... OUT.gif [--delay MS] [--fresh-dots] [sirds options]\n"
    "      An animated GIF, a stereogram a frame of each input in turn, looping; the\n"
    "      same dots in every frame (only the shape moves) unless --fresh-dots. Later\n"
    "      inputs are scaled to the first one's size. OUT may be - with several inputs.\n"
    "  decode STEREO.png DEPTH.png [--min-sep PX] [--max-sep PX] [--dpi N]\n"
    "        [--eye-sep INCHES] [--depth MU] [--cross-eyed] [--threads N]\n"
    "      The depth of a stereogram recovered as grey, nearest white: each pixel's\n"
    "      separation from --min-sep (white) to --max-sep (black), by default those of\n"
    "      the near and far planes of sirds at the same --dpi, --eye-sep and --depth.\n"
    "  text TEXT OUT.png [--size PX]\n"
    "      A grey depth picture of TEXT for a hidden-text stereogram: the program's\n"
    "      triplex stroked font, each stroke drawn with a round brush of radius\n"
    "      size / 12, white (near) on black (far), the text's box and a margin of\n"
    "      size / 2 all round. Give it to sirds.\n"
    "\n"
    "Options:\n"
    "  --seed N    seed of the random dots, 0..4294967295 (default: the time of day in\n"
    "              hundredths of a second, as the program seeds itself)\n"
    "  --scale K   each pixel becomes K x K pixels, K 1..16 (default 1)\n"
    "  --crop      only the dot field and its two guide marks: screen x 80..559,\n"
    "              y 46..294 (480 x 249)\n"
    "  --aspect    the picture at the screen's 4:3 shape, as the window shows it: each\n"
    "              pixel stays K columns wide (the dots keep their spacing) and a\n"
    "              picture of H rows gets round(H x K x 480 / 350) rows, each showing\n"
    "              the row under its middle; the whole screen becomes 640K x 480K\n"
    "  --square-pixels\n"
    "              fit the picture to the canvas's pixels taken as square, not as the\n"
    "              screen shows them (a round picture then loads as a tall ellipse)\n"
    "  --dpi N     sirds, decode: pixels an inch of the print, 10..10000 (100)\n"
    "  --eye-sep INCHES\n"
    "              the eye separation, 0.5..10 inches (2.5); times the dpi 8..20000 px\n"
    "  --depth MU  depth of field: the near plane lies MU of the way from the far plane\n"
    "              to the eyes, 0.01..0.99 (0.333)\n"
    "  --cross-eyed\n"
    "              for viewing with crossed eyes (default: relaxed, wall-eyed)\n"
    "  --oversample K\n"
    "              sirds: links worked out K times as fine as the pixels, 1..16 (4)\n"
    "  --colors N  sirds: dots in N colours, 2..256 (2: black and white)\n"
    "  --guide, --no-guide\n"
    "              sirds: the two guide marks above the picture, on by default\n"
    "  --invert    sirds: darker nearer in the depth input\n"
    "  --width PX  sirds: the picture scaled to PX pixels wide, 1..65536, its shape kept\n"
    "              (nearest neighbour: each pixel the depth under its middle)\n"
    "  --width-in INCHES\n"
    "              sirds: the same, INCHES wide at the dpi\n"
    "  --pattern PIC.png\n"
    "              sirds: a texture tile (any PNG) in place of the random dots, not with\n"
    "              --colors: tiled down the picture, stretched across (nearest\n"
    "              neighbour) to the background's separation; a picture of up to 256\n"
    "              colours keeps a palette of the tile's, more are written in RGB\n"
    "  --delay MS  sirds to a GIF: each frame shown MS milliseconds, 10..655350 in\n"
    "              steps of 10 (100)\n"
    "  --fresh-dots\n"
    "              sirds to a GIF: new dots for every frame (frame i takes seed + i)\n"
    "  --min-sep PX, --max-sep PX\n"
    "              decode: the separations searched, in pixels (100 and 125 by default)\n"
    "  --size PX   text: the cap height in pixels, 8..2000 (120)\n"
    "  --threads N sirds, decode: threads to work on, 0..1024 (0: one a processor);\n"
    "              the bytes are the same for any N\n"
    "  --help      this text\n"
    "\n"
    "An input may be - (standard input) or a pipe; the output may be - (standard\n"
    "output), a pipe or a device, which take the bytes as they come. A file is\n"
    "replaced only once its new content is complete, and only if you may write it.\n"
    "\n"
    "Exit status: 0 done, 1 an input could not be read or the output not written\n"
    "(nothing is left half-written), 2 a usage error (or an output that is an input).\n";

// The commands and the options each takes.
struct RenderCommand {
    const char* Name;
    bool TakesSeed, TakesScale, TakesCrop, TakesAspect, TakesSquarePixels;
    int (*Run)(const RenderOptions&);
    EngineCommand Engine = EngineCommand::None;  // the engine's commands take their own options
};

static int UsageError(const std::string& message) {
    std::cerr << "quorvantis-render: " << message << "\n"
              << "Try 'quorvantis-render --help'.\n";
    return 2;
}

static bool ParseNumber(const std::string& text, uint64_t limit, uint64_t& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end && value <= limit;
}

// Parses the arguments after the command; "" on success, else the usage error.
static std::string ParseOptions(const std::vector<std::string>& args, const RenderCommand& command,
                                RenderOptions& options) {
    bool filesOnly = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (filesOnly || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            options.Files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            filesOnly = true;
            continue;
        }
        std::string name = arg, value;
        const size_t equals = arg.find('=');
        const bool inlineValue = equals != std::string::npos;
        if (inlineValue) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
        }
        if (!inlineValue) {
            bool* flag = nullptr;
            if (name == "--crop" && command.TakesCrop) flag = &options.Crop;
            if (name == "--aspect" && command.TakesAspect) flag = &options.Aspect;
            if (name == "--square-pixels" && command.TakesSquarePixels) {
                flag = &options.SquarePixels;
            }
            if (flag != nullptr) {
                *flag = true;
                continue;
            }
        }
        if ((name == "--seed" && command.TakesSeed) || (name == "--scale" && command.TakesScale)) {
            if (!inlineValue) {
                if (i + 1 >= args.size()) return name + " needs a value";
                value = args[++i];
            }
            uint64_t number = 0;
            if (name == "--seed") {
                if (!ParseNumber(value, UINT32_MAX, number)) return "bad seed: " + value;
                options.Seed = static_cast<uint32_t>(number);
            } else {
                if (!ParseNumber(value, MaxScale, number) || number < 1) {
                    return "bad scale (1..16): " + value;
                }
                options.Scale = static_cast<int>(number);
            }
            continue;
        }
        const EngineOptionKind kind = EngineOptionKindOf(command.Engine, name);
        if (kind == EngineOptionKind::Flag && !inlineValue) {
            TakeEngineOption(name, "", options.Engine);
            continue;
        }
        if (kind == EngineOptionKind::Value) {
            if (!inlineValue) {
                if (i + 1 >= args.size()) return name + " needs a value";
                value = args[++i];
            }
            const std::string problem = TakeEngineOption(name, value, options.Engine);
            if (!problem.empty()) return problem;
            continue;
        }
        return "unknown option for " + args[0] + ": " + arg;
    }
    // sirds takes several inputs for an animation.
    const bool sirds = command.Engine == EngineCommand::Sirds;
    if (options.Files.size() != 2 && !(sirds && options.Files.size() > 2)) {
        return args[0] + " takes an input and an output file" +
               (sirds ? " (or several inputs and an animated GIF)" : "");
    }
    // Writing the output must never destroy an input, whatever names lead to the one file.
    // (The text command's first argument is the text itself, not a file.)
    const std::string& output = options.Files.back();
    for (size_t i = 0; i + 1 < options.Files.size(); ++i) {
        if (command.Engine != EngineCommand::Text && IsSameFile(options.Files[i], output)) {
            return "the output " + output + " is the input file " + options.Files[i];
        }
    }
    if (sirds) {
        const std::vector<std::string> inputs(options.Files.begin(), options.Files.end() - 1);
        const std::string problem = CheckAnimationOptions(inputs, output, options.Engine);
        if (!problem.empty()) return problem;
    }
    if (command.Engine != EngineCommand::None)
        return CheckEngineOptions(command.Engine, options.Engine);
    return "";
}

static int RunSirdsCommand(const RenderOptions& options) {
    const std::vector<std::string> inputs(options.Files.begin(), options.Files.end() - 1);
    if (IsAnimationOutput(inputs, options.Files.back())) return RunSirdsAnimation(options);
    return RunSirds(options);
}

// name, then whether it takes --seed, --scale, --crop, --aspect, --square-pixels; the engine's
// commands then name their own options (render/cli/engine_options.h).
static const RenderCommand Commands[] = {
    {"stereo", true, true, true, true, false, RunStereo},
    {"stereo-map", true, true, false, true, false, RunStereoMap},
    {"depth", false, false, false, false, true, RunDepth},
    {"depthmap", false, true, false, true, false, RunDepthMap},
    {"sirds", true, false, false, false, false, RunSirdsCommand, EngineCommand::Sirds},
    {"decode", false, false, false, false, false, RunDecode, EngineCommand::Decode},
    {"text", false, false, false, false, false, RunText, EngineCommand::Text},
};

int RenderMain(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") {
            std::cout << HelpText;
            return 0;
        }
    }
    if (args.empty()) return UsageError("no command given");
    for (const RenderCommand& command : Commands) {
        if (args[0] != command.Name) continue;
        RenderOptions options;
        const std::string problem = ParseOptions(args, command, options);
        if (!problem.empty()) return UsageError(problem);
        return command.Run(options);
    }
    return UsageError("unknown command: " + args[0]);
}
