#pragma once
#include <memory>
#include <string>
#include <vector>

#include "animation/CAnimator.h"
#include "engine/util/TSafePointer.h"
#include "scene/entities/CBaseEntity.h"

class IView;
struct TLayerItem;

// One floor of a stage container: its number as text, the layer of the
// view's picture that shows it, and its entities in drawing order.
struct TStage {
    std::string name;
    const TLayerItem* layer = nullptr;  // the view picture's, not owned
    std::vector<TSafePointer<CBaseEntity*>> entities;
    // The entities while they are out of the view (every stage but the
    // current one at rest); the view owns the current stage's.
    std::vector<std::unique_ptr<CBaseEntity>> held;
};

// The entity of a "STAGES" element: a vertical stack of numbered stages (the
// floors a lift cabin passes), each a picture with its own entities. Only
// the current stage's entities are in the view; a move slides the whole stack
// with the animation "move" (3 s a stage) while the container updates and
// draws every stage's entities riding along, then makes the target current
// and tells its script "OnComplete" with the stage number. Made and owned by
// the view; it owns the entities of the stages that are not current.
class CStageContainer : public CBaseEntity {
    QM_CLASS(CStageContainer, CBaseEntity)
public:
    CStageContainer(TXmlNode& element, IView* view);
    // Deletes the held entities of the other stages and the animator.
    ~CStageContainer() override;

    bool OnClick(int, int) override { return false; }
    void Draw() override;
    void Update(float dt) override;
    int GetLevel() override { return level; }
    int GetSubLevel() override { return 0; }
    // Completes a running move first; the current stage's entities leave the
    // view (the save holds them under their stage).
    void Save(TXmlNode& element) override;
    IView* GetOwner() override { return owner; }

    // Makes the stage of that name current and puts its entities into the view.
    void SetStage(const std::string& name);
    // Starts the move to the stage of that number; ignored during a move and
    // (with a line on standard error) for a number that no stage has.
    void MoveToStage(const std::string& number);
    bool IsMoving() const { return moving != 0; }
    // The first entity of that id in any stage, null when none.
    CBaseEntity* FindEntity(const std::string& entityId) const;
    // The name of the first other stage with something to pick or an item of
    // the panel to apply (probed), "" when none.
    std::string FindActionStage();
    // Puts the current stage's entities back into the view after a save took them out.
    void ReturnAfterSave();

    const std::vector<std::unique_ptr<TStage>>& GetStages() const { return stages; }
    const TStage* GetCurrentStage() const { return current; }
    CAnimator& GetAnimator() { return animator; }

    static constexpr float kSecondsPerStage = 3.0f;

private:
    // The container's script from a SCRIPT child's content.
    void ReadScript(std::string text, IView* view);
    void ReadStage(TXmlNode& element, int& offset);
    void AddMoveAnimation();
    // Takes the live entities of the current stage out of the view (or the hand).
    void TakeCurrentOut();
    // Drops the first entry that is gone or left its view (one a call).
    void CleanCurrent();
    // The index of a stage number in the vector, -1 when no stage has it.
    int StageIndex(const std::string& number) const;
    // Whether the entity's probe of Pick or of an item's Apply leads somewhere.
    bool HasAction(CBaseEntity& entity, const std::vector<std::string>& items);

    IView* owner;
    int level = 0;
    std::vector<std::unique_ptr<TStage>> stages;
    TStage* current = nullptr;
    CAnimator animator;
    int moving = 0;
};
