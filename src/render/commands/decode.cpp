// decode: a stereogram read whole as grey, its depth recovered by the engine's decoder.
#include "render/commands/decode.h"

#include <string>
#include <vector>

#include "render/failure.h"
#include "render/render.h"
#include "render/sinks/pictures.h"
#include "render/sources/picture_reader.h"
#include "sirds/sirds.h"

Outcome RunDecode(const RenderOptions& given) {
    const std::string& input = given.Files[0];
    const std::string& output = given.Files[1];
    const EngineOptions& options = given.Engine;
    GreyPicture picture;
    if (Outcome failed = ReadGreyPicture(input, picture)) return failed;
    const SirdsDecodeSettings decode = DecodeSettingsOf(options);
    if (CheckSirdsDecodeSettings(decode, picture.Width) != SirdsError::None) {
        return ReadFailure(input, std::to_string(picture.Width) +
                                      " pixels wide, too narrow for separations up to " +
                                      std::to_string(decode.MaxSeparation) +
                                      " (the largest must be less than the width; see --max-sep)");
    }
    std::vector<uint8_t> grey(picture.Pixels.size());
    DecodeSirdsPicture(decode, picture.Pixels.data(), picture.Width, picture.Height, grey.data(),
                       options.Threads);
    return WriteGreyPicture(output, given.Format, options.Settings.Dpi, grey.data(), picture.Width,
                            picture.Height);
}
