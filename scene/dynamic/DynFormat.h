#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class SBinary;
class TXmlNode;

// The two stored forms of a mesh-animated object: the binary ".dyn" file and
// its XML twin, the DYNAMIC description. Both are read into one plain record
// (SDynFile), from which CDynamicObject builds itself, so the two forms share
// every step after parsing.
//
// Binary ".dyn" (little-endian; strings as SBinary writes them: u16 length
// counting the NUL, the text, the NUL). A loose file starts with a u32 byte
// count of the body; inside the packed archive the body starts directly.
//
//   i32 first frame, i32 last frame, i32 A animations, i32 M materials, i32 O objects
//   A × animation: string name, i32 start, i32 end, u8 loop, string next
//   M × material:  i32 id, string texture, i32 N, N × i16 value (frame index 0, 1, ...)
//   O × object:    string name, i32 material id, f32 x, y, z,
//                  i32 V, V × (f32 x, f32 y, i16 u × 1000, i16 v × 1000),
//                  i32 F, F × (i32 a, b, c),
//                  i32 K, u8 shared texture coordinates,
//                  K × V × (f32 x, f32 y) when shared, else as the base vertices
//   records up to the end of the body, each an i32 kind:
//     1 effect: string type; "part_system": string name, mesh object, particle
//               description; "sound": string name, sound; other types: nothing
//     2 event:  string type; "part_system" and "sound": string effect, i32 frame,
//               string parameter, i32 value; other types: nothing
//     other kinds: nothing more
//
// DYNAMIC (any number below the document root), children in order: SCENE
// (first_frame, last_frame, tick_per_frame), ANIMATION (start, end, name, loop,
// next_anim), MATERIAL (id, texture; FRAME children id, trans) and OBJECT
// (meterial_id, id, x, y, z; OBJDEF with FACE (id, a, b, c) and VERTEX
// children, FRAME (id, time_value) with VERTEX children). VERTEX: id, x
// (truncated to an integer), y, z (stored negated), unwrap_x (→ v), unwrap_y (→ u).

// One vertex of a frame; faces refer to vertices by their place in the frame.
struct CDynVertex {
    int32_t id = 0;
    float x = 0, y = 0, z = 0, u = 0, v = 0;
};

// One triangle: three vertex places.
struct CDynFace {
    int32_t id = 0;
    int32_t a = 0, b = 0, c = 0;
};

// The vertices of one frame (number −1: the object's base definition).
struct CDynFrame {
    int32_t number = -1;
    std::vector<CDynVertex> vertices;
};

struct SDynAnimationData {
    std::string name;
    int32_t start = 0, end = 0;
    bool loop = false;
    std::string next;
};

struct SDynMaterialData {
    int32_t id = 0;
    std::string texture;
    // Per-frame transparency, ascending by frame index with no index twice.
    std::vector<int32_t> frameIndices;
    std::vector<int32_t> frameValues;
};

struct SDynObjectData {
    std::string name;
    int32_t materialId = 0;
    float x = 0, y = 0, z = 0;
    CDynFrame base;
    // Ascending by id, no id twice.
    std::vector<CDynFace> faces;
    // Ascending by frame number, no number twice.
    std::vector<CDynFrame> frames;
};

// A trailing record of a binary file: an effect (kind 1), a frame event (kind
// 2) or a record of another kind, which holds nothing.
struct SDynRecord {
    static constexpr int32_t kEffect = 1;
    static constexpr int32_t kEvent = 2;

    int32_t kind = 0;
    std::string type;
    // Effects: the effect's name; events: the name of the effect they act on.
    std::string name;
    // Particle effects: the mesh object and the particle description; sound effects: the sound (in source).
    std::string mesh;
    std::string source;
    // Events only.
    int32_t frame = 0;
    std::string parameter;
    int32_t value = 0;
};

struct SDynFile {
    int32_t firstFrame = 0, lastFrame = 0;
    int32_t ticksPerFrame = 160;
    // XML: a SCENE element was read (it brings the looping animation "default").
    bool hasScene = false;
    // In file order; a name met again is kept here, the object keeps the first.
    std::vector<SDynAnimationData> animations;
    std::vector<SDynMaterialData> materials;
    std::vector<SDynObjectData> objects;
    std::vector<SDynRecord> records;
};

// Most frames one mesh object may hold; a file announcing more is refused.
constexpr int32_t kMaxDynFrames = 65536;

// Reads a binary body (without the loose file's size prefix). Every count is
// checked against the bytes left before anything is reserved, every read
// against the end, and every face index against each frame's vertices and
// every object's material id against the materials: on any failure the
// result is false, `error` says what and where, and nothing past the bytes
// is read. Nothing is written to standard error.
bool ReadDynBody(const uint8_t* data, uint32_t size, SDynFile& out, std::string& error);
// Writes the body that ReadDynBody reads. Frame numbers and material frame
// indices are written by their order (the binary form numbers them 0, 1, ...);
// false, with `error`, when a frame's vertex count differs from the base.
bool WriteDynBody(const SDynFile& file, SBinary& out, std::string& error);

// Reads every DYNAMIC element below the root of a description tree (as
// LoadXmlNode gives it). False, with `error`, when no SCENE element was read or
// an index is out of range (checked as for the binary form).
bool ReadDynXml(TXmlNode& root, SDynFile& out, std::string& error);
// The XML twin as text: one DYNAMIC element. A vertex x that is not a whole
// number is written as it is; the reader truncates it.
std::string WriteDynXml(const SDynFile& file);

// The body of a dynamic object's model record in a binary animator file
// (model code 3): every field optional, a presence byte (0: present) before
// each value. The object applies it in this order, loading the script first.
struct SDynModelRecord {
    std::optional<std::string> script;
    std::optional<float> x, y, scale, angle, trans;
    std::optional<int16_t> centerX, centerY;
    // Milliseconds per frame.
    std::optional<int16_t> frameTime;
    std::optional<uint8_t> interpolate;
};
// Reads exactly the record's bytes (the animator reads no length for it).
void ReadDynModelBody(SBinary& in, SDynModelRecord& out);
void WriteDynModelBody(const SDynModelRecord& record, SBinary& out);

// The checks both readers end with: face indices inside every frame of their
// object, and material ids that name a material of the file.
bool ValidateDynFile(const SDynFile& file, std::string& error);
