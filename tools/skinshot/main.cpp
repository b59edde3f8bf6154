// velko-skinshot: looks into a device's skin.
//   --root DIR --list                      every archive entry: place, size, decoded form
//   --root DIR --image NAME --out PNG      one image, drawn opaquely
//   --root DIR --symbols --out PNG         a sheet of the map symbols drawn by the symbol manager
//   --root DIR --screen NAME [--send TARGET,CONTROL,ID,P1[,TEXT]]... --out PNG [--dump]
//        [--device TYPE --buttons N]     the screen the builder lays out, rendered off screen (the
//                                          device type and button count shape the system page)
//        [--probe X,Y]...                  each probe prints the drawn colour there
//   --root DIR --all --out DIR             every catalogued screen with the skin and without any
//                                          archive, in the built-in font: NN_NAME.png/.txt and
//                                          NN_NAME_bare.png/.txt
//   --root DIR --screen NAME --script FILE --out DIR [--sdl] [--device TYPE --buttons N]
//                                          the screen in the skinned common dialog under the headless
//                                          host (or the SDL host); OUT/events.log gets every command it
//                                          reports; a combo's tap opens its popup list
//   --root DIR --message TEXT --type 3000|3001 --script FILE --out DIR
//                                          the skinned message box; prints answer=CODE
//   --root DIR --main [--state FILE] --out PNG [--dump] [--tap X,Y]...   the main screen (MainMode.cpp)
//   --root DIR --gallery FILE --out PNG [--tap X,Y]...
//                                          the controls FILE lists on one panel, rendered after the taps;
//                                          each tap's hit codes and the commands it produced are printed
// Prints key=value lines; exit code 0 on success, 1 on a failure (a skin archive missing or cut
// short is one: said, and what is drawn lacks its images), 2 on bad usage or a root that is no device.
#include "config/NaviConfig.h"
#include "config/StorageFolder.h"
#include "platform/files/OutputFile.h"
#include "platform/base/Text.h"
#include "platform/gdi/Gdi.h"
#include "platform/files/DeviceRoot.h"
#include "platform/gdi/AfxGdi.h"
#include "skinui/NaviBitmap.h"
#include "skinui/NaviPanel.h"
#include "skinui/NaviRcBuilder.h"
#include "skinui/NaviResArchive.h"
#include "skinui/NaviSymbolManager.h"
#include "skinui/screens/NaviControlTree.h"
#include "skinui/screens/NaviScreenCatalogue.h"
#include "tools/skinshot/ClassName.h"
#include "tools/skinshot/Gallery.h"
#include "tools/skinshot/MainMode.h"
#include "tools/skinshot/SkinDialogRun.h"
#include "tools/common/CommandLine.h"
#include "tools/common/DeviceData.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace {

constexpr const char16_t* kSkinFolder = u"\\Program Files\\Velko\\res";

std::string Utf8(const CString& text) {
    return Utf16ToUtf8(text.Str());
}

// Writes bitmap as the PNG file path; false, with the reason said, when it could not.
bool SavePicture(HBITMAP bitmap, const std::string& path) {
    std::string error;
    if (GdiSavePng(bitmap, path, error)) return true;
    std::fprintf(stderr, "velko-skinshot: %s\n", error.c_str());
    return false;
}

// A white 32-bit surface of the screen's size.
class Sheet {
public:
    Sheet(int w, int h) : w(w), h(h) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, w, h);
        old = SelectObject(dc, bitmap);
        const RECT all{0, 0, w, h};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        cdc.Attach(dc);
    }
    ~Sheet() {
        cdc.Detach();
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    bool Save(const std::string& path) { return SavePicture(bitmap, path); }
    void Label(int x, int y, const char16_t* text) {
        HFONT font = CreateFontW(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, HANGEUL_CHARSET, 0, 0, 0, 0, u"NORMAL");
        HGDIOBJ of = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(60, 60, 60));
        ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(std::char_traits<char16_t>::length(text)),
                    nullptr);
        SelectObject(dc, of);
        DeleteObject(font);
    }
    int w, h;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    CDC cdc;
};

