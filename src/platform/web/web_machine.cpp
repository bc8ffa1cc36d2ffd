// The machine in a web page: the visual page drawn into the page's canvas at the 4:3 shape with a
// whole-number horizontal scale, the browser's mouse and keyboard feeding the mouse driver and the
// keyboard buffer, the speaker as a square wave through Web Audio, the snapshot key encoded by the
// browser, the print key opening the page's print panel, the clock (or the page's ?seed=N) and the
// drawing folder in the browser's storage.
// The program's loops poll and wait as on the PC; every wait here gives the page back to the
// browser (Asyncify), which is when it paints and delivers input.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <vector>

#include "disk/careful_file.h"
#include "platform/adapter.h"
#include "platform/driver.h"
#include "platform/keymap.h"
#include "platform/machine.h"
#include "platform/snapshot.h"

// ---- The page's side (page.js sets up Module.quorvantis with the canvas and the links) ----
// The JavaScript in these blocks is not C++: the formatter leaves it alone.
// clang-format off

// Draws the 640 x 350 picture (RGBA) into the canvas; the page's CSS scales it.
EM_JS(void, WebShowPicture, (const uint8_t* rgba), {
    const page = Module.quorvantis;
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 350 * 4);
    page.context.putImageData(new ImageData(pixels, 640, 350), 0, 0);
    page.frameShown();
});

// Gives the page back to the browser until an input event arrives or ms milliseconds pass.
EM_ASYNC_JS(void, WebWaitForInput, (int ms), {
    await new Promise(resolve => {
        const page = Module.quorvantis;
        let timer = 0;
        const done = () => {
            clearTimeout(timer);
            page.wake = null;
            resolve();
        };
        timer = setTimeout(done, ms);
        page.wake = done;
    });
});

// An input event came: a wait in progress ends once the event's handler has returned.
EM_JS(void, WebWake, (), {
    const wake = Module.quorvantis.wake;
    if (wake) Promise.resolve().then(wake);
});

// Where a point of the browser's window lies on the screen (pixel columns and rows, outside
// 0..639 and 0..349 beside the picture); false when the point is outside the stage around it, or
// on a part of the page laid over the stage (the drawings list).
EM_JS(int, WebScreenPoint, (int clientX, int clientY, int* x, int* y), {
    const page = Module.quorvantis;
    const picture = page.canvas.getBoundingClientRect();
    const stage = page.stage.getBoundingClientRect();
    HEAP32[x >> 2] = Math.floor((clientX + 0.5 - picture.left) * 640 / picture.width);
    HEAP32[y >> 2] = Math.floor((clientY + 0.5 - picture.top) * 350 / picture.height);
    const over = document.elementFromPoint(clientX + 0.5, clientY + 0.5);
    return clientX >= stage.left && clientX < stage.right && clientY >= stage.top &&
           clientY < stage.bottom && (over === null || page.stage.contains(over));
});

// The seed the page's address gives (?seed=N), for a session that can be repeated; false when
// there is none.
EM_JS(int, WebSeedFromAddress, (uint32_t* seed), {
    const text = new URLSearchParams(location.search).get("seed");
    if (text === null || text.length == 0 || text.length > 10) return 0;
    for (const c of text) {
        if (c < "0" || c > "9") return 0;
    }
    if (Number(text) > 4294967295) return 0;
    HEAPU32[seed >> 2] = Number(text);
    return 1;
});

// The speaker: a square wave whose changes are laid on the audio clock one after the other, each
// for as long as the program's Delay between them, so even short steps of a chirp sound whole.
// The audio is started by the page on the first user gesture, as browsers require; before that
// the speaker is silent.
EM_JS(void, WebSpeakerTone, (int hertz), { Module.quorvantis.speaker.tone(hertz); });
EM_JS(void, WebSpeakerAdvance, (int ms), { Module.quorvantis.speaker.advance(ms); });

EM_JS(void, WebToggleFullscreen, (), { Module.quorvantis.toggleFullscreen(); });

// The print key (Shift+F12) in the page: the print panel, where the print is made.
EM_JS(void, WebOpenPrintPanel, (), {
    if (Module.quorvantis.openPrintPanel) Module.quorvantis.openPrintPanel();
});

