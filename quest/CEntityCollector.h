#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/util/TSafePointer.h"
#include "quest/CEntityPlace.h"

class CBaseEntity;
class CQuest;
class TLayeredImage;

// A place that gathers the parts of one item: it shows the result's icon with
// a counter ("1/3") from the first part on, absorbs every part whose id holds
// its name, and once all are in holds the result, an ordinary item from then
// on. The parts (kept, not shown) and the result are owned by the collector.
// Its picture comes from "effects/entity_collector.xml".
class CEntityCollector : public CEntityPlace {
    QM_CLASS(CEntityCollector, CEntityPlace)
public:
    // From a part (its value "collector" names the collector; the total is
    // the value <name>_total of a view) or from a saved result (its own
    // values "cur" and <id>_total).
    CEntityCollector(CEntity* entity, CActivePanel* area);
    ~CEntityCollector() override;

    // Incomplete: drawn once a part is in; complete: while the result is in its place.
    void Draw() override;
    // The collector's name anywhere in the item's id.
    bool Matches(const std::string& itemName) override;
    // A part is absorbed and counted; the result itself is held once the
    // collector is complete.
    void SetEntity(std::unique_ptr<CEntity> item) override;
    bool Accepts(const CEntity& item) override;

    // The picture of a collector's result: the layer of that name in the
    // quest's icon sheet. False (the caller reports it) when there is none.
    static bool HasResultPicture(CQuest* quest, const std::string& collectorName);

    int GetCount() const { return count; }
    int GetTotal() const { return total; }
    bool IsComplete() const { return count >= total; }
    // The result item wherever it is (here, in the hand, not yet given); null once deleted.
    CEntity* GetResult() const;
    const std::vector<std::unique_ptr<CEntity>>& GetParts() const { return parts; }

protected:
    bool HoverNeedsEntity() const override { return false; }

private:
    // The result item of a part's collector, its picture from the icon sheet.
    std::unique_ptr<CEntity> BuildResult();
    // The view whose value <name>_total gives the number of parts.
    int ReadTotal(CEntity* part) const;
    // Places the icon with the counter below it, in a box centred on the area's height.
    void LayOutBox(float w, float h);
    // The counter's text; on completion the counter goes and the icon takes a full cell.
    void ShowCount();

    int count = 0;
    int total = 0;
    // Watched: in the hand the result may be deleted by a script.
    TSafePointer<CBaseEntity*> result;
    // The result while the collector owns it but does not show it as its item.
    std::unique_ptr<CEntity> resultKept;
    std::vector<std::unique_ptr<CEntity>> parts;
    // The height kept free below the icon for the counter.
    int counterReserve = 25;
    // Where an ordinary place for the result would stand.
    TPoint regularPos;
};
