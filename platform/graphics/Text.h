#pragma once
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

// GDI text: logical fonts, the text state of a device context, TextOut and
// DrawText, and memory fonts. Faces come from the process's face registry
// (FontFaces.h); 8-bit texts are read as Windows-1252.
namespace gdi {

inline constexpr int32_t FW_NORMAL = 400;
inline constexpr int32_t FW_BOLD = 700;
inline constexpr uint32_t DEFAULT_CHARSET = 1;
inline constexpr uint32_t OUT_DEFAULT_PRECIS = 0;
inline constexpr uint32_t OUT_TT_ONLY_PRECIS = 7;
inline constexpr uint32_t CLIP_DEFAULT_PRECIS = 0;
inline constexpr uint32_t ANTIALIASED_QUALITY = 4;
inline constexpr uint32_t CLEARTYPE_NATURAL_QUALITY = 6;
inline constexpr uint32_t FF_DONTCARE = 0x00;
inline constexpr uint32_t FF_MODERN = 0x30;

inline constexpr uint32_t TA_LEFT = 0;
inline constexpr uint32_t TA_RIGHT = 2;
inline constexpr uint32_t TA_CENTER = 6;
inline constexpr uint32_t TA_TOP = 0;
inline constexpr uint32_t TA_BOTTOM = 8;
inline constexpr uint32_t TA_BASELINE = 24;
inline constexpr uint32_t GDI_ERROR = 0xFFFFFFFF;
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

inline constexpr uint32_t DT_LEFT = 0x0;
inline constexpr uint32_t DT_CENTER = 0x1;
inline constexpr uint32_t DT_RIGHT = 0x2;
inline constexpr uint32_t DT_VCENTER = 0x4;
inline constexpr uint32_t DT_BOTTOM = 0x8;
inline constexpr uint32_t DT_WORDBREAK = 0x10;
inline constexpr uint32_t DT_SINGLELINE = 0x20;
inline constexpr uint32_t DT_NOCLIP = 0x100;
inline constexpr uint32_t DT_CALCRECT = 0x400;

struct LOGFONTA {
  int32_t lfHeight = 0;
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 0;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  char lfFaceName[32] = {};
};

// A logical font; the face name is looked up when text is drawn, so a font
// made before its face is registered draws with it. Null when the object
// table is full.
HFONT CreateFontA(int32_t height, int32_t width, int32_t escapement, int32_t orientation, int32_t weight,
                  uint32_t italic, uint32_t underline, uint32_t strike_out, uint32_t char_set,
                  uint32_t out_precision, uint32_t clip_precision, uint32_t quality, uint32_t pitch_and_family,
                  const char* face_name);

// What the font was made with; false for a handle that is no font.
bool GetObjectA(HFONT font, LOGFONTA* out);

// Each returns the previous value, or CLR_INVALID / GDI_ERROR for an invalid
// context. A fresh context draws black text on white, left and top aligned.
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
COLORREF GetBkColor(HDC dc);
uint32_t SetTextAlign(HDC dc, uint32_t align);
uint32_t GetTextAlign(HDC dc);

// One line at (x, y), placed by the text alignment (left, right or centre;
// top, baseline or bottom), on a box of the background colour in OPAQUE mode.
bool TextOutA(HDC dc, int32_t x, int32_t y, const char* text, int32_t count);
// Width of the advances and height of the line, in logical units.
bool GetTextExtentPoint32A(HDC dc, const char* text, int32_t count, SIZE* size);
// Text in a rectangle: left, centre or right; top, centre or bottom (the last
// two for one line); lines broken at '\n' and, with DT_WORDBREAK, between
// words that would pass the right edge; clipped to the rectangle unless
// DT_NOCLIP. count -1 reads up to a terminating zero. Returns the height of
// the text; with DT_CALCRECT draws nothing and sets the rectangle's right and
// bottom to what the text takes. 0 for an invalid context or rectangle.
int32_t DrawTextA(HDC dc, const char* text, int32_t count, RECT* rect, uint32_t format);

// A memory font private to the process: registered in the face registry
// under its family name (and the name of the module resource it came from).
// Null when the bytes are no usable font. The registration lasts to process end.
void* AddFontMemResourceEx(const void* bytes, uint32_t size, void* reserved, uint32_t* font_count);

}  // namespace gdi
