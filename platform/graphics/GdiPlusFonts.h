#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/GdiPlusTypes.h"
#include "platform/graphics/GdiTypes.h"

// GDI+ text objects: font collections, families, fonts and string formats,
// with the measure and draw that a graphics object's MeasureString and
// DrawString do. Faces come from the process's face registry (FontFaces.h).
namespace gdi::fonts {
class FontFace;
}

namespace gdiplus {

enum FontStyle : int32_t {
  FontStyleRegular = 0,
  FontStyleBold = 1,
  FontStyleItalic = 2,
  FontStyleBoldItalic = 3,
};

// Only world units are used by the displays: sizes are in the logical units
// of the surface, which the graphics' transform and the DC's mapping scale.
enum Unit : int32_t {
  UnitWorld = 0,
  UnitDisplay = 1,
  UnitPixel = 2,
};

class FontFamily;

class FontCollection {
 public:
  virtual ~FontCollection() = default;
  int32_t GetFamilyCount() const { return static_cast<int32_t>(families_.size()); }
  // Copies up to count families into out; found receives how many.
  Status GetFamilies(int32_t count, FontFamily* out, int32_t* found) const;
  Status GetLastStatus() const { return last_status_; }

 protected:
  struct Family {
    std::string name;
    std::shared_ptr<gdi::fonts::FontFace> regular;
  };
  std::vector<Family> families_;
  mutable Status last_status_ = Ok;
  friend class FontFamily;
};

// Fonts added from memory; each file gives one family, named as the module's
// resource names it, else by the family name in the file.
class PrivateFontCollection final : public FontCollection {
 public:
  Status AddMemoryFont(const void* bytes, int32_t length);
};

class FontFamily {
 public:
  FontFamily() = default;
  // A family of the collection, or of the installed faces when none is given;
  // FontFamilyNotFound when there is no such name (matched without regard to case).
  explicit FontFamily(const char16_t* name, const FontCollection* collection = nullptr);
  // The generic sans-serif family (the fallback face).
  static const FontFamily* GenericSansSerif();

  Status GetLastStatus() const { return status_; }
  bool IsAvailable() const { return regular_ != nullptr; }
  const std::string& Name() const { return name_; }

 private:
  friend class FontCollection;
  friend class Font;
  std::string name_;
  std::shared_ptr<gdi::fonts::FontFace> regular_;
  Status status_ = FontFamilyNotFound;
};

class Font {
 public:
  // A font of a family; a family that is null or not available still makes a
  // font, whose status says so and which draws nothing.
  Font(const FontFamily* family, float em_size, int32_t style = FontStyleRegular, Unit unit = UnitWorld);

  Status GetLastStatus() const { return status_; }
  bool IsAvailable() const { return status_ == Ok; }
  float GetSize() const { return em_size_; }
  int32_t GetStyle() const { return style_; }
  Unit GetUnit() const { return unit_; }
  const std::string& FamilyName() const { return family_name_; }

  // What the measure and draw below use.
  const std::shared_ptr<gdi::fonts::FontFace>& regular() const { return regular_; }

 private:
  std::string family_name_;
  std::shared_ptr<gdi::fonts::FontFace> regular_;
  float em_size_ = 0;
  int32_t style_ = FontStyleRegular;
  Unit unit_ = UnitWorld;
  Status status_ = Ok;
};

class StringFormat {
 public:
  explicit StringFormat(int32_t format_flags = 0, uint16_t language = 0)
      : format_flags_(format_flags), language_(language) {}
  int32_t GetFormatFlags() const { return format_flags_; }
  uint16_t GetLanguage() const { return language_; }
  Status GetLastStatus() const { return Ok; }

 private:
  int32_t format_flags_;
  uint16_t language_;
};

struct TextBox {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

// The string format of every measure and draw here is the default one: it
// pads a line by a sixth of the em at each end, so a line's box is its
// advance plus a third of the em, and its glyphs start a sixth of the em in
// from the point it is drawn at. Only near alignment (the default) is
// offered. A line of no characters has no padding.
float StringPadding(const Font& font);

// The box of a line laid out at the layout box's top-left: the advance width
// with the padding at both ends, and the face's line height. length -1
// reads up to a terminating zero.
Status MeasureString(const char16_t* text, int32_t length, const Font& font, const TextBox& layout,
                     const StringFormat* format, TextBox* bounds);

// A 2-D affine world transform: x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
struct WorldTransform {
  float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};

// What the text calls need of a GDI+ graphics: the device context it draws
// on and its world transform.
struct TextGraphics {
  gdi::HDC dc;
  WorldTransform world;
};

// Fills the rectangle (world units) with the colour through the world
// transform and the DC's mapping; the box behind a text.
Status FillTextBox(const TextGraphics& graphics, float x, float y, float width, float height, uint32_t argb);

// Draws a line with its line box's top-left at (x, y) in world units (the
// glyphs a padding in from it), glyphs on the baseline one ascent below, through the world transform and the
// DC's mapping onto the bitmap selected into the DC; no wrapping or clipping.
// argb's alpha is the opacity: 0 draws nothing.
Status DrawString(gdi::HDC dc, const WorldTransform& world, const char16_t* text, int32_t length, const Font& font,
                  float x, float y, const StringFormat* format, uint32_t argb);
inline Status DrawString(const TextGraphics& graphics, const char16_t* text, int32_t length, const Font& font, float x,
                         float y, const StringFormat* format, uint32_t argb) {
  return DrawString(graphics.dc, graphics.world, text, length, font, x, y, format, argb);
}

}  // namespace gdiplus
