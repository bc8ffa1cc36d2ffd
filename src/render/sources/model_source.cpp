// 3D models read through the Open Asset Import Library (loaded when a model is read), turned,
// fitted and rasterised with whole numbers (vertices on a grid of sixteenths of a pixel, so two
// triangles sharing an edge leave no pixel between them) into a depth buffer.
#include "render/sources/model_source.h"

#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "render/sources/model_library.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

// The name's extension with its dot, in lower case ("" when none).
std::string ExtensionOf(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = name.substr(dot);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// The extensions of the picture and drawing inputs, which are never taken for models whatever
// the library reads.
bool IsPictureExtension(const std::string& extension) {
    static const char* const pictures[] = {".png", ".pbm", ".pgm", ".ppm", ".pam", ".pnm", ".sav"};
    return std::any_of(std::begin(pictures), std::end(pictures),
                       [&extension](const char* p) { return extension == p; });
}

// The extensions of the formats the companion is known for, each one the library reads: a name
// ending in one is a model without the library being loaded to ask.
bool IsKnownModelExtension(const std::string& extension) {
    static const char* const models[] = {".obj", ".stl", ".ply", ".gltf", ".glb"};
    return std::any_of(std::begin(models), std::end(models),
                       [&extension](const char* m) { return extension == m; });
}

// Room in values for `more` besides what it holds, growing by at least half each time.
template <typename T>
void Grow(std::vector<T>& values, size_t more) {
    const size_t needed = values.size() + more;
    if (needed > values.capacity()) values.reserve(std::max(needed, values.capacity() * 3 / 2));
}

// Adds the triangles of node's meshes and of its children, each vertex taken through the node's
// transform and those above it. False, with the gathering stopped, when the model holds more
// triangles than MaxModelTriangles.
bool GatherNode(const aiScene& scene, const aiNode& node, const aiMatrix4x4& above,
                ModelMesh& mesh) {
    const aiMatrix4x4 transform = above * node.mTransformation;
    for (unsigned m = 0; m < node.mNumMeshes; ++m) {
        if (node.mMeshes[m] >= scene.mNumMeshes) continue;
        const aiMesh& part = *scene.mMeshes[node.mMeshes[m]];
        if (part.mVertices == nullptr || part.mFaces == nullptr) continue;
        const size_t base = mesh.Positions.size() / 3;
        const bool colored = part.mColors[0] != nullptr;
        // Colours are kept only when every part has them; a part without drops them all.
        const bool keepColors = colored && mesh.Colors.size() == mesh.Positions.size();
        if (!keepColors) mesh.Colors.clear();
        Grow(mesh.Positions, 3 * size_t{part.mNumVertices});
        Grow(mesh.Triangles, 3 * size_t{part.mNumFaces});
        if (keepColors) Grow(mesh.Colors, 3 * size_t{part.mNumVertices});
        const bool moved = !transform.IsIdentity();
        for (unsigned v = 0; v < part.mNumVertices; ++v) {
            const aiVector3D p = moved ? transform * part.mVertices[v] : part.mVertices[v];
            mesh.Positions.insert(mesh.Positions.end(), {p.x, p.y, p.z});
            if (keepColors) {
                const aiColor4D& c = part.mColors[0][v];
                mesh.Colors.insert(mesh.Colors.end(), {c.r, c.g, c.b});
            }
        }
        for (unsigned f = 0; f < part.mNumFaces; ++f) {
            const aiFace& face = part.mFaces[f];
            if (face.mNumIndices != 3 || face.mIndices == nullptr) continue;  // points and lines
            if (mesh.Triangles.size() / 3 >= MaxModelTriangles) return false;
            bool inside = true;
            for (unsigned k = 0; k < 3; ++k)
                inside = inside && face.mIndices[k] < part.mNumVertices;
            if (!inside) continue;
            for (unsigned k = 0; k < 3; ++k) {
                mesh.Triangles.push_back(static_cast<uint32_t>(base + face.mIndices[k]));
            }
        }
    }
    for (unsigned c = 0; c < node.mNumChildren; ++c) {
        if (node.mChildren[c] != nullptr &&
            !GatherNode(scene, *node.mChildren[c], transform, mesh)) {
            return false;
        }
    }
    return true;
}

}  // namespace

