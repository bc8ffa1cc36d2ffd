// The keyboard of the real machine: SDL's key codes named as the shared key map's machine keys.
#include "platform/sdl/keymap.h"

#include <SDL2/SDL_keycode.h>

// Translates SDL key codes into the shared key map's machine keys, so that the rules about keys
// stay in that map and SDL's numbering stays here. The other functions pass their key through this
// one, reduce SDL's modifier mask to plain flags and let the shared map decide. Nothing is stored
// between calls.
MachineKey MachineKeyForSdl(SDL_Keycode key) {
    switch (key) {
        case SDLK_RETURN:
            return MachineKey::Enter;
        case SDLK_KP_ENTER:
            return MachineKey::KeypadEnter;
        case SDLK_ESCAPE:
            return MachineKey::Escape;
        case SDLK_BACKSPACE:
            return MachineKey::Backspace;
        case SDLK_TAB:
            return MachineKey::Tab;
        case SDLK_HOME:
            return MachineKey::Home;
        case SDLK_UP:
            return MachineKey::Up;
        case SDLK_PAGEUP:
            return MachineKey::PageUp;
        case SDLK_LEFT:
            return MachineKey::Left;
        case SDLK_RIGHT:
            return MachineKey::Right;
        case SDLK_END:
            return MachineKey::End;
        case SDLK_DOWN:
            return MachineKey::Down;
        case SDLK_PAGEDOWN:
            return MachineKey::PageDown;
        case SDLK_INSERT:
            return MachineKey::Insert;
        case SDLK_DELETE:
            return MachineKey::Delete;
        case SDLK_PRINTSCREEN:
            return MachineKey::PrintScreen;
        case SDLK_KP_0:
            return MachineKey::Keypad0;
        case SDLK_KP_PERIOD:
            return MachineKey::KeypadPeriod;
        default:
            break;
    }
    // SDL numbers F1..F12 and the keypad's 1..9 in order, as the machine keys are.
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        // The offset carries over: SDLK_F5 is SDLK_F1 + 4 and gives F1 + 4, so a MachineKey value
        // put in between would shift the later keys.
        return static_cast<MachineKey>(static_cast<int>(MachineKey::F1) + (key - SDLK_F1));
    }
    // SDL numbers keypad 0 after keypad 9, outside this range, hence its own case above.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
        return static_cast<MachineKey>(static_cast<int>(MachineKey::Keypad1) + (key - SDLK_KP_1));
    }
    return MachineKey::Other;
}

PcKey PcKeyForKeyDown(SDL_Keycode key, uint16_t modifiers) {
    // KMOD_ALT holds the bits of both Alt keys, so either one counts.
    return PcKeyForMachineKey(MachineKeyForSdl(key), (modifiers & KMOD_ALT) != 0,
                              (modifiers & KMOD_NUM) != 0);
}

bool IsFullscreenToggle(SDL_Keycode key, uint16_t modifiers) {
    return IsFullscreenToggleKey(MachineKeyForSdl(key), (modifiers & KMOD_ALT) != 0);
}

bool IsSnapshotKey(SDL_Keycode key) {
    // Without the modifiers Shift+F12 looks like F12 here, so HandleEvent must ask IsPrintKey
    // first.
    return IsSnapshotMachineKey(MachineKeyForSdl(key));
}

bool IsPrintKey(SDL_Keycode key, uint16_t modifiers) {
    return IsPrintMachineKey(MachineKeyForSdl(key), (modifiers & KMOD_SHIFT) != 0);
}
