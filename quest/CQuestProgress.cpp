// The player's progress in the quest: what SaveState writes into the current
// player's profile section (the views, the inventory, pending messages,
// activations, the journal, queued events and loop sounds) and how loading
// reads the messages, the inventory, the activations and the events back
// (the HUD bar reads the journal, the music player its loop sounds). The profile store writes
// the section to disk in SaveAll; nothing here writes files.
#include "quest/CQuestProgress.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/CMusicPlayer.h"
#include "engine/data/TProfileStore.h"
#include "engine/data/TXmlNode.h"
#include "engine/util/EventLog.h"
#include "engine/util/Log.h"
#include "quest/CBottomPanel.h"
#include "quest/CEventManager.h"
#include "quest/CQuest.h"
#include "quest/CQuestPanel.h"
#include "quest/ICollectPanel.h"
#include "views/CView.h"

namespace {
void StoreElement(TProfileStore& store, const std::string& key, TXmlNode& element, const std::string& player)
{
    std::vector<uint8_t> image = element.GetImage();
    store.SetBinary(key, image.data(), static_cast<uint32_t>(image.size()), player);
}

// The stored element of a key; false when nothing (or no sound image) was saved.
bool ReadElement(TProfileStore& store, const std::string& key, const std::string& player, TXmlNode& out)
{
    const SBinary* block = store.FindBinary(key, player);
    if (!block || block->GetSize() < 2)
        return false;
    out.Attach(block->GetData(), block->GetSize());
    if (!out.IsValid()) {
        LogError("quest: the saved block %s of %s is damaged: it is not read", key.c_str(), player.c_str());
        return false;
    }
    return true;
}
} // namespace

bool ReadDiaryBlock(const uint8_t* data, uint32_t size, std::vector<std::string>& pages)
{
    if (!data || size < 2)
        return false;
    TXmlNode root;
    root.Attach(data, size);
    if (!root.IsValid())
        return false;
    TXmlNode* page = nullptr;
    while (root.NextChild(&page))
        if (page->IsName("PAGE"))
            pages.push_back(page->GetAttribute("name"));
    return true;
}

// ---- the game scene ----

void CQuest::SaveState()
{
    TProfileStore* store = ProfileStore();
    // A save that starts while another runs (or the store reloads) is skipped, not queued.
    if (!store || store->loading)
        return;
    store->loading = true;
    sceneLock.Enter();
    const std::string player = store->GetCurrentUser();
    PushFromHand();
    FinishEffects();
    SaveViews(*store, player);
    if (currentView)
        store->SetString("cur_view", currentView->GetName(), player);
    TXmlNode panel("PANEL");
    if (CQuestPanel* inventory = GetInventoryPanel(); inventory && inventory->GetCollectPanel())
        inventory->GetCollectPanel()->Save(panel);
    StoreElement(*store, "panel", panel, player);
    TXmlNode messages("MESSAGES");
    for (const auto& [view, text] : pendingMessages)
        if (TXmlNode* msg = messages.AddChild("MSG")) {
            msg->AddAttribute("view", view);
            msg->AddAttribute("content", text);
        }
    StoreElement(*store, "messages", messages, player);
    TXmlNode activates("ACTIVATES");
    for (const std::string& view : activatedViews)
        if (TXmlNode* child = activates.AddChild("VIEW"))
            child->AddAttribute("name", view);
    StoreElement(*store, "activates", activates, player);
    if (hudBar)
        hudBar->SaveDiary();
    TXmlNode events("EVENT_MANAGER");
    if (eventManager)
        eventManager->Save(events);
    StoreElement(*store, "events", events, player);
    if (CMusicPlayer* music = MusicPlayer())
        music->SaveLoopSounds();
    sceneLock.Leave();
    store->loading = false;
    LogEvent("event", "progress of %s kept", player.c_str());
}

void CQuest::SaveViews(TProfileStore& store, const std::string& player)
{
    for (CView* view : loadedViews) {
        auto entry = viewDefs.find(view->GetName());
        if (entry == viewDefs.end())
            continue;
        const std::string name = view->GetName();
        bool messageWaits = false;
        for (const auto& message : pendingMessages)
            messageWaits |= message.first == name;
        if (view->GetValue("deleted").empty() || messageWaits) {
            auto saved = std::make_unique<TXmlNode>(view->GetKind());
            view->Save(*saved);
            saved->Flush();
            entry->second = std::move(saved);
            continue;
        }
        const uint8_t deleted = '0';
        store.SetBinary(name, &deleted, 1, player);
        deletedViews.insert(name);
        viewDefs.erase(entry);
        TXmlNode values("VALUELIST");
        view->SaveProperties(values);
        StoreElement(store, name + "_values", values, player);
    }
    // Definitions still taken from the quest files are not stored.
    for (auto& [name, definition] : viewDefs)
        if (definition->GetAttribute("loaded") == "true")
            StoreElement(store, name, *definition, player);
}

void CQuest::RestoreProgress()
{
    TProfileStore* store = ProfileStore();
    if (!store)
        return;
    const std::string player = store->GetCurrentUser();
    TXmlNode panel;
    if (ReadElement(*store, "panel", player, panel)) {
        panel.RestartChildren();
        TXmlNode* child = nullptr;
        // Each item from a copy: building it walks the element again.
        while (panel.NextChild(&child)) {
            if (child->GetAttribute("id") == "1")
                continue;
            TXmlNode item;
            item.Assign(*child);
            PutIntoInventory(item);
        }
    }
    PutStartItems();
    TXmlNode activates;
    if (ReadElement(*store, "activates", player, activates)) {
        activates.RestartChildren();
        TXmlNode* child = nullptr;
        while (activates.NextChild(&child))
            if (child->IsName("VIEW"))
                activatedViews.push_back(child->GetAttribute("name"));
    }
    TXmlNode events;
    if (eventManager && ReadElement(*store, "events", player, events))
        eventManager->Load(events);
}

void CQuest::RestorePendingMessages()
{
    TProfileStore* store = ProfileStore();
    TXmlNode messages;
    if (store && ReadElement(*store, "messages", store->GetCurrentUser(), messages))
        RestoreMessages(messages);
}

void CQuest::RestoreMessages(TXmlNode& messages)
{
    std::vector<std::pair<std::string, std::string>> read;
    messages.RestartChildren();
    TXmlNode* child = nullptr;
    while (messages.NextChild(&child))
        if (child->IsName("MSG"))
            read.emplace_back(child->GetAttribute("view"), child->GetContent());
    for (const auto& [view, text] : read) {
        bool ran = false;
        for (CView* loaded : std::vector<CView*>(loadedViews))
            if (loaded->GetName() == view) {
                RunScriptText(text);
                ran = true;
            }
        if (!ran)
            pendingMessages.emplace_back(view, text);
    }
}