ModelBox BoxOf(const std::vector<float>& positions) {
    ModelBox box;
    for (size_t i = 0; i < positions.size(); i += 3) {
        for (int a = 0; a < 3; ++a) {
            box.Lo[a] = std::min(box.Lo[a], static_cast<double>(positions[i + a]));
            box.Hi[a] = std::max(box.Hi[a], static_cast<double>(positions[i + a]));
        }
    }
    return box;
}

bool LooksLikeModel(const std::string& name, const uint8_t* start, size_t count) {
    if (name == "-") return false;
    const std::string extension = ExtensionOf(name);
    if (IsPictureExtension(extension)) return false;
    const auto startsWith = [start, count](const char* magic) {
        const size_t n = std::strlen(magic);
        return count >= n && std::memcmp(start, magic, n) == 0;
    };
    if (startsWith("ply\n") || startsWith("ply\r") || startsWith("glTF") || startsWith("solid")) {
        return true;
    }
    if (IsKnownModelExtension(extension)) return true;
    if (extension.size() < 2) return false;
    // Only the library knows the rest of its formats; without it, none is taken for a model.
    std::string missing;
    const ModelLibrary* library = TheModelLibrary(missing);
    return library != nullptr && library->IsExtensionSupported(extension.c_str()) != AI_FALSE;
}

Outcome ModelLibraryMissing(const std::string& name) {
    const std::string extension = ExtensionOf(name);
    if (name == "-" || extension.size() < 2 || IsPictureExtension(extension)) return std::nullopt;
    std::string missing;
    if (TheModelLibrary(missing) != nullptr) return std::nullopt;
    return ReadFailure(name, "cannot be read as a model: " + missing);
}

