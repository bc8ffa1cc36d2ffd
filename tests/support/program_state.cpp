// The program's state as the test program found it at its start, put back before every test.
#include "program_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

// The graphics layer's settings (its internal header): registrations and mode included, which
// CloseGraph alone keeps.
#include "gfx/graph_state.h"
#include "mouse/mouse.h"
#include "platform/adapter.h"
#include "platform/replay/replay.h"
#include "state/state.h"
#include "stereo/random.h"
#include "widgets/buttons.h"
#include "widgets/dialogs.h"
#include "widgets/frames.h"
#include "widgets/icons.h"

namespace {

// One procedure a variable, each putting back the value it had when it was kept.
std::vector<std::function<void()>>& Restorers() {
    static std::vector<std::function<void()>> restorers;
    return restorers;
}

template <typename T>
void Keep(T& variable) {
    Restorers().push_back([&variable, kept = variable] { variable = kept; });
}

template <typename T, size_t N>
void Keep(T (&array)[N]) {
    Restorers().push_back([&array, kept = std::vector<T>(array, array + N)] {
        std::copy(kept.begin(), kept.end(), array);
    });
}

// Every global of the program a test can change, the machine's driver and keyboard aside (the
// replay machine's reset puts those back).
void KeepProgramState() {
    Keep(Graph);
    Keep(WaitState);
    Keep(CurrentTool);
    Keep(CurrentColor);
    Keep(LetterSize);
    Keep(ShiftScale);
    Keep(DrawingFileName);
    Keep(QuitRequested);
    Keep(ClearConfirmed);
    Keep(MouseState);
    Keep(CenterX);
    Keep(CenterY);
    Keep(ConfirmBox);
    Keep(DialogMidX);
    Keep(YesX);
    Keep(NoX);
    Keep(YesNoY);
    Keep(FileBox);
    Keep(FileButtonX);
    Keep(FileButtonY);
    Keep(LetterBox);
    Keep(FrameCornerColor);
    Keep(SaveUnder);
    Keep(ButtonTable);
    Keep(ButtonCount);
    Keep(LetterButtonsY);
    Keep(IconImage);
    Keep(ProgramRandom);
}

class ResetBeforeEachTest : public ::testing::EmptyTestEventListener {
    // Before any test has run, the state is the fresh process's.
    void OnTestProgramStart(const ::testing::UnitTest&) override { KeepProgramState(); }
    void OnTestStart(const ::testing::TestInfo&) override { ResetProgramState(); }
};

// gtest's own main runs the tests; the listener joins before it starts them.
[[maybe_unused]] const bool ResetsBeforeEachTest = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
    return true;
}();

}  // namespace

void ResetProgramState() {
    for (const auto& restore : Restorers()) restore();
    ReplayReset();
    ClearPages();
}
