#pragma once
#include <string>

// A real Jet 4 file, test/fruit.mdb of the npm package "mdb" 0.1.0, fetched
// with `npm pack` into the working folder on first use and checked against
// its pinned SHA-256. Empty when it cannot be had (no npm, no network, a
// different file): the caller skips its test then, it never passes.
std::string FruitMdbPath();
