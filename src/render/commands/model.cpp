// model: a 3D model read, turned, fitted and rasterised into its depth buffer, written a row at a
// time as 16-bit grey (z 0..1 as 0..65535, the values sirds reads back as the same depth).
#include "render/commands/model.h"

#include <cmath>
#include <vector>

#include "render/sinks/png_writer.h"
#include "render/sources/depth_input.h"

Outcome RunModel(const RenderOptions& options) {
    const std::string& input = options.Files[0];
    const ModelScene scene = ModelSceneOf(options);
    ModelMesh mesh;
    if (Outcome failed = ReadModelInput(input, mesh)) return failed;
    DepthSource source;
    if (Outcome failed = BeginModelDepthSource(mesh, scene, source)) {
        return ReadFailure(input, failed->Reason);
    }
    mesh = {};  // the depth buffer is all that is kept
    // zlib's quickest: at zlib's default a large depth picture's deflating costs twice its
    // rendering (0.7 s against 0.35 s at 4000 x 3000, files about 30 % smaller).
    PngRowWriter writer;
    if (Outcome failed = BeginPngGrey16Rows(writer, options.Files[1], source.Width, source.Height,
                                            PngDeflate::Quick)) {
        return failed;
    }
    std::vector<uint8_t> row(static_cast<size_t>(source.Width) * 2);
    for (int y = 0; y < source.Height; ++y) {
        const float* depth = source.Whole.data() + static_cast<size_t>(y) * source.Width;
        for (int x = 0; x < source.Width; ++x) {
            const auto grey = static_cast<uint16_t>(std::lround(depth[x] * 65535.0f));
            row[2 * static_cast<size_t>(x)] = static_cast<uint8_t>(grey >> 8);
            row[2 * static_cast<size_t>(x) + 1] = static_cast<uint8_t>(grey);
        }
        if (Outcome failed = WritePngRow(writer, row.data())) return failed;
    }
    return FinishPngRows(writer);
}
