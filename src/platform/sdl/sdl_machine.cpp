// The real machine: the visual page in an SDL window at the 4:3 shape of the monitors of the time,
// the desktop's mouse and keyboard feeding the mouse driver and the keyboard buffer, the speaker
// as a square wave through SDL audio, the snapshot key, the clock and the text console.
#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>
#include <alsa/error.h>
#include <wayland-client-core.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/adapter.h"
#include "platform/driver.h"
#include "platform/machine.h"
#include "platform/print_key.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/window_manager.h"
#include "platform/snapshot.h"

// Window size at start: the screen at horizontal scale 2.
static constexpr int DefaultWindowWidth = 1280;
static constexpr int DefaultWindowHeight = 960;
// The picture is 640k x 480k window pixels for a whole number k.
static constexpr int PictureUnitWidth = 640;
static constexpr int PictureUnitHeight = 480;

// The speaker: sample rate asked for, loudness of the square wave, and how far ahead of the clock
// a tone that stays on while the program polls is kept queued.
static constexpr int SpeakerRate = 44100;
static constexpr int16_t SpeakerAmplitude = 6000;
static constexpr int ToneAheadMs = 40;
// How long the speaker stays silent before its device is closed until the next tone.
static constexpr int SpeakerRestMs = 1000;

static SDL_Window* Window = nullptr;
static SDL_Renderer* Renderer = nullptr;
static SDL_Texture* Texture = nullptr;

// The window's title, and how long the answer to the snapshot key stays in it.
static constexpr const char* WindowTitle = "Quorvantis";
static constexpr uint32_t TitleMessageMs = 3000;
static bool TitleShowsMessage = false;
static uint32_t TitleMessageTicks = 0;

// The window's size and place before it went full screen, to be asked for again when it comes
// back, and whether the machine itself made it cover the display.
static int WindowedWidth = 0, WindowedHeight = 0, WindowedX = 0, WindowedY = 0;
static bool CoveringDisplay = false;

static SDL_AudioDeviceID Speaker = 0;
static int SpeakerSampleRate = 0;
static uint16_t ToneHertz = 0;  // 0: silent
static double TonePhase = 0.0;  // position in the current period, 0..1
// The moment of the program's clock up to which the current tone is in the audio queue. Tones
// are queued one after the other for exactly as long as they sound, and the queue is never
// cleared, so even a 4 ms step of the error chirp reaches the device whole.
static std::chrono::steady_clock::time_point ToneQueuedUntil;

// Positions the system pointer was warped to whose motion report may still be on its way. Such a
// report can arrive after motion the user made since, and would then put the pointer back on a
// stale spot; it is recognised by its position and dropped.
struct PendingWarp {
    int X = 0, Y = 0;
    uint32_t Ticks = 0;
};
static constexpr int MaxPendingWarps = 8;
static constexpr uint32_t WarpReportMs = 250;
static PendingWarp PendingWarps[MaxPendingWarps];
static int PendingWarpCount = 0;

// The last wait for an event found nothing: the system was asked a moment ago, and the next look
// at the input need not ask it again first.
static bool SystemJustAsked = false;
static int16_t DeviceButtons = 0;  // the buttons the system reports down, as a driver mask
static bool MouseCaptured = false;

static uint32_t PaletteRgb[16];
static uint8_t ScreenIndices[ScreenWidth * ScreenHeight];
static uint32_t ScreenRgb[ScreenWidth * ScreenHeight];

// ---- Picture geometry ----

// Where the picture lies in an area of width x height pixels: the largest whole horizontal scale
// k (at least 1) for which 640k x 480k fits, centred, black around.
static SDL_Rect PictureRect(int width, int height) {
    const int k = std::max(1, std::min(width / PictureUnitWidth, height / PictureUnitHeight));
    SDL_Rect rect;
    rect.w = PictureUnitWidth * k;
    rect.h = PictureUnitHeight * k;
    rect.x = (width - rect.w) / 2;
    rect.y = (height - rect.h) / 2;
    return rect;
}

