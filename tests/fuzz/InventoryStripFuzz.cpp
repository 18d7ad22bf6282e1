// Feeds XML text as the inventory a saved game brings back: its ENTITY
// elements (values such as "collector", "collector_result", "cur",
// "<name>_total", "panel_str", and their VISUAL with sizes and pictures) are
// made by a view's entity factory and put into the strip of a panel, as the
// quest does when it loads; a top-level ANIMATOR is taken as the panel's
// slide description. The strip is then scrolled, hovered until bubbles show,
// clicked (items into the hand and back), slid out and in, drawn headless,
// trimmed and saved, and the save is loaded into a second strip: damaged
// data must never crash.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/TAssetManager.h"
#include "engine/data/TXmlNode.h"
#include "engine/window/TWindowManager.h"
#include "platform/headless/THeadlessDevice.h"
#include "quest/CActivePanel.h"
#include "quest/CQuest.h"
#include "quest/IPanel.h"
#include "quest/TPanel.h"
#include "scene/entities/CEntity.h"
#include "tests/fuzz/FuzzHeadless.h"
#include "tests/fuzz/FuzzReach.h"
#include "tests/support/SheetFixtures.h"
#include "views/CView.h"

namespace {
THeadlessDevice* gDevice = nullptr;

// A saved inventory holds a handful of items; thousands only slow the fuzzer down.
constexpr int kMaxItems = 24;

const char* const kSlide =
    "<ANIMATOR><MODEL type=\"vector\" id=\"pos\"/>"
    "<ANIMATION name=\"go\" active_func=\"move\"><FUNC type=\"2d\" name=\"move\" handle=\"pos\">"
    "<POINT t=\"0\" x=\"0\" y=\"130\"/><POINT t=\"0.2\" x=\"0\" y=\"0\"/></FUNC></ANIMATION>"
    "<ANIMATION name=\"back\" active_func=\"move\"><FUNC type=\"2d\" name=\"move\" handle=\"pos\">"
    "<POINT t=\"0\" x=\"0\" y=\"0\"/><POINT t=\"0.2\" x=\"0\" y=\"130\"/></FUNC></ANIMATION></ANIMATOR>";

// The icon sheet (items and the gem collector's result), the panel's slide
// and the collector's and bubble's animators, in a working folder of their own.
void MakeData()
{
    const std::filesystem::path workDir = EnterFuzzWorkFolder("inventory");
    std::vector<SSheetInput> inputs;
    const struct {
        const char* name;
        int w, h;
    } icons[] = {{"key", 40, 18}, {"coin", 24, 24}, {"lamp", 20, 36}, {"gem", 30, 30}, {"gem_part1", 16, 16}};
    for (const auto& icon : icons)
        inputs.push_back(SolidPicture(icon.name, icon.w, icon.h, 0xFF5A8AC0u));
    WriteSheetFixture(workDir, "icons", inputs);
    std::filesystem::create_directories(workDir / "assets/effects");
    const struct {
        const char* file;
        const char* text;
    } files[] = {
        {"panel_move.xml", kSlide},
        {"entity_collector.xml",
         "<ANIMATOR><MODEL type=\"sprite\" id=\"item\"/><MODEL type=\"text\" id=\"counter\" w=\"40\" h=\"20\"/>"
         "<MODEL type=\"f_mul_comm_handle\" id=\"scale\" mult=\"1\"><HNDLE name=\"item.scale\"/></MODEL>"
         "<MODEL type=\"v2_sh_comm_handle\" id=\"item_pos\"><HNDLE name=\"item.pos\"/></MODEL>"
         "<MODEL type=\"v2_sh_comm_handle\" id=\"counter_pos\"><HNDLE name=\"counter.pos\"/></MODEL>"
         "<MODEL type=\"v2_comm_handle\" id=\"pos\"><HNDLE name=\"item_pos.h\"/><HNDLE name=\"counter_pos.h\"/>"
         "</MODEL></ANIMATOR>"},
        {"item_hint.xml",
         "<ANIMATOR><MODEL type=\"talk_bubble\" id=\"bubble\"/><MODEL type=\"text\" id=\"bubble_text\" w=\"100\" "
         "h=\"20\"/><ANIMATION name=\"show\"/></ANIMATOR>"},
    };
    for (const auto& f : files)
        if (std::FILE* out = std::fopen((workDir / "assets/effects" / f.file).c_str(), "w")) {
            std::fputs(f.text, out);
            std::fclose(out);
        }
}

void SetUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    MakeData();
    gDevice = StartHeadlessEngine();
}

