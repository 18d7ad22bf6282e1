#pragma once
#include <memory>
#include <string>

#include "ui/dialogs/TDialog.h"

class CEntity;
class IQuest;
class TDialogFader;

// The window that presents an item the player has just received: its icon,
// fitted into a 90 × 90 box, and its localised caption over the game. A click
// closes it; as it starts to hide, a copy of the icon becomes an inventory
// entity that flies from the window into the scene's current panel. Opened by
// the game scene (AcquireItem) in a dialog fader under the scene, which owns it.
class CGetItem : public TDialog {
    QM_CLASS(CGetItem, TDialog)
public:
    // item: the item's name, which is also its key in the scene's icon sheet
    // and, with "_pick", its caption's key; collector: passed on to the inventory (may be empty).
    CGetItem(IQuest* quest, const std::string& item, const std::string& collector);
    ~CGetItem() override;

    // A press anywhere asks the fader to close; the buttons see only releases.
    bool OnMouseDown(int x, int y) override;
    // "ok" asks the fader to close.
    void OnCommand(const std::string& name) override;
    void OnClosed() override;
    // The flight into the inventory, once.
    void OnHide() override;

    // The scene is going while the window is open: the item is posted again as
    // a "show_acquire" event, so that it is not lost. Nothing after the flight.
    void PostShowAcquire();

    const std::string& GetItem() const { return item; }
    const std::string& GetCollector() const { return collector; }

private:
    // The inventory entity of the flight: the icon's "icon!" picture at the
    // window's icon, of the icon layer's size; null without that layer.
    std::unique_ptr<CEntity> MakeFlyingEntity();

    IQuest* quest;  // not owned
    std::string item;
    std::string collector;
};

// The side of the inventory a received item enters. By default the strip of
// the scene's current panel keeps a place for the entity, a flight carries it
// there from where it stands (and owns it until it lands) and the panel slides
// in; a scene without a strip drops it with one line on standard error.
// Tests install a recorder; null puts the panels back.
using TItemIntake = void (*)(IQuest& quest, std::unique_ptr<CEntity> entity);
void SetItemIntake(TItemIntake intake);

// The scale that fits a w × h icon into 90 × 90 without enlarging it.
float ItemIconScale(int w, int h);

// Opens the window for the item in a dialog fader ("effects/mini_view.xml")
// under the scene and shows it (the scene's AcquireItem).
CGetItem* OpenGetItem(IQuest* quest, const std::string& item, const std::string& collector);
