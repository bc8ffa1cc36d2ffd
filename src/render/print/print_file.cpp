// The print key's file: the drawing's print through the sirds command's writer, under the first
// free numbered name.
#include "render/print/print_file.h"

#include <cstdio>
#include <new>
#include <utility>

#include "disk/careful_file.h"
#include "platform/machine.h"
#include "render/commands/sirds.h"
#include "render/print/print.h"
#include "render/sources/depth_source.h"

// The number is padded to at least three digits, so 4 gives quorvantis-print-004.png, 24
// characters. Even the longest int leaves room to spare in the 40 bytes.
std::string PrintName(int number) {
    char name[40];
    std::snprintf(name, sizeof name, "quorvantis-print-%03d.png", number);
    return name;
}

// Hands PrintName to WriteFirstFreeName as the naming rule, with a callback that renders into the
// name it is given. The callback reports failure by returning false with the reason filled in.
static PrintResult WritePrint(const CanvasPixels& canvas, uint32_t seed, int threads) {
    RenderOptions options = PrintOptions(seed);
    options.Engine.Threads = threads;
    const NumberedOutput written = WriteFirstFreeName(
        PrintName, PrintLastNumber, [&](const std::string& name, std::string& reason) {
            // Built inside the callback, so each call renders from a fresh source made from the
            // same canvas.
            DepthSource source;
            CanvasDepthSource(canvas, source);
            // The empty tile maker selects plain dots instead of a pattern.
            const Outcome failed = WriteSirdsStereogram(options.Engine, seed, source, {}, name,
                                                        PictureFormat::Png, true);
            if (failed) reason = failed->Reason;
            return !failed;
        });
    PrintResult result;
    result.Printed = written.Written;
    result.Name = written.Name;
    result.Reason = written.Reason;
    return result;
}

// Turns a want of memory during the rendering into an ordinary failed result, which PrintMessage
// can word like any other.
PrintResult WritePrintFile(const CanvasPixels& canvas, uint32_t seed, int threads) {
    try {
        return WritePrint(canvas, seed, threads);
    } catch (const std::bad_alloc&) {
        PrintResult result;
        result.Reason = "out of memory";
        return result;
    }
}

std::string PrintMessage(const PrintResult& result) {
    if (result.Printed) return "printed " + result.Name;
    return "could not print: " + result.Reason;
}

PrintWork BeginPrintOfDrawing(int threads) {
    CanvasPixels canvas = CanvasAsItStands();
    const uint32_t seed = PlatformTimeOfDay();
    // The work owns its canvas and seed by value, so it can run after this function has returned,
    // and drawing done in the meantime does not alter the print.
    return [canvas = std::move(canvas), seed, threads] {
        const PrintResult result = WritePrintFile(canvas, seed, threads);
        return PrintAnswer{result.Printed, PrintMessage(result)};
    };
}
