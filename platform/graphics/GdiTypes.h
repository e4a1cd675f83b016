#pragma once
#include <cstdint>

// The value types of the drawing stand-in: handles, geometry and colours, with
// the platform's names and numeric values so that drawing code reads as it
// would on the platform.
namespace gdi {

// Handles are 32-bit values into the process-wide object table, so a record
// with a fixed 32-bit layout can hold them. The top byte is the object type
// (the OBJ_ values below), so a handle of the wrong type is refused without a
// table look-up. 0 is null.
struct HGDIOBJ {
  uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const HGDIOBJ&) const = default;
};
struct HBITMAP : HGDIOBJ {};
struct HBRUSH : HGDIOBJ {};
struct HRGN : HGDIOBJ {};
struct HFONT : HGDIOBJ {};

// A device context is not a drawing object: it is made by CreateCompatibleDC
// and ended by DeleteDC, never selected or passed to DeleteObject.
struct HDC {
  uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const HDC&) const = default;
};

// Object types, as GetObjectType reports them.
inline constexpr uint32_t OBJ_PEN = 1;
inline constexpr uint32_t OBJ_BRUSH = 2;
inline constexpr uint32_t OBJ_FONT = 6;
inline constexpr uint32_t OBJ_BITMAP = 7;
inline constexpr uint32_t OBJ_REGION = 8;
inline constexpr uint32_t OBJ_MEMDC = 10;

template <class Handle>
inline constexpr uint32_t kObjectTypeOf = 0;
template <>
inline constexpr uint32_t kObjectTypeOf<HBITMAP> = OBJ_BITMAP;
template <>
inline constexpr uint32_t kObjectTypeOf<HBRUSH> = OBJ_BRUSH;
template <>
inline constexpr uint32_t kObjectTypeOf<HRGN> = OBJ_REGION;
template <>
inline constexpr uint32_t kObjectTypeOf<HFONT> = OBJ_FONT;

inline constexpr uint32_t ObjectTypeOfHandle(uint32_t value) { return value >> 24; }

// The typed handle behind a generic one (what SelectObject returns); null
// when the object is of another type.
template <class Handle>
Handle HandleAs(HGDIOBJ object) {
  Handle typed{};
  if (ObjectTypeOfHandle(object.value) == kObjectTypeOf<Handle>) typed.value = object.value;
  return typed;
}

struct POINT {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const POINT&) const = default;
};

struct SIZE {
  int32_t cx = 0;
  int32_t cy = 0;
  bool operator==(const SIZE&) const = default;
};

// Left and top are inside, right and bottom just outside.
struct RECT {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// 0x00BBGGRR.
using COLORREF = uint32_t;
constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr uint8_t GetRValue(COLORREF c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t GetGValue(COLORREF c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t GetBValue(COLORREF c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Mapping modes: MM_TEXT is one logical unit per pixel; MM_ANISOTROPIC maps
// the window extent onto the viewport extent independently in x and y.
inline constexpr int MM_TEXT = 1;
inline constexpr int MM_ANISOTROPIC = 8;

// Stretch modes.
inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;

}  // namespace gdi