int List(NaviRcBuilder& builder) {
    NaviResArchive* archive = builder.GetArchive();
    int ok = 0, total = 0;
    for (const auto& [key, entry] : archive->Index()) {
        ++total;
        std::unique_ptr<NaviBitmap> image(builder.LoadImage(entry.name));
        const bool good = image && !image->IsEmpty();
        ok += good ? 1 : 0;
        std::printf("entry name=%s offset=%u size=%u width=%d height=%d depth=%d palette=%d trns=%d ok=%d\n",
                    Utf8(entry.name).c_str(), entry.offset, entry.size, good ? image->GetWidth() : 0,
                    good ? image->GetHeight() : 0, good ? image->GetBpp() : 0,
                    good ? image->GetPaletteSize() / 4 : 0, good ? image->GetBkgndIndex() + 1 : 0,
                    good ? 1 : 0);
    }
    std::printf("entries=%d ok=%d\n", total, ok);
    return total > 0 && ok == total ? 0 : 1;
}

int Image(NaviRcBuilder& builder, const std::string& name, const std::string& out) {
    std::unique_ptr<NaviBitmap> image(builder.LoadImage(CString(Utf8ToUtf16(name))));
    if (!image || image->IsEmpty()) {
        std::printf("image=%s found=0\n", name.c_str());
        NaviResArchive* archive = builder.GetArchive();
        if (archive && archive->Find(CString(Utf8ToUtf16(name))))
            std::fprintf(stderr, "velko-skinshot: --image %s: the skin archive's entry cannot be decoded\n",
                         name.c_str());
        else
            std::fprintf(stderr,
                         "velko-skinshot: --image %s: no image of that name in the skin archive (--list "
                         "lists them; names match as written, case too)\n",
                         name.c_str());
        return velko::kExitFailed;
    }
    Sheet sheet(image->GetWidth(), image->GetHeight());
    image->SetTransparent(false);
    image->Draw(sheet.dc, 0, 0);
    if (!sheet.Save(out)) return 1;
    std::printf("image=%s found=1 width=%d height=%d depth=%d bkgnd=%d\n", name.c_str(), image->GetWidth(),
                image->GetHeight(), image->GetBpp(), image->GetBkgndIndex());
    return 0;
}

// A sheet of every symbol kind, each under a small caption, as the map would draw them. Each
// section is as tall as the images it holds (the skin decides their sizes).
int Symbols(NaviRcBuilder& builder, const std::string& out) {
    NaviSymbolManager manager;
    manager.SetName(u"SymbolManager");
    manager.LoadImages(&builder);
    manager.LoadDisSymbols(256);
    manager.LoadLandmark(256);
    const auto height = [](const NaviBitmap* image) { return image ? std::abs(image->GetHeight()) : 0; };
    const auto width = [](const NaviBitmap* image) { return image ? image->GetWidth() : 0; };
    // The route symbols S0-S14 in two rows; S15, the fallback and centre mark, has its section.
    int routeH = 0;
    for (int n = 0; n < 15; ++n) routeH = std::max(routeH, height(manager.Symbol(n)));
    int interestW = 0, interestH = 0;
    for (int n = 0; n < 15; ++n) {
        interestW = std::max(interestW, width(manager.InterestIcon(n)));
        interestH = std::max(interestH, height(manager.InterestIcon(n)));
    }
    const int perRow = std::clamp(236 / std::max(1, interestW + 4), 1, 15);
    const int interestRows = (15 + perRow - 1) / perRow;
    const int centreH = std::max(20, height(manager.Symbol(15)));
    const int sheetH =
        16 + 2 * (routeH + 6) + 4 + 56 + 16 + interestRows * (interestH + 4) + 58 + 16 + centreH + 4;
    Sheet sheet(builder.GetScreenWidth(), std::max(builder.GetScreenHeight(), sheetH));
    int drawn = 0;
    int top = 2;
    sheet.Label(4, top, u"경로 기호 S0-S14");
    top += 14;
    for (int n = 0; n < 15; ++n) {
        const int x = 4 + (n % 8) * 28, y = top + (n / 8) * (routeH + 6);
        if (manager.Symbol(n)) ++drawn;
        manager.DrawSymbol(&sheet.cdc, n, x, y);
    }
    top += 2 * (routeH + 6) + 4;
    sheet.Label(4, top, u"시설 기호 DisSymbol 1-9 (중심)");
    top += 14;
    for (int n = 1; n <= 9; ++n) {
        const int x = 16 + (n - 1) * 25, y = top + 14;
        if (manager.DisSymbol(n)) ++drawn;
        manager.DrawDisSymbol(sheet.dc, n, x, y);
        std::printf("dissymbol n=%d x=%d y=%d image=%d\n", n, x, y, manager.DisSymbol(n) ? 1 : 0);
    }
    top += 42;
    sheet.Label(4, top, u"관심 지점 0-14 (스피커)");
    top += 16;
    for (int n = 0; n < 15; ++n) {
        const int x = 4 + (n % perRow) * (interestW + 4), y = top + (n / perRow) * (interestH + 4);
        if (manager.InterestIcon(n)) ++drawn;
        manager.DrawInterestIcon(&sheet.cdc, n, n % 3 == 0, x, y);
    }
    top += interestRows * (interestH + 4);
    sheet.Label(4, top, u"랜드마크 0, 1, 2, 256");
    top += 14;
    int i = 0;
    for (int n : {0, 1, 2, 256}) {
        const int x = 24 + i++ * 50, y = top + 36;
        manager.DrawCachedSymbol(sheet.dc, n, x, y);
        if (manager.Landmark(n)) ++drawn;
    }
    top += 44;
    sheet.Label(4, top, u"중심 표시 (-1, S15)");
    top += 16;
    const int centreW = std::max(20, width(manager.Symbol(15)));
    manager.DrawDisSymbol(sheet.dc, -1, (builder.GetScreenWidth() - centreW) / 2, top);
    if (manager.Symbol(15)) ++drawn;
    if (!sheet.Save(out)) return 1;
    std::printf("symbols=%d out=%s\n", drawn, out.c_str());
    return drawn > 0 ? 0 : 1;
}

