// The GDI's value types: the handle types (typed pointers to the classes of GdiObjects.h), the
// bitmap, pen, brush and font structures with Windows' layouts, and the constants of the GDI calls.
// GdiObjects.h builds on these alone; Gdi.h declares the calls over them.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstdint>

namespace gdi {
// Declared here only so the handle types below can be typed pointers; GdiObjects.h includes this
// header, so this header cannot include it back.
class GdiObject;
class Bitmap;
class Pen;
class Brush;
class Font;
class Region;
class DeviceContext;
class Icon;
} // namespace gdi

using HGDIOBJ = gdi::GdiObject*;
using HBITMAP = gdi::Bitmap*;
using HPEN = gdi::Pen*;
using HBRUSH = gdi::Brush*;
using HFONT = gdi::Font*;
using HRGN = gdi::Region*;
using HDC = gdi::DeviceContext*;
using HICON = gdi::Icon*;
using HCURSOR = HICON;
// Left incomplete, so HINSTANCE is an opaque pointer that can only be stored, compared or passed
// on, and it is a different type from every other handle here.
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;

// Resource names: a number travels in the pointer, as in Windows.
inline LPCWSTR MAKEINTRESOURCEW(std::uintptr_t id) {
    // Only the low 16 bits survive: an id of 0x12345 becomes the pointer value 0x2345. The result
    // is a number carried in a pointer, not an address, and must never be read as a string.
    return reinterpret_cast<LPCWSTR>(id & 0xFFFF);
}
#define MAKEINTRESOURCE MAKEINTRESOURCEW
inline bool IS_INTRESOURCE(LPCWSTR name) {
    // A name counts as a number when its pointer value is below 0x10000, so nullptr is taken as
    // number 0.
    return (reinterpret_cast<std::uintptr_t>(name) >> 16) == 0;
}

// All 32 bits are set, so it differs from every colour whose top byte is zero; GDI_ERROR uses the
// same pattern for DWORD results.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
constexpr DWORD GDI_ERROR = 0xFFFFFFFFu;

// Bitmap layouts. The structures that are stored in files keep Windows' sizes exactly.
struct RGBQUAD {
    // Blue comes first because this is the byte order of a palette entry in a bitmap file; the
    // fourth byte stays zero.
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
};
// No padding is allowed, so a palette can be copied to and from files as a packed array of 4-byte
// entries.
static_assert(sizeof(RGBQUAD) == 4);

struct BITMAPINFOHEADER {
    // Defaults to the structure's own size, which the assertion below holds at 40.
    DWORD biSize = 40;
    LONG biWidth = 0;
    LONG biHeight = 0;
    WORD biPlanes = 1;
    WORD biBitCount = 0;
    DWORD biCompression = 0;
    // With rows padded to 4 bytes, the image size is row length times height: 10 pixels at 24 bits
    // take 30 bytes, padded to 32, so 32 × height.
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Declared with one entry; a palette of n colours is stored by giving the structure room for n
    // entries after the header, so a 256-entry table needs 40 + 1024 = 1064 bytes.
    RGBQUAD bmiColors[1];
};

// bmWidthBytes is the length of one row in bytes, padding included, and bmBits points at the first
// byte of pixel memory or stays nullptr.
struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 0;
    WORD bmBitsPixel = 0;
    LPVOID bmBits = nullptr;
};

struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3] = {0, 0, 0};
    HANDLE dshSection = nullptr;
    DWORD dsOffset = 0;
};

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;
// With DIB_RGB_COLORS a colour table holds RGBQUAD values; with DIB_PAL_COLORS it holds indices
// into a palette.
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;

// Pens and brushes.
constexpr int PS_SOLID = 0;
// For the dashed styles, DeviceContext::dashPhase carries the position along the pattern from one
// line to the next.
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;

constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
// Same value as BS_NULL, so a test against either name matches both.
constexpr UINT BS_HOLLOW = BS_NULL;

struct LOGPEN {
    UINT lopnStyle = PS_SOLID;
    POINT lopnWidth;
    COLORREF lopnColor = 0;
};

struct LOGBRUSH {
    UINT lbStyle = BS_SOLID;
    COLORREF lbColor = 0;
    LONG lbHatch = 0;
};

