// The print key's action, as the program's top set it.
#include "platform/print_key.h"

#include <utility>

static PrintKeyAction Action;

void SetPrintKeyAction(PrintKeyAction action) {
    Action = std::move(action);
}

PrintWork BeginPrint() {
    if (!Action) return {};
    return Action();
}
