#pragma once
#include <string>
#include <utility>
#include <vector>

// A request that runs later through the game scene's event manager: a type
// and its ordered string parameters. Copied by value when posted.
struct TQuestEvent {
    TQuestEvent() = default;
    explicit TQuestEvent(std::string eventType) : type(std::move(eventType)) {}

    TQuestEvent& Add(const std::string& parameter)
    {
        params.push_back(parameter);
        return *this;
    }
    // "" when there are no parameters.
    std::string First() const { return params.empty() ? std::string() : params.front(); }
    std::string Last() const { return params.empty() ? std::string() : params.back(); }
    // "" past the end.
    std::string Param(size_t i) const { return i < params.size() ? params[i] : std::string(); }

    std::string type;
    std::vector<std::string> params;
};
