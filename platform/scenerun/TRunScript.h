#pragma once
#include <regex.h>

#include <memory>
#include <string>
#include <vector>

// The input script of the scene runner: one command a line; a line whose
// first character (after blanks) is '#' is a comment; blank lines are skipped.
//   open MODE ARGS...   what to show (once, before any input; see the modes)
//   wait SECONDS        advance the game by that much fixed-step time
//   move X Y            move the mouse to a canvas point
//   rmove DX DY         a mouse motion by (DX, DY) screen pixels that leaves the
//                       pointer where it is, as a held pointer (a drag past the
//                       screen's edge) reports it
//   click X Y           move there, press and release the left button
//   rclick [X Y]        the same with the right button (at the mouse without a point)
//   down X Y / up X Y   press or release the left button alone (drags)
//   key NAME            press and release a key (SDL key names: Escape, Return, A ...)
//   text TEXT           type the rest of the line
//   window W H          resize the window to W x H pixels, as a player drags
//                       its frame (the canvas is laid out anew for it)
//   shot NAME.png       save a picture of the window into the output folder
//   note TEXT           write TEXT into the log
//   audio               from here on new sounds play through the game's own
//                       mixer, pulled on the run's clock: their end notices
//                       come as on a player's machine, at the same game time
//                       on every run (without it the run is silent)
//   expect-log REGEX    some log line so far matches (checked at this point)
//   expect-no-log REGEX no log line so far matches
// Expressions are POSIX extended ones, matched against the log lines
// without their time stamps.
struct SRunStep {
    enum EKind { Open, Wait, Move, HeldMove, Click, RightClick, Down, Up, Key, Text, Window, Shot, Note, ExpectLog, ExpectNoLog, Audio };

    EKind kind = Wait;
    int line = 0;            // in the script file, from 1
    std::string command;     // the command word
    std::vector<std::string> words;  // the arguments, split at blanks
    std::string rest;        // everything after the command word, trimmed
    float seconds = 0;       // wait
    int x = 0, y = 0;        // pointer commands; the window's size
    bool hasPoint = false;   // rclick without a point uses the mouse position
};

// A compiled POSIX extended regular expression.
class TRunPattern {
public:
    TRunPattern() = default;
    ~TRunPattern();
    TRunPattern(const TRunPattern&) = delete;
    TRunPattern& operator=(const TRunPattern&) = delete;

    // False with the library's message when the expression is malformed.
    bool Compile(const std::string& expression, std::string& error);
    // True when the expression matches somewhere in the text.
    bool Matches(const std::string& text) const;

private:
    regex_t compiled{};
    bool ready = false;
};

class TRunScript {
public:
    // False with a message naming the line for an unknown command, missing or
    // malformed arguments, a bad regular expression, or an open after input.
    bool Parse(const std::string& text, std::string& error);
    const std::vector<SRunStep>& Steps() const { return steps; }
    // The first open step, or null.
    const SRunStep* GetOpen() const;

private:
    std::vector<SRunStep> steps;
};
