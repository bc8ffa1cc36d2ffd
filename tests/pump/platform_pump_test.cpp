// The shared input pump over a machine of the test's own: which queued events each read of the
// mouse or the keyboard takes, how long it asks the machine to wait, and when it shows a frame.
// This test program links that machine in place of the scripted one.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/adapter.h"
#include "platform/driver.h"
#include "platform/key_codes.h"
#include "platform/machine.h"

namespace {

// One event of the machine's queue: a motion of the pointer, or a key press's codes.
struct Event {
    bool Motion = false;
    int X = 0, Y = 0;
    std::string Codes;
};
Event MotionTo(int x, int y) {
    return Event{true, x, y, {}};
}
Event Keys(const std::string& codes) {
    return Event{false, 0, 0, codes};
}

std::deque<Event> Queue;
bool InputOpen = true;
// Events that arrive during the n-th wait the pump asks for (from 1), ending it.
std::map<size_t, Event> Arrivals;
size_t WaitCount = 0;
int FramesShown = 0;
std::ostringstream Trace;

MachineInput Handle(const Event& event) {
    if (event.Motion) {
        DriverDeviceMove(event.X, event.Y);
        return MachineInput::Mouse;
    }
    for (const char code : event.Codes) KeyBuffer.push_back(static_cast<uint8_t>(code));
    return MachineInput::Other;
}

}  // namespace

// ---- The test's machine ----

bool PlatformOpenDisplay() {
    return true;
}
void PlatformCloseDisplay() {}
bool PlatformMouseInstalled() {
    return true;
}
void PlatformPointerMoved() {}
void PlatformSound(uint16_t) {}
void PlatformNoSound() {}
void PlatformDelay(uint16_t) {}
uint32_t PlatformTimeOfDay() {
    return 0;
}

bool PlatformInputOpen() {
    return InputOpen;
}
void PlatformGatherInput() {}

MachineInput PlatformTakeInput(InputChoice choice) {
    auto event = Queue.begin();
    if (choice == InputChoice::FirstKey) {
        while (event != Queue.end() && event->Motion) ++event;
    }
    if (event == Queue.end()) return MachineInput::None;
    if (choice == InputChoice::NextUnlessMouse && event->Motion) return MachineInput::None;
    const Event taken = *event;
    Queue.erase(event);
    return Handle(taken);
}

MachineInput PlatformWaitForInput(int milliseconds) {
    Trace << "w" << milliseconds << " ";
    ++WaitCount;
    // A read that waits for ever has gone wrong; the test ends instead of hanging.
    if (WaitCount > 100) throw std::runtime_error("the pump waited a hundred times");
    const auto arrival = Arrivals.find(WaitCount);
    if (arrival == Arrivals.end()) return MachineInput::None;
    const Event event = arrival->second;
    Arrivals.erase(arrival);
    return Handle(event);
}

void PlatformShowFrame() {
    ++FramesShown;
}
void PlatformGiveWay() {}

