// The one-line text editor of the file dialog, working in place in 8-pixel character cells, and
// the error chirp that answers a refused key.
#include "widgets/line_editor.h"

#include "gfx/graph.h"
#include "platform/driver.h"
#include "platform/key_codes.h"

void DrawCharCell(int16_t x, int16_t y, const std::string& text, int16_t i, int16_t mode) {
    const int16_t left = static_cast<int16_t>(x + 8 * (i - 1));
    // A cell past the end of the text (the cursor on an empty text) shows a blank.
    const char c = i >= 1 && static_cast<size_t>(i) <= text.size() ? text[i - 1] : ' ';
    SetFillStyle(SolidFill, mode == 1 ? 15 : 0);
    Bar(left, y - 1, left + 6, y + 7);
    SetColor(mode == 1 ? 0 : 15);
    OutTextXY(left, y, std::string(1, c));
}

void ErrorChirp() {
    for (int i = 1; i <= 10; ++i) {
        Sound(static_cast<uint16_t>(200 + 20 * i));
        Delay(4);
    }
    for (int n = 10; n >= 6; --n) {
        Sound(static_cast<uint16_t>(200 + 20 * n));
        Delay(4);
    }
    NoSound();
}

// Redraws cells 1..count in mode 0; cells past the end of the text come out blank, which clears
// the cell a removed character has vacated.
static void DrawCells(int16_t x, int16_t y, const std::string& text, int16_t count) {
    for (int16_t i = 1; i <= count; ++i) DrawCharCell(x, y, text, i, 0);
}

std::string EditLine(int16_t x, int16_t y, int16_t maxLen, const std::string& text, bool* escaped) {
    const std::string start = text;
    std::string work = text;
    int16_t pos = 1;
    DrawCells(x, y, work, static_cast<int16_t>(work.size()));

    for (;;) {
        DrawCharCell(x, y, work, pos, 1);
        const auto length = static_cast<int16_t>(work.size());
        uint8_t key = ReadKey();
        // An extended key is a 0 followed at once by its scan code. Two ordinary keys that happen
        // to be waiting together are two keys.
        bool extended = false;
        if (key == ExtendedKey && KeyPressed()) {
            key = ReadKey();
            extended = true;
        }

        if (extended) {
            DrawCharCell(x, y, work, pos, 0);
            switch (key) {
                case ScanHome:
                    pos = 1;
                    break;
                case ScanEnd:
                    pos = length > 0 ? length : 1;
                    break;
                case ScanLeft:
                    if (--pos < 1) {
                        pos = 1;
                        ErrorChirp();
                    }
                    break;
                case ScanRight:
                    if (++pos > length) {
                        pos = length > 0 ? length : 1;
                        ErrorChirp();
                    }
                    break;
                case ScanIns:  // a one-blank gap at the cursor
                    if (length < maxLen) {
                        work.insert(static_cast<size_t>(pos - 1), 1, ' ');
                        DrawCells(x, y, work, static_cast<int16_t>(work.size()));
                    } else {
                        ErrorChirp();
                    }
                    break;
                case ScanDel:  // never the character at the last position
                    if (pos == length) {
                        ErrorChirp();
                    } else if (length > 0) {
                        work.erase(static_cast<size_t>(pos - 1), 1);
                        DrawCells(x, y, work, length);
                    }
                    break;
                default:
                    break;
            }
            continue;
        }

        if (key == EnterKey || key == EscKey) {
            if (key == EscKey) work = start;
            if (escaped != nullptr) *escaped = key == EscKey;
            break;
        }
        if (key == BackspaceKey) {  // the character before the cursor
            if (pos > 1) {
                DrawCharCell(x, y, work, pos, 0);
                work.erase(static_cast<size_t>(pos - 2), 1);
                DrawCells(x, y, work, length);
                --pos;
            }
        } else if (key >= 32 && key <= 126) {  // typing always overwrites
            if (pos < maxLen) {
                if (work.empty())
                    work.assign(1, static_cast<char>(key));
                else
                    work[static_cast<size_t>(pos - 1)] = static_cast<char>(key);
                DrawCharCell(x, y, work, pos, 0);
                ++pos;
                // The cursor stands on a trailing blank while the user types at the end.
                if (pos > static_cast<int16_t>(work.size())) work.push_back(' ');
            }
        }
    }

    DrawCharCell(x, y, work, pos, 0);
    if (!work.empty() && work.back() == ' ') work.pop_back();
    return work;
}
