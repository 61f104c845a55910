#pragma once

#include <chrono>
#include <cstdint>

namespace LumoTest {

// How long a test waits for what only a fault keeps away: many times what the
// step takes on a quiet machine, so that no load reaches it, only a hang. A
// test never takes it for a measure of speed.
inline constexpr std::chrono::seconds kHangBound{60};
inline constexpr uint32_t kHangBoundMillis = uint32_t(std::chrono::milliseconds(kHangBound).count());

// A wait's condition that holds until the hang bound has passed since its
// making.
class WithinHangBound {
public:
    bool operator()() const { return std::chrono::steady_clock::now() < mEnd; }

private:
    std::chrono::steady_clock::time_point mEnd = std::chrono::steady_clock::now() + kHangBound;
};

} // namespace LumoTest
