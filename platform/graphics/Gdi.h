#pragma once
// Everything the drawing stand-in offers, for code that draws.
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/CallRecorder.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/Fill.h"
#include "platform/graphics/GdiObjects.h"
#include "platform/graphics/GdiTypes.h"
#include "platform/graphics/Mapping.h"
#include "platform/graphics/Region.h"
#include "platform/graphics/Rgb555.h"
#include "platform/graphics/StretchBlit.h"
