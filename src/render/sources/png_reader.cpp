// PNG pictures read a row at a time through libpng and the careful reader. Each procedure that
// calls libpng sets its own error jump and holds nothing with a destructor, so a jump skips
// nothing; it changes only what lives in the reader, never its own locals, which a jump back into
// it would leave undefined.
#include "render/sources/png_reader.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "disk/careful_file.h"

static void ReadFailed(png_structp png, png_const_charp message) {
    PngRowReader* reader = static_cast<PngRowReader*>(png_get_error_ptr(png));
    // libpng's own want of memory ("Out of memory", "insufficient memory", zlib's).
    if (strcasestr(message, "memory") != nullptr) reader->OutOfMemory = true;
    if (message != reader->Message) {
        std::snprintf(reader->Message, sizeof reader->Message, "%s", message);
    }
    png_longjmp(png, 1);
}

// Warnings (an odd colour profile and the like) change nothing in the pixels; the last one is kept
// for the message should the read fail.
static void ReadWarned(png_structp png, png_const_charp message) {
    PngRowReader* reader = static_cast<PngRowReader*>(png_get_error_ptr(png));
    std::snprintf(reader->Warning, sizeof reader->Warning, "%s", message);
}

// libpng's bytes from the descriptor, a block at a time (a pipe gives what it has).
static void ReadInput(png_structp png, png_bytep data, png_size_t length) {
    PngRowReader* reader = static_cast<PngRowReader*>(png_get_io_ptr(png));
    while (length > 0) {
        if (reader->InputAt == reader->InputEnd) {
            ssize_t got;
            do {
                got = read(reader->Fd, reader->Input.data(), reader->Input.size());
            } while (got < 0 && errno == EINTR);
            if (got < 0) {
                std::snprintf(reader->Message, sizeof reader->Message, "cannot be read: %s",
                              std::strerror(errno));
                png_error(png, reader->Message);
            }
            if (got == 0) png_error(png, "the picture is cut short");
            reader->InputAt = 0;
            reader->InputEnd = static_cast<size_t>(got);
        }
        const size_t take = std::min(length, reader->InputEnd - reader->InputAt);
        std::memcpy(data, reader->Input.data() + reader->InputAt, take);
        reader->InputAt += take;
        data += take;
        length -= take;
    }
}