// The pointer's events of the whole page to WebPointer (on), or no longer (off). A button pressed
// while another is held comes as a motion with other buttons: every report carries them.
EM_JS(void, WebListenToPointer, (int on), {
    const page = Module.quorvantis;
    if (!page.pointer) {
        const report = (kind, e) =>
            _WebPointer(kind, Math.floor(e.clientX), Math.floor(e.clientY), e.buttons);
        page.pointer = {
            pointermove: event => {
                const samples = event.getCoalescedEvents ? event.getCoalescedEvents() : [];
                for (const sample of samples.length > 0 ? samples : [event]) report(0, sample);
            },
            pointerdown: event => report(1, event),
            pointerup: event => report(1, event),
        };
    }
    for (const name of Object.keys(page.pointer)) {
        if (on) document.addEventListener(name, page.pointer[name]);
        else document.removeEventListener(name, page.pointer[name]);
    }
});

// The browser encodes an RGBA picture as PNG; the bytes are returned in memory the caller frees,
// with their count in *size (0 when the browser could not).
EM_ASYNC_JS(uint8_t*, WebEncodePng, (const uint8_t* rgba, int width, int height, int* size), {
    HEAP32[size >> 2] = 0;
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4).slice();
    canvas.getContext("2d").putImageData(new ImageData(pixels, width, height), 0, 0);
    const blob = await new Promise(resolve => canvas.toBlob(resolve, "image/png"));
    if (!blob) return 0;
    const bytes = new Uint8Array(await blob.arrayBuffer());
    const out = _malloc(bytes.length);
    if (!out) return 0;
    HEAPU8.set(bytes, out);
    HEAP32[size >> 2] = bytes.length;
    return out;
});

// A line under the picture for a few seconds, as the window's title shows it.
EM_JS(void, WebShowMessage, (const char* text), {
    Module.quorvantis.showMessage(UTF8ToString(text));
});
EM_JS(void, WebOfferSnapshot, (const char* name), {
    Module.quorvantis.offerSnapshot(UTF8ToString(name));
});

// Looks for files of the drawing folder changed since the last look: they are written to the
// browser's storage, and the newest drawing is offered for download.
EM_JS(void, WebWatchFolder, (), { Module.quorvantis.watchFolder(); });

// clang-format on

// ---- The machine ----

// How often the folder is looked at for saved files while the program waits.
static constexpr double FolderWatchMs = 500;

static bool DisplayOpen = false;

// One input event of the page, in the order the browser reported them.
struct WebEvent {
    enum class Kind { Motion, ButtonDown, ButtonUp, Keys, Snapshot };
    Kind Type = Kind::Motion;
    int X = 0, Y = 0;
    int16_t Button = 0;
    std::string Codes;  // the PC key codes of Keys
};
static std::deque<WebEvent> Events;

// The buttons down as the driver has been told (in the order of the events) and as the browser
// reports them now (which decides whether motion outside the stage belongs to a drag).
static int16_t DeviceButtons = 0;
static int16_t HeldButtons = 0;

static double LastFolderWatchMs = 0;

static uint32_t PaletteRgba[16];
static uint8_t ScreenIndices[ScreenWidth * ScreenHeight];
static uint32_t ScreenRgba[ScreenWidth * ScreenHeight];

static void Queue(WebEvent event) {
    Events.push_back(std::move(event));
    WebWake();
}

// ---- Presenting frames ----

void PlatformShowFrame() {
    if (!DisplayOpen) return;
    ComposeScreen(ScreenIndices);
    for (int i = 0; i < ScreenWidth * ScreenHeight; ++i) {
        ScreenRgba[i] = PaletteRgba[ScreenIndices[i] & 15];
    }
    WebShowPicture(reinterpret_cast<const uint8_t*>(ScreenRgba));
}

// The browser shows a frame, and delivers input, only once the page has it back: a moment's
// yield.
void PlatformGiveWay() {
    emscripten_sleep(0);
}

// ---- The snapshot key ----

