/*
 * Declares Win32-shaped handle types, integer parameter types and plain records for messages,
 * rectangles, window classes and placements. It also gives the helpers that pack and unpack wParam
 * and lParam words.
 */
#pragma once

#include <cstdint>

// The records of the windowing calls in their Win32 shape. Handles are opaque
// numbers that the layer checks against its tables; they are never followed.
namespace Platform {

// Each handle is a pointer to its own incomplete struct, so an HWND cannot be passed where an
// HCURSOR is expected.
struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using DWORD_PTR = uintptr_t;
using WNDPROC = LRESULT (*)(HWND, uint32_t, WPARAM, LPARAM);

// The broadcast handle is the number 0xFFFF; no object stands behind it.
inline HWND const HWND_BROADCAST = reinterpret_cast<HWND>(uintptr_t(0xFFFF));

struct POINT {
    int32_t x = 0;
    int32_t y = 0;
};

struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct MSG {
    HWND hwnd = nullptr;
    uint32_t message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    uint32_t time = 0;
    POINT pt;
};

struct WNDCLASSA {
    uint32_t style = 0;
    WNDPROC lpfnWndProc = nullptr;
    HINSTANCE hInstance = nullptr;
    const char* lpszClassName = nullptr;
};

struct WINDOWPLACEMENT {
    // The length field is preset to the struct's size, as callers must supply it.
    uint32_t length = sizeof(WINDOWPLACEMENT);
    uint32_t flags = 0;
    uint32_t showCmd = 0;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

struct PAINTSTRUCT {
    RECT rcPaint;
};

struct LASTINPUTINFO {
    uint32_t cbSize = sizeof(LASTINPUTINFO);
    uint32_t dwTime = 0;
};

constexpr uint16_t LOWORD(uintptr_t value) { return uint16_t(value & 0xFFFF); }
constexpr uint16_t HIWORD(uintptr_t value) { return uint16_t((value >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(int32_t low, int32_t high)
{
    // Each half is cut to 16 bits, so MAKELPARAM(-1, 2) gives 0x0002FFFF.
    return LPARAM(uint32_t(uint16_t(low)) | (uint32_t(uint16_t(high)) << 16));
}
constexpr WPARAM MAKEWPARAM(int32_t low, int32_t high) { return WPARAM(uint32_t(MAKELPARAM(low, high))); }
// The low word is sign-extended through int16_t, so 0xFFF6 reads as -10 and positions left of or
// above the origin survive the round trip.
constexpr int32_t GET_X_LPARAM(LPARAM value) { return int16_t(LOWORD(uintptr_t(value))); }
constexpr int32_t GET_Y_LPARAM(LPARAM value) { return int16_t(HIWORD(uintptr_t(value))); }
constexpr int32_t GET_WHEEL_DELTA_WPARAM(WPARAM value) { return int16_t(HIWORD(value)); }

} // namespace Platform