// The picture in window coordinates (those of mouse events), which may differ from the
// renderer's pixels on a high-density display.
static SDL_Rect PictureRectInWindow() {
    int windowW = 0, windowH = 0, outputW = 0, outputH = 0;
    SDL_GetWindowSize(Window, &windowW, &windowH);
    if (SDL_GetRendererOutputSize(Renderer, &outputW, &outputH) != 0 || outputW <= 0 ||
        outputH <= 0) {
        return PictureRect(windowW, windowH);
    }
    const SDL_Rect pixels = PictureRect(outputW, outputH);
    SDL_Rect rect;
    rect.x = static_cast<int>(static_cast<int64_t>(pixels.x) * windowW / outputW);
    rect.y = static_cast<int>(static_cast<int64_t>(pixels.y) * windowH / outputH);
    rect.w = std::max(1, static_cast<int>(static_cast<int64_t>(pixels.w) * windowW / outputW));
    rect.h = std::max(1, static_cast<int>(static_cast<int64_t>(pixels.h) * windowH / outputH));
    return rect;
}

static int FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return static_cast<int>(q);
}

// The screen pixel under the middle of a window pixel (outside the picture it lies outside
// 0..639, 0..349).
static void WindowToScreen(int windowX, int windowY, int& x, int& y) {
    const SDL_Rect rect = PictureRectInWindow();
    x = FloorDiv((2 * static_cast<int64_t>(windowX - rect.x) + 1) * ScreenWidth, 2 * rect.w);
    y = FloorDiv((2 * static_cast<int64_t>(windowY - rect.y) + 1) * ScreenHeight, 2 * rect.h);
}

// The window pixel whose middle is nearest the middle of a screen pixel; it maps back to that
// screen pixel.
static void ScreenToWindow(int x, int y, int& windowX, int& windowY) {
    const SDL_Rect rect = PictureRectInWindow();
    windowX =
        rect.x + static_cast<int>((static_cast<int64_t>(2 * x + 1) * rect.w) / (2 * ScreenWidth));
    windowY =
        rect.y + static_cast<int>((static_cast<int64_t>(2 * y + 1) * rect.h) / (2 * ScreenHeight));
}

// ---- Presenting frames ----

void PlatformShowFrame() {
    if (Window == nullptr) return;
    ComposeScreen(ScreenIndices);
    for (int i = 0; i < ScreenWidth * ScreenHeight; ++i) {
        ScreenRgb[i] = PaletteRgb[ScreenIndices[i] & 15];
    }
    SDL_UpdateTexture(Texture, nullptr, ScreenRgb,
                      ScreenWidth * static_cast<int>(sizeof(uint32_t)));
    int outputW = 0, outputH = 0;
    SDL_GetRendererOutputSize(Renderer, &outputW, &outputH);
    const SDL_Rect target = PictureRect(outputW, outputH);
    SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
    SDL_RenderClear(Renderer);
    SDL_RenderCopy(Renderer, Texture, nullptr, &target);
    SDL_RenderPresent(Renderer);
}

// The window shows a presented frame at once: nothing to let through.
void PlatformGiveWay() {}

// ---- The title ----

static void ShowInTitle(const std::string& message) {
    SDL_SetWindowTitle(Window, (std::string(WindowTitle) + ": " + message).c_str());
    TitleShowsMessage = true;
    TitleMessageTicks = SDL_GetTicks();
}

// A message in the title goes after a few seconds; the screen itself is never written on.
static void RestoreTitleWhenDue() {
    if (!TitleShowsMessage || Window == nullptr) return;
    if (SDL_GetTicks() - TitleMessageTicks < TitleMessageMs) return;
    SDL_SetWindowTitle(Window, WindowTitle);
    TitleShowsMessage = false;
}

// ---- The speaker ----

// Queues the current tone from where it stands in the queue up to the given moment.
static void QueueToneUntil(std::chrono::steady_clock::time_point until) {
    if (Speaker == 0 || ToneHertz == 0) return;
    const auto now = std::chrono::steady_clock::now();
    // Time in which the program neither sounded nor waited (between two steps) is not played.
    if (ToneQueuedUntil < now - std::chrono::milliseconds(ToneAheadMs)) ToneQueuedUntil = now;
    if (until <= ToneQueuedUntil) return;
    const double seconds = std::chrono::duration<double>(until - ToneQueuedUntil).count();
    const auto count = static_cast<size_t>(seconds * SpeakerSampleRate + 0.5);
    std::vector<int16_t> samples(count);
    const double step = static_cast<double>(ToneHertz) / SpeakerSampleRate;
    for (int16_t& sample : samples) {
        sample = TonePhase < 0.5 ? SpeakerAmplitude : static_cast<int16_t>(-SpeakerAmplitude);
        TonePhase += step;
        TonePhase -= static_cast<int>(TonePhase);
    }
    SDL_QueueAudio(Speaker, samples.data(),
                   static_cast<uint32_t>(samples.size() * sizeof(int16_t)));
    ToneQueuedUntil = until;
}