// A new file with all its bytes, or nothing. The careful writer makes a new file by linking it
// into place, and the browser's file system has no links; but in the page nothing else runs
// between the exclusive create and the close below (no wait comes between them), so no file can
// appear under the name meanwhile, and a write that fails leaves nothing: the file made here is
// removed again.
static bool WriteNewFileWhole(const std::string& name, const uint8_t* bytes, size_t size,
                              std::string& reason) {
    const int fd = open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        reason = SystemReason(errno);
        return false;
    }
    size_t done = 0;
    errno = 0;
    while (done < size) {
        const ssize_t n = write(fd, bytes + done, size - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const int error = done < size ? (errno != 0 ? errno : EIO) : 0;
    if (close(fd) != 0 || error != 0) {
        reason = SystemReason(error != 0 ? error : errno);
        unlink(name.c_str());
        return false;
    }
    return true;
}

bool WriteSnapshotPicture(const std::string& name, std::string& reason) {
    std::vector<uint32_t> picture(static_cast<size_t>(SnapshotWidth) * SnapshotHeight);
    const uint8_t* page = PagePixels(VisiblePage());
    for (int y = 0; y < SnapshotHeight; ++y) {
        const uint8_t* row =
            page + static_cast<size_t>(PageRowForPictureRow(y, SnapshotHeight)) * ScreenWidth;
        uint32_t* out = picture.data() + static_cast<size_t>(y) * SnapshotWidth;
        for (int x = 0; x < SnapshotWidth; ++x)
            out[x] = PaletteRgba[row[x / SnapshotColumnScale] & 15];
    }
    int size = 0;
    uint8_t* png = WebEncodePng(reinterpret_cast<const uint8_t*>(picture.data()), SnapshotWidth,
                                SnapshotHeight, &size);
    if (png == nullptr || size <= 0) {
        std::free(png);
        reason = "the browser could not encode the picture";
        return false;
    }
    const bool ok = WriteNewFileWhole(name, png, static_cast<size_t>(size), reason);
    std::free(png);
    return ok;
}

static void SnapshotKey() {
    try {
        const SnapshotResult result = TakeSnapshot();
        WebShowMessage(SnapshotMessage(result).c_str());
        if (result.Saved) WebOfferSnapshot(result.Name.c_str());
    } catch (const std::bad_alloc&) {
        // No memory even for the message: the key does nothing.
    }
}

// ---- Input ----

static bool IsMouseEvent(const WebEvent& event) {
    return event.Type == WebEvent::Kind::Motion || event.Type == WebEvent::Kind::ButtonDown ||
           event.Type == WebEvent::Kind::ButtonUp;
}

// Handles one event; true when it was a mouse event.
static bool HandleEvent(const WebEvent& event) {
    switch (event.Type) {
        case WebEvent::Kind::Motion:
            DriverDeviceMove(event.X, event.Y);
            return true;
        case WebEvent::Kind::ButtonDown:
        case WebEvent::Kind::ButtonUp:
            DriverDeviceMove(event.X, event.Y);
            if (event.Type == WebEvent::Kind::ButtonDown) {
                DeviceButtons = static_cast<int16_t>(DeviceButtons | event.Button);
            } else {
                DeviceButtons = static_cast<int16_t>(DeviceButtons & ~event.Button);
            }
            DriverDeviceButtons(DeviceButtons);
            return true;
        case WebEvent::Kind::Keys:
            DriverKeysTyped(reinterpret_cast<const uint8_t*>(event.Codes.data()), event.Codes.size());
            return false;
        case WebEvent::Kind::Snapshot:
            SnapshotKey();
            return false;
    }
    return false;
}

static WebEvent TakeEvent() {
    WebEvent event = std::move(Events.front());
    Events.pop_front();
    return event;
}

// A report of the browser's pointer: kind 0 a motion (every sample the browser has, the ones it
// coalesced included), 1 a press or release; the position in the browser's window and the
// buttons down, whose bits are the driver's (left 1, right 2, middle 4). A button counts as
// pressed only over the stage; motion counts over the stage, or anywhere while a button pressed
// there is held, so a drag that leaves the picture keeps tracking.
extern "C" EMSCRIPTEN_KEEPALIVE void WebPointer(int kind, int clientX, int clientY, int buttons) {
    int x = 0, y = 0;
    const bool overStage = WebScreenPoint(clientX, clientY, &x, &y) != 0;
    if (kind == 0 && (overStage || HeldButtons != 0)) {
        Queue(WebEvent{WebEvent::Kind::Motion, x, y, 0, {}});
    }
    const auto down = static_cast<int16_t>(buttons & 7);
    const auto released = static_cast<int16_t>(HeldButtons & ~down);
    const auto pressed = static_cast<int16_t>(overStage ? down & ~HeldButtons : 0);
    for (const int16_t bit : {int16_t{1}, int16_t{2}, int16_t{4}}) {
        if ((released & bit) != 0) Queue(WebEvent{WebEvent::Kind::ButtonUp, x, y, bit, {}});
        if ((pressed & bit) != 0) Queue(WebEvent{WebEvent::Kind::ButtonDown, x, y, bit, {}});
    }
    HeldButtons = static_cast<int16_t>((HeldButtons & ~released) | pressed);
}

// The browser's names of the keys (KeyboardEvent.code) as the machine keys of the key map.
struct DomKey {
    const char* Code;
    MachineKey Key;
};
static constexpr DomKey DomKeys[] = {
    {"Enter", MachineKey::Enter},
    {"NumpadEnter", MachineKey::KeypadEnter},
    {"Escape", MachineKey::Escape},
    {"Backspace", MachineKey::Backspace},
    {"Tab", MachineKey::Tab},
    {"Home", MachineKey::Home},
    {"ArrowUp", MachineKey::Up},
    {"PageUp", MachineKey::PageUp},
    {"ArrowLeft", MachineKey::Left},
    {"ArrowRight", MachineKey::Right},
    {"End", MachineKey::End},
    {"ArrowDown", MachineKey::Down},
    {"PageDown", MachineKey::PageDown},
    {"Insert", MachineKey::Insert},
    {"Delete", MachineKey::Delete},
    {"F1", MachineKey::F1},
    {"F2", MachineKey::F2},
    {"F3", MachineKey::F3},
    {"F4", MachineKey::F4},
    {"F5", MachineKey::F5},
    {"F6", MachineKey::F6},
    {"F7", MachineKey::F7},
    {"F8", MachineKey::F8},
    {"F9", MachineKey::F9},
    {"F10", MachineKey::F10},
    {"F11", MachineKey::F11},
    {"F12", MachineKey::F12},
    {"PrintScreen", MachineKey::PrintScreen},
    {"Numpad0", MachineKey::Keypad0},
    {"Numpad1", MachineKey::Keypad1},
    {"Numpad2", MachineKey::Keypad2},
    {"Numpad3", MachineKey::Keypad3},
    {"Numpad4", MachineKey::Keypad4},
    {"Numpad5", MachineKey::Keypad5},
    {"Numpad6", MachineKey::Keypad6},
    {"Numpad7", MachineKey::Keypad7},
    {"Numpad8", MachineKey::Keypad8},
    {"Numpad9", MachineKey::Keypad9},
    {"NumpadDecimal", MachineKey::KeypadPeriod},
};

static MachineKey MachineKeyForDom(const char* code) {
    for (const DomKey& key : DomKeys) {
        if (std::strcmp(key.Code, code) == 0) return key.Key;
    }
    return MachineKey::Other;
}

// Whether the browser's key value is one typed character (named keys such as "Enter" or
// "ArrowLeft" are longer words).
static bool IsOneCharacter(const char* utf8) {
    const auto first = static_cast<unsigned char>(utf8[0]);
    if (first == 0) return false;
    const size_t length = first < 0x80             ? 1
                          : (first & 0xE0) == 0xC0 ? 2
                          : (first & 0xF0) == 0xE0 ? 3
                                                   : 4;
    return std::strlen(utf8) == length;
}

static bool IsBrowserDialogKey(const char* code) {
    return std::strcmp(code, "KeyS") == 0 || std::strcmp(code, "KeyO") == 0 ||
           std::strcmp(code, "KeyP") == 0;
}

// Key presses: the keys without text give their PC codes, typed characters their code page 437
// code; the page's own use of a key the program takes (Tab, Backspace, F1) is held back.
static EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void*) {
    const MachineKey key = MachineKeyForDom(e->code);
    const bool alt = e->altKey != 0;
    // The browser's key value is the typed character of a key that types one; so with Num Lock
    // on, the keypad's keys are digits and the value says so.
    const bool typesCharacter = IsOneCharacter(e->key);
    if (IsFullscreenToggleKey(key, alt)) {
        if (e->repeat == 0) WebToggleFullscreen();
        return EM_TRUE;
    }
    if (IsPrintMachineKey(key, e->shiftKey != 0)) {
        if (e->repeat == 0) WebOpenPrintPanel();
        return EM_TRUE;
    }
    if (IsSnapshotMachineKey(key)) {
        if (e->repeat == 0) Queue(WebEvent{WebEvent::Kind::Snapshot, 0, 0, 0, {}});
        return EM_TRUE;
    }
    // Ctrl+S, Ctrl+O and Ctrl+P (Cmd on a Mac) would open the browser's own dialogs for saving,
    // opening and printing the page over the program: while the program has the keyboard they
    // are its keys, and give it what they give it in the window, no code (a key with Ctrl types
    // no text).
    if ((e->ctrlKey != 0 || e->metaKey != 0) && !alt && IsBrowserDialogKey(e->code)) {
        return EM_TRUE;
    }
    const PcKey codes = PcKeyForMachineKey(key, alt, typesCharacter);
    WebEvent event;
    event.Type = WebEvent::Kind::Keys;
    if (codes.Count > 0) {
        event.Codes.assign(reinterpret_cast<const char*>(codes.Codes), codes.Count);
    } else if (typesCharacter && e->ctrlKey == 0 && e->metaKey == 0) {
        event.Codes = TextToPcCodes(e->key);
    }
    // Keys the program has no code for keep what the browser does with them.
    if (event.Codes.empty()) return EM_FALSE;
    Queue(std::move(event));
    return EM_TRUE;
}

