// The application icon the desktop's menus show: the hero's head, his scarf streaming behind,
// in neon on a dark rounded tile (dark so it reads on light and dark themes alike). Each size is
// laid out for its own pixels: the small ones get a larger head, thicker lines and no fine
// details, so they stay a face and not a smudge. The scalable version is written from the same
// shapes as the 512 pixel picture.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "figure_kit.h"
#include "generators.h"
#include "hero.h"

namespace art {

namespace {

// Where things go at one size, in that size's pixels.
struct IconLayout {
    int size = 0;
    float inset = 0, corner = 0;  // the tile
    float rim = 0;                // width of the tile's neon edge
    Vec2 head;
    float headScale = 1;  // 1 = the sprite's head
    float lineFloor = 0;  // thinnest stroke
    HeadDetail detail = HeadDetail::Full;
    bool scarfTail = true;
    bool scarfBand = true;
    bool sky = true;  // the game's stripes and stars on the tile
    float glow = 0;   // the halo's blur
    float haloAlpha = 0.9f;
};

// The large sizes share one design on a 64 unit grid; 48 keeps it with thicker lines on a bare
// tile, 16 and 32 are placed by hand.
IconLayout LayoutFor(int size) {
    IconLayout l;
    l.size = size;
    const float u = size / 64.0f;
    l.inset = 2 * u;
    l.corner = 12 * u;
    l.rim = 1.4f * u;
    l.head = {34.5f * u, 30.5f * u};
    l.headScale = 1.62f * u;
    l.glow = 2.2f * u;
    if (size <= 16) {
        l.inset = 0;
        l.corner = 3;
        l.rim = 0;
        l.head = {8.5f, 8.4f};
        l.headScale = 0.5f;
        l.lineFloor = 1.6f;
        l.detail = HeadDetail::NoEyes;  // drawn on the pixel grid below
        l.scarfTail = false;
        l.scarfBand = false;
        l.sky = false;
        l.glow = 0.9f;
        l.haloAlpha = 0.35f;
    } else if (size <= 32) {
        l.inset = 1;
        l.corner = 6;
        l.rim = 1;
        l.head = {16.7f, 15.8f};
        l.headScale = 0.88f;
        l.lineFloor = 2;
        l.detail = HeadDetail::Plain;
        l.scarfTail = false;
        l.sky = false;
        l.glow = 1.3f;
    } else if (size <= 48) {
        l.lineFloor = 2;
        l.sky = false;
    }
    return l;
}

Colour TileTop() { return Hsv(252, 0.55f, 0.2f); }
Colour TileBottom() { return Hsv(236, 0.7f, 0.06f); }
// The rim runs through the title's hues, cyan to magenta.
float RimHue(float t) { return 185 + 130 * t; }

struct StarSpot {
    Vec2 at;  // 64 unit grid
    float radius;
    float hue;
};
const StarSpot Stars[] = {{{53.5f, 11}, 3.6f, 300}, {{55, 52}, 2.4f, 200}, {{45, 57}, 1.6f, 45}};

// The hero's parts as they sit in the icon.
struct IconFigure {
    HeroHead head;
    std::vector<Vec2> scarf;  // the tail, empty when left out
    std::vector<Vec2> band;   // the knot round the neck
    float bandWidth = 0;
};

IconFigure FigureFor(const IconLayout& l) {
    IconFigure f;
    const float k = l.headScale;
    f.head = HeroHeadAt(l.head, k);
    // The neck sits a little lower than the sprite's, so the scarf's knot shows under the chin.
    const Vec2 neck = l.head + Vec2{-1.5f, 12.5f} * k;
    // The tail a little shorter than his, so it flutters whole inside the tile.
    if (l.scarfTail) f.scarf = ScarfTail(neck + Vec2{-4, 0.5f} * k, 0.9f, 0.85f, k * 0.8f);
    if (l.scarfBand) f.band = {neck + Vec2{-6, 0.8f} * k, neck + Vec2{6, -0.4f} * k};
    f.bandWidth = std::max(4.6f * k, l.lineFloor * 1.4f);
    return f;
}

// The tile's coverage, for filling it and keeping the glow inside it.
Canvas TileMask(const IconLayout& l) {
    Canvas mask(l.size, l.size);
    const float side = l.size - 2 * l.inset;
    FillPolygon(mask, RoundedRect(l.inset, l.inset, side, side, l.corner), {1, 1, 1});
    return mask;
}

Canvas DrawIcon(int size) {
    const IconLayout l = LayoutFor(size);
    const float u = size / 64.0f;
    const Canvas mask = TileMask(l);

    Canvas icon(size, size);
    const float top = l.inset, bottom = size - l.inset;
    for (int y = 0; y < size; ++y) {
        const float t = std::clamp((y + 0.5f - top) / (bottom - top), 0.0f, 1.0f);
        for (int x = 0; x < size; ++x) {
            const float cover = mask.At(x, y)[3];
            if (cover <= 0) continue;
            Colour c = Mix(TileTop(), TileBottom(), t);
            if (l.sky) {
                // Faint diagonal stripes, as behind every level.
                const float period = 9 * u, d = std::fmod(x + y + 0.5f, period) / period;
                const float stripe = 0.5f + 0.5f * std::cos(d * 2 * FigurePi);
                c = Mix(c, Hsv(250, 0.5f, 0.3f), 0.22f * stripe);
            }
            Blend(icon, x, y, c, cover);
        }
    }
    if (l.sky) {
        for (const StarSpot& s : Stars) {
            const Vec2 at = s.at * u;
            SoftSpot(icon, at, s.radius * 2.4f * u, Hsv(s.hue, 0.5f, 1), 0.35f);
            FillPolygon(icon, Star(at, s.radius * u, s.radius * 0.32f * u, 4), Hsv(s.hue, 0.2f, 1));
        }
    }

    // The figure on its own layer, so its halo can be made from it.
    const IconFigure f = FigureFor(l);
    Canvas figure(size, size);
    if (!f.scarf.empty())
        Body(figure, f.scarf, ScarfHue, std::max(2.4f * f.head.scale, l.lineFloor), 0.7f, 0.6f);
    if (!f.band.empty()) Stroke(figure, f.band, false, f.bandWidth, Neon(ScarfHue), 1, 0.45f);
    DrawHeroHead(figure, f.head, 1, l.lineFloor, l.detail);
    if (l.detail == HeadDetail::NoEyes) {
        // At 16 pixels each eye is a 2 x 4 block of white, its front half's middle two pixels
        // the dark pupil looking ahead.
        for (int i = 0; i < 2; ++i) {
            const int x = static_cast<int>(std::lround(f.head.eyes[i].x)) - 1;
            const int y = static_cast<int>(std::lround(f.head.eyes[i].y)) - 2;
            for (int dy = 0; dy < 4; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const bool pupil = dx == 1 && (dy == 1 || dy == 2);
                    Blend(figure, x + dx, y + dy,
                          pupil ? Colour{0.03f, 0.02f, 0.06f} : Colour{1, 1, 1}, 1);
                }
            }
        }
    }
    Canvas halo = figure;
    GaussianBlur(halo, l.glow);
    Overlay(icon, halo, 0, 0, l.haloAlpha);
    Overlay(icon, figure, 0, 0);

