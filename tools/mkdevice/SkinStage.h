// The skin stage of the sample device: the interface's images, drawn from the manifests in
// tools/mkdevice/skin/ with the software GDI and the Korean font, packed into the skin archive
// "res\ResData.bin", and the tap sound "res\click.wav".
#pragma once

#include "platform/base/WinTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mkdev {

struct DeviceLayout;

// One manifest line: entry name | width x height | style | caption | fill | caption colour.
struct SkinImageSpec {
    std::string name; // UTF-8
    int width = 0;
    int height = 0;
    std::string style;
    std::u16string caption;
    COLORREF fill = 0;
    COLORREF ink = 0;
};

// Reads every manifest line of a file; throws std::runtime_error naming the line when one is
// malformed.
std::vector<SkinImageSpec> ReadSkinManifest(const std::string& path);
// The PNG file of one image.
std::vector<std::uint8_t> DrawSkinImage(const SkinImageSpec& spec);
// The archive of (name in UTF-8, PNG) pairs: names stored in code page 949, header values 0.
std::vector<std::uint8_t>
PackSkinArchive(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& images);
// 40 ms of click at 22,050 Hz, mono, 16-bit PCM.
std::vector<std::uint8_t> ClickWav();

// The characters of a caption that the caption face (the Korean font, normal or bold) has no
// glyph for, each once in order of appearance; empty when it draws them all. The skin stage
// refuses an image whose caption has one.
std::u16string CaptionGlyphsMissing(const std::u16string& caption);

// Why the skin cannot be drawn with the Korean font the process finds (none was found, or it
// lacks a character of a caption), in words that name the fix; empty when it can. velko-mkdevice
// asks before it writes anything, so that a device is never left half written for want of a font.
std::string SkinFontRefusal(const std::string& manifestDir);

// The captions of every image of the manifests in the folder as the draw log records them, one
// line each: the image's name (UTF-8), a tab, the record's line (its box in the image's pixels
// and its font height; see platform/gdi/DrawLog.h).
std::vector<std::string> SkinCaptionLines(const std::string& manifestDir);

// The folder of the skin manifests: share/velko/skin of the installed tree or build folder the
// running program lies in (programfolder::FindAbove); throws std::runtime_error when there is none.
std::string SkinManifestFolder();

// A scale bar's distance and the pixels its end ticks stand apart.
struct ScaleBarFit {
    int metres = 0;
    int pixels = 0;
};
// The bar of `metres` at its true length where one pixel covers metresPerPixel of ground; a bar
// that would not fit within widthPixels takes the next smaller round distance (5, 2, 1 times a
// power of ten) that does. Throws std::invalid_argument for a distance or scale that is not
// positive, std::runtime_error when not even 1 m fits.
ScaleBarFit FitScaleBar(int metres, double metresPerPixel, int widthPixels);
// The distance a scale bar's caption gives ("50m", "20km"), in metres; 0 when it is none.
int ScaleBarCaptionMetres(const std::u16string& caption);

struct SkinSummary {
    int images = 0;
    std::size_t archiveBytes = 0;
};
// Draws every image of every manifest in the folder (files *.txt, in name order) and the weather
// group into the device's archive and writes the click. groundMetresPerPixel (level L at index
// L - 1, 0 for a level not in use), when given, draws each of the main screen's scale bars
// ("DistBar\\N") at its true length for the first level in use it serves.
SkinSummary BuildSkinStage(const DeviceLayout& layout, const std::string& manifestDir,
                           const std::array<double, 16>* groundMetresPerPixel = nullptr);

} // namespace mkdev
