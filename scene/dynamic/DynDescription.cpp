/*
 * Turns a text description into an SDynFile, one statement a line. ParseDynDescription cuts each
 * line into words and hands them to TDescriptionReader, which looks up the first word in a table
 * and calls the matching method. That method checks the word count, converts the numbers and
 * stores the result in the SDynFile. Vertices, faces and frames go to the object added last, so
 * the order of lines matters. An error text travels back in TStatement and ends the parse at that
 * line.
 */
#include "scene/dynamic/DynDescription.h"

#include <charconv>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "engine/util/StringUtil.h"
#include "scene/dynamic/DynFormat.h"

namespace {

// The words of one line; quoted words keep their blanks.
std::vector<std::string> SplitWords(const std::string& line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        if (line[i] == '"') {
            // A quote opens a quoted word where a word starts; inside a plain word it is an
            // ordinary character. Without a closing quote the word runs to the end of the line. So
            // object "big gate" 1 gives the words object, big gate and 1.
            size_t close = line.find('"', i + 1);
            if (close == std::string::npos)
                close = line.size();
            words.push_back(line.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        size_t end = line.find_first_of(" \t\r", i);
        if (end == std::string::npos)
            end = line.size();
        words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

// One statement being read: its words and the first error met.
struct TStatement {
    std::vector<std::string> words;
    std::string error;

    // Both limits include the keyword, while the message leaves it out: Count(5, 6) accepts four
    // or five words after the keyword. There must be at least one word, since words[0] goes into
    // the message.
    bool Count(size_t least, size_t most)
    {
        if (words.size() >= least && words.size() <= most)
            return true;
        error = Format("\"%s\" takes %zu to %zu words, not %zu", words[0].c_str(), least - 1, most - 1,
                       words.size() - 1);
        return false;
    }

    // The end check refuses trailing characters: 12x parses as 12 but stops before the x, so it
    // fails. The index isn't tested here, so Count has to come first.
    template <class T>
    bool Number(size_t i, T& out)
    {
        const std::string& w = words[i];
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
        if (ec == std::errc() && end == w.data() + w.size())
            return true;
        error = Format("\"%s\" is not a number", w.c_str());
        return false;
    }
};

class TDescriptionReader {
public:
    explicit TDescriptionReader(SDynFile& file) : out(file) {}

    bool Read(TStatement& s)
    {
        // Both frame and frameuv lead to Frame, which looks at the first word again to tell them
        // apart.
        static const std::map<std::string, bool (TDescriptionReader::*)(TStatement&)> kinds = {
            {"frames", &TDescriptionReader::Frames},   {"ticks", &TDescriptionReader::Ticks},
            {"animation", &TDescriptionReader::Animation}, {"material", &TDescriptionReader::Material},
            {"object", &TDescriptionReader::Object},   {"vertex", &TDescriptionReader::Vertex},
            {"face", &TDescriptionReader::Face},       {"frame", &TDescriptionReader::Frame},
            {"frameuv", &TDescriptionReader::Frame},   {"effect", &TDescriptionReader::Effect},
            {"event", &TDescriptionReader::Event},     {"record", &TDescriptionReader::Record},
        };
        auto it = kinds.find(s.words[0]);
        if (it == kinds.end()) {
            s.error = "unknown statement \"" + s.words[0] + "\"";
            return false;
        }
        return (this->*(it->second))(s);
    }

private:
    bool Frames(TStatement& s) { return s.Count(3, 3) && s.Number(1, out.firstFrame) && s.Number(2, out.lastFrame); }
    bool Ticks(TStatement& s) { return s.Count(2, 2) && s.Number(1, out.ticksPerFrame); }

    bool Animation(TStatement& s)
    {
        // Filled as a local and appended once the numbers have parsed, so a bad line adds no
        // half-read animation.
        SDynAnimationData a;
        int loop = 0;
        if (!s.Count(5, 6) || !s.Number(2, a.start) || !s.Number(3, a.end) || !s.Number(4, loop))
            return false;
        a.name = s.words[1];
        a.loop = loop != 0;
        if (s.words.size() == 6)
            a.next = s.words[5];
        out.animations.push_back(a);
        return true;
    }

    bool Material(TStatement& s)
    {
        SDynMaterialData m;
        if (!s.Count(3, SIZE_MAX) || !s.Number(1, m.id))
            return false;
        m.texture = s.words[2];
        // The values start at word 3, so "material 1 wall 255 128" gives indices 0 and 1 with
        // values 255 and 128.
        for (size_t i = 3; i < s.words.size(); ++i) {
            int32_t v = 0;
            if (!s.Number(i, v))
                return false;
            m.frameIndices.push_back(static_cast<int32_t>(i - 3));
            m.frameValues.push_back(v);
        }
        out.materials.push_back(m);
        return true;
    }

    bool Object(TStatement& s)
    {
        SDynObjectData o;
        if (!s.Count(6, 6) || !s.Number(2, o.materialId) || !s.Number(3, o.x) || !s.Number(4, o.y) ||
            !s.Number(5, o.z))
            return false;
        o.name = s.words[1];
        out.objects.push_back(o);
        return true;
    }

    // Sets the error itself, so callers can just return false on null. The pointer may go stale
    // when another object is appended, so it must not be kept from one statement to the next.
    SDynObjectData* Last(TStatement& s)
    {
        if (out.objects.empty())
            s.error = "\"" + s.words[0] + "\" before any \"object\"";
        return out.objects.empty() ? nullptr : &out.objects.back();
    }

    bool Vertex(TStatement& s)
    {
        SDynObjectData* o = Last(s);
        CDynVertex v;
        if (!o || !s.Count(5, 5) || !s.Number(1, v.x) || !s.Number(2, v.y) || !s.Number(3, v.u) || !s.Number(4, v.v))
            return false;
        // The id is the vertex's position in the list, starting at 0.
        v.id = static_cast<int32_t>(o->base.vertices.size());
        o->base.vertices.push_back(v);
        return true;
    }

    bool Face(TStatement& s)
    {
        SDynObjectData* o = Last(s);
        CDynFace f;
        if (!o || !s.Count(4, 4) || !s.Number(1, f.a) || !s.Number(2, f.b) || !s.Number(3, f.c))
            return false;
        f.id = static_cast<int32_t>(o->faces.size());
        o->faces.push_back(f);
        return true;
    }

    // "frame" gives positions only, "frameuv" positions and texture coordinates.
    bool Frame(TStatement& s)
    {
        SDynObjectData* o = Last(s);
        if (!o)
            return false;
        size_t per = s.words[0] == "frameuv" ? 4 : 2;
        // The object's vertex lines must come before its frames, because the word count follows
        // from the vertices read so far: with 3 of them, frame takes 6 numbers and frameuv 12. A
        // vertex added later leaves the frame short, and WriteObject refuses such an object.
        size_t n = o->base.vertices.size();
        if (!s.Count(1 + n * per, 1 + n * per))
            return false;
        CDynFrame frame;
        frame.number = static_cast<int32_t>(o->frames.size());
        for (size_t i = 0; i < n; ++i) {
            // Starting from a copy of the base vertex keeps its id and, for a plain frame, its u
            // and v.
            CDynVertex v = o->base.vertices[i];
            size_t w = 1 + i * per;
            if (!s.Number(w, v.x) || !s.Number(w + 1, v.y) || (per == 4 && (!s.Number(w + 2, v.u) || !s.Number(w + 3, v.v))))
                return false;
            frame.vertices.push_back(v);
        }
        o->frames.push_back(std::move(frame));
        return true;
    }

    // The start both trailing record kinds share: the kind and the type word.
    static bool Typed(TStatement& s, int32_t kind, size_t most, SDynRecord& r)
    {
        r.kind = kind;
        if (!s.Count(2, most))
            return false;
        r.type = s.words[1];
        return true;
    }

    bool Effect(TStatement& s)
    {
        SDynRecord r;
        if (!Typed(s, SDynRecord::kEffect, 5, r))
            return false;
        // The type decides the exact length, so the wide check in Typed comes first and the exact
        // one follows.
        if (r.type == "part_system") {
            if (!s.Count(5, 5))
                return false;
            r.name = s.words[2];
            r.mesh = s.words[3];
            r.source = s.words[4];
        } else if (r.type == "sound") {
            if (!s.Count(4, 4))
                return false;
            r.name = s.words[2];
            r.source = s.words[3];
        }
        out.records.push_back(r);
        return true;
    }

    bool Event(TStatement& s)
    {
        SDynRecord r;
        if (!Typed(s, SDynRecord::kEvent, 6, r))
            return false;
        if (r.type == "part_system" || r.type == "sound") {
            if (!s.Count(6, 6) || !s.Number(3, r.frame) || !s.Number(5, r.value))
                return false;
            r.name = s.words[2];
            r.parameter = s.words[4];
        }
        out.records.push_back(r);
        return true;
    }

    bool Record(TStatement& s)
    {
        SDynRecord r;
        if (!s.Count(2, 2) || !s.Number(1, r.kind))
            return false;
        // These two kinds carry a type and further fields, which a bare record line has no words
        // for.
        if (r.kind == SDynRecord::kEffect || r.kind == SDynRecord::kEvent) {
            s.error = "kinds 1 and 2 are written with \"effect\" and \"event\"";
            return false;
        }
        out.records.push_back(r);
        return true;
    }

    // Not owned; the SDynFile must outlive the reader.
    SDynFile& out;
};

} // namespace

bool ParseDynDescription(const std::string& text, SDynFile& out, std::string& error)
{
    // On failure this keeps what was read up to the bad line, so it is complete only when the
    // result is true.
    out = SDynFile();
    TDescriptionReader reader(out);
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        TStatement s{SplitWords(line), {}};
        // Skipped lines still count, so the reported number matches the text. An empty quoted
        // first word is no comment; it goes on to Read and fails as an unknown statement.
        if (s.words.empty() || (!s.words[0].empty() && s.words[0][0] == '#'))
            continue;
        if (!reader.Read(s)) {
            error = Format("line %d: %s", number, s.error.c_str());
            return false;
        }
    }
    return true;
}
