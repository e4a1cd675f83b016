// Writes the stand-in recordings of the sound banks: kvz27-sounds SOUND_FOLDER
#include <cstdio>
#include <string>

#include "tools/SoundBankWriter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SOUND_FOLDER\n", argv[0]);
    return 2;
  }
  std::string error;
  if (!WriteStandInSounds(argv[1], &error)) {
    std::fprintf(stderr, "kvz27-sounds: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
