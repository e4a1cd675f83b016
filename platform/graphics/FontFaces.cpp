#include "platform/graphics/FontFaces.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/graphics/FontFace.h"
#include "resources/EmbeddedFontFiles.h"

#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

namespace gdi::fonts {
namespace {

constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

// Opening and closing faces goes through the one library object, which
// FreeType does not guard; drawing locks only the face it uses.
struct Library {
  std::mutex mutex;
  FT_Library library = nullptr;
  Library() { FT_Init_FreeType(&library); }
  ~Library() { FT_Done_FreeType(library); }
};

Library& TheLibrary() {
  static Library library;
  return library;
}

// Parsed faces by the size of their bytes, so that the same file registered
// again (or carried by several resources) is parsed once: only a face of that
// size can hold the same bytes, and one whose bytes lie at the same address
// does (a face's bytes never change).
struct ParsedFaces {
  std::mutex mutex;
  std::unordered_multimap<size_t, std::weak_ptr<FontFace>> by_size;
};

ParsedFaces& Parsed() {
  static ParsedFaces* parsed = new ParsedFaces;  // outlives every face, whatever the exit order
  return *parsed;
}

// A file FreeType opens can still be cut short behind its tables; loading the
// last glyph reaches the end of the outline data, so a truncated file fails here.
bool IsUsable(FT_Face face) {
  if (!FT_IS_SCALABLE(face) || face->num_glyphs <= 0 || face->family_name == nullptr || face->units_per_EM == 0)
    return false;
  return FT_Load_Glyph(face, static_cast<FT_UInt>(face->num_glyphs - 1), kLoadFlags) == 0;
}

struct OutlineSink {
  agg::path_storage* path;
  bool is_open = false;
};

int MoveTo(const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  if (sink->is_open) sink->path->close_polygon();
  sink->path->move_to(to->x, to->y);
  sink->is_open = true;
  return 0;
}
int LineTo(const FT_Vector* to, void* user) {
  static_cast<OutlineSink*>(user)->path->line_to(to->x, to->y);
  return 0;
}
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  static_cast<OutlineSink*>(user)->path->curve3(control->x, control->y, to->x, to->y);
  return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  static_cast<OutlineSink*>(user)->path->curve4(c1->x, c1->y, c2->x, c2->y, to->x, to->y);
  return 0;
}

struct InstalledFace {
  const char* name;
  resources::FontFile regular;
  std::optional<resources::FontFile> bold;
  std::optional<FontFace::StandIn> stand_in;
};

// The seven-segment face fills its whole em with a digit and has its cell's
// top at the digits' top. The clock face it stands in for draws a digit
// three quarters of the em tall, its top a fifth of the em under the cell's
// top, with a wider bearing at its right: the clocks' 13-pixel windows and
// the standby radio's readout place their text for those metrics.
constexpr FontFace::StandIn kClockFaceCell{0.75, 0.16, 0.97, 0.03};

// The faces every machine has: the system's own are embedded, so pictures do
// not depend on what is installed.
const InstalledFace kInstalledFaces[] = {
    {"DejaVu Sans", resources::FontFile::kDejaVuSans, resources::FontFile::kDejaVuSansBold, std::nullopt},
    {"DejaVu Sans Mono", resources::FontFile::kDejaVuSansMono, resources::FontFile::kDejaVuSansMonoBold,
     std::nullopt},
    {"Arial", resources::FontFile::kLiberationSans, resources::FontFile::kLiberationSansBold, std::nullopt},
    {"Quartz", resources::FontFile::kSevenSegment, std::nullopt, kClockFaceCell},
};



}  // namespace

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

namespace {

// A name in lower case for a look-up; the family names fit the buffer.
class LowerName {
 public:
  explicit LowerName(std::string_view text) {
    if (text.size() <= sizeof buffer_) {
      for (size_t i = 0; i < text.size(); ++i)
        buffer_[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
      view_ = std::string_view(buffer_, text.size());
    } else {
      long_ = LowerCase(text);
      view_ = long_;
    }
  }
  LowerName(const LowerName&) = delete;
  LowerName& operator=(const LowerName&) = delete;
  std::string_view view() const { return view_; }

 private:
  char buffer_[64];
  std::string long_;
  std::string_view view_;
};

}  // namespace

FontFace::FontFace(std::shared_ptr<const void> owner, std::span<const unsigned char> bytes, FT_Face face)
    : owner_(std::move(owner)), bytes_(bytes), face_(face), family_name_(face->family_name) {
  units_per_em_ = face->units_per_EM;
  ascent_ = face->ascender;
  descent_ = -face->descender;
  average_width_ = units_per_em_ / 2;
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 != nullptr) {
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      ascent_ = os2->usWinAscent;
      descent_ = os2->usWinDescent;
    }
    if (os2->xAvgCharWidth > 0) average_width_ = os2->xAvgCharWidth;
  }
}

