// The Open Asset Import Library, loaded into the process only when a model is read, not linked:
// every other run of the companion leaves it and the libraries it needs unmapped. Its C functions
// are found in it by name; its scene structures and matrix arithmetic come from its headers alone.
#pragma once

#include <assimp/cimport.h>

#include <optional>
#include <string>

// The library's name as the dynamic loader looks it up ("libassimp.so.5"), fixed when the program
// is configured.
extern const char* const ModelLibraryName;

// The library's functions the companion calls.
struct ModelLibrary {
    decltype(&aiImportFileExWithProperties) ImportFile = nullptr;
    decltype(&aiReleaseImport) ReleaseImport = nullptr;
    decltype(&aiGetErrorString) GetErrorString = nullptr;
    decltype(&aiCreatePropertyStore) CreatePropertyStore = nullptr;
    decltype(&aiSetImportPropertyInteger) SetImportPropertyInteger = nullptr;
    decltype(&aiReleasePropertyStore) ReleasePropertyStore = nullptr;
    decltype(&aiIsExtensionSupported) IsExtensionSupported = nullptr;

    // Loads the library and finds each function: nothing, or why it cannot (the loader's words).
    // The library stays loaded for the rest of the process.
    std::optional<std::string> Load();
};

// The library for this process, loaded the first time it is asked for; later calls give the first
// answer. The functions, or null with reason set to a sentence for the user naming the library.
const ModelLibrary* TheModelLibrary(std::string& reason);
