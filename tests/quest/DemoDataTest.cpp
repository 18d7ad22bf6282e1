// The demo data as a whole against what names into it: every sound that the
// data or the game's code plays has its file, and every text key that the
// player can meet has a row in the string table. The names are read the way
// a person would look them up: from the scripts and descriptions of the data
// and from the literal names at the code's calls. The captions of the options'
// tick boxes fit their box at the size of the other captions, a puzzle's
// dressing lies clear of its pieces, the balances' weights stand on their pans
// clear of the beam, and the gallery's frames can be told apart.
#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/app/TStartupResources.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TStringTable.h"
#include "engine/text/TFont.h"
#include "engine/text/TFontManager.h"
#include "engine/text/TTextLayout.h"
#include "tests/support/TestSupport.h"

namespace {
namespace fs = std::filesystem;

// The folders of the game's code that name sounds and texts.
const char* const kCodeFolders[] = {"engine", "animation", "ui", "scene", "views", "quest"};

// Every file under the folder with one of the extensions, and its text.
std::vector<std::pair<fs::path, std::string>> Files(const fs::path& folder, std::initializer_list<const char*> exts)
{
    std::vector<std::pair<fs::path, std::string>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        for (const char* ext : exts)
            if (entry.is_regular_file() && entry.path().extension() == ext)
                files.emplace_back(entry.path(), ReadFileBytes(entry.path()));
    return files;
}

std::vector<std::pair<fs::path, std::string>> DataFiles()
{
    return Files(SourceDir() / "data/assets", {".xml", ".lua"});
}

std::vector<std::pair<fs::path, std::string>> CodeFiles()
{
    std::vector<std::pair<fs::path, std::string>> files;
    for (const char* folder : kCodeFolders)
        for (auto& file : Files(SourceDir() / folder, {".cpp", ".h"}))
            files.push_back(std::move(file));
    return files;
}

// Adds the first group of every match of the pattern, with where it was found.
void Collect(const std::string& text, const std::regex& pattern, const fs::path& where,
             std::set<std::pair<std::string, std::string>>& out)
{
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
        out.emplace((*it)[1].str(), fs::relative(where, SourceDir()).string());
}

// The file a sound name plays: "sound/" before a bare name, ".ogg" after a name without one.
fs::path SoundFile(std::string name)
{
    if (name.find('/', 1) == std::string::npos)
        name = "sound/" + name;
    if (name.find('.') == std::string::npos)
        name += ".ogg";
    return SourceDir() / "data/assets" / name;
}
// The boxes of a picture folder's layers by name, as the game reads them.
std::map<std::string, TRect> LayerBoxes(const std::string& folder)
{
    const fs::path old = fs::current_path();
    fs::current_path(SourceDir() / "data");
    TLayeredImage image;
    image.Load(folder + "/");
    fs::current_path(old);
    std::map<std::string, TRect> boxes;
    for (const TLayerItem& layer : image.GetLayers())
        boxes.emplace(layer.name, layer.GetRect());
    return boxes;
}

} // namespace

