#pragma once
#include <cstdint>

// The value types of the GDI+ side of the drawing stand-in, with the names
// and numbers the drawing code passes, so that it reads as on the platform.
namespace gdiplus {

enum Status : int32_t {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  NotImplemented = 6,
  WrongState = 8,
  FileNotFound = 10,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
  NotTrueTypeFont = 16,
  GdiplusNotInitialized = 18,
};

// 0xAARRGGBB. Alpha 0 draws nothing.
using ARGB = uint32_t;

struct Point {
  int32_t X = 0;
  int32_t Y = 0;
};

struct PointF {
  float X = 0;
  float Y = 0;
};

enum MatrixOrder : int32_t { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };

// Smoothing: AntiAlias (and HighQuality) draw anti-aliased edges, the others
// aliased ones.
enum SmoothingMode : int32_t {
  SmoothingModeDefault = 0,
  SmoothingModeHighSpeed = 1,
  SmoothingModeHighQuality = 2,
  SmoothingModeNone = 3,
  SmoothingModeAntiAlias = 4,
};

// Kept and recorded only: the raster back end blends one way and puts pixel
// centres on integer device coordinates whatever these say.
using CompositingQuality = int32_t;
using PixelOffsetMode = int32_t;
using TextRenderingHint = int32_t;

enum LineJoin : int32_t { LineJoinMiter = 0, LineJoinBevel = 1, LineJoinRound = 2, LineJoinMiterClipped = 3 };
enum LineCap : int32_t { LineCapFlat = 0, LineCapSquare = 1, LineCapRound = 2, LineCapTriangle = 3 };
enum DashCap : int32_t { DashCapFlat = 0, DashCapRound = 2, DashCapTriangle = 3 };
enum PenAlignment : int32_t { PenAlignmentCenter = 0, PenAlignmentInset = 1 };
enum DashStyle : int32_t { DashStyleSolid = 0, DashStyleDash = 1, DashStyleDot = 2, DashStyleDashDot = 3, DashStyleDashDotDot = 4, DashStyleCustom = 5 };

enum FillMode : int32_t { FillModeAlternate = 0, FillModeWinding = 1 };
enum CombineMode : int32_t { CombineModeReplace = 0 };

struct GdiplusStartupInput {
  uint32_t GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  int32_t SuppressBackgroundThread = 0;
  int32_t SuppressExternalCodecs = 0;
};

}  // namespace gdiplus
