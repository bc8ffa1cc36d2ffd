// The scripted machine: each read of the mouse, and each wait for a key that finds the keyboard
// buffer empty, takes one step of the script (the shared pump's wait for input is the next step,
// taking no time); output commands write what the user would see at the moment the script
// reaches them.
#include "platform/replay/replay.h"

#include <signal.h>

#include <climits>
#include <cstdio>
#include <optional>
#include <vector>

#include "disk/careful_file.h"
#include "disk/whole_number.h"
#include "platform/adapter.h"
#include "platform/driver.h"
#include "platform/key_codes.h"
#include "platform/machine.h"
#include "platform/png.h"
#include "platform/print_key.h"
#include "platform/snapshot.h"

namespace {

enum class Op {
    // Input: applied one step a read.
    Move,
    Down,
    Up,
    Click,
    Drag,
    Key,
    Type,
    Ext,
    Wait,
    Close,
    Signal,
    // Output: carried out when the script reaches them.
    Screen,
    Page,
    Dump,
    Tones,
    Pointer,
    Snapshot,
    Print,
};

// One parsed line. Which fields count depends on Kind: A and B hold a position, or A alone a
// button mask, key code or page number; C and D are the end of a drag; N is the number of moves or
// waits.
struct Command {
    Op Kind = Op::Wait;
    // Kept after parsing so that a failed output can still name its script line while the program
    // runs.
    int Line = 0;
    long long A = 0, B = 0, C = 0, D = 0, N = 0;
    std::string Text;  // the characters of `type`, or the file of an output command
};

}  // namespace

static std::vector<Command> Script;
// Equals Script.size() once everything has been carried out. NextStep goes back to 0 whenever an
// input command is finished, so the next one starts at its first step.
static size_t NextCommand = 0;
static long long NextStep = 0;  // steps of Script[NextCommand] already taken

static bool NoGraphics = false;
static bool NoMouse = false;
// A flag of its own, because 0 is a valid seed and could not also mean that none is set.
static bool HasSeed = false;
static uint32_t Seed = 0;

static std::vector<ToneStep> Tones;
// PlatformDelay copies this into the log, so a frequency that is replaced before any delay leaves
// no trace there.
static uint16_t Sounding = 0;  // the frequency the speaker plays now, 0 when silent

// ---- Parsing ----

static std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Trailing blanks leave i equal to start at the end of the line; without this test they
        // would add an empty word and upset the word counts.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

static long long ParseNumber(const std::string& word, long long low, long long high, int line,
                             const char* what) {
    const std::optional<long long> value = ParseWholeNumber(word, low, high);
    if (!value)
        throw ScriptError(line, std::string(what) + " must be a whole number from " +
                                    std::to_string(low) + " to " + std::to_string(high) +
                                    ", not '" + word + "'");
    return *value;
}

// The counts include the command word itself, so "move X Y" asks for exactly 3.
static void ExpectWords(const std::vector<std::string>& words, size_t least, size_t most, int line,
                        const char* usage) {
    if (words.size() < least || words.size() > most)
        throw ScriptError(line, std::string("expected '") + usage + "'");
}

