// insectpics: draws the default insect pictures of the scenery entities as
// small animated PNGs: five butterflies ("buttN.apng", two wing beats) with
// their resting pictures ("buttN_idle.apng", wings folded) and the green and
// magenta dragonflies ("strekoza_green.apng", "strekoza_magenta.apng").
// Every picture faces right (the direction of a flight to the right).
//
//   insectpics OUT_DIR
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/ApngFormat.h"

namespace {

struct SColour {
    uint8_t r, g, b, a;
};

// An RGBA canvas that shapes are painted onto, antialiased by 4 × 4 samples.
class TCanvas {
public:
    TCanvas(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w * h * 4), 0) {}

    // A filled ellipse centred on (cx, cy), turned by angle degrees.
    void Ellipse(float cx, float cy, float rx, float ry, float angle, SColour c)
    {
        float a = angle * 3.14159265f / 180, ca = std::cos(a), sa = std::sin(a);
        float reach = std::max(rx, ry) + 1;
        Paint(cx - reach, cy - reach, cx + reach, cy + reach, c, [&](float x, float y) {
            float dx = x - cx, dy = y - cy;
            float u = (dx * ca + dy * sa) / rx, v = (-dx * sa + dy * ca) / ry;
            return u * u + v * v <= 1;
        });
    }

    // A straight stroke of the given width from (x0, y0) to (x1, y1).
    void Line(float x0, float y0, float x1, float y1, float w, SColour c)
    {
        float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
        Paint(std::min(x0, x1) - w, std::min(y0, y1) - w, std::max(x0, x1) + w, std::max(y0, y1) + w, c,
              [&](float x, float y) {
                  float t = len2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0f, 1.0f) : 0;
                  float px = x0 + t * dx - x, py = y0 + t * dy - y;
                  return px * px + py * py <= w * w / 4;
              });
    }

    const uint8_t* Data() const { return rgba.data(); }
    int width, height;

private:
    template <class F>
    void Paint(float x0, float y0, float x1, float y1, SColour c, F inside)
    {
        int left = std::max(0, static_cast<int>(x0)), top = std::max(0, static_cast<int>(y0));
        int right = std::min(width - 1, static_cast<int>(x1)), bottom = std::min(height - 1, static_cast<int>(y1));
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) {
                int hits = 0;
                for (int s = 0; s < 16; ++s)
                    hits += inside(x + (s % 4 + 0.5f) / 4, y + (s / 4 + 0.5f) / 4);
                if (hits)
                    Blend(x, y, c, c.a / 255.0f * hits / 16);
            }
    }

    // Paints c over the pixel with coverage k (source-over).
    void Blend(int x, int y, SColour c, float k)
    {
        uint8_t* p = &rgba[static_cast<size_t>((y * width + x) * 4)];
        float da = p[3] / 255.0f, oa = k + da * (1 - k);
        const uint8_t src[3] = {c.r, c.g, c.b};
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<uint8_t>(oa > 0 ? (src[i] * k + p[i] * da * (1 - k)) / oa + 0.5f : 0);
        p[3] = static_cast<uint8_t>(oa * 255 + 0.5f);
    }

    std::vector<uint8_t> rgba;
};

struct SButterflyLook {
    SColour wing, edge, spot;
};

const SColour kBody = {48, 34, 26, 255};

// Seen from above, body along x with the head on the right; open = 1 spreads
// the wings, smaller values show them beating (foreshortened).
TCanvas Butterfly(const SButterflyLook& look, float open)
{
    TCanvas c(48, 40);
    for (int side : {-1, 1}) {
        float s = static_cast<float>(side);
        // Fore wings reach forward, hind wings are rounder and behind.
        c.Ellipse(27, 20 + s * 9 * open, 11, 9 * open + 1, s * -25, look.edge);
        c.Ellipse(27, 20 + s * 9 * open, 9.5f, 7.5f * open + 0.5f, s * -25, look.wing);
        c.Ellipse(18, 20 + s * 7 * open, 8, 7 * open + 1, s * 20, look.edge);
        c.Ellipse(18, 20 + s * 7 * open, 6.5f, 5.5f * open + 0.5f, s * 20, look.wing);
        c.Ellipse(29, 20 + s * 11 * open, 2.5f, 2.5f * open + 0.3f, 0, look.spot);
    }
    c.Ellipse(23, 20, 11, 2.2f, 0, kBody);
    c.Ellipse(35, 20, 2.6f, 2.6f, 0, kBody);
    c.Line(36, 19, 43, 13, 1, kBody);
    c.Line(36, 21, 43, 27, 1, kBody);
    return c;
}

