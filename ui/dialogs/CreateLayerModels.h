#pragma once
#include <string>
#include <vector>

#include "engine/util/TMath.h"

class CAnimator;
class TLayeredImage;
struct TLayerItem;

// What a layer's name makes of it (its first two characters decide).
enum class ELayerKind {
    kMarker,        // '#' first: no model; code looks the layer up by name
    kText,          // '$' second: a text model, placed by its links only
    kProgress,      // '!' first: a horizontal progress bar
    kProgressUp,    // '!' first and second: a vertical progress bar
    kSprite,        // anything else: a sprite model on the layer's picture
};
ELayerKind LayerKindOf(const std::string& layerName);

// The bounding rectangle of the layers: the first layer's rectangle widened by
// every layer that is not a marker ((0, 0, 0, 0) for no layers). With offsets,
// appends each model-bearing layer's centre minus the rectangle's centre
// (integer halves), in layer order.
TRect GetLayerBounds(const std::vector<TLayerItem>& layers, std::vector<TVec2>* offsets);

// Turns the layers of a layered image into models of the animator, tied
// together by the group handles "pos", "scale", "angle" and "trans" (common
// handles): the group moves, scales, turns and fades every layer at once, and
// each layer keeps its own offset and multipliers in the link models L + "_pos",
// L + "_scale" and L + "_trans". Models the animator already holds under a
// layer's name (from its animator file) are reused and placed on the layer.
// Pictures come from the animator's layered image, which the caller sets first.
// Every model and handle name made here starts with prefix, so that two
// pictures can share one animator; the layers keep their own names. Returns the
// bounding rectangle; zero width or height makes the groups and nothing else.
// Call once per animator: a second call adds a second set of link models.
TRect CreateLayerModels(CAnimator& animator, const TLayeredImage& image, const std::string& prefix = std::string());
// The same for a chosen list of the image's layers (the pictures still come
// from the animator's layered image).
TRect CreateLayerModels(CAnimator& animator, const std::vector<TLayerItem>& layers,
                        const std::string& prefix = std::string());

// The rectangle moved by the point.
TRect AddPointToRect(const TRect& rect, const TPoint& point);
