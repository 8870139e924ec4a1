// Writes the title and win pictures, fonts/title.png and fonts/win.png:
// 800 x 600 truecolour RGB, painted here with the game's own font scaled up.
//
// The image library hands a PNG over top row first, and the game uploads
// that as the texture's first row, which the screen quad shows at its lower
// edge (texture coordinate (0, 0) is the lower-left corner). So the files
// hold their rows bottom first: stored upside down, shown upright.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "tools/lib/glyph_table.h"
#include "tools/lib/image_file.h"
#include "tools/lib/seeded_random.h"

namespace {

constexpr int width = 800;
constexpr int height = 600;
constexpr double pi = 3.14159265358979323846;

struct Colour {
    double r, g, b;
};

// A coverage value per pixel, 0..1.
using Mask = std::vector<float>;

// The pictures come out the same on every run.
using Random = SeededRandom;

// Linear blend of two colours.
Colour mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Hermite step between two edges, clamped to 0..1.
double smoothstep(double edge0, double edge1, double x) {
    double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// A picture in floating point while it is painted.
struct Canvas {
    std::vector<Colour> pixels = std::vector<Colour>(width * height, Colour{0, 0, 0});
    Colour& at(int x, int y) { return pixels[y * width + x]; }
};

// Lays `colour` over the pixel with the given opacity.
void blendPixel(Canvas& canvas, int x, int y, Colour colour, double alpha) {
    if (x < 0 || y < 0 || x >= width || y >= height || alpha <= 0) return;
    Colour& p = canvas.at(x, y);
    p = mix(p, colour, std::min(alpha, 1.0));
}

// Adds light to a pixel (stars, glows, sparks).
void addLight(Canvas& canvas, int x, int y, Colour colour, double amount) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    Colour& p = canvas.at(x, y);
    p = {p.r + colour.r * amount, p.g + colour.g * amount, p.b + colour.b * amount};
}

// A soft round glow of light centred at (cx, cy).
void addGlow(Canvas& canvas, double cx, double cy, double radius, Colour colour, double amount) {
    for (int y = int(cy - radius) - 1; y <= int(cy + radius) + 1; ++y)
        for (int x = int(cx - radius) - 1; x <= int(cx + radius) + 1; ++x) {
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
            if (d < 1) addLight(canvas, x, y, colour, amount * (1 - d) * (1 - d));
        }
}

// The glyph bitmap sampled between its pixels, 0 outside.
double glyphSample(const GlyphBitmap& glyph, double gx, double gy) {
    int x0 = int(std::floor(gx)), y0 = int(std::floor(gy));
    double fx = gx - x0, fy = gy - y0;
    auto v = [&](int x, int y) { return glyphPixel(glyph, x, y) ? 1.0 : 0.0; };
    return (v(x0, y0) * (1 - fx) + v(x0 + 1, y0) * fx) * (1 - fy) +
           (v(x0, y0 + 1) * (1 - fx) + v(x0 + 1, y0 + 1) * fx) * fy;
}

// The pixel width of a text at the given scale: 12 glyph pixels per letter
// (ten of ink, two of gap), less the last gap.
double textWidth(const std::string& text, double scale) { return (12.0 * text.size() - 2.0) * scale; }

// The coverage of a text, centred on `centreX`, its top at `top`. The glyph
// pixels are blended smoothly and cut at one half, which rounds the steps of
// the bitmap into clean strokes.
Mask textMask(const std::string& text, double centreX, double top, double scale) {
    Mask mask(width * height, 0.0f);
    double left = centreX - textWidth(text, scale) / 2 - 2 * scale;
    for (size_t i = 0; i < text.size(); ++i) {
        GlyphBitmap glyph = glyphBitmap(static_cast<uint8_t>(text[i]));
        double glyphLeft = left + 12.0 * scale * i;
        for (int y = std::max(0, int(top) - 1); y < std::min(height, int(top + 16 * scale) + 1); ++y)
            for (int x = std::max(0, int(glyphLeft) - 1); x < std::min(width, int(glyphLeft + 16 * scale) + 1); ++x) {
                double gx = (x + 0.5 - glyphLeft) / scale - 0.5;
                double gy = (y + 0.5 - top) / scale - 0.5;
                double value = glyphSample(glyph, gx, gy);
                double edge = 0.5 / scale;
                float cover = float(smoothstep(0.5 - edge, 0.5 + edge, value));
                mask[y * width + x] = std::max(mask[y * width + x], cover);
            }
    }
    return mask;
}

// The mask grown by `radius` pixels, with a soft edge.
Mask grow(const Mask& mask, double radius) {
    Mask out(width * height, 0.0f);
    int r = int(std::ceil(radius));
    std::vector<std::pair<int, int>> offsets;
    std::vector<float> weights;
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            double w = std::clamp(radius + 0.5 - std::hypot(dx, dy), 0.0, 1.0);
            if (w > 0) {
                offsets.push_back({dx, dy});
                weights.push_back(float(w));
            }
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float v = mask[y * width + x];
            if (v <= 0) continue;
            for (size_t k = 0; k < offsets.size(); ++k) {
                int nx = x + offsets[k].first, ny = y + offsets[k].second;
                if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                float& o = out[ny * width + nx];
                o = std::max(o, v * weights[k]);
            }
        }
    return out;
}

