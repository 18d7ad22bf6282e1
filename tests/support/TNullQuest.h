#pragma once
#include <memory>
#include <string>
#include <vector>

#include "scene/effects/CBaseEffect.h"
#include "scene/entities/CBaseEntity.h"
#include "ui/IQuest.h"

// The quest's services without a game: every operation answers with a
// harmless default (no views, no panels, no assets, scripts without the
// script functions), the hand holds what it is given and the effects stay
// until the scene goes. Tests of the floors below the quest run on it and
// link without the quest; a test derives from it to watch or answer the calls
// it cares about. It is CurrentQuest while it lives.
class TNullQuest : public IQuest {
public:
    TNullQuest() { CurrentQuest = this; }
    // The child windows go first, while what they tell the scene as they go
    // (a view: that it is gone) still reaches a scene.
    ~TNullQuest() override
    {
        // One at a time: a child may take others with it.
        while (!GetChildren().empty()) {
            TWindow* child = GetChildren().front();
            RemoveChild(child);
            delete child;
        }
        if (CurrentQuest == this)
            CurrentQuest = nullptr;
    }

    void RegisterFunctions(TLuaStatePool*, ILuaManager*) override {}

    bool IsMenuScene() const override { return false; }
    void DrawMainMenu() override {}
    TLayeredImage* FindAsset(const std::string&) override { return nullptr; }
    TAssetMap* GetAssetMap() const override { return nullptr; }
    TWindow* GetCurrentPanel() override { return nullptr; }
    IHudBar* GetHudBar() const override { return nullptr; }
    std::unique_ptr<IHogTasks> CreateHogTasks() override { return nullptr; }

    CBaseEntity* FindEntity(const std::string& id) override
    {
        return hand && hand->GetId() == id ? hand.get() : nullptr;
    }
    CBaseEntity* GetHandItem() const override { return hand.get(); }
    std::unique_ptr<CBaseEntity> TakeIntoHand(std::unique_ptr<CBaseEntity> entity) override
    {
        if (hand)
            return entity;
        hand = std::move(entity);
        return nullptr;
    }
    std::unique_ptr<CBaseEntity> ClearHand() override { return std::move(hand); }
    void PushFromHand() override {}
    void PickObj(const std::string&, const std::string&, const std::string&) override {}
    void CatchObj(const std::string&) override {}
    void ReceiveItem(std::unique_ptr<CEntity>) override {}
    std::string ChooseCursor(CBaseEntity*) override { return std::string(); }
    void SetScriptEntity(CBaseEntity* entity) override { scriptEntity = entity; }
    bool IsProbeUseful() override { return false; }
    void SetVisualIcon(CVisual*, const std::string&, const std::string&, bool) override {}

    IView* GetCurrentView() const override { return nullptr; }
    void SetCurrentView(IView*) override {}
    IView* FindLoadedView(const std::string&) override { return nullptr; }
    TXmlNode* FindViewDef(const std::string&) override { return nullptr; }
    IView* CreateView(TXmlNode&) override { return nullptr; }
    void ForgetView(IView*) override {}
    void LoadViewGroup(const std::string&) override {}
    void SwitchViewGroup(const std::string&) override {}
    IView* GetPopupView() const override { return nullptr; }
    bool IsViewInPopup(const IView*) const override { return false; }
    void ClosePopups() override {}

    void AddEffect(CBaseEffect* effect) override { effects.emplace_back(effect); }
    bool PostEvent(const TQuestEvent&, int) override { return false; }
    void ProcessEvents(int) override {}
    void RunScriptText(const std::string&) override {}
    std::string RunGlobal(const std::string&, const std::string&, const std::string&) override { return "false"; }
    void PushMessage(const std::string&, const std::string&) override {}
    void QuestTalk(const std::string&, const std::string&) override {}
    void PlaySound(const std::string&) override {}
    void RestoreMusic() override {}
    void SetValue(const std::string&, const std::string&, const std::string&) override {}
    void SetViewValue(const std::string&, const std::string&, const std::string&) override {}
    void SetAnimation(const std::string&, const std::string&) override {}
    std::string Exist(const std::string&) override { return "false"; }
    void SetModel(const std::string&, const std::string&) override {}
    void PutObj(const std::string&, const std::string&, const std::string&) override {}
    void SetEffect(const std::string&, const std::string&) override {}
    void AddPage(const std::string&, const std::string&) override {}

    std::string GetCurHog() override { return std::string(); }
    void Collect(const std::string&) override {}
    bool GetHogTaskPoint(const std::string&, TVec2&) override { return false; }

    CBaseEntity* GetCurrentItem(const std::string&) override { return nullptr; }
    bool IsInventoryItem(const std::string&) override { return false; }
    bool GetInventoryItemPoint(const std::string&, TVec2&) override { return false; }
    bool GetPanelPlacePoint(const std::string&, TVec2&) override { return false; }
    void GetPanelItemNames(std::vector<std::string>&) override {}
    bool GetContentAreaSize(TVec2&) override { return false; }
    TPoint GetPanelOrigin(TWindow*) const override { return TPoint(); }
    void StampPanelActivity() override {}
    void SlideInCurrentPanel() override {}
    CSpriteAnimModel* GetHudModel(const std::string&) const override { return nullptr; }
    TVec2 GetHintPoint(const std::string&) const override { return TVec2(0, 0); }
    void OpenView(const std::string&, const std::string&) override {}
    bool IsViewActivated(const std::string&) const override { return false; }
    bool IsPopupEmpty() const override { return false; }

    // The entity the last SetScriptEntity named, while it lives.
    TSafePointer<CBaseEntity*> scriptEntity;
    // Kept, never updated: a test runs what it needs itself.
    std::vector<std::unique_ptr<CBaseEffect>> effects;
    std::unique_ptr<CBaseEntity> hand;
};
