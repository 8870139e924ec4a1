#pragma once
// Looking at parts of a screen capture: counting pixels of a kind and
// comparing two captures, region by region.

#include <cstdint>
#include <cstdlib>

#include "support/window_harness.h"

// A rectangle of the screen, rows counted from the top; x1 and y1 excluded.
struct ScreenRegion {
    int x0, y0, x1, y1;
};

// The 3D view without the HUD: the status lines above, counters and radar below.
constexpr ScreenRegion sceneRegion{120, 90, 880, 580};
// Where the level intro's "LEVEL 1" stands.
constexpr ScreenRegion introRegion{250, 230, 780, 330};
// The status line and the frame-rate line, top left.
constexpr ScreenRegion statusRegion{0, 0, 620, 60};

// The red, green and blue bytes of a pixel.
struct Rgb {
    int r, g, b;
};

// Splits 0xRRGGBB.
inline Rgb rgbOf(uint32_t pixel) {
    return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
            static_cast<int>(pixel & 0xFF)};
}

// How many pixels of the region `isKind` accepts.
template <typename Kind>
int countPixels(const Picture& picture, ScreenRegion region, Kind isKind) {
    int count = 0;
    for (int y = region.y0; y < region.y1; ++y)
        for (int x = region.x0; x < region.x1; ++x)
            if (isKind(rgbOf(pixelAt(picture, x, y)))) ++count;
    return count;
}

// The fraction of the region's pixels whose colour differs by more than
// `tolerance` in any channel between the two captures.
inline double changedFraction(const Picture& a, const Picture& b, ScreenRegion region, int tolerance = 24) {
    int changed = 0;
    int total = 0;
    for (int y = region.y0; y < region.y1; ++y) {
        for (int x = region.x0; x < region.x1; ++x) {
            const Rgb p = rgbOf(pixelAt(a, x, y));
            const Rgb q = rgbOf(pixelAt(b, x, y));
            if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance || std::abs(p.b - q.b) > tolerance)
                ++changed;
            ++total;
        }
    }
    return total ? static_cast<double>(changed) / total : 0.0;
}

// Mean of the three channels over the region, 0 to 255.
inline double meanBrightness(const Picture& picture, ScreenRegion region) {
    double sum = 0.0;
    int total = 0;
    for (int y = region.y0; y < region.y1; ++y) {
        for (int x = region.x0; x < region.x1; ++x) {
            const Rgb p = rgbOf(pixelAt(picture, x, y));
            sum += (p.r + p.g + p.b) / 3.0;
            ++total;
        }
    }
    return total ? sum / total : 0.0;
}

// The intro's green letters (0, 0.5, 0).
inline bool isIntroGreen(Rgb p) { return p.g > 90 && p.r < 50 && p.b < 50; }
// The status line's yellow letters (0.75, 0.75, 0).
inline bool isStatusYellow(Rgb p) { return p.r > 140 && p.g > 140 && p.b < 60; }
// The frame-rate line's green letters (0, 0.75, 0).
inline bool isFrameRateGreen(Rgb p) { return p.g > 140 && p.r < 60 && p.b < 60; }
// Next to black: what a wireframe leaves between its lines.
inline bool isNearBlack(Rgb p) { return p.r < 20 && p.g < 20 && p.b < 20; }
