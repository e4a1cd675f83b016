#pragma once
// Folders of the source tree. Their absolute paths are compiled into one
// object only, so the compile lines of every other test and benchmark are the
// same in any clone and the compiler cache serves them there too.
const char* SourceDir();
const char* TestFixturesDir();