// Keeps a tone that stays on while the program polls queued a little ahead of the clock.
static void KeepToneGoing() {
    QueueToneUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(ToneAheadMs));
}

// The sound system is looked for once the first frame is on the screen (or at the first tone, if
// that comes sooner): finding it can take a tenth of a second, which the start-up need not wait
// for. It then stays ready for the rest of the session, but its device is open only while the
// speaker is in use: an open device, even paused, wakes the process every few milliseconds for
// samples when it has none to play, which at rest costs more than everything else the program
// does. Closed once the speaker has been silent for SpeakerRestMs with its queue played out, it
// is opened again for the next tone before the tone's samples are queued, so the tone loses
// nothing.
static bool SpeakerTried = false;
static bool SoundReady = false;  // the sound system is initialised and a device could be opened
static bool SilenceNoted = false;
static std::chrono::steady_clock::time_point SilentSince;

static bool OpenSpeakerDevice() {
    SDL_AudioSpec wanted{};
    wanted.freq = SpeakerRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 256;  // a short device buffer, so that 4 ms tone steps stay audible
    SDL_AudioSpec obtained{};
    Speaker = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (Speaker == 0) return false;
    SpeakerSampleRate = SpeakerRate;  // SDL converts our format to the device's
    SilenceNoted = false;
    SDL_PauseAudioDevice(Speaker, 0);
    return true;
}

static void OpenSpeaker() {
    if (SpeakerTried) return;
    SpeakerTried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;  // no sound on this machine: stay silent
    if (!OpenSpeakerDevice()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SoundReady = true;
}

// A tone is to sound: the device is opened again if it was closed at rest. A device that can no
// longer be opened leaves the speaker silent for the rest of the session.
static void WakeSpeaker() {
    if (!SoundReady || Speaker != 0) return;
    if (OpenSpeakerDevice()) return;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SoundReady = false;
}

// Closes the device once the speaker has been silent for SpeakerRestMs and all it was given has
// been played: nothing that sounds is cut short.
static void RestSpeakerWhenSilent() {
    if (Speaker == 0) return;
    if (ToneHertz != 0 || SDL_GetQueuedAudioSize(Speaker) != 0) {
        SilenceNoted = false;
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!SilenceNoted) {
        SilenceNoted = true;
        SilentSince = now;
        return;
    }
    if (now - SilentSince < std::chrono::milliseconds(SpeakerRestMs)) return;
    SDL_CloseAudioDevice(Speaker);
    Speaker = 0;
}

static void CloseSpeaker() {
    SpeakerTried = false;
    if (Speaker != 0) SDL_CloseAudioDevice(Speaker);
    if (SoundReady) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    Speaker = 0;
    SoundReady = false;
}

void PlatformSound(uint16_t hertz) {
    if (Window != nullptr) OpenSpeaker();
    if (hertz != 0) WakeSpeaker();
    if (hertz == ToneHertz) return;
    ToneHertz = hertz;
    ToneQueuedUntil = std::chrono::steady_clock::now();
}

void PlatformNoSound() {
    ToneHertz = 0;
}

void PlatformDelay(uint16_t milliseconds) {
    // A tone sounds for exactly the delay: its samples are queued before the wait.
    const auto now = std::chrono::steady_clock::now();
    const auto end = now + std::chrono::milliseconds(milliseconds);
    if (ToneHertz != 0) {
        if (ToneQueuedUntil < now) ToneQueuedUntil = now;
        QueueToneUntil(ToneQueuedUntil + std::chrono::milliseconds(milliseconds));
    }
    PresentFrameIfDue();
    RestoreTitleWhenDue();
    std::this_thread::sleep_until(end);
}

// ---- Input ----

static int16_t ButtonBit(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 1;
        case SDL_BUTTON_RIGHT:
            return 2;
        case SDL_BUTTON_MIDDLE:
            return 4;
        default:
            return 0;
    }
}

// A motion or a change of the left, right or middle button: what a read of the mouse delivers.
static bool IsMouseEvent(const SDL_Event& event) {
    if (event.type == SDL_MOUSEMOTION) return true;
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        return ButtonBit(event.button.button) != 0;
    }
    return false;
}

