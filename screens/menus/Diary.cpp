/*
 * Keeps a book of pages built from "diary/pages.xml" and shows two at a time. LoadDesigns turns
 * the file into layer lists by page name, AddPage builds a page from its list and opens the book
 * there, and Turn moves between spreads. They share current, the number, counted from 1, of the
 * open spread's left page: odd once a page is added, 0 after Clear. Whatever changes it must be
 * followed by UpdateTurnButtons, or the buttons offer turns that no longer fit.
 */
#include "screens/menus/Diary.h"

#include "engine/assets/TAssetManager.h"
#include "engine/data/TStringTable.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlSource.h"
#include "engine/text/CText.h"
#include "engine/text/TFontManager.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "ui/IQuest.h"
#include "ui/dialogs/CreateLayerModels.h"
#include "ui/dialogs/IButton.h"
#include "ui/dialogs/TWindowFader.h"

namespace {

// The book is shown this much above the canvas centre.
constexpr int kRaise = 40;
// Pages lie with their top-left corner at (80, 80), odd ones 400 units further right.
constexpr int kPageLeft = 80;
constexpr int kPageTop = 80;
constexpr int kPageStep = 400;

} // namespace

std::string DiaryTextStyle(const std::string& layerName)
{
    // "flowerstylecap" also contains "flowerstyle": it is asked first.
    for (const char* style : {"diarycenter", "flowerstylecap", "flowerstyle"})
        if (layerName.find(style) != std::string::npos)
            return style;
    return "diary";
}

// ---- CDiaryPage ----

CDiaryPage::CDiaryPage(Diary* diary, const std::string& pageName, const std::vector<TLayerItem>& design, int index)
    : name(pageName), owner(diary)
{
    layeredImage = owner->GetPagesImage();
    const TRect bounds = CreateLayerModels(*this, design);
    // The handle takes the page's centre, so half the size is added to the corner. A page 360 wide
    // is centred at 80 + 180 = 260 for index 0 and at 80 + 400 + 180 = 660 for index 1.
    const int w = bounds.Width(), h = bounds.Height();
    if (auto* pos = SafeCast<CVectorHandle>(GetHandle("pos.h")))
        pos->Set(TVec2(static_cast<float>(kPageLeft + kPageStep * (index % 2) + w / 2),
                       static_cast<float>(kPageTop + h / 2)));
    SetTexts(design);
    Update(0);
}

void CDiaryPage::SetTexts(const std::vector<TLayerItem>& design)
{
    for (const TLayerItem& layer : design) {
        if (LayerKindOf(layer.name) != ELayerKind::kText)
            continue;
        auto* text = SafeCast<CText>(GetModel(layer.name));
        if (!text)
            continue;
        // The layer's name loses its first two characters and gains "_label": what is left as
        // "day1" becomes the key "day1_label". A key without a text is shown itself.
        const std::string key = layer.name.substr(2) + "_label";
        const std::string localised = GetString(key);
        if (FontManager) {
            // A copy, because the size of this one layer must not change the manager's style.
            TTextStyle style = *FontManager->GetStyle(DiaryTextStyle(layer.name));
            style.width = static_cast<int16_t>(layer.right - layer.left);
            style.height = static_cast<int16_t>(layer.bottom - layer.top);
            text->SetStyle(style);
        }
        text->SetText(localised.empty() ? key : localised);
    }
}

// ---- Diary ----

Diary::Diary(IQuest* owner) : TDialog("diary/back/"), quest(owner)
{
    const TRect r = GetRect();
    MoveTo(r.left, r.top - kRaise);
    if (AssetManager())
        pagesImage = AssetManager()->GetLayers("diary/");
    // Looks its layers up in pagesImage, so the sheet has to be fetched first; without it each
    // layer would be logged as missing.
    LoadDesigns();
    AddButton("left", "_left");
    AddButton("right", "_right");
    AddButton("close", "_closed", "def", "ok");
    // These are plain pointers into the button list, good only as long as the list keeps those
    // buttons.
    for (const auto& button : buttons) {
        if (button->GetName() == "left")
            leftButton = button.get();
        else if (button->GetName() == "right")
            rightButton = button.get();
    }
    UpdateTurnButtons();
}

Diary::~Diary() = default;

