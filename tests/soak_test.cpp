// Long random sessions: a seeded generator of replay scripts that presses every button and runs
// every tool, dialog, key and command, and a checker that reads the replay's pointer lines and page
// dumps through a named pipe while the replay runs, so that even a session of a million events
// writes nothing to disk but the drawings it saves.
//
// What is checked, after every generated command (each one starts and ends on the work screen):
//   - the program still reads its input: the command ends with a move to a fresh point, and the
//     pointer line written at the next read shows that point, no button, the pointer shown on
//     page 0 and the whole screen as its range;
//   - page 0 outside the canvas (208..608 x 25..265), the status line, the letter box and the
//     drawn faces of the 26 buttons equals the start-up work screen pixel for pixel;
//   - the canvas holds only colours 0 and 8..15 (no XOR band or marker is left behind), and it is
//     unchanged after every command that must not touch it (dialogs answered No or
//     Abort, Process, Help, letter size, colours, clicks off the canvas, failed loads), black after
//     New answered Yes, and after a Load exactly the canvas that was saved under that name;
//   - after every Save, and every Load that brings a drawing back, the file of that name is an
//     ordinary file of 49,170 bytes with the header 400, 240; once the replay has ended, the
//     working folder holds the icon and help files and the drawings saved, all checked so, and
//     nothing else (no temporary file of a save is left behind);
//   - after every Process and Redo, page 1 holds only colours 0 and 15 (taken while the view
//     waits for its first click, before its buttons are drawn);
//   - at the end the replay exits 0 with "replay: script ended", and no record is missing.
// The 20,000-event session of `make test` and the million-event one of `make soak` check the
// same things at every command; a pipe carries the dumps, so neither writes them to disk.
//
// Environment: QUORVANTIS_SOAK_EVENTS (default 20000), QUORVANTIS_SOAK_SEED (default fixed),
// QUORVANTIS_SOAK_KEEP=1 keeps the working folder and its script even when the session passes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr int PageWidth = 640;
constexpr int PageHeight = 350;
constexpr size_t PageBytes = static_cast<size_t>(PageWidth) * PageHeight;
constexpr uintmax_t DrawingBytes = 49170;
constexpr int NameLimit = 20;  // the file dialog's editor works with maxLen 20

struct Point {
    int X = 0, Y = 0;
};

// A rectangle in the order of the button table: X1, X2, Y1, Y2. A point hits it when strictly
// inside.
struct Box {
    int X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
};

bool Hits(const Box& box, Point p) {
    return box.X1 < p.X && p.X < box.X2 && box.Y1 < p.Y && p.Y < box.Y2;
}

enum class CanvasRule { Unchanged, Cleared, Loaded, Any };
enum class CheckKind { Work, Stereo };

// One check the replay's output is read for, in script order.
struct Check {
    CheckKind Kind = CheckKind::Work;
    std::string What;     // the command it follows, for the report
    long long Event = 0;  // input events before it
    Point Pointer;        // where the closing move put the pointer
    CanvasRule Canvas = CanvasRule::Any;
    std::string SavedName;  // the drawing a successful Save wrote, or the one Load brought back
};

// The generator's random source: splitmix64, so a seed gives the same session everywhere.
struct SoakRandom {
    uint64_t State = 0;
};