static Command ParseLine(const std::string& raw, int line) {
    const std::vector<std::string> words = SplitWords(raw);
    const std::string& name = words[0];
    Command command;
    command.Line = line;
    auto number = [&](size_t index, long long low, long long high, const char* what) {
        return ParseNumber(words[index], low, high, line, what);
    };
    if (name == "move") {
        ExpectWords(words, 3, 3, line, "move X Y");
        command.Kind = Op::Move;
        command.A = number(1, INT16_MIN, INT16_MAX, "X");
        command.B = number(2, INT16_MIN, INT16_MAX, "Y");
    } else if (name == "down") {
        ExpectWords(words, 1, 2, line, "down [MASK]");
        command.Kind = Op::Down;
        command.A = words.size() == 2 ? number(1, 1, 7, "MASK") : 1;
    } else if (name == "up") {
        ExpectWords(words, 1, 1, line, "up");
        command.Kind = Op::Up;
    } else if (name == "click") {
        ExpectWords(words, 3, 3, line, "click X Y");
        command.Kind = Op::Click;
        command.A = number(1, INT16_MIN, INT16_MAX, "X");
        command.B = number(2, INT16_MIN, INT16_MAX, "Y");
    } else if (name == "drag") {
        ExpectWords(words, 5, 6, line, "drag X1 Y1 X2 Y2 [N]");
        command.Kind = Op::Drag;
        command.A = number(1, INT16_MIN, INT16_MAX, "X1");
        command.B = number(2, INT16_MIN, INT16_MAX, "Y1");
        command.C = number(3, INT16_MIN, INT16_MAX, "X2");
        command.D = number(4, INT16_MIN, INT16_MAX, "Y2");
        command.N = words.size() == 6 ? number(5, 1, INT16_MAX, "N") : 1;
    } else if (name == "key") {
        ExpectWords(words, 2, 2, line, "key C");
        command.Kind = Op::Key;
        command.A = number(1, 0, 255, "C");
    } else if (name == "ext") {
        ExpectWords(words, 2, 2, line, "ext S");
        command.Kind = Op::Ext;
        command.A = number(1, 0, 255, "S");
    } else if (name == "type") {
        // The text is the rest of the line after the one blank that follows the word, kept as it
        // is, so leading and inner blanks are typed too.
        const size_t textStart = raw.find("type") + 5;
        if (textStart >= raw.size()) throw ScriptError(line, "expected 'type TEXT'");
        command.Kind = Op::Type;
        command.Text = raw.substr(textStart);
    } else if (name == "wait") {
        ExpectWords(words, 2, 2, line, "wait N");
        command.Kind = Op::Wait;
        command.N = number(1, 0, INT_MAX, "N");
    } else if (name == "close") {
        ExpectWords(words, 1, 1, line, "close");
        command.Kind = Op::Close;
    } else if (name == "signal") {
        ExpectWords(words, 2, 2, line, "signal TERM|INT|HUP");
        command.Kind = Op::Signal;
        if (words[1] == "TERM") {
            command.A = SIGTERM;
        } else if (words[1] == "INT") {
            command.A = SIGINT;
        } else if (words[1] == "HUP") {
            command.A = SIGHUP;
        } else {
            throw ScriptError(line, "expected 'signal TERM|INT|HUP'");
        }
    } else if (name == "screen") {
        ExpectWords(words, 2, 2, line, "screen FILE.png");
        command.Kind = Op::Screen;
        command.Text = words[1];
    } else if (name == "page") {
        ExpectWords(words, 3, 3, line, "page P FILE.png");
        command.Kind = Op::Page;
        command.A = number(1, 0, PageCount - 1, "P");
        command.Text = words[2];
    } else if (name == "dump") {
        ExpectWords(words, 3, 3, line, "dump P FILE");
        command.Kind = Op::Dump;
        command.A = number(1, 0, PageCount - 1, "P");
        command.Text = words[2];
    } else if (name == "tones") {
        ExpectWords(words, 2, 2, line, "tones FILE");
        command.Kind = Op::Tones;
        command.Text = words[1];
    } else if (name == "pointer") {
        ExpectWords(words, 2, 2, line, "pointer FILE");
        command.Kind = Op::Pointer;
        command.Text = words[1];
    } else if (name == "snapshot") {
        ExpectWords(words, 1, 1, line, "snapshot");
        command.Kind = Op::Snapshot;
    } else if (name == "print") {
        ExpectWords(words, 1, 1, line, "print");
        command.Kind = Op::Print;
    } else {
        throw ScriptError(line, "unknown command '" + name + "'");
    }
    return command;
}

void ReplayLoadScript(const std::string& text) {
    // Commands gather in a local list and replace Script only after the last line has parsed; that
    // is what keeps the previous script whole when a line throws.
    std::vector<Command> commands;
    size_t start = 0;
    int line = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline ends at the end of the text; start then passes the size
        // and the loop stops.
        if (end == std::string::npos) end = text.size();
        std::string raw = text.substr(start, end - start);
        start = end + 1;
        ++line;
        // Only blanks and tabs separate words, so the carriage return of a CRLF line would
        // otherwise stick to the last word or be typed as a key.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const size_t first = raw.find_first_not_of(" \t");
        if (first == std::string::npos || raw[first] == '#') continue;
        if (raw.find('\0') != std::string::npos)
            throw ScriptError(line, "the line holds a NUL character");
        commands.push_back(ParseLine(raw, line));
    }
    Script = std::move(commands);
    NextCommand = 0;
    NextStep = 0;
}

// ---- Running ----

static bool IsOutput(Op kind) {
    // Relies on the order of Op: the outputs stand together from Screen to the end. A new input
    // kind must go before Screen, a new output after it.
    return kind >= Op::Screen;
}

