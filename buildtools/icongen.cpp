// Build tool: turns the readable text form of the 20 tool icons (data/icons.txt) into the icon
// file quorvant.dat, 20 image blocks of 20 x 16 pixels, 198 bytes each.
//
// The text form: lines starting with '#' and blank lines are skipped. Each picture starts with a
// line "icon N NAME..." (N = 1..20 in order) followed by 16 rows of 20 characters, one hex digit
// 0-9/A-F (either case) a pixel, the colour index of the pixel.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int IconWidth = 20;
constexpr int IconHeight = 16;
constexpr int IconCount = 20;
constexpr int StripBytes = (IconWidth + 7) / 8;              // 3
constexpr int BlockBytes = 6 + 4 * StripBytes * IconHeight;  // 198, as ImageSize gives
using Picture = std::vector<std::vector<uint8_t>>;           // [row][column] colours

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool Fail(const std::string& file, int line, const std::string& message) {
    std::cerr << "icongen: " << file;
    if (line > 0) std::cerr << ":" << line;
    std::cerr << ": " << message << "\n";
    return false;
}

std::string Trimmed(const std::string& s) {
    size_t end = s.size();
    while (end > 0 && (s[end - 1] == ' ' || s[end - 1] == '\t' || s[end - 1] == '\r')) --end;
    return s.substr(0, end);
}

bool ReadPictures(const std::string& file, std::vector<Picture>& pictures) {
    std::ifstream in(file);
    if (!in) return Fail(file, 0, "cannot open the icon text");
    std::string raw;
    int lineNo = 0;
    Picture* current = nullptr;
    int headerLine = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        const std::string line = Trimmed(raw);
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("icon", 0) == 0) {
            if (current && current->size() != IconHeight)
                return Fail(file, headerLine,
                            "icon has " + std::to_string(current->size()) + " rows, expected 16");
            std::istringstream words(line.substr(4));
            int number = 0;
            if (!(words >> number))
                return Fail(file, lineNo, "\"icon\" must be followed by its number");
            if (number != static_cast<int>(pictures.size()) + 1)
                return Fail(file, lineNo,
                            "icon " + std::to_string(number) + " out of order, expected icon " +
                                std::to_string(pictures.size() + 1));
            if (number > IconCount) return Fail(file, lineNo, "more than 20 icons");
            pictures.emplace_back();
            current = &pictures.back();
            headerLine = lineNo;
            continue;
        }
        if (!current) return Fail(file, lineNo, "pixel row before the first \"icon\" line");
        if (current->size() == IconHeight)
            return Fail(file, lineNo,
                        "more than 16 rows in icon " + std::to_string(pictures.size()));
        if (line.size() != IconWidth)
            return Fail(file, lineNo,
                        "row has " + std::to_string(line.size()) + " characters, expected 20");
        std::vector<uint8_t> row;
        for (char c : line) {
            const int v = HexValue(c);
            if (v < 0) return Fail(file, lineNo, std::string("'") + c + "' is not a colour (0-F)");
            row.push_back(static_cast<uint8_t>(v));
        }
        current->push_back(row);
    }
    if (current && current->size() != IconHeight)
        return Fail(file, headerLine,
                    "icon has " + std::to_string(current->size()) + " rows, expected 16");
    if (pictures.size() != IconCount)
        return Fail(file, 0, "found " + std::to_string(pictures.size()) + " icons, expected 20");
    return true;
}

// One image block: W-1, H-1 little-endian, then per row the strips of planes 3, 2, 1, 0 with the
// leftmost pixel in bit 7, and two trailing bytes that carry nothing.
void AppendBlock(const Picture& picture, std::vector<uint8_t>& out) {
    const size_t start = out.size();
    out.resize(start + BlockBytes, 0);
    uint8_t* block = out.data() + start;
    block[0] = IconWidth - 1;
    block[2] = IconHeight - 1;
    for (int y = 0; y < IconHeight; ++y) {
        for (int strip = 0; strip < 4; ++strip) {
            const int plane = 3 - strip;
            uint8_t* bytes = block + 4 + (y * 4 + strip) * StripBytes;
            for (int x = 0; x < IconWidth; ++x)
                if (picture[y][x] >> plane & 1)
                    bytes[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: icongen ICONS.txt OUTPUT.dat\n";
        return 2;
    }
    std::vector<Picture> pictures;
    if (!ReadPictures(argv[1], pictures)) return 1;
    std::vector<uint8_t> bytes;
    for (const Picture& p : pictures) AppendBlock(p, bytes);

    // Written under a temporary name and renamed, so a failed build never leaves a short file.
    const std::string target = argv[2];
    const std::string temporary = target + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            return Fail(target, 0, "cannot write the icon file"), 1;
        }
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::remove(temporary.c_str());
        return Fail(target, 0, "cannot write the icon file"), 1;
    }
    return 0;
}
