/*
 * Turns the text of an input script into a list of checked steps, so that a mistake is reported
 * with its line before anything runs. Each line is trimmed and split into a command word and its
 * arguments; the word is looked up in a table for its kind, and the kind decides how the arguments
 * are read into the step. Parsing stops at the first bad line. Regular expressions are compiled
 * once here just to check them, and the step keeps their text.
 */
#include "platform/scenerun/TRunScript.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/util/StringUtil.h"
#include "engine/util/TMath.h"

namespace {
struct SCommand {
    const char* word;
    SRunStep::EKind kind;
};

// A new command needs a row here, a kind in SRunStep and a case in ReadArguments; without the case
// each use of it is refused.
const SCommand kCommands[] = {
    {"open", SRunStep::Open},       {"wait", SRunStep::Wait},       {"move", SRunStep::Move},
    {"rmove", SRunStep::HeldMove},
    {"click", SRunStep::Click},     {"rclick", SRunStep::RightClick}, {"down", SRunStep::Down},
    {"up", SRunStep::Up},           {"key", SRunStep::Key},         {"text", SRunStep::Text},
    {"window", SRunStep::Window},
    {"shot", SRunStep::Shot},       {"note", SRunStep::Note},       {"expect-log", SRunStep::ExpectLog},
    {"expect-no-log", SRunStep::ExpectNoLog}, {"audio", SRunStep::Audio},
};

// Carriage returns count as blanks, so a script with Windows line ends reads the same: " click 1
// 2\r" becomes "click 1 2".
std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return std::string();
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// A whole decimal number in the C locale (nothing left over).
bool ParseNumber(const std::string& text, double& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an older error would
    // reject a good number.
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    // "12px" stops at the p and is refused; "inf" and "nan" parse in full, so the finite test has
    // to catch them.
    return end && *end == '\0' && errno == 0 && std::isfinite(out);
}

// Writes to the step only once both numbers are read, so a failed call leaves it without a point.
bool ParsePoint(SRunStep& step)
{
    double x, y;
    if (step.words.size() != 2 || !ParseNumber(step.words[0], x) || !ParseNumber(step.words[1], y))
        return false;
    step.x = TruncToInt(x);
    step.y = TruncToInt(y);
    step.hasPoint = true;
    return true;
}

// The arguments of a step; false when they do not fit its command.
bool ReadArguments(SRunStep& step, std::string& why)
{
    // Each case sets its message before testing, so why holds text even on success; the caller
    // looks at the result first and clears it.
    switch (step.kind) {
    case SRunStep::Open:
        why = "open needs a mode";
        return !step.words.empty();
    case SRunStep::Wait: {
        double s;
        why = "wait needs a number of seconds (0 or more)";
        if (step.words.size() != 1 || !ParseNumber(step.words[0], s) || s < 0 || s > 3600)
            return false;
        step.seconds = static_cast<float>(s);
        return true;
    }
    case SRunStep::RightClick:
        why = "rclick takes no point or X Y";
        return step.words.empty() || ParsePoint(step);
    case SRunStep::Move:
    case SRunStep::HeldMove:
    case SRunStep::Click:
    case SRunStep::Down:
    case SRunStep::Up:
        why = "needs a point X Y";
        return ParsePoint(step);
    case SRunStep::Window:
        why = "needs a size W H of 320 x 200 to 4096 x 4096";
        // The size travels in x and y, which ParsePoint must fill before the range is tested.
        return ParsePoint(step) && step.x >= 320 && step.y >= 200 && step.x <= 4096 && step.y <= 4096;
    case SRunStep::Key:
    case SRunStep::Shot:
        why = "needs one name";
        return step.words.size() == 1;
    case SRunStep::ExpectLog:
    case SRunStep::ExpectNoLog:
        why = "needs a regular expression";
        if (step.rest.empty())
            return false;
        {
            // A throw-away compile: on failure it replaces why with the library's own message.
            TRunPattern check;
            return check.Compile(step.rest, why);
        }
    case SRunStep::Text:
    case SRunStep::Note:
        why = "needs a text";
        return !step.rest.empty();
    case SRunStep::Audio:
        why = "takes nothing";
        return step.words.empty();
    }
    return false;
}
} // namespace

TRunPattern::~TRunPattern()
{
    // Only a successful regcomp leaves something to free, and ready records that.
    if (ready)
        regfree(&compiled);
}

bool TRunPattern::Compile(const std::string& expression, std::string& error)
{
    if (ready)
        regfree(&compiled);
    // Extended syntax, and no match positions, as only yes or no is asked. The pattern is not
    // anchored: "view" also matches inside "review".
    int code = regcomp(&compiled, expression.c_str(), REG_EXTENDED | REG_NOSUB);
    ready = code == 0;
    if (!ready) {
        char message[256];
        regerror(code, &compiled, message, sizeof(message));
        error = std::string("bad regular expression: ") + message;
    }
    return ready;
}

bool TRunPattern::Matches(const std::string& text) const
{
    // Without a successful Compile nothing matches.
    return ready && regexec(&compiled, text.c_str(), 0, nullptr, 0) == 0;
}

// Replaces the steps of an earlier call. After a failure the steps before the bad line remain, so
// the result must be checked before they are used.
bool TRunScript::Parse(const std::string& text, std::string& error)
{
    steps.clear();
    std::istringstream in(text);
    std::string raw;
    bool inputSeen = false;
    // Skipped lines are counted too, so the number agrees with the script file.
    for (int number = 1; std::getline(in, raw); ++number) {
        // Only whole lines are comments: a '#' may belong to a regular expression or a text.
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        std::string word = line.substr(0, line.find_first_of(" \t"));
        SRunStep step;
        step.line = number;
        step.command = word;
        // For "click 10 20" rest is "10 20" and words holds "10" and "20". Text commands use rest,
        // which keeps the spacing inside it. A word alone leaves both empty.
        step.rest = Trim(line.substr(word.size()));
        std::istringstream words(step.rest);
        for (std::string w; words >> w;)
            step.words.push_back(w);
        bool known = false;
        for (const SCommand& c : kCommands)
            if (word == c.word) {
                step.kind = c.kind;
                known = true;
            }
        std::string why;
        if (!known)
            why = "unknown command '" + word + "'";
        else if (!ReadArguments(step, why))
            why = word + ": " + why;
        else if (step.kind == SRunStep::Open && (inputSeen || GetOpen()))
            why = "open must come once, before any input";
        else
            why.clear();
        if (!why.empty()) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        // Notes may stand before open; a wait, a shot or an expectation already counts as input.
        if (step.kind != SRunStep::Open && step.kind != SRunStep::Note)
            inputSeen = true;
        steps.push_back(step);
    }
    return true;
}

// The pointer leads into the step list and is invalid after the next Parse.
const SRunStep* TRunScript::GetOpen() const
{
    for (const SRunStep& s : steps)
        if (s.kind == SRunStep::Open)
            return &s;
    return nullptr;
}
