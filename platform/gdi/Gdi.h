// The software GDI: device contexts, bitmaps and DIB sections, pens, brushes, fonts, regions,
// icons, text and blits, with the Windows names and semantics the system's code is written
// against. Handles are typed pointers to the C++ objects of GdiObjects.h; every call checks that
// a handle is alive before it touches it, so a stale or made-up handle fails instead of crashing.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// Device contexts.
HDC CreateCompatibleDC(HDC dc);
// CreateDCW(u"DISPLAY", ...) gives a device context on the screen surface.
HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const void* initData);
BOOL DeleteDC(HDC dc);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int savedDC);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetPolyFillMode(HDC dc, int mode);
int GetPolyFillMode(HDC dc);
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous);
BOOL GetViewportOrgEx(HDC dc, POINT* origin);
int GetDeviceCaps(HDC dc, int index);

// The screen: one 32-bit surface, 240 x 320 unless GdiSetScreenSize was called before its first use
// (later calls fail).
HBITMAP GdiGetScreenBitmap();
BOOL GdiSetScreenSize(int width, int height);

// Objects.
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
#define GetObject GetObjectW
DWORD GetObjectType(HGDIOBJ object);
COLORREF GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);

// Bitmaps.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Bit counts 1 and 32 (bits top-down, rows padded to 2 bytes as in Windows; may be null).
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits);
// Bit counts 1, 4, 8, 16, 24 and 32; bottom-up for a positive height, top-down for a negative one.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors);
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors);
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);

// Pens and brushes.
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);

// Lines and shapes.
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
BOOL LineTo(HDC dc, int x, int y);
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL Polygon(HDC dc, const POINT* points, int count);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);

// Blits.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
BOOL PatBlt(HDC dest, int x, int y, int width, int height, DWORD rop);
// The source is a device context or a bitmap handle. Pixels of the key colour are skipped; the
// copy is 1:1, limited to the smaller of the two sizes and to the source bitmap.
BOOL TransparentImage(HDC dest, int x, int y, int width, int height, HANDLE src, int srcX, int srcY,
                      int srcWidth, int srcHeight, COLORREF transparent);

// Fonts and text.
HFONT CreateFontIndirectW(const LOGFONTW* font);
#define CreateFontIndirect CreateFontIndirectW
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR face);
#define CreateFont CreateFontW
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const int* dx);
#define ExtTextOut ExtTextOutW
int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format);
#define DrawText DrawTextW
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size);
#define GetTextExtentPoint32 GetTextExtentPoint32W
BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int maxExtent, int* fit, int* dx, SIZE* size);
#define GetTextExtentExPoint GetTextExtentExPointW
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
#define GetTextMetrics GetTextMetricsW
// The glyph index of each UTF-16 unit of the text in the selected font; with
// GGI_MARK_NONEXISTING_GLYPHS a character the font has no glyph for gets 0xFFFF (else the index
// of the font's missing-character glyph, 0). Returns the count, GDI_ERROR on a bad argument.
#define GGI_MARK_NONEXISTING_GLYPHS 0x0001
DWORD GetGlyphIndicesW(HDC dc, LPCWSTR text, int count, WORD* indices, DWORD flags);
#define GetGlyphIndices GetGlyphIndicesW

// Regions.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
int GetRgnBox(HRGN region, RECT* box);
BOOL PtInRegion(HRGN region, int x, int y);
int OffsetRgn(HRGN region, int dx, int dy);
int SelectClipRgn(HDC dc, HRGN region);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, RECT* box);

// Icons: the program's own images, registered by resource number before they are loaded.
// argb holds width x height pixels, top row first; alpha 0 is transparent, anything else opaque.
void GdiRegisterIconResource(UINT id, int width, int height, const std::uint32_t* argb);
// LoadImage with IMAGE_ICON: the registered icon scaled (nearest pixel) to width x height, or its
// own size when both are 0; null when no icon of that number is registered.
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags);
#define LoadImage LoadImageW
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
#define LoadIcon LoadIconW
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flicker,
                UINT flags);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
BOOL DestroyIcon(HICON icon);

// Rectangle helpers.
BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rect);
BOOL IsRectEmpty(const RECT* rect);
BOOL InflateRect(RECT* rect, int dx, int dy);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL CopyRect(RECT* out, const RECT* in);

// PNG output and input (host paths, UTF-8). The file is written beside the target and renamed
// over it. Palette bitmaps are written in their colours; every PNG is 8-bit RGB.
bool GdiSavePng(HBITMAP bitmap, const std::string& path);
// As above; false with error set ("PATH: cannot be written (No space left on device)", "PATH: is a
// pipe, not a file") when the picture or its draw log could not be written whole.
bool GdiSavePng(HBITMAP bitmap, const std::string& path, std::string& error);
bool GdiSaveDCPng(HDC dc, const std::string& path);
bool GdiEncodePng(HBITMAP bitmap, std::vector<BYTE>& out);
// A decoded PNG: 8-bit RGBA, top row first; alpha 255 for images without transparency.
struct GdiRgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xAARRGGBB
};
bool GdiDecodePng(const void* data, std::size_t size, GdiRgbaImage& out, std::string* error = nullptr);
bool GdiLoadPng(const std::string& path, GdiRgbaImage& out, std::string* error = nullptr);

// Test hooks and process-wide switches.
// The next n bitmap creations (compatible bitmaps, DIB sections, CreateBitmap) fail.
void GdiFailNextBitmapCreations(int n);
// true: every font is the small built-in fixed-width font (6 x 10 cells at height 10), whatever
// face is asked for; false (the default): faces map to NanumGothic through FreeType.
void GdiUseBuiltinFont(bool on);
bool GdiIsBuiltinFont();
// Number of live GDI objects and device contexts, for leak checks in tests.
int GdiLiveObjectCount();

// The handle types convert to HGDIOBJ as in Windows, which needs the classes themselves.
#include "platform/gdi/GdiObjects.h"
