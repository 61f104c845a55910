/*
 * Computes letterbox geometry. BetweenBars fits a picture into an area, keeping its aspect ratio,
 * and centres it. ClientPointUnder uses that placement to map a point of the area back to a client
 * pixel, rounding toward minus infinity, so points in the left or top bar come out negative.
 */
#include "platform/backends/sdl/FullScreenBars.h"

#include <algorithm>

namespace Platform {

namespace {

// Rounds down for negative values too: -1 divided by 4 gives -1, where C++ truncation gives 0.
int32_t FloorDivide(int64_t value, int64_t by) { return int32_t(value >= 0 ? value / by : -((-value + by - 1) / by)); }

} // namespace

RECT BetweenBars(int32_t width, int32_t height, int32_t areaWidth, int32_t areaHeight)
{
    int32_t shownWidth = areaWidth, shownHeight = areaHeight;
    // Compares aspect ratios by cross-multiplying in 64 bits: a relatively wider picture fills the
    // width, any other fills the height. E.g. 1024 x 768 in 1920 x 1080: 1024*1080 < 768*1920, so
    // the width becomes 1024*1080/768 = 1440 and left is 240.
    if (int64_t(width) * areaHeight > int64_t(height) * areaWidth)
        shownHeight = int32_t(int64_t(height) * areaWidth / width);
    else
        shownWidth = int32_t(int64_t(width) * areaHeight / height);
    const int32_t left = (areaWidth - shownWidth) / 2, top = (areaHeight - shownHeight) / 2;
    return RECT{left, top, left + shownWidth, top + shownHeight};
}

POINT ClientPointUnder(const POINT& at, int32_t clientWidth, int32_t clientHeight, int32_t width, int32_t height)
{
    const RECT shown = BetweenBars(clientWidth, clientHeight, width, height);
    // Clamped to 1, so an empty picture divides by 1 rather than 0.
    const int32_t shownWidth = std::max(1, shown.right - shown.left), shownHeight = std::max(1, shown.bottom - shown.top);
    // Scales the offset from the picture's corner by client over shown size: in the example above,
    // x = 240 gives 0 and x = 239 gives -1, a bar point outside the client.
    return POINT{FloorDivide(int64_t(at.x - shown.left) * clientWidth, shownWidth),
                 FloorDivide(int64_t(at.y - shown.top) * clientHeight, shownHeight)};
}

} // namespace Platform
