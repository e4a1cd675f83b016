#pragma once
// The sun's place in the sky from the general solar position formulas of
// NOAA's Global Monitoring Division (a Fourier series for the equation of
// time and the declination over the fractional year).
#include <cstdint>

// Local date and time, `local_time_difference_s` the seconds local time lies
// behind GMT (positive west of Greenwich), latitude and longitude in radians
// (north and east positive). Gives the zenith angle (0..pi) and the azimuth
// (clockwise from true north, 0..2pi: east in the morning, west in the
// afternoon). False, with both outputs unchanged, for a month outside 1..12.
// Where the azimuth is undefined (at a pole, with the sun at the zenith) it
// keeps its value.
bool SunPosition(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                 int32_t local_time_difference_s, double latitude_rad, double longitude_rad, double& zenith_rad,
                 double& azimuth_rad);

// A zenith angle [rad] as published: whole degrees rounded down to a
// multiple of 5.
double SolarZenithStep_rad(double zenith_rad);
