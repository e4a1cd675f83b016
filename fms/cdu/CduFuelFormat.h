#pragma once
#include <cstddef>
#include <cstdint>

#include "blocks/FMCUnitType.h"

// Weights and fuel on the fuel and performance pages. The record holds
// pounds; the pages show display units (kilograms while the EFIS setting
// selects them), dividing by the pounds per display unit and rounding to the
// nearest whole.

// W(x): the weight in display units, floor(x / unit + 0.5). False for a value
// that is not finite or does not fit a whole number, which the pages show as
// dashes.
bool DisplayWeight(double lbs, double lbs_per_unit, int32_t& out);

// Clamp(x): a weight held to -99999 .. 999999 display units (what a
// six-character field can show), in pounds.
double ClampWeight(double lbs, double lbs_per_unit);

// W(x) right-aligned in `width` characters, or `width` dashes when it is not
// to be shown or has no display value.
void FormatWeight(char* out, size_t size, bool shown, double lbs, double lbs_per_unit, int width);

// A ratio of nautical miles per display unit of fuel held to 0 .. 0.999 and
// shown in thousandths as ".123"; a ratio of 0 or less (or not finite) shows
// ".---".
void FormatSpecificRange(char* out, size_t size, double nm_per_unit);

// Deviation of the static air temperature from the standard atmosphere at the
// pressure altitude (15 degC falling 2 degC per 1000 ft), held to -99 .. 99:
// "ISA+05", "ISA-12"; "ISA --" for a failed air-data computer or a value that
// is not finite.
void FormatIsaDeviation(char* out, size_t size, bool adc_failed, double sat_degc, double pressure_altitude_ft);

// Text whose last character falls in end_column; what would lie left of the
// screen is cut.
void WriteCduTextEndingAt(FMCInterfaceType& screen, const char* text, int end_column, int row, uint8_t colour,
                          uint8_t size);

// The negative style of a fuel value that falls short: yellow, blinking, for
// this one write.
void WriteNegativeStyleEndingAt(FMCInterfaceType& screen, const char* text, int end_column, int row, uint8_t size);

// A six-character weight ending in end_column (large): green, or in the
// negative style when `short_of_fuel`; "------" from end_column - 5 when not
// shown.
void WriteFuelQuantity(FMCInterfaceType& screen, bool shown, double lbs, double lbs_per_unit, int end_column, int row,
                       bool short_of_fuel = false);

// Values in green large characters, from a column or ending in one.
void WriteValue(FMCInterfaceType& screen, const char* text, int column, int row);
void WriteValueEndingAt(FMCInterfaceType& screen, const char* text, int end_column, int row);
// H+M of a duration in seconds, "--+--" when not shown.
void WriteDuration(FMCInterfaceType& screen, bool shown, double seconds, int column, int row);
// "HH:MM" of a time in seconds since 1970, "--:--" when not shown.
void WriteClock(FMCInterfaceType& screen, bool shown, int64_t unix_seconds, int column, int row);
// Whole nautical miles in `width` characters ending at a column, or dashes.
void WriteMiles(FMCInterfaceType& screen, bool shown, double nm, int width, int end_column, int row);