namespace {

struct PumpTest : ::testing::Test {
    void SetUp() override {
        MouseDriver = MouseDriverState{};
        KeyBuffer.clear();
        Queue.clear();
        Arrivals.clear();
        InputOpen = true;
        ASSERT_TRUE(DriverReset());
        ClearPages();
        // The pump remembers whether the last read of the mouse found nothing: one that finds a
        // motion starts every case alike.
        Queue.push_back(MotionTo(0, 0));
        PlatformPollMouse();
        ForgetShownFrame();
        WaitCount = 0;
        FramesShown = 0;
        Trace.str("");
    }
};

// One read: 'm' a read of the mouse, traced as the pointer's place after it; 'k' whether a key
// waits; 'r' a read of a key, traced as its code.
void RunReads(const std::string& reads) {
    for (const char read : reads) {
        if (read == 'm') {
            PlatformPollMouse();
            Trace << "m" << MouseDriver.X << "," << MouseDriver.Y << " ";
        } else if (read == 'k') {
            const bool waiting = PlatformKeyWaiting();
            Trace << "k" << (waiting ? 1 : 0) << " ";
        } else if (read == 'r') {
            const int code = PlatformReadKey();
            Trace << "r" << code << " ";
        }
    }
}

struct ReadCase {
    const char* Name;
    std::vector<Event> Queued;
    std::map<size_t, Event> Arriving;
    bool Open;
    const char* Reads;
    const char* Expected;  // waits as wN, then what each read gave
};

TEST_F(PumpTest, ReadsTakeTheEventsTheirRuleGivesAndWaitAsLongAsTheirRuleSays) {
    const std::vector<ReadCase> cases = {
        {"every motion reaches a read of its own; keys before it are taken on the way; a read "
         "that finds nothing waits briefly, then longer",
         {MotionTo(1, 1), MotionTo(2, 2), Keys("a"), MotionTo(3, 3)},
         {},
         true,
         "mmmmmr",
         "m1,1 m2,2 m3,3 w10 m3,3 w50 m3,3 r97 "},
        {"a wait that an event ends makes the next wait brief again",
         {},
         {{2, MotionTo(9, 9)}},
         true,
         "mmm",
         "w10 m0,0 w50 m9,9 w10 m9,9 "},
        {"asking whether a key waits takes a key behind a motion and leaves the motion for the "
         "next read of the mouse",
         {MotionTo(5, 5), Keys("x")},
         {},
         true,
         "kmr",
         "k1 m5,5 r120 "},
        {"asking whether a key waits never waits",
         {MotionTo(5, 5)},
         {},
         true,
         "kkm",
         "k0 k0 m5,5 "},
        {"a read of a key moves the pointer meanwhile and waits long, as often as it takes",
         {MotionTo(7, 7)},
         {{2, Keys("q")}},
         true,
         "rm",
         "w50 w50 r113 w10 m7,7 "},
        {"an extended key gives 0 and then its scan code, read one after the other",
         {Keys(std::string(1, static_cast<char>(ExtendedKey)) + static_cast<char>(ScanDown))},
         {},
         true,
         "kkrr",
         "k1 k1 r0 r80 "},
        {"without input a read of the mouse returns at once, no key waits, and a read of a key "
         "gives Esc instead of hanging",
         {MotionTo(4, 4), Keys("a")},
         {},
         false,
         "mkr",
         "m0,0 k0 r27 "},
    };
    for (const ReadCase& c : cases) {
        SetUp();
        Queue.assign(c.Queued.begin(), c.Queued.end());
        Arrivals = c.Arriving;
        InputOpen = c.Open;
        RunReads(c.Reads);
        EXPECT_EQ(Trace.str(), c.Expected) << c.Name;
    }
}

TEST_F(PumpTest, AFrameIsShownBeforeAWaitOnlyWhenWhatTheUserSeesChanged) {
    const struct {
        const char* Name;
        void (*Change)();
        int Frames;
    } steps[] = {
        {"the first frame after the display lost what it showed", [] {}, 1},
        {"nothing changed", [] {}, 0},
        {"the visual page was drawn on", [] { MarkPageChanged(0); }, 1},
        {"the page not shown was drawn on", [] { MarkPageChanged(1); }, 0},
        {"the other page is shown", [] { SetVisiblePage(1); }, 1},
        {"the pointer is shown on the page not shown", [] { DriverShow(); }, 0},
        {"the pointer's page is shown", [] { DriverSetPage(1); }, 1},
        {"the pointer moved", [] { DriverDeviceMove(20, 30); }, 1},
        {"the pointer is hidden", [] { DriverHide(); }, 1},
        {"a hidden pointer moved", [] { DriverDeviceMove(40, 30); }, 0},
        {"the display lost what it showed", [] { ForgetShownFrame(); }, 1},
    };
    for (const auto& step : steps) {
        step.Change();
        const int before = FramesShown;
        PlatformPollMouse();
        EXPECT_EQ(FramesShown - before, step.Frames) << step.Name;
    }
}

}  // namespace