// The mask moved by (dx, dy) whole pixels.
Mask shifted(const Mask& mask, int dx, int dy) {
    Mask out(width * height, 0.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int sx = x - dx, sy = y - dy;
            if (sx >= 0 && sy >= 0 && sx < width && sy < height) out[y * width + x] = mask[sy * width + sx];
        }
    return out;
}

// Paints a mask with a colour that may vary over the picture.
void paint(Canvas& canvas, const Mask& mask, const std::function<Colour(int, int)>& colour, double opacity = 1.0) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (mask[y * width + x] > 0) blendPixel(canvas, x, y, colour(x, y), mask[y * width + x] * opacity);
}

// Big lettering: a dark extruded body falling to the lower right, a dark
// outline, and the face filled by `face`.
void drawBigText(Canvas& canvas, const std::string& text, double centreX, double top, double scale,
                 Colour outline, Colour depth, const std::function<Colour(int, int)>& face) {
    Mask letters = textMask(text, centreX, top, scale);
    Mask rim = grow(letters, scale * 0.6);
    int steps = int(scale * 1.2);
    for (int i = steps; i >= 1; --i) {
        Colour shade = mix(depth, outline, double(i) / steps);
        paint(canvas, shifted(rim, i, i), [&](int, int) { return shade; });
    }
    paint(canvas, rim, [&](int, int) { return outline; });
    paint(canvas, letters, face);
}

// Plain small lettering with a thin dark outline.
void drawSmallText(Canvas& canvas, const std::string& text, double centreX, double top, double scale,
                   Colour colour, Colour outline) {
    Mask letters = textMask(text, centreX, top, scale);
    paint(canvas, grow(letters, scale * 0.5), [&](int, int) { return outline; }, 0.85);
    paint(canvas, letters, [&](int, int) { return colour; });
}

// Stars over the upper sky, dimmer toward the horizon at `horizon`.
void addStars(Canvas& canvas, Random& random, int count, int horizon) {
    for (int i = 0; i < count; ++i) {
        double x = nextUnit(random) * width;
        double y = nextUnit(random) * horizon;
        double brightness = 0.25 + 0.75 * nextUnit(random) * nextUnit(random);
        brightness *= 1.0 - smoothstep(horizon * 0.4, horizon, y);
        addLight(canvas, int(x), int(y), {1.0, 0.95, 0.9}, brightness);
        if (brightness > 0.7) addGlow(canvas, x, y, 3.0, {0.8, 0.85, 1.0}, 0.35);
    }
}

// A mountain range along the horizon: summed waves with seeded phases.
void addMountains(Canvas& canvas, Random& random, int horizon, double peak, Colour colour, Colour rimLight) {
    double phases[4];
    for (double& p : phases) p = nextUnit(random) * 2 * pi;
    for (int x = 0; x < width; ++x) {
        double t = x / double(width);
        double h = 0.5 + 0.25 * std::sin(t * 7.0 + phases[0]) + 0.15 * std::sin(t * 17.0 + phases[1]) +
                   0.07 * std::sin(t * 41.0 + phases[2]) + 0.03 * std::sin(t * 97.0 + phases[3]);
        int ridge = int(horizon - peak * h);
        for (int y = std::max(0, ridge); y < horizon; ++y) {
            double light = y - ridge < 3 ? 0.6 : 0.0;
            canvas.at(x, y) = mix(colour, rimLight, light);
        }
    }
}

