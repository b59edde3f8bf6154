// velko-gdidemo OUT.png [--builtin-font] [--scale N]: draws the GDI demonstration scene and writes it
// as PNG, enlarged N times (whole pixels) for looking at it.
#include "platform/files/OutputFile.h"
#include "tools/gdidemo/DemoScene.h"
#include "tools/common/CommandLine.h"
#include "tools/common/KeyValue.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The scene enlarged by whole pixels; the caller deletes it.
HBITMAP Enlarge(HBITMAP scene, int scale) {
    HDC src = CreateCompatibleDC(nullptr);
    HDC dst = CreateCompatibleDC(nullptr);
    HBITMAP big = CreateCompatibleBitmap(dst, kDemoWidth * scale, kDemoHeight * scale);
    if (big) {
        HGDIOBJ oldSrc = SelectObject(src, scene);
        HGDIOBJ oldDst = SelectObject(dst, big);
        for (int y = 0; y < kDemoHeight; ++y)
            for (int x = 0; x < kDemoWidth; ++x) {
                // Each source pixel becomes a scale by scale square: at scale 4, pixel (2,1) fills
                // 8,4 to 12,8. The brush is deleted at once, so none is held across the loop.
                HBRUSH brush = CreateSolidBrush(GetPixel(src, x, y));
                const RECT r{x * scale, y * scale, (x + 1) * scale, (y + 1) * scale};
                FillRect(dst, &r, brush);
                DeleteObject(brush);
            }
        // Both DCs get their original objects back before deletion, so the scene and the enlarged
        // bitmap are no longer selected into any DC when the caller saves or deletes them.
        SelectObject(src, oldSrc);
        SelectObject(dst, oldDst);
    }
    DeleteDC(src);
    DeleteDC(dst);
    return big;
}

} // namespace

int main(int argc, char** argv) {
    velko::CommandLine cli("velko-gdidemo", "OUT.png [--builtin-font] [--scale 1..8]",
                           "Draws every drawing primitive and a Korean text line and writes them as PNG.");
    std::string out;
    bool builtin = false;
    int scale = 1;
    cli.Positional(out, velko::Text("OUT.png"), "the PNG file written").Required();
    cli.Flag("--builtin-font", builtin,
             "the small built-in fixed font (no Hangul) in place of the Korean font");
    cli.Option("--scale", scale, velko::Whole("N", 1, 8), "each pixel drawn as N x N pixels").Default("1");
    // A non-negative code from Parse ends the program with that code; a negative one goes on.
    if (const int code = cli.Parse(argc, argv); code >= 0) return code;
    // The output path is checked before anything is drawn, so a bad path exits with 2 and no
    // picture is made.
    if (std::string error; !CheckOutputPath(out, error)) {
        std::fprintf(stderr, "velko-gdidemo: %s\n", error.c_str());
        return 2;
    }
    // The font choice must come before RenderDemoScene, which draws its text with it.
    GdiUseBuiltinFont(builtin);
    HBITMAP scene = RenderDemoScene();
    if (!scene) {
        std::fprintf(stderr, "velko-gdidemo: cannot make the picture\n");
        return 1;
    }
    // At scale 1 the scene is saved as drawn. Otherwise the original is deleted right after
    // Enlarge, whether or not the enlarged bitmap was made.
    if (scale > 1) {
        HBITMAP big = Enlarge(scene, scale);
        DeleteObject(scene);
        scene = big;
        if (!scene) {
            std::fprintf(stderr, "velko-gdidemo: cannot make the enlarged picture\n");
            return 1;
        }
    }
    std::string error;
    const bool saved = GdiSavePng(scene, out, error);
    DeleteObject(scene);
    if (!saved) {
        std::fprintf(stderr, "velko-gdidemo: %s\n", error.c_str());
        return 1;
    }
    std::printf("out=%s\n", velko::KeyValueText(out).c_str());
    return 0;
}
