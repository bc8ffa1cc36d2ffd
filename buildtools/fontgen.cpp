// Build tool: reads the Hershey outlines of the triplex and small fonts (.jhf) and writes the C++
// source of the two stroked fonts linked into the program, scaled to their fixed metrics.
//
//   fontgen TRIPLEX.jhf SMALL.jhf OUT.cpp
//
// A .jhf glyph record is a 5-character id, a 3-character vertex count and that many pairs of
// characters, each coordinate being the character minus 'R'; the first pair holds the glyph's
// left and right bounds and " R" lifts the pen. A record may wrap across lines. The glyphs are the
// printable ASCII characters 32..126 in order (a file may add symbols after them).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int FirstChar = 32;
constexpr int GlyphCount = 95;
constexpr int StrokeUnit = 16;  // as in src/gfx/stroked_font.h

struct RawPoint {
    int X, Y;
    bool PenDown;
};

struct RawGlyph {
    int Left = 0, Right = 0;
    std::vector<RawPoint> Points;
};

bool ParseJhf(const std::string& path, std::vector<RawGlyph>& glyphs, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        if (line.size() < 8) {
            error = path + ": short record";
            return false;
        }
        int count = 0;
        try {
            count = std::stoi(line.substr(5, 3));
        } catch (...) {
            error = path + ": bad vertex count";
            return false;
        }
        if (count < 1) {
            error = path + ": glyph without bounds";
            return false;
        }
        std::string data = line.substr(8);
        while (data.size() < static_cast<size_t>(2 * count)) {
            std::string more;
            if (!std::getline(in, more)) {
                error = path + ": record cut short";
                return false;
            }
            while (!more.empty() && (more.back() == '\r' || more.back() == '\n')) more.pop_back();
            data += more;
        }
        RawGlyph glyph;
        glyph.Left = data[0] - 'R';
        glyph.Right = data[1] - 'R';
        bool penDown = false;
        for (int i = 1; i < count; ++i) {
            const char a = data[2 * i], b = data[2 * i + 1];
            if (a == ' ' && b == 'R') {
                penDown = false;
                continue;
            }
            glyph.Points.push_back({a - 'R', b - 'R', penDown});
            penDown = true;
        }
        // The triplex "J" carries empty bounds; give such a glyph its ink width with the
        // usual side margins so it does not overprint its neighbour.
        if (glyph.Right <= glyph.Left && !glyph.Points.empty()) {
            int low = glyph.Points[0].X, high = glyph.Points[0].X;
            for (const RawPoint& p : glyph.Points) {
                low = std::min(low, p.X);
                high = std::max(high, p.X);
            }
            glyph.Left = low - 3;
            glyph.Right = high + 3;
        }
        glyphs.push_back(glyph);
    }
    // Some files carry extra symbols after the tilde; only the printable ASCII range is used.
    if (glyphs.size() < GlyphCount) {
        error = path + ": expected 95 glyphs, found " + std::to_string(glyphs.size());
        return false;
    }
    glyphs.resize(GlyphCount);
    return true;
}

const RawGlyph& GlyphOf(const std::vector<RawGlyph>& glyphs, char c) {
    return glyphs[static_cast<size_t>(c - FirstChar)];
}

// The Hershey cap line and baseline are the top and bottom of "H"; the descender depth is how far
// "p" reaches below the baseline.
void MeasureHershey(const std::vector<RawGlyph>& glyphs, int& capTop, int& baseline,
                    int& descender) {
    capTop = 1000;
    baseline = -1000;
    for (const RawPoint& p : GlyphOf(glyphs, 'H').Points) {
        capTop = std::min(capTop, p.Y);
        baseline = std::max(baseline, p.Y);
    }
    int lowest = baseline;
    for (const RawPoint& p : GlyphOf(glyphs, 'p').Points) lowest = std::max(lowest, p.Y);
    descender = lowest - baseline;
}

struct FontMetrics {
    const char* Symbol;  // TriplexFontData / SmallFontData
    const char* Number;  // TriplexFont / SmallFont
    const char* Name;
    int Cap, Descender;  // target metrics in font units
    int WidthSum;        // advances of "Quorvantis" must sum to this, or 0 for no constraint
};

struct Scaled {
    std::vector<int> Advances;
    std::vector<int> Start;
    std::vector<RawPoint> Points;  // in 1/StrokeUnit font units
};