// Fonts.
constexpr int LF_FACESIZE = 32;
struct LOGFONTW {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    // At most 31 characters plus the terminating zero; the empty initializer zeroes every element,
    // giving an empty name.
    WCHAR lfFaceName[LF_FACESIZE] = {};
};
using LOGFONT = LOGFONTW;

struct TEXTMETRICW {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    LONG tmOverhang = 0;
    LONG tmDigitizedAspectX = 96;
    LONG tmDigitizedAspectY = 96;
    // The range runs from space to U+FFFD, the Unicode replacement character, with '?' as the
    // default character and space as the break character.
    WCHAR tmFirstChar = 0x20;
    WCHAR tmLastChar = 0xFFFD;
    WCHAR tmDefaultChar = u'?';
    WCHAR tmBreakChar = u' ';
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
};
using TEXTMETRIC = TEXTMETRICW;

// Weights run from 100 to 900 in steps of 100; FW_DONTCARE, 0, is also the default of lfWeight.
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_HEAVY = 900;
// DEFAULT_CHARSET is 1 but ANSI_CHARSET is 0, so a LOGFONTW left at its zero default asks for
// ANSI, not the default character set.
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE HANGEUL_CHARSET = 129;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE ANTIALIASED_QUALITY = 4;
// Pitch and family share lfPitchAndFamily and are joined with |, the pitch in the low two bits and
// the family above: FIXED_PITCH | FF_MODERN gives 49.
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0;
constexpr BYTE FF_SWISS = 32;
constexpr BYTE FF_MODERN = 48;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
// HOLLOW_BRUSH is the same number as NULL_BRUSH; numbers 9 to 12 and 14 to 16 have no name here.
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

// System colours the system's screens use.
constexpr int COLOR_SCROLLBAR = 0;
// The COLOR_3D names below are aliases that share the values of the button colours.
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_STATIC = 25;
constexpr int COLOR_STATICTEXT = 26;

// Background modes, fill modes, mix modes, text alignment.
constexpr int TRANSPARENT = 1;
// DeviceContext::State starts with bkMode OPAQUE, polyFillMode ALTERNATE and rop2 R2_COPYPEN.
constexpr int OPAQUE = 2;
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;
constexpr int R2_BLACK = 1;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_COPYPEN = 13;
constexpr int R2_WHITE = 16;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_TOP = 0;
// The values overlap in bits: TA_CENTER (6) contains TA_RIGHT's bit (2) and TA_BASELINE (24)
// contains TA_BOTTOM's (8). So an alignment is read by masking with TA_CENTER or TA_BASELINE and
// comparing the whole result, not by testing one bit. TA_LEFT | TA_TOP is 0, the State default.
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

// Raster operations.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Text output.
constexpr UINT ETO_OPAQUE = 0x0002;
// These are bits and may be combined: ETO_OPAQUE | ETO_CLIPPED is 6.
constexpr UINT ETO_CLIPPED = 0x0004;
// DT_TOP and DT_LEFT are zero, so they hold whenever no other vertical or horizontal alignment bit
// is set and cannot be tested with &.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_EXTERNALLEADING = 0x0200;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

// Regions.
constexpr int RGN_AND = 1;
// Region::Combine takes the first four modes; RGN_COPY is a separate value.
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
constexpr int RGN_ERROR = 0;
// ERROR and RGN_ERROR are both 0, below the three results of Region::Complexity: an empty list
// gives 1, one rectangle 2, more 3.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// Device capabilities.
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
// RC_BITBLT is a bit within the RASTERCAPS result, not an index like the values above.
constexpr int RC_BITBLT = 1;

// Object types of GetObjectType.
constexpr DWORD OBJ_PEN = 1;
constexpr DWORD OBJ_BRUSH = 2;
constexpr DWORD OBJ_DC = 3;
constexpr DWORD OBJ_FONT = 6;
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_REGION = 8;
constexpr DWORD OBJ_MEMDC = 10;

// Icons.
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT LR_DEFAULTCOLOR = 0;
constexpr UINT DI_MASK = 1;
constexpr UINT DI_IMAGE = 2;
// DI_NORMAL is DI_MASK | DI_IMAGE: 1 | 2 = 3.
constexpr UINT DI_NORMAL = 3;
