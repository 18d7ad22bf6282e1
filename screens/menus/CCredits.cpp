/*
 * Builds the credits as text models inside a child window's animator and lets a single handle of
 * that animator, "pos", move them all. The constructor loads the animator, reads the XML tree,
 * adds a line per title and entry, and then starts the animation. Each line hangs on "pos" through
 * its own shift model, which holds the line's fixed distance.
 */
#include "screens/menus/CCredits.h"

#include "animation/CCommonHandles.h"
#include "animation/TextModelBuilders.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlSource.h"
#include "engine/text/CText.h"
#include "screens/menus/MenuFader.h"

namespace {

// The lines: 25 units apart, the first one 240 units above the handle "pos".
constexpr int kLineStep = 25;
constexpr int kFirstLineOffset = -240;

struct SLineLook {
    const char* font;
    uint32_t colour;  // 0x??RRGGBB
    float width;
};
const SLineLook kTitleLook = {"Radirizo", 0xFFFFDEA7u, 250};
const SLineLook kEntryLook = {"fonts/mtcorsiva", 0xFFABC089u, 300};
constexpr float kLineSize = 24;
constexpr float kLineHeight = 30;

} // namespace

// Presses, releases and moves over the lines belong to the dialog underneath,
// so that its buttons work where the text area covers them.
CCredits::CCreditsText::~CCreditsText() = default;
bool CCredits::CCreditsText::OnMouseDown(int, int) { return false; }
bool CCredits::CCreditsText::OnMouseUp(int, int) { return false; }
bool CCredits::CCreditsText::OnMouseMove(int, int) { return false; }

CCredits::CCredits(TDialogFader* fader) : TFadedDialog(fader, "dialogs/credits/")
{
    textWindow = new CCreditsText();
    textWindow->SetName("credits_text");
    const TRect area = LayerRectOnDialog(*this, "_area");
    textWindow->SetRect(TRect(area.left, area.top, area.left + area.Width(), area.top + area.Height()));
    AddChild(textWindow);
    // Has to precede AddLines, which adds its models to this animator and looks up "pos" in it.
    textWindow->LoadAnimator("effects/credits_text.xml", nullptr);

    TXmlNode file;
    LoadXmlNode("credits.txt", file);
    TXmlNode* root = nullptr;
    // Without a root node the dialog still opens, with no lines.
    if (file.NextChild(&root))
        AddLines(*root);

    CAnimator& lines = textWindow->animator;
    // Follows AddLines because that appends its models at the back.
    lines.MoveCommonHandlesToFront();
    lines.SetAnimation("start");
    lines.Update(0);
    if (fader)
        fader->AddPending(this);
    AddButton("ok", "_ok", "def");
}

void CCredits::AddLines(TXmlNode& root)
{
    // Counts rows, blank ones included. A first group with two entries uses 0 to 2, row 3 stays
    // empty, and the next title is row 4, at -240 + 100 = -140.
    int n = 0;
    TXmlNode* group = nullptr;
    while (root.NextChild(&group)) {
        if (!group->IsName("DEV"))
            continue;
        AddLine(n++, "<i>" + group->GetAttribute("id") + "</i>", true);
        TXmlNode* entry = nullptr;
        while (group->NextChild(&entry))
            AddLine(n++, entry->GetAttribute("val"), false);
        // An empty line between groups.
        ++n;
    }
}

void CCredits::AddLine(int n, const std::string& text, bool title)
{
    CAnimator& lines = textWindow->animator;
    const SLineLook& look = title ? kTitleLook : kEntryLook;
    // The row number keeps model names unique, which the links below rely on.
    const std::string name = "text_" + std::to_string(n);
    lines.AddModelBack(MakeTextModel(&lines, name, text, look.font, kLineSize, look.colour, "center", "center", 0,
                                     look.width, kLineHeight));
    auto* shift = new CCommonVectorShiftModel(&lines, name + "_pos");
    // Row 3 gets 25 * 3 - 240 = -165.
    shift->shift.Set(TVec2(0, static_cast<float>(kLineStep * n + kFirstLineOffset)));
    lines.AddModelBack(shift);
    shift->AddLink(name + ".pos");
    // Completes the chain: "pos" feeds the shift model's input "h", and the shifted result goes to
    // the text's own position.
    if (auto* pos = SafeCast<CCommonHandle<CVectorHandle>>(lines.GetModel("pos")))
        pos->AddLink(name + "_pos.h");
}

void CCredits::OnCommand(const std::string& name)
{
    if (name == "ok" && fader)
        fader->RequestClose();
}

CCredits* OpenCredits() { return OpenInMenuFader<CCredits>(); }