// An inventory panel at the bottom of the canvas with a strip area; its
// slide from a description when one is given, else from the slide file.
class TFuzzPanel : public IPanel {
public:
    TFuzzPanel(CQuest* owner, TXmlNode* slide)
    {
        quest = owner;
        SetName("panel");
        SetRect(TRect(320, 638, 960, 768));
        UpdateRects();
        if (slide) {
            animator.LoadXml(*slide, false);
            AcceptMoveAnimation("fuzz");
        } else {
            LoadMoveAnimation("effects/panel_move.xml");
        }
        BuildMoveAnimation();
        shown = true;
        auto area = std::make_unique<CActivePanel>(this);
        area->SetRect(75, 45, 565, 110);
        collectPanel = std::move(area);
    }
    void Notify(const std::string&) override {}
    CActivePanel* Area() { return SafeCast<CActivePanel>(GetCollectPanel()); }
};

// The entity an element makes in the view goes into the strip (back into the
// view when the strip has no place for it).
void Load(CView& view, CActivePanel& area, TXmlNode& element)
{
    const size_t before = view.GetEntities().size();
    view.CreateEntity(element);
    if (view.GetEntities().size() == before)
        return;
    CBaseEntity* made = view.GetEntities().back().get();
    auto* entity = SafeCast<CEntity>(made);
    if (!entity || !area.AddItem(entity))
        return;
    std::unique_ptr<CBaseEntity> owned = view.DetachEntity(made);
    std::unique_ptr<CEntity> item(static_cast<CEntity*>(owned.release()));
    if (!area.ReturnToPlace(item))
        view.AddEntity(item.release());
}

void Frames(IPanel& panel, int count, float dt = 0.05f)
{
    for (int i = 0; i < count; ++i) {
        panel.Update(dt);
        panel.Draw();
    }
}

void Exercise(CQuest& quest, TFuzzPanel& panel)
{
    CActivePanel& area = *panel.Area();
    for (int x : {75, 200, 330, 564, 600, 80}) {
        MousePos = TPoint(x + 320, 708);
        area.OnMouseMove(x, 70);
        Frames(panel, 8);
    }
    for (int x : {90, 160, 240, 90, 530, 90}) {
        MousePos = TPoint(x + 320, 708);
        panel.OnMouseDown(x, 70);
        panel.OnMouseUp(x, 70);
        panel.OnMouseMove(x, 71);
        Frames(panel, 2);
    }
    panel.SlideOut();
    Frames(panel, 6);
    panel.SlideIn();
    Frames(panel, 6);
    // What an item held at saving time would be: given back first, as the quest does.
    if (CEntity* held = SafeCast<CEntity>(quest.GetHandItem()); held && area.FindPlace(held->GetId()))
        area.OnMouseDown(90, 70);
    std::vector<std::string> names;
    area.GetItemNames(names);
    if (!names.empty())
        area.RemoveItem(names.front(), nullptr);
    (void)area.GetItemScreenPos(names.empty() ? std::string() : names.back());
    Frames(panel, 4, 0.3f);
}

void RunInput(const uint8_t* data, size_t size)
{
    TXmlNode root("file");
    if (!ReadFuzzXml(data, size, root))
        return;
    CQuest quest;
    TLayeredImage* icons = AssetManager()->GetLayers("icons/");
    quest.AddAsset("icon", icons);
    quest.AddAsset("room", icons);
    TXmlNode viewElement("VIEW");
    viewElement.AddAttribute("name", "room");
    viewElement.AddAttribute("type", "base");
    viewElement.AddAttribute("gem_total", "3");
    viewElement.Flush();
    auto* view = new CView(viewElement, &quest);
    quest.AddLoadedView(view);
    quest.SetCurrentView(view);
    quest.AddChild(view);

    // The slide first: an element stays valid only until the next walk of the children.
    std::unique_ptr<TXmlNode> slide;
    TXmlNode* child = nullptr;
    while (root.NextChild(&child))
        if (child->IsName("ANIMATOR") && !slide) {
            slide = std::make_unique<TXmlNode>();
            slide->Assign(*child);
        }
    auto* panel = new TFuzzPanel(&quest, slide.get());
    quest.AddChild(panel);
    root.RestartChildren();
    int count = 0;
    while (root.NextChild(&child) && count++ < kMaxItems)
        if (!child->IsName("ANIMATOR"))
            Load(*view, *panel->Area(), *child);
    std::vector<std::string> items;
    panel->Area()->GetItemNames(items);
    FuzzReached(items.size());
    Exercise(quest, *panel);

    // Saved and loaded into another strip, as the next start of the game would.
    TXmlNode saved("PANEL");
    panel->Area()->Save(saved);
    TFuzzPanel again(&quest, nullptr);
    saved.RestartChildren();
    while (saved.NextChild(&child))
        Load(*view, *again.Area(), *child);
    Frames(again, 4);
    (void)quest.ClearHand();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    RunInput(data, size);
    EndFuzzInput(gDevice);
    return 0;
}
