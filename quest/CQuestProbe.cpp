/*
 * Runs Lua texts against a real quest scene and writes down what they did. The constructor
 * installs two hooks: the event-log sink only collects lines in a pending list, while the script
 * trace writes each finished call and then flushes that list beneath it, so log lines land under
 * the call that caused them. Loading a scene, running a text and updating frames each end with a
 * flush for lines logged after the last traced call. A scene must be loaded first for scripts to
 * find any views.
 */
#include "quest/CQuestProbe.h"

#include "engine/assets/TAssetManager.h"
#include "engine/assets/TLayeredImage.h"
#include "engine/data/TXmlNode.h"
#include "engine/data/XmlSource.h"
#include "engine/script/TLuaStatePool.h"
#include "engine/script/TMScript.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "quest/CQuest.h"
#include "quest/LuaMethodBinding.h"
#include "views/CView.h"

namespace {
// "demo/probe/scene.xml" -> "demo/probe/".
std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
} // namespace

CQuestProbe::CQuestProbe(std::ostream& out) : out(out)
{
    quest = std::make_unique<CQuest>();
    SetEventLogSink([this](const std::string& line) { pending.push_back(line); });
    // The trace needs the answer, so it comes after the call: globals that a call ran in turn are
    // written above it, indented two spaces deeper per level.
    quest->scriptTrace = [this](const SScriptGlobal& global, const std::string* args, const std::string& result) {
        // The call that just returned runs at the depth of its caller.
        const std::string indent(static_cast<size_t>(ScriptCallDepth) * 2, ' ');
        std::string line = indent + global.name + "(";
        for (int i = 0; i < global.argCount; ++i)
            line += (i ? ", " : "") + LuaQuoted(args[i], '"');
        line += ")";
        if (global.answers)
            line += " -> " + LuaQuoted(result, '"');
        Emit(line);
        Flush(indent + "  | ");
    };
}

CQuestProbe::~CQuestProbe()
{
    // The scene goes first because its teardown may still log, and the sink writes into this
    // object's pending list. Lines gathered here are not written out.
    quest.reset();
    SetEventLogSink(nullptr);
}

bool CQuestProbe::LoadScene(const std::string& description, std::string pictures)
{
    if (pictures.empty())
        pictures = FolderOf(description);
    else if (pictures.back() != '/')
        pictures += '/';
    TXmlNode root;
    LoadXmlNode(description, root);
    int views = 0;
    TXmlNode* child = nullptr;
    while (root.NextChild(&child)) {
        if (child->IsName("SCRIPT")) {
            quest->SetScriptText(child->GetContent());
            continue;
        }
        if (!child->IsName("VIEW"))
            continue;
        const std::string name = child->GetAttribute("name");
        quest->AddViewDef(name, *child);
        quest->AddAsset(name, AssetManager()->GetLayers(pictures));
        auto* view = new CView(*child, quest.get());
        quest->AddLoadedView(view);
        quest->AddChild(view);
        if (!quest->GetCurrentView())
            quest->SetCurrentView(view);
        out << "view " << name << ": " << view->GetEntities().size() << " entities"
            << (quest->GetCurrentView() == view ? " (current)" : "") << "\n";
        ++views;
    }
    Flush("  | ");
    // A description with only a SCRIPT also fails here, though its text has already been given to
    // the quest.
    if (views == 0) {
        LogError("questprobe: %s holds no VIEW element", description.c_str());
        return false;
    }
    return true;
}

void CQuestProbe::Run(const std::string& luaText)
{
    quest->RunScriptText(luaText);
    Flush("  | ");
}

void CQuestProbe::Frames(int n, float dt)
{
    for (int i = 1; i <= n; ++i) {
        // Written before the first line the frame produces, if any.
        header = "frame " + std::to_string(i) + ":";
        quest->Update(dt);
        Flush("  | ");
    }
    // A frame that logged nothing leaves its header unwritten; without this, the next Run would
    // print it above its own lines.
    header.clear();
}

void CQuestProbe::Flush(const std::string& indent)
{
    for (const std::string& line : pending)
        Emit(indent + line);
    pending.clear();
}

void CQuestProbe::Emit(const std::string& line)
{
    // The header is written once, before the first line that follows it, so a silent frame leaves
    // no trace in the output.
    if (!header.empty())
        out << header << "\n";
    header.clear();
    out << line << "\n";
}
