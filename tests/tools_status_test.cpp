// The status-line texts of the text, circle and copy tools: shown while the tool waits for the
// user, and an empty status line once the tool is done.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/graph.h"
#include "test_support.h"
#include "widgets/frames.h"

namespace {

// The status line as ShowStatus draws the text, rendered here in the test's own graphics pages,
// which are started once and stay open.
std::vector<uint8_t> StatusShowing(const std::string& text) {
    static const bool ready = [] {
        StartGraphicsInProcess();
        return GraphResult() == grOk;
    }();
    EXPECT_TRUE(ready);
    ShowStatus(text);
    return StatusBar(PagePixels(0));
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
        EXPECT_EQ(StatusBar(ReadDump(run.Path("mid.dump"))), StatusShowing(c.Hint));
        EXPECT_EQ(StatusBar(ReadDump(run.Path("end.dump"))), StatusShowing(""));
    }
}

}  // namespace
