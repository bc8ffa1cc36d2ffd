// The scripted machine: input events from a script instead of a mouse and a keyboard, pictures,
// page dumps and logs written where the script asks, delays that take no time. The replay tool
// and the unit tests load a script and set the machine's options through this header.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A script line that cannot be run; Line counts from 1.
struct ScriptError : std::runtime_error {
    ScriptError(int line, const std::string& message)
        : std::runtime_error("line " + std::to_string(line) + ": " + message), Line(line) {}
    int Line;
};

// Thrown when the script runs out while the program still runs.
struct ScriptEnded : std::runtime_error {
    ScriptEnded() : std::runtime_error("replay: script ended") {}
};

// An output command could not write its file.
struct ReplayOutputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses the whole script text (one command a line; blank lines and lines starting with '#' are
// skipped) and makes it the machine's script, from its first command. Throws ScriptError on the
// first bad line and then leaves the previous script in place.
void ReplayLoadScript(const std::string& text);

// Options of the machine, as the tool's flags set them.
void ReplaySetNoGraphics(bool noGraphics);  // the display fails to open
void ReplaySetNoMouse(bool noMouse);        // the mouse reset answers that no driver is installed
void ReplaySetSeed(uint32_t seed);          // the time of day the clock reports
void ReplayClearSeed();                     // back to the fixed clock value

// The clock value reported when no seed is set: the same in every run.
constexpr uint32_t ReplayFixedTimeOfDay = 4320000;  // noon, in hundredths of a second

// A fresh machine for the next test: driver state, key buffer, tones, the close request, an empty
// script and the default options.
void ReplayReset();

// True when every command of the script has been carried out.
bool ReplayScriptFinished();

// The speaker so far: one step a Delay, at the frequency sounding then (0 when silent).
struct ToneStep {
    uint16_t Hertz = 0;
    uint16_t Milliseconds = 0;
};
const std::vector<ToneStep>& ReplayTones();
