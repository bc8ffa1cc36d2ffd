// Depth inputs: a drawing file's canvas through the program's own Load, a picture's grey rows
// through the picture reader, or a 3D model's depth rendered whole.
#include "render/sources/depth_input.h"

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "files/drawing_file.h"
#include "render/faithful/faithful.h"
#include "render/sources/picture_input.h"
#include "render/sources/picture_reader.h"
#include "sirds/sirds.h"

// A picture being read as depth: its reader and a row of its greys.
struct DepthPictureRows {
    // Form decides which buffer is in use: Grey8 for 8-bit rows, Grey16 otherwise.
    // BeginDepthSource sizes only that one, to the picture's width.
    PictureRowReader Reader;
    std::vector<uint8_t> Grey8;
    std::vector<uint16_t> Grey16;
};

// Reads the picture's rows in turn up to row y, into Grey8 or Grey16.
static Outcome ReadGreysTo(DepthPictureRows& picture, int y) {
    const bool eight = picture.Reader.Form == PngRowForm::Grey8;
    // Rows come strictly in turn, so skipped ones are read and overwritten: with NextRow 3 and y
    // 5, rows 3, 4 and 5 are read and the buffer ends up holding row 5. For a y already behind
    // NextRow nothing is read and the buffer keeps the latest row, so y must not go back.
    while (picture.Reader.NextRow <= y) {
        if (Outcome failed = eight ? ReadPictureRow(picture.Reader, picture.Grey8.data())
                                   : ReadPictureRow(picture.Reader, picture.Grey16.data())) {
            return failed;
        }
    }
    return std::nullopt;
}

static Outcome ReadDepthRow(DepthPictureRows& picture, int y, int width, float* depth) {
    const bool eight = picture.Reader.Form == PngRowForm::Grey8;
    if (Outcome failed = ReadGreysTo(picture, y)) return failed;
    if (eight) {
        SirdsDepthFrom8(picture.Grey8.data(), width, depth);
    } else {
        SirdsDepthFrom16(picture.Grey16.data(), width, depth);
    }
    return std::nullopt;
}

// Renders every row up front into source.Whole, from which DepthSourceRow later copies one at a
// time. The source is marked a model only once the rendering has succeeded.
Outcome BeginModelDepthSource(const ModelMesh& mesh, const ModelScene& scene, DepthSource& source) {
    if (Outcome failed =
            RenderModelDepth(mesh, scene.View, scene.Width, scene.Height, source.Whole)) {
        return failed;
    }
    source.Model = true;
    source.Width = scene.Width;
    source.Height = scene.Height;
    source.Row.resize(static_cast<size_t>(source.Width));
    return std::nullopt;
}

bool IsModelInputName(const std::string& name) {
    // Peeking at standard input would use up bytes that a later reader needs.
    if (name == "-") return false;
    int fd = -1;
    uint8_t start[8];
    size_t got = 0;
    // An Outcome with a value is a failure, so an input that cannot be opened simply counts as no
    // model and the reason is dropped.
    if (OpenPictureInput(name, "a 3D model", fd, start, got)) return false;
    close(fd);
    // The content outranks the name: a PNG under a model's file name is still a picture.
    return !HasPngSignature(start, got) && !HasNetpbmMagic(start, got) &&
           LooksLikeModel(name, start, got);
}

Outcome ReadModelInput(const std::string& name, ModelMesh& mesh) {
    int fd = -1;
    uint8_t start[8];
    size_t got = 0;
    if (Outcome failed = OpenPictureInput(name, "a 3D model", fd, start, got)) return failed;
    // The first bytes are enough to tell the kind; ReadModel is given the name, not this
    // descriptor.
    close(fd);
    if (HasPngSignature(start, got) || HasNetpbmMagic(start, got)) {
        return ReadFailure(name,
                           "not a 3D model (OBJ, STL, PLY, glTF or another the library reads)");
    }
    if (!LooksLikeModel(name, start, got)) {
        // Without the library its other formats cannot be told: that is the reason to give.
        if (Outcome missing = ModelLibraryMissing(name)) return missing;
        return ReadFailure(name,
                           "not a 3D model (OBJ, STL, PLY, glTF or another the library reads)");
    }
    return ReadModel(name, mesh);
}

