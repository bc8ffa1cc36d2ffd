// The real machine's keyboard: key presses and typed text turned into PC key codes.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/keymap.h"

static std::vector<int> Codes(const PcKey& key) {
    return std::vector<int>(key.Codes, key.Codes + key.Count);
}

TEST(SdlKeymap, KeyPressesGiveThePcCodes) {
    struct Case {
        SDL_Keycode Key;
        uint16_t Modifiers;
        std::vector<int> Expected;
    };
    const Case cases[] = {
        {SDLK_RETURN, KMOD_NONE, {13}},
        {SDLK_KP_ENTER, KMOD_NONE, {13}},
        {SDLK_ESCAPE, KMOD_NONE, {27}},
        {SDLK_BACKSPACE, KMOD_NONE, {8}},
        {SDLK_TAB, KMOD_NONE, {9}},
        {SDLK_HOME, KMOD_NONE, {0, 71}},
        {SDLK_UP, KMOD_NONE, {0, 72}},
        {SDLK_PAGEUP, KMOD_NONE, {0, 73}},
        {SDLK_LEFT, KMOD_NONE, {0, 75}},
        {SDLK_RIGHT, KMOD_NONE, {0, 77}},
        {SDLK_END, KMOD_NONE, {0, 79}},
        {SDLK_DOWN, KMOD_NONE, {0, 80}},
        {SDLK_PAGEDOWN, KMOD_NONE, {0, 81}},
        {SDLK_INSERT, KMOD_NONE, {0, 82}},
        {SDLK_DELETE, KMOD_NONE, {0, 83}},
        {SDLK_F1, KMOD_NONE, {0, 59}},
        {SDLK_F5, KMOD_NONE, {0, 63}},
        {SDLK_F10, KMOD_NONE, {0, 68}},
        // Shift or Ctrl do not change the cursor keys.
        {SDLK_LEFT, KMOD_LSHIFT, {0, 75}},
        {SDLK_DELETE, KMOD_RCTRL, {0, 83}},
        // The keypad's cursor block with Num Lock off; with it on the digits come as text.
        {SDLK_KP_7, KMOD_NONE, {0, 71}},
        {SDLK_KP_4, KMOD_NONE, {0, 75}},
        {SDLK_KP_PERIOD, KMOD_NONE, {0, 83}},
        {SDLK_KP_0, KMOD_NONE, {0, 82}},
        {SDLK_KP_7, KMOD_NUM, {}},
        {SDLK_KP_PERIOD, KMOD_NUM, {}},
        // Printable keys give their codes through text input only, so nothing here.
        {SDLK_a, KMOD_NONE, {}},
        {SDLK_SPACE, KMOD_LSHIFT, {}},
        {SDLK_1, KMOD_NONE, {}},
        // Keys the PC program has no code for.
        {SDLK_F11, KMOD_NONE, {}},
        {SDLK_LSHIFT, KMOD_LSHIFT, {}},
        {SDLK_CAPSLOCK, KMOD_NONE, {}},
        // The machine's snapshot key never reaches the program, whatever the modifiers.
        {SDLK_F12, KMOD_NONE, {}},
        {SDLK_F12, KMOD_LSHIFT, {}},
        {SDLK_PRINTSCREEN, KMOD_NONE, {}},
        {SDLK_PRINTSCREEN, KMOD_LALT, {}},
        // Alt+Enter switches to full screen and is not Enter.
        {SDLK_RETURN, KMOD_LALT, {}},
        {SDLK_KP_ENTER, KMOD_RALT, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Codes(PcKeyForKeyDown(c.Key, c.Modifiers)), c.Expected)
            << SDL_GetKeyName(c.Key) << " with modifiers " << c.Modifiers;
    }
}