// The header, the size checked, and libpng told how to hand the rows over.
static bool StartRead(PngRowReader* reader) {
    if (setjmp(png_jmpbuf(reader->Png))) return false;
    png_set_read_fn(reader->Png, reader, ReadInput);
    // Only the image chunks and tRNS change the pixels; every other chunk is skipped unheld, so
    // a tiny file declaring a chunk of gigabytes cannot make the reader reserve them.
    png_set_keep_unknown_chunks(reader->Png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(reader->Png, reader->Info);
    const png_uint_32 width = png_get_image_width(reader->Png, reader->Info);
    const png_uint_32 height = png_get_image_height(reader->Png, reader->Info);
    reader->Interlaced = png_get_interlace_type(reader->Png, reader->Info) != PNG_INTERLACE_NONE;
    if (width > MaxPngSide || height > MaxPngSide) {
        reader->TooLarge = true;
        std::snprintf(reader->Message, sizeof reader->Message,
                      "the picture is %u x %u pixels, more than %d a side", width, height,
                      MaxPngSide);
        png_error(reader->Png, reader->Message);
    }
    if (reader->Interlaced && uint64_t{width} * height > MaxInterlacedPixels) {
        reader->TooLarge = true;
        std::snprintf(reader->Message, sizeof reader->Message,
                      "the picture is interlaced and %u x %u pixels: an interlaced picture is read "
                      "whole, at most %ld pixels; save it without interlacing",
                      width, height, MaxInterlacedPixels);
        png_error(reader->Png, reader->Message);
    }
    reader->Width = static_cast<int>(width);
    reader->Height = static_cast<int>(height);
    if (reader->Form == PngRowForm::Depth) {
        const bool plainGrey =
            png_get_color_type(reader->Png, reader->Info) == PNG_COLOR_TYPE_GRAY &&
            png_get_bit_depth(reader->Png, reader->Info) <= 8 &&
            png_get_valid(reader->Png, reader->Info, PNG_INFO_tRNS) == 0;
        reader->Form = plainGrey ? PngRowForm::Grey8 : PngRowForm::Grey16;
    }
    png_set_expand(reader->Png);
    if (reader->Form == PngRowForm::Grey8) {
        png_set_scale_16(reader->Png);
    } else {
        png_set_expand_16(reader->Png);  // 8 bits v become 257 v: the same fraction of white
        if constexpr (std::endian::native == std::endian::little) png_set_swap(reader->Png);
    }
    if (reader->Form == PngRowForm::Rgba16) {
        png_set_gray_to_rgb(reader->Png);
        png_set_add_alpha(reader->Png, 0xFFFF, PNG_FILLER_AFTER);
    }
    // Interlaced rows are taken pass by pass as libpng reads them and put in place here.
    png_read_update_info(reader->Png, reader->Info);
    reader->Channels = png_get_channels(reader->Png, reader->Info);
    reader->Sixteen = png_get_bit_depth(reader->Png, reader->Info) == 16;
    const size_t rowBytes = size_t{width} * reader->Channels * (reader->Sixteen ? 2 : 1);
    if (png_get_rowbytes(reader->Png, reader->Info) != rowBytes ||
        reader->Sixteen != (reader->Form != PngRowForm::Grey8) ||
        (reader->Form == PngRowForm::Rgba16 && reader->Channels != 4)) {
        png_error(reader->Png, "unusual layout");
    }
    return true;
}

// Values a pixel of the form, and bytes a value.
static int FormValues(PngRowForm form) {
    return form == PngRowForm::Rgba16 ? 4 : 1;
}
static size_t FormRowBytes(const PngRowReader& reader) {
    return static_cast<size_t>(reader.Width) * FormValues(reader.Form) *
           (reader.Form == PngRowForm::Grey8 ? 1 : 2);
}

// count pixels of libpng's values (T, at most Max) into the form's grey: colour weighted as the
// eye sees it, then laid over black by its alpha.
template <typename T, uint64_t Max>
static void GreyOf(const T* raw, int channels, int count, T* grey) {
    const auto weighted = [](const T* p) {
        return (299u * uint64_t{p[0]} + 587u * uint64_t{p[1]} + 114u * uint64_t{p[2]} + 500u) /
               1000u;
    };
    const auto over = [](uint64_t value, T alpha) {
        return static_cast<T>((value * alpha + Max / 2) / Max);
    };
    switch (channels) {
        case 1:
            std::copy(raw, raw + count, grey);
            break;
        case 2:
            for (int x = 0; x < count; ++x) grey[x] = over(raw[2 * x], raw[2 * x + 1]);
            break;
        case 3:
            for (int x = 0; x < count; ++x) grey[x] = static_cast<T>(weighted(raw + 3 * x));
            break;
        default:
            for (int x = 0; x < count; ++x) grey[x] = over(weighted(raw + 4 * x), raw[4 * x + 3]);
            break;
    }
}

void GreyFromValues(const uint8_t* values, int channels, int count, uint8_t* grey) {
    GreyOf<uint8_t, 255>(values, channels, count, grey);
}
void GreyFromValues(const uint16_t* values, int channels, int count, uint16_t* grey) {
    GreyOf<uint16_t, 65535>(values, channels, count, grey);
}

// count pixels of the row libpng handed over into the form.
static void ConvertRow(const PngRowReader& reader, int count, uint8_t* out) {
    if (reader.Form == PngRowForm::Grey8) {
        GreyOf<uint8_t, 255>(reader.Raw.data(), reader.Channels, count, out);
        return;
    }
    const uint16_t* raw = reinterpret_cast<const uint16_t*>(reader.Raw.data());
    uint16_t* to = reinterpret_cast<uint16_t*>(out);
    if (reader.Form == PngRowForm::Rgba16) {
        std::copy(raw, raw + 4 * count, to);
    } else {
        GreyOf<uint16_t, 65535>(raw, reader.Channels, count, to);
    }
}

static bool ReadRawRow(PngRowReader* reader) {
    if (setjmp(png_jmpbuf(reader->Png))) return false;
    png_read_row(reader->Png, reader->Raw.data(), nullptr);
    return true;
}

// An interlaced picture whole: each pass's rows, converted, put at their places.
static bool ReadInterlaced(PngRowReader* reader) {
    const size_t pixelBytes = FormRowBytes(*reader) / static_cast<size_t>(reader->Width);
    const size_t rowBytes = FormRowBytes(*reader);
    for (int pass = 0; pass < 7; ++pass) {
        const uint32_t columns = PNG_PASS_COLS(uint32_t(reader->Width), pass);
        const uint32_t rows = PNG_PASS_ROWS(uint32_t(reader->Height), pass);
        if (columns == 0 || rows == 0) continue;  // libpng skips an empty pass
        for (uint32_t i = 0; i < rows; ++i) {
            if (!ReadRawRow(reader)) return false;
            ConvertRow(*reader, static_cast<int>(columns), reader->Passed.data());
            uint8_t* row = reader->Whole.data() + PNG_ROW_FROM_PASS_ROW(i, pass) * rowBytes;
            for (uint32_t k = 0; k < columns; ++k) {
                std::memcpy(row + PNG_COL_FROM_PASS_COL(k, pass) * pixelBytes,
                            reader->Passed.data() + k * pixelBytes, pixelBytes);
            }
        }
    }
    return true;
}

// Lets go of everything the reader holds: libpng's structs, the input, the rows.
static void EndPngRead(PngRowReader& reader) {
    if (reader.Png != nullptr) png_destroy_read_struct(&reader.Png, &reader.Info, nullptr);
    reader.Png = nullptr;
    reader.Info = nullptr;
    if (reader.Fd >= 0) close(reader.Fd);
    reader.Fd = -1;
    reader.Raw = {};
    reader.Passed = {};
    reader.Whole = {};
    reader.Input = {};
}

// The failure of a read, naming the picture. A want of memory is thrown on, to end the command as
// any other.
static Failure ReadFailureOf(const PngRowReader& reader) {
    if (reader.OutOfMemory) throw std::bad_alloc();
    if (reader.TooLarge) return ReadFailure(reader.Name, reader.Message);
    std::string why = reader.Message;
    if (reader.Warning[0] != 0) why = std::string(reader.Warning) + "; " + why;
    return ReadFailure(reader.Name, "not a readable PNG picture (" + why + ")");
}

Outcome BeginPngReadOn(PngRowReader& reader, int fd, const uint8_t* start, size_t taken,
                       const std::string& name, PngRowForm form) {
    reader.Fd = fd;
    reader.Form = form;
    bool ok = false;
    reader.Name = name;
    reader.Input.resize(32 * 1024);
    std::copy(start, start + std::min<size_t>(taken, 8), reader.Input.begin());
    reader.InputEnd = std::min<size_t>(taken, 8);
    reader.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, ReadFailed, ReadWarned);
    if (reader.Png != nullptr) reader.Info = png_create_info_struct(reader.Png);
    if (reader.Info == nullptr) throw std::bad_alloc();  // libpng's structs want only memory
    if (StartRead(&reader)) {
        reader.Raw.resize(png_get_rowbytes(reader.Png, reader.Info));
        ok = true;
        if (reader.Interlaced) {
            reader.Passed.resize(FormRowBytes(reader));
            reader.Whole.resize(FormRowBytes(reader) * static_cast<size_t>(reader.Height));
            ok = ReadInterlaced(&reader);
        }
    }
    if (ok) return std::nullopt;
    const Failure failure = ReadFailureOf(reader);
    EndPngRead(reader);
    return failure;
}

