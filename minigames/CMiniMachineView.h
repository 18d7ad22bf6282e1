#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/text/CText.h"
#include "engine/util/TMath.h"
#include "engine/util/TSafePointer.h"
#include "scene/entities/CMiniGameEntity.h"
#include "minigames/MiniGameUtil.h"
#include "views/CMiniGame.h"

class CHighlight;
class CMiniMachineView;

// A key of the typing machine ("BUTTON"): its id is the letter it types and
// its "soplo" the nozzle it puffs. A press swaps in its pressed picture (the
// layer id + "_@") for 0.15 s, during which a second press does nothing; it
// is hit inside the rectangle of the layer "_" + id and glows while the mouse
// is over it. The view hands it presses and hovers.
class CMiniMachineButtonEntity : public CMiniGameEntity {
    QM_CLASS(CMiniMachineButtonEntity, CEntity)
public:
    // Takes both visuals over.
    CMiniMachineButtonEntity(TXmlNode& element, CMiniMachineView* game, CVisual* visual, CVisual* pressed);
    ~CMiniMachineButtonEntity() override;

    void Draw() override;
    // The pressed picture goes back after 0.15 s, then the visual and the glow update.
    void Update(float dt) override;

    // A press at a point: false outside the hit rectangle; a key already down
    // takes it and does nothing; otherwise the key goes down and types its
    // letter, puffing its nozzle when the letter was right.
    bool Press(const TPoint& point);
    // The hover test: true inside the hit rectangle (a key neither hovered
    // nor down starts to glow); outside, a hovered key stops glowing: false.
    bool Hover(const TPoint& point);

    std::string letter;
    std::string nozzle;
    // The picture not shown now: the pressed one while the key is up.
    std::unique_ptr<CVisual> pressedVisual;
    // Empty (nothing is hit) without the layer "_" + id.
    TRect hitRect;
    bool hovered = false;
    bool pressed = false;
    float pressTime = 0;
    std::unique_ptr<CHighlight> highlight;

private:
    CMiniMachineView* game;
};

// A nozzle of the machine ("SOPLO"): a puff shows its picture for 0.07 s, its
// blow (the layer id + "b") for 0.1 s and its picture again for 0.07 s; idle,
// nothing of it is drawn.
class CMiniMachineSoploEntity : public CMiniGameEntity {
    QM_CLASS(CMiniMachineSoploEntity, CEntity)
public:
    // Takes both visuals over.
    CMiniMachineSoploEntity(TXmlNode& element, IView* owner, CVisual* visual, CVisual* blow);
    ~CMiniMachineSoploEntity() override;

    void Draw() override;
    void Update(float dt) override;

    // Starts a puff (again from its beginning when one is running).
    void Puff();

    std::unique_ptr<CVisual> blowVisual;
    // 0 idle, 1 before the blow, 2 blowing, 3 after the blow.
    int state = 0;
    float timer = 0;
};

// One letter of the text on the paper: its glyph picture, shown once typed.
struct SMachineLetter {
    std::unique_ptr<CVisual> glyph;
    TVec2 base;
    // The key that types it, and the layer of its glyph (kept for the save).
    std::string key;
    std::string tex;
};

// The carriage with the paper and the letters typed on it ("PRINTER"). The
// carriage runs between 0 (line start, the paper 181 to the right) and 1
// (line end, 181 to the left); a right letter moves it one letter's width.
// After the last letter it runs the ending the view asks for step by step:
// carriage return, line feed, the sweep revealing the text, half a return
// and a last feed, then the view's Finish.
class CMiniMachinePrinterEntity : public CMiniGameEntity {
    QM_CLASS(CMiniMachinePrinterEntity, CEntity)
public:
    // Reads the LETTER children of the element, each glyph on the layer of its "tex".
    CMiniMachinePrinterEntity(TXmlNode& element, CMiniMachineView* game, CVisual* visual, CVisual* paper);
    ~CMiniMachinePrinterEntity() override;

    // The printer, the paper, then the letters typed.
    void Draw() override;
    // The states in their order (one update may pass through several), then
    // the visuals of the printer, the paper and the letters typed.
    void Update(float dt) override;
    // The entity with its LETTER children: a printer made again from the save types the same text.
    void Save(TXmlNode& element) override;

    // The key's letter against the next letter of the text: a right one is
    // typed and moves the carriage; answers whether it was right.
    bool CheckLetter(const std::string& key);
    // Offset x of the carriage at a carriage value: 181 at 0, -181 at 1.
    static float CarriageOffset(float carriage);

