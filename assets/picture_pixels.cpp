#include "assets/picture_pixels.h"

#include <IL/il.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "gfx/paths.h"

namespace {

// One output sample of a resampled axis: the source indices it reads and their weights.
struct Tap {
    int first = 0;
    std::vector<float> weights;
};

// The taps for scaling an axis of `from` samples to `to`. A tent filter whose
// half-width is one source step when shrinking and one sample when enlarging:
// bilinear for enlargement, a smooth average without gaps when reducing.
std::vector<Tap> axisTaps(int from, int to) {
    std::vector<Tap> taps(static_cast<size_t>(to));
    const double step = static_cast<double>(from) / to;
    const double radius = std::max(1.0, step);
    for (int i = 0; i < to; ++i) {
        const double centre = (i + 0.5) * step - 0.5;
        const int first = static_cast<int>(std::floor(centre - radius)) + 1;
        const int last = static_cast<int>(std::ceil(centre + radius)) - 1;
        Tap& tap = taps[static_cast<size_t>(i)];
        tap.first = first;
        double sum = 0.0;
        for (int s = first; s <= last; ++s) {
            const double weight = std::max(0.0, 1.0 - std::fabs(s - centre) / radius);
            tap.weights.push_back(static_cast<float>(weight));
            sum += weight;
        }
        if (sum <= 0.0) {
            // A centre exactly on a sample with radius 1 leaves only that sample.
            tap.first = static_cast<int>(std::lround(centre));
            tap.weights.assign(1, 1.0f);
            sum = 1.0;
        }
        for (float& weight : tap.weights) weight = static_cast<float>(weight / sum);
    }
    return taps;
}

// Reads a sample with the edge repeated beyond both ends.
inline int clampIndex(int index, int count) { return std::min(std::max(index, 0), count - 1); }

}  // namespace

// DevIL converts every layout it can load (palettes, grey, 16-bit, alpha,
// BGR) itself; the size check guards the byte count the callers rely on.
uint8_t* convertBoundImage(uint32_t channelOrder, int& width, int& height) {
    if (!ilConvertImage(static_cast<ILenum>(channelOrder), IL_UNSIGNED_BYTE)) return nullptr;
    width = ilGetInteger(IL_IMAGE_WIDTH);
    height = ilGetInteger(IL_IMAGE_HEIGHT);
    const int64_t size = ilGetInteger(IL_IMAGE_SIZE_OF_DATA);
    uint8_t* data = ilGetData();
    if (width <= 0 || height <= 0 || data == nullptr) return nullptr;
    if (ilGetInteger(IL_IMAGE_BPP) != 3) return nullptr;
    if (static_cast<int64_t>(width) * height * 3 > size) return nullptr;
    return data;
}

// The image library keeps a TGA's blue, green, red order.
void swapRedAndBlue(uint8_t* pixels, size_t pixelCount) {
    for (size_t i = 0; i < pixelCount; ++i) std::swap(pixels[3 * i], pixels[3 * i + 2]);
}

// Separable: rows first into a float buffer, then columns into the centred box.
RgbPixels fitPicture(const uint8_t* pixels, int sourceWidth, int sourceHeight, int width, int height) {
    RgbPixels result;
    result.width = width;
    result.height = height;
    result.bytes.assign(static_cast<size_t>(width) * height * 3, 0);
    if (!pixels || sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0) return result;

    if (sourceWidth == width && sourceHeight == height) {
        std::copy(pixels, pixels + result.bytes.size(), result.bytes.begin());
        return result;
    }
    const double scale = std::min(static_cast<double>(width) / sourceWidth,
                                  static_cast<double>(height) / sourceHeight);
    const int fittedWidth = std::clamp(static_cast<int>(std::lround(sourceWidth * scale)), 1, width);
    const int fittedHeight = std::clamp(static_cast<int>(std::lround(sourceHeight * scale)), 1, height);
    const int left = (width - fittedWidth) / 2;
    const int top = (height - fittedHeight) / 2;

    const std::vector<Tap> columns = axisTaps(sourceWidth, fittedWidth);
    const std::vector<Tap> rows = axisTaps(sourceHeight, fittedHeight);

    std::vector<float> wide(static_cast<size_t>(fittedWidth) * sourceHeight * 3, 0.0f);
    for (int y = 0; y < sourceHeight; ++y) {
        const uint8_t* sourceRow = pixels + static_cast<size_t>(y) * sourceWidth * 3;
        float* out = &wide[static_cast<size_t>(y) * fittedWidth * 3];
        for (int x = 0; x < fittedWidth; ++x) {
            const Tap& tap = columns[static_cast<size_t>(x)];
            float sum[3] = {0.0f, 0.0f, 0.0f};
            for (size_t k = 0; k < tap.weights.size(); ++k) {
                const uint8_t* p = sourceRow + clampIndex(tap.first + static_cast<int>(k), sourceWidth) * 3;
                for (int c = 0; c < 3; ++c) sum[c] += tap.weights[k] * p[c];
            }
            for (int c = 0; c < 3; ++c) out[x * 3 + c] = sum[c];
        }
    }
    for (int y = 0; y < fittedHeight; ++y) {
        const Tap& tap = rows[static_cast<size_t>(y)];
        uint8_t* out = &result.bytes[(static_cast<size_t>(top + y) * width + left) * 3];
        for (int x = 0; x < fittedWidth; ++x) {
            float sum[3] = {0.0f, 0.0f, 0.0f};
            for (size_t k = 0; k < tap.weights.size(); ++k) {
                const int row = clampIndex(tap.first + static_cast<int>(k), sourceHeight);
                const float* p = &wide[(static_cast<size_t>(row) * fittedWidth + x) * 3];
                for (int c = 0; c < 3; ++c) sum[c] += tap.weights[k] * p[c];
            }
            for (int c = 0; c < 3; ++c)
                out[x * 3 + c] = static_cast<uint8_t>(std::clamp(std::lround(sum[c]), 0L, 255L));
        }
    }
    return result;
}

// The DevIL image lives only for the conversion; the caller keeps the bytes.
bool loadPicture(const std::string& gamePath, RgbPixels& picture) {
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    bool loaded = ilLoadImage(hostPath(gamePath).c_str()) == IL_TRUE;
    if (loaded) {
        int width = 0;
        int height = 0;
        const uint8_t* pixels = convertBoundImage(IL_RGB, width, height);
        loaded = pixels != nullptr;
        if (loaded) picture = fitPicture(pixels, width, height, pictureWidth, pictureHeight);
    }
    ilDeleteImages(1, &image);
    return loaded;
}
