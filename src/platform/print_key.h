// The machine's print key, beside the snapshot key and outside the program as it is: Shift+F12 or
// Shift+Print Screen in the window, `print` in a replay script; the program never sees it. (The
// web page's Shift+F12 opens its print panel instead, which makes its prints through
// app/web_print.cpp.) The print is the drawing made into a stereogram by the companion's engine, which the
// machines do not reach, so the program's top (app/) hands the machine what the key does.
#pragma once

#include <functional>
#include <string>

// What a print came to: whether the file was written, and what the title says behind
// "Quorvantis: " and the console says too ("printed quorvantis-print-004.png", or why not).
struct PrintAnswer {
    bool Printed = false;
    std::string Message;
};

// The work of a print once begun: makes it and answers. It touches neither the pages nor anything
// of the program, so a machine may run it on a thread of its own while frames go on.
using PrintWork = std::function<PrintAnswer()>;

// What the key does where it is pressed (on the machine's own thread, between two of the
// program's steps): takes what the print needs of the screen and the clock and hands back the
// work.
using PrintKeyAction = std::function<PrintWork()>;

// Sets what the print key does; without it the key does nothing.
void SetPrintKeyAction(PrintKeyAction action);

// The print key pressed: the work of the print begun now, or none (an empty function) when no
// action was set.
PrintWork BeginPrint();
