#pragma once
#include <cstdint>
#include <string>

class SBinary;
class TXmlNode;

// Binary animator files (".ban"): a u32 body length, then records. Little-endian;
// strings as SBinary writes them (u16 length counting the NUL, text, NUL). An
// optional field is a presence byte, 0 meaning that the value follows.
//
//   record 1 MODEL:     byte model code, string name, the model's own body
//   record 2 ANIMATION: string name, opt string active function,
//                       opt byte no-set-current, then until code 0:
//                       1 EVENT: f32 time, opt string id, items until code 0:
//                         1 SET_VALUE: string path, opt string id, byte kind
//                                      (1: f32 value, 2: f32 x, f32 y)
//                         2 SET_ANIMATION: string name, opt string id, opt byte no-set
//                         3 UNHANDLE: string path, opt string id
//                       2 FUNC: string name, byte type (1: 1d, 2: 2d), string path,
//                               opt byte linear, opt byte cycle, keys until code 0:
//                               1: f32 t, f32 value (or f32 x, f32 y), opt f32 k
//   sprite model body:  opt string texture, opt f32 x, y, scale, angle, trans,
//                       one reserved byte, opt i16 cent_x, opt i16 cent_y
//
// A record, animation record, key or item code the reader does not know is one
// byte: it is skipped and reading goes on (one message per file). A model code
// or function type it does not know announces a body of unknown length, so the
// reader stops there with a message, keeping what it has read.
namespace ban {
constexpr uint8_t kRecordModel = 1;
constexpr uint8_t kRecordAnimation = 2;
constexpr uint8_t kAnimEnd = 0;
constexpr uint8_t kAnimEvent = 1;
constexpr uint8_t kAnimFunc = 2;
constexpr uint8_t kKey = 1;
constexpr uint8_t kItemSetValue = 1;
constexpr uint8_t kItemSetAnimation = 2;
constexpr uint8_t kItemUnhandle = 3;
constexpr uint8_t kValue1d = 1;
constexpr uint8_t kValue2d = 2;
constexpr uint8_t kModelSprite = 1;
constexpr uint8_t kModelText = 2;
constexpr uint8_t kModelDynamicObject = 3;
constexpr uint8_t kPresent = 0;
constexpr uint8_t kAbsent = 1;

// Optional fields: true (and out set) when present.
bool ReadOptString(SBinary& in, std::string& out);
bool ReadOptFloat(SBinary& in, float& out);
bool ReadOptByte(SBinary& in, uint8_t& out);
bool ReadOptShort(SBinary& in, int16_t& out);
// Reports an unknown code and parks the cursor at the end, so every reader
// above stops.
void StopAtUnknownCode(SBinary& in, const char* what, int code);
// An unknown one-byte code, already read: reported for the first one of the
// buffer only; the reader goes on with the next byte.
void SkipUnknownCode(SBinary& in, const char* what, int code);

void WriteOptString(SBinary& out, bool present, const std::string& value);
void WriteOptFloat(SBinary& out, bool present, float value);
void WriteOptByte(SBinary& out, bool present, uint8_t value);
void WriteOptShort(SBinary& out, bool present, int16_t value);

// Converts the last ANIMATOR element below root (as CAnimator::Load keeps only
// the last) into the body of a binary animator file. What the binary form can't
// hold (other model types, speeds, time shifts, repeating events, source paths,
// DEACTIVATE_ANIM and PUSH_MODEL items...) is reported, one line each, and
// dropped. False when root holds no ANIMATOR element.
bool WriteAnimatorBody(TXmlNode& root, SBinary& body);
// Reads an animator XML file and writes it as a binary animator file (the u32
// body length, then the body). False, with a message, when either step fails.
bool ConvertAnimatorFile(const std::string& xmlPath, const std::string& banPath);
} // namespace ban