FontFace::~FontFace() {
  Library& library = TheLibrary();
  std::lock_guard lock(library.mutex);
  FT_Done_Face(face_);
}

void FontFace::DrawAs(const StandIn& stand_in) {
  std::lock_guard lock(mutex_);
  const double em = face_->units_per_EM / stand_in.scale;
  shift_ = static_cast<FT_Pos>(stand_in.shift * face_->units_per_EM);
  units_per_em_ = em;
  ascent_ = stand_in.ascent * em;
  descent_ = stand_in.descent * em;
  average_width_ = em / 2;
  glyphs_.clear();
  for (std::atomic<const GlyphOutline*>& quick : quick_) quick.store(nullptr, std::memory_order_relaxed);
}

bool FontFace::HasGlyph(char32_t c) const {
  std::lock_guard lock(mutex_);
  return FT_Get_Char_Index(face_, c) != 0;
}

const GlyphOutline* FontFace::Glyph(char32_t c, bool embolden) const {
  std::atomic<const GlyphOutline*>* quick = c < kQuickCharacters ? &quick_[(embolden ? kQuickCharacters : 0) + c] : nullptr;
  if (quick != nullptr)
    if (const GlyphOutline* glyph = quick->load(std::memory_order_acquire)) return glyph;
  std::lock_guard lock(mutex_);
  auto& slot = glyphs_[{c, embolden}];
  if (slot) {
    if (quick != nullptr) quick->store(slot.get(), std::memory_order_release);
    return slot.get();
  }
  const FT_UInt index = FT_Get_Char_Index(face_, c);
  if (index == 0 || FT_Load_Glyph(face_, index, kLoadFlags) != 0) {
    glyphs_.erase({c, embolden});
    return nullptr;
  }
  auto glyph = std::make_unique<GlyphOutline>();
  glyph->advance = static_cast<double>(face_->glyph->advance.x);
  FT_Outline& outline = face_->glyph->outline;
  if (shift_ != 0) FT_Outline_Translate(&outline, -shift_, 0);
  if (embolden) {
    // About the stem growth of a bold cut: a 24th of the em.
    const FT_Pos strength = static_cast<FT_Pos>(units_per_em_ / 24);
    FT_Outline_Embolden(&outline, strength);
    glyph->advance += static_cast<double>(strength);
  }
  static const FT_Outline_Funcs kFuncs = {MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  OutlineSink sink{&glyph->path};
  FT_Outline_Decompose(&outline, &kFuncs, &sink);
  if (sink.is_open) glyph->path.close_polygon();
  for (unsigned i = 0; i < glyph->path.total_vertices(); ++i) {
    double x, y;
    if (!agg::is_vertex(glyph->path.vertex(i, &x, &y))) continue;
    agg::rect_d& box = glyph->bounds;
    if (box.x1 > box.x2) {
      box = {x, y, x, y};
      continue;
    }
    box = {std::min(box.x1, x), std::min(box.y1, y), std::max(box.x2, x), std::max(box.y2, y)};
  }
  slot = std::move(glyph);
  if (quick != nullptr) quick->store(slot.get(), std::memory_order_release);
  return slot.get();
}

namespace {

// is_static: the bytes are the module's own and outlive every face, so they
// are used where they lie; others are copied, as the platform does with
// memory fonts (the caller may free its bytes).
std::shared_ptr<FontFace> ParseFaceBytes(const void* bytes, size_t size, bool is_static) {
  // Font files of a few bytes cannot hold a table directory; above 64 MiB is
  // no font the module carries.
  constexpr size_t kMinBytes = 12;
  constexpr size_t kMaxBytes = size_t{64} << 20;
  if (bytes == nullptr || size < kMinBytes || size > kMaxBytes) return nullptr;
  const auto* data = static_cast<const unsigned char*>(bytes);
  ParsedFaces& parsed = Parsed();
  std::lock_guard parsed_lock(parsed.mutex);
  auto [first, last] = parsed.by_size.equal_range(size);
  for (auto it = first; it != last; ++it) {
    if (auto face = it->second.lock();
        face && (face->bytes().data() == data || std::memcmp(face->bytes().data(), data, size) == 0))
      return face;
  }
  std::shared_ptr<const std::vector<unsigned char>> copy;
  if (!is_static) {
    copy = std::make_shared<const std::vector<unsigned char>>(data, data + size);
    data = copy->data();
  }
  Library& library = TheLibrary();
  std::lock_guard lock(library.mutex);
  if (library.library == nullptr) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library.library, data, static_cast<FT_Long>(size), 0, &face) != 0) return nullptr;
  if (!IsUsable(face)) {
    FT_Done_Face(face);
    return nullptr;
  }
  // The face's destructor takes the library lock itself.
  std::shared_ptr<FontFace> made;
  {
    auto* raw = new FontFace(std::move(copy), std::span<const unsigned char>(data, size), face);
    made = std::shared_ptr<FontFace>(raw);
  }
  parsed.by_size.emplace(size, made);
  return made;
}

}  // namespace