// Puts the system pointer on the driver's position, when the pointer is ours to move (over the
// window or held by a drag).
static void WarpToDriverPointer() {
    if (Window == nullptr) return;
    if (!MouseCaptured && SDL_GetMouseFocus() != Window) return;
    int windowX = 0, windowY = 0;
    ScreenToWindow(MouseDriver.X, MouseDriver.Y, windowX, windowY);
    if (PendingWarpCount == MaxPendingWarps) {
        std::copy(PendingWarps + 1, PendingWarps + MaxPendingWarps, PendingWarps);
        --PendingWarpCount;
    }
    PendingWarps[PendingWarpCount++] = PendingWarp{windowX, windowY, SDL_GetTicks()};
    SDL_WarpMouseInWindow(Window, windowX, windowY);
}

// True when a motion report is the echo of one of our own warps (that one and every earlier warp
// are then settled); warps whose echo did not come within WarpReportMs are forgotten.
static bool IsWarpEcho(int windowX, int windowY) {
    const uint32_t now = SDL_GetTicks();
    int kept = 0;
    for (int i = 0; i < PendingWarpCount; ++i) {
        if (now - PendingWarps[i].Ticks <= WarpReportMs) PendingWarps[kept++] = PendingWarps[i];
    }
    PendingWarpCount = kept;
    for (int i = 0; i < PendingWarpCount; ++i) {
        if (PendingWarps[i].X == windowX && PendingWarps[i].Y == windowY) {
            std::copy(PendingWarps + i + 1, PendingWarps + PendingWarpCount, PendingWarps);
            PendingWarpCount -= i + 1;
            return true;
        }
    }
    return false;
}

// The system reported the pointer at a window position. The driver clamps it into its range; when
// that range (not just the screen's edge) held it back, the system pointer is put where the
// driver's is, so that confinement shows and further motion goes on from there.
static void DeviceMotion(int windowX, int windowY) {
    int x = 0, y = 0;
    WindowToScreen(windowX, windowY, x, y);
    DriverDeviceMove(x, y);
    const int onScreenX = std::clamp(x, 0, ScreenWidth - 1);
    const int onScreenY = std::clamp(y, 0, ScreenHeight - 1);
    if (MouseDriver.X != onScreenX || MouseDriver.Y != onScreenY) WarpToDriverPointer();
}

static void DeviceButton(const SDL_MouseButtonEvent& event) {
    const int16_t bit = ButtonBit(event.button);
    DeviceMotion(event.x, event.y);
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        DeviceButtons = static_cast<int16_t>(DeviceButtons | bit);
    } else {
        DeviceButtons = static_cast<int16_t>(DeviceButtons & ~bit);
    }
    DriverDeviceButtons(DeviceButtons);
    // A drag that leaves the window keeps reporting positions until the last button is up.
    const bool capture = DeviceButtons != 0;
    if (capture != MouseCaptured) {
        SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
        MouseCaptured = capture;
    }
}

// Alt+Enter. Full screen is the window manager's to carry out; where none would (a bare X
// server), the machine itself puts the window over the whole display, and back.
static void ToggleFullscreen() {
    const uint32_t flags = SDL_GetWindowFlags(Window);
    if (CoveringDisplay) {
        SDL_SetWindowSize(Window, WindowedWidth, WindowedHeight);
        SDL_SetWindowPosition(Window, WindowedX, WindowedY);
        CoveringDisplay = false;
    } else if ((flags & SDL_WINDOW_FULLSCREEN) != 0) {
        SDL_SetWindowFullscreen(Window, 0);
        // A manager that ignored the request leaves SDL taking the window for as large as the
        // display, and the picture would be drawn shifted and cropped until the next resize.
        // Asking for the size it had makes SDL and the window agree again; where the manager
        // did its part the window is back at that size anyway.
        if (WindowedWidth > 0 && WindowedHeight > 0)
            SDL_SetWindowSize(Window, WindowedWidth, WindowedHeight);
    } else {
        // A maximized window is the window manager's to size when it comes back.
        WindowedWidth = WindowedHeight = 0;
        if ((flags & SDL_WINDOW_MAXIMIZED) == 0) {
            SDL_GetWindowSize(Window, &WindowedWidth, &WindowedHeight);
            SDL_GetWindowPosition(Window, &WindowedX, &WindowedY);
        }
        SDL_Rect display{};
        if (WindowManagerFillsScreen(Window) || WindowedWidth <= 0 ||
            SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(Window), &display) != 0) {
            SDL_SetWindowFullscreen(Window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            SDL_SetWindowPosition(Window, display.x, display.y);
            SDL_SetWindowSize(Window, display.w, display.h);
            SDL_RaiseWindow(Window);
            CoveringDisplay = true;
        }
    }
    ForgetShownFrame();
}