uint64_t NextRandom(SoakRandom& random) {
    uint64_t z = (random.State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A whole number from low to high, both included.
int Pick(SoakRandom& random, int low, int high) {
    return low + static_cast<int>(NextRandom(random) % static_cast<uint64_t>(high - low + 1));
}

bool Chance(SoakRandom& random, int percent) {
    return Pick(random, 1, 100) <= percent;
}

// The session being generated: the script, the checks, and the program as the generator knows it.
struct Session {
    SoakRandom Random;
    std::string Pipe;  // where the output commands write
    std::string Script;
    long long Events = 0;
    std::vector<Check> Checks;
    std::map<std::string, long long> Covered;  // what the session did, by name
    int Tool = 3;
    int LetterSize = 4;
    std::string FileName = "quorvant.sav";
    std::set<std::string> Saved;
    int HelpClicks = 1;
};

// ---- The work screen as the script sees it ----

Box WorkButton(int k) {
    if (k <= 18) {
        const int row = (k + 1) / 2;
        const int x1 = k % 2 == 1 ? 128 : 164;
        const int y1 = 25 + 28 * (row - 1);
        return {x1, x1 + 22, y1, y1 + 17};
    }
    if (k <= 24) {
        const int x1 = 128 + 84 * (k - 19);
        return {x1, x1 + 64, 279, 295};
    }
    return k == 25 ? Box{33, 56, 103, 119} : Box{73, 96, 103, 119};
}

constexpr Box CanvasHit{208, 608, 25, 265};
constexpr Box RedoButton{30, 94, 312, 328};
constexpr Box ReturnButton{114, 178, 312, 328};
constexpr Box YesArea{259, 309, 154, 170};
constexpr Box NoArea{329, 369, 154, 170};
constexpr Box NameArea{209, 255, 214, 230};
constexpr Box DoItArea{281, 335, 214, 230};
constexpr Box AbortArea{363, 417, 214, 230};

int WorkButtonAt(Point p) {
    int hit = 0;
    for (int k = 1; k <= 26; ++k)
        if (Hits(WorkButton(k), p)) hit = k;
    return hit;
}

// ---- Writing the script ----

void Emit(Session& s, const std::string& line, long long events) {
    s.Script += line;
    s.Script += '\n';
    s.Events += events;
}

std::string Xy(Point p) {
    return std::to_string(p.X) + " " + std::to_string(p.Y);
}

void Move(Session& s, Point p) {
    Emit(s, "move " + Xy(p), 1);
}
void Down(Session& s, int mask = 1) {
    Emit(s, mask == 1 ? "down" : "down " + std::to_string(mask), 1);
}
void Up(Session& s) {
    Emit(s, "up", 1);
}
void Click(Session& s, Point p) {
    Emit(s, "click " + Xy(p), 3);
}
void Drag(Session& s, Point from, Point to, int moves) {
    Emit(s, "drag " + Xy(from) + " " + Xy(to) + " " + std::to_string(moves), moves + 3);
}
void Key(Session& s, int code) {
    Emit(s, "key " + std::to_string(code), 1);
}
void Ext(Session& s, int scan) {
    Emit(s, "ext " + std::to_string(scan), 1);
}
void Type(Session& s, const std::string& text) {
    Emit(s, "type " + text, static_cast<long long>(text.size()));
}
void Wait(Session& s, int reads) {
    Emit(s, "wait " + std::to_string(reads), reads);
}

void Cover(Session& s, const std::string& what) {
    ++s.Covered[what];
}

int AnyMask(Session& s) {
    static constexpr int Masks[] = {1, 1, 1, 2, 4, 3, 7};
    return Masks[Pick(s.Random, 0, 6)];
}

// A point anywhere, off the screen included (the driver clamps it).
Point AnyPoint(Session& s) {
    if (Chance(s.Random, 15)) return {Pick(s.Random, -300, 940), Pick(s.Random, -300, 650)};
    return {Pick(s.Random, 0, 639), Pick(s.Random, 0, 349)};
}

Point Inside(Session& s, const Box& box) {
    return {Pick(s.Random, box.X1 + 1, box.X2 - 1), Pick(s.Random, box.Y1 + 1, box.Y2 - 1)};
}

// A point strictly inside the canvas, often right at its edges.
Point CanvasPoint(Session& s) {
    Point p = Inside(s, CanvasHit);
    if (Chance(s.Random, 10))
        p.X = Chance(s.Random, 50) ? Pick(s.Random, 209, 211) : Pick(s.Random, 605, 607);
    if (Chance(s.Random, 10))
        p.Y = Chance(s.Random, 50) ? Pick(s.Random, 26, 28) : Pick(s.Random, 262, 264);
    return p;
}

// A point where a press on the work screen does nothing: on no button and not inside the canvas,
// often on an edge line of a button or on the canvas's outermost row or column.
Point BlankPoint(Session& s) {
    for (;;) {
        Point p = AnyPoint(s);
        const int kind = Pick(s.Random, 0, 9);
        if (kind == 0) p = {Chance(s.Random, 50) ? 208 : 608, Pick(s.Random, 20, 270)};
        if (kind == 1) p = {Pick(s.Random, 200, 616), Chance(s.Random, 50) ? 25 : 265};
        if (kind == 2) {
            const Box b = WorkButton(Pick(s.Random, 1, 26));
            p = Chance(s.Random, 50)
                    ? Point{Chance(s.Random, 50) ? b.X1 : b.X2, Pick(s.Random, b.Y1, b.Y2)}
                    : Point{Pick(s.Random, b.X1, b.X2), Chance(s.Random, 50) ? b.Y1 : b.Y2};
        }
        const Point clamped{std::clamp(p.X, 0, 639), std::clamp(p.Y, 0, 349)};
        if (WorkButtonAt(clamped) == 0 && !Hits(CanvasHit, clamped)) return p;
    }
}

// A point where a press in a view or dialog answers nothing.
Point PointOutside(Session& s, std::initializer_list<Box> areas) {
    for (;;) {
        const Point p = AnyPoint(s);
        const Point clamped{std::clamp(p.X, 0, 639), std::clamp(p.Y, 0, 349)};
        bool free = true;
        for (const Box& area : areas) free = free && !Hits(area, clamped);
        if (free) return p;
    }
}

// A press on a table button: a click, a press with another button, or a press dragged away
// before the release (the button counts where the press went down).
void PressButton(Session& s, const Box& button) {
    const Point p = Inside(s, button);
    const int style = Pick(s.Random, 0, 5);
    if (style <= 2) {
        Click(s, p);
    } else if (style == 3) {
        Drag(s, p, AnyPoint(s), Pick(s.Random, 1, 6));
        Cover(s, "button press dragged away");
    } else {
        Move(s, p);
        Down(s, AnyMask(s));
        if (style == 5) Move(s, AnyPoint(s));
        Up(s);
    }
}

// A press that answers a dialog area: a click in it, or a press held elsewhere and moved in.
void Answer(Session& s, const Box& area, std::initializer_list<Box> all) {
    if (Chance(s.Random, 25)) {
        Move(s, PointOutside(s, all));
        Down(s, AnyMask(s));
        Move(s, Inside(s, area));
        Up(s);
        Cover(s, "dialog answered by a held press moved in");
    } else {
        Click(s, Inside(s, area));
    }
}

// Clicks that a modal loop ignores.
void IgnoredClicks(Session& s, std::initializer_list<Box> areas, int most) {
    for (int n = Pick(s.Random, 0, most); n > 0; --n) Click(s, PointOutside(s, areas));
}

// Ends a command: a move to a fresh point, then the pointer line and page 0 at the next read.
void CheckWork(Session& s, const std::string& what, CanvasRule rule, const std::string& name = "") {
    Check check;
    check.What = what;
    check.Canvas = rule;
    check.SavedName = name;
    check.Pointer = {Pick(s.Random, 0, 639), Pick(s.Random, 0, 349)};
    Move(s, check.Pointer);
    check.Event = s.Events;
    Emit(s, "# check " + std::to_string(s.Checks.size()) + ": " + what, 0);
    Emit(s, "pointer " + s.Pipe, 0);
    Emit(s, "dump 0 " + s.Pipe, 0);
    s.Checks.push_back(check);
}

// Page 1 right after a stereogram was drawn, taken at the view's first wait for a click.
void CheckStereo(Session& s, const std::string& what) {
    Check check;
    check.Kind = CheckKind::Stereo;
    check.What = what;
    check.Event = s.Events;
    Emit(s, "# check " + std::to_string(s.Checks.size()) + ": " + what, 0);
    Emit(s, "dump 1 " + s.Pipe, 0);
    s.Checks.push_back(check);
}

// ---- The line editor of the file dialog, as its keys change the name ----

struct Editor {
    std::string Start, Work;
    int Pos = 1;
};

bool Chirps(Editor& e, bool extended, int code) {
    const int length = static_cast<int>(e.Work.size());
    if (extended) {
        switch (code) {
            case 71:
                e.Pos = 1;
                return false;
            case 79:
                e.Pos = length > 0 ? length : 1;
                return false;
            case 75:
                if (--e.Pos < 1) {
                    e.Pos = 1;
                    return true;
                }
                return false;
            case 77:
                if (++e.Pos > length) {
                    e.Pos = length > 0 ? length : 1;
                    return true;
                }
                return false;
            case 82:
                if (length >= NameLimit) return true;
                e.Work.insert(static_cast<size_t>(e.Pos - 1), 1, ' ');
                return false;
            case 83:
                if (e.Pos == length) return true;
                if (length > 0) e.Work.erase(static_cast<size_t>(e.Pos - 1), 1);
                return false;
            default:
                return false;
        }
    }
    if (code == 8 && e.Pos > 1) {
        e.Work.erase(static_cast<size_t>(e.Pos - 2), 1);
        --e.Pos;
    } else if (code >= 32 && code <= 126 && e.Pos < NameLimit) {
        if (e.Work.empty())
            e.Work.assign(1, static_cast<char>(code));
        else
            e.Work[static_cast<size_t>(e.Pos - 1)] = static_cast<char>(code);
        if (++e.Pos > static_cast<int>(e.Work.size())) e.Work.push_back(' ');
    }
    return false;
}

std::string EditorResult(const Editor& e, bool escaped) {
    std::string text = escaped ? e.Start : e.Work;
    if (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Names worth reaching: drawings saved and loaded again, the program's own files (not drawings),
// a missing one, the directory names and the empty name.
const char* const PoolNames[] = {"quorvant.sav",
                                 "a.sav",
                                 "pic1",
                                 "deep field.sav",
                                 "x",
                                 ".hidden",
                                 "quorvant.hlp",
                                 "quorvant.dat",
                                 "missing.sav",
                                 ".",
                                 "..",
                                 "",
                                 " ",
                                 "nineteen-characters",
                                 "Z~!@#$%^&()_+{}"};

bool Reserved(const std::string& name) {
    return name == "quorvant.hlp" || name == "quorvant.dat";
}

// A printable key the name may hold: no '/', so every name stays in the working folder.
int NameCharacter(Session& s) {
    for (;;) {
        const int c = Pick(s.Random, 32, 126);
        if (c != '/') return c;
    }
}

// One use of Name: keys into the editor, ended by Enter or Esc; updates the name it holds.
void EditName(Session& s) {
    Editor e{s.FileName, s.FileName, 1};
    auto plain = [&](int code) { Chirps(e, false, code); };
    bool rare = false;
    if (Chance(s.Random, 45)) {
        // Retype the whole name: End, Backspace over it, then the new name.
        // The names the dialog refuses or the program keeps for itself come up more often than
        // their share of the pool, so that every session of a few thousand commands meets them
        // whatever else it draws.
        static const char* const RareNames[] = {"", ".", "..", "quorvant.hlp", "quorvant.dat"};
        rare = Chance(s.Random, 35);
        const std::string target =
            rare ? RareNames[Pick(s.Random, 0, static_cast<int>(std::size(RareNames)) - 1)]
                 : PoolNames[Pick(s.Random, 0, static_cast<int>(std::size(PoolNames)) - 1)];
        Ext(s, 79);
        Chirps(e, true, 79);
        for (int n = static_cast<int>(e.Work.size()) + Pick(s.Random, 0, 2); n > 0; --n) {
            Key(s, 8);
            plain(8);
        }
        if (!target.empty()) {
            Type(s, target);
            for (const char c : target) plain(static_cast<unsigned char>(c));
        } else if (!e.Work.empty()) {
            // One character left: type over it and take it back, leaving only the blank.
            Key(s, 'q');
            plain('q');
            Key(s, 8);
            plain(8);
        }
        Cover(s, "name retyped");
    }
    static constexpr int EditKeys[] = {71, 79, 75, 77, 82, 83, 72, 80, 59, 73};
    // A rare name is often taken as it was typed, or the edits after it would nearly always
    // make it another.
    int edits = Pick(s.Random, 0, 12);
    if (rare && Chance(s.Random, 50)) edits = 0;
    for (int n = edits; n > 0; --n) {
        const int kind = Pick(s.Random, 0, 9);
        if (kind <= 3) {
            std::string text;
            for (int m = Pick(s.Random, 1, 6); m > 0; --m)
                text += static_cast<char>(NameCharacter(s));
            Type(s, text);
            for (const char c : text) plain(static_cast<unsigned char>(c));
        } else if (kind <= 7) {
            const int scan = EditKeys[Pick(s.Random, 0, static_cast<int>(std::size(EditKeys)) - 1)];
            Ext(s, scan);
            if (Chirps(e, true, scan)) Cover(s, "editor chirp");
            Cover(s, "editor ext " + std::to_string(scan));
        } else if (kind == 8) {
            Key(s, 8);
            plain(8);
            Cover(s, "editor backspace");
        } else {
            // Codes the editor ignores: control codes, 127..255, a lone 0.
            static constexpr int Ignored[] = {0, 1, 9, 31, 127, 128, 200, 255};
            const int code = Ignored[Pick(s.Random, 0, static_cast<int>(std::size(Ignored)) - 1)];
            Key(s, code);
            plain(code);
            Cover(s, "editor ignored key");
        }
    }
    const bool escaped = Chance(s.Random, 25);
    Key(s, escaped ? 27 : 13);
    s.FileName = EditorResult(e, escaped);
    Cover(s, escaped ? "editor Esc" : "editor Enter");
}

// The file dialog from its opening to its answer: true for Do It.
bool FileDialog(Session& s, bool saving) {
    const std::initializer_list<Box> areas = {NameArea, DoItArea, AbortArea};
    IgnoredClicks(s, areas, 2);
    for (int n = Pick(s.Random, 0, 100) < 70 ? Pick(s.Random, 1, 2) : 0; n > 0; --n) {
        Answer(s, NameArea, areas);
        EditName(s);
        IgnoredClicks(s, areas, 1);
    }
    bool doIt = Chance(s.Random, 80);
    if (saving && Reserved(s.FileName)) doIt = false;  // the program's own files stay
    Answer(s, doIt ? DoItArea : AbortArea, areas);
    return doIt;
}

// A click that acknowledges a message on the status line.
void Acknowledge(Session& s) {
    if (Chance(s.Random, 30)) Move(s, AnyPoint(s));
    Move(s, AnyPoint(s));
    Down(s, AnyMask(s));
    Up(s);
}

// ---- Commands ----

void SelectTool(Session& s, int tool) {
    PressButton(s, WorkButton(tool));
    s.Tool = tool;
}

// The moves of a held or placing pointer: anywhere, the tool's range clamps them.
void Wander(Session& s, int most) {
    for (int n = Pick(s.Random, 0, most); n > 0; --n) {
        if (Chance(s.Random, 70))
            Move(s, AnyPoint(s));
        else
            Move(s, CanvasPoint(s));
    }
}

// The text tool after its press: keys until Esc or the first code whose cell does not fit.
void TypeOnCanvas(Session& s, Point press) {
    const int cell = 8 * s.LetterSize;
    int x = press.X, y = press.Y;
    auto fits = [&] { return 265 - y >= cell && 608 - x >= cell; };
    for (int n = Pick(s.Random, 0, 25); n > 0; --n) {
        const int kind = Pick(s.Random, 0, 9);
        if (kind == 0) {
            static constexpr int Scans[] = {72, 75, 77, 80, 71, 79, 59, 83};
            Ext(s, Scans[Pick(s.Random, 0, static_cast<int>(std::size(Scans)) - 1)]);
            Cover(s, "text tool extended key");
            // It draws nothing, but like any code it ends the run when its cell does not fit.
            if (!fits()) {
                Cover(s, "text tool ends on a code that does not fit");
                return;
            }
            continue;
        }
        int code = 0;
        if (kind <= 5) {
            code = Pick(s.Random, 32, 126);
        } else if (kind == 6) {
            code = 13;
        } else if (kind == 7) {
            code = Pick(s.Random, 128, 255);
        } else {
            static constexpr int Controls[] = {1, 8, 9, 10, 26, 31, 127};
            code = Controls[Pick(s.Random, 0, static_cast<int>(std::size(Controls)) - 1)];
        }
        if (code >= 33 && code <= 126)
            Type(s, std::string(1, static_cast<char>(code)));
        else
            Key(s, code);
        if (!fits()) {
            Cover(s, "text tool ends on a code that does not fit");
            return;
        }
        if (code == 13) {
            y += cell;
            x = press.X;
        } else if (code >= 32) {
            x += cell;
        }
    }
    Key(s, 27);
    Cover(s, "text tool Esc");
}

void UseTool(Session& s) {
    static constexpr int Weights[] = {0, 10, 8, 12, 12, 10, 10, 10, 10, 10, 8};
    int roll = Pick(s.Random, 1, 100);
    int tool = 1;
    while (roll > Weights[tool]) roll -= Weights[tool++];
    if (s.Tool != tool || Chance(s.Random, 15)) SelectTool(s, tool);
    if (Chance(s.Random, 25)) {
        const int colour = Pick(s.Random, 11, 18);
        PressButton(s, WorkButton(colour));
        Cover(s, "colour " + std::to_string(colour));
    }
    Cover(s, "tool " + std::to_string(tool));
    const Point press = CanvasPoint(s);
    const int mask = AnyMask(s);
    switch (tool) {
        case 1:
            Move(s, press);
            Down(s, mask);
            Wander(s, 2);
            Up(s);
            TypeOnCanvas(s, press);
            break;
        case 2:
        case 3:
        case 4:
        case 5:
        case 6: {
            const int style = Pick(s.Random, 0, 4);
            if (style == 0) {
                Click(s, press);
                Cover(s, "tool click without a move");
            } else if (style <= 2) {
                Drag(s, press, AnyPoint(s), Pick(s.Random, 1, 40));
            } else {
                Move(s, press);
                Down(s, mask);
                Wander(s, 30);
                Up(s);
            }
            break;
        }
        case 7:
        case 8:
            Move(s, press);
            Down(s, mask);
            Wander(s, 2);
            Up(s);
            Wander(s, 8);
            Move(s, AnyPoint(s));
            Down(s, AnyMask(s));
            Up(s);
            break;
        case 9:
            Move(s, press);
            Down(s, mask);
            Wander(s, 12);
            Up(s);
            Wander(s, 12);
            Down(s, AnyMask(s));
            Up(s);
            break;
        case 10:
            Move(s, press);
            Down(s, mask);
            Wander(s, 3);
            Up(s);
            break;
    }
    CheckWork(s, "tool " + std::to_string(tool) + " at " + Xy(press), CanvasRule::Any);
}

void PressOffCanvas(Session& s) {
    for (int n = Pick(s.Random, 1, 3); n > 0; --n) {
        const Point p = BlankPoint(s);
        if (Chance(s.Random, 50)) {
            Click(s, p);
        } else {
            Move(s, p);
            Down(s, AnyMask(s));
            Up(s);
        }
        if (Chance(s.Random, 40)) Move(s, AnyPoint(s));
    }
    Cover(s, "press off the canvas with tool " + std::to_string(s.Tool));
    CheckWork(s, "presses off the canvas", CanvasRule::Unchanged);
}

void PickColour(Session& s) {
    const int colour = Pick(s.Random, 11, 18);
    PressButton(s, WorkButton(colour));
    Cover(s, "colour " + std::to_string(colour));
    CheckWork(s, "colour button " + std::to_string(colour), CanvasRule::Unchanged);
}

void Confirm(Session& s, bool yes) {
    IgnoredClicks(s, {YesArea, NoArea}, 2);
    Answer(s, yes ? YesArea : NoArea, {YesArea, NoArea});
}

void NewDrawing(Session& s) {
    PressButton(s, WorkButton(19));
    const bool yes = Chance(s.Random, 40);
    Confirm(s, yes);
    s.Tool = 3;
    Cover(s, yes ? "New Yes" : "New No");
    CheckWork(s, yes ? "New answered Yes" : "New answered No",
              yes ? CanvasRule::Cleared : CanvasRule::Unchanged);
}

void QuitNo(Session& s) {
    const bool window = Chance(s.Random, 50);
    if (window) {
        Emit(s, "close", 1);
    } else {
        PressButton(s, WorkButton(24));
    }
    Confirm(s, false);
    s.Tool = 3;
    Cover(s, window ? "window close No" : "Quit No");
    CheckWork(s, window ? "window closed, answered No" : "Quit answered No", CanvasRule::Unchanged);
}

// The name the program's file search takes for a typed name in the run's folder: the name itself
// when there is such a file, else the one file whose name matches it ignoring case, else the name.
std::string FolderName(const Session& s, const std::string& name) {
    std::set<std::string> files = {"quorvant.dat", "quorvant.hlp", "script.txt", "stdout.txt",
                                   "stderr.txt"};
    files.insert(s.Saved.begin(), s.Saved.end());
    if (files.count(name) != 0) return name;
    const auto lower = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        return text;
    };
    std::string found;
    int matches = 0;
    for (const std::string& file : files) {
        if (lower(file) == lower(name)) {
            found = file;
            ++matches;
        }
    }
    return matches == 1 ? found : name;
}

void SaveCommand(Session& s) {
    PressButton(s, WorkButton(20));
    const bool doIt = FileDialog(s, true);
    s.Tool = 3;
    if (!doIt) {
        Cover(s, "Save Abort");
        CheckWork(s, "Save aborted", CanvasRule::Unchanged, "");
        return;
    }
    const std::string name = FolderName(s, s.FileName);
    const bool fails = name.empty() || name == "." || name == "..";
    if (fails) {
        Acknowledge(s);
        Cover(s, "Save refused");
        CheckWork(s, "Save to '" + name + "' refused", CanvasRule::Unchanged, "");
        return;
    }
    s.Saved.insert(name);
    Cover(s, "Save Do It");
    CheckWork(s, "Save to '" + name + "'", CanvasRule::Unchanged, name);
}

void LoadCommand(Session& s) {
    PressButton(s, WorkButton(21));
    const bool doIt = FileDialog(s, false);
    s.Tool = 3;
    if (!doIt) {
        Cover(s, "Load Abort");
        CheckWork(s, "Load aborted", CanvasRule::Unchanged, "");
        return;
    }
    const std::string name = FolderName(s, s.FileName);
    if (s.Saved.count(name) != 0) {
        Cover(s, "Load Do It");
        CheckWork(s, "Load of '" + name + "'", CanvasRule::Loaded, name);
        return;
    }
    Acknowledge(s);
    Cover(s, Reserved(name) ? "Load of a file that is no drawing" : "Load refused");
    CheckWork(s, "Load of '" + name + "' refused", CanvasRule::Unchanged, "");
}

// The view waits for a click after each picture; keys typed then stay waiting.
int WaitingClick(Session& s, bool allowEsc) {
    int queued = 0;
    if (Chance(s.Random, 20)) {
        for (int n = Pick(s.Random, 1, 3); n > 0; --n) {
            if (Chance(s.Random, 30)) {
                Ext(s, 72);
                queued += 2;
            } else {
                int code = Pick(s.Random, 1, 255);
                if (code == 27) code = 'e';
                Key(s, code);
                ++queued;
            }
        }
        Cover(s, "keys during the view's wait");
    }
    bool esc = allowEsc && Chance(s.Random, 10);
    if (esc) {
        Key(s, 27);
        ++queued;
        Cover(s, "Esc typed during the view's wait");
    }
    const Point p = Chance(s.Random, 30)
                        ? Inside(s, Chance(s.Random, 50) ? RedoButton : ReturnButton)
                        : AnyPoint(s);
    Move(s, p);
    Down(s, AnyMask(s));
    Up(s);
    // The view reads the waiting keys one a pass, each pass one read.
    if (queued > 0) Wait(s, queued);
    return esc ? 1 : 0;
}

void ProcessCommand(Session& s) {
    PressButton(s, WorkButton(22));
    s.Tool = 3;
    Cover(s, "Process");
    CheckStereo(s, "Process");
    if (WaitingClick(s, true) == 1) {
        CheckWork(s, "Process left by an Esc typed while the picture waited",
                  CanvasRule::Unchanged);
        return;
    }
    for (int n = Pick(s.Random, 0, 4); n > 0; --n) {
        const int kind = Pick(s.Random, 0, 3);
        if (kind == 0) {
            Click(s, PointOutside(s, {RedoButton, ReturnButton}));
            Cover(s, "view press off its buttons");
        } else if (kind == 1) {
            if (Chance(s.Random, 50)) {
                Key(s, Pick(s.Random, 28, 255));
                Wait(s, 1);
            } else {
                Ext(s, 80);
                Wait(s, 2);
            }
            Cover(s, "view key dropped");
        } else {
            PressButton(s, RedoButton);
            Cover(s, "Redo");
            CheckStereo(s, "Redo");
            if (WaitingClick(s, true) == 1) {
                CheckWork(s, "Redo then an Esc typed while the picture waited",
                          CanvasRule::Unchanged);
                return;
            }
        }
    }
    if (Chance(s.Random, 30)) {
        Key(s, 27);
        Wait(s, 1);
        Cover(s, "view Esc");
        CheckWork(s, "Process left with Esc", CanvasRule::Unchanged);
    } else {
        PressButton(s, ReturnButton);
        Cover(s, "view Return");
        CheckWork(s, "Process left with Return", CanvasRule::Unchanged);
    }
}

void HelpCommand(Session& s) {
    PressButton(s, WorkButton(23));
    s.Tool = 3;
    for (int page = 0; page < s.HelpClicks; ++page) {
        Wander(s, 2);
        Move(s, AnyPoint(s));
        Down(s, AnyMask(s));
        Up(s);
    }
    Cover(s, "Help");
    CheckWork(s, "Help paged through", CanvasRule::Unchanged);
}

// One to eight presses of < or > in a row, so that the size meets its limits (1 and 8) often
// whatever the rest of the session draws.
void LetterSizeCommand(Session& s) {
    const bool up = Chance(s.Random, 50);
    const int presses = Pick(s.Random, 1, 8);
    for (int press = 0; press < presses; ++press) {
        PressButton(s, WorkButton(up ? 26 : 25));
        const int before = s.LetterSize;
        s.LetterSize = std::clamp(s.LetterSize + (up ? 1 : -1), 1, 8);
        s.Tool = 3;
        Cover(s, up ? "letter size up" : "letter size down");
        if (before == s.LetterSize) Cover(s, "letter size held at its limit");
        CheckWork(s, "letter size " + std::to_string(s.LetterSize), CanvasRule::Unchanged);
    }
}

// The clicks the help viewer needs for this help text: one a full page, one for the last prompt.
int HelpClicksFor(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 1;
    const std::string text(std::istreambuf_iterator<char>(in), {});
    int lines = 0;
    for (const char c : text) lines += c == '\n';
    if (!text.empty() && text.back() != '\n') ++lines;
    int clicks = 1;
    int y = 10;
    for (int i = 0; i < lines; ++i) {
        y += 10;
        if (y > 349 - 40) {
            ++clicks;
            y = 20;
        }
    }
    return clicks;
}

}  // namespace

// A session of at least `events` input events from `seed`; its output commands write to `pipe`.
static Session GenerateSession(uint64_t seed, long long events, const std::string& pipe,
                               int helpClicks) {
    Session s;
    s.Random.State = seed;
    s.Pipe = pipe;
    s.HelpClicks = helpClicks;
    Emit(s, "# quorvantis soak session, seed " + std::to_string(seed), 0);
    CheckWork(s, "start-up", CanvasRule::Cleared);
    while (s.Events < events) {
        const int roll = Pick(s.Random, 1, 100);
        if (roll <= 45)
            UseTool(s);
        else if (roll <= 51)
            PressOffCanvas(s);
        else if (roll <= 55)
            PickColour(s);
        else if (roll <= 61)
            NewDrawing(s);
        else if (roll <= 64)
            QuitNo(s);
        else if (roll <= 73)
            SaveCommand(s);
        else if (roll <= 82)
            LoadCommand(s);
        else if (roll <= 90)
            ProcessCommand(s);
        else if (roll <= 93)
            HelpCommand(s);
        else
            LetterSizeCommand(s);
    }
    return s;
}

// ---- Running and checking ----

namespace {

// Pixels of page 0 that no command may change: all but the canvas, the status line, the letter
// box and the drawn faces of the buttons.
std::vector<bool> FixedPixels() {
    std::vector<bool> fixed(PageBytes, true);
    auto clear = [&](int x1, int y1, int x2, int y2) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) fixed[static_cast<size_t>(y) * PageWidth + x] = false;
    };
    clear(208, 25, 608, 265);
    clear(30, 312, 608, 328);
    clear(28, 28, 96, 86);
    for (int k = 1; k <= 26; ++k) {
        const Box b = WorkButton(k);
        clear(b.X1, b.Y1, b.X2 + 1, b.Y2 + 2);
    }
    return fixed;
}

// The fixed pixels as runs of whole rows, for a quick comparison.
struct Run {
    size_t Start = 0, Length = 0;
};

std::vector<Run> FixedRuns(const std::vector<bool>& fixed) {
    std::vector<Run> runs;
    for (size_t i = 0; i < PageBytes;) {
        if (!fixed[i]) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < PageBytes && fixed[end]) ++end;
        runs.push_back({i, end - i});
        i = end;
    }
    return runs;
}

