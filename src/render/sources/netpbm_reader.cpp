// Netpbm pictures read a row at a time from a descriptor through a block of input: the header
// parsed by hand (tokens and comments, or PAM's lines), then each row's values taken as text or as
// raw bytes, checked against the maxval and scaled to the bits a PNG's rows come in.
#include "render/sources/netpbm_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "disk/careful_file.h"

bool HasNetpbmMagic(const uint8_t* bytes, size_t count) {
    return count >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '7';
}

NetpbmRowReader::~NetpbmRowReader() {
    if (Fd >= 0) close(Fd);
}

static void EndNetpbmRead(NetpbmRowReader& reader) {
    if (reader.Fd >= 0) close(reader.Fd);
    reader.Fd = -1;
    reader.Input = {};
    reader.Samples = {};
    reader.Scaled = {};
    reader.Narrow = {};
}

// Why a read stopped, when it was not the data's end: the system's reason.
struct ReadStop {
    std::string Reason;
};

// The next byte of the input, or -1 at its end or when it cannot be read (stop.Reason then says
// why).
static int NextByte(NetpbmRowReader& reader, ReadStop& stop) {
    if (reader.InputAt == reader.InputEnd) {
        if (reader.Fd < 0) return -1;
        ssize_t got;
        do {
            got = read(reader.Fd, reader.Input.data(), reader.Input.size());
        } while (got < 0 && errno == EINTR);
        if (got < 0) stop.Reason = "cannot be read: " + SystemReason(errno);
        if (got <= 0) return -1;
        reader.InputAt = 0;
        reader.InputEnd = static_cast<size_t>(got);
    }
    return reader.Input[reader.InputAt++];
}

static bool IsSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The next character that is not white space or in a comment ("#" to the end of its line), or -1.
static int NextToken(NetpbmRowReader& reader, ReadStop& stop) {
    for (;;) {
        int c = NextByte(reader, stop);
        if (c == '#') {
            while (c >= 0 && c != '\n' && c != '\r') c = NextByte(reader, stop);
        }
        if (c < 0 || !IsSpace(c)) return c;
    }
}

// A decimal whole number of the header or of a plain picture's data, and the character after it
// (put in *after, or the one found instead of a digit, -1 at the input's end); false when there is
// none or it is over 4294967295.
static bool ReadNumber(NetpbmRowReader& reader, ReadStop& stop, uint64_t& value, int* after) {
    int c = NextToken(reader, stop);
    if (after != nullptr) *after = c;
    if (c < '0' || c > '9') return false;
    value = 0;
    while (c >= '0' && c <= '9') {
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 0xFFFFFFFFu) return false;
        c = NextByte(reader, stop);
    }
    // A number ends at white space, a comment (read to its line's end, which then stands for the
    // white space after the number) or the input's end.
    if (c == '#') {
        while (c >= 0 && c != '\n' && c != '\r') c = NextByte(reader, stop);
    }
    if (after != nullptr) *after = c;
    return c < 0 || IsSpace(c);
}

// The header of P1..P6: width, height and (but for a PBM) maxval, then the one white space
// character before the raster. Nothing or what is wrong.
static std::string ReadPnmHeader(NetpbmRowReader& reader, ReadStop& stop, uint64_t& width,
                                 uint64_t& height, uint64_t& maxval) {
    const bool bitmap = reader.Kind == '1' || reader.Kind == '4';
    if (!ReadNumber(reader, stop, width, nullptr) || !ReadNumber(reader, stop, height, nullptr)) {
        return "a bad header: no width and height";
    }
    maxval = 1;
    if (!bitmap && !ReadNumber(reader, stop, maxval, nullptr)) return "a bad header: no maxval";
    return {};
}

