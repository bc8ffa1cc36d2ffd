// The engine's options parsed and checked.
#include "render/cli/engine_options.h"

#include <charconv>
#include <cmath>

#include "sirds/sirds.h"

// Reads the engine's options in two stages. EngineOptionKindOf looks a name up in the table and
// tells whether the command takes it and whether a value follows; TakeEngineOption then parses
// that one value into EngineOptions. CheckEngineOptions and CheckAnimationOptions need the
// finished options, because they test combinations that no single option can judge. Errors come
// back as text, "" meaning success. TakeEngineOption does not consult the table and returns "" for
// a name it has no branch for, so a new option needs both a row and a branch.
struct EngineOptionRow {
    const char* Name;
    EngineOptionKind Kind;
    bool Sirds, Decode, Text = false;  // which commands take it
};

// The booleans are Sirds, Decode and Text in that order; a row that stops after two leaves Text
// false, so --size alone spells it out. --delay and --fresh-dots count as Sirds options, and
// CheckAnimationOptions later refuses them for a still picture.
static const EngineOptionRow EngineOptionTable[] = {
    {"--dpi", EngineOptionKind::Value, true, true},
    {"--eye-sep", EngineOptionKind::Value, true, true},
    {"--depth", EngineOptionKind::Value, true, true},
    {"--cross-eyed", EngineOptionKind::Flag, true, true},
    {"--threads", EngineOptionKind::Value, true, true},
    {"--oversample", EngineOptionKind::Value, true, false},
    {"--colors", EngineOptionKind::Value, true, false},
    {"--guide", EngineOptionKind::Flag, true, false},
    {"--no-guide", EngineOptionKind::Flag, true, false},
    {"--invert", EngineOptionKind::Flag, true, false},
    {"--width", EngineOptionKind::Value, true, false},
    {"--width-in", EngineOptionKind::Value, true, false},
    {"--pattern", EngineOptionKind::Value, true, false},
    {"--min-sep", EngineOptionKind::Value, false, true},
    {"--max-sep", EngineOptionKind::Value, false, true},
    {"--size", EngineOptionKind::Value, false, false, true},
    {"--delay", EngineOptionKind::Value, true, false},
    {"--fresh-dots", EngineOptionKind::Flag, true, false},
};

EngineOptionKind EngineOptionKindOf(EngineCommand command, const std::string& name) {
    for (const EngineOptionRow& row : EngineOptionTable) {
        if (name != row.Name) continue;
        // A known name that this command does not take ends as NotOurs, just like an unknown one:
        // --size is Value for Text and NotOurs for Sirds.
        if ((command == EngineCommand::Sirds && row.Sirds) ||
            (command == EngineCommand::Decode && row.Decode) ||
            (command == EngineCommand::Text && row.Text)) {
            return row.Kind;
        }
    }
    return EngineOptionKind::NotOurs;
}

bool ParseWhole(const std::string& text, long low, long high, int& value) {
    long number = 0;
    const char* end = text.data() + text.size();
    // from_chars skips no spaces and takes no leading plus. It stops at the first character that
    // is not a digit, so "12px" leaves ptr short of end, and a number too big for a long sets ec.
    const auto [ptr, ec] = std::from_chars(text.data(), end, number);
    if (text.empty() || ec != std::errc() || ptr != end || number < low || number > high) {
        return false;
    }
    // The cast loses nothing as long as the caller's low and high fit an int. On failure value
    // keeps what it held.
    value = static_cast<int>(number);
    return true;
}