Outcome BeginPngRead(PngRowReader& reader, const std::string& name, PngRowForm form) {
    int fd = -1;
    std::string reason;
    if (OpenInputFile(name, FileKinds::StreamsToo, fd, reason) != InputResult::Ok) {
        return OpenFailure(name, reason);
    }
    return BeginPngReadOn(reader, fd, nullptr, 0, name, form);
}

static Outcome ReadNextRow(PngRowReader& reader, uint8_t* row) {
    if (reader.NextRow >= reader.Height) return ReadFailure(reader.Name, "no more rows");
    const size_t bytes = FormRowBytes(reader);
    if (reader.Interlaced) {
        std::memcpy(row, reader.Whole.data() + bytes * static_cast<size_t>(reader.NextRow), bytes);
    } else {
        if (!ReadRawRow(&reader)) return ReadFailureOf(reader);
        ConvertRow(reader, reader.Width, row);
    }
    ++reader.NextRow;
    return std::nullopt;
}

Outcome ReadPngRow(PngRowReader& reader, uint8_t* row) {
    if (reader.Form != PngRowForm::Grey8) {
        return ReadFailure(reader.Name, "rows of 16 bits read into bytes");
    }
    return ReadNextRow(reader, row);
}

Outcome ReadPngRow(PngRowReader& reader, uint16_t* row) {
    if (reader.Form == PngRowForm::Grey8) {
        return ReadFailure(reader.Name, "rows of 8 bits read into 16");
    }
    return ReadNextRow(reader, reinterpret_cast<uint8_t*>(row));
}

static bool ReadEnd(PngRowReader* reader) {
    if (setjmp(png_jmpbuf(reader->Png))) return false;
    // Rows nobody asked for are read too, for the checks at the end (an interlaced picture's
    // were read with the first).
    while (!reader->Interlaced && reader->NextRow < reader->Height) {
        png_read_row(reader->Png, reader->Raw.data(), nullptr);
        ++reader->NextRow;
    }
    png_read_end(reader->Png, nullptr);
    return true;
}

Outcome FinishPngRead(PngRowReader& reader) {
    Outcome outcome;
    if (reader.Png == nullptr || !ReadEnd(&reader)) outcome = ReadFailureOf(reader);
    EndPngRead(reader);
    return outcome;
}

PngRowReader::~PngRowReader() {
    EndPngRead(*this);
}
