#pragma once
#include <memory>
#include <ostream>
#include <string>
#include <vector>

class CQuest;
class CView;

// The review bench of the script interface: a game scene built from a small
// description (VIEW elements over picture folders and an optional quest
// SCRIPT), against which Lua texts run; every script global called is
// written with the strings it received and its answer, indented by the
// script call depth, followed by the event-log lines it caused. Needs a
// render context and an asset manager; installs the event-log sink while it lives.
class CQuestProbe {
public:
    explicit CQuestProbe(std::ostream& out);
    ~CQuestProbe();
    CQuestProbe(const CQuestProbe&) = delete;
    CQuestProbe& operator=(const CQuestProbe&) = delete;

    // Every top-level VIEW of the description becomes a loaded view (the first
    // is the current one) over the picture folder (default: the description's
    // own folder). A top-level SCRIPT becomes the quest script. False, with a
    // message on standard error, when the description holds no VIEW.
    bool LoadScene(const std::string& description, std::string pictures = std::string());
    // Runs the text once, as a message or a delayed action would be run.
    void Run(const std::string& luaText);
    // Updates the scene n times by dt, writing what each frame logged.
    void Frames(int n, float dt);

    CQuest& Quest() { return *quest; }

private:
    // Writes the event-log lines gathered since the last flush.
    void Flush(const std::string& indent);
    void Emit(const std::string& line);

    std::ostream& out;
    std::unique_ptr<CQuest> quest;
    std::vector<std::string> pending;
    std::string header;
};