// A plain decimal number: no sign but a leading minus, no "inf" or "nan", nothing after it.
static bool ParseDecimal(const std::string& text, double& value) {
    // The character test comes first because from_chars would itself accept "inf" and "nan". A
    // leading plus passes it but is then refused by from_chars.
    if (text.empty() || text.find_first_not_of("-0123456789.eE+") != std::string::npos) {
        return false;
    }
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // "1.5-" passes the character test and writes 1.5 before ptr != end refuses it, so value means
    // nothing after false.
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

std::string TakeEngineOption(const std::string& name, const std::string& value,
                             EngineOptions& options) {
    SirdsSettings& settings = options.Settings;
    if (name == "--cross-eyed") settings.CrossEyed = true;
    // Both names write one field, so whichever is taken last stands.
    if (name == "--guide") settings.GuideMarks = true;
    if (name == "--no-guide") settings.GuideMarks = false;
    if (name == "--invert") settings.InvertDepth = true;
    if (name == "--fresh-dots") options.FreshDots = true;
    if (name == "--delay") {
        const std::string problem = TakeAnimationDelay(value, options);
        if (!problem.empty()) return problem;
    }
    if (name == "--dpi" || name == "--eye-sep" || name == "--depth" || name == "--width-in") {
        double number = 0;
        if (!ParseDecimal(value, number)) return "bad " + name + ": " + value + " is not a number";
        // These three are stored without a range check; CheckEngineOptions tests them once all are
        // known.
        if (name == "--dpi") settings.Dpi = number;
        if (name == "--eye-sep") settings.EyeSeparationInches = number;
        if (name == "--depth") settings.DepthOfField = number;
        if (name == "--width-in") {
            if (!(number > 0)) return "bad --width-in: " + value + " (more than 0 inches)";
            // Kept in inches, since a --dpi taken later would change the width in pixels.
            options.WidthInches = number;
        }
    }
    int whole = 0;
    if (name == "--oversample") {
        if (!ParseWhole(value, 1, MaxSirdsOversample, whole)) {
            return "bad --oversample (1..16): " + value;
        }
        settings.Oversample = whole;
    }
    if (name == "--colors") {
        if (!ParseWhole(value, 2, MaxSirdsColors, whole)) return "bad --colors (2..256): " + value;
        settings.Colors = whole;
        // Colors alone cannot show whether the user asked for it, and CheckEngineOptions must know
        // that to refuse it beside --pattern.
        options.ColorsGiven = true;
    }
    if (name == "--size") {
        if (!ParseWhole(value, MinTextSize, MaxTextSize, whole)) {
            return "bad --size (" + std::to_string(MinTextSize) + ".." +
                   std::to_string(MaxTextSize) + " pixels): " + value;
        }
        options.TextSize = whole;
    }
    if (name == "--pattern") {
        if (value.empty()) return "--pattern needs a picture file";
        options.Pattern = value;
    }
    if (name == "--width") {
        if (!ParseWhole(value, 1, MaxSirdsWidth, whole)) return "bad --width (1..65536): " + value;
        options.Width = whole;
    }
    if (name == "--threads") {
        if (!ParseWhole(value, 0, 1024, whole)) return "bad --threads (0..1024): " + value;
        options.Threads = whole;
    }
    if (name == "--min-sep" || name == "--max-sep") {
        if (!ParseWhole(value, 1, MaxSirdsWidth, whole)) {
            return "bad " + name + " (1..65536 pixels): " + value;
        }
        (name == "--min-sep" ? options.MinSeparation : options.MaxSeparation) = whole;
    }
    return "";
}

std::string CheckEngineOptions(EngineCommand command, const EngineOptions& options) {
    // The settings' own ranges; the picture's width is checked once it is known.
    const SirdsError error = CheckSirdsSettings(options.Settings, 1);
    // This check comes first, so the dpi has passed it before InchesWidth is asked for a width
    // below.
    if (error != SirdsError::None) return SirdsErrorText(error);
    if (command == EngineCommand::Sirds && options.Width && options.WidthInches) {
        return "give --width or --width-in, not both";
    }
    if (command == EngineCommand::Sirds && options.Pattern && options.ColorsGiven) {
        return "give --pattern or --colors, not both (a texture brings its own colours)";
    }
    if (options.WidthInches) {
        const long width = InchesWidth(options);
        // The long holds widths past the limit, so they can be named: 700 inches at 100 dpi is
        // 70000 pixels, over 65536.
        if (width < 1 || width > MaxSirdsWidth) {
            return "bad --width-in: " + std::to_string(width) + " pixels at the dpi, not 1..65536";
        }
    }
    if (command == EngineCommand::Decode) {
        const SirdsDecodeSettings decode = DecodeSettingsOf(options);
        const SirdsError bad = CheckSirdsDecodeSettings(decode, MaxSirdsWidth);
        if (bad != SirdsError::None) {
            // The separations are printed because one of them may be a default the user never
            // typed.
            return std::string(SirdsErrorText(bad)) + " (the separations are " +
                   std::to_string(decode.MinSeparation) + " to " +
                   std::to_string(decode.MaxSeparation) + ")";
        }
    }
    return "";
}

std::string TakeAnimationDelay(const std::string& value, EngineOptions& options) {
    int ms = 0;
    // The remainder is looked at only after a successful parse. 120 is taken and becomes 12
    // hundredths; 125 leaves 5 and is refused.
    if (!ParseWhole(value, MinFrameDelayMs, MaxFrameDelayMs, ms) || ms % 10 != 0) {
        return "bad --delay (" + std::to_string(MinFrameDelayMs) + ".." +
               std::to_string(MaxFrameDelayMs) +
               " milliseconds in steps of 10: a GIF keeps hundredths of a second): " + value;
    }
    options.DelayMs = ms;
    return "";
}

std::string CheckAnimationOptions(const std::vector<std::string>& inputs, const std::string& output,
                                  const EngineOptions& options) {
    // "-" has no ending to judge, so several inputs are allowed to go there.
    if (inputs.size() > 1 && output != "-" && !EndsWithGif(output)) {
        return "several inputs make an animation: name the output OUT.gif (or - for standard "
               "output)";
    }
    if (!IsAnimationOutput(inputs, output) && (options.DelayMs || options.FreshDots)) {
        // With both options given, the message names --delay.
        return std::string(options.DelayMs ? "--delay" : "--fresh-dots") +
               " is for an animation: name the output OUT.gif";
    }
    if (options.FreshDots && options.Pattern) {
        return "--fresh-dots changes the random dots, and --pattern has none";
    }
    return "";
}
