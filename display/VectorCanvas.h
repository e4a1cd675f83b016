#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// An anti-aliased vector canvas over a caller's 16-bit RGB555 picture (rows
// top first), used by the head-up display and the HGS control panel. World
// units: x right, y down; a world window maps them onto the whole picture.
// It keeps one current path (stroked, dashed or filled), a clip shape that
// each drawing is combined with by clipRule, a clip box, an affine
// transform and up to 32 fonts from the process's face registry.
//
// Every pixel it writes carries bit 15; a cleared picture is all zero. A
// colour other than 0 draws opaque; strokes and text in colour 0 draw
// nothing, while FillPath fills black. A coordinate, length or angle that is
// not finite makes its call draw (or add) nothing; finite coordinates far
// off the picture are held to a range the rasteriser takes.

// What a test sees of each drawing besides the pixels.
struct CanvasRecord {
  enum class Kind { kStroke, kFill, kText };
  Kind kind = Kind::kStroke;
  uint32_t colour = 0;  // 0xRRGGBB as given (FillPath: as filled)
  double dash = 0;      // strokes: dash and gap length, 0 solid
  int32_t clip_rule = 0;
  bool is_clipped = false;  // a clip shape was in force
  // Texts.
  std::string text;
  double start_x = 0;  // pen start after alignment, in device pixels
  double start_y = 0;
  double advance = 0;  // sum of the glyphs' advances, device pixels
  std::string face;    // the registry face that drew it
  double height = 0;   // the height the engine was given
  int32_t glyphs = 0;
  // The device pixels the glyphs' boxes cover inside the clip box, right and
  // bottom outside; all 0 when none (colour 0, or clipped away).
  int ink_left = 0, ink_top = 0, ink_right = 0, ink_bottom = 0;
};

struct CanvasObserver {
  std::vector<CanvasRecord> records;
};

class VectorCanvas {
 public:
  static constexpr int kMaxFonts = 32;
  static constexpr size_t kMaxFaceName = 255;
  // AddLine's x2 that continues the path from its last point.
  static constexpr double kContinueLine = -999999;
  static constexpr int32_t kClipIntersect = 1;
  static constexpr int32_t kClipSubtract = 5;

  // pixels: width x height RGB555 pixels, rows of stride bytes (0 means
  // width x 2), first row at the start. A world size of 0 takes the pixel size.
  VectorCanvas(void* pixels, int32_t width, int32_t height, double world_width = 0, double world_height = 0,
               int32_t stride = 0);
  ~VectorCanvas();
  VectorCanvas(const VectorCanvas&) = delete;
  VectorCanvas& operator=(const VectorCanvas&) = delete;

  // The world rectangle centred on (-offset_x, -offset_y), world width /
  // scale_x by world height / scale_y; scales below 0.00001 (or not finite)
  // are taken as 0.00001.
  void SetWorldWindow(double offset_x, double offset_y, double scale_x, double scale_y);
  // Zeroes every row of the picture, empties the path and resets the
  // transform; the clip shape, clip box, clip rule and the rest stay.
  void Clear();

  // Adds a font record for the face; its index, or -1 when 32 exist or the
  // name has 256 characters or more. The first font becomes current.
  int32_t AddFont(const char* face_name);
  // Text at (x, y) on its baseline in the current font, alignment 0 left,
  // 1 centred, 2 right (ending at x); the number of glyphs drawn.
  int32_t DrawText(double x, double y, const char* text, uint32_t colour, int32_t alignment);

  // How far DrawText's pen moves over the text in the current font and
  // height, in world units along the text's line; 0 when it would draw nothing.
  double TextAdvance(const char* text);

  static uint32_t ScaleColour(uint32_t colour, uint8_t brightness);

  // Un-batched, each empties the path first and draws at once; batched,
  // they only add (colour ignored). AddLine with x2 == kContinueLine adds a
  // line from the path's last point to (x1, y1).
  void AddLine(double x1, double y1, double x2, double y2, uint32_t colour);
  void AddEllipse(double cx, double cy, double rx, double ry, uint32_t colour);
  // points: (x, y) doubles; byte_length / 16 points (a remainder is ignored).
  void AddPolygon(const double* points, int32_t byte_length, uint32_t colour, uint8_t fill);
  // Strokes the path (dashes of length dash and gaps as long, 0 solid), then
  // empties it.
  void RenderPath(uint32_t colour, double dash);
  // Fills the path, every sub-path closed; the path stays.
  void FillPath(uint32_t colour);

  // The clip shape grows until ClearClipPath; it is mapped by the world
  // window only, never by the transform.
  void SetClipPolygon(const double* points, int32_t byte_length);
  void SetClipEllipse(double cx, double cy, double rx, double ry);
  void ClearClipPath();
  // Device pixels outside the mapped box are never written; whether the box
  // meets the picture.
  bool SetClipBox(double x1, double y1, double x2, double y2);
  void ResetClipBox();
  // Rasterises only inside the world box mapped through the world window
  // (the transform does not apply); a box of 0 size gives the whole picture back.
  void ClipRasterizer(double x1, double y1, double x2, double y2);

  void Translate(double dx, double dy);
  void Rotate(double degrees);
  void ResetTransform();
  // x' = sx x + shx y + tx, y' = shy x + sy y + ty.
  void SetTransform(double sx, double shy, double shx, double sy, double tx, double ty);

  // Empties the path; the calls that follow add to it until RenderPath or FillPath.
  void BeginPath();
  bool IsBatching() const { return batching != 0; }

  void AttachObserver(CanvasObserver* observer) { observer_ = observer; }

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

  // Set by callers directly.
  double lineWidth = 1;
  int32_t fontIndex = -1;
  double textHeight = 20;
  int32_t clipRule = kClipSubtract;
  uint8_t hinting = 1;
  uint8_t batching = 0;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  int32_t width_;
  int32_t height_;
  CanvasObserver* observer_ = nullptr;
};