// The header of P7: lines of a keyword and its value up to ENDHDR. Nothing or what is wrong.
static std::string ReadPamHeader(NetpbmRowReader& reader, ReadStop& stop, uint64_t& width,
                                 uint64_t& height, uint64_t& maxval, uint64_t& depth,
                                 std::string& tupleType) {
    int c = NextByte(reader, stop);
    if (c != '\n' && c != '\r' && c != ' ' && c != '\t') return "a bad header";
    bool ended = false, haveWidth = false, haveHeight = false, haveDepth = false, haveMax = false;
    while (!ended) {
        std::string line;
        for (c = NextByte(reader, stop); c >= 0 && c != '\n'; c = NextByte(reader, stop)) {
            if (line.size() > 1000) return "a bad header: a line too long";
            line += static_cast<char>(c);
        }
        if (c < 0 && line.empty()) return "a bad header: no ENDHDR";
        size_t at = line.find_first_not_of(" \t\r");
        if (at == std::string::npos || line[at] == '#') continue;
        const size_t keyEnd = std::min(line.find_first_of(" \t\r", at), line.size());
        const std::string key = line.substr(at, keyEnd - at);
        at = std::min(line.find_first_not_of(" \t\r", keyEnd), line.size());
        std::string value = line.substr(at);
        while (!value.empty() &&
               (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) {
            value.pop_back();
        }
        if (key == "ENDHDR") {
            ended = true;
        } else if (key == "TUPLTYPE") {
            tupleType = value;
        } else if (key == "WIDTH" || key == "HEIGHT" || key == "DEPTH" || key == "MAXVAL") {
            if (value.empty() || value.size() > 10 ||
                value.find_first_not_of("0123456789") != std::string::npos) {
                return "a bad header: " + key + " " + value;
            }
            const uint64_t number = std::stoull(value);
            if (key == "WIDTH") width = number, haveWidth = true;
            if (key == "HEIGHT") height = number, haveHeight = true;
            if (key == "DEPTH") depth = number, haveDepth = true;
            if (key == "MAXVAL") maxval = number, haveMax = true;
        } else {
            return "a bad header: " + key;
        }
    }
    if (!haveWidth || !haveHeight || !haveDepth || !haveMax) {
        return "a bad header: WIDTH, HEIGHT, DEPTH and MAXVAL are wanted";
    }
    // The tuple types there are, with the values a pixel each has; any other is taken by its depth.
    static const struct {
        const char* Name;
        uint64_t Depth;
    } known[] = {{"BLACKANDWHITE", 1},       {"GRAYSCALE", 1},       {"RGB", 3},
                 {"BLACKANDWHITE_ALPHA", 2}, {"GRAYSCALE_ALPHA", 2}, {"RGB_ALPHA", 4}};
    for (const auto& k : known) {
        if (tupleType == k.Name && depth != k.Depth) {
            return "a bad header: TUPLTYPE " + tupleType + " with DEPTH " + std::to_string(depth);
        }
    }
    if (depth < 1 || depth > 4) {
        return "DEPTH " + std::to_string(depth) +
               ": only grey, grey and alpha, RGB and RGB and "
               "alpha pictures are read";
    }
    return {};
}

// The failure of a picture that cannot be read, naming it.
static Failure NotReadable(const NetpbmRowReader& reader, const std::string& why) {
    return ReadFailure(reader.Name, "not a readable netpbm picture (" + why + ")");
}

Outcome BeginNetpbmReadOn(NetpbmRowReader& reader, int fd, const uint8_t* start, size_t taken,
                          const std::string& name, PngRowForm form) {
    reader.Fd = fd;
    reader.Name = name;
    reader.Input.resize(64 * 1024);
    taken = std::min(taken, reader.Input.size());
    std::copy(start, start + taken, reader.Input.begin());
    reader.InputAt = 0;
    reader.InputEnd = taken;
    ReadStop stop;
    const int p = NextByte(reader, stop), digit = NextByte(reader, stop);
    if (p != 'P' || digit < '1' || digit > '7') {
        EndNetpbmRead(reader);
        return NotReadable(reader, "no netpbm magic number");
    }
    reader.Kind = static_cast<char>(digit);
    reader.Plain = digit <= '3';
    uint64_t width = 0, height = 0, maxval = 0, depth = 1;
    std::string tupleType, wrong;
    if (digit == '7') {
        wrong = ReadPamHeader(reader, stop, width, height, maxval, depth, tupleType);
    } else {
        wrong = ReadPnmHeader(reader, stop, width, height, maxval);
        depth = digit == '3' || digit == '6' ? 3 : 1;
    }
    reader.BlackIsOne = digit == '1' || digit == '4';
    if (wrong.empty() && (width == 0 || height == 0)) wrong = "a picture of no pixels";
    if (wrong.empty() && maxval == 0) wrong = "maxval 0";
    if (wrong.empty() && maxval > 65535)
        wrong = "maxval " + std::to_string(maxval) + ", over 65535";
    if (!wrong.empty()) {
        if (!stop.Reason.empty()) wrong = stop.Reason;
        EndNetpbmRead(reader);
        return NotReadable(reader, wrong);
    }
    if (width > MaxPngSide || height > MaxPngSide) {
        EndNetpbmRead(reader);
        return ReadFailure(name, "the picture is " + std::to_string(width) + " x " +
                                     std::to_string(height) + " pixels, more than " +
                                     std::to_string(MaxPngSide) + " a side");
    }
    reader.Width = static_cast<int>(width);
    reader.Height = static_cast<int>(height);
    reader.Depth = static_cast<int>(depth);
    reader.MaxVal = static_cast<unsigned>(maxval);
    if (form == PngRowForm::Depth) {
        const bool plainGrey = depth == 1 && 255 % maxval == 0;
        form = plainGrey ? PngRowForm::Grey8 : PngRowForm::Grey16;
    }
    reader.Form = form;
    reader.Samples.resize(static_cast<size_t>(reader.Width) * reader.Depth);
    reader.Scaled.resize(reader.Samples.size());
    if (form == PngRowForm::Grey8 && reader.Depth > 1) reader.Narrow.resize(reader.Samples.size());
    return std::nullopt;
}

// The file's values of the next row into Samples, checked against the maxval; false with why.
static bool ReadSamples(NetpbmRowReader& reader, std::string& why) {
    ReadStop stop;
    const size_t count = reader.Samples.size();
    uint16_t* samples = reader.Samples.data();
    const auto cutShort = [&] {
        why = stop.Reason.empty() ? "the picture is cut short" : stop.Reason;
        return false;
    };
    if (reader.Kind == '1') {
        for (size_t i = 0; i < count; ++i) {
            const int c = NextToken(reader, stop);
            if (c < 0) return cutShort();
            if (c != '0' && c != '1') {
                why = "a bad value in the data";
                return false;
            }
            samples[i] = static_cast<uint16_t>(c - '0');
        }
        return true;
    }
    if (reader.Plain) {
        for (size_t i = 0; i < count; ++i) {
            uint64_t value = 0;
            int after = 0;
            if (!ReadNumber(reader, stop, value, &after)) {
                if (after < 0) return cutShort();
                why = "a bad value in the data";
                return false;
            }
            if (value > reader.MaxVal) {
                why = "a value " + std::to_string(value) + " over the maxval " +
                      std::to_string(reader.MaxVal);
                return false;
            }
            samples[i] = static_cast<uint16_t>(value);
        }
        return true;
    }
    if (reader.Kind == '4') {
        const size_t bytes = (count + 7) / 8;
        for (size_t b = 0; b < bytes; ++b) {
            const int c = NextByte(reader, stop);
            if (c < 0) return cutShort();
            for (size_t k = 0; k < 8 && b * 8 + k < count; ++k) {
                samples[b * 8 + k] = static_cast<uint16_t>((c >> (7 - k)) & 1);
            }
        }
        return true;
    }
    const bool two = reader.MaxVal > 255;
    for (size_t i = 0; i < count; ++i) {
        // Whole runs of the block at once when they are there; a byte at a time across its edge.
        if (!two && reader.InputEnd - reader.InputAt >= count - i) {
            const uint8_t* from = reader.Input.data() + reader.InputAt;
            for (size_t k = i; k < count; ++k) samples[k] = from[k - i];
            reader.InputAt += count - i;
            break;
        }
        const int high = NextByte(reader, stop);
        if (high < 0) return cutShort();
        if (!two) {
            samples[i] = static_cast<uint16_t>(high);
            continue;
        }
        const int low = NextByte(reader, stop);
        if (low < 0) return cutShort();
        samples[i] = static_cast<uint16_t>(high << 8 | low);
    }
    if (reader.MaxVal != 255 && reader.MaxVal != 65535) {
        for (size_t i = 0; i < count; ++i) {
            if (samples[i] > reader.MaxVal) {
                why = "a value " + std::to_string(samples[i]) + " over the maxval " +
                      std::to_string(reader.MaxVal);
                return false;
            }
        }
    }
    return true;
}

// The row's values scaled from the maxval to the form's bits (a PBM's 1, black, made 0 first).
static void ScaleSamples(NetpbmRowReader& reader) {
    const uint64_t top = reader.Form == PngRowForm::Grey8 ? 255 : 65535;
    const uint64_t max = reader.MaxVal;
    const size_t count = reader.Samples.size();
    if (reader.BlackIsOne) {
        for (size_t i = 0; i < count; ++i) {
            reader.Scaled[i] = reader.Samples[i] != 0 ? 0 : static_cast<uint16_t>(top);
        }
    } else if (max == top) {
        std::copy(reader.Samples.begin(), reader.Samples.end(), reader.Scaled.begin());
    } else {
        for (size_t i = 0; i < count; ++i) {
            reader.Scaled[i] = static_cast<uint16_t>((reader.Samples[i] * top + max / 2) / max);
        }
    }
}

static Outcome ReadNextRow(NetpbmRowReader& reader) {
    if (reader.NextRow >= reader.Height) return ReadFailure(reader.Name, "no more rows");
    std::string why;
    if (!ReadSamples(reader, why)) {
        const Failure failure = NotReadable(reader, why);
        EndNetpbmRead(reader);
        reader.NextRow = reader.Height;
        return failure;
    }
    ScaleSamples(reader);
    ++reader.NextRow;
    return std::nullopt;
}

// A raw row of one byte a pixel at maxval 255 (P5, or a PAM of depth 1), whose bytes are its
// values as they are handed over: copied from the input straight into the row, a block at a
// time. False with why when the data ends first.
static bool CopyRawRow(NetpbmRowReader& reader, uint8_t* row, std::string& why) {
    size_t need = static_cast<size_t>(reader.Width);
    while (need > 0) {
        if (reader.InputAt == reader.InputEnd) {
            ReadStop stop;
            const int c = NextByte(reader, stop);  // fills the input anew
            if (c < 0) {
                why = stop.Reason.empty() ? "the picture is cut short" : stop.Reason;
                return false;
            }
            *row++ = static_cast<uint8_t>(c);
            --need;
            continue;
        }
        const size_t take = std::min(need, reader.InputEnd - reader.InputAt);
        std::memcpy(row, reader.Input.data() + reader.InputAt, take);
        reader.InputAt += take;
        row += take;
        need -= take;
    }
    return true;
}

Outcome ReadNetpbmRow(NetpbmRowReader& reader, uint8_t* row) {
    if (reader.Form != PngRowForm::Grey8) {
        return ReadFailure(reader.Name, "rows of 16 bits read into bytes");
    }
    if (reader.Depth == 1 && !reader.Plain && reader.MaxVal == 255 &&
        reader.NextRow < reader.Height) {
        std::string why;
        if (!CopyRawRow(reader, row, why)) {
            const Failure failure = NotReadable(reader, why);
            EndNetpbmRead(reader);
            reader.NextRow = reader.Height;
            return failure;
        }
        ++reader.NextRow;
        return std::nullopt;
    }
    if (Outcome failed = ReadNextRow(reader)) return failed;
    const size_t count = reader.Scaled.size();
    uint8_t* values = reader.Depth == 1 ? row : reader.Narrow.data();
    for (size_t i = 0; i < count; ++i) values[i] = static_cast<uint8_t>(reader.Scaled[i]);
    if (reader.Depth == 1) return std::nullopt;
    GreyFromValues(values, reader.Depth, reader.Width, row);
    return std::nullopt;
}

Outcome ReadNetpbmRow(NetpbmRowReader& reader, uint16_t* row) {
    if (reader.Form == PngRowForm::Grey8) {
        return ReadFailure(reader.Name, "rows of 8 bits read into 16");
    }
    if (Outcome failed = ReadNextRow(reader)) return failed;
    const uint16_t* v = reader.Scaled.data();
    if (reader.Form != PngRowForm::Rgba16) {
        GreyFromValues(v, reader.Depth, reader.Width, row);
        return std::nullopt;
    }
    for (int x = 0; x < reader.Width; ++x, row += 4) {
        const uint16_t* p = v + static_cast<size_t>(x) * reader.Depth;
        switch (reader.Depth) {
            case 1:
                row[0] = row[1] = row[2] = p[0];
                row[3] = 0xFFFF;
                break;
            case 2:
                row[0] = row[1] = row[2] = p[0];
                row[3] = p[1];
                break;
            case 3:
                row[0] = p[0], row[1] = p[1], row[2] = p[2];
                row[3] = 0xFFFF;
                break;
            default:
                row[0] = p[0], row[1] = p[1], row[2] = p[2];
                row[3] = p[3];
                break;
        }
    }
    return std::nullopt;
}

Outcome FinishNetpbmRead(NetpbmRowReader& reader) {
    while (reader.NextRow < reader.Height) {
        if (Outcome failed = ReadNextRow(reader)) return failed;
    }
    EndNetpbmRead(reader);
    return std::nullopt;
}
