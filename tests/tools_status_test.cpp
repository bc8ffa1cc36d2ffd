// The status-line texts of the text, circle and copy tools: shown while the tool waits for the
// user, and an empty status line once the tool is done.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/graph.h"
#include "platform/replay/replay.h"
#include "test_support.h"
#include "widgets/frames.h"

namespace {

std::string Click(int x, int y) {
    return "click " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

// The status line's rectangle, x 30..608 and y 312..328.
std::vector<uint8_t> StatusPixels(const uint8_t* page) {
    std::vector<uint8_t> pixels;
    for (int y = 312; y <= 328; ++y)
        for (int x = 30; x <= 608; ++x) pixels.push_back(page[y * 640 + x]);
    return pixels;
}

// The status line as ShowStatus draws the text, rendered here in the test's own graphics pages.
std::vector<uint8_t> StatusShowing(const std::string& text) {
    static const bool ready = [] {
        ReplayReset();
        RegisterBGIdriver(EgaVgaDriver);
        int16_t driver = EGA, mode = EGAHi;
        InitGraph(driver, mode, "");
        return GraphResult() == grOk;
    }();
    EXPECT_TRUE(ready);
    ShowStatus(text);
    return StatusPixels(PagePixels(0));
}

TEST(ToolStatusTest, HintWhileWaitingAndEmptyAfterwards) {
    const struct {
        const char* Name;
        std::string Start, Finish, Hint;
    } cases[] = {
        {"circle", Click(139, 117) + Click(324, 141), Click(400, 200),
         "Click where outside of circle should be."},
        {"filled circle", Click(175, 117) + Click(324, 141), Click(400, 200),
         "Click where outside of circle should be."},
        {"text", Click(139, 33) + Click(300, 100), "key 27\n",
         "Type letters to display; Enter advances a line, Esc quits."},
        {"copy", Click(139, 145) + "drag 250 60 300 100 2\n", Click(400, 150),
         "Place frame at new image location."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const ReplayRun run =
            RunReplay(c.Start + "dump 0 mid.dump\n" + c.Finish + "dump 0 end.dump\n");
        EXPECT_EQ(StatusPixels(ReadDump(run.Path("mid.dump")).Pixels.data()),
                  StatusShowing(c.Hint));
        EXPECT_EQ(StatusPixels(ReadDump(run.Path("end.dump")).Pixels.data()), StatusShowing(""));
    }
}

}  // namespace