    std::unique_ptr<CVisual> paperVisual;
    std::map<int, SMachineLetter> letters;
    int typed = 0;
    int length = 0;
    float carriage = 0.5f;
    float target = 0.5f;
    int direction = 0;
    float feed = 0;
    float puffTimer = 0;
    // 0 idle, 1 carriage moving, 2 carriage return, 3 line feed, 4 sweep,
    // 5 half return, 6 last feed, 7 finished.
    int state = 0;
    TVec2 paperBase;
    TVec2 printerBase;
    TVec2 offset;

private:
    // Moves the paper, the printer (x only), the letters and the view's text by the offset.
    void ApplyOffset(float x, float y);
    void ReadLetters(TXmlNode& element);

    CMiniMachineView* game;
};

// The text revealed at the end ("TEXTPROGRESS"): a text entity centred on the
// layer of its id, shown from its left edge up to a fraction of its width.
// Its own visual is not drawn; drawing and updating go to the text entity.
class CMiniMachineExtTextEntity : public CMiniGameEntity {
    QM_CLASS(CMiniMachineExtTextEntity, CEntity)
public:
    // layer: the layer of the id (null: the text is left out, the entity stays).
    CMiniMachineExtTextEntity(TXmlNode& element, IView* owner, CVisual* visual, const TLayerItem* layer);
    ~CMiniMachineExtTextEntity() override;

    void Draw() override;
    void Update(float dt) override;

    // Shows the text from its left edge up to v (0 nothing, 1 all of it).
    void SetProgress(float v);
    // Moves the text by the offset from where it was made.
    void SetOffset(const TVec2& by);
    // The text model; null without one.
    CText* GetText() const;

    std::unique_ptr<CEntity> text;
    TVec2 base;
    CText::SQuadEdges edges;
    float progress = 0;
};

// The typing-machine puzzle ("MINIMACHINEVIEW"): the player types the text
// letter by letter on the machine's keys; the typed text finishes with the
// machine's own ending, which a skip starts at once. The typing is not saved:
// a machine made again starts typing again, a solved one plays its ending
// through while it is made. The last right letter (or the skip) wins it at
// once, before the print-out (CMiniGame::DecideWin): a machine left during
// the print-out is made again solved.
class CMiniMachineView : public CMiniGame {
    QM_CLASS(CMiniMachineView, CMiniGame)
public:
    CMiniMachineView(TXmlNode& element, IQuest* quest);
    ~CMiniMachineView() override;

    // ---- view ----
    void CreateEntity(TXmlNode& element) override;
    // While typing: the keys in id order until one takes the press.
    bool OnMouseDown(int x, int y) override;
    bool OnMouseMove(int x, int y) override;
    // The view, then the ending's next step.
    void Update(float dt) override;

    // ---- puzzle ----
    // The carriage runs to the line start and the text to type shows.
    void Init() override;
    // Starts the ending: the puzzle finishes when it has played.
    bool OnSkip() override;

    // What the entities ask of the view.
    bool CheckLetter(const std::string& key);
    void PuffNozzle(const std::string& id);
    // A nozzle drawn from the engine's generator puffs.
    void PuffRandomNozzle();
    void SetEndingStep(int step) { endingStep = step; }

    // 0 typing, 1 ending requested, 2 carriage returning, 3 line feed
    // requested, 4 line feed running, 5 sweep requested, 6 sweep and last feed running.
    int GetEndingStep() const { return endingStep; }
    // The pieces while they stand in the view, else null.
    CMiniMachinePrinterEntity* GetPrinter() const { return printer.In(*this); }
    CMiniMachineExtTextEntity* GetTextEntity() const { return textEntity.In(*this); }
    CMiniMachineButtonEntity* FindKey(const std::string& id) const;
    CMiniMachineSoploEntity* FindNozzle(const std::string& id) const;

private:
    // The keys whose nozzle is missing, and a view without printer, are said.
    void CheckParts();
    bool Typing() const { return IsInit() && endingStep == 0; }
    // The ending without its carriage: the whole text shows and the puzzle finishes.
    void EndWithoutCarriage();

    // Held weakly and reached only while they stand in the view: any piece
    // may leave it (a script, the hand).
    std::map<std::string, TPiece<CMiniMachineButtonEntity>> keys;
    std::map<std::string, TPiece<CMiniMachineSoploEntity>> nozzles;
    TPiece<CMiniMachinePrinterEntity> printer;
    TPiece<CMiniMachineExtTextEntity> textEntity;
    int endingStep = 0;
};
