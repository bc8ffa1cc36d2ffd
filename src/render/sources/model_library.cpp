// The model library opened with the dynamic loader, its functions looked up once.
#include "render/sources/model_library.h"

#include <dlfcn.h>

// Loads the model library at run time, so the program starts without it and only model input
// fails. TheModelLibrary runs Load on its first call and hands out the same table of functions, or
// the same reason, ever after.
const char* const ModelLibraryName = QUORVANTIS_MODEL_LIBRARY;

namespace {

// The function name in the library into slot; false when the library has no such function.
template <typename Function>
bool Find(void* library, const char* name, Function& slot) {
    void* found = dlsym(library, name);
    if (found == nullptr) return false;
    slot = reinterpret_cast<Function>(found);
    return true;
}

}  // namespace

std::optional<std::string> ModelLibrary::Load() {
    // Clears any older error, so that the one read below belongs to this attempt.
    dlerror();
    // RTLD_NOW resolves all symbols here, so an unusable library fails now and not in the middle
    // of an import.
    void* library = dlopen(ModelLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* error = dlerror();
        return error != nullptr ? error : "the loader gave no reason";
    }
    // The chain stops at the first missing function, so dlerror then describes that one.
    const bool found = Find(library, "aiImportFileExWithProperties", ImportFile) &&
                       Find(library, "aiReleaseImport", ReleaseImport) &&
                       Find(library, "aiGetErrorString", GetErrorString) &&
                       Find(library, "aiCreatePropertyStore", CreatePropertyStore) &&
                       Find(library, "aiSetImportPropertyInteger", SetImportPropertyInteger) &&
                       Find(library, "aiReleasePropertyStore", ReleasePropertyStore) &&
                       Find(library, "aiIsExtensionSupported", IsExtensionSupported);
    if (!found) {
        const char* error = dlerror();
        // Copied into a string before dlclose, which may overwrite the loader's message.
        std::string reason = error != nullptr ? error : "a function is missing from it";
        dlclose(library);
        *this = ModelLibrary();
        return reason;
    }
    return std::nullopt;
}

const ModelLibrary* TheModelLibrary(std::string& reason) {
    struct Loaded {
        ModelLibrary Library;
        std::string Reason;
    };
    // A static local is initialised once, even with several threads calling; a failure is kept too
    // and not retried.
    static const Loaded loaded = [] {
        Loaded attempt;
        if (std::optional<std::string> failed = attempt.Library.Load()) {
            attempt.Reason = std::string("the 3D model library ") + ModelLibraryName +
                             " is not installed or cannot be loaded (" + *failed + ")";
        }
        return attempt;
    }();
    if (!loaded.Reason.empty()) {
        reason = loaded.Reason;
        return nullptr;
    }
    return &loaded.Library;
}
