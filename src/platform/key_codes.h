// PC key codes as the keyboard buffer holds them and ReadKey returns them: a character's code, or
// ExtendedKey and then a scan code, the two queued together.
#pragma once

#include <cstdint>

constexpr uint8_t ExtendedKey = 0;
constexpr uint8_t BackspaceKey = 8;
constexpr uint8_t TabKey = 9;
constexpr uint8_t EnterKey = 13;
constexpr uint8_t EscKey = 27;
constexpr uint8_t ScanF1 = 59;  // F1..F10 are 59..68
constexpr uint8_t ScanHome = 71, ScanUp = 72, ScanPgUp = 73, ScanLeft = 75, ScanRight = 77,
                  ScanEnd = 79, ScanDown = 80, ScanPgDn = 81, ScanIns = 82, ScanDel = 83;