namespace {

// The model read in this process.
Outcome ReadModelHere(const std::string& name, ModelMesh& mesh) {
    std::string missing;
    const ModelLibrary* library = TheModelLibrary(missing);
    if (library == nullptr) return ReadFailure(name, "cannot be read as a model: " + missing);
    // Points and lines are left out as the file is read; only triangles are drawn.
    const std::unique_ptr<aiPropertyStore, decltype(library->ReleasePropertyStore)> settings(
        library->CreatePropertyStore(), library->ReleasePropertyStore);
    library->SetImportPropertyInteger(settings.get(), AI_CONFIG_PP_SBP_REMOVE,
                                      aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    // The library catches what goes wrong inside it, running out of memory too, and gives no
    // scene and its reason.
    const std::unique_ptr<const aiScene, decltype(library->ReleaseImport)> imported(
        library->ImportFile(
            name.c_str(),
            aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_ValidateDataStructure,
            nullptr, settings.get()),
        library->ReleaseImport);
    const aiScene* const scene = imported.get();
    if (scene == nullptr) {
        const char* error = library->GetErrorString();
        std::string reason = error != nullptr ? error : "";
        // The library's own words for running out of memory: told as out of memory, as the
        // companion tells it everywhere else.
        if (reason.find("bad_alloc") != std::string::npos) throw std::bad_alloc();
        if (reason.empty()) reason = "not a model the library can read";
        return ReadFailure(name, "cannot be read as a model: " + reason);
    }
    ModelMesh read;
    if (scene->mRootNode != nullptr &&
        !GatherNode(*scene, *scene->mRootNode, aiMatrix4x4(), read)) {
        return ReadFailure(name, "the model holds more than " + std::to_string(MaxModelTriangles) +
                                     " triangles");
    }
    if (read.Triangles.empty()) return ReadFailure(name, "the model holds no triangles");
    if (read.Colors.size() != read.Positions.size()) read.Colors.clear();
    for (const uint32_t v : read.Triangles) {
        const float* p = &read.Positions[static_cast<size_t>(v) * 3];
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
            return ReadFailure(name, "a vertex of the model is not a finite number");
        }
    }
    mesh = std::move(read);
    return std::nullopt;
}

// ---- Reading in a child process ----

// What the child hands back first: the outcome, then the failure's text or the mesh's arrays.
enum class ChildRead : uint8_t { Mesh, Failure, OutOfMemory };
struct ChildHeader {
    ChildRead Kind = ChildRead::Failure;
    uint64_t Positions = 0, Triangles = 0, Colors = 0, Text = 0;
};

bool WriteAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n, size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads size bytes before the deadline; false when the pipe ends first, fails or time runs out
// (timedOut then says so).
bool ReadAll(int fd, void* data, size_t size, const timespec& deadline, bool& timedOut) {
    auto* bytes = static_cast<uint8_t*>(data);
    while (size > 0) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long left = (deadline.tv_sec - now.tv_sec) * 1000LL +
                               (deadline.tv_nsec - now.tv_nsec) / 1000000;
        if (left <= 0) return !(timedOut = true);
        pollfd ready{fd, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(std::min(left, 60000LL)));
        if (polled < 0 && errno == EINTR) continue;
        if (polled < 0) return false;
        if (polled == 0) continue;
        const ssize_t n = read(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n, size -= static_cast<size_t>(n);
    }
    return true;
}

// The child: reads the model, hands the outcome to fd, ends. Its signals are left to their
// defaults and its standard error to nothing, so the library's own complaints stay its own.
[[noreturn]] void ReadInChild(const std::string& name, int fd) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) std::signal(signal, SIG_DFL);
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (quiet >= 0) dup2(quiet, STDERR_FILENO);
    ChildHeader header;
    ModelMesh mesh;
    std::string text;
    try {
        if (Outcome failed = ReadModelHere(name, mesh)) {
            text = failed->Reason;
        } else {
            header.Kind = ChildRead::Mesh;
        }
    } catch (const std::bad_alloc&) {
        header.Kind = ChildRead::OutOfMemory;
    }
    header.Positions = mesh.Positions.size();
    header.Triangles = mesh.Triangles.size();
    header.Colors = mesh.Colors.size();
    header.Text = text.size();
    const bool sent = WriteAll(fd, &header, sizeof header) && WriteAll(fd, text.data(), text.size()) &&
                      WriteAll(fd, mesh.Positions.data(), mesh.Positions.size() * sizeof(float)) &&
                      WriteAll(fd, mesh.Triangles.data(), mesh.Triangles.size() * sizeof(uint32_t)) &&
                      WriteAll(fd, mesh.Colors.data(), mesh.Colors.size() * sizeof(float));
    _exit(sent ? 0 : 1);
}

// How long the library may take over a file of `bytes`: 5 seconds and one more a megabyte, many
// times what it takes over any model here (a 65 MB binary STL in a quarter of a second).
timespec ReadDeadline(long long bytes) {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += 5 + bytes / (1024 * 1024);
    return deadline;
}

}  // namespace

