#include "tests/support/SourcePaths.h"

const char* SourceDir() { return KVZ_SOURCE_DIR; }
const char* TestFixturesDir() { return KVZ_SOURCE_DIR "/tests/fixtures"; }
