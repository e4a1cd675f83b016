#pragma once

// Magnetic variation of the world magnetic model at a position, height and
// date. The model's routine keeps hidden state between calls and is called
// from more than one worker thread, so every caller goes through this one
// guarded entry.
//
// latitude and longitude in radians (north and east positive), height in
// kilometres, the date as a two-digit year (years from 2000), month 1..12 and
// day 1..31. Gives radians, east positive.
double MagneticVariationAt(double latitude_rad, double longitude_rad, double height_km, int year2, int month,
                           int day);