    if (l.rim > 0) {
        const float side = size - 2 * l.inset;
        const std::vector<Vec2> edge =
            RoundedRect(l.inset + l.rim / 2, l.inset + l.rim / 2, side - l.rim, side - l.rim,
                        l.corner - l.rim / 2);
        Canvas rim(size, size);
        PlainStroke(rim, edge, true, l.rim, {1, 1, 1});
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const float a = rim.At(x, y)[3];
                if (a > 0) Blend(icon, x, y, Neon(RimHue((x + y) / (2.0f * size))), a * 0.85f);
            }
        }
    }
    // Nothing outside the tile: the halo and the figure end at its edge.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) icon.At(x, y)[3] *= mask.At(x, y)[3];
    }
    return icon;
}

// ---- The scalable version: the 512 pixel design's shapes as SVG elements, each drawing step
// of the picture above done the SVG way.

std::string Hex(Colour c) {
    auto byte = [](float v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
    };
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return text;
}

std::string Num(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string PathData(const std::vector<Vec2>& points, bool closed) {
    std::string d;
    for (size_t i = 0; i < points.size(); ++i)
        d += (i ? " L" : "M") + Num(points[i].x) + " " + Num(points[i].y);
    return closed ? d + " Z" : d;
}

struct Svg {
    std::ostringstream defs, body;
    int gradients = 0;

    // A radial fade like SoftSpot's, alpha (1 - d)^2, as a paint.
    std::string Fade(Vec2 centre, float radius, Colour c, float alpha) {
        const std::string id = "light" + std::to_string(++gradients);
        defs << "<radialGradient id=\"" << id << "\" gradientUnits=\"userSpaceOnUse\" cx=\""
             << Num(centre.x) << "\" cy=\"" << Num(centre.y) << "\" r=\"" << Num(radius) << "\">";
        for (float d : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
            defs << "<stop offset=\"" << Num(d) << "\" stop-color=\"" << Hex(c)
                 << "\" stop-opacity=\"" << Num(alpha * (1 - d) * (1 - d)) << "\"/>";
        }
        defs << "</radialGradient>\n";
        return "url(#" + id + ")";
    }
    void Fill(const std::vector<Vec2>& points, const std::string& paint, float alpha = 1) {
        body << "<path d=\"" << PathData(points, true) << "\" fill=\"" << paint << "\"";
        if (alpha < 1) body << " fill-opacity=\"" << Num(alpha) << "\"";
        body << "/>\n";
    }
    void Ellipse(Vec2 at, float rx, float ry, Colour c, float alpha = 1) {
        body << "<ellipse cx=\"" << Num(at.x) << "\" cy=\"" << Num(at.y) << "\" rx=\"" << Num(rx)
             << "\" ry=\"" << Num(ry) << "\" fill=\"" << Hex(c) << "\"";
        if (alpha < 1) body << " fill-opacity=\"" << Num(alpha) << "\"";
        body << "/>\n";
    }
    void Line(const std::vector<Vec2>& points, bool closed, float width, const std::string& paint) {
        body << "<path d=\"" << PathData(points, closed) << "\" fill=\"none\" stroke=\"" << paint
             << "\" stroke-width=\"" << Num(width)
             << "\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n";
    }
    // Stroke's neon line: the colour at the edge shading into a white-hot core, as nested
    // bands that follow Stroke's heat across the line.
    void Neon(const std::vector<Vec2>& points, bool closed, float width, Colour c, float alpha = 1,
              float core = 0.35f) {
        const float half = width / 2;
        const float hot = half * core * 0.5f, cold = half * std::max(core, 0.05f) + half * 0.35f;
        body << "<g";
        if (alpha < 1) body << " opacity=\"" << Num(alpha) << "\"";
        body << ">\n";
        Line(points, closed, width, Hex(c));
        const int bands = 6;
        for (int i = 0; i < bands; ++i) {
            const float d = cold - (cold - hot) * (i + 0.5f) / bands;
            const float t = std::clamp((d - hot) / (cold - hot), 0.0f, 1.0f);
            const float heat = 1 - t * t * (3 - 2 * t);
            Line(points, closed, 2 * (cold - (cold - hot) * i / bands),
                 Hex(Mix(c, {1, 1, 1}, heat)));
        }
        body << "</g>\n";
    }
    // Body's glassy shape: a dark base, the tint, a soft light high inside, the neon outline.
    void Body(const std::vector<Vec2>& outline, float hue, float width, float fillAlpha,
              float solid) {
        const auto [left, right, top, bottom] = BoundsOf(outline);
        Fill(outline, Hex(Hsv(hue, 0.85f, 0.1f)), solid);
        Fill(outline, Hex(Hsv(hue, 0.9f, 0.55f)), fillAlpha);
        const Vec2 centre{(left + right) / 2, top + (bottom - top) * 0.42f};
        const float radius = std::max(1.0f, std::min(right - left, bottom - top) * 0.42f);
        Fill(outline, Fade(centre, radius, Hsv(hue, 0.6f, 1), fillAlpha * 0.9f));
        Neon(outline, true, width, art::Neon(hue));
    }
    // figure_kit's Eye, open.
    void Eye(Vec2 centre, float rx, float ry, Vec2 look, float hue) {
        Ellipse(centre, rx + 0.9f, ry + 0.9f, art::Neon(hue, 1, 0.35f), 0.9f);
        Ellipse(centre, rx, ry, {1, 1, 1});
        const Vec2 pupil{centre.x + look.x * rx * 0.42f, centre.y + look.y * ry * 0.35f};
        Ellipse(pupil, rx * 0.58f, ry * 0.62f, {0.03f, 0.02f, 0.06f});
        const float shine = std::max(0.7f, rx * 0.22f);
        Ellipse({pupil.x + rx * 0.2f, pupil.y - ry * 0.28f}, shine, shine, {1, 1, 1});
    }
};

std::string IconSvg() {
    const IconLayout l = LayoutFor(512);
    const float u = l.size / 64.0f, side = l.size - 2 * l.inset;
    const IconFigure f = FigureFor(l);
    const HeroHead& head = f.head;
    const float k = head.scale;
    Svg svg;

    // The figure once, used twice: blurred for its halo, then sharp.
    svg.body << "<g id=\"figure\">\n";
    if (!f.scarf.empty()) svg.Body(f.scarf, ScarfHue, 2.4f * k, 0.7f, 0.6f);
    if (!f.band.empty()) svg.Neon(f.band, false, f.bandWidth, Neon(ScarfHue), 1, 0.45f);
    svg.Body(head.tuft, HeroHue, 3.2f * k, 0.45f, 0.9f);
    svg.Body(head.face, HeroHue, 4 * k, 0.45f, 0.9f);
    for (int i = 0; i < 2; ++i)
        svg.Eye(head.eyes[i], head.eyeRx[i], head.eyeRy[i], head.look, HeroHue);
    svg.Neon(head.smile, false, 1.7f * k, Neon(HeroHue, 1, 0.3f));
    svg.Neon(head.shine, false, 1.8f * k, {1, 1, 1}, 0.45f);
    svg.Fill(Circle(head.cheek, head.cheekRadius, 24),
             svg.Fade(head.cheek, head.cheekRadius, Hsv(345, 0.6f, 1), 0.6f));
    svg.body << "</g>\n";
    const std::string figure = svg.body.str();
    svg.body.str("");

    std::ostringstream out;
    const std::string tile = PathData(RoundedRect(l.inset, l.inset, side, side, l.corner), true);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\""
        << l.size << "\" height=\"" << l.size << "\" viewBox=\"0 0 " << l.size << " " << l.size
        << "\">\n<title>Glowhop</title>\n<defs>\n"
        << "<clipPath id=\"tile\"><path d=\"" << tile << "\"/></clipPath>\n"
        << "<linearGradient id=\"ground\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
        << "<stop offset=\"0\" stop-color=\"" << Hex(TileTop()) << "\"/><stop offset=\"1\" "
        << "stop-color=\"" << Hex(TileBottom()) << "\"/></linearGradient>\n";
    // The stripes: a repeating diagonal fade, one period every 9 units along x + y.
    const float period = 9 * u;
    out << "<linearGradient id=\"stripes\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"0\" "
           "x2=\""
        << Num(period / 2) << "\" y2=\"" << Num(period / 2) << "\" spreadMethod=\"repeat\">";
    for (float d : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        out << "<stop offset=\"" << Num(d) << "\" stop-color=\"" << Hex(Hsv(250, 0.5f, 0.3f))
            << "\" stop-opacity=\"" << Num(0.22f * (0.5f + 0.5f * std::cos(d * 2 * FigurePi)))
            << "\"/>";
    }
    out << "</linearGradient>\n<linearGradient id=\"rim\" gradientUnits=\"userSpaceOnUse\" "
           "x1=\"0\" y1=\"0\" x2=\""
        << l.size << "\" y2=\"" << l.size << "\">";
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
        out << "<stop offset=\"" << Num(t) << "\" stop-color=\"" << Hex(Neon(RimHue(t))) << "\"/>";
    out << "</linearGradient>\n<filter id=\"halo\" x=\"-25%\" y=\"-25%\" width=\"150%\" "
           "height=\"150%\"><feGaussianBlur stdDeviation=\""
        << Num(l.glow) << "\"/></filter>\n";

    // Stars, then the figure twice; their gradients land in defs as they are made.
    for (const StarSpot& s : Stars) {
        const Vec2 at = s.at * u;
        svg.Fill(Circle(at, s.radius * 2.4f * u, 24),
                 svg.Fade(at, s.radius * 2.4f * u, Hsv(s.hue, 0.5f, 1), 0.35f));
        svg.Fill(Star(at, s.radius * u, s.radius * 0.32f * u, 4), Hex(Hsv(s.hue, 0.2f, 1)));
    }
    const std::string stars = svg.body.str();
    const float r = l.rim;
    const std::string edge = PathData(
        RoundedRect(l.inset + r / 2, l.inset + r / 2, side - r, side - r, l.corner - r / 2), true);
    out << svg.defs.str() << figure << "</defs>\n<g clip-path=\"url(#tile)\">\n"
        << "<path d=\"" << tile << "\" fill=\"url(#ground)\"/>\n"
        << "<path d=\"" << tile << "\" fill=\"url(#stripes)\"/>\n"
        << stars << "<use xlink:href=\"#figure\" filter=\"url(#halo)\" opacity=\""
        << Num(l.haloAlpha) << "\"/>\n<use xlink:href=\"#figure\"/>\n"
        << "<path d=\"" << edge << "\" fill=\"none\" stroke=\"url(#rim)\" stroke-width=\"" << Num(r)
        << "\" stroke-opacity=\"0.85\"/>\n</g>\n</svg>\n";
    return out.str();
}

constexpr int IconSizes[] = {16, 32, 48, 64, 128, 256, 512};

// Every size but 512 at its own size on a dark, a light and a coloured desktop, and the three
// smallest enlarged pixel for pixel.
bool SaveIconContact(const std::string& path) {
    const Colour grounds[] = {{0.14f, 0.14f, 0.14f}, {0.98f, 0.98f, 0.98f}, {0.36f, 0.48f, 0.64f}};
    const int gap = 24, rowHeight = 256 + gap;
    const int width = gap + (16 + 32 + 48 + 64 + 128 + 256) + 6 * gap;
    const int zoomHeight = 48 * 3 + 2 * gap;
    Canvas sheet(width, 3 * rowHeight + gap + zoomHeight);
    for (int y = 0; y < sheet.height; ++y) {
        const int row = std::min(3, y / rowHeight);
        const Colour ground = grounds[row % 3];
        for (int x = 0; x < sheet.width; ++x) Blend(sheet, x, y, ground, 1);
    }
    for (int row = 0; row < 3; ++row) {
        int left = gap;
        for (int size : IconSizes) {
            if (size > 256) break;
            Overlay(sheet, DrawIcon(size), left, row * rowHeight + gap + 256 - size);
            left += size + gap;
        }
    }
    int left = gap;
    for (int size : {16, 32, 48}) {
        const Canvas icon = DrawIcon(size);
        const int zoom = 144 / size;
        Canvas big(size * zoom, size * zoom);
        for (int y = 0; y < big.height; ++y) {
            for (int x = 0; x < big.width; ++x) {
                const float* p = icon.At(x / zoom, y / zoom);
                float* q = big.At(x, y);
                for (int c = 0; c < 4; ++c) q[c] = p[c];
            }
        }
        Overlay(sheet, big, left, 3 * rowHeight + gap);
        left += big.width + gap;
    }
    return SaveCanvasPng(sheet, path);
}

}  // namespace

bool GenerateAppIcons(const std::string& folder, const std::string& contactFolder) {
    bool ok = true;
    if (!contactFolder.empty()) ok = SaveIconContact(contactFolder + "/glowhop_icon_contact.png");
    const std::string scalable = folder + "/hicolor/scalable/apps";
    std::error_code error;
    std::filesystem::create_directories(scalable, error);
    std::ofstream svg(scalable + "/glowhop.svg", std::ios::binary);
    svg << IconSvg();
    if (!svg.flush()) {
        std::fprintf(stderr, "assetgen: could not write %s/glowhop.svg\n", scalable.c_str());
        ok = false;
    }
    for (int size : IconSizes) {
        const std::string dir =
            folder + "/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        std::filesystem::create_directories(dir, error);
        if (!SaveCanvasPng(DrawIcon(size), dir + "/glowhop.png")) {
            std::fprintf(stderr, "assetgen: could not write %s/glowhop.png\n", dir.c_str());
            ok = false;
        }
    }
    return ok;
}

}  // namespace art