Outcome ReadModel(const std::string& name, ModelMesh& mesh) {
    // The library stops on some bad files with an abort, or never stops (5.2.5 on a PLY header
    // cut short), so it reads in a child process: a child that dies or runs past its time is a
    // file refused, not the end of the companion.
    struct stat st {};
    const long long bytes = stat(name.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return ReadFailure(name, "cannot be read: " + std::string(std::strerror(errno)));
    }
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(pipeFds[0]), close(pipeFds[1]);
        return ReadFailure(name, "cannot be read: " + std::string(std::strerror(error)));
    }
    if (child == 0) {
        close(pipeFds[0]);
        ReadInChild(name, pipeFds[1]);
    }
    close(pipeFds[1]);
    const timespec deadline = ReadDeadline(bytes);
    bool timedOut = false;
    ChildHeader header;
    std::string text;
    ModelMesh read;
    bool whole = ReadAll(pipeFds[0], &header, sizeof header, deadline, timedOut);
    // The counts as the child sent them, each kept within what a model may hold.
    const uint64_t most = 3 * uint64_t{MaxModelTriangles} + 3;
    whole = whole && header.Positions <= 3 * most && header.Triangles <= most &&
            header.Colors <= 3 * most && header.Text <= 4096;
    if (whole && header.Kind == ChildRead::Mesh) {
        read.Positions.resize(header.Positions);
        read.Triangles.resize(header.Triangles);
        read.Colors.resize(header.Colors);
    }
    text.resize(whole ? header.Text : 0);
    whole = whole && ReadAll(pipeFds[0], text.data(), text.size(), deadline, timedOut) &&
            ReadAll(pipeFds[0], read.Positions.data(), read.Positions.size() * sizeof(float),
                    deadline, timedOut) &&
            ReadAll(pipeFds[0], read.Triangles.data(), read.Triangles.size() * sizeof(uint32_t),
                    deadline, timedOut) &&
            ReadAll(pipeFds[0], read.Colors.data(), read.Colors.size() * sizeof(float), deadline,
                    timedOut);
    close(pipeFds[0]);
    if (!whole) kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) {
        return ReadFailure(name, "cannot be read as a model: the library did not finish reading it "
                                 "in its time");
    }
    if (!whole && WIFSIGNALED(status)) {
        return ReadFailure(name, std::string("cannot be read as a model: the library stopped on "
                                             "it (") +
                                     strsignal(WTERMSIG(status)) + ")");
    }
    if (!whole) return ReadFailure(name, "cannot be read as a model: the library failed on it");
    if (header.Kind == ChildRead::OutOfMemory) throw std::bad_alloc();
    if (header.Kind != ChildRead::Mesh) return ReadFailure(name, text);
    // The child's triangles name its own vertices; checked again all the same.
    for (const uint32_t v : read.Triangles) {
        if (v >= read.Positions.size() / 3) {
            return ReadFailure(name, "cannot be read as a model: the library failed on it");
        }
    }
    mesh = std::move(read);
    return std::nullopt;
}

std::vector<float> TurnedPositions(const ModelMesh& mesh, const ModelView& view) {
    const ModelBox box = BoxOf(mesh.Positions);
    double centre[3];
    for (int a = 0; a < 3; ++a) centre[a] = (box.Lo[a] + box.Hi[a]) / 2;
    // Yaw about y, then pitch about x, then roll about z, each right-handed.
    const double cy = std::cos(view.Yaw * Pi / 180), sy = std::sin(view.Yaw * Pi / 180);
    const double cp = std::cos(view.Pitch * Pi / 180), sp = std::sin(view.Pitch * Pi / 180);
    const double cr = std::cos(view.Roll * Pi / 180), sr = std::sin(view.Roll * Pi / 180);
    std::vector<float> turned(mesh.Positions.size());
    for (size_t i = 0; i < mesh.Positions.size(); i += 3) {
        const double x0 = mesh.Positions[i] - centre[0];
        const double y0 = mesh.Positions[i + 1] - centre[1];
        const double z0 = mesh.Positions[i + 2] - centre[2];
        const double x1 = cy * x0 + sy * z0, z1 = -sy * x0 + cy * z0;  // yaw
        const double y2 = cp * y0 - sp * z1, z2 = sp * y0 + cp * z1;   // pitch
        const double x3 = cr * x1 - sr * y2, y3 = sr * x1 + cr * y2;   // roll
        turned[i] = static_cast<float>(x3);
        turned[i + 1] = static_cast<float>(y3);
        turned[i + 2] = static_cast<float>(z2);
    }
    return turned;
}

