/*
 * Holds the tables of start-up resources and the routines that feed them to the global managers.
 * RegisterResources goes through cursors, picture folders, the render target, text styles and
 * start windows in turn, skipping a manager that does not exist and returning false once the
 * player cancels. StartSheets reads the same folder table, so what is decoded ahead matches what
 * the start asks for. The two data checks look only at the file system and need no manager.
 */
#include "engine/app/TStartupResources.h"

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>

#include "engine/app/IGameFlow.h"
#include "engine/app/TApplication.h"
#include "engine/assets/AssetPath.h"
#include "engine/assets/TAssetManager.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/render/TTexture.h"
#include "engine/text/TFontManager.h"
#include "engine/text/TTextStyle.h"
#include "engine/util/Log.h"
#include "engine/window/TCursorManager.h"

namespace {
// A cursor's description file and the name under which SetCursorMode later selects it.
struct SCursorRow {
    const char* name;
    const char* file;
};

// "away_down" loads the same file as "arrow_down" into an animator of its own.
const SCursorRow kCursors[] = {
    {"default", "cursors/default.xml"}, {"lupa", "cursors/lupa.xml"},   {"six", "cursors/six.xml"},
    {"hand", "cursors/hand.xml"},       {"apply", "cursors/apply.xml"}, {"away", "cursors/away.xml"},
    {"arrow_down", "cursors/arrow_down.xml"}, {"away_down", "cursors/arrow_down.xml"},
};

// A folder added here is both preloaded by RegisterResources and decoded ahead through
// StartSheets. Each entry ends in a slash.
const char* const kPreloadedFolders[] = {
    "buttons/", "diary/", "diary/back/", "dialogs/panel/", "dialogs/punishment/", "dialogs/text_back/",
    "dialogs/video_back/", "quests/quest_start/icons/", "sky/", "view_back/", "view_back/mini/",
    "view_back/mini_450_500/", "view_back/mini_500_600/", "view_back/mini_510_375/",
    "view_back/mini_1024_548/", "view_back/mini_600_510/",
};

const int kRenderTargetKind = 1;

// Files and folders the start reads from the data folder.
const char* const kStartupFiles[] = {
    "assets/global.xmla", "assets/strings.xml", "assets/fonts", "assets/cursors/default.xml",
    "assets/effects/logo.xml", "assets/music/main.xml",
};

// ARGB words.
const uint32_t kGreen = 0xFFABC089u;
const uint32_t kBlack = 0xFF000000u;
const uint32_t kWhite = 0xFFFFFFFFu;

// The part of a text style that differs from row to row; the fields shared by all styles are set
// once in RegisterTextStyles.
struct SStyleRow {
    const char* name;
    const char* font;
    int16_t size;
    uint32_t color;
    int alignY, alignX, linePadding;
};

// "welcome" names "JacobC", not "JakobC": the font manager's fall-backs resolve it.
const char* const kFallbackStandIn = "JacobC";
// The last three numbers are alignY, alignX and linePadding, vertical before horizontal:
// "play_mainmenu" has alignY 0 and alignX 1.
const SStyleRow kStyles[] = {
    {"default", "JakobC", 28, kBlack, 0, 0, -4},
    {"questtalk", "JakobC", 28, kWhite, 1, 1, -4},
    {"buttons", "Radirizo", 20, kGreen, 1, 1, 0},
    {"buttons_jacob", "JakobC", 28, kGreen, 1, 1, -4},
    {"options", "JakobC", 28, kGreen, 0, 0, -4},
    {"textedit", "Radirizo", 28, kGreen, 1, 1, 0},
    {"mainmenu", "Radirizo", 32, kGreen, 1, 1, 0},
    {"choose", "Radirizo", 32, kGreen, 1, 1, 0},
    {"welcome", "JacobC", 32, kGreen, 1, 1, -4},
    {"play_mainmenu", "Radirizo", 32, kGreen, 0, 1, 0},
    {"flowerstyle", "JakobC", 28, kBlack, 1, 1, -4},
    {"flowerstylecap", "JakobC", 32, kBlack, 1, 1, -4},
    {"diary", "JakobC", 28, kBlack, 0, 0, -4},
    {"mode", "Radirizo", 28, kGreen, 0, 0, 0},
    {"propusk", "JakobC", 28, kBlack, 2, 0, -4},
    {"vnuchka", "JakobC", 28, kGreen, 0, 0, 0},
    {"diarycenter", "JakobC", 32, kBlack, 1, 1, -4},
    {"newstitle", "Rosewood_Std_Regular", 30, kBlack, 1, 1, 0},
    {"newsarticle", "Stencil", 25, kBlack, 1, 1, 0},
    {"akap", "Minion_Pro", 38, kBlack, 1, 0, 0},
    {"formulastyle", "Radirizo", 32, kBlack, 1, 1, 0},
    {"radioletter", "Radirizo", 32, kBlack, 1, 1, 0},
};

// The fonts of the style table must be in the fonts folder; "JacobC" is the
// one the fall-back font stands in for by design.
void ReportMissingFonts()
{
    // The name becomes a std::string so that the texts are compared and not the two pointers.
    for (const SStyleRow& row : kStyles)
        if (!FontManager->FindFont(row.font) && std::string(row.font) != kFallbackStandIn)
            LogErrorOnce("fonts: font %s not found; its texts use the fall-back font", row.font);
}

} // namespace