// The title: a retro sunset over a glowing grid, mountains and stars, the
// name QUENDORAX in chrome letters.
Canvas paintTitle() {
    Canvas canvas;
    Random random{0x51E7D0u};
    const int horizon = 400;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double t = y / double(horizon);
            Colour sky = t < 0.55 ? mix({0.02, 0.02, 0.10}, {0.22, 0.06, 0.32}, t / 0.55)
                                  : mix({0.22, 0.06, 0.32}, {0.95, 0.38, 0.36}, (t - 0.55) / 0.45);
            double g = (y - horizon) / double(height - horizon);
            Colour ground = mix({0.10, 0.02, 0.16}, {0.02, 0.0, 0.05}, std::sqrt(std::max(0.0, g)));
            canvas.at(x, y) = y < horizon ? sky : ground;
        }
    addStars(canvas, random, 420, horizon);

    // The sun with the stripes of an old arcade sunset.
    const double sunX = 400, sunY = 320, sunRadius = 140;
    addGlow(canvas, sunX, sunY, 260, {1.0, 0.45, 0.3}, 0.35);
    for (int y = int(sunY - sunRadius); y < horizon; ++y)
        for (int x = int(sunX - sunRadius); x <= int(sunX + sunRadius); ++x) {
            double d = std::hypot(x + 0.5 - sunX, y + 0.5 - sunY);
            double edge = std::clamp(sunRadius - d, 0.0, 1.0);
            double v = (y - (sunY - sunRadius)) / (2 * sunRadius);
            double band = std::fmod(y - sunY, 22.0);
            double gapWidth = std::max(0.0, (y - sunY + 10) / 6.0);
            if (y > sunY - 10 && band >= 0 && band < gapWidth) continue;
            blendPixel(canvas, x, y, mix({1.0, 0.93, 0.35}, {1.0, 0.25, 0.45}, v), edge);
        }
    addMountains(canvas, random, horizon, 110, {0.16, 0.04, 0.24}, {0.75, 0.3, 0.55});
    addMountains(canvas, random, horizon, 60, {0.08, 0.02, 0.13}, {0.55, 0.2, 0.45});

    // The grid on the ground, its lines meeting at the sun's foot; the
    // distance to the nearest line in pixels gives each line a soft edge,
    // and the lines fade out where they crowd together near the horizon.
    for (int y = horizon; y < height; ++y) {
        double depth = (y - horizon + 1.0) / (height - horizon);
        double worldZ = 3.0 / depth;
        double offZ = std::fabs(worldZ - std::round(worldZ));
        double pixelsZ = offZ * depth * depth * (height - horizon) / 3.0;
        double fade = smoothstep(0.06, 0.45, depth);
        for (int x = 0; x < width; ++x) {
            double worldX = (x + 0.5 - 400.0) / depth / 90.0;
            double pixelsX = std::fabs(worldX - std::round(worldX)) * 90.0 * depth;
            double line = std::max(std::clamp(1.3 - pixelsX, 0.0, 1.0), std::clamp(1.3 - pixelsZ, 0.0, 1.0));
            if (line > 0) blendPixel(canvas, x, y, {1.0, 0.25, 0.85}, line * (0.15 + 0.85 * fade));
        }
    }
    addGlow(canvas, 400, horizon, 420, {0.9, 0.2, 0.6}, 0.18);

    drawBigText(canvas, "QUENDORAX", 400, 70, 7.0, {0.05, 0.02, 0.1}, {0.45, 0.08, 0.4},
                [](int, int y) {
                    double t = (y - 70) / 98.0;
                    if (t < 0.5) return mix({0.95, 1.0, 1.0}, {0.25, 0.55, 0.95}, t / 0.5);
                    if (t < 0.56) return mix({0.1, 0.1, 0.3}, {1.0, 0.85, 0.5}, (t - 0.5) / 0.06);
                    return mix({1.0, 0.85, 0.5}, {0.9, 0.35, 0.15}, (t - 0.56) / 0.44);
                });
    drawSmallText(canvas, "LAY THE BOMBS - CLEAR THE LEVEL", 400, 205, 2.0, {1.0, 0.9, 0.7}, {0.1, 0.02, 0.12});
    return canvas;
}

// One burst of fireworks: sparks along rays, brighter at their tips.
void addFirework(Canvas& canvas, Random& random, double cx, double cy, double radius, Colour colour) {
    int rays = 28 + int(nextUnit(random) * 12);
    for (int i = 0; i < rays; ++i) {
        double angle = 2 * pi * (i + nextUnit(random) * 0.5) / rays;
        double length = radius * (0.75 + 0.25 * nextUnit(random));
        for (double s = 0.2; s <= 1.0; s += 0.04) {
            double x = cx + std::cos(angle) * length * s;
            double y = cy + std::sin(angle) * length * s + 12 * s * s;
            addGlow(canvas, x, y, 2.5 + 2.0 * s, colour, 0.15 + 0.6 * s * s);
        }
    }
    addGlow(canvas, cx, cy, radius * 0.6, colour, 0.25);
}