// The number of reads a command lasts. It must agree with the step numbers ApplyStep handles: a
// drag with N = 3 takes 6, namely move to the start, press, three moves, release.
static long long StepCount(const Command& command) {
    switch (command.Kind) {
        case Op::Click:
            return 3;
        case Op::Drag:
            return command.N + 3;
        case Op::Type:
            return static_cast<long long>(command.Text.size());
        case Op::Wait:
            // May be 0: TakeScriptStep then passes over the command without using up a read.
            return command.N;
        default:
            return 1;
    }
}

static void ApplyStep(const Command& command, long long step) {
    switch (command.Kind) {
        case Op::Move:
            DriverDeviceMove(static_cast<int>(command.A), static_cast<int>(command.B));
            break;
        case Op::Down:
            DriverDeviceButtons(static_cast<int16_t>(MouseDriver.Buttons | command.A));
            break;
        case Op::Up:
            DriverDeviceButtons(0);
            break;
        case Op::Click:
            if (step == 0)
                DriverDeviceMove(static_cast<int>(command.A), static_cast<int>(command.B));
            if (step == 1) DriverDeviceButtons(static_cast<int16_t>(MouseDriver.Buttons | 1));
            if (step == 2) DriverDeviceButtons(0);
            break;
        case Op::Drag:
            if (step == 0) {
                DriverDeviceMove(static_cast<int>(command.A), static_cast<int>(command.B));
            } else if (step == 1) {
                DriverDeviceButtons(static_cast<int16_t>(MouseDriver.Buttons | 1));
            } else if (step <= command.N + 1) {
                // Move i of N lands on the i-th of N equal parts of the way, truncated.
                const long long i = step - 1;
                DriverDeviceMove(
                    static_cast<int>(command.A + (command.C - command.A) * i / command.N),
                    static_cast<int>(command.B + (command.D - command.B) * i / command.N));
            } else {
                DriverDeviceButtons(0);
            }
            break;
        case Op::Key: {
            const uint8_t code = static_cast<uint8_t>(command.A);
            DriverKeysTyped(&code, 1);
            break;
        }
        case Op::Type: {
            const uint8_t code = static_cast<uint8_t>(command.Text[static_cast<size_t>(step)]);
            DriverKeysTyped(&code, 1);
            break;
        }
        case Op::Ext: {
            const uint8_t codes[2] = {ExtendedKey, static_cast<uint8_t>(command.A)};
            DriverKeysTyped(codes, 2);
            break;
        }
        case Op::Wait:
            break;
        case Op::Signal:
            raise(static_cast<int>(command.A));
            break;
        case Op::Close:
            CloseRequested = true;
            break;
        default:
            break;
    }
}

// The outputs of a script go through the careful writer; a pipe or device named as an output (a
// test reading the dumps as they come) takes the bytes straight.
static void WriteFileOrFail(const Command& command, const void* data, size_t size) {
    std::string reason;
    if (!WriteWholeFile(command.Text, FileKinds::StreamsToo, data, size, reason))
        throw ReplayOutputError("line " + std::to_string(command.Line) + ": cannot write '" +
                                command.Text + "': " + reason);
}

// As in WriteFileOrFail, a failure throws out of the read that reached the command.
static void WritePng(const Command& command, const uint8_t* pixels) {
    std::string reason;
    if (!WriteIndexedPng(command.Text, pixels, ScreenWidth, ScreenHeight, 1, FileKinds::StreamsToo,
                         &reason))
        throw ReplayOutputError("line " + std::to_string(command.Line) + ": cannot write '" +
                                command.Text + "': " + reason);
}

