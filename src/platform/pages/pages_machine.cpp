// The companion's machine: the adapter's pages and nothing to show them on. The companion draws a
// drawing and its stereogram into the pages through the graphics layer and reads the pages back
// into files; of the machine it reaches only the display, which the graphics start-up opens and
// its end closes. It has no window, no input, no speaker and no clock of the machine's, so it
// defines nothing else: should the companion ever reach more of the machine, its link says so.
#include "platform/machine.h"

// The pages are the display: drawn into and read back, never shown.
bool PlatformOpenDisplay() {
    return true;
}
void PlatformCloseDisplay() {}