// The win picture: sunrise rays behind golden YOU WON, fireworks in the sky
// and MISSION ACCOMPLISHED below.
Canvas paintWin() {
    Canvas canvas;
    Random random{0x7A11EDu};
    const int horizon = 470;
    const double centreX = 400, centreY = 300;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double t = y / double(horizon);
            Colour sky = mix({0.03, 0.05, 0.22}, {0.35, 0.18, 0.45}, std::min(1.0, t));
            if (t > 0.6) sky = mix(sky, {1.0, 0.6, 0.25}, smoothstep(0.6, 1.0, t));
            // Sun rays: wedges of light turning around the centre.
            double angle = std::atan2(y - centreY, x - centreX);
            double ray = 0.5 + 0.5 * std::cos(angle * 16);
            double distance = std::hypot(x - centreX, y - centreY);
            double rays = smoothstep(0.55, 0.75, ray) * (1 - smoothstep(50, 520, distance)) * 0.35;
            canvas.at(x, y) = mix(sky, {1.0, 0.85, 0.45}, rays);
        }
    addStars(canvas, random, 260, horizon);
    addGlow(canvas, centreX, centreY, 330, {1.0, 0.75, 0.35}, 0.45);
    const Colour sparks[] = {{1.0, 0.3, 0.3}, {0.4, 0.8, 1.0}, {0.5, 1.0, 0.4}, {1.0, 0.8, 0.3}, {0.9, 0.4, 1.0}};
    const double bursts[][3] = {{120, 110, 80}, {680, 95, 75}, {250, 60, 45}, {560, 50, 50}, {70, 330, 55}, {735, 320, 60}};
    int k = 0;
    for (const auto& b : bursts) addFirework(canvas, random, b[0], b[1], b[2], sparks[k++ % 5]);
    addMountains(canvas, random, horizon, 70, {0.1, 0.05, 0.15}, {0.9, 0.5, 0.3});
    for (int y = horizon; y < height; ++y)
        for (int x = 0; x < width; ++x)
            canvas.at(x, y) = mix({0.12, 0.06, 0.14}, {0.03, 0.02, 0.05}, (y - horizon) / double(height - horizon));

    drawBigText(canvas, "YOU WON", 400, 190, 9.0, {0.15, 0.05, 0.0}, {0.55, 0.2, 0.0},
                [](int, int y) {
                    double t = (y - 190) / 126.0;
                    if (t < 0.5) return mix({1.0, 1.0, 0.75}, {1.0, 0.78, 0.2}, t / 0.5);
                    return mix({1.0, 0.7, 0.1}, {0.8, 0.35, 0.05}, (t - 0.5) / 0.5);
                });
    drawSmallText(canvas, "MISSION ACCOMPLISHED", 400, 375, 3.0, {1.0, 1.0, 1.0}, {0.15, 0.05, 0.1});
    drawSmallText(canvas, "ALL FIVE ENEMIES DEFEATED", 400, 520, 2.0, {1.0, 0.85, 0.6}, {0.05, 0.02, 0.05});
    return canvas;
}

// The canvas as 8-bit RGB, rounded and clamped.
RgbImage toImage(const Canvas& canvas) {
    RgbImage image = makeImage(width, height);
    for (size_t i = 0; i < canvas.pixels.size(); ++i) {
        const Colour& c = canvas.pixels[i];
        image.pixels[i * 3] = uint8_t(std::lround(std::clamp(c.r, 0.0, 1.0) * 255));
        image.pixels[i * 3 + 1] = uint8_t(std::lround(std::clamp(c.g, 0.0, 1.0) * 255));
        image.pixels[i * 3 + 2] = uint8_t(std::lround(std::clamp(c.b, 0.0, 1.0) * 255));
    }
    return image;
}

// Writes one picture bottom row first; false when the file cannot be written.
bool writePicture(const std::string& path, const Canvas& canvas) {
    bool ok = writeFileBytes(path, encodePng(flipRows(toImage(canvas))));
    std::cout << (ok ? "wrote " : "cannot write ") << path << std::endl;
    return ok;
}

}  // namespace

// Usage: make_pictures DATA_DIR
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cout << "usage: make_pictures DATA_DIR" << std::endl;
        return 1;
    }
    std::string folder = std::string(argv[1]) + "/fonts";
    bool ok = writePicture(folder + "/title.png", paintTitle());
    ok = writePicture(folder + "/win.png", paintWin()) && ok;
    return ok ? 0 : 1;
}