void Diary::LoadDesigns()
{
    TXmlNode file;
    LoadXmlNode("diary/pages.xml", file);
    TXmlNode* root = nullptr;
    // Without a root element there are no designs, and AddPage then adds nothing.
    if (!file.NextChild(&root))
        return;
    TXmlNode* page = nullptr;
    while (root->NextChild(&page)) {
        if (!page->IsName("PAGE"))
            continue;
        // Two PAGE elements of one name add up to one design.
        std::vector<TLayerItem>& design = designs[page->GetAttribute("name")];
        TXmlNode* layer = nullptr;
        while (page->NextChild(&layer)) {
            if (!layer->IsName("LAYER"))
                continue;
            const std::string id = layer->GetAttribute("id");
            const TLayerItem* item = pagesImage ? pagesImage->FindLayer(id) : nullptr;
            if (item)
                design.push_back(*item);
            else
                LogError("diary: diary/pages.xml names a layer \"%s\" that diary/ does not have", id.c_str());
        }
    }
}

const std::vector<TLayerItem>* Diary::FindDesign(const std::string& name) const
{
    auto it = designs.find(name);
    return it == designs.end() ? nullptr : &it->second;
}

// False means only that the page is already in the book. A name without a design also gives true,
// though no page is added.
bool Diary::AddPage(const std::string& name)
{
    const std::vector<TLayerItem>* design = FindDesign(name);
    if (!design)
        return true;
    for (const auto& page : pages)
        if (page->GetName() == name)
            return false;
    // The count is taken before the list grows, so it is the new page's index from 0: even ones
    // lie left, odd ones right.
    pages.push_back(std::make_unique<CDiaryPage>(this, name, *design, GetPageCount()));
    const int n = GetPageCount();
    // Opens the spread that holds the new page: both 3 and 4 pages give 3.
    current = n % 2 == 1 ? n : n - 1;
    UpdateTurnButtons();
    LogEvent("value", "diary page %s (%d pages, spread %d)", name.c_str(), n, current);
    return true;
}

// With apply false it only tells whether the turn is possible. Turning right needs a page beyond
// the open two: from spread 1, 2 pages give 2 < 2 and refuse, while 3 pages give 2 < 3 and lead to
// spread 3.
bool Diary::Turn(const std::string& direction, bool apply)
{
    const int n = GetPageCount();
    int next = 0;
    if (direction == "left" && current >= 3)
        next = current - 2;
    else if (direction == "right" && current >= 1 && current < n && current + 1 < n)
        next = current + 2;
    else
        return false;
    if (apply) {
        current = next;
        LogEvent("value", "diary spread %d", current);
        if (quest)
            quest->PlaySound("diary_list");
    }
    return true;
}

void Diary::UpdateTurnButtons()
{
    for (IButton* button : {leftButton, rightButton}) {
        if (!button)
            continue;
        // The buttons' names double as directions, so they follow the very rule that the turn
        // itself obeys.
        if (Turn(button->GetName(), false))
            button->Enable();
        else
            button->Disable();
    }
}

void Diary::OnCommand(const std::string& name)
{
    // Each command passes through here; a name that is no direction changes nothing.
    Turn(name, true);
    UpdateTurnButtons();
    if (name != "close")
        return;
    if (auto* fader = SafeCast<TWindowFader>(GetParent()))
        fader->RequestClose();
}

void Diary::OnClosed() {}

bool Diary::DeleteWithFader() { return false; }

void Diary::Clear()
{
    // The designs stay, so AddPage can fill the book again without reading the file.
    pages.clear();
    current = 0;
    // An empty book has nothing to turn to.
    UpdateTurnButtons();
}

void Diary::Save(TXmlNode& node)
{
    // The order matters: a page's place decides its side and spread. The open spread is not
    // written.
    for (const auto& page : pages)
        if (TXmlNode* child = node.AddChild("PAGE"))
            child->AddAttribute("name", page->GetName());
}

void Diary::Draw()
{
    animator.Render();
    const int n = GetPageCount();
    // current counts from 1, so the left page is at current - 1 and the right one at current. With
    // 3 pages on spread 3 only index 2 is drawn.
    if (current > 0 && current - 1 < n)
        pages[static_cast<size_t>(current - 1)]->Render();
    if (current < n)
        pages[static_cast<size_t>(current)]->Render();
}

void Diary::Update(float dt)
{
    // The buttons keep their pictures between updates: only the book and the pages animate.
    animator.UpdateModels(dt);
    animator.UpdateAnimations(dt);
    // Pages outside the open spread are animated too, so their animations go on while they are not
    // drawn.
    for (auto& page : pages) {
        page->UpdateModels(dt);
        page->UpdateAnimations(dt);
    }
}
