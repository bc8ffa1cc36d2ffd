// decode: a stereogram's rows read as grey, their depth recovered by the engine's decoder a block
// of rows at a time and written as they are made.
#include "render/commands/decode.h"

#include <string>

#include "render/failure.h"
#include "render/pipeline/decode_stream.h"
#include "render/render.h"
#include "render/sinks/picture_writer.h"
#include "render/sources/picture_reader.h"
#include "sirds/sirds.h"

Outcome RunDecode(const RenderOptions& given) {
    const std::string& input = given.Files[0];
    const std::string& output = given.Files[1];
    const EngineOptions& options = given.Engine;
    PictureRowReader reader;
    if (Outcome failed = BeginPictureRead(reader, input, PngRowForm::Grey8)) return failed;
    // Whatever else fails, a damaged picture is told first.
    const SirdsDecodeSettings decode = DecodeSettingsOf(options);
    if (CheckSirdsDecodeSettings(decode, reader.Width) != SirdsError::None) {
        if (Outcome damaged = FinishPictureRead(reader)) return damaged;
        return ReadFailure(input, std::to_string(reader.Width) +
                                      " pixels wide, too narrow for separations up to " +
                                      std::to_string(decode.MaxSeparation) +
                                      " (the largest must be less than the width; see --max-sep)");
    }
    PictureRows picture;
    picture.Width = reader.Width;
    picture.Height = reader.Height;
    picture.Dpi = options.Settings.Dpi;
    PictureRowWriter writer;
    if (Outcome begun = BeginPictureRows(writer, output, given.Format, picture)) {
        if (Outcome damaged = FinishPictureRead(reader)) return damaged;
        return begun;
    }
    if (Outcome failed = StreamDecodedPicture(
            decode, reader, options.Threads,
            [&writer](const uint8_t* row) { return WritePictureRow(writer, row); })) {
        return failed;
    }
    return FinishPictureRows(writer);
}