// Resting, seen from the side: both wings folded up over the body; lift tips them a little.
TCanvas RestingButterfly(const SButterflyLook& look, float lift)
{
    TCanvas c(48, 40);
    c.Ellipse(24, 14 - lift, 9, 12, 15 + lift * 4, look.edge);
    c.Ellipse(24, 14 - lift, 7.5f, 10.5f, 15 + lift * 4, look.wing);
    c.Ellipse(21, 20, 6, 7, -10, look.edge);
    c.Ellipse(21, 20, 4.5f, 5.5f, -10, look.wing);
    c.Ellipse(26, 10 - lift, 2.5f, 2.5f, 0, look.spot);
    c.Ellipse(23, 28, 11, 2.2f, 0, kBody);
    c.Ellipse(35, 27, 2.6f, 2.6f, 0, kBody);
    c.Line(36, 26, 43, 18, 1, kBody);
    c.Line(18, 29, 16, 36, 1, kBody);
    c.Line(26, 29, 28, 36, 1, kBody);
    return c;
}

// Seen from above, a long body along x with the head on the right and two
// pairs of clear wings; span < 1 shows the wings in a beat.
TCanvas Dragonfly(SColour body, SColour dark, float span)
{
    TCanvas c(96, 48);
    const SColour wing = {210, 235, 245, 120}, vein = {120, 150, 170, 160};
    for (int side : {-1, 1}) {
        float s = static_cast<float>(side);
        for (float x : {58.0f, 46.0f}) {
            float len = 19 * span;
            c.Ellipse(x, 24 + s * (len / 2 + 1), 4.5f, len / 2 + 0.5f, s * -8, vein);
            c.Ellipse(x, 24 + s * (len / 2 + 1), 3.5f, len / 2, s * -8, wing);
        }
    }
    c.Ellipse(38, 24, 30, 2.2f, 0, dark);
    c.Ellipse(38, 24, 29, 1.6f, 0, body);
    c.Ellipse(62, 24, 8, 4, 0, dark);
    c.Ellipse(62, 24, 7, 3.2f, 0, body);
    c.Ellipse(73, 24, 4.5f, 5, 0, dark);
    c.Ellipse(74, 21.5f, 2, 2, 0, {30, 30, 40, 255});
    c.Ellipse(74, 26.5f, 2, 2, 0, {30, 30, 40, 255});
    for (float x : {20.0f, 28.0f, 36.0f, 44.0f})
        c.Ellipse(x, 24, 1, 2, 0, dark);
    return c;
}

bool WriteFrames(const std::filesystem::path& file, const std::vector<TCanvas>& frames, uint16_t delayMs)
{
    std::vector<SApngWriteFrame> out;
    for (const TCanvas& f : frames) {
        SApngWriteFrame w;
        w.rgba = f.Data();
        w.width = static_cast<uint32_t>(f.width);
        w.height = static_cast<uint32_t>(f.height);
        w.delayNum = delayMs;
        w.delayDen = 1000;
        out.push_back(w);
    }
    std::vector<uint8_t> bytes;
    if (!WriteApng(bytes, static_cast<uint32_t>(frames[0].width), static_cast<uint32_t>(frames[0].height), out)) {
        std::fprintf(stderr, "insectpics: can't encode %s\n", file.string().c_str());
        return false;
    }
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: insectpics OUT_DIR\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const SButterflyLook looks[5] = {
        {{236, 132, 36, 255}, {60, 30, 20, 255}, {250, 240, 220, 255}},   // orange
        {{70, 130, 220, 255}, {25, 35, 80, 255}, {200, 230, 255, 255}},   // blue
        {{245, 215, 70, 255}, {90, 70, 20, 255}, {60, 50, 30, 255}},      // yellow
        {{240, 240, 232, 255}, {110, 110, 100, 255}, {40, 40, 40, 255}},  // white
        {{200, 50, 60, 255}, {50, 15, 20, 255}, {250, 210, 90, 255}},     // red
    };
    bool ok = true;
    for (int i = 0; i < 5; ++i) {
        std::string n = std::to_string(i + 1);
        ok &= WriteFrames(dir / ("butt" + n + ".apng"), {Butterfly(looks[i], 1), Butterfly(looks[i], 0.35f)}, 90);
        ok &= WriteFrames(dir / ("butt" + n + "_idle.apng"),
                          {RestingButterfly(looks[i], 0), RestingButterfly(looks[i], 1.5f)}, 700);
    }
    ok &= WriteFrames(dir / "strekoza_green.apng",
                      {Dragonfly({90, 200, 110, 255}, {30, 80, 45, 255}, 1),
                       Dragonfly({90, 200, 110, 255}, {30, 80, 45, 255}, 0.6f)},
                      40);
    ok &= WriteFrames(dir / "strekoza_magenta.apng",
                      {Dragonfly({210, 70, 190, 255}, {90, 25, 80, 255}, 1),
                       Dragonfly({210, 70, 190, 255}, {90, 25, 80, 255}, 0.6f)},
                      40);
    return ok ? 0 : 1;
}
