// Pictures read a row at a time by the reader of their format.
#include "render/sources/picture_reader.h"

#include <unistd.h>

#include <vector>

#include "disk/careful_file.h"
#include "render/sources/picture_input.h"

Outcome BeginPictureReadOn(PictureRowReader& reader, int fd, const uint8_t* start, size_t taken,
                           const std::string& name, PngRowForm form) {
    // The test needs two bytes, so an empty or one-byte input goes to the PNG reader, which
    // refuses it.
    reader.Netpbm = HasNetpbmMagic(start, taken);
    reader.NextRow = 0;
    if (reader.Netpbm) {
        if (Outcome failed = BeginNetpbmReadOn(reader.Pnm, fd, start, taken, name, form)) {
            return failed;
        }
        // Copied only after the header is read, because a requested form of Depth has by then been
        // settled as Grey8 or Grey16.
        reader.Width = reader.Pnm.Width;
        reader.Height = reader.Pnm.Height;
        reader.Form = reader.Pnm.Form;
        return std::nullopt;
    }
    if (Outcome failed = BeginPngReadOn(reader.Png, fd, start, taken, name, form)) return failed;
    reader.Width = reader.Png.Width;
    reader.Height = reader.Png.Height;
    reader.Form = reader.Png.Form;
    return std::nullopt;
}

Outcome BeginPictureRead(PictureRowReader& reader, const std::string& name, PngRowForm form) {
    int fd = -1;
    std::string reason;
    if (OpenInputFile(name, FileKinds::StreamsToo, fd, reason) != InputResult::Ok) {
        return OpenFailure(name, reason);
    }
    uint8_t start[8];
    size_t got = 0;
    if (Outcome failed = ReadStart(fd, name, start, sizeof start, got)) {
        // No reader holds fd yet, so it is closed here; from BeginPictureReadOn on, the format's
        // reader closes it.
        close(fd);
        return failed;
    }
    return BeginPictureReadOn(reader, fd, start, got, name, form);
}

template <typename T>
static Outcome ReadRow(PictureRowReader& reader, T* row) {
    // The type of row picks the 8-bit or 16-bit overload, and that overload refuses a form of the
    // other width.
    Outcome read = reader.Netpbm ? ReadNetpbmRow(reader.Pnm, row) : ReadPngRow(reader.Png, row);
    // An Outcome holding a value is a failure, so NextRow moves on only when a row was handed
    // over.
    if (!read) ++reader.NextRow;
    return read;
}

Outcome ReadPictureRow(PictureRowReader& reader, uint8_t* row) {
    return ReadRow(reader, row);
}

Outcome ReadPictureRow(PictureRowReader& reader, uint16_t* row) {
    return ReadRow(reader, row);
}

Outcome FinishPictureRead(PictureRowReader& reader) {
    return reader.Netpbm ? FinishNetpbmRead(reader.Pnm) : FinishPngRead(reader.Png);
}

Outcome ReadGreyPicture(const std::string& path, GreyPicture& picture) {
    PictureRowReader reader;
    if (Outcome failed = BeginPictureRead(reader, path, PngRowForm::Grey8)) return failed;
    // Widened before multiplying, so the product is not taken in int.
    const long pixels = static_cast<long>(reader.Width) * reader.Height;
    // Checked before the pixel buffer is allocated; on this return the reader's destructor closes
    // the input.
    if (pixels > MaxPicturePixels) {
        return ReadFailure(path, "the picture is " + std::to_string(reader.Width) + " x " +
                                     std::to_string(reader.Height) + " pixels, more than " +
                                     std::to_string(MaxPicturePixels) + " for this command");
    }
    // Filled apart from the caller's picture, which a failure in any later row must leave
    // untouched.
    GreyPicture read{reader.Width, reader.Height,
                     std::vector<uint8_t>(static_cast<size_t>(pixels))};
    for (int y = 0; y < read.Height; ++y) {
        // Rows lie end to end without padding: at Width 100, row 3 starts at byte 300.
        if (Outcome failed =
                ReadPictureRow(reader, read.Pixels.data() + static_cast<size_t>(y) * read.Width)) {
            return failed;
        }
    }
    // All rows are read by now, but a PNG's remaining chunks are still checked, and damage there
    // also fails the read.
    if (Outcome failed = FinishPictureRead(reader)) return failed;
    picture = std::move(read);
    return std::nullopt;
}