// What the snapshot and print keys did, in the title for a few seconds and on the console (which
// a fullscreen window or a display without a window manager leaves as the only place to see it).
static void TellKeyAnswer(const std::string& message) {
    ShowInTitle(message);
    PlatformConsoleLine("quorvantis: " + message, ConsoleStream::Error);
}

// The machine's snapshot key: the picture is written by the shared part, the answer shown in the
// title and on the console. A failure costs nothing but the message.
static void SnapshotKey() {
    try {
        TellKeyAnswer(SnapshotMessage(TakeSnapshot()));
    } catch (const std::bad_alloc&) {
        // No memory even for the message: the key does nothing.
    }
}

// ---- The print key ----

// The prints asked for and not yet made, made in turn on a thread of their own so that the
// window keeps its frames meanwhile, and what each came to, for this thread to tell. The prints
// waiting are made before the window closes (FinishPrints), on Quit and on TERM, INT or HUP alike,
// since closing graphics closes the window. The thread is let go of (detached): a process killed
// while a print is being made abandons it, the careful writer leaving nothing of it; the queue
// itself is never freed, so it outlives that thread in any case.
struct PrintQueue {
    std::mutex Lock;
    std::condition_variable Idle;
    std::deque<PrintWork> Waiting;
    std::deque<PrintAnswer> Answers;
    bool Running = false;
};
static PrintQueue& Prints = *new PrintQueue;
// The most prints waiting: each holds a copy of the canvas until it is made.
constexpr size_t MaxWaitingPrints = 8;
// The event that wakes this thread's wait for input when a print is made.
static uint32_t PrintMadeEvent = static_cast<uint32_t>(-1);

static PrintAnswer MakePrint(const PrintWork& work) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return {false, "could not print: out of memory"};
    }
}

static void RunPrints() {
    for (;;) {
        PrintWork work;
        {
            std::lock_guard<std::mutex> held(Prints.Lock);
            if (Prints.Waiting.empty()) {
                Prints.Running = false;
                Prints.Idle.notify_all();
                return;
            }
            work = std::move(Prints.Waiting.front());
            Prints.Waiting.pop_front();
        }
        PrintAnswer answer = MakePrint(work);
        {
            std::lock_guard<std::mutex> held(Prints.Lock);
            Prints.Answers.push_back(std::move(answer));
        }
        if (PrintMadeEvent != static_cast<uint32_t>(-1)) {
            SDL_Event made{};
            made.type = PrintMadeEvent;
            SDL_PushEvent(&made);
        }
    }
}

// Tells what the prints made since the last look came to.
static void TellPrintAnswers() {
    std::deque<PrintAnswer> answers;
    {
        std::lock_guard<std::mutex> held(Prints.Lock);
        if (Prints.Answers.empty()) return;
        answers.swap(Prints.Answers);
    }
    for (const PrintAnswer& answer : answers) TellKeyAnswer(answer.Message);
}

// The machine's print key: what the print needs of the screen and the clock is taken now, the
// print made on the print thread and its answer told when it is done.
static void PrintKey() {
    try {
        PrintWork work = BeginPrint();
        if (!work) return;
        std::unique_lock<std::mutex> held(Prints.Lock);
        if (Prints.Waiting.size() >= MaxWaitingPrints) {
            held.unlock();
            TellKeyAnswer("could not print: the prints asked for before are still being made");
            return;
        }
        Prints.Waiting.push_back(std::move(work));
        if (Prints.Running) return;
        Prints.Running = true;
        try {
            std::thread(RunPrints).detach();
        } catch (const std::system_error&) {
            // No thread to be had: the print is made here, the window waiting for it.
            work = std::move(Prints.Waiting.back());
            Prints.Waiting.pop_back();
            Prints.Running = false;
            held.unlock();
            TellKeyAnswer(MakePrint(work).Message);
        }
    } catch (const std::bad_alloc&) {
        // No memory even for the message: the key does nothing.
    }
}