Outcome RenderModelDepth(const ModelMesh& mesh, const ModelView& view, int width, int height,
                         std::vector<float>& depth) {
    if (int64_t{width} * height > MaxModelPixels) {
        return OtherFailure("a picture of " + std::to_string(width) + " x " +
                            std::to_string(height) + " pixels is more than the " +
                            std::to_string(MaxModelPixels) + " a model is rendered at");
    }
    const std::vector<float> turned = TurnedPositions(mesh, view);
    const size_t count = turned.size() / 3;
    ScreenVertices screen;
    screen.X.resize(count);
    screen.Y.resize(count);
    screen.Q.resize(count);
    // Seen from the front: orthographically (u, v = x, y) or from a camera on the +z axis far
    // enough for the sphere round the box to fill the field of view (u, v = x, y over the
    // distance). Then u, v are fitted to the picture.
    const ModelBox box = BoxOf(turned);
    double camera = 0;
    if (view.Fov > 0) {
        double radius = 0;
        for (int a = 0; a < 3; ++a) radius += (box.Hi[a] - box.Lo[a]) * (box.Hi[a] - box.Lo[a]);
        radius = std::sqrt(radius) / 2;
        camera = radius / std::sin(view.Fov * Pi / 360);
    }
    double uLo = HUGE_VAL, uHi = -HUGE_VAL, vLo = HUGE_VAL, vHi = -HUGE_VAL;
    double wLo = HUGE_VAL, wHi = -HUGE_VAL;  // the distance ahead: -z, or the camera's
    for (size_t i = 0; i < count; ++i) {
        const double x = turned[3 * i], y = turned[3 * i + 1], z = turned[3 * i + 2];
        const double w = view.Fov > 0 ? camera - z : -z;
        const double u = view.Fov > 0 ? x / w : x, v = view.Fov > 0 ? y / w : y;
        screen.X[i] = static_cast<float>(u);
        screen.Y[i] = static_cast<float>(v);
        uLo = std::min(uLo, u), uHi = std::max(uHi, u), vLo = std::min(vLo, v),
        vHi = std::max(vHi, v);
        wLo = std::min(wLo, w), wHi = std::max(wHi, w);
    }
    const double margin = view.Margin * std::min(width, height);
    const double spanU = uHi - uLo, spanV = vHi - vLo;
    if (!(spanU > 0 || spanV > 0) || !std::isfinite(spanU) || !std::isfinite(spanV)) {
        return OtherFailure("the model has no extent, or one too large, to fit into the picture");
    }
    const double scale = std::min(spanU > 0 ? (width - 2 * margin) / spanU : HUGE_VAL,
                                  spanV > 0 ? (height - 2 * margin) / spanV : HUGE_VAL);
    const double midU = (uLo + uHi) / 2, midV = (vLo + vHi) / 2;
    for (size_t i = 0; i < count; ++i) {
        screen.X[i] = static_cast<float>(width / 2.0 + (screen.X[i] - midU) * scale);
        screen.Y[i] = static_cast<float>(height / 2.0 - (screen.Y[i] - midV) * scale);
        const double w = view.Fov > 0 ? camera - turned[3 * i + 2] : -turned[3 * i + 2];
        // Orthographic depth is linear across the picture; in perspective the reciprocal of the
        // distance is, and is turned into depth once the nearest is known.
        screen.Q[i] = static_cast<float>(view.Fov > 0 ? 1 / w : -w);
    }
    depth.assign(static_cast<size_t>(width) * height, -HUGE_VALF);
    RasterizeTriangles(screen, mesh.Triangles, width, height, depth.data(), nullptr);
    // The nearest distance wLo at depth 1, the farthest wHi at the far depth.
    const double span = wHi - wLo;
    const double far = view.FarDepth;
    for (float& d : depth) {
        if (d == -HUGE_VALF) {
            d = 0;
            continue;
        }
        const double w = view.Fov > 0 ? 1 / static_cast<double>(d) : -static_cast<double>(d);
        const double z = span > 0 ? 1 - (1 - far) * (w - wLo) / span : 1;
        d = static_cast<float>(std::clamp(z, far, 1.0));
    }
    return std::nullopt;
}

// ---- The rasteriser ----

namespace {

constexpr int SubPixel = 16;  // the grid the vertices are put on: sixteenths of a pixel

// A coordinate on the grid, clamped far outside any picture so that the products below stay in
// 64 bits.
int64_t OnGrid(float value) {
    const double grid = std::nearbyint(static_cast<double>(value) * SubPixel);
    return static_cast<int64_t>(std::clamp(grid, -double{1 << 26}, double{1 << 26}));
}

}  // namespace