// ---- The pump's hooks ----

bool PlatformInputOpen() {
    return DisplayOpen;
}

// The page's events are queued by their handlers as the browser delivers them, during waits.
void PlatformGatherInput() {}

// The first Keys event in the queue, behind mouse events that no read has taken yet.
static std::deque<WebEvent>::iterator FirstKeys() {
    return std::find_if(Events.begin(), Events.end(),
                        [](const WebEvent& event) { return event.Type == WebEvent::Kind::Keys; });
}

MachineInput PlatformTakeInput(InputChoice choice) {
    if (Events.empty()) return MachineInput::None;
    switch (choice) {
        case InputChoice::Next:
            break;
        case InputChoice::NextUnlessMouse:
            if (IsMouseEvent(Events.front())) return MachineInput::None;
            break;
        case InputChoice::FirstKey: {
            const auto keys = FirstKeys();
            if (keys == Events.end()) return MachineInput::None;
            const WebEvent event = std::move(*keys);
            Events.erase(keys);
            return HandleEvent(event) ? MachineInput::Mouse : MachineInput::Other;
        }
    }
    return HandleEvent(TakeEvent()) ? MachineInput::Mouse : MachineInput::Other;
}

// Gives the page back to the browser until the next event or the time is up (the folder is looked
// at now and then meanwhile).
MachineInput PlatformWaitForInput(int milliseconds) {
    const double now = emscripten_get_now();
    if (now - LastFolderWatchMs >= FolderWatchMs) {
        WebWatchFolder();
        LastFolderWatchMs = now;
    }
    WebWaitForInput(milliseconds);
    return PlatformTakeInput(InputChoice::Next);
}