TEST(SdlKeymap, AltEnterIsTheFullscreenToggle) {
    EXPECT_TRUE(IsFullscreenToggle(SDLK_RETURN, KMOD_LALT));
    EXPECT_TRUE(IsFullscreenToggle(SDLK_RETURN, KMOD_RALT | KMOD_NUM));
    EXPECT_TRUE(IsFullscreenToggle(SDLK_KP_ENTER, KMOD_LALT));
    EXPECT_FALSE(IsFullscreenToggle(SDLK_RETURN, KMOD_NONE));
    EXPECT_FALSE(IsFullscreenToggle(SDLK_RETURN, KMOD_LCTRL));
    EXPECT_FALSE(IsFullscreenToggle(SDLK_TAB, KMOD_LALT));
}

TEST(SdlKeymap, F12AndPrintScreenAreTheSnapshotKey) {
    EXPECT_TRUE(IsSnapshotKey(SDLK_F12));
    EXPECT_TRUE(IsSnapshotKey(SDLK_PRINTSCREEN));
    for (const SDL_Keycode other :
         {SDLK_F11, SDLK_F10, SDLK_SYSREQ, SDLK_SCROLLLOCK, SDLK_PAUSE, SDLK_RETURN, SDLK_p}) {
        EXPECT_FALSE(IsSnapshotKey(other)) << SDL_GetKeyName(other);
    }
}

// With either Shift, the snapshot key is the print key; the other modifiers leave it the snapshot
// key, and Shift makes no other key the print key.
TEST(SdlKeymap, ShiftMakesTheSnapshotKeyThePrintKey) {
    struct Case {
        SDL_Keycode Key;
        uint16_t Modifiers;
        bool Print;
    };
    const Case cases[] = {
        {SDLK_F12, KMOD_LSHIFT, true},
        {SDLK_F12, KMOD_RSHIFT, true},
        {SDLK_PRINTSCREEN, KMOD_LSHIFT, true},
        {SDLK_F12, KMOD_LSHIFT | KMOD_CTRL | KMOD_NUM, true},
        {SDLK_F12, KMOD_NONE, false},
        {SDLK_F12, KMOD_LCTRL, false},
        {SDLK_PRINTSCREEN, KMOD_LALT, false},
        {SDLK_PRINTSCREEN, KMOD_CAPS, false},
        {SDLK_F11, KMOD_LSHIFT, false},
        {SDLK_p, KMOD_LSHIFT, false},
        {SDLK_SYSREQ, KMOD_LSHIFT, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPrintKey(c.Key, c.Modifiers), c.Print)
            << SDL_GetKeyName(c.Key) << " with modifiers " << c.Modifiers;
        // The print key is never a key for the program either.
        if (c.Print) {
            EXPECT_EQ(PcKeyForKeyDown(c.Key, c.Modifiers).Count, 0);
        }
    }
}

TEST(SdlKeymap, TextBecomesCodePage437) {
    struct Case {
        const char* Utf8;
        std::string Expected;
    };
    const Case cases[] = {
        {"a", "a"},
        {"quorvant.sav", "quorvant.sav"},
        {" ~", " ~"},
        {"\xC3\xA9", "\x82"},              // é
        {"\xC3\x87\xC3\xBC", "\x80\x81"},  // Ç ü, the first two of the upper half
        {"\xC2\xA0", "\xFF"},              // no-break space, the last
        {"\xC3\x9F", "\xE1"},              // ß
        {"\xE2\x96\x91", "\xB0"},          // light shade
        {"\xE2\x82\xA7", "\x9E"},          // peseta sign
        {"\xCF\x80", "\xE3"},              // pi
        {"x\xE2\x82\xACy", "xy"},          // the euro sign has no code: dropped
        {"\xF0\x9F\x98\x80", ""},          // neither has an emoji
        {"\x7F", ""},                      // control characters are not text
        {"\x1B", ""},
        {"a\xC3", "a"},        // a truncated sequence
        {"\xC3(b", "(b"},      // a bad continuation byte
        {"\x80z", "z"},        // a stray continuation byte
        {"\xC1\xA1", ""},      // an overlong 'a'
        {"\xED\xA0\x80", ""},  // a surrogate
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextToPcCodes(c.Utf8), c.Expected) << "text " << testing::PrintToString(c.Utf8);
    }
    EXPECT_EQ(TextToPcCodes(nullptr), "");
}