void RasterizeTriangles(const ScreenVertices& vertices, const std::vector<uint32_t>& triangles,
                        int width, int height, float* nearest, int32_t* owner) {
    const size_t count = triangles.size() / 3;
    for (size_t t = 0; t < count; ++t) {
        const uint32_t i0 = triangles[3 * t], i1 = triangles[3 * t + 1], i2 = triangles[3 * t + 2];
        int64_t x0 = OnGrid(vertices.X[i0]), y0 = OnGrid(vertices.Y[i0]);
        int64_t x1 = OnGrid(vertices.X[i1]), y1 = OnGrid(vertices.Y[i1]);
        int64_t x2 = OnGrid(vertices.X[i2]), y2 = OnGrid(vertices.Y[i2]);
        float q0 = vertices.Q[i0], q1 = vertices.Q[i1], q2 = vertices.Q[i2];
        int64_t area = (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0);
        if (area == 0) continue;
        if (area < 0) {  // either winding: turned to one
            std::swap(x1, x2), std::swap(y1, y2), std::swap(q1, q2);
            area = -area;
        }
        // The pixels whose centres (x + 1/2, y + 1/2) may lie inside.
        const int64_t minX =
            std::max<int64_t>(0, (std::min({x0, x1, x2}) - SubPixel / 2) / SubPixel);
        const int64_t maxX =
            std::min<int64_t>(width - 1, (std::max({x0, x1, x2}) - SubPixel / 2) / SubPixel + 1);
        const int64_t minY =
            std::max<int64_t>(0, (std::min({y0, y1, y2}) - SubPixel / 2) / SubPixel);
        const int64_t maxY =
            std::min<int64_t>(height - 1, (std::max({y0, y1, y2}) - SubPixel / 2) / SubPixel + 1);
        if (minX > maxX || minY > maxY) continue;
        // Edge functions at the first pixel centre, and their steps a pixel across and down.
        const int64_t px = minX * SubPixel + SubPixel / 2, py = minY * SubPixel + SubPixel / 2;
        const auto edge = [](int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t x, int64_t y) {
            return (bx - ax) * (y - ay) - (by - ay) * (x - ax);
        };
        int64_t row0 = edge(x1, y1, x2, y2, px, py);  // weight of vertex 0
        int64_t row1 = edge(x2, y2, x0, y0, px, py);
        int64_t row2 = edge(x0, y0, x1, y1, px, py);
        const int64_t dx0 = -(y2 - y1) * SubPixel, dy0 = (x2 - x1) * SubPixel;
        const int64_t dx1 = -(y0 - y2) * SubPixel, dy1 = (x0 - x2) * SubPixel;
        const int64_t dx2 = -(y1 - y0) * SubPixel, dy2 = (x1 - x0) * SubPixel;
        // Q as a plane over the pixel grid.
        const double inv = 1.0 / static_cast<double>(area);
        const double qdx = (dx0 * q0 + dx1 * q1 + dx2 * q2) * inv;
        const double qdy = (dy0 * q0 + dy1 * q1 + dy2 * q2) * inv;
        double qRow = (row0 * static_cast<double>(q0) + row1 * static_cast<double>(q1) +
                       row2 * static_cast<double>(q2)) *
                      inv;
        const float qLo = std::min({q0, q1, q2}), qHi = std::max({q0, q1, q2});
        for (int64_t y = minY; y <= maxY; ++y) {
            int64_t e0 = row0, e1 = row1, e2 = row2;
            double q = qRow;
            float* depthRow = nearest + y * width;
            for (int64_t x = minX; x <= maxX; ++x) {
                if ((e0 | e1 | e2) >= 0) {
                    const float value = std::clamp(static_cast<float>(q), qLo, qHi);
                    if (value > depthRow[x]) {
                        depthRow[x] = value;
                        if (owner != nullptr) owner[y * width + x] = static_cast<int32_t>(t);
                    }
                }
                e0 += dx0, e1 += dx1, e2 += dx2;
                q += qdx;
            }
            row0 += dy0, row1 += dy1, row2 += dy2;
            qRow += qdy;
        }
    }
}