TEST(DemoData, EverySoundTheDataOrTheCodePlaysHasItsFile)
{
    std::set<std::pair<std::string, std::string>> sounds;
    // Scripts: PlaySound('name'); descriptions: sound="sound/..." and the like.
    const std::regex script(R"(PlaySound\(\s*'([^']+)')"), attribute(R"(\b\w*sound\w*="(sound/[^"]+)\")");
    for (const auto& [path, text] : DataFiles()) {
        Collect(text, script, path, sounds);
        Collect(text, attribute, path, sounds);
    }
    // Code: the quoted name a call plays, also as the first choice of a
    // condition ("pick_obj1" when an item has no sound of its own) and in the
    // default Pick script of a hidden-object item, which is code too.
    const std::regex playing(R"re(PlaySound\((?:[^"';]*\?\s*)?["']([a-z0-9_/]+)["'])re");
    for (const auto& [path, text] : CodeFiles())
        Collect(text, playing, path, sounds);
    ASSERT_GE(sounds.size(), 10u) << "the patterns no longer find the sounds";
    for (const auto& [name, where] : sounds)
        EXPECT_TRUE(fs::exists(SoundFile(name))) << name << " (named in " << where << ") has no file "
                                                 << SoundFile(name).string();
}

TEST(DemoData, EveryTextKeyThePlayerCanMeetHasARow)
{
    TStringTable table;
    LoadStringTable(table, (SourceDir() / "data/assets/strings.xml").string());
    ASSERT_GT(table.Count(), 10u);
    std::set<std::pair<std::string, std::string>> keys;
    // Data: remarks and the guide's phrases in scripts, hidden-object task
    // names and labels, subtitles, and the rules of every puzzle a quest starts.
    const std::regex said(R"((?:QuestTalk|ShowProf|AddProfFrase)\(\s*'([^']+)')"), heap(R"(<HEAP name="([^"]+)\")"),
        label(R"(<(?:TEXT|LINE)\b[^>]*\blabel="([^"]+)\")"),
        puzzle(R"(<(BRICKGAMEVIEW|WEIGHTER|FROGS|MINI\w*)\b[^>]*\bname="([^"]+)\")");
    for (const auto& [path, text] : DataFiles()) {
        Collect(text, said, path, keys);
        Collect(text, heap, path, keys);
        Collect(text, label, path, keys);
        // A puzzle whose script starts it (InitMiniGame) shows the rules "<name>hint".
        for (std::sregex_iterator it(text.begin(), text.end(), puzzle), end; it != end; ++it) {
            const size_t from = static_cast<size_t>(it->position());
            const size_t to = text.find("</" + (*it)[1].str() + ">", from);
            if (text.substr(from, to == std::string::npos ? std::string::npos : to - from).find("InitMiniGame") !=
                std::string::npos)
                keys.emplace((*it)[2].str() + "hint", fs::relative(path, SourceDir()).string());
        }
    }
    // Code: the remark it says itself, captions given by key, the questions
    // and notes of the menus, and the wrong-apply remarks 1 to 3.
    const std::regex talk(R"(QuestTalk\("([^"]+)\")"), caption(R"(Set(?:Text|Caption)\("[^"]*",\s*"([^"]+)\")"),
        question(R"re(OpenInMenuFader<\w+>\(std::string\("([^"]+)"\))re");
    for (const auto& [path, text] : CodeFiles()) {
        Collect(text, talk, path, keys);
        Collect(text, caption, path, keys);
        Collect(text, question, path, keys);
        if (text.find("\"incorrect_apply\"") != std::string::npos)
            for (const char* n : {"1", "2", "3"})
                keys.emplace(std::string("incorrect_apply") + n, fs::relative(path, SourceDir()).string());
    }
    ASSERT_GE(keys.size(), 30u) << "the patterns no longer find the keys";
    for (const auto& [key, where] : keys)
        EXPECT_FALSE(table.Get(key).empty()) << "\"" << key << "\" (used in " << where << ") has no text";
}

// A caption that does not fit its box is drawn from a smaller page of the
// font: one caption would then stand smaller than the others beside it.
TEST(DemoData, OptionTickBoxCaptionsKeepTheOptionsSize)
{
    CreateFontManager();
    ASSERT_GT(FontManager->LoadFonts((SourceDir() / "data/assets/fonts").string()), 0);
    RegisterTextStyles();
    TStringTable table;
    LoadStringTable(table, (SourceDir() / "data/assets/strings.xml").string());
    std::smatch box;
    const std::string checkbox = ReadFileBytes(SourceDir() / "data/assets/effects/checkbox.xml");
    ASSERT_TRUE(std::regex_search(checkbox, box, std::regex(R"re(id="text" width="(\d+)" height="(\d+)")re")));
    // The options' captions are set in the game's style "options", boxed like the text model.
    TTextStyle options = *FontManager->GetStyle("options");
    options.width = static_cast<int16_t>(std::stoi(box[1]));
    options.height = static_cast<int16_t>(std::stoi(box[2]));
    for (const char* key : {"fullscreen", "mute", "blackbars", "hardcursor"}) {
        TTextStyle style = options;
        TFontPage* page = nullptr;
        EXPECT_NE(FontManager->LayoutStyled(table.Get(key), style, page), nullptr) << key;
        EXPECT_TRUE(page && page->id == options.size)
            << "\"" << table.Get(key) << "\" does not fit " << box[1] << " x " << box[2];
    }
    DestroyFontManager();
}

// A picture that only dresses a puzzle lies clear of the pieces the player
// has to tell apart: drawn over one, it hides its label.
TEST(DemoData, PuzzleDressingLiesClearOfThePieces)
{
    struct SCase {
        const char* folder;
        const char* dressing;
        const char* pieces;  // the prefix of their layer names
    } cases[] = {
        {"quests/quest_start/sprouts", "palitra", "banka_"},
        {"quests/quest_start/sprouts", "palitra_ten", "banka_"},
    };
    for (const SCase& c : cases) {
        auto boxes = LayerBoxes(c.folder);
        ASSERT_TRUE(boxes.count(c.dressing)) << c.folder << " has no layer " << c.dressing;
        const TRect& d = boxes[c.dressing];
        int pieces = 0;
        for (const auto& [name, p] : boxes) {
            if (name.rfind(c.pieces, 0) != 0)
                continue;
            ++pieces;
            EXPECT_TRUE(d.right <= p.left || p.right <= d.left || d.bottom <= p.top || p.bottom <= d.top)
                << c.folder << ": " << c.dressing << " lies over " << name;
        }
        EXPECT_GT(pieces, 0) << c.folder << " has no layers " << c.pieces;
    }
}

// On both balances every thing stands on its pan's plate (its bottom in the
// pan's lowest quarter, under the strings, and within the pan's width) where
// its place layer puts it, and stays clear of the beam at every tilt: level and
// at either end of the beam's travel, the pans (and what is on them) following
// the beam's ends.
TEST(DemoData, TheBalancesThingsStandOnTheirPlatesClearOfTheBeam)
{
    const struct {
        const char* thing;
        const char* place;
        const char* pan;
    } things[] = {{"w1", "_w1_place_left", "chasha1"},
                  {"w2", "_w2_place_left", "chasha1"},
                  {"w5", "_w5_place_left", "chasha1"},
                  {"prob", "prob_place", "chasha2"}};
    for (const char* folder : {"quests/quest_start/weight", "demo/puzzles/weight"}) {
        auto boxes = LayerBoxes(folder);
        const TRect beam = boxes["beam"];
        ASSERT_GT(beam.Width(), 0) << folder;
        const float cx = (beam.left + beam.right) * 0.5f, cy = (beam.top + beam.bottom) * 0.5f;
        const float half = beam.Width() * 0.5f, thick = beam.Height() * 0.5f;
        for (const auto& t : things) {
            const TRect pan = boxes[t.pan];
            // Centred on its place as the game centres a picture on a layer.
            const TRect place = boxes[t.place];
            const TPoint at((place.right - place.left) / 2 + place.left, (place.bottom - place.top) / 2 + place.top);
            const int w = boxes[t.thing].Width(), h = boxes[t.thing].Height();
            ASSERT_GT(w * h * pan.Width(), 0) << folder << " " << t.thing;
            const TRect box(at.x - w / 2, at.y - h / 2, at.x - w / 2 + w, at.y - h / 2 + h);
            EXPECT_TRUE(pan.bottom - pan.Height() / 4 <= box.bottom && box.bottom <= pan.bottom)
                << folder << ": " << t.thing << " ends at " << box.bottom << ", the plate of " << t.pan << " at "
                << pan.bottom - pan.Height() / 4 << " to " << pan.bottom;
            EXPECT_TRUE(pan.left <= box.left && box.right <= pan.right) << folder << ": " << t.thing;
            const bool left = std::string(t.pan) == "chasha1";
            for (float angle : {-0.26f, 0.0f, 0.26f}) {
                // The pan's move with the beam's end; the beam's lower edge over the thing.
                const float dy = (left ? -1 : 1) * half * std::sin(angle);
                const float dx = (left ? 1 : -1) * half * (1 - std::cos(angle));
                const float l = std::max(box.left + dx, cx - half * std::cos(angle));
                const float r = std::min(box.right + dx, cx + half * std::cos(angle));
                if (l >= r)
                    continue;
                const auto edge = [&](float x) { return cy + (x - cx) * std::tan(angle) + thick / std::cos(angle); };
                EXPECT_GT(box.top + dy, std::max(edge(l), edge(r)))
                    << folder << ": " << t.thing << " reaches the beam at the tilt " << angle;
            }
        }
    }
}

namespace {
// A decoded sheet of a picture folder.
struct SDecodedSheet {
    std::vector<unsigned char> rgba;
    unsigned width = 0, height = 0;
};

// The brightness of the 132 x 82 picture inside a gallery frame (at 9, 9 of its
// region) on a grid of 11 x 7 cells, brought to mean 0 and spread 1.
std::vector<float> FrameLook(const SDecodedSheet& sheet, const TTextureRegion& frame)
{
    constexpr int kWidth = 132, kHeight = 82, kColumns = 11, kRows = 7;
    std::vector<float> cells(kColumns * kRows, 0.0f);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const unsigned char* p = &sheet.rgba[((frame.top + 9 + y) * sheet.width + frame.left + 9 + x) * 4];
            const float brightness = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
            cells[y * kRows / kHeight * kColumns + x * kColumns / kWidth] += brightness;
        }
    float mean = 0, spread = 0;
    for (float c : cells)
        mean += c / cells.size();
    for (float c : cells)
        spread += (c - mean) * (c - mean) / cells.size();
    for (float& c : cells)
        c = (c - mean) / std::max(std::sqrt(spread), 1.0f);
    return cells;
}
} // namespace

// The gallery's frames show pictures a player can tell apart before opening
// them: each frame's look correlates below 0.98 with every other frame's,
// which one picture in another tint would not.
TEST(DemoData, TheGalleryFramesShowPicturesThatTellThePuzzlesApart)
{
    const fs::path old = fs::current_path();
    fs::current_path(SourceDir() / "data");
    TLayeredImage gallery;
    gallery.Load("quests/quest_start/gallery/");
    fs::current_path(old);
    std::map<std::string, SDecodedSheet> sheets;
    std::map<std::string, std::vector<float>> looks;
    for (const auto& [id, region] : gallery.GetRegions()) {
        if (id.rfind("slot_", 0) != 0)
            continue;
        SDecodedSheet& sheet = sheets[region.name];
        if (sheet.rgba.empty()) {
            ASSERT_EQ(lodepng::decode(sheet.rgba, sheet.width, sheet.height,
                                      (SourceDir() / "data/assets" / region.name).string()),
                      0u)
                << region.name;
        }
        ASSERT_TRUE(region.left + 141 <= int(sheet.width) && region.top + 91 <= int(sheet.height)) << id;
        looks[id] = FrameLook(sheet, region);
    }
    EXPECT_EQ(looks.size(), 28u);
    for (auto a = looks.begin(); a != looks.end(); ++a)
        for (auto b = std::next(a); b != looks.end(); ++b) {
            float correlation = 0;
            for (size_t i = 0; i < a->second.size(); ++i)
                correlation += a->second[i] * b->second[i] / a->second.size();
            EXPECT_LT(correlation, 0.98f) << a->first << " and " << b->first << " look alike";
        }
}