struct Send {
    NaviCommand cmd;
};

bool ParseSend(const std::string& text, NaviCommand& cmd) {
    std::vector<std::string> f;
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            if (i < 3) return false;
            f.push_back(text.substr(start));
            start = std::string::npos;
            break;
        }
        f.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    long long id = 0, param = 0;
    if (!velko::ReadWhole(f[2], INT_MIN, INT_MAX, id) || !velko::ReadWhole(f[3], INT_MIN, INT_MAX, param))
        return false;
    cmd.target = CString(Utf8ToUtf16(f[0]));
    cmd.control = CString(Utf8ToUtf16(f[1]));
    cmd.id = static_cast<int>(id);
    cmd.param1 = static_cast<int>(param);
    if (start != std::string::npos) cmd.text = CString(Utf8ToUtf16(text.substr(start)));
    return true;
}

// Every control under the panel (pages of item lists and buttons of radio groups included).
void Dump(NaviPanel& panel, std::FILE* to) {
    WalkControls(&panel, [&](const CString& path, NaviControl* c) {
        const RECT r = c->GetRect();
        std::fprintf(
            to, "control path=/%s class=%s rect=%d,%d,%d,%d visible=%d enabled=%d feedback=%d image=%d\n",
            Utf8(path).c_str(), ClassName(*c).c_str(), r.left, r.top, r.right, r.bottom,
            c->IsVisible() ? 1 : 0, c->IsEnabled() ? 1 : 0, c->HasPressFeedback() ? 1 : 0,
            c->GetImage() ? 1 : 0);
    });
}

// Builds, updates and draws the screen; writes the PNG and, when dumpTo is given, the control list.
bool Render(NaviRcBuilder& builder, const std::string& name, const std::vector<NaviCommand>& sends,
            const std::string& out, std::FILE* dumpTo, std::FILE* summary,
            const std::vector<std::pair<int, int>>& probes = {}) {
    auto* panel = new NaviPanel();
    panel->SetClickSound(builder.GetClickSound());
    builder.BuildPanel(nullptr, panel, CString(Utf8ToUtf16(name)));
    for (NaviCommand cmd : sends) panel->ProcessCommand(cmd);
    Sheet sheet(builder.GetScreenWidth(), builder.GetScreenHeight());
    panel->Paint(&sheet.cdc);
    const RECT r = panel->GetRect();
    int controls = 0;
    WalkControls(panel, [&](const CString&, NaviControl*) { ++controls; });
    std::fprintf(summary, "screen=%s controls=%d rect=%d,%d,%d,%d\n", name.c_str(), controls, r.left, r.top,
                 r.right, r.bottom);
    if (dumpTo) Dump(*panel, dumpTo);
    for (const auto& [x, y] : probes) {
        const COLORREF c = GetPixel(sheet.dc, x, y);
        std::fprintf(summary, "probe=%d,%d rgb=%d,%d,%d\n", x, y, GetRValue(c), GetGValue(c), GetBValue(c));
    }
    panel->Release();
    return sheet.Save(out);
}

