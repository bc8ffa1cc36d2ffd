// The companion's commands and options, each declared once: the commands an option goes with, its
// kind and range, where its value goes and its help. Parsing, the checks, the range messages and
// --help all come from these two tables.
#pragma once

#include <string>
#include <vector>

#include "render/failure.h"
#include "render/options.h"

// The commands as bits, for the commands an option goes with. The sirds command's animations (an
// output ending .gif, or several inputs) take options of their own besides those of sirds.
enum CommandBit : unsigned {
    StereoCommand = 1,
    StereoMapCommand = 2,
    DepthCommand = 4,
    DepthMapCommand = 8,
    SirdsCommand = 16,
    SirdsAnimationCommand = 32,
    DecodeCommand = 64,
    TextCommand = 128,
    ModelCommand = 256,
    PairCommand = 512,
};

// Flag: no value. Whole: a whole number from Low to High (in steps of Step). Decimal: a plain
// decimal number (the engine checks its range, Low..High, against its own constants). Text: any
// string. Help: --help and --version, which the command line looks for before anything else.
enum class OptionKind { Flag, Whole, Decimal, Text, Help };

// A value as it was parsed, for the option's Put.
struct OptionValue {
    long long Whole = 0;
    double Decimal = 0;
    std::string Text;
};

struct OptionRow {
    const char* Name;   // "--seed"
    const char* Value;  // the value's name in the help ("N"), nullptr for a flag
    unsigned Commands;  // CommandBit of the commands that take it
    OptionKind Kind;
    double Low, High;  // the range, from the constants
    int Step;          // a whole number must be a multiple of this
    // A whole number out of its range is refused as "bad LABEL (LOW..HIGHUNIT): VALUE", or without
    // the range when Unit is nullptr ("bad seed: VALUE").
    const char* Label;
    const char* Unit;
    // Puts the value where it goes; nothing or the usage error.
    Outcome (*Put)(RenderOptions& options, const OptionValue& value);
    // The help, its lines apart by "\n", "%r" standing for the range Low..High. A row with no help
    // is shown together with the next one ("--guide, --no-guide").
    const char* Help;
    // In a command's synopsis, shown with the next one as one choice: "[--guide | --no-guide]".
    bool OrNext = false;
};

// The options in the order --help lists them.
extern const std::vector<OptionRow> OptionTable;

struct CommandRow {
    const char* Name;
    unsigned Bit;
    const char* Operands;  // "DRAWING OUT.png"
    const char* Trailer;   // after its options in the synopsis, or nullptr
    const char* Help;      // its description, lines apart by "\n"
    EngineCommand Engine;
    Outcome (*Run)(const RenderOptions&);  // nothing, or the command's failure
};

// The commands in the order --help lists them; the sirds command has two rows, its still pictures
// and its animations.
extern const std::vector<CommandRow> CommandTable;

// The option called name among those that go with any of the commands, or nullptr.
const OptionRow* FindOption(unsigned commands, const std::string& name);

// Takes a value of the option ("" for a flag) into options: parsed, checked against its range and
// put; nothing or the usage error.
Outcome TakeOption(const OptionRow& row, const std::string& value, RenderOptions& options);

// The whole --help text.
std::string HelpText();
