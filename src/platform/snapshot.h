// The machine's print-screen, shared by every machine (platform/snapshot.cpp), outside the
// program as Print Screen was on the PC: the program never sees the key. Each machine maps its
// own key or command to TakeSnapshot (the window F12 and Print Screen, the web page the same keys,
// a replay script `snapshot`). It writes what the user sees, the visual page without the pointer,
// at the window's 4:3 shape with each column twice, as the window shows it at horizontal scale 2
// (rows by the nearest-row rule), as a PNG in the current folder named quorvantis-001.png,
// quorvantis-002.png, ...: the lowest number whose name is free. The file is made new and never
// replaces anything, not even a file made under its name while the picture was being written;
// the numbers end at SnapshotLastNumber.
#pragma once

#include <string>

#include "platform/adapter.h"

constexpr int SnapshotColumnScale = 2;
constexpr int SnapshotWidth = ScreenWidth * SnapshotColumnScale;  // 1280
constexpr int SnapshotHeight = 960;
constexpr int SnapshotLastNumber = 999;

struct SnapshotResult {
    bool Saved = false;
    std::string Name;    // the file written
    std::string Reason;  // why nothing was written
};
// The name of snapshot number n: "quorvantis-004.png".
std::string SnapshotName(int number);
SnapshotResult TakeSnapshot();
// Writes the picture of a snapshot under a name that must be new (a taken name fails with "file
// exists"); false with the reason. The window and the replay machine encode it through libpng as
// a 16-colour indexed PNG (platform/snapshot_png.cpp); the web page has the browser encode it.
bool WriteSnapshotPicture(const std::string& name, std::string& reason);
// What the window's title says after a snapshot, behind "Quorvantis: ": "saved
// quorvantis-004.png" or "could not save a picture: REASON".
std::string SnapshotMessage(const SnapshotResult& result);
