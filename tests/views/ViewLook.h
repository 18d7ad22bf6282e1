#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/render/TRender.h"
#include "platform/headless/THeadlessDevice.h"
#include "scene/IView.h"
#include "scene/entities/CBaseEntity.h"

// What a player sees of a view, read from the draws the headless device
// records: for every entity present (by id, in list order) the quads its Draw
// asks for (none while it is hidden, by its "draw" or its "to_hide"), and the
// whole view drawn as the scene draws it (its picture, its entities and what
// the view draws of its own). Each quad keeps what shows on the screen: its
// texture's size, its blending, and per vertex its place, its colour with
// alpha and its texture coordinates (the frame of an animated picture), and
// the transforms it was drawn under. Positions and coordinates compare within
// a tolerance: a glide that ends a hair short is the same picture.
struct SViewLook {
    struct SQuad {
        int textureWidth = 0, textureHeight = 0, blend = 0;
        std::vector<SVertex> vertices;
        TMatrix4 world;
    };
    struct SPart {
        std::string id;
        std::vector<SQuad> quads;
    };
    std::vector<SPart> entities;
    std::vector<SQuad> whole;
};

inline std::vector<SViewLook::SQuad> TakeDraws(THeadlessDevice& device)
{
    std::vector<SViewLook::SQuad> quads;
    for (const THeadlessDevice::SDraw& draw : device.draws) {
        SViewLook::SQuad quad;
        if (const auto found = device.textures.find(draw.texture); found != device.textures.end()) {
            quad.textureWidth = found->second.width;
            quad.textureHeight = found->second.height;
        }
        quad.blend = draw.blendMode;
        quad.vertices = draw.vertices;
        quad.world = draw.world;
        quads.push_back(std::move(quad));
    }
    device.draws.clear();
    return quads;
}

// The view as the device sees it now (nothing is updated).
inline SViewLook LookOf(IView& view, THeadlessDevice& device)
{
    SViewLook look;
    device.draws.clear();
    std::map<std::string, int> seen;
    for (const auto& entity : view.GetEntities()) {
        const int n = seen[entity->GetId()]++;
        SViewLook::SPart part;
        part.id = n == 0 ? entity->GetId() : entity->GetId() + "#" + std::to_string(n + 1);
        if (!entity->IsHiddenByValue())
            entity->Draw();
        part.quads = TakeDraws(device);
        look.entities.push_back(std::move(part));
    }
    view.DrawView();
    look.whole = TakeDraws(device);
    return look;
}

// The differences of two quads, one line each; empty when they look alike.
inline std::string QuadDifference(const SViewLook::SQuad& a, const SViewLook::SQuad& b)
{
    char line[256];
    if (a.textureWidth != b.textureWidth || a.textureHeight != b.textureHeight || a.blend != b.blend) {
        std::snprintf(line, sizeof line, "texture %dx%d blend %d, not %dx%d blend %d", a.textureWidth,
                      a.textureHeight, a.blend, b.textureWidth, b.textureHeight, b.blend);
        return line;
    }
    if (a.vertices.size() != b.vertices.size()) {
        std::snprintf(line, sizeof line, "%zu vertices, not %zu", a.vertices.size(), b.vertices.size());
        return line;
    }
    for (int i = 0; i < 16; ++i) {
        // The translation within a unit, the rest within a hundredth.
        const float within = i >= 12 ? 1.0f : 0.01f;
        if (std::fabs(a.world.m[i] - b.world.m[i]) > within) {
            std::snprintf(line, sizeof line, "world matrix [%d] %g, not %g", i, static_cast<double>(a.world.m[i]),
                          static_cast<double>(b.world.m[i]));
            return line;
        }
    }
    for (size_t i = 0; i < a.vertices.size(); ++i) {
        const SVertex &p = a.vertices[i], &q = b.vertices[i];
        if (std::fabs(p.x - q.x) > 1.0f || std::fabs(p.y - q.y) > 1.0f) {
            std::snprintf(line, sizeof line, "vertex %zu at %g,%g, not %g,%g", i, static_cast<double>(p.x),
                          static_cast<double>(p.y), static_cast<double>(q.x), static_cast<double>(q.y));
            return line;
        }
        if (std::fabs(p.u - q.u) > 0.002f || std::fabs(p.v - q.v) > 0.002f) {
            std::snprintf(line, sizeof line, "vertex %zu shows the texture at %g,%g, not %g,%g", i,
                          static_cast<double>(p.u), static_cast<double>(p.v), static_cast<double>(q.u),
                          static_cast<double>(q.v));
            return line;
        }
        for (int shift = 0; shift < 32; shift += 8) {
            const int c = static_cast<int>((p.color >> shift) & 0xFF), d = static_cast<int>((q.color >> shift) & 0xFF);
            if (std::abs(c - d) > 3) {
                std::snprintf(line, sizeof line, "vertex %zu coloured %08X, not %08X (alpha is the top byte)", i,
                              p.color, q.color);
                return line;
            }
        }
    }
    return "";
}

// The differences of two lists of quads, as lines under a name.
inline std::string QuadsDifference(const std::string& name, const std::vector<SViewLook::SQuad>& a,
                                   const std::vector<SViewLook::SQuad>& b)
{
    if (a.size() != b.size())
        return name + ": " + std::to_string(a.size()) + " quads drawn, not " + std::to_string(b.size()) +
               (a.empty() ? " (hidden)" : b.empty() ? " (shown where it was hidden)" : "") + "\n";
    std::string out;
    for (size_t i = 0; i < a.size(); ++i)
        if (const std::string d = QuadDifference(a[i], b[i]); !d.empty())
            out += name + ": quad " + std::to_string(i) + ": " + d + "\n";
    return out;
}

// What differs between the look seen and the look expected, one line a
// difference (entities missing or more, each entity's quads, the whole
// view); empty when a player sees the same.
inline std::string LookDifference(const SViewLook& seen, const SViewLook& expected)
{
    std::map<std::string, const SViewLook::SPart*> want, got;
    for (const SViewLook::SPart& part : expected.entities)
        want[part.id] = &part;
    for (const SViewLook::SPart& part : seen.entities)
        got[part.id] = &part;
    std::string out;
    for (const auto& [id, part] : want)
        if (!got.count(id))
            out += id + ": missing" + (part->quads.empty() ? " (it was hidden)" : "") + "\n";
    for (const auto& [id, part] : got) {
        const auto found = want.find(id);
        if (found == want.end())
            out += id + ": present where it was not" + (part->quads.empty() ? " (hidden)" : "") + "\n";
        else
            out += QuadsDifference(id, part->quads, found->second->quads);
    }
    // The whole picture is told only when no entity accounts for the difference.
    if (out.empty())
        out += QuadsDifference("the view drawn whole", seen.whole, expected.whole);
    return out;
}