// Uses FontManager without testing it, so the font manager must exist before the call;
// RegisterResources checks that first.
void RegisterTextStyles()
{
    // One object serves every row. The fields set before the loop stay as they are, and the loop
    // has to overwrite each field the table carries, or a row would inherit the value of the row
    // before it.
    TTextStyle style;
    style.width = style.height = 0;
    style.debug = 0;
    style.bold = style.italic = style.autoSize = 0;
    style.wrap = 1;
    style.textureId.clear();
    for (const SStyleRow& row : kStyles) {
        style.fontName = row.font;
        style.size = row.size;
        style.color = row.color;
        style.alignY = row.alignY;
        style.alignX = row.alignX;
        style.linePadding = row.linePadding;
        FontManager->AddStyle(row.name, style);
    }
}

bool RegisterResources()
{
    if (CursorManager) {
        for (const SCursorRow& row : kCursors)
            CursorManager->RegisterCursor(row.file, row.name);
        CursorManager->SetCursorMode("default");
    }
    if (TAssetManager* assets = AssetManager()) {
        for (const char* folder : kPreloadedFolders) {
            // Asked before each folder, so a cancel waits for the loading of one folder at the
            // longest.
            if (StartupCancelled())
                return false;
            assets->GetLayers(folder);
        }
        // Kept by the asset manager's named cache; the game fetches it as "buffer".
        assets->CreateTexture(1024, 768, kRenderTargetKind, "buffer");
    }
    // Done before CreateStartWindows, so that windows made there can already find their styles by
    // name. A missing font is only logged and does not stop the start.
    if (FontManager) {
        RegisterTextStyles();
        ReportMissingFonts();
    }
    if (CursorManager)
        CursorManager->SetCursorMode("default");
    if (StartupCancelled())
        return false;
    if (GameFlow)
        GameFlow->CreateStartWindows();
    // A cancel that arrives while the windows are being made still gives false, although the
    // windows then exist.
    return !StartupCancelled();
}

std::vector<std::string> StartSheets()
{
    // Copied into a list that can grow, since the game flow adds its own folders behind the fixed
    // ones.
    std::vector<std::string> folders(std::begin(kPreloadedFolders), std::end(kPreloadedFolders));
    if (GameFlow)
        for (const std::string& folder : GameFlow->StartFolders())
            folders.push_back(folder);
    return TLayeredImage::SheetFilesToLoad(folders);
}

bool HasGameData()
{
    // With an error code the check does not throw on a file system error; it just answers false.
    // The path is relative to the working folder.
    std::error_code ec;
    return std::filesystem::is_directory("assets", ec);
}

bool HasStartupFiles()
{
    // Any one of the files the start reads: a folder "assets" holding none of
    // them is not the game's data.
    std::error_code ec;
    // Each path goes through ResolveAssetPath, so a file whose name differs only in letter case,
    // such as "assets/Strings.xml", counts too.
    for (const char* path : kStartupFiles)
        if (std::filesystem::exists(ResolveAssetPath(path), ec))
            return true;
    return false;
}
