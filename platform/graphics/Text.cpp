#include "platform/graphics/Text.h"

#include <agg_conv_transform.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/AggCanvas.h"
#include "platform/graphics/CallRecorder.h"
#include "platform/graphics/FontFace.h"
#include "platform/graphics/ObjectTable.h"
#include "platform/graphics/TextRender.h"
#include "platform/win32/Resources.h"

namespace gdi {

using detail::DeviceContextObject;
using detail::DrawTarget;
using detail::FontObject;
using detail::ObjectTable;

namespace {

// The cell height a font of height 0 gets, as the platform's default size.
constexpr double kDefaultCellHeight = 16;

// Everything a text call needs from its context, copied under the lock.
struct TextContext {
  DrawTarget target;
  FontObject font;
  COLORREF text_colour = 0;
  COLORREF background_colour = 0;
  int background_mode = OPAQUE;
  uint32_t text_align = 0;
};

bool GetTextContext(HDC dc, TextContext* out) {
  ObjectTable& table = ObjectTable::Instance();
  auto lock = table.Lock();
  const DeviceContextObject* context = table.Find<DeviceContextObject>(dc.value);
  if (context == nullptr || !table.DrawTargetOf(dc.value, &out->target)) return false;
  if (const FontObject* font = table.Find<FontObject>(context->font)) {
    out->font.height = font->height;
    out->font.width = font->width;
    out->font.weight = font->weight;
    out->font.face_name = font->face_name;
  }
  out->text_colour = context->text_colour;
  out->background_colour = context->background_colour;
  out->background_mode = context->background_mode;
  out->text_align = context->text_align;
  return true;
}

// The face binds here, by name, each time the font draws.
fonts::TextFont ResolveFont(const FontObject& logical) {
  fonts::TextFont font;
  font.requested_face = logical.face_name;
  font.face = fonts::FaceRegistry::Process().Resolve(logical.face_name);
  font.is_bold = logical.weight >= 600;
  const fonts::FontFace* face = font.face.regular.get();
  if (face == nullptr) return font;
  const double cell_units = face->ascent() + face->descent();
  if (logical.height < 0) {
    font.em_size = -static_cast<double>(logical.height);
  } else {
    const double cell = logical.height > 0 ? logical.height : kDefaultCellHeight;
    font.em_size = cell * face->units_per_em() / cell_units;
  }
  if (logical.width > 0 && face->average_width() > 0) {
    const double natural_width = face->average_width() * font.em_size / face->units_per_em();
    font.x_scale = logical.width / natural_width;
  }
  return font;
}

template <class Change>
auto WithTextState(HDC dc, uint32_t fallback, Change change) {
  ObjectTable& table = ObjectTable::Instance();
  auto lock = table.Lock();
  DeviceContextObject* context = table.Find<DeviceContextObject>(dc.value);
  return context != nullptr ? change(*context) : fallback;
}

size_t TextLength(const char* text, int32_t count) {
  if (text == nullptr) return 0;
  if (count < 0) return std::strlen(text);
  return static_cast<size_t>(count);
}

// The pixels a logical rectangle covers, rounded as the fills round.
fonts::PixelClip DeviceRect(const agg::trans_affine& to_device, double left, double top, double right,
                            double bottom) {
  double x1 = left, y1 = top, x2 = right, y2 = bottom;
  to_device.transform(&x1, &y1);
  to_device.transform(&x2, &y2);
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  x1 = fonts::ClampDeviceCoordinate(x1);
  y1 = fonts::ClampDeviceCoordinate(y1);
  x2 = fonts::ClampDeviceCoordinate(x2);
  y2 = fonts::ClampDeviceCoordinate(y2);
  return {static_cast<int>(std::floor(x1 + 0.5)), static_cast<int>(std::floor(y1 + 0.5)),
          static_cast<int>(std::floor(x2 + 0.5)), static_cast<int>(std::floor(y2 + 0.5))};
}

void FillBox(const DrawTarget& target, const fonts::PixelClip& box, const fonts::PixelClip& clip, COLORREF colour) {
  if (box.IsEmpty()) return;
  detail::DrawInto(target, [&](auto& renderer) {
    if (!clip.IsEmpty()) renderer.clip_box(clip.left, clip.top, clip.right - 1, clip.bottom - 1);
    renderer.copy_bar(box.left, box.top, box.right - 1, box.bottom - 1, detail::ToAggColour(colour));
  });
}

void DrawLine(const TextContext& context, const agg::trans_affine& to_device, const fonts::TextFont& font,
              std::u32string_view line, double x, double y, const fonts::PixelClip& clip,
              fonts::TextRecord* record = nullptr) {
  if (context.background_mode == OPAQUE) {
    const double width = fonts::MeasureAdvance(font, line);
    FillBox(context.target, DeviceRect(to_device, x, y, x + width, y + fonts::TextLineHeight(font)), clip,
            context.background_colour);
  }
  fonts::DrawTextLine(context.target, to_device, font, line, x, y, detail::ToAggColour(context.text_colour), clip,
                      record);
}

// One record of a text call for the context's recorder: what it asked for,
// the faces its lines drew with and where its first line went.
void RecordText(const TextContext& context, const char* operation, std::vector<double> arguments,
                const std::vector<fonts::TextRecord>& lines, const fonts::TextFont& font, std::u32string_view all) {
  CallRecord& record = detail::AppendGdiRecord(context.target, operation, std::move(arguments));
  record.has_brush = true;
  record.brush_colour = context.text_colour;
  record.has_text = true;
  record.text = lines.empty() ? fonts::TextRecord{font.requested_face, font.face.name, {}, font.em_size, font.is_bold,
                                                  {}, 0, 0}
                              : lines.front();
  record.text.text = fonts::ToUtf8(all);
  for (const fonts::TextRecord& line : lines)
    for (const std::string& family : line.used_families)
      if (std::find(record.text.used_families.begin(), record.text.used_families.end(), family) ==
          record.text.used_families.end())
        record.text.used_families.push_back(family);
}

// Lines of a DrawText call: broken at '\n' unless single-line, and between
// words where a line would pass the width.
std::vector<std::u32string> BreakLines(const fonts::TextFont& font, const std::u32string& text, uint32_t format,
                                       double width) {
  std::vector<std::u32string> lines;
  std::vector<std::u32string> paragraphs;
  if (format & DT_SINGLELINE) {
    paragraphs.push_back(text);
  } else {
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == U'\n') {
        std::u32string paragraph = text.substr(start, i - start);
        if (!paragraph.empty() && paragraph.back() == U'\r') paragraph.pop_back();
        paragraphs.push_back(std::move(paragraph));
        start = i + 1;
      }
    }
  }
  for (const std::u32string& paragraph : paragraphs) {
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
      lines.push_back(paragraph);
      continue;
    }
    std::u32string line;
    size_t i = 0;
    while (i < paragraph.size()) {
      const size_t word_end = std::min(paragraph.find(U' ', i), paragraph.size());
      const std::u32string word = paragraph.substr(i, word_end - i);
      const std::u32string candidate = line.empty() ? word : line + U' ' + word;
      // A word too long for the width stands on a line of its own.
      if (!line.empty() && fonts::MeasureAdvance(font, candidate) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      i = word_end + 1;
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

HFONT CreateFontA(int32_t height, int32_t width, int32_t, int32_t, int32_t weight, uint32_t italic,
                  uint32_t underline, uint32_t strike_out, uint32_t char_set, uint32_t out_precision,
                  uint32_t clip_precision, uint32_t quality, uint32_t pitch_and_family, const char* face_name) {
  auto font = std::make_unique<FontObject>();
  font->height = height;
  // The width's sign is ignored; the most negative value has no positive twin.
  font->width = width >= 0 ? width : (width == INT32_MIN ? INT32_MAX : -width);
  font->weight = weight == 0 ? FW_NORMAL : weight;
  font->is_italic = italic != 0;
  font->is_underlined = underline != 0;
  font->is_struck_out = strike_out != 0;
  font->char_set = static_cast<uint8_t>(char_set);
  font->out_precision = static_cast<uint8_t>(out_precision);
  font->clip_precision = static_cast<uint8_t>(clip_precision);
  font->quality = static_cast<uint8_t>(quality);
  font->pitch_and_family = static_cast<uint8_t>(pitch_and_family);
  // The platform keeps at most 31 characters of a face name.
  constexpr size_t kFaceNameChars = 31;
  if (face_name != nullptr) font->face_name.assign(face_name, strnlen(face_name, kFaceNameChars));
  ObjectTable& table = ObjectTable::Instance();
  auto lock = table.Lock();
  HFONT handle;
  handle.value = table.Add(std::move(font));
  return handle;
}

bool GetObjectA(HFONT font, LOGFONTA* out) {
  if (out == nullptr) return false;
  ObjectTable& table = ObjectTable::Instance();
  auto lock = table.Lock();
  const FontObject* found = table.Find<FontObject>(font.value);
  if (found == nullptr) return false;
  *out = LOGFONTA{};
  out->lfHeight = found->height;
  out->lfWidth = found->width;
  out->lfWeight = found->weight;
  out->lfItalic = found->is_italic;
  out->lfUnderline = found->is_underlined;
  out->lfStrikeOut = found->is_struck_out;
  out->lfCharSet = found->char_set;
  out->lfOutPrecision = found->out_precision;
  out->lfClipPrecision = found->clip_precision;
  out->lfQuality = found->quality;
  out->lfPitchAndFamily = found->pitch_and_family;
  found->face_name.copy(out->lfFaceName, sizeof out->lfFaceName - 1);
  return true;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
  return WithTextState(dc, CLR_INVALID, [&](DeviceContextObject& c) { return std::exchange(c.text_colour, colour); });
}
COLORREF GetTextColor(HDC dc) {
  return WithTextState(dc, CLR_INVALID, [](DeviceContextObject& c) { return c.text_colour; });
}
COLORREF SetBkColor(HDC dc, COLORREF colour) {
  return WithTextState(dc, CLR_INVALID,
                       [&](DeviceContextObject& c) { return std::exchange(c.background_colour, colour); });
}
COLORREF GetBkColor(HDC dc) {
  return WithTextState(dc, CLR_INVALID, [](DeviceContextObject& c) { return c.background_colour; });
}
uint32_t SetTextAlign(HDC dc, uint32_t align) {
  return WithTextState(dc, GDI_ERROR, [&](DeviceContextObject& c) { return std::exchange(c.text_align, align); });
}
uint32_t GetTextAlign(HDC dc) {
  return WithTextState(dc, GDI_ERROR, [](DeviceContextObject& c) { return c.text_align; });
}

bool TextOutA(HDC dc, int32_t x, int32_t y, const char* text, int32_t count) {
  if (count < 0 || (count > 0 && text == nullptr)) return false;
  TextContext context;
  if (!GetTextContext(dc, &context)) return false;
  const fonts::TextFont font = ResolveFont(context.font);
  const std::u32string line = fonts::DecodeWindows1252(text, static_cast<size_t>(count));
  double left = x;
  double top = y;
  const double width = fonts::MeasureAdvance(font, line);
  // TA_CENTER holds the TA_RIGHT bit, so centre is tested first.
  if ((context.text_align & TA_CENTER) == TA_CENTER) left -= width / 2;
  else if (context.text_align & TA_RIGHT) left -= width;
  if ((context.text_align & TA_BASELINE) == TA_BASELINE) top -= fonts::TextAscent(font);
  else if (context.text_align & TA_BOTTOM) top -= fonts::TextLineHeight(font);
  fonts::TextRecord drawn;
  DrawLine(context, fonts::MappingTransform(context.target.mapping), font, line, left, top, {},
           context.target.recorder != nullptr ? &drawn : nullptr);
  if (context.target.recorder != nullptr)
    RecordText(context, "TextOut", {double(x), double(y), double(count)}, {drawn}, font, line);
  return true;
}

bool GetTextExtentPoint32A(HDC dc, const char* text, int32_t count, SIZE* size) {
  if (size == nullptr || count < 0 || (count > 0 && text == nullptr)) return false;
  TextContext context;
  if (!GetTextContext(dc, &context)) return false;
  const fonts::TextFont font = ResolveFont(context.font);
  const std::u32string line = fonts::DecodeWindows1252(text, static_cast<size_t>(count));
  size->cx = static_cast<int32_t>(std::lround(fonts::MeasureAdvance(font, line)));
  size->cy = static_cast<int32_t>(std::lround(fonts::TextLineHeight(font)));
  return true;
}

int32_t DrawTextA(HDC dc, const char* text, int32_t count, RECT* rect, uint32_t format) {
  if (rect == nullptr || (count != 0 && text == nullptr)) return 0;
  TextContext context;
  if (!GetTextContext(dc, &context)) return 0;
  const fonts::TextFont font = ResolveFont(context.font);
  const std::u32string all = fonts::DecodeWindows1252(text, TextLength(text, count));
  const double width = rect->right - rect->left;
  const std::vector<std::u32string> lines = BreakLines(font, all, format, width);
  const double line_height = fonts::TextLineHeight(font);
  const double height = line_height * static_cast<double>(lines.size());

  if (format & DT_CALCRECT) {
    double widest = 0;
    for (const std::u32string& line : lines) widest = std::max(widest, fonts::MeasureAdvance(font, line));
    rect->right = rect->left + static_cast<int32_t>(std::ceil(widest));
    rect->bottom = rect->top + static_cast<int32_t>(std::ceil(height));
    return static_cast<int32_t>(std::ceil(height));
  }

  double top = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_BOTTOM) top = rect->bottom - line_height;
    else if (format & DT_VCENTER) top = rect->top + (rect->bottom - rect->top - line_height) / 2;
  }
  const agg::trans_affine to_device = fonts::MappingTransform(context.target.mapping);
  std::vector<fonts::TextRecord> drawn;
  auto record = [&] {
    if (context.target.recorder != nullptr)
      RecordText(context, "DrawText",
                 {double(rect->left), double(rect->top), double(rect->right), double(rect->bottom), double(format)},
                 drawn, font, all);
  };
  fonts::PixelClip clip;
  if (!(format & DT_NOCLIP)) {
    clip = DeviceRect(to_device, rect->left, rect->top, rect->right, rect->bottom);
    if (clip.IsEmpty()) {
      record();
      return static_cast<int32_t>(std::ceil(height));
    }
  }
  for (const std::u32string& line : lines) {
    const double line_width = fonts::MeasureAdvance(font, line);
    double left = rect->left;
    if (format & DT_CENTER) left += (width - line_width) / 2;
    else if (format & DT_RIGHT) left = rect->right - line_width;
    DrawLine(context, to_device, font, line, left, top, clip,
             context.target.recorder != nullptr ? &drawn.emplace_back() : nullptr);
    top += line_height;
  }
  record();
  return static_cast<int32_t>(std::ceil(height));
}

void* AddFontMemResourceEx(const void* bytes, uint32_t size, void*, uint32_t* font_count) {
  if (font_count != nullptr) *font_count = 0;
  if (!fonts::FaceRegistry::Process().AddMemoryFont(bytes, size, win32::ResourceFaceName(bytes))) return nullptr;
  if (font_count != nullptr) *font_count = 1;
  // Any non-null value: the registration is never removed before process end.
  return const_cast<void*>(bytes);
}

}  // namespace gdi
