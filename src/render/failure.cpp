// The companion's failures told on standard error, in one form.
#include "render/failure.h"

#include <iostream>

// Builds a failure's message by its kind; CommandExit prints it and then picks the exit status
// from the same kind. Other and Usage break out of the switch, so their reason stands alone and
// File is left out.
std::string FailureMessage(const Failure& failure) {
    switch (failure.Kind) {
        case FailureKind::Open:
            return "cannot open " + failure.File + ": " + failure.Reason;
        case FailureKind::Read:
            return failure.File + ": " + failure.Reason;
        case FailureKind::Write:
            return "cannot write " + failure.File + ": " + failure.Reason;
        case FailureKind::Other:
        case FailureKind::Usage:
            break;
    }
    return failure.Reason;
}

int CommandExit(const Outcome& outcome) {
    // An empty outcome is success, and prints nothing.
    if (!outcome) return 0;
    std::cerr << "quorvantis-render: " << FailureMessage(*outcome) << "\n";
    if (outcome->Kind != FailureKind::Usage) return 1;
    std::cerr << "Try 'quorvantis-render --help'.\n";
    return 2;
}
