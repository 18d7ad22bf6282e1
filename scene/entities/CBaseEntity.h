#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/util/TClassId.h"
#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"
#include "scene/effects/CBaseEffect.h"

class CVisual;
class IScript;
class IView;
class TXmlNode;

// The base of every scene object a view holds: id, kind tag, the string value
// map that scripts, descriptions and saved games share, a click rectangle, a
// Lua script with its text, owned child effects, whether it belongs in the
// saved game, and the registry through which everyone but its owner refers to
// it by weak pointer. Owned by exactly one list (a view, a stage container, a
// panel, an animated entity or the hand), which deletes it.
class CBaseEntity {
    QM_ROOT_CLASS(CBaseEntity)
public:
    CBaseEntity();
    // Deletes the child effects, then nulls every weak pointer to the entity.
    virtual ~CBaseEntity();
    CBaseEntity(const CBaseEntity&) = delete;
    CBaseEntity& operator=(const CBaseEntity&) = delete;

    // Points are in view coordinates; true: handled, the view stops offering it.
    virtual bool OnClick(int x, int y) = 0;
    virtual bool OnMouseUp(int x, int y);
    // a and b are the view's last mouse position, (x, y) the new one.
    virtual bool OnHover(int a, int b, int x, int y);
    // Calls the script function name when the script text defines it; true
    // when it returned "true". Empty arguments are not passed.
    virtual bool CallScript(const std::string& name, const std::string& first, const std::string& second);
    virtual void Draw();
    virtual void Update(float dt) = 0;
    // An Update now would change nothing and Draw would draw as last time
    // (the view's rest, see TWindow::IsAtRest). Each class answers for itself.
    virtual bool IsAtRest() { return false; }
    virtual int GetLevel() = 0;
    virtual int GetSubLevel() = 0;
    virtual void SetValue(const std::string& key, const std::string& value);
    // "" when absent.
    virtual std::string GetValue(const std::string& key);
    virtual void Save(TXmlNode& element);
    virtual CVisual* GetVisual();
    virtual IView* GetOwner();

    std::string GetId() const { return id; }
    std::string GetKind() const { return kind; }
    // The tag the entity is saved under; kinds without a class of their own ("BUG") set it.
    void SetKind(const std::string& tag) { kind = tag; }
    // The entity owns the effect from now on.
    void AddEffect(CBaseEffect* effect) { effects.Add(effect); }
    void ClearEffects() { effects.Clear(); }
    // Position of text in the script text, -1 when absent or without script
    // text; an empty text gives 1 without (or with an empty) script text, else -1.
    int FindInScript(const std::string& text) const;
    const std::map<std::string, std::string>& GetValues() const { return values; }
    // The value "to_hide" is "true": the view leaves the entity undrawn. Kept
    // by SetValue, so that drawing a view looks up no value by name.
    bool IsHiddenByValue() const { return hiddenByValue; }
    // The value "click_mode" is "full": a click is tested against the whole
    // box. Kept by SetValue, so that the hover test of every move looks up no value by name.
    bool IsClickFull() const { return clickFull; }
    const std::string* GetScriptText() const { return scriptText.get(); }
    IScript* GetScript() const { return script.get(); }
    TEffectList& GetEffects() { return effects; }

    TSafePointerInterface<CBaseEntity*>& GetSafeRegistry() { return registry; }

    // Set from TransientEntityMode at construction: only persistent entities are saved.
    bool persistent;
    // The view offers mouse moves only to active entities.
    bool active = true;
    // True while the mouse is over the entity.
    bool hover = false;
    // Counts as set when right differs from left.
    TRect clickRect;

protected:
    // The text and the call of one script function: steps shared by every
    // kind's CallScript once it has decided to call. LastApplyTarget is set
    // for "Apply" just before the call.
    bool RunScriptFunction(const std::string& name, const std::string& first, const std::string& second);
    // True when the script text holds "function <name>(".
    bool DefinesFunction(const std::string& name) const;
    // The attribute id, every value and the SCRIPT child: the save without a visual.
    void SaveWithoutVisual(TXmlNode& element);

    std::string id;
    std::string kind;
    std::map<std::string, std::string> values;
    // Owned; deleted by CEntity (the script before its text, which it reads).
    std::unique_ptr<IScript> script;
    std::unique_ptr<std::string> scriptText;
    TEffectList effects;

private:
    TSafePointerInterface<CBaseEntity*> registry;
    bool hiddenByValue = false;
    bool clickFull = false;
};

// The id of the entity whose script last received "Apply"; the view clears it
// before offering a click and reads it afterwards.
extern std::string LastApplyTarget;
// While set, new entities are not persistent (they are left out of saves);
// the quest sets it while it reads the puzzle part of a view description.
extern bool TransientEntityMode;