int Screen(NaviRcBuilder& builder, const std::string& name, const std::vector<NaviCommand>& sends,
           const std::string& out, bool dump, const std::vector<std::pair<int, int>>& probes) {
    return Render(builder, name, sends, out, dump ? stdout : nullptr, stdout, probes) ? 0 : 1;
}

// Every row of the catalogue, on the skin and on no archive at all.
int All(NaviRcBuilder& skinned, const std::string& dir) {
    GdiUseBuiltinFont(true);
    NaviRcBuilder bare;
    bare.SetDeviceType(skinned.GetDeviceType());
    bare.SetButtonCount(skinned.GetButtonCount());
    int index = 0, failed = 0;
    for (const CString& screen : CatalogueScreenNames()) {
        ++index;
        const std::string name = Utf8(screen);
        for (bool withSkin : {true, false}) {
            char stem[16];
            std::snprintf(stem, sizeof stem, "%02d_", index);
            const std::string base = dir + "/" + stem + name + (withSkin ? "" : "_bare");
            // The control list is gathered in memory and written whole beside the picture.
            char* listed = nullptr;
            std::size_t size = 0;
            std::FILE* dump = ::open_memstream(&listed, &size);
            if (!dump) {
                std::fprintf(stderr, "velko-skinshot: %s.txt: no memory for the control list\n",
                             base.c_str());
                return velko::kExitFailed;
            }
            std::fprintf(stdout, "skin=%d ", withSkin ? 1 : 0);
            // A picture or list that cannot be written is said (SavePicture says the picture's).
            bool written = Render(withSkin ? skinned : bare, name, {}, base + ".png", dump, stdout);
            std::fclose(dump);
            const std::string text(listed ? listed : "", size);
            std::free(listed);
            if (std::string error; !WriteOutputFile(base + ".txt", text.data(), text.size(), error)) {
                std::fprintf(stderr, "velko-skinshot: %s\n", error.c_str());
                written = false;
            }
            if (!written) ++failed;
        }
    }
    std::printf("screens=%d failed=%d\n", index, failed);
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    velko::CommandLine cli(
        "velko-skinshot",
        "--root DIR (--list | --image NAME --out PNG | --symbols --out PNG |\n"
        "  --screen NAME [--send TARGET,CONTROL,ID,P1[,TEXT]]... [--device TYPE --buttons N] [--probe "
        "X,Y]...\n"
        "  --out PNG [--dump] |\n"
        "  --screen NAME --script FILE --out DIR [--sdl] [--device TYPE --buttons N] | --all --out DIR |\n"
        "  --message TEXT --type 3000|3001 --script FILE --out DIR |\n"
        "  --gallery FILE --out PNG [--tap X,Y]...)\n"
        "--root DIR --main [--state FILE] (--out PNG [--dump] [--map] [--tap X,Y]... [--probe X,Y]... |\n"
        "  --script FILE --out DIR [--sdl])",
        "Looks into a device's skin: lists the archive, draws an image, the map symbols or a laid-out "
        "screen, runs "
        "a screen or the message box from a script, lays out a gallery, or draws and drives the main "
        "screen.");
    std::string root, image, out, screen, script, gallery, message, statePath;
    int messageType = 0;
    std::vector<velko::NumberPair> tapsGiven, probesGiven;
    bool list = false, symbols = false, dump = false, sdl = false, all = false, mainScreen = false,
         withMap = false;
    int deviceType = 0, buttons = 0;
    std::vector<NaviCommand> sends;
    const velko::Form<velko::NumberPair> pixel =
        velko::Pair("X,Y", ',', 0, 1023, 0, 1023, "screen pixels, each from 0 to 1023");
    cli.Root(root, velko::CommandLine::RootMissing::kRefused);
    cli.Flag("--list", list, "lists every archive entry: place, size, decoded form");
    cli.Option("--image", image, velko::Text("NAME"), "draws this image of the archive, opaquely");
    cli.Flag("--symbols", symbols, "draws a sheet of the map symbols through the symbol manager");
    cli.Option("--screen", screen, velko::Text("NAME"),
               "lays out this screen of the catalogue (drawn off screen, or run with --script)");
    cli.Repeated(
        "--send", sends,
        velko::Form<NaviCommand>{
            "TARGET,CONTROL,ID,P1[,TEXT]",
            "a target and a control by name, a command id and its first parameter "
            "(whole numbers), and a text",
            [](std::string_view text, NaviCommand& cmd) { return ParseSend(std::string(text), cmd); }},
        "sends this command to the screen before it is drawn");
    cli.Option("--device", deviceType, velko::Whole("TYPE", 0, 0xFFFF),
               "the device type, which shapes the system page")
        .Default("the device's own, of the model its oem= names, as the program takes it");
    cli.Option("--buttons", buttons, velko::Whole("N", 0, 16),
               "the handheld's buttons, which shape the system page")
        .Default("the device's own, of the model its oem= names");
    cli.Repeated("--probe", probesGiven, pixel, "prints the colour drawn at this pixel (--screen, --main)");
    cli.Flag("--dump", dump, "also prints every control of the screen");
    cli.Option(
        "--script", script, velko::Text("FILE"),
        "runs the screen (or the message box, or the main screen) from this script (headless unless --sdl)");
    cli.Flag("--sdl", sdl, "the script in an SDL window");
    cli.Flag("--all", all,
             "every catalogued screen with the skin and without any archive, in the built-in font");
    cli.Option("--message", message, velko::Text("TEXT"),
               "the skinned message box with this text; prints answer=");
    cli.Option(
        "--type", messageType,
        velko::Choice<int>("3000|3001", {{"3000", 3000}, {"3001", 3001}}, "3000 a question, 3001 a notice"),
        "the message box's type");
    cli.Option("--gallery", gallery, velko::Text("FILE"),
               "lays out the controls this file lists on one panel (tools/skinshot/gallery_*.txt)");
    cli.Repeated("--tap", tapsGiven, pixel,
                 "taps here and prints the hit codes and commands (--gallery, --main)");
    cli.Flag("--main", mainScreen, "the main screen's overlay on the device's skin");
    cli.Option("--state", statePath, velko::Text("FILE"), "the main screen's state: key=value lines");
    cli.Flag("--map", withMap, "the main screen over the map, as the main view draws it");
    cli.Option("--out", out, velko::Text("PNG|DIR"),
               "the picture written, or the folder of a script's frames");
    if (const int code = cli.Parse(argc, argv); code >= 0) return code;
    std::vector<std::pair<int, int>> taps, probes;
    for (const velko::NumberPair& t : tapsGiven)
        taps.emplace_back(static_cast<int>(t.x), static_cast<int>(t.y));
    for (const velko::NumberPair& p : probesGiven)
        probes.emplace_back(static_cast<int>(p.x), static_cast<int>(p.y));
    if (mainScreen) {
        if (list || symbols || all || !image.empty() || !screen.empty() || !gallery.empty() ||
            !message.empty() || !sends.empty())
            return cli.Refuse("--main draws the main screen: it takes no other mode");
        if (out.empty()) return cli.Refuse("--main needs --out PNG (or --out DIR with --script)");
        if (sdl && script.empty()) return cli.Refuse("--sdl runs --script FILE in a window");
        if (!script.empty() && (dump || withMap || !taps.empty() || !probes.empty()))
            return cli.Refuse(
                "--script FILE drives the main screen: --dump, --map, --tap and --probe draw it once");
        if (std::string error; script.empty() && !CheckOutputPath(out, error)) {
            std::fprintf(stderr, "velko-skinshot: --out %s\n", error.c_str());
            return velko::kExitUsage;
        }
        DeviceRoot::SetRoot(root);
        std::u16string data;
        if (const int code = velko::FindDeviceData("velko-skinshot", cli.Given("--root"), data); code >= 0)
            return code;
        // The menu the program starts in on this device (setting initial_menu).
        CNaviConfig settings;
        std::string error;
        const int startMode =
            LoadDeviceSettings(settings, error) ? settings.GetInitialMenuCommand() : kCmdMenuBasic;
        return RunMainMode(
            MainModeOptions{statePath, out, script, dump, sdl, withMap, startMode, taps, probes});
    }
    if (!statePath.empty() || withMap) return cli.Refuse("--state and --map are for --main");
    const int modes = (list ? 1 : 0) + (symbols ? 1 : 0) + (image.empty() ? 0 : 1) +
                      (screen.empty() ? 0 : 1) + (gallery.empty() ? 0 : 1) + (all ? 1 : 0) +
                      (message.empty() ? 0 : 1);
    if (!taps.empty() && gallery.empty()) return cli.Refuse("--tap X,Y taps a --gallery (or --main)");
    if (!probes.empty() && screen.empty()) return cli.Refuse("--probe X,Y reads a --screen (or --main)");
    if (modes != 1)
        return cli.Refuse(
            "give one of --list, --image, --symbols, --screen, --all, --message, --gallery or --main");
    if (!list && out.empty())
        return cli.Refuse("give --out, the picture written or the folder of the frames");
    if (!message.empty() && (script.empty() || messageType == 0))
        return cli.Refuse("--message TEXT needs --type 3000|3001 and --script FILE");
    if ((!script.empty() || sdl) &&
        ((screen.empty() && message.empty()) || script.empty() || !sends.empty() || dump))
        return cli.Refuse(
            "--script FILE runs a --screen or a --message (--sdl in a window); --send and --dump "
            "draw a screen once");
    // Only screens the catalogue lays out can be drawn or run; any other name would give an
    // empty panel that looks like a result.
    if (!screen.empty() && message.empty() && !FindScreenRow(CString(Utf8ToUtf16(screen)))) {
        std::fprintf(stderr, "velko-skinshot: --screen %s: no such screen (--all draws every screen)\n",
                     screen.c_str());
        return 2;
    }
    // --all writes its pictures into a folder that must be there.
    if (all) {
        struct stat st {};
        if (::stat(out.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            std::fprintf(stderr, "velko-skinshot: --out %s: %s\n", out.c_str(),
                         ::stat(out.c_str(), &st) != 0 ? "no such folder" : "is not a folder");
            return velko::kExitUsage;
        }
    }
    // A picture written to --out replaces only a regular file (the script and --all modes write a folder).
    if (!list && !all && script.empty()) {
        if (std::string error; !CheckOutputPath(out, error)) {
            std::fprintf(stderr, "velko-skinshot: --out %s\n", error.c_str());
            return 2;
        }
    }
    DeviceRoot::SetRoot(root);
    // A root that is no device is refused as every program refuses one, before anything is drawn.
    std::u16string data;
    if (const int code = velko::FindDeviceData("velko-skinshot", cli.Given("--root"), data); code >= 0)
        return code;
    // The device's own type and buttons, as the program takes them from the model it reports.
    const DeviceModel model = DeviceModelOfRoot();
    if (!cli.Given("--device")) deviceType = model.type;
    if (!cli.Given("--buttons")) buttons = model.keyLayout;
    if (!message.empty())
        return RunMessageBox(SkinDialogRunOptions{screen, script, out, sdl, deviceType, buttons}, message,
                             messageType);
    if (!script.empty())
        return RunSkinDialog(SkinDialogRunOptions{screen, script, out, sdl, deviceType, buttons});
    NaviRcBuilder builder;
    // A skin archive missing or cut short is said, and the run fails: what it draws lacks the images
    // it could not read (a list names those it could).
    const bool skinWhole = builder.OpenSkin(kSkinFolder);
    if (!skinWhole)
        std::fprintf(stderr, "velko-skinshot: the skin archive in Program Files\\Velko\\res is missing or "
                             "damaged: only the images it holds whole are drawn\n");
    builder.SetDeviceType(deviceType);
    builder.SetButtonCount(buttons);
    const int code = all                ? All(builder, out)
                     : list             ? List(builder)
                     : !image.empty()   ? Image(builder, image, out)
                     : symbols          ? Symbols(builder, out)
                     : !gallery.empty() ? RunGallery(builder, gallery, out, taps)
                                        : Screen(builder, screen, sends, out, dump, probes);
    return code == velko::kExitDone && !skinWhole ? velko::kExitFailed : code;
}
