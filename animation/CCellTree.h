#pragma once
#include <list>
#include <map>
#include <memory>
#include <string>

#include "animation/CCellSpriteModel.h"

struct TCellPoint;

// One model a cell tree carries: its position handle follows a grid point of
// the tree, and its angle handle (when there is one) receives the tree's phase.
// Both handles belong to other models, so they are watched, not owned.
struct LeafLink {
    TSafePointer<CVectorHandle*> position;
    TSafePointer<CFloatHandle*> angle;
    // The grid point the leaf hangs on, by row and column, so that a rebuilt
    // grid never leaves the link pointing into freed points.
    int row = 0;
    int column = 0;
    // The leaf's position minus the point's canvas position when it was bound.
    float offsetX = 0;
    float offsetY = 0;
    // The value last given to `angle`.
    float phase = 0;
};

// A tree or plant picture whose top sways sideways while its base stays put
// (factory type "cell_tree"). It carries leaf models along with the grid points
// nearest to them and can bring named models to the front. Owned by its animator.
class CCellTree : public CCellSpriteModel {
public:
    CCellTree(CAnimator* owner, const std::string& name);
    ~CCellTree() override;

    // Waits for a positive step: the sprite is not even placed on dt <= 0.
    void Update(float dt) override;
    // Trees take their cells from their element only.
    void LoadFromValues(std::map<std::string, std::string>&) override {}
    // The cells, "ampl", then the LEAF and FRONT children.
    void LoadCells(TXmlNode& node) override;

    // Hangs the link on the grid point nearest (on the canvas) to its
    // position and places it there; nothing without a position handle.
    void BindLeaf(LeafLink& link);
    // The point a link hangs on, or null when the grid no longer has it.
    TCellPoint* GetLeafPoint(const LeafLink& link) const;
    float GetPhase() const { return arg.Get(); }

    std::list<std::unique_ptr<LeafLink>> leaves;
    float ampl = 0;
    float amplitude = 0;
    float swaySpeed = 2.0f;
    // The phase in radians. Not entered among the children: only the tree moves it.
    CFloatHandle arg;

private:
    void AddLeaf(TXmlNode& element);
    // Moves every grid point sideways by the current sway, weighted by its row.
    void Sway();
    // The leaf at its point plus offset; its angle handle gets the link's phase.
    void Place(LeafLink& link);
};
