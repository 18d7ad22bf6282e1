#pragma once
#include <map>
#include <string>

#include "animation/CCellSpriteModel.h"

// A cell picture whose grid rows sway sideways in a wave running up the
// picture: the top row moves most, the bottom row not at all. Created by
// (owner animator, name); the owner animator owns it.
class CPlant : public CCellSpriteModel {
public:
    CPlant(CAnimator* owner, const std::string& name);
    ~CPlant() override;

    void LoadXml(TXmlNode& node) override;
    void Update(float dt) override;
    void LoadFromValues(std::map<std::string, std::string>& values) override;
    void LoadCells(TXmlNode& node) override;

    // Starts the sway, scaled to the picture's height.
    void Start();
    bool IsRunning() const { return running; }

    // The sideways offset of grid row `row` at the current phase.
    float RowOffset(int row) const;

    bool running = false;
    // Phase speed in rows per second: one wave passes in four seconds.
    float speed = 0;
    float phase = 0;
    // The source height over 250, the height the amplitude is given for.
    float heightScale = 1;
    float amplitude = 10;
};

// A transparent grid lit by a slanted bright band that sweeps across the
// picture from left to right, again and again.
class CShineRay : public CPlant {
public:
    CShineRay(CAnimator* owner, const std::string& name);
    ~CShineRay() override;

    void Update(float dt) override;
    void LoadFromValues(std::map<std::string, std::string>& values) override;
    void LoadCells(TXmlNode& node) override;

    // Every grid point's colour and base colour become white with alpha a × 255.
    void SetAlpha(float a);

    // The band's width in columns, and how many columns it leans over the height.
    int rayWidth = 4;
    int raySlant = 3;

private:
    void ResetRay();
};
