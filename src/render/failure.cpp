// The companion's failures told on standard error.
#include "render/failure.h"

#include <iostream>

int RenderFailure(const std::string& message) {
    std::cerr << "quorvantis-render: " << message << "\n";
    return 1;
}
