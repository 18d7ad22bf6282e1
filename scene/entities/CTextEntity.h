#pragma once
#include <memory>
#include <string>

#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"
#include "scene/entities/CEntity.h"
#include "scene/entities/CVisual.h"

class CText;
class TWindow;
class TXmlNode;
struct TLayerItem;

// The visual of the text entities: its animator holds one text model
// "entity", clipped (a CSpriteProgressText) when made with the progress flag.
class CTextVisual : public CVisual {
    QM_CLASS(CTextVisual, CVisual)
public:
    explicit CTextVisual(bool progress);
    // The model "entity" when it is a text; null otherwise.
    CText* GetText();
};

// A static localised label ("TEXT"): the string-table entry id + "_label",
// else the value "text", else the key itself. Never hovered.
class CTextEntity : public CEntity {
    QM_CLASS(CTextEntity, CEntity)
public:
    CTextEntity(TXmlNode& element, CVisual* visual, IView* owner);

    // Stores the value "text"; a non-empty text is shown as it stands, centred.
    // An empty one leaves the shown text as it was.
    void SetText(const std::string& text);
};

// A clipped text box that shows one phrase at a time ("SCROLLTEXT"). Each
// ScrollText moves the text up one line; after the last line it hides the
// phrase, and the next update tells the script "OnFraseComplete" (phrase key).
class CScrollTextEntity : public CEntity {
    QM_CLASS(CScrollTextEntity, CEntity)
public:
    CScrollTextEntity(TXmlNode& element, IView* owner, CVisual* visual);
    ~CScrollTextEntity() override;

    // Shows the string-table text of key (the key itself when there is none);
    // dropped while a phrase is on screen.
    void ShowPhrase(const std::string& key);
    // One line up, or the end of the phrase once its last line is visible.
    void HidePhrase();
    void Update(float dt) override;
    void Draw() override;

    bool IsInProgress() const { return inProgress; }
    int GetLineStep() const { return lineStep; }
    int GetScrollDistance() const { return scrollDistance; }
    const TRect& GetClipRect() const { return clipRect; }

private:
    CText* GetText();
    float CurrentShift();
    // Keys 0 and 1 of the 2-D function "move" of that animation.
    void SetMoveKeys(const std::string& animation, const TVec2& from, const TVec2& to);

    TRect clipRect;
    TSafePointer<TWindow*> clipper;
    int lineStep = 1;
    int scrollDistance = 0;
    bool inProgress = false;
    std::string phraseKey;
};

// The view factory's TEXT and SCROLLTEXT rows: a text visual (clipped when
// "progress" is "true") at the layer's level, centred on it and as large; a
// TEXT entity also gets "pick" "false". The caller appends the entity.
CEntity* MakeTextEntity(TXmlNode& element, IView* view, const TLayerItem& layer);
CEntity* MakeScrollTextEntity(TXmlNode& element, IView* view, const TLayerItem& layer);