// Waits for the prints asked for to be made and tells them, before the window goes.
static void FinishPrints() {
    {
        std::unique_lock<std::mutex> held(Prints.Lock);
        Prints.Idle.wait(held, [] { return !Prints.Running; });
    }
    TellPrintAnswers();
}

// Handles one event; true when it was a mouse event (see IsMouseEvent).
static bool HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            CloseRequested = true;
            return false;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    ForgetShownFrame();
                    break;
                default:
                    break;
            }
            return false;
        case SDL_KEYDOWN: {
            const SDL_Keycode key = event.key.keysym.sym;
            const uint16_t modifiers = event.key.keysym.mod;
            if (IsFullscreenToggle(key, modifiers)) {
                if (event.key.repeat == 0) ToggleFullscreen();
                return false;
            }
            if (IsPrintKey(key, modifiers)) {
                if (event.key.repeat == 0) PrintKey();
                return false;
            }
            if (IsSnapshotKey(key)) {
                if (event.key.repeat == 0) SnapshotKey();
                return false;
            }
            const PcKey codes = PcKeyForKeyDown(key, modifiers);
            DriverKeysTyped(codes.Codes, static_cast<size_t>(codes.Count));
            return false;
        }
        case SDL_TEXTINPUT:
        {
            const std::string codes = TextToPcCodes(event.text.text);
            DriverKeysTyped(reinterpret_cast<const uint8_t*>(codes.data()), codes.size());
            return false;
        }
        case SDL_MOUSEMOTION:
            if (IsWarpEcho(event.motion.x, event.motion.y)) return false;
            DeviceMotion(event.motion.x, event.motion.y);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (ButtonBit(event.button.button) == 0) return false;
            DeviceButton(event.button);
            return true;
        default:
            if (event.type == PrintMadeEvent) TellPrintAnswers();
            return false;
    }
}

// ---- The pump's hooks ----

bool PlatformInputOpen() {
    return Window != nullptr;
}

void PlatformGatherInput() {
    KeepToneGoing();
    RestoreTitleWhenDue();
    TellPrintAnswers();
    if (!SystemJustAsked) SDL_PumpEvents();
    SystemJustAsked = false;
}

static MachineInput Handled(const SDL_Event& event) {
    return HandleEvent(event) ? MachineInput::Mouse : MachineInput::Other;
}

MachineInput PlatformTakeInput(InputChoice choice) {
    SDL_Event event;
    switch (choice) {
        case InputChoice::Next:
            break;
        case InputChoice::NextUnlessMouse:
            if (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1 ||
                IsMouseEvent(event)) {
                return MachineInput::None;
            }
            break;
        case InputChoice::FirstKey:
            if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_TEXTINPUT) != 1) {
                return MachineInput::None;
            }
            return Handled(event);
    }
    if (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) {
        return MachineInput::None;
    }
    return Handled(event);
}

MachineInput PlatformWaitForInput(int milliseconds) {
    // The first frame is on the screen by now: the speaker may be looked for.
    OpenSpeaker();
    // Closing the device waits for SDL's audio thread to end (10 to 35 ms), so it is done only
    // here, when the program has nothing else to do.
    RestSpeakerWhenSilent();
    SDL_Event event;
    const bool arrived = SDL_WaitEventTimeout(&event, milliseconds) != 0;
    SystemJustAsked = !arrived;
    return arrived ? Handled(event) : MachineInput::None;
}

void PlatformPointerMoved() {
    WarpToDriverPointer();
}

// ---- The libraries' own messages ----

// SDL, the sound library and the Wayland client library write their complaints to standard error
// (eight lines when there is no sound card, one when there is no Wayland display): on the console
// only the program's own lines should appear, and the machine runs silent without sound anyway.
static void DropSdlMessage(void*, int, SDL_LogPriority, const char*) {}
static void DropSoundMessage(const char*, int, const char*, int, const char*, ...) {}
static void DropWaylandMessage(const char*, va_list) {}

static void QuietLibraries() {
    static bool quiet = false;
    if (quiet) return;
    quiet = true;
    SDL_LogSetOutputFunction(DropSdlMessage, nullptr);
    // SDL loads these libraries itself when it tries their drivers; being linked here, they are
    // the same libraries and take these handlers.
    snd_lib_error_set_handler(DropSoundMessage);
    wl_log_set_handler_client(DropWaylandMessage);
}

// ---- Display ----

