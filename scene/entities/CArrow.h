#pragma once
#include <memory>
#include <vector>

#include "engine/util/TMath.h"
#include "scene/entities/CBaseEntity.h"

class IView;
class TXmlNode;

// An invisible navigation area ("ARROW"): a click inside one of its "AREA"
// rectangles opens the view named by its value "dest", unless the player holds
// an item. It is saved as the element it was built from.
class CArrow : public CBaseEntity {
    QM_CLASS(CArrow, CBaseEntity)
public:
    CArrow(TXmlNode& element, IView* owner);
    ~CArrow() override;

    bool OnClick(int x, int y) override;
    // True when the point lies in every rectangle (also when there is none).
    bool OnHover(int a, int b, int x, int y) override;
    void Update(float) override {}
    int GetLevel() override { return 1000; }
    int GetSubLevel() override { return 0; }
    void Save(TXmlNode& element) override;

    const std::vector<TRect>& GetAreas() const { return areas; }

private:
    IView* owner;
    std::unique_ptr<TXmlNode> source;
    std::vector<TRect> areas;
};
