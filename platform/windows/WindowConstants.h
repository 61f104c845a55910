/*
 * Gives the Win32 message ids, system commands, show commands, style bits, metric and parameter
 * indexes as constexpr values in the Platform namespace. Nothing here runs: the windowing layer
 * compares incoming messages against these values and builds its parameters from them.
 */
#pragma once

#include <cstdint>

// Message ids, styles and command codes with the numbers Windows gives them,
// so that recorded demos and the code written against them agree.
namespace Platform {

// WM_NULL is zero, so a message id of 0 never names a real message.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_ENABLE = 0x000A;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUERYENDSESSION = 0x0011;
constexpr uint32_t WM_QUERYOPEN = 0x0013;
constexpr uint32_t WM_ERASEBKGND = 0x0014;
constexpr uint32_t WM_SYSCOLORCHANGE = 0x0015;
constexpr uint32_t WM_ENDSESSION = 0x0016;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_DISPLAYCHANGE = 0x007E;
constexpr uint32_t WM_NCACTIVATE = 0x0086;
constexpr uint32_t WM_NCLBUTTONDOWN = 0x00A1;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_SYSCHAR = 0x0106;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
// Ids from WM_USER up to WM_APP belong to a window class's own messages, and ids from WM_APP up to
// 0xBFFF belong to the application. Registered ids start at 0xC000, so they never collide with
// either range.
constexpr uint32_t WM_USER = 0x0400;
constexpr uint32_t WM_APP = 0x8000;

// WM_SYSCOMMAND; the low four bits of wParam are the system's own.
constexpr uint32_t SC_SIZE = 0xF000;
// Commands are 0x10 apart, so masking wParam with 0xFFF0 recovers the command. For example, 0xF062
// & 0xFFF0 gives SC_CLOSE.
constexpr uint32_t SC_MOVE = 0xF010;
constexpr uint32_t SC_MINIMIZE = 0xF020;
constexpr uint32_t SC_MAXIMIZE = 0xF030;
constexpr uint32_t SC_NEXTWINDOW = 0xF040;
constexpr uint32_t SC_PREVWINDOW = 0xF050;
constexpr uint32_t SC_CLOSE = 0xF060;
constexpr uint32_t SC_KEYMENU = 0xF100;
constexpr uint32_t SC_RESTORE = 0xF120;
constexpr uint32_t SC_SCREENSAVE = 0xF140;
constexpr uint32_t SC_MONITORPOWER = 0xF170;

// WM_SIZE
constexpr uint32_t SIZE_RESTORED = 0;
// These values travel in WM_SIZE's wParam. lParam carries the client size packed with MAKELPARAM,
// and it is 0 for a minimize.
constexpr uint32_t SIZE_MINIMIZED = 1;
constexpr uint32_t SIZE_MAXIMIZED = 2;

// WM_ACTIVATE
constexpr uint32_t WA_INACTIVE = 0;
// WA_INACTIVE and WA_ACTIVE go in WM_ACTIVATE's wParam.
constexpr uint32_t WA_ACTIVE = 1;

// Mouse message key state (wParam).
constexpr uint32_t MK_LBUTTON = 0x0001;
constexpr uint32_t MK_RBUTTON = 0x0002;
constexpr uint32_t MK_SHIFT = 0x0004;
constexpr uint32_t MK_CONTROL = 0x0008;
constexpr uint32_t MK_MBUTTON = 0x0010;
// One wheel notch. GET_WHEEL_DELTA_WPARAM returns a multiple of this, so -240 is two notches
// toward the user.
constexpr int32_t WHEEL_DELTA = 120;

// Key message flags (the high word of lParam): the key was down before.
constexpr uint16_t KF_REPEAT = 0x4000;

// PeekMessageA
constexpr uint32_t PM_NOREMOVE = 0;
constexpr uint32_t PM_REMOVE = 1;
constexpr uint32_t SMTO_ABORTIFHUNG = 0x0002;

// ShowWindow
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
// SW_MAXIMIZE has the same value as SW_SHOWMAXIMIZED, so a switch statement cannot list both as
// separate cases.
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// Window and class styles.
constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;
// WS_CAPTION contains WS_BORDER's bit: 0x00C00000 & 0x00800000 is non-zero, so any captioned style
// also tests true for WS_BORDER.
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_THICKFRAME = 0x00040000;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
// This is an extended style and belongs in its own style word. Its value, 0x8, is the same as
// CS_DBLCLKS, so only the word a value sits in tells which meaning it has.
constexpr uint32_t WS_EX_TOPMOST = 0x00000008;
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_DISABLED = 0x08000000;
constexpr uint32_t WS_VSCROLL = 0x00200000;
// Styles of the "EDIT" and "BUTTON" controls.
constexpr uint32_t ES_MULTILINE = 0x0004;
constexpr uint32_t ES_READONLY = 0x0800;
constexpr uint32_t BS_DEFPUSHBUTTON = 0x0001;
constexpr uint32_t CS_DBLCLKS = 0x0008;

// GetWindowLongPtrA / SetWindowLongPtrA
constexpr int GWLP_USERDATA = -21;

// GetSystemMetrics
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
// SM_CXDOUBLECLK and SM_CYDOUBLECLK give the size of the area around a first click inside which a
// second click counts as a double-click.
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_TABLETPC = 86;

// SystemParametersInfoA
constexpr uint32_t SPI_GETSCREENSAVETIMEOUT = 0x000E;
constexpr uint32_t SPI_GETSCREENSAVEACTIVE = 0x0010;
constexpr uint32_t SPI_GETWORKAREA = 0x0030;
constexpr uint32_t SPI_SETSCREENSAVERRUNNING = 0x0061;
constexpr uint32_t SPI_GETSCREENSAVERRUNNING = 0x0072;

} // namespace Platform