static void DestroyWindow() {
    if (MouseCaptured) SDL_CaptureMouse(SDL_FALSE);
    MouseCaptured = false;
    if (Texture != nullptr) SDL_DestroyTexture(Texture);
    if (Renderer != nullptr) SDL_DestroyRenderer(Renderer);
    if (Window != nullptr) SDL_DestroyWindow(Window);
    Texture = nullptr;
    Renderer = nullptr;
    Window = nullptr;
}

// ---- The renderer ----

// Which renderer the user asked for in QUORVANTIS_RENDERER.
enum class RendererWish { ByDriver, Accelerated, Software };

static RendererWish RendererAsked() {
    const char* value = std::getenv("QUORVANTIS_RENDERER");
    if (value == nullptr || *value == '\0') return RendererWish::ByDriver;
    if (SDL_strcasecmp(value, "gl") == 0) return RendererWish::Accelerated;
    if (SDL_strcasecmp(value, "software") == 0) return RendererWish::Software;
    std::fprintf(stderr,
                 "QUORVANTIS_RENDERER is '%s', not gl or software: the renderer is chosen by the "
                 "graphics driver\n",
                 value);
    return RendererWish::ByDriver;
}

// True when the renderer draws through OpenGL and that OpenGL is a rasterizer running on the
// processor (Mesa's llvmpipe, softpipe or swrast, and the like): there every frame costs the
// processor more than SDL's own software renderer does. The renderer's context is current on
// this thread once it is made, so the driver's name can be asked for.
static bool OpenGlOnProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
        SDL_strncasecmp(info.name, "opengl", 6) != 0 || SDL_GL_GetCurrentContext() == nullptr) {
        return false;
    }
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) return false;
    const auto* name = reinterpret_cast<const char*>(getString(GL_RENDERER));
    if (name == nullptr) return false;
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* rasterizer : {"llvmpipe", "softpipe", "swrast", "software", "gdi generic"}) {
        if (lower.find(rasterizer) != std::string::npos) return true;
    }
    return false;
}

// An environment variable's value as a message shows it.
static std::string Shown(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::string(name) + " unset";
    return std::string(name) + "=" + value;
}

static bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

static void TellNoDisplayNamed() {
    std::fputs("quorvantis: no display: neither DISPLAY nor WAYLAND_DISPLAY is set\n", stderr);
}

// Why the display could not be opened, with SDL's reason: one line on standard error, ahead of
// the program's own message.
static void TellDisplayFailure(const char* what) {
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) {
        TellNoDisplayNamed();
        return;
    }
    const char* error = SDL_GetError();
    std::fprintf(stderr, "quorvantis: %s: %s (%s, %s)\n", what,
                 error != nullptr && *error != '\0' ? error : "SDL gives no reason",
                 Shown("DISPLAY").c_str(), Shown("WAYLAND_DISPLAY").c_str());
}

// The video system, on a display that shows something: with no real display SDL falls back to
// drivers that show nothing, and that is no display.
static bool StartVideo() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        TellDisplayFailure("no display");
        return false;
    }
    const char* current = SDL_GetCurrentVideoDriver();
    if (current != nullptr && SDL_strcasecmp(current, "offscreen") != 0 &&
        SDL_strcasecmp(current, "dummy") != 0) {
        return true;
    }
    // SDL names no reason of its own here: what it was given is the reason.
    const std::string driver = current != nullptr ? current : "none";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (IsSet("SDL_VIDEODRIVER")) {
        std::fprintf(stderr, "quorvantis: no display: %s, a video driver that shows nothing\n",
                     Shown("SDL_VIDEODRIVER").c_str());
    } else if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) {
        TellNoDisplayNamed();
    } else {
        std::fprintf(stderr, "quorvantis: no display: none could be opened (%s, %s)\n",
                     Shown("DISPLAY").c_str(), Shown("WAYLAND_DISPLAY").c_str());
    }
    return false;
}

// The program's window, shown at once; or, to probe the renderer on, a hidden window under
// another title, so that nothing looking for the program's window finds it while it may still be
// destroyed.
static constexpr const char* ProbeTitle = "Quorvantis: choosing the renderer";

static SDL_Window* NewWindow(bool probe) {
    return SDL_CreateWindow(probe ? ProbeTitle : WindowTitle, SDL_WINDOWPOS_CENTERED,
                            SDL_WINDOWPOS_CENTERED, DefaultWindowWidth, DefaultWindowHeight,
                            SDL_WINDOW_RESIZABLE | (probe ? SDL_WINDOW_HIDDEN : 0));
}