bool ScaleFont(const std::vector<RawGlyph>& glyphs, const FontMetrics& metrics, Scaled& out,
               std::string& error) {
    int capTop = 0, baseline = 0, descender = 0;
    MeasureHershey(glyphs, capTop, baseline, descender);
    const int hersheyCap = baseline - capTop;
    if (hersheyCap <= 0 || descender <= 0) {
        error = std::string(metrics.Name) + ": cannot measure cap height and descender";
        return false;
    }
    const double capScale = static_cast<double>(metrics.Cap) / hersheyCap;
    const double descScale = static_cast<double>(metrics.Descender) / descender;

    // The horizontal scale follows the cap scale unless the title width is fixed.
    const std::string title = "Quorvantis";
    double xScale = capScale;
    if (metrics.WidthSum > 0) {
        int sum = 0;
        for (char c : title) sum += GlyphOf(glyphs, c).Right - GlyphOf(glyphs, c).Left;
        xScale = static_cast<double>(metrics.WidthSum) / sum;
    }

    out.Advances.assign(GlyphCount, 0);
    std::vector<double> exact(GlyphCount, 0.0);
    for (int g = 0; g < GlyphCount; ++g) {
        exact[g] = (glyphs[g].Right - glyphs[g].Left) * xScale;
        out.Advances[g] = static_cast<int>(std::lround(exact[g]));
    }
    if (metrics.WidthSum > 0) {
        // Round the title's glyphs so their advances sum exactly to the fixed width: floor them
        // all, then give the missing units to the largest remainders.
        std::vector<int> ids;
        for (char c : title) ids.push_back(c - FirstChar);
        int sum = 0;
        for (int id : ids) {
            out.Advances[id] = static_cast<int>(std::floor(exact[id]));
            sum += out.Advances[id];
        }
        while (sum < metrics.WidthSum) {
            int best = -1;
            double bestRest = -1.0;
            for (int id : ids) {
                const double rest = exact[id] - out.Advances[id];
                if (rest > bestRest) {
                    bestRest = rest;
                    best = id;
                }
            }
            ++out.Advances[best];
            ++sum;
        }
        int check = 0;
        for (int id : ids) check += out.Advances[id];
        if (check != metrics.WidthSum) {
            error = std::string(metrics.Name) + ": title advances do not sum to the fixed width";
            return false;
        }
    }

    for (int g = 0; g < GlyphCount; ++g) {
        out.Start.push_back(static_cast<int>(out.Points.size()));
        for (const RawPoint& p : glyphs[g].Points) {
            const double x = (p.X - glyphs[g].Left) * xScale;
            const double y = p.Y <= baseline ? (p.Y - capTop) * capScale
                                             : metrics.Cap + (p.Y - baseline) * descScale;
            out.Points.push_back({static_cast<int>(std::lround(x * StrokeUnit)),
                                  static_cast<int>(std::lround(y * StrokeUnit)), p.PenDown});
        }
    }
    out.Start.push_back(static_cast<int>(out.Points.size()));
    return true;
}

void Emit(std::ostream& os, const FontMetrics& metrics, const Scaled& font) {
    const std::string prefix = std::string(metrics.Name);
    os << "static const int16_t " << prefix << "Advances[" << GlyphCount << "] = {";
    for (size_t i = 0; i < font.Advances.size(); ++i)
        os << (i % 16 == 0 ? "\n    " : " ") << font.Advances[i] << ",";
    os << "\n};\n";
    os << "static const uint16_t " << prefix << "Start[" << GlyphCount + 1 << "] = {";
    for (size_t i = 0; i < font.Start.size(); ++i)
        os << (i % 12 == 0 ? "\n    " : " ") << font.Start[i] << ",";
    os << "\n};\n";
    os << "static const StrokePoint " << prefix << "Points[" << font.Points.size() << "] = {";
    for (size_t i = 0; i < font.Points.size(); ++i) {
        const RawPoint& p = font.Points[i];
        os << (i % 4 == 0 ? "\n    " : " ") << "{" << p.X << ", " << p.Y << ", "
           << (p.PenDown ? "true" : "false") << "},";
    }
    os << "\n};\n";
    os << "const StrokedFont " << metrics.Symbol << " = {" << metrics.Number << ", \"" << metrics.Name
       << "\", " << metrics.Cap << ", " << metrics.Descender << ", " << FirstChar << ", " << GlyphCount
       << ", " << prefix << "Advances, " << prefix << "Start, " << prefix << "Points};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: fontgen TRIPLEX.jhf SMALL.jhf OUT.cpp\n";
        return 2;
    }
    const FontMetrics fonts[2] = {
        {"TriplexFontData", "TriplexFont", "TRIP", 24, 7, 166},
        {"SmallFontData", "SmallFont", "LITT", 7, 2, 0},
    };
    std::ostringstream os;
    os << "// Generated by buildtools/fontgen from the Hershey fonts (see "
          "docs/hershey-fonts.txt).\n"
          "// Do not edit.\n"
          "#include \"gfx/graph.h\"\n"
          "#include \"gfx/stroked_font.h\"\n\n";
    for (int f = 0; f < 2; ++f) {
        std::vector<RawGlyph> glyphs;
        std::string error;
        Scaled font;
        if (!ParseJhf(argv[1 + f], glyphs, error) || !ScaleFont(glyphs, fonts[f], font, error)) {
            std::cerr << "fontgen: " << error << "\n";
            return 1;
        }
        Emit(os, fonts[f], font);
    }
    const std::string outPath = argv[3];
    const std::string tmpPath = outPath + ".tmp";
    {
        std::ofstream out(tmpPath, std::ios::binary | std::ios::trunc);
        out << os.str();
        if (!out.flush()) {
            std::cerr << "fontgen: cannot write " << tmpPath << "\n";
            return 1;
        }
    }
    if (std::rename(tmpPath.c_str(), outPath.c_str()) != 0) {
        std::cerr << "fontgen: cannot rename " << tmpPath << " to " << outPath << "\n";
        return 1;
    }
    return 0;
}