// The driver's arrow is drawn in the picture; it shows at its new place with the next frame (the
// browser's own pointer cannot be moved by a page).
void PlatformPointerMoved() {}

// ---- Speaker and delay ----

static uint16_t ToneHertz = 0;

void PlatformSound(uint16_t hertz) {
    if (hertz == ToneHertz) return;
    ToneHertz = hertz;
    WebSpeakerTone(hertz);
}

void PlatformNoSound() {
    if (ToneHertz == 0) return;
    ToneHertz = 0;
    WebSpeakerTone(0);
}

void PlatformDelay(uint16_t milliseconds) {
    WebSpeakerAdvance(milliseconds);
    PresentFrameIfDue();
    const double end = emscripten_get_now() + milliseconds;
    for (;;) {
        const double left = end - emscripten_get_now();
        if (left <= 0) break;
        emscripten_sleep(static_cast<unsigned>(left + 0.5));
    }
}

// ---- Display ----

bool PlatformOpenDisplay() {
    if (DisplayOpen) return true;
    for (int i = 0; i < 16; ++i) {
        // RGBA bytes in memory order on a little-endian machine.
        PaletteRgba[i] = 0xFF000000u | (static_cast<uint32_t>(EgaPalette[i][2]) << 16) |
                         (static_cast<uint32_t>(EgaPalette[i][1]) << 8) | EgaPalette[i][0];
    }
    WebListenToPointer(1);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKeyDown);
    DeviceButtons = HeldButtons = 0;
    CloseRequested = false;
    ForgetShownFrame();
    DisplayOpen = true;
    return true;
}

void PlatformCloseDisplay() {
    if (!DisplayOpen) return;
    PlatformNoSound();
    WebListenToPointer(0);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    Events.clear();
    DisplayOpen = false;
    WebWatchFolder();
}

bool PlatformMouseInstalled() {
    // A page with a display always has a pointing device.
    return DisplayOpen;
}

// ---- Clock ----

uint32_t PlatformTimeOfDay() {
    uint32_t seed = 0;
    if (WebSeedFromAddress(&seed) != 0) return seed;
    return LocalTimeOfDay();
}