bool SameOnRuns(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                const std::vector<Run>& runs) {
    for (const Run& run : runs)
        if (std::memcmp(a.data() + run.Start, b.data() + run.Start, run.Length) != 0) return false;
    return true;
}

// The first pixel of a page that is neither black nor white; PageBytes when there is none.
size_t FirstNotBlackOrWhite(const std::vector<uint8_t>& page) {
    for (size_t i = 0; i < PageBytes; ++i)
        if (page[i] != 0 && page[i] != 15) return i;
    return PageBytes;
}

std::vector<uint8_t> CanvasOf(const std::vector<uint8_t>& page) {
    std::vector<uint8_t> canvas;
    canvas.reserve(401 * 241);
    for (int y = 25; y <= 265; ++y)
        canvas.insert(canvas.end(), page.begin() + y * PageWidth + 208,
                      page.begin() + y * PageWidth + 609);
    return canvas;
}

// The replay as it runs: its process, and the pipe its outputs come through.
struct Replay {
    pid_t Pid = -1;
    int Pipe = -1;
    bool Exited = false;
    int Status = 0;
};

// Reads exactly n bytes of the replay's output; false when the replay ended first or went quiet.
bool ReadOutput(Replay& r, uint8_t* data, size_t n) {
    size_t got = 0;
    auto quietSince = std::chrono::steady_clock::now();
    while (got < n) {
        pollfd fd{r.Pipe, POLLIN, 0};
        const int ready = poll(&fd, 1, 200);
        if (ready > 0) {
            const ssize_t count = read(r.Pipe, data + got, n - got);
            if (count > 0) {
                got += static_cast<size_t>(count);
                quietSince = std::chrono::steady_clock::now();
                continue;
            }
        }
        if (r.Exited) return false;
        if (waitpid(r.Pid, &r.Status, WNOHANG) == r.Pid) {
            r.Exited = true;  // read what it left in the pipe, then give up
            continue;
        }
        if (std::chrono::steady_clock::now() - quietSince > std::chrono::seconds(120)) return false;
    }
    return true;
}

