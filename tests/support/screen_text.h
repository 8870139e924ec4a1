#pragma once
// Where the game's 2D overlays land in the 1024 x 768 window, worked out
// from the projection (60 degrees, 4:3, near plane 0.1) and the console
// font's own glyph shapes, so window tests can check pixels the maths predicts.

#include <cstdint>
#include <string>

struct Picture;

// A point of the eye-space plane z = -0.1 as a window position in pixels,
// x from the left and y from the top (fractional: a pixel's centre is k + 0.5).
struct WindowPoint {
    double x = 0.0;
    double y = 0.0;
};
WindowPoint windowPointOf(double eyeX, double eyeY);

// One text as a message slot places it.
struct PlacedText {
    std::string text;
    float x = 0.0f;
    float y = 0.0f;
    float size = 0.0f;
};

// How a pixel of the window relates to a placed text: surely inside a glyph's
// stroke, surely clear of every stroke and of its shadow, or at an edge.
enum class InkClass { ink, clear, edge };

// Classifies the window pixel (x, y from the top) for a 256 x 256 font.
InkClass inkAt(const PlacedText& placed, int x, int y);

// Of the pixels a text surely inks, how many show `rgb` (0xRRGGBB, each
// channel within `tolerance`), and how many there are.
struct InkMatch {
    int matching = 0;
    int total = 0;
    double fraction() const { return total ? static_cast<double>(matching) / total : 0.0; }
};
InkMatch matchInk(const Picture& screen, const PlacedText& placed, uint32_t rgb, int tolerance);

// Of the pixels surely clear of the text, how many still show `rgb`.
InkMatch matchClear(const Picture& screen, const PlacedText& placed, uint32_t rgb, int tolerance);

// True when every channel of two 0xRRGGBB colours differs by at most `tolerance`.
bool closeColour(uint32_t a, uint32_t b, int tolerance);

// Compares the window with a full-window picture file (800 x 600, shown with
// the first row the image library hands over at the bottom) at flat spots of
// the picture, where filtering changes nothing. Counts the spots compared and
// those within `tolerance`.
InkMatch matchFullWindowPicture(const Picture& screen, const std::string& picturePath, int tolerance);
