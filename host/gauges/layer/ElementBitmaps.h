#pragma once
// The 24-bit pictures of the panel element layer: loading a record's bitmap
// (a panel file, or the placeholder of its resource id), resampling it to
// the size of its host element's image, and redrawing it rotated or
// shifted. Host thread only.
//
// A 24-bit picture holds its rows top first, each pixel as the bytes blue,
// green, red, each row padded to a multiple of 4 bytes; a pixel whose three
// bytes are 0 is black and counts as transparent. Every read of a picture
// here is held to its rows: pixels outside it count as black.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct PanelImageDesc {
  uint8_t bitsPerPixel = 0;  // 24 or 16
  int32_t width = 0;
  int32_t height = 0;
  std::unique_ptr<uint8_t[]> data;  // null until made, or when it could not be
  int32_t size = 0;                 // bytes of pixel rows
};

// Row length of a 24-bit picture of the width.
inline int32_t PanelRowBytes24(int32_t width) { return (width * 3 + 3) & ~3; }

// Pixel memory of the layer: null when it cannot be had. Tests make
// allocations above a byte count fail (0: no limit).
std::unique_ptr<uint8_t[]> AllocatePanelPixels(size_t bytes);
void SetPanelPixelLimit(size_t bytes);
// False when a test's limit refuses the byte count.
bool IsWithinPanelPixelLimit(size_t bytes);

// Where an element cut from a larger picture lies: the cut source's bitmap
// and work (host image) sizes, this bitmap's place in the cut source's
// bitmap, and the element's place in the cut source's work image. All 0
// without a cut source.
struct ElementCut {
  int32_t bitmap_width = 0, bitmap_height = 0;
  int32_t work_width = 0, work_height = 0;
  int32_t cut_x = 0, cut_y = 0;
  int32_t element_x = 0, element_y = 0;
};

// Loads the record's bitmap into origData (from the file at path when it is
// not empty, else the placeholder of the resource id at the target size),
// reports its size, and builds mirrorBuffer at the target size by
// ScaleBitmapRegion. A missing file (logged once per file and run) or a file
// that is not a picture read here (logged with the reason) gives the
// placeholder. When pixel memory cannot be had the failure is logged and the
// descriptor's data stays null.
void NightLight2D(PanelImageDesc& origData, PanelImageDesc& mirrorBuffer, uint16_t resource_id, const std::string& path,
                  int32_t target_width, int32_t target_height, int32_t* bitmap_width, int32_t* bitmap_height,
                  const ElementCut& cut, bool transparent_edges);

// Resamples the source picture into the destination with integer error
// terms. Without a cut (bitmap_step_x 0) the steps are the two pictures'
// sizes; with one, the cut source's bitmap and work sizes, and the cut and
// element positions align the destination with the scaled cut source. The
// last column (two when enlarging across) and, when enlarging downwards, the
// last row stay black; in transparent-edge mode a pixel with a black
// neighbour is black. dst holds PanelRowBytes24(dst_width) x dst_height bytes,
// src PanelRowBytes24(src_width) x src_height.
void ScaleBitmapRegion(uint8_t* dst, const uint8_t* src, int32_t src_width, int32_t src_height, int32_t dst_width,
                       int32_t dst_height, int32_t bitmap_step_x, int32_t bitmap_step_y, int32_t display_step_x,
                       int32_t display_step_y, int32_t cut_x, int32_t cut_y, int32_t element_x, int32_t element_y,
                       bool transparent_edges);

// Redraws the work picture (work size) from the bitmap (bitmap size) rotated
// by angle about the centre (bitmap pixels), interpolating two by two. Scales
// are work size / bitmap size. mask: keep only pixels where the unrotated
// bitmap is not black; keep: interpolate next to black pixels as well.
void RotateElementImage(const uint8_t* origData, uint8_t* mirrorBuffer, int32_t work_width, int32_t work_height,
                        int32_t bitmap_width, int32_t bitmap_height, double scale_x, double scale_y, double centre_x,
                        double centre_y, double angle, bool mask, bool keep);

// The same over a 16-bit background (the rendered image of the picture the
// element lies on, at the offsets): black neighbours take the background's
// colour, so the rotated picture blends into it. Nothing without a background.
void RotateElementImageMasked(const uint8_t* origData, uint8_t* mirrorBuffer, const PanelImageDesc& background,
                              int32_t work_width, int32_t work_height, int32_t bitmap_width, int32_t bitmap_height,
                              double scale_x, double scale_y, double centre_x, double centre_y,
                              int32_t background_offset_x, int32_t background_offset_y, double angle);

// Draws the rectangle of the bitmap moved by the shift (bitmap pixels: a
// positive x moves it left, a positive y down) into the work picture, which
// the caller has cleared.
void ShiftElementImage(const uint8_t* origData, uint8_t* mirrorBuffer, int32_t work_width, int32_t work_height,
                       int32_t bitmap_width, int32_t bitmap_height, double scale_x, double scale_y, double shift_x,
                       double shift_y, int32_t rect_x, int32_t rect_y, int32_t rect_width, int32_t rect_height);