bool ReadLine(Replay& r, std::string& line) {
    line.clear();
    for (;;) {
        uint8_t c = 0;
        if (!ReadOutput(r, &c, 1)) return false;
        if (c == '\n') return true;
        line += static_cast<char>(c);
    }
}

std::string Describe(const Check& check, size_t index) {
    return "check " + std::to_string(index) + " after '" + check.What + "' (event " +
           std::to_string(check.Event) + ")";
}

std::string DiffReport(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want,
                       const std::vector<bool>& mask) {
    std::string report;
    int shown = 0;
    long differing = 0;
    for (size_t i = 0; i < PageBytes; ++i) {
        if (!mask[i] || got[i] == want[i]) continue;
        ++differing;
        if (shown++ < 6)
            report += " (" + std::to_string(i % PageWidth) + "," + std::to_string(i / PageWidth) +
                      ") is " + std::to_string(got[i]) + " not " + std::to_string(want[i]) + ";";
    }
    return std::to_string(differing) + " pixels differ:" + report;
}

// A drawing the session saved: an ordinary file of 49,170 bytes with the header 400, 240.
std::string CheckDrawingFile(const std::string& dir, const std::string& name) {
    const fs::path path = fs::path(dir) / name;
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(path, error)))
        return "the saved drawing '" + name + "' is not there as an ordinary file";
    const uintmax_t size = fs::file_size(path, error);
    if (size != DrawingBytes)
        return "'" + name + "' holds " + std::to_string(size) + " bytes, not 49170";
    std::ifstream in(path, std::ios::binary);
    unsigned char header[4] = {};
    in.read(reinterpret_cast<char*>(header), 4);
    if (header[0] != 0x90 || header[1] != 0x01 || header[2] != 0xF0 || header[3] != 0x00)
        return "'" + name + "' does not start with the words 400, 240";
    return "";
}

