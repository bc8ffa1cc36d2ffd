// The one way a part of the companion fails, its command line too: a value saying what failed,
// which file and why, handed up to where the command ends, which tells it once on standard error
// and gives the exit status. A want of memory is not one of these: it is thrown (std::bad_alloc)
// and ends the program at its top.
#pragma once

#include <optional>
#include <string>
#include <utility>

// What failed, and so how the message reads.
enum class FailureKind {
    Open,   // "cannot open FILE: REASON"
    Read,   // "FILE: REASON": the input is missing, unreadable or not what it should be
    Write,  // "cannot write FILE: REASON"
    Other,  // "REASON": no file of its own (the graphics mode, the engine's settings)
    Usage,  // "REASON", then how to get help: the command line asks for what cannot be done
};

struct Failure {
    FailureKind Kind = FailureKind::Other;
    std::string File;
    std::string Reason;  // the system's reason, or what is wrong with the file
};

// Nothing when the work was done, else its failure.
using Outcome = std::optional<Failure>;

inline Failure OpenFailure(std::string file, std::string reason) {
    return {FailureKind::Open, std::move(file), std::move(reason)};
}
inline Failure ReadFailure(std::string file, std::string reason) {
    return {FailureKind::Read, std::move(file), std::move(reason)};
}
inline Failure WriteFailure(std::string file, std::string reason) {
    return {FailureKind::Write, std::move(file), std::move(reason)};
}
inline Failure OtherFailure(std::string reason) {
    return {FailureKind::Other, {}, std::move(reason)};
}
inline Failure UsageFailure(std::string reason) {
    return {FailureKind::Usage, {}, std::move(reason)};
}

// The failure as its message says it, without the program's name.
std::string FailureMessage(const Failure& failure);

// How a command ends: 0, or its failure on standard error after the program's name and 1, or for
// a usage error 2, with the way to the help.
int CommandExit(const Outcome& outcome);