std::shared_ptr<FontFace> ParseFace(const void* bytes, size_t size) { return ParseFaceBytes(bytes, size, false); }

namespace {

std::shared_ptr<FontFace> ParseEmbedded(resources::FontFile file) {
  const resources::FontFileBytes bytes = resources::EmbeddedFontFile(file);
  return ParseFaceBytes(bytes.bytes, bytes.size, true);
}

}  // namespace

FaceRegistry& FaceRegistry::Process() {
  static FaceRegistry* registry = new FaceRegistry;  // lives to process end, as memory fonts do
  return *registry;
}

FaceRegistry::FaceRegistry() { SeedInstalledFaces(); }

void FaceRegistry::SeedInstalledFaces() {
  for (const InstalledFace& installed : kInstalledFaces) {
    std::shared_ptr<FontFace> regular = ParseEmbedded(installed.regular);
    if (!regular) continue;
    if (installed.stand_in) regular->DrawAs(*installed.stand_in);
    std::lock_guard lock(mutex_);
    AddLocked(installed.name, regular);
    AddLocked(regular->family_name(), regular);
    if (installed.bold) {
      if (std::shared_ptr<FontFace> bold = ParseEmbedded(*installed.bold))
        bold_by_family_[LowerCase(regular->family_name())] = bold;
    }
    if (!fallback_ && LowerCase(regular->family_name()) == LowerCase(kFallbackFamily)) fallback_ = regular;
  }
}

void FaceRegistry::AddLocked(const std::string& name, const std::shared_ptr<FontFace>& face) {
  by_name_[LowerCase(name)] = face;
}

bool FaceRegistry::AddMemoryFont(const void* bytes, size_t size, const char* face_name) {
  std::shared_ptr<FontFace> face = ParseFace(bytes, size);
  if (!face) return false;
  std::lock_guard lock(mutex_);
  AddLocked(face->family_name(), face);
  if (face_name != nullptr && *face_name != '\0') AddLocked(face_name, face);
  return true;
}

ResolvedFace FaceRegistry::MakeResolved(const std::string& name, const std::shared_ptr<FontFace>& face) const {
  ResolvedFace resolved{name, face, nullptr, false};
  if (auto bold = bold_by_family_.find(LowerName(face->family_name()).view()); bold != bold_by_family_.end())
    resolved.bold = bold->second;
  return resolved;
}

std::optional<ResolvedFace> FaceRegistry::Find(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto found = by_name_.find(LowerName(name).view());
  if (found == by_name_.end()) return std::nullopt;
  return MakeResolved(std::string(name), found->second);
}

ResolvedFace FaceRegistry::Resolve(std::string_view name) const {
  if (std::optional<ResolvedFace> found = Find(name)) return *found;
  std::lock_guard lock(mutex_);
  ResolvedFace resolved = MakeResolved(kFallbackFamily, fallback_);
  resolved.is_fallback = true;
  return resolved;
}

size_t FaceRegistry::Count() const {
  std::lock_guard lock(mutex_);
  return by_name_.size();
}

void FaceRegistry::Forget(std::string_view name) {
  std::lock_guard lock(mutex_);
  by_name_.erase(LowerCase(name));
}

std::shared_ptr<FontFace> BoldFileFor(const FontFace& face) {
  FaceRegistry& registry = FaceRegistry::Process();
  std::lock_guard lock(registry.mutex_);
  auto found = registry.bold_by_family_.find(LowerName(face.family_name()).view());
  return found != registry.bold_by_family_.end() ? found->second : nullptr;
}

std::shared_ptr<FontFace> FallbackFace() {
  FaceRegistry& registry = FaceRegistry::Process();
  std::lock_guard lock(registry.mutex_);
  return registry.fallback_;
}

}  // namespace gdi::fonts