// Opens the video system and the window with the accelerated renderer where it has a graphics
// card under it, else with SDL's software renderer; QUORVANTIS_RENDERER=gl or =software decides
// instead. The software renderer hands its frames to the windowing system itself (the framebuffer
// hint, set before the first frame): through an OpenGL texture they would cost as much as the
// accelerated renderer. False, the reason told, when there is no window to be had.
static bool OpenWindowAndRenderer() {
    if (!StartVideo()) return false;
    const RendererWish wish = RendererAsked();
    bool acceleratedWorks = false;
    if (wish == RendererWish::ByDriver) {
        Window = NewWindow(true);
        if (Window == nullptr) {
            TellDisplayFailure("no window");
            return false;
        }
        SDL_Renderer* accelerated = SDL_CreateRenderer(Window, -1, SDL_RENDERER_ACCELERATED);
        if (accelerated != nullptr && !OpenGlOnProcessor(accelerated)) {
            // A graphics card: the probe's window becomes the program's.
            Renderer = accelerated;
            SDL_SetWindowTitle(Window, WindowTitle);
            SDL_ShowWindow(Window);
            return true;
        }
        acceleratedWorks = accelerated != nullptr;
        if (accelerated != nullptr) SDL_DestroyRenderer(accelerated);
        SDL_DestroyWindow(Window);
        Window = nullptr;
        if (acceleratedWorks) {
            // OpenGL on the processor, which the window will not use. Its rasterizer keeps a
            // worker thread a processor for as long as the display connection it was made on is
            // open, whatever becomes of its renderer and context: with the probe's renderer and
            // window the connection is given back too, and the window is made on a fresh one.
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            if (!StartVideo()) return false;
        }
    }
    Window = NewWindow(false);
    if (Window == nullptr) {
        TellDisplayFailure("no window");
        return false;
    }
    if (wish == RendererWish::Accelerated) {
        Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_ACCELERATED);
        if (Renderer != nullptr) return true;
    }
    Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_SOFTWARE);
    // Where the software renderer cannot be had, a slow window is better than none.
    if (Renderer == nullptr && acceleratedWorks) {
        Renderer = SDL_CreateRenderer(Window, -1, SDL_RENDERER_ACCELERATED);
    }
    if (Renderer == nullptr) TellDisplayFailure("no renderer for the window");
    return Renderer != nullptr;
}

bool PlatformOpenDisplay() {
    if (Window != nullptr) return true;
    QuietLibraries();
    // TERM and INT are the program's own to handle (platform/driver.h), not a close of the window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    bool opened = OpenWindowAndRenderer();
    if (opened && PrintMadeEvent == static_cast<uint32_t>(-1)) PrintMadeEvent = SDL_RegisterEvents(1);
    if (opened) {
        Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                    ScreenWidth, ScreenHeight);
        if (Texture == nullptr) TellDisplayFailure("no picture for the window");
        opened = Texture != nullptr;
    }
    if (!opened) {
        const bool videoStarted = SDL_WasInit(SDL_INIT_VIDEO) != 0;
        DestroyWindow();
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    for (int i = 0; i < 16; ++i) {
        PaletteRgb[i] = (static_cast<uint32_t>(EgaPalette[i][0]) << 16) |
                        (static_cast<uint32_t>(EgaPalette[i][1]) << 8) | EgaPalette[i][2];
    }
    SDL_SetWindowMinimumSize(Window, PictureUnitWidth, PictureUnitHeight);
    SDL_ShowCursor(SDL_DISABLE);  // the driver's arrow is drawn in the picture instead
    SDL_StartTextInput();
    DeviceButtons = 0;
    CloseRequested = false;
    ForgetShownFrame();
    TitleShowsMessage = false;
    WindowedWidth = WindowedHeight = 0;
    CoveringDisplay = false;
    return true;
}

void PlatformCloseDisplay() {
    if (Window == nullptr) return;
    FinishPrints();
    PlatformNoSound();
    CloseSpeaker();
    SDL_StopTextInput();
    DestroyWindow();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

bool PlatformMouseInstalled() {
    // A desktop with a window always has a pointing device.
    return Window != nullptr;
}

// ---- Clock and console ----

uint32_t PlatformTimeOfDay() {
    return LocalTimeOfDay();
}
