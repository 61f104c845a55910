#pragma once

#include "platform/windows/WindowTypes.h"

#include <cstdint>

namespace Platform {

// Full screen shows the client area as large as the screen holds it,
// centred between black bars.

// Where a picture stands in an area, between the bars.
RECT BetweenBars(int32_t width, int32_t height, int32_t areaWidth, int32_t areaHeight);

// The client's pixel shown under a point of a full-screen window of that
// size; one in a bar lies outside the client.
POINT ClientPointUnder(const POINT& at, int32_t clientWidth, int32_t clientHeight, int32_t width, int32_t height);

} // namespace Platform
