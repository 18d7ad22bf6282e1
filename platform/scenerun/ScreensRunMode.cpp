// The scene runner's "screens" mode: the screen changes of the game on keys,
// over a scene of the views of a description file: a close-up in its framed
// popup (C), a location switch zooming into a passage (Z), a flash switch
// (F), a cut-scene with subtitles, a story text and a follow-up video (V),
// and a quit during the cut-scene followed by a restart that resumes where the
// quit left (Q), as the quest and the quit routine will drive them.
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/TAssetManager.h"
#include "engine/data/NumberRead.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlSource.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "engine/window/TWindowManager.h"
#include "platform/scenerun/SceneRunModes.h"
#include "quest/CQuest.h"
#include "screens/CVideoSwitcher.h"
#include "screens/CViewSwitcher.h"
#include "screens/TVideoWindow.h"
#include "screens/TViewFader.h"
#include "views/CView.h"

namespace {

// What the keys open, by the demo's names (data/assets/demo/screens/screens.xml).
const char* const kCloseUp = "box";
const char* const kZoomTarget = "garden";
const char* const kZoomLayer = "door";
const char* const kFlashTarget = "hall";
const char* const kFilmName = "film_sunrise";
const char* const kFilmVideo = "video/cut_a";
const char* const kFollowUpVideo = "video/cut_b";
const char* const kPlayer = "Ada";

// A scene of the described views (each over the picture folder of its name
// beside the description) whose keys start the screen changes.
class TScreensBench : public CQuest {
public:
    explicit TScreensBench(const std::string& descriptionFile) : description(descriptionFile)
    {
        SetName("screens");
        TXmlNode root;
        LoadXmlNode(description, root);
        DefineQuestViews(root, *this);
        root.RestartChildren();
        DefinePictures(root);
        SetScriptText("function OnCloseVideo(name)\nend\n");
    }

    bool OnKey(int key) override
    {
        if (key == 'C')
            OpenCloseUp();
        else if (key == 'Z')
            new CViewSwitcher(this, kZoomTarget, kZoomLayer);
        else if (key == 'F')
            new CShotSwitcher(this, kFlashTarget);
        else if (key == 'V')
            new CVideoSwitcher<CQuest, TVideoWindow>(
                this, new TVideoWindow(this, kFilmName, kFilmVideo, kFollowUpVideo, GetCurrentViewName()));
        else
            return false;
        return true;
    }

    // A view built again by a location switch finds its picture beside the
    // description, as it did the first time.
    TLayeredImage* FindAsset(const std::string& name) override
    {
        if (TLayeredImage* known = CQuest::FindAsset(name))
            return known;
        auto it = pictures.find(name);
        return it == pictures.end() ? nullptr : it->second;
    }

    std::string GetCurrentViewName() const { return GetCurrentView() ? GetCurrentView()->GetName() : std::string(); }
    const std::string& GetDescription() const { return description; }

private:
    // Every view's picture is the folder of its name beside the description
    // (views at the top of the file or one level below it, as they are defined).
    void DefinePictures(TXmlNode& node, int depth = 0)
    {
        TXmlNode* child = nullptr;
        while (node.NextChild(&child)) {
            const std::string name = child->GetAttribute("name");
            if (!name.empty()) {
                pictures[name] = AssetManager()->GetLayers(FolderOfPath(description) + name + "/");
                AddAsset(name, pictures[name]);
            }
            else if (depth == 0)
                DefinePictures(*child, depth + 1);
        }
    }

    // The close-up view at the size its "width" and "height" ask for, centred above the HUD band.
    void OpenCloseUp()
    {
        CView* view = FindLoadedView(kCloseUp);
        if (!view)
            if (TXmlNode* definition = FindViewDef(kCloseUp))
                view = CreateView(*definition);
        if (!view) {
            LogError("scenerun: screens: %s defines no view %s", description.c_str(), kCloseUp);
            return;
        }
        const int w = ReadWhole("scenerun", kCloseUp, "width", view->GetValue("width"), kSizeRange);
        const int h = ReadWhole("scenerun", kCloseUp, "height", view->GetValue("height"), kSizeRange);
        if (w > 0 && h > 0 && w <= 1280 && h <= 640) {
            view->SetRect(TRect((1280 - w) / 2, (640 - h) / 2, (1280 - w) / 2 + w, (640 - h) / 2 + h));
            view->UpdateRects();
        }
        new TViewFader(this, kCloseUp, "effects/mini_view.xml", "view_back/");
    }

    std::string description;
    std::map<std::string, TLayeredImage*> pictures;  // the asset manager's
};

// The quit routine's part for a cut-scene on top: stop it and store the resume point.
void QuitDuringFilm()
{
    TWindow* top = WindowManager->TopWindow();
    if (auto* video = SafeCast<TVideoWindow>(top); video && CurrentVideoWindow) {
        video->StopVideo();
        video->SaveOnQuit();
    } else if (auto* story = SafeCast<TStoryWindow>(top)) {
        story->SaveOnQuit();
    }
    ProfileStore()->SaveAll(true);
}

bool OpenScene(const std::string& description, const std::string& viewName)
{
    auto* scene = new TScreensBench(description);
    WindowManager->Show(scene);
    if (!ShowSceneView(*scene, viewName))
        return false;
    LogEvent("view", "open screens %s on %s", description.c_str(), viewName.c_str());
    return true;
}

// The Q key: the quit routine while a cut-scene plays, then a restart. It
// is a fader without content so that the windows asking for the top window
// (the switchers, the close-ups, the scene's sounds) look through it.
class TQuitKey : public TWindowFader {
public:
    explicit TQuitKey(std::string descriptionFile) : description(std::move(descriptionFile))
    {
        SetName("quit_key");
        SetRect(TRect(0, 0, 0, 0));
    }
    void Draw() override {}
    void Update(float) override {}
    bool HitTest(int, int) override { return false; }
    bool OnMouseDown(int, int) override { return false; }
    bool OnKey(int key) override
    {
        if (key != 'Q')
            return false;
        QuitDuringFilm();
        Restart();
        return true;
    }

private:
    // Every window of the run goes; a new scene opens on the stored view.
    void Restart()
    {
        for (TWindow* w : std::vector<TWindow*>(ShownWindows))
            if (w != this)
                WindowManager->Close(w);
        // The scene is only hidden while a cut-scene plays.
        if (CurrentQuest)
            WindowManager->Close(CurrentQuest);
        ProfileStore()->Reload();
        const std::string view = ProfileStore()->GetString("cur_view_force", "", ProfileStore()->GetCurrentUser());
        LogEvent("view", "restart: resume in %s", view.c_str());
        OpenScene(description, view.empty() ? kFlashTarget : view);
        WindowManager->Show(this);
    }

    std::string description;
};

} // namespace

bool OpenScreensMode(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        LogError("scenerun: screens: expected DESCRIPTION VIEW");
        return false;
    }
    TProfileStore* store = ProfileStore();
    if (!store || !WindowManager || !StartWithEmptyProfiles("screens"))
        return false;
    store = ProfileStore();
    store->AddUser(kPlayer);
    store->SetCurrentUser(kPlayer);
    // As a game starts: the player's section is read from its file, after
    // which every save writes it.
    store->SaveSection("default");
    store->Reload();
    WindowManager->SetFaderClass(TWindowFader::ClassId());
    if (!OpenScene(args[0], args[1]))
        return false;
    WindowManager->Show(new TQuitKey(args[0]));
    return true;
}
