/*
 * Supplies the animator XML and the game-scene rig that screen tests run on. The two string
 * builders produce transitions of 0.3 s, which the rig writes as asset files under effects/. The
 * rig then shows the inherited scene in a window manager, and its helpers add views, open close-up
 * faders, step time, send presses and look up windows. On destruction the scene leaves the window
 * manager before the managers go.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/data/TStringTable.h"
#include "engine/text/TFontManager.h"
#include "engine/window/TInputEvent.h"
#include "engine/window/TWindowManager.h"
#include "quest/CQuest.h"
#include "screens/TViewFader.h"
#include "tests/scene/SceneTestSupport.h"
#include "tests/views/PuzzleTestSupport.h"
#include "views/CView.h"

// An animator whose model (none: the group handle "trans.h") is faded by
// "show" and "hide" of 0.3 s.
inline std::string FadeAnimator(const std::string& model, const std::string& type = "sprite")
{
    std::string models = model.empty() ? "" : "<MODEL type=\"" + type + "\" id=\"" + model + "\" x=\"640\" y=\"384\"/>";
    // With the model "window" the handle is "window.trans", on the sprite declared in the same
    // animator; without a model no sprite is written and the function drives "trans.h".
    std::string handle = model.empty() ? "trans.h" : model + ".trans";
    auto anim = [&](const char* name, const char* a, const char* b) {
        return std::string("<ANIMATION name=\"") + name + "\" active_func=\"f\"><FUNC type=\"1d\" name=\"f\" handle=\"" +
               handle + "\" linear=\"true\"><POINT t=\"0\" val=\"" + a + "\"/><POINT t=\"0.3\" val=\"" + b +
               "\"/></FUNC></ANIMATION>";
    };
    return "<ANIMATOR>" + models + anim("show", "0", "1") + anim("hide", "1", "0") + "</ANIMATOR>";
}

// A switcher's transition: the back sprite "all" and animations of 0.3 s
// each; "start" also has the zoom functions "scale" and "pos".
inline std::string SwitcherAnimator()
{
    // The text in `more` lands inside the same ANIMATION element, after the fade, so functions
    // passed there belong to that one animation.
    auto fade = [](const char* name, const char* a, const char* b, const std::string& more = "") {
        return std::string("<ANIMATION name=\"") + name + "\" active_func=\"f\"><FUNC type=\"1d\" name=\"f\" " +
               "handle=\"all.trans\" linear=\"true\"><POINT t=\"0\" val=\"" + a + "\"/><POINT t=\"0.3\" val=\"" + b +
               "\"/></FUNC>" + more + "</ANIMATION>";
    };
    // Both "pos" points are equal, so the picture stays at (640, 384) while its scale grows from 1
    // to 1.3.
    const std::string zoom =
        "<FUNC type=\"1d\" name=\"scale\" handle=\"all.scale\" linear=\"true\"><POINT t=\"0\" val=\"1\"/>"
        "<POINT t=\"0.3\" val=\"1.3\"/></FUNC><FUNC type=\"2d\" name=\"pos\" handle=\"all.pos\" linear=\"true\">"
        "<POINT t=\"0\" x=\"640\" y=\"384\"/><POINT t=\"0.3\" x=\"640\" y=\"384\"/></FUNC>";
    return "<ANIMATOR><MODEL type=\"back_sprite\" id=\"all\"/>" + fade("start", "1", "0", zoom) +
           fade("switch", "1", "0") + fade("end", "0", "1") + "</ANIMATOR>";
}

// A game scene shown by the window manager, with the files of close-ups and
// switchers: a 510 x 510 close-up frame (border 558 x 558 around "#center"
// at (24, 24), the ok button below it) and the transitions.
struct TScreenRig : TPuzzleRig {
    TScreenRig()
    {
        CreateWindowManager();
        CreateFontManager();
        SetStringTable(&strings);
        WriteAsset("effects/mini_view.xml", FadeAnimator("window"));
        WriteAsset("effects/fade.xml", FadeAnimator("shade"));
        WriteAsset("effects/view_fader.xml", FadeAnimator(""));
        for (const char* file : {"effects/switcher.xml", "effects/video_switcher.xml", "effects/view_switcher.xml",
                                 "effects/shot_switcher.xml"})
            WriteAsset(file, SwitcherAnimator());
        WriteSheetFixture(render.sandbox.Dir().Path(), "buttons", {SolidPicture("def", 160, 48, 0xFF336633u)});
        // The numbers depend on each other: the border is 510 + 2 * 24 = 558, the button's left
        // edge (558 - 160) / 2 = 199 centres it, and its top 24 + 510 = 534 is the lower edge of
        // "#center".
        WriteSheetFixture(render.sandbox.Dir().Path(), "view_back/mini",
                          {SolidPicture("border", 558, 558, 0xFF553311u, 0, 0),
                           SolidPicture("_button", 160, 48, 0xFF336633u, 199, 534), LayerBox("#center", 24, 24, 510, 510),
                           LayerBox("_$button", 199, 534, 160, 48)});
        WindowManager->SetFaderClass(TWindowFader::ClassId());
        WindowManager->Show(quest.get());
    }
    ~TScreenRig()
    {
        // The scene is the test's: out of the window manager before it goes.
        WindowManager->Hide(quest.get());
        // Walks a copy of the child list, because RemoveChild changes the scene's own list during
        // the loop.
        for (TWindow* w : std::vector<TWindow*>(quest->GetChildren()))
            if (SafeCast<TViewFader>(w)) {
                // Detached before it is deleted, so that the scene keeps no pointer to a dead
                // child.
                quest->RemoveChild(w);
                delete w;
            }
        DestroyWindowManager();
        DestroyFontManager();
        SetStringTable(nullptr);
    }

    // A loaded view of the scene with that window rectangle.
    CView* AddView(const std::string& name, const TRect& rect, const std::string& tag = "VIEW",
                   const std::string& children = "")
    {
        // The parsed element hangs under this root, so the view is created from the root's first
        // child, not from the root.
        TXmlNode root("file");
        ParseXml("<" + tag + " name=\"" + name + "\" type=\"child\">" + children + "</" + tag + ">", root);
        TXmlNode* element = nullptr;
        root.NextChild(&element);
        CView* view = quest->CreateView(*element);
        view->SetRect(rect);
        view->UpdateRects();
        return view;
    }
    // The caller gets a plain pointer; a fader still among the scene's children at the end is
    // deleted by the rig's destructor.
    TViewFader* Open(const std::string& name)
    {
        return new TViewFader(quest.get(), name, "effects/mini_view.xml", "view_back/");
    }
    // With the default step, a transition of 0.3 s takes about three frames.
    void Frames(int n, float dt = 0.1f)
    {
        for (int i = 0; i < n; ++i)
            WindowManager->Update(dt);
    }
    // Sends the press alone, with no move before it and no release after it.
    void Click(int x, int y)
    {
        TInputEvent e;
        e.type = kInputLeftDown;
        e.x = x, e.y = y;
        WindowManager->HandleInput(e);
    }
    // Compares addresses without looking into `fader`, so it can be asked about one that may
    // already be deleted.
    bool IsOpen(const TWindow* fader) const
    {
        for (TWindow* w : quest->GetChildren())
            if (w == fader)
                return true;
        return false;
    }
    bool IsShown(const TWindow* w) const
    {
        for (TWindow* shown : ShownWindows)
            if (shown == w)
                return true;
        return false;
    }

    // The string table is installed by address, so the destructor uninstalls it before this member
    // goes.
    TStringTable strings;
};
