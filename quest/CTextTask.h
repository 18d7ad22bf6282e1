#pragma once
#include <string>
#include <vector>

#include "quest/IVisualTask.h"

// A TEXT task: a localised label, with the number of targets still missing,
// that waits for particular items (its TARGET ids and its "entity"). A
// script of its own may judge each target with OnCheck: "true" counts it,
// any other answer names a colour for the label and counts nothing.
class CTextTask : public IVisualTask {
    QM_CLASS(CTextTask, IVisualTask)
public:
    // Placed at its "x", "y", else by AutoPos after the owner's slots.
    CTextTask(TXmlNode& text, CStaticPanel* owner);

    // "id", "label", "color", the position and a TARGET per missing target.
    void Save(TXmlNode& node) override;
    void Load(TXmlNode& node) override;
    // "" unless the item names a missing target; "true" once every target is in.
    std::string Collect(const std::string& item) override;
    bool Matches(const std::string& itemName) override;

    // "red", "blue" or "green" colour the label; another name changes nothing.
    void SetColor(const std::string& colourName);
    // The n-th automatic place: columns of three rows, the fourth column going on downwards.
    static TPoint AutoPos(int n);

    const std::vector<std::string>& GetTargets() const { return targets; }
    int GetFound() const { return found; }
    int GetTotal() const { return total; }
    // The label's text now shown.
    std::string GetLabelText() const;
    uint32_t GetTextColor() const;

private:
    // The string-table text for the missing count; the raw label when that is
    // empty and rawFallback is set.
    std::string LabelText(bool rawFallback) const;
    void ShowLabel(bool rawFallback);

    std::vector<std::string> targets;
    int found = 0;
    int total = 0;
    std::string label;
    std::string colourName;
    TPoint storedPos;
};