// The folder once the replay has ended: the program's two files, the script and its logs, and
// the drawings saved, each checked; nothing else (no temporary file of a save is left).
std::string CheckFolder(const std::string& dir, const std::set<std::string>& saved) {
    size_t drawings = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name == "quorvant.dat" || name == "quorvant.hlp" || name == "script.txt" ||
            name == "stdout.txt" || name == "stderr.txt")
            continue;
        if (saved.count(name) == 0) return "'" + name + "' was never saved";
        ++drawings;
    }
    for (const std::string& name : saved) {
        const std::string problem = CheckDrawingFile(dir, name);
        if (!problem.empty()) return problem;
    }
    return drawings == saved.size() ? "" : "a saved drawing is missing";
}

}  // namespace

struct SoakOutcome {
    std::string Failure;  // empty when every check passed
    size_t ChecksPassed = 0;
    double Seconds = 0;
};

// Runs the session's script on the replay tool in dir (which holds the program's two files) and
// checks its output as it comes.
static SoakOutcome RunSession(const Session& s, const std::string& dir, uint32_t replaySeed) {
    SoakOutcome outcome;
    const auto started = std::chrono::steady_clock::now();
    {
        std::ofstream out(dir + "/script.txt", std::ios::binary);
        out << s.Script;
    }
    fs::remove(s.Pipe);
    if (mkfifo(s.Pipe.c_str(), 0600) != 0) {
        outcome.Failure = "cannot make the pipe " + s.Pipe;
        return outcome;
    }
    Replay r;
    // Held open for reading and writing, so the pipe never reports an end between two outputs.
    r.Pipe = open(s.Pipe.c_str(), O_RDWR | O_CLOEXEC);
    r.Pid = fork();
    if (r.Pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        const std::string seed = std::to_string(replaySeed);
        execl(QUORVANTIS_REPLAY_BIN, QUORVANTIS_REPLAY_BIN, "--seed", seed.c_str(), "script.txt",
              static_cast<char*>(nullptr));
        _exit(127);
    }

    const std::vector<bool> fixed = FixedPixels();
    const std::vector<Run> fixedRuns = FixedRuns(fixed);
    std::vector<uint8_t> start, previous, page(PageBytes);
    std::map<std::string, std::vector<uint8_t>> savedCanvas;
    std::set<std::string> saved;
    auto fail = [&](const std::string& message) {
        if (outcome.Failure.empty()) outcome.Failure = message;
    };
    for (size_t i = 0; i < s.Checks.size() && outcome.Failure.empty(); ++i) {
        const Check& check = s.Checks[i];
        const std::string where = Describe(check, i);
        if (check.Kind == CheckKind::Stereo) {
            if (!ReadOutput(r, page.data(), PageBytes)) {
                fail(where + ": the replay stopped before page 1 came");
                break;
            }
            const size_t p = FirstNotBlackOrWhite(page);
            if (p < PageBytes)
                fail(where + ": page 1 holds colour " + std::to_string(page[p]) + " at (" +
                     std::to_string(p % PageWidth) + "," + std::to_string(p / PageWidth) + ")");
            else
                ++outcome.ChecksPassed;
            continue;
        }
        std::string line;
        if (!ReadLine(r, line)) {
            fail(where + ": the replay stopped reading its input");
            break;
        }
        const std::string want = std::to_string(check.Pointer.X) + " " +
                                 std::to_string(check.Pointer.Y) + " 0 1 0 0 639 0 349";
        if (line != want) fail(where + ": pointer '" + line + "', expected '" + want + "'");
        if (!ReadOutput(r, page.data(), PageBytes)) {
            fail(where + ": the replay stopped before page 0 came");
            break;
        }
        if (start.empty()) start = page;
        if (!SameOnRuns(page, start, fixedRuns))
            fail(where + ": the work screen changed outside the canvas, " +
                 DiffReport(page, start, fixed));
        const std::vector<uint8_t> canvas = CanvasOf(page);
        // The tools paint only 0 and 8..15; any other colour is an XOR band or marker left over.
        for (size_t p = 0; p < canvas.size(); ++p)
            if (canvas[p] != 0 && canvas[p] < 8) {
                fail(where + ": the canvas holds colour " + std::to_string(canvas[p]) + " at (" +
                     std::to_string(208 + p % 401) + "," + std::to_string(25 + p / 401) + ")");
                break;
            }
        switch (check.Canvas) {
            case CanvasRule::Unchanged:
                if (canvas != previous) fail(where + ": the canvas changed");
                break;
            case CanvasRule::Cleared:
                for (const uint8_t c : canvas)
                    if (c != 0) {
                        fail(where + ": the canvas is not black");
                        break;
                    }
                break;
            case CanvasRule::Loaded:
                if (canvas != savedCanvas[check.SavedName])
                    fail(where + ": the canvas is not the drawing saved as '" + check.SavedName +
                         "'");
                break;
            case CanvasRule::Any:
                break;
        }
        if (check.Canvas != CanvasRule::Loaded && !check.SavedName.empty()) {
            savedCanvas[check.SavedName] = canvas;
            saved.insert(check.SavedName);
        }
        if (!check.SavedName.empty()) {
            // A later Save of the same name may already have replaced it, always whole.
            const std::string problem = CheckDrawingFile(dir, check.SavedName);
            if (!problem.empty()) fail(where + ": " + problem);
        }
        previous = canvas;
        if (outcome.Failure.empty()) ++outcome.ChecksPassed;
    }

    if (outcome.Failure.empty()) {
        // Nothing more may come, and the replay must end with its script.
        uint8_t extra = 0;
        if (ReadOutput(r, &extra, 1)) fail("the replay wrote more than the script asked for");
    } else if (!r.Exited) {
        kill(r.Pid, SIGKILL);
    }
    if (!r.Exited) waitpid(r.Pid, &r.Status, 0);
    close(r.Pipe);
    fs::remove(s.Pipe);
    std::ifstream errIn(dir + "/stderr.txt");
    const std::string err(std::istreambuf_iterator<char>(errIn), {});
    if (outcome.Failure.empty()) {
        const std::string problem = CheckFolder(dir, saved);
        if (!problem.empty()) fail("at the end: " + problem);
        if (!WIFEXITED(r.Status) || WEXITSTATUS(r.Status) != 0)
            fail("the replay exited with status " + std::to_string(r.Status) + ": " + err);
        else if (err.find("replay: script ended") == std::string::npos)
            fail("the replay did not run to the end of its script: " + err);
    } else if (!err.empty()) {
        outcome.Failure += "\nreplay's standard error: " + err.substr(0, 4000);
    }
    outcome.Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return outcome;
}

