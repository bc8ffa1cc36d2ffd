// What a machine under the program implements: the display, the mouse's presence, the speaker,
// the clock, and the few hooks the shared input pump (platform/driver.cpp) runs on. The program's
// three machines each define every procedure here, chosen at link time: platform/sdl (a real
// window), platform/web (a web page) and platform/replay (a script of input events); nothing else
// of the platform differs between them. The companion links platform/pages, which defines only
// the display it reaches: pages and nothing to show them on.
#pragma once

#include <cstdint>

// ---- Called by the program ----

// Opens the display on which the visual page is shown; false when the machine has none.
bool PlatformOpenDisplay();
void PlatformCloseDisplay();

// Whether a mouse driver answers the reset.
bool PlatformMouseInstalled();

// The driver moved the pointer itself (SetMousePos, a new range): show it there at once.
void PlatformPointerMoved();

// The PC speaker: a tone until silenced, and a wait during which it sounds.
void PlatformSound(uint16_t hertz);
void PlatformNoSound();
void PlatformDelay(uint16_t milliseconds);

// Time of day, for the random seed.
uint32_t PlatformTimeOfDay();

// ---- Called by the shared pump ----

// What a hook found: no input, a mouse event (a motion or a change of a button, which a read of
// the mouse delivers), or any other (keys, a close request, something only the machine sees).
enum class MachineInput { None, Mouse, Other };

// Which queued event a hook takes: the next one; the next one unless it is a mouse event (mouse
// events stay queued for the reads of the mouse); or the first key event in the queue, behind
// mouse events that no read has taken yet.
enum class InputChoice { Next, NextUnlessMouse, FirstKey };

// Whether input can come at all. Without it a read of the mouse returns at once and a read of a
// key gives Esc instead of hanging.
bool PlatformInputOpen();

// Once for each look at the input: the machine brings what the system has into its queue and
// keeps up what runs on while the program polls (a tone, a message's time).
void PlatformGatherInput();

// Takes one queued event of the kind chosen and hands it to the mouse driver or the keyboard
// buffer; None when there is no such event.
MachineInput PlatformTakeInput(InputChoice choice);

// Gives the time away until an event comes or the milliseconds pass; the event that ended the
// wait is taken as PlatformTakeInput takes it. None when nothing came.
MachineInput PlatformWaitForInput(int milliseconds);

// Shows the frame the user sees now (ComposeScreen).
void PlatformShowFrame();

// The program keeps looking at input without waiting (input keeps coming, or it only asks whether
// a key waits): a machine whose frames and input get through only while it waits lets them
// through now.
void PlatformGiveWay();
