#include "platform/graphics/GdiPlusFonts.h"

#include <agg_trans_affine.h>

#include <agg_path_storage.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_u.h>

#include <cmath>

#include "platform/graphics/AggCanvas.h"
#include "platform/graphics/FontFace.h"
#include "platform/graphics/FontFaces.h"
#include "platform/graphics/ObjectTable.h"
#include "platform/graphics/TextRender.h"
#include "platform/win32/Resources.h"

namespace gdiplus {
namespace {

using gdi::fonts::FaceRegistry;
using gdi::fonts::LowerCase;

std::string NarrowName(const char16_t* name) {
  std::string out;
  if (name == nullptr) return out;
  // Family names are short; the platform keeps 32 characters.
  constexpr size_t kMaxChars = 32;
  for (size_t i = 0; name[i] != 0 && i < kMaxChars; ++i) out += name[i] < 0x80 ? static_cast<char>(name[i]) : '?';
  return out;
}

size_t Length16(const char16_t* text, int32_t length) {
  if (text == nullptr) return 0;
  if (length >= 0) return static_cast<size_t>(length);
  size_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

}  // namespace

gdi::fonts::TextFont TextFontOf(const Font& font) {
  gdi::fonts::TextFont text_font;
  text_font.requested_face = font.FamilyName();
  text_font.face.name = font.FamilyName();
  text_font.face.regular = font.regular();
  if (font.regular()) text_font.face.bold = gdi::fonts::BoldFileFor(*font.regular());
  text_font.em_size = font.GetSize();
  text_font.is_bold = (font.GetStyle() & FontStyleBold) != 0;
  return text_font;
}


Status FontCollection::GetFamilies(int32_t count, FontFamily* out, int32_t* found) const {
  if (count < 0 || (count > 0 && out == nullptr) || found == nullptr) return last_status_ = InvalidParameter;
  int32_t n = 0;
  for (const Family& family : families_) {
    if (n >= count) break;
    out[n].name_ = family.name;
    out[n].regular_ = family.regular;
    out[n].status_ = Ok;
    ++n;
  }
  *found = n;
  return Ok;
}

Status PrivateFontCollection::AddMemoryFont(const void* bytes, int32_t length) {
  if (bytes == nullptr || length <= 0) return last_status_ = InvalidParameter;
  std::shared_ptr<gdi::fonts::FontFace> face = gdi::fonts::ParseFace(bytes, static_cast<size_t>(length));
  if (!face) return last_status_ = FileNotFound;
  const char* resource_name = win32::ResourceFaceName(bytes);
  std::string name = resource_name != nullptr ? resource_name : face->family_name();
  for (const Family& family : families_)
    if (LowerCase(family.name) == LowerCase(name)) return Ok;  // the same family again adds nothing
  families_.push_back({std::move(name), std::move(face)});
  return Ok;
}

FontFamily::FontFamily(const char16_t* name, const FontCollection* collection) : name_(NarrowName(name)) {
  if (collection != nullptr) {
    for (const FontCollection::Family& family : collection->families_) {
      if (LowerCase(family.name) == LowerCase(name_)) {
        name_ = family.name;
        regular_ = family.regular;
        status_ = Ok;
        return;
      }
    }
    return;
  }
  if (std::optional<gdi::fonts::ResolvedFace> found = FaceRegistry::Process().Find(name_)) {
    regular_ = found->regular;
    status_ = Ok;
  }
}

const FontFamily* FontFamily::GenericSansSerif() {
  static const FontFamily* family = [] {
    auto* made = new FontFamily;
    made->name_ = gdi::fonts::kFallbackFamily;
    made->regular_ = gdi::fonts::FallbackFace();
    made->status_ = made->regular_ ? Ok : FontFamilyNotFound;
    return made;
  }();
  return family;
}

Font::Font(const FontFamily* family, float em_size, int32_t style, Unit unit)
    : em_size_(em_size), style_(style), unit_(unit) {
  if (family != nullptr) family_name_ = family->Name();
  if (family == nullptr || !family->IsAvailable()) {
    status_ = FontFamilyNotFound;
    return;
  }
  if (!(em_size > 0) || !std::isfinite(em_size)) {
    status_ = InvalidParameter;
    return;
  }
  regular_ = family->regular_;
}

float StringPadding(const Font& font) { return font.GetSize() / 6; }

Status MeasureString(const char16_t* text, int32_t length, const Font& font, const TextBox& layout,
                     const StringFormat*, TextBox* bounds) {
  if (bounds == nullptr || (length != 0 && text == nullptr)) return InvalidParameter;
  *bounds = TextBox{layout.x, layout.y, 0, 0};
  if (!font.IsAvailable()) return font.GetLastStatus();
  const gdi::fonts::TextFont text_font = TextFontOf(font);
  const std::u32string line = gdi::fonts::FromUtf16(text, Length16(text, length));
  const double padding = line.empty() ? 0 : 2 * StringPadding(font);
  bounds->width = static_cast<float>(gdi::fonts::MeasureAdvance(text_font, line) + padding);
  bounds->height = static_cast<float>(gdi::fonts::TextLineHeight(text_font));
  return Ok;
}

namespace {

bool TargetOf(gdi::HDC dc, gdi::detail::DrawTarget* target) {
  gdi::detail::ObjectTable& table = gdi::detail::ObjectTable::Instance();
  auto lock = table.Lock();
  return table.DrawTargetOf(dc.value, target);
}

agg::trans_affine ToDevice(const WorldTransform& world, const gdi::detail::DrawTarget& target) {
  agg::trans_affine to_device(world.m11, world.m12, world.m21, world.m22, world.dx, world.dy);
  to_device *= gdi::fonts::MappingTransform(target.mapping);
  return to_device;
}

agg::rgba8 FromArgb(uint32_t argb) {
  return agg::rgba8((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, (argb >> 24) & 0xFF);
}

}  // namespace

Status FillTextBox(const TextGraphics& graphics, float x, float y, float width, float height, uint32_t argb) {
  gdi::detail::DrawTarget target;
  if (!TargetOf(graphics.dc, &target)) return InvalidParameter;
  const agg::rgba8 colour = FromArgb(argb);
  if (colour.a == 0 || !(width > 0) || !(height > 0)) return Ok;
  const agg::trans_affine to_device = ToDevice(graphics.world, target);
  agg::path_storage box;
  double corners[4][2] = {{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}};
  for (auto& corner : corners) {
    to_device.transform(&corner[0], &corner[1]);
    corner[0] = gdi::fonts::ClampDeviceCoordinate(corner[0]);
    corner[1] = gdi::fonts::ClampDeviceCoordinate(corner[1]);
  }
  box.move_to(corners[0][0], corners[0][1]);
  for (int i = 1; i < 4; ++i) box.line_to(corners[i][0], corners[i][1]);
  box.close_polygon();
  agg::rasterizer_scanline_aa<> rasterizer;
  rasterizer.clip_box(0, 0, target.width, target.height);
  rasterizer.add_path(box);
  gdi::detail::DrawInto(target, [&](auto& renderer) {
    agg::scanline_u8 scanline;
    agg::render_scanlines_aa_solid(rasterizer, scanline, renderer, colour);
  });
  return Ok;
}

Status DrawString(gdi::HDC dc, const WorldTransform& world, const char16_t* text, int32_t length, const Font& font,
                  float x, float y, const StringFormat*, uint32_t argb) {
  if (length != 0 && text == nullptr) return InvalidParameter;
  if (!font.IsAvailable()) return font.GetLastStatus();
  gdi::detail::DrawTarget target;
  if (!TargetOf(dc, &target)) return InvalidParameter;
  const agg::rgba8 colour = FromArgb(argb);
  const std::u32string line = gdi::fonts::FromUtf16(text, Length16(text, length));
  gdi::fonts::DrawTextLine(target, ToDevice(world, target), TextFontOf(font), line, x + StringPadding(font), y, colour,
                           {});
  return Ok;
}

}  // namespace gdiplus
