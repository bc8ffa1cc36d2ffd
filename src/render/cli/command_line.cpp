// The companion's command line: the arguments read against the tables of commands and options
// (render/cli/option_table.h), checked together, and handed to the command.
#include "render/cli/command_line.h"

#include <iostream>

#include "disk/careful_file.h"
#include "render/cli/option_table.h"
#include "render/failure.h"
#include "render/options.h"
#include "sirds/sirds.h"

// The checks of the engine's options together; nothing or the usage error.
static Outcome CheckEngineOptions(EngineCommand command, const EngineOptions& options) {
    // The settings' own ranges; the picture's width is checked once it is known.
    const SirdsError error = CheckSirdsSettings(options.Settings, 1);
    if (error != SirdsError::None) return UsageFailure(SirdsErrorText(error));
    if ((command == EngineCommand::Sirds || command == EngineCommand::Model) && options.Width &&
        options.WidthInches) {
        return UsageFailure("give --width or --width-in, not both");
    }
    if (command == EngineCommand::Sirds && options.Pattern && options.ColorsGiven) {
        return UsageFailure(
            "give --pattern or --colors, not both (a texture brings its own colours)");
    }
    if (options.WidthInches) {
        const long width = InchesWidth(options);
        if (width < 1 || width > MaxSirdsWidth) {
            return UsageFailure("bad --width-in: " + std::to_string(width) +
                                " pixels at the dpi, not 1..65536");
        }
    }
    if (command == EngineCommand::Decode) {
        const SirdsDecodeSettings decode = DecodeSettingsOf(options);
        const SirdsError bad = CheckSirdsDecodeSettings(decode, MaxSirdsWidth);
        if (bad != SirdsError::None) {
            return UsageFailure(std::string(SirdsErrorText(bad)) + " (the separations are " +
                                std::to_string(decode.MinSeparation) + " to " +
                                std::to_string(decode.MaxSeparation) + ")");
        }
    }
    return std::nullopt;
}

// The usage checks of an animation's inputs, output and options (nothing when they are fine):
// several inputs need a GIF (a name ending .gif, or "-"), --delay and --fresh-dots a GIF too, and
// --fresh-dots has no dots to change with --pattern.
static Outcome CheckAnimationOptions(const std::vector<std::string>& inputs,
                                     const std::string& output, const EngineOptions& options) {
    if (inputs.size() > 1 && output != "-" && !EndsWithGif(output)) {
        return UsageFailure(
            "several inputs make an animation: name the output OUT.gif (or - for standard "
            "output)");
    }
    if (!IsAnimationOutput(inputs, output) && (options.DelayMs || options.FreshDots)) {
        return UsageFailure(std::string(options.DelayMs ? "--delay" : "--fresh-dots") +
                            " is for an animation: name the output OUT.gif");
    }
    if (options.FreshDots && options.Pattern) {
        return UsageFailure("--fresh-dots changes the random dots, and --pattern has none");
    }
    return std::nullopt;
}

// Parses the arguments after the command, which takes the options of `commands`; nothing on
// success, else the usage error.
static Outcome ParseOptions(const std::vector<std::string>& args, unsigned commands,
                            EngineCommand engine, RenderOptions& options) {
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
        const OptionRow* row = FindOption(commands, name);
        // A flag takes no value, not even after "=".
        if (row == nullptr || (row->Kind == OptionKind::Flag && inlineValue)) {
            return UsageFailure("unknown option for " + args[0] + ": " + arg);
        }
        if (row->Kind != OptionKind::Flag && !inlineValue) {
            if (i + 1 >= args.size()) return UsageFailure(name + " needs a value");
            value = args[++i];
        }
        if (Outcome problem = TakeOption(*row, value, options)) return problem;
    }
    // sirds takes several inputs for an animation.
    const bool sirds = engine == EngineCommand::Sirds;
    if (options.Files.size() != 2 && !(sirds && options.Files.size() > 2)) {
        if (engine == EngineCommand::Text) {
            return UsageFailure(args[0] + " takes the text and an output file");
        }
        return UsageFailure(args[0] + " takes an input and an output file" +
                            (sirds ? " (or several inputs and an animated GIF)" : ""));
    }
    // Writing the output must never destroy an input, whatever names lead to the one file.
    // (The text command's first argument is the text itself, not a file.)
    const std::string& output = options.Files.back();
    for (size_t i = 0; i + 1 < options.Files.size(); ++i) {
        if (engine != EngineCommand::Text && IsSameFile(options.Files[i], output)) {
            return UsageFailure("the output " + output + " is the input file " + options.Files[i]);
        }
    }
    if (sirds) {
        const std::vector<std::string> inputs(options.Files.begin(), options.Files.end() - 1);
        if (Outcome problem = CheckAnimationOptions(inputs, output, options.Engine)) return problem;
        if (options.Model.TurntableFrames > 0 && output != "-" && !EndsWithGif(output)) {
            return UsageFailure("--turntable is for an animation: name the output OUT.gif");
        }
    }
    if (options.Model.Image && IsSameFile(*options.Model.Image, output)) {
        return UsageFailure("the output " + output + " is the input file " + *options.Model.Image);
    }
    if (engine != EngineCommand::None) return CheckEngineOptions(engine, options.Engine);
    return std::nullopt;
}

int RenderMain(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") {
            std::cout << HelpText();
            return 0;
        }
        if (arg == "--version") {
            std::cout << "quorvantis-render " QUORVANTIS_VERSION "\n";
            return 0;
        }
    }
    if (args.empty()) return CommandExit(UsageFailure("no command given"));
    // A command of several rows (sirds and its animations) takes the options of them all.
    const CommandRow* command = nullptr;
    unsigned commands = 0;
    for (const CommandRow& row : CommandTable) {
        if (args[0] != row.Name) continue;
        if (command == nullptr) command = &row;
        commands |= row.Bit;
    }
    if (command == nullptr) return CommandExit(UsageFailure("unknown command: " + args[0]));
    RenderOptions options;
    if (Outcome problem = ParseOptions(args, commands, command->Engine, options)) {
        return CommandExit(problem);
    }
    return CommandExit(command->Run(options));
}
