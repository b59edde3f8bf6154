// The skin's image: a bitmap header, a palette of up to 256 entries and bottom-up pixel rows in
// one block, blitted through a DIB section made on first drawing. Images come from PNG data (the
// skin archive hands over bytes) or PNG files on the device, and can be written back as PNG.
// An image decoded from PNG keeps the PNG and lets its decoded block go until it is needed: a
// screen loads many images it never draws (pressed states, pages not shown), and an image that
// was drawn keeps its pixels once, in its DIB section, in their stored depth.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/LocalMemory.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/PngDib.h"

#include <cstddef>
#include <memory>
#include <vector>

constexpr int kImageTypePng = 3;

class NaviBitmap {
public:
    NaviBitmap();
    NaviBitmap(int width, int height, int bitCount);
    explicit NaviBitmap(int imageType);
    NaviBitmap(const NaviBitmap& other);
    NaviBitmap& operator=(const NaviBitmap& other);
    // PNG files on the device (narrow paths are code page 949).
    explicit NaviBitmap(const char* path);
    explicit NaviBitmap(const char16_t* path);

    virtual ~NaviBitmap();
    virtual void Destroy();
    // Draws at (x, y); -1 sizes take the image's own. 0 when nothing could be drawn.
    virtual int Draw(HDC dc, int x, int y, int width = -1, int height = -1);
    virtual bool LoadFromMemory(const BYTE* buffer, std::size_t size);
    // Decodes PNG bytes (type 3); any other type is refused.
    virtual bool Decode(const BYTE* buffer, std::size_t size, int type);
    virtual bool Encode(std::vector<BYTE>& out);

    // The new pixel block (not cleared), or null. Depths map to 1, 4, 8 or 24.
    BYTE* Create(int width, int height, int bitCount);
    void Transfer(NaviBitmap& from);
    // Shares the other's block; the block lives as long as either image holds it.
    void Ghost(const NaviBitmap& other);

    bool Load(const char* path, int type = kImageTypePng);
    bool Load(const char16_t* path);
    bool Save(const char* path);
    bool Save(const char16_t* path);

    int GetWidth() const { return m_header.biWidth; }
    int GetHeight() const { return m_header.biHeight; }
    int GetBpp() const { return m_header.biBitCount; }
    int GetEffWidth() const { return m_effWidth; }
    bool IsValid() const { return m_valid != 0; }
    bool IsEmpty() const { return !m_block && !m_png; }
    // Whether the decoded block is let go for now (the pixels come back from the PNG when asked
    // for).
    bool IsParked() const { return !m_block && m_png; }
    int GetImageType() const { return m_imageType; }
    int GetBkgndIndex() const { return m_bkgndIndex; }
    void SetBkgndIndex(int index) { m_bkgndIndex = index; }
    const CString& GetLastError() const { return m_lastError; }
    void SetTransparent(bool on) { m_transparent = on; }
    bool IsTransparent() const { return m_transparent; }
    const BITMAPINFOHEADER& GetHeader() const { return m_header; }

    int GetPaletteSize() const;
    BYTE* GetBits() const;
    RGBQUAD* GetPalette() const;
    bool SetPaletteColor(int index, BYTE r, BYTE g, BYTE b);
    bool SetPaletteColor(int index, COLORREF color);
    RGBQUAD GetPaletteColor(int index) const;
    bool GetPaletteColor(int index, BYTE* r, BYTE* g, BYTE* b) const;
    void SetPalette(const RGBQUAD* colors, int n);
    void SetPalette(const BYTE* rgbTriplets, int n);
    void SetPalette(int n, const BYTE* red, const BYTE* green = nullptr, const BYTE* blue = nullptr);
    void SetGrayPalette();
    int GetNearestIndex(COLORREF color) const;
    int FindPaletteColor(COLORREF color) const;
    bool SetBkgndColor(COLORREF color);
    int GetPixelIndex(int x, int y) const;
    bool SetPixelIndex(int x, int y, int index);
    RGBQUAD GetPixelColor(int x, int y) const;
    bool SetPixelColor(int x, int y, RGBQUAD color);
    bool SetPixelColor(int x, int y, COLORREF color);
    bool IsInside(int x, int y) const;
    static RGBQUAD RGBtoRGBQUAD(COLORREF color);
    static COLORREF RGBQUADtoRGB(RGBQUAD quad);
    void Clear(BYTE value);
    HLOCAL CopyToHandle(HLOCAL previous) const;
    void BlendPalette(COLORREF color, int percent);
    static RGBQUAD RGBtoHSL(RGBQUAD rgb);
    static RGBQUAD HSLtoRGB(RGBQUAD hsl);
    static void RGBtoBGR(BYTE* row, int length);
    void GrayScale();
    void SwapColors(COLORREF a, COLORREF b);
    bool Rotate(double angle);

    int Tile(HDC dc, const RECT* rc);
    // A section of the image on the screen, handed to the caller; 0 for an empty image.
    int CreateDibSection(HBITMAP* out);
    // The image's own section, made once on this context; false when it cannot be made.
    bool CreateDibSection(HDC dc);
    HBITMAP GetDibSection() const { return m_hbitmap; }
    // Lets the section go where the pixels can come back whole from the PNG (the next drawing
    // decodes them again): for an image drawn once into a window that keeps what was drawn.
    void ReleaseSection();

private:
    // Header, palette and pixels in one block, shared with ghosts; null while parked.
    mutable std::shared_ptr<std::vector<BYTE>> m_block;
    // The PNG the block was decoded from, while the pixels are still the PNG's.
    mutable std::shared_ptr<const std::vector<BYTE>> m_png;
    int m_valid = 0;
    bool m_transparent = false;
    BITMAPINFOHEADER m_header{};
    int m_effWidth = 0;
    mutable BYTE* m_bits = nullptr;
    const NaviBitmap* m_ghost = nullptr;
    int m_imageType = -1;
    BYTE m_colourType = 0;
    CString m_lastError;
    int m_bkgndIndex = -1;
    HBITMAP m_hbitmap = nullptr;
    void* m_dibBits = nullptr;

    void CopyFrom(const NaviBitmap& other);
    // The header of an empty image of that size and depth (no block yet): the size its block takes,
    // 0 for a size out of bounds.
    std::size_t SetHeader(int width, int height, int bitCount);
    // A new block of that size for the header, its pixels not cleared: where they go.
    BYTE* NewBlock(std::size_t total) const;
    // The block's palette from a decoded image's.
    void SetBlockPalette(const GdiDibImage& image) const;
    // Decodes PNG bytes into this image, keeping the PNG; parked: an image whose PNG is smaller than
    // its block is left parked from the start.
    bool DecodePng(const BYTE* buffer, std::size_t size, bool parked);
    // A section for the header and palette in info, on dc (the screen's when null).
    bool NewSection(HDC dc, const std::vector<BYTE>& info);
    bool CreateDibSectionFromPng(HDC dc);
    // Brings a parked block back from the PNG.
    void Unpark() const;
    // Lets the block go when it can come back whole: it holds the PNG's pixels and no ghost
    // shares it.
    void Park();
    // Before the pixels or the palette change: brings them back and forgets the PNG.
    void Touch() const;
    RGBQUAD* Palette() const;
    void DeleteSection();
    std::vector<BYTE> BitmapInfoBytes(bool fullTable) const;
    void ForEachColour(COLORREF (*change)(COLORREF, const void*), const void* context);
};