static void RunOutput(const Command& command) {
    constexpr size_t PageBytes = static_cast<size_t>(ScreenWidth) * ScreenHeight;
    switch (command.Kind) {
        case Op::Screen: {
            std::vector<uint8_t> screen(PageBytes);
            ComposeScreen(screen.data());
            WritePng(command, screen.data());
            break;
        }
        case Op::Page:
            WritePng(command, PagePixels(static_cast<int16_t>(command.A)));
            break;
        case Op::Dump:
            WriteFileOrFail(command, PagePixels(static_cast<int16_t>(command.A)), PageBytes);
            break;
        case Op::Tones: {
            std::string text;
            for (const ToneStep& tone : Tones)
                text += std::to_string(tone.Hertz) + " " + std::to_string(tone.Milliseconds) + "\n";
            WriteFileOrFail(command, text.data(), text.size());
            break;
        }
        case Op::Pointer: {
            const MouseDriverState& d = MouseDriver;
            std::string text;
            for (const int value :
                 {int{d.X}, int{d.Y}, int{d.Buttons}, DriverPointerShown() ? 1 : 0, int{d.Page},
                  int{d.XMin}, int{d.XMax}, int{d.YMin}, int{d.YMax}}) {
                if (!text.empty()) text += ' ';
                text += std::to_string(value);
            }
            text += "\n";
            WriteFileOrFail(command, text.data(), text.size());
            break;
        }
        case Op::Snapshot: {
            // The user pressed the snapshot key: a picture that cannot be written costs the
            // session nothing, as in the window, and is told on standard error.
            const SnapshotResult result = TakeSnapshot();
            if (!result.Saved)
                std::fprintf(stderr, "replay: line %d: %s\n", command.Line,
                             SnapshotMessage(result).c_str());
            break;
        }
        case Op::Print: {
            // The print key, its work done here and now; as the snapshot, a print that cannot
            // be written is told on standard error and the session goes on.
            const PrintWork work = BeginPrint();
            const PrintAnswer answer = work ? work() : PrintAnswer{false, "no print key here"};
            if (!answer.Printed)
                std::fprintf(stderr, "replay: line %d: %s\n", command.Line, answer.Message.c_str());
            break;
        }
        default:
            break;
    }
}

// One read: first the output commands the script has reached, then the next input step. Throws
// ScriptEnded when no input is left for this read.
static void TakeScriptStep() {
    for (;;) {
        // Outputs at the end of a script still run: the read after the last input carries them out
        // and only then throws.
        if (NextCommand >= Script.size()) throw ScriptEnded();
        const Command& command = Script[NextCommand];
        if (IsOutput(command.Kind)) {
            // Runs before the index moves on, so an output that throws remains the next command.
            RunOutput(command);
            ++NextCommand;
            continue;
        }
        const long long steps = StepCount(command);
        if (NextStep < steps) ApplyStep(command, NextStep++);
        // Moves on together with the last step rather than at the next read, so
        // ReplayScriptFinished is true as soon as the final input has been delivered.
        if (NextStep >= steps) {
            ++NextCommand;
            NextStep = 0;
        }
        // A command without steps has delivered nothing, so the loop goes on to find this read an
        // input.
        if (steps > 0) return;
    }
}

bool ReplayScriptFinished() {
    return NextCommand >= Script.size();
}

// ---- Options and reset ----

void ReplaySetNoGraphics(bool noGraphics) {
    NoGraphics = noGraphics;
}
void ReplaySetNoMouse(bool noMouse) {
    NoMouse = noMouse;
}
void ReplaySetSeed(uint32_t seed) {
    HasSeed = true;
    Seed = seed;
}
void ReplayClearSeed() {
    HasSeed = false;
    Seed = 0;
}

// Goes further than loading a script, which keeps the driver state, waiting keys, tones and
// options as they are.
void ReplayReset() {
    MouseDriver = MouseDriverState{};
    KeyBuffer.clear();
    Tones.clear();
    Sounding = 0;
    CloseRequested = false;
    Script.clear();
    NextCommand = 0;
    NextStep = 0;
    NoGraphics = false;
    NoMouse = false;
    ReplayClearSeed();
}

// Refers to the live log: later delays add to it and ReplayReset empties it.
const std::vector<ToneStep>& ReplayTones() {
    return Tones;
}

// ---- The machine ----

bool PlatformOpenDisplay() {
    return !NoGraphics;
}
void PlatformCloseDisplay() {}

bool PlatformMouseInstalled() {
    return !NoMouse;
}

// The driver's state is all there is to show; nothing else follows the pointer.
void PlatformPointerMoved() {}

// The script is the machine's input, with a display or without; nothing is ever queued, and each
// wait for input takes the script's next step at once.
bool PlatformInputOpen() {
    return true;
}
void PlatformGatherInput() {}
MachineInput PlatformTakeInput(InputChoice) {
    return MachineInput::None;
}
MachineInput PlatformWaitForInput(int) {
    TakeScriptStep();
    return MachineInput::Other;
}

// What the user sees is written only when the script asks for it.
void PlatformShowFrame() {}
void PlatformGiveWay() {}

void PlatformSound(uint16_t hertz) {
    Sounding = hertz;
}
void PlatformNoSound() {
    Sounding = 0;
}
// Returns at once; the length is only logged, and a silent delay is logged with frequency 0.
void PlatformDelay(uint16_t milliseconds) {
    Tones.push_back({Sounding, milliseconds});
}

uint32_t PlatformTimeOfDay() {
    return HasSeed ? Seed : ReplayFixedTimeOfDay;
}
