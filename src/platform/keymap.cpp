// The keyboard of a machine turned into PC key codes, the same for every machine.
#include "platform/keymap.h"

#include "platform/key_codes.h"

// Unicode code points of the code page 437 characters 128..255.
static constexpr uint16_t UpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Count 1 tells the reader to take only the first byte; the 0 behind it is filler, not the start
// of an extended key.
static PcKey Plain(uint8_t code) {
    return PcKey{1, {code, 0}};
}
// The leading ExtendedKey keeps a scan code apart from a character: ScanHome is 71, which on its
// own would read as the letter G.
static PcKey Extended(uint8_t scan) {
    return PcKey{2, {ExtendedKey, scan}};
}

// The cursor block of the numeric keypad, when Num Lock is off.
static PcKey KeypadCursorKey(MachineKey key) {
    switch (key) {
        case MachineKey::Keypad7:
            return Extended(ScanHome);
        case MachineKey::Keypad8:
            return Extended(ScanUp);
        case MachineKey::Keypad9:
            return Extended(ScanPgUp);
        case MachineKey::Keypad4:
            return Extended(ScanLeft);
        case MachineKey::Keypad6:
            return Extended(ScanRight);
        case MachineKey::Keypad1:
            return Extended(ScanEnd);
        case MachineKey::Keypad2:
            return Extended(ScanDown);
        case MachineKey::Keypad3:
            return Extended(ScanPgDn);
        case MachineKey::Keypad0:
            return Extended(ScanIns);
        case MachineKey::KeypadPeriod:
            return Extended(ScanDel);
        default:
            // Reached by Keypad5, which has no cursor meaning here, and by each key outside the
            // keypad, since the caller passes on whatever it did not match itself.
            return PcKey{};
    }
}

// Code page 437 code of a Unicode character, or -1 when it has none (or is a control character).
static int Cp437Code(uint32_t codePoint) {
    // 127 is left out along with 0..31. The table's lowest entry is 0x00A0, so these and 128..159
    // find no match below and end as -1.
    if (codePoint >= 32 && codePoint < 127) return static_cast<int>(codePoint);
    for (int i = 0; i < 128; ++i) {
        // The index is the code less 128: U+00E9 stands at index 2 and gives 130.
        if (UpperHalf[i] == codePoint) return 128 + i;
    }
    return -1;
}

PcKey PcKeyForMachineKey(MachineKey key, bool alt, bool numLock) {
    // Has to come before the switch, which does not look at alt and would turn Alt+Enter into a
    // plain EnterKey.
    if (IsFullscreenToggleKey(key, alt) || IsSnapshotMachineKey(key)) return PcKey{};
    switch (key) {
        case MachineKey::Enter:
        case MachineKey::KeypadEnter:
            return Plain(EnterKey);
        case MachineKey::Escape:
            return Plain(EscKey);
        case MachineKey::Backspace:
            return Plain(BackspaceKey);
        case MachineKey::Tab:
            return Plain(TabKey);
        case MachineKey::Home:
            return Extended(ScanHome);
        case MachineKey::Up:
            return Extended(ScanUp);
        case MachineKey::PageUp:
            return Extended(ScanPgUp);
        case MachineKey::Left:
            return Extended(ScanLeft);
        case MachineKey::Right:
            return Extended(ScanRight);
        case MachineKey::End:
            return Extended(ScanEnd);
        case MachineKey::Down:
            return Extended(ScanDown);
        case MachineKey::PageDown:
            return Extended(ScanPgDn);
        case MachineKey::Insert:
            return Extended(ScanIns);
        case MachineKey::Delete:
            return Extended(ScanDel);
        default:
            break;
    }
    // Relies on F1..F10 being consecutive in MachineKey. F3 is two past F1, so it gives ScanF1 + 2
    // = 61. F11 falls through and ends with Count 0.
    if (key >= MachineKey::F1 && key <= MachineKey::F10) {
        return Extended(static_cast<uint8_t>(
            ScanF1 + (static_cast<int>(key) - static_cast<int>(MachineKey::F1))));
    }
    // Keys that are not on the keypad get here too, and come back with Count 0 whichever way
    // numLock stands.
    if (!numLock) return KeypadCursorKey(key);
    return PcKey{};
}

bool IsFullscreenToggleKey(MachineKey key, bool alt) {
    return (key == MachineKey::Enter || key == MachineKey::KeypadEnter) && alt;
}

bool IsSnapshotMachineKey(MachineKey key) {
    return key == MachineKey::F12 || key == MachineKey::PrintScreen;
}

// Each print key also satisfies IsSnapshotMachineKey, so a caller that tells the two apart must
// ask this one first.
bool IsPrintMachineKey(MachineKey key, bool shift) {
    return shift && IsSnapshotMachineKey(key);
}

std::string TextToPcCodes(const char* utf8) {
    std::string codes;
    if (utf8 == nullptr) return codes;
    // Where char is signed, bytes from 0x80 up would be negative and pass the ASCII test below.
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != 0) {
        // Decode one character; a malformed sequence is skipped one byte at a time.
        uint32_t codePoint = 0;
        int length = 0;
        if (*p < 0x80) {
            codePoint = *p;
            length = 1;
        } else if ((*p & 0xE0) == 0xC0) {
            codePoint = *p & 0x1F;
            length = 2;
        } else if ((*p & 0xF0) == 0xE0) {
            codePoint = *p & 0x0F;
            length = 3;
        } else if ((*p & 0xF8) == 0xF0) {
            codePoint = *p & 0x07;
            length = 4;
        } else {
            // A continuation byte with no lead, or 0xF8..0xFF, which start no sequence.
            ++p;
            continue;
        }
        bool wellFormed = true;
        for (int i = 1; i < length; ++i) {
            // The terminating zero fails this test as well, so a sequence cut off by the end of
            // the text is never read past it.
            if ((p[i] & 0xC0) != 0x80) {
                wellFormed = false;
                break;
            }
            // Each continuation byte adds six bits: 0xC3 0xA9 starts as 3 and becomes 3 * 64 +
            // 0x29 = 0xE9.
            codePoint = (codePoint << 6) | (p[i] & 0x3F);
        }
        // Overlong forms and surrogates are malformed too.
        static constexpr uint32_t Smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        // The table is indexed by length: 0xC0 0x80 decodes to 0 in two bytes, below 0x80, and is
        // refused.
        if (codePoint < Smallest[length] || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            wellFormed = false;
        }
        if (!wellFormed) {
            // Skipping only the lead byte keeps a good character right behind it: 0xC3 followed by
            // A still yields A.
            ++p;
            continue;
        }
        p += length;
        const int code = Cp437Code(codePoint);
        // Codes from 128 up may be negative as char, so a reader needs them as uint8_t. No code
        // here is below 32, so none can be mistaken for ExtendedKey.
        if (code >= 0) codes.push_back(static_cast<char>(code));
    }
    return codes;
}
