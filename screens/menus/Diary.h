#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animation/CAnimator.h"
#include "engine/assets/TLayeredImage.h"
#include "ui/dialogs/TDialog.h"

class IQuest;
class Diary;
class IButton;
class TXmlNode;

// One acquired page of the diary: the layers of its design (pictures and
// localised texts of the folder "diary/") as models of its own animator, laid
// on the left or right half of the book by its place in the diary.
class CDiaryPage : public CAnimator {
public:
    // index: the number of pages acquired before this one.
    CDiaryPage(Diary* diary, const std::string& name, const std::vector<TLayerItem>& design, int index);

    const std::string& GetName() const { return name; }

private:
    // The text of every text layer ('$' second) in the style its name asks for.
    void SetTexts(const std::vector<TLayerItem>& design);

    std::string name;
    Diary* owner;  // not owned
};

// The text style of a diary page's text layer, chosen by a word in its name:
// "diarycenter", "flowerstylecap", "flowerstyle", else "diary".
std::string DiaryTextStyle(const std::string& layerName);

// The player's journal: a book (folder "diary/back/") showing two acquired
// pages per spread, turned with the "left" and "right" buttons and closed with
// "close". The acquired page names, in order, are its whole state: restored
// with AddPage, written with Save. It lives as long as the game scene's HUD
// bar, which shows it in a dialog fader again and again: the fader only
// detaches it when it closes.
class Diary : public TDialog {
    QM_CLASS(Diary, TDialog)
public:
    // quest: the scene whose sound plays on a turn (may be null).
    explicit Diary(IQuest* quest);
    ~Diary() override;

    void Draw() override;
    void Update(float dt) override;
    void OnCommand(const std::string& name) override;
    void OnClosed() override;
    bool DeleteWithFader() override;

    // Acquires the page of that name and shows its spread next time. True also
    // for a name "diary/pages.xml" does not define (nothing is added); false
    // when the page was acquired before.
    bool AddPage(const std::string& name);
    // "left" or "right": whether that turn is possible; with apply, turns and
    // plays "diary_list".
    bool Turn(const std::string& direction, bool apply);
    // Forgets every page.
    void Clear();
    // A child "PAGE" with the attribute "name" per page, in acquisition order.
    void Save(TXmlNode& node);

    int GetPageCount() const { return static_cast<int>(pages.size()); }
    const CDiaryPage& GetPage(int i) const { return *pages[static_cast<size_t>(i)]; }
    // The spread: the page at current − 1 on the left, at current on the right.
    int GetCurrent() const { return current; }
    TLayeredImage* GetPagesImage() const { return pagesImage; }
    // The design of a page name, null when "diary/pages.xml" has none.
    const std::vector<TLayerItem>* FindDesign(const std::string& name) const;

private:
    void LoadDesigns();
    // Each turn button enabled exactly when its turn is possible.
    void UpdateTurnButtons();

    TLayeredImage* pagesImage = nullptr;  // owned by the asset manager
    std::vector<std::unique_ptr<CDiaryPage>> pages;
    std::map<std::string, std::vector<TLayerItem>> designs;
    int current = 0;
    IQuest* quest;                 // not owned
    IButton* leftButton = nullptr;   // owned by the button list
    IButton* rightButton = nullptr;  // owned by the button list
};