Outcome BeginDepthSource(const std::string& name, DepthSource& source, const ModelScene* scene) {
    int fd = -1;
    uint8_t start[8];
    size_t got = 0;
    if (Outcome failed = OpenPictureInput(name, "a drawing file or a picture", fd, start, got)) {
        return failed;
    }
    if (HasPngSignature(start, got) || HasNetpbmMagic(start, got)) {
        // Shared because the callbacks below outlive this function and std::function needs them
        // copyable: each copy must move the same reader on.
        auto picture = std::make_shared<DepthPictureRows>();
        if (Outcome failed =
                BeginPictureReadOn(picture->Reader, fd, start, got, name, PngRowForm::Depth)) {
            return failed;
        }
        source.Picture = true;
        source.Width = picture->Reader.Width;
        source.Height = picture->Reader.Height;
        if (picture->Reader.Form == PngRowForm::Grey8) {
            picture->Grey8.resize(static_cast<size_t>(source.Width));
        } else {
            picture->Grey16.resize(static_cast<size_t>(source.Width));
        }
        source.Row.resize(static_cast<size_t>(source.Width));
        const int width = source.Width;
        source.ReadPictureRow = [picture, width](int y, float* depth) {
            return ReadDepthRow(*picture, y, width, depth);
        };
        source.FinishPicture = [picture] { return FinishPictureRead(picture->Reader); };
        if (picture->Reader.Form == PngRowForm::Grey8) {
            // Uses the same reader and buffer as ReadPictureRow, so a call to either advances
            // both. For 16-bit pictures it stays empty, which tells the two depths apart.
            source.ReadGreyRow = [picture](int y, uint8_t* grey) {
                if (Outcome failed = ReadGreysTo(*picture, y)) return failed;
                std::copy(picture->Grey8.begin(), picture->Grey8.end(), grey);
                return Outcome();
            };
        }
        return std::nullopt;
    }
    // As the drawing file's reader tells one: its size and its block's two header words.
    std::vector<uint8_t> bytes(DrawingFileSize);
    // The bytes already taken cannot be read again from a stream, so they go to the front and
    // ReadStart continues after them.
    std::copy(start, start + got, bytes.begin());
    size_t rest = 0;
    // Fewer than 8 bytes at the start mean the input has already ended, so no more is asked for.
    const Outcome read =
        got < 8 ? std::nullopt : ReadStart(fd, name, bytes.data() + got, bytes.size() - got, rest);
    close(fd);  // "-" is a copy of standard input's descriptor
    if (read) return read;
    // The header words are little-endian: bytes 0x34, 0x12 make 0x1234. An input that ends early
    // fails on the size before its zero filling matters.
    const bool drawing = got + rest == DrawingFileSize &&
                         (bytes[0] | bytes[1] << 8) == DrawingWidthWord &&
                         (bytes[2] | bytes[3] << 8) == DrawingHeightWord;
    if (!drawing && scene != nullptr && LooksLikeModel(name, start, got)) {
        ModelMesh mesh;
        if (Outcome failed = ReadModel(name, mesh)) return failed;
        if (Outcome failed = BeginModelDepthSource(mesh, *scene, source)) {
            // A failure of kind Other does not carry the input's name, so it is rewrapped with it;
            // other kinds pass unchanged.
            return failed->Kind == FailureKind::Other ? ReadFailure(name, failed->Reason) : failed;
        }
        return std::nullopt;
    }
    if (!drawing) {
        // A model could have been given: without the library, that is the reason to give.
        if (scene != nullptr) {
            if (Outcome missing = ModelLibraryMissing(name)) return missing;
        }
        return ReadFailure(name, "neither a drawing file nor a PNG or netpbm picture");
    }
    if (!OpenRenderGraphics()) return OtherFailure("graphics mode refused");
    CanvasDepthSource(BlockToCanvas(ImageBlock(bytes.begin(), bytes.end())), source);
    return std::nullopt;
}