static long long EnvNumber(const char* name, long long fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::atoll(value) : fallback;
}

// A working folder with the program's icon and help files.
static std::string SessionFolder() {
    const std::string dir = MakeTempDir();
    const fs::path data(QUORVANTIS_DATA_DIR);
    fs::copy_file(data / "quorvant.dat", fs::path(dir) / "quorvant.dat");
    fs::copy_file(data / "quorvant.hlp", fs::path(dir) / "quorvant.hlp");
    return dir;
}

static std::string PipeFor(const std::string& dir) {
    return dir + ".pipe";
}

static int HelpClicks(const std::string& dir) {
    return HelpClicksFor(dir + "/quorvant.hlp");
}

constexpr uint64_t DefaultSeed = 20240917;

// Everything the generator is meant to reach; a session of 20,000 events reaches all of it.
static const char* const MustCover[] = {"tool 1",
                                        "tool 2",
                                        "tool 3",
                                        "tool 4",
                                        "tool 5",
                                        "tool 6",
                                        "tool 7",
                                        "tool 8",
                                        "tool 9",
                                        "tool 10",
                                        "colour 11",
                                        "colour 12",
                                        "colour 13",
                                        "colour 14",
                                        "colour 15",
                                        "colour 16",
                                        "colour 17",
                                        "colour 18",
                                        "New Yes",
                                        "New No",
                                        "Quit No",
                                        "window close No",
                                        "Save Do It",
                                        "Save Abort",
                                        "Save refused",
                                        "Load Do It",
                                        "Load Abort",
                                        "Load refused",
                                        "Load of a file that is no drawing",
                                        "Process",
                                        "Redo",
                                        "view Return",
                                        "view Esc",
                                        "view key dropped",
                                        "view press off its buttons",
                                        "keys during the view's wait",
                                        "Esc typed during the view's wait",
                                        "Help",
                                        "letter size up",
                                        "letter size down",
                                        "letter size held at its limit",
                                        "name retyped",
                                        "editor Enter",
                                        "editor Esc",
                                        "editor ext 71",
                                        "editor ext 79",
                                        "editor ext 75",
                                        "editor ext 77",
                                        "editor ext 82",
                                        "editor ext 83",
                                        "editor backspace",
                                        "editor ignored key",
                                        "editor chirp",
                                        "text tool extended key",
                                        "text tool Esc",
                                        "text tool ends on a code that does not fit",
                                        "tool click without a move",
                                        "button press dragged away",
                                        "dialog answered by a held press moved in"};

TEST(Soak, RandomSessionRunsCleanAndKeepsTheWorkScreen) {
    const long long events = EnvNumber("QUORVANTIS_SOAK_EVENTS", 20000);
    const auto seed = static_cast<uint64_t>(EnvNumber("QUORVANTIS_SOAK_SEED", DefaultSeed));
    const std::string dir = SessionFolder();
    const Session s = GenerateSession(seed, events, PipeFor(dir), HelpClicks(dir));
    const SoakOutcome outcome = RunSession(s, dir, static_cast<uint32_t>(seed));

    std::printf(
        "soak: seed %llu, %lld input events, %zu commands checked, %zu checks passed, "
        "%.1f s\n",
        static_cast<unsigned long long>(seed), s.Events, s.Checks.size(), outcome.ChecksPassed,
        outcome.Seconds);
    std::string covered;
    for (const auto& [what, count] : s.Covered)
        covered += "  " + what + ": " + std::to_string(count) + "\n";
    std::printf("soak: covered\n%s", covered.c_str());
    EXPECT_GE(s.Events, events);
    if (events >= 20000) {
        for (const char* what : MustCover)
            EXPECT_GT(s.Covered.count(what), 0u) << "the session never did: " << what;
    }
    EXPECT_EQ(outcome.Failure, "") << "session kept in " << dir;
    if (outcome.Failure.empty() && EnvNumber("QUORVANTIS_SOAK_KEEP", 0) == 0) fs::remove_all(dir);
}

TEST(Soak, GeneratorIsSeeded) {
    const Session a = GenerateSession(7, 3000, "/p", 5);
    const Session b = GenerateSession(7, 3000, "/p", 5);
    const Session c = GenerateSession(8, 3000, "/p", 5);
    EXPECT_EQ(a.Script, b.Script);
    EXPECT_NE(a.Script, c.Script);
    EXPECT_GE(a.Events, 3000);
    EXPECT_LT(a.Events, 3000 + 500);
}

// The checker must see a session that goes astray: one stray press on New, which the generator
// does not know of, leaves the dialog open under the next check.
TEST(Soak, CheckerCatchesASessionThatGoesAstray) {
    const std::string dir = SessionFolder();
    Session s = GenerateSession(DefaultSeed, 400, PipeFor(dir), HelpClicks(dir));
    const size_t firstCheck = s.Script.find("dump 0 ");
    const size_t afterIt = s.Script.find('\n', firstCheck) + 1;
    s.Script.insert(afterIt, "click 160 287\n");
    const SoakOutcome outcome = RunSession(s, dir, 1);
    EXPECT_NE(outcome.Failure, "");
    EXPECT_EQ(outcome.ChecksPassed, 1u) << outcome.Failure;
    fs::remove_all(dir);
}
