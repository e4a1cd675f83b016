#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "blocks/CabinSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/ScriptingSystemData.h"
#include "blocks/SoundSystemData.h"
#include "fms/CFMSSystem.h"
#include "fms/cdu/CduEntryEditor.h"
#include "fms/cdu/CduKeys.h"
#include "fms/cdu/CduScreen.h"
#include "scripting/CScriptingSystem.h"

// CABIN DISP and SERVICES: the crew runs the cabin from the CDU. The pages
// only write requests into the sound, scripting, electrical and cabin blocks
// and show what those systems report back.

namespace {

using namespace cdu_screen;

constexpr int kEntriesPerSubPage = 6;
constexpr int kEntriesPerColumn = 3;
constexpr size_t kShownNameChars = 12;
constexpr size_t kExtensionChars = 4;
constexpr uint8_t kDestinationCockpit = 1;
constexpr uint8_t kDestinationCabin = 2;
constexpr uint8_t kOperationPlay = 1;
constexpr uint8_t kOperationStop = 3;
constexpr uint8_t kScriptStart = 1;
constexpr uint8_t kScriptStop = 2;
constexpr uint8_t kPushbackLeft = 1;
constexpr uint8_t kPushbackRight = 2;
constexpr uint8_t kPushbackStraight = 3;


// The title line with the sub-page counter, and the RETURN prompt.
void WriteTitle(FMCInterfaceType& screen, const char* title, const FMCEventStateType& e) {
  char text[8];
  WriteCduText(screen, title, 4, 0, kGreen, kLarge, 0);
  std::snprintf(text, sizeof text, "%1d", e.sub_page % 10);
  WriteCduText(screen, text, 15, 0, kGreen, kLarge, 0);
  WriteCduText(screen, "/", 16, 0, kGreen, kLarge, 0);
  std::snprintf(text, sizeof text, "%1d", e.sub_page_count % 10);
  WriteCduText(screen, text, 17, 0, kGreen, kLarge, 0);
  WriteCduText(screen, "RETURNw", 17, 10, kWhite, kLarge, 0);
}

// The announcement list the scripting system holds for the announcements
// script; empty for any other script's list or when a table cannot be reached.
struct AnnouncementList {
  int count = 0;
  char* const* files = nullptr;
  const uint8_t* destinations = nullptr;
  const char* music = nullptr;

  explicit AnnouncementList(const ScriptingSystemData* d) {
    if (!d || d->listKey != AnnouncementsScriptKey) return;
    files = ScriptListFileHandles::Resolve(d->listFiles);
    destinations = ScriptListDestinationHandles::Resolve(d->listDestinations);
    music = ScriptListMusicHandles::Resolve(d->listMusicFile);
    if (files && destinations) count = d->listCount;
  }
  // The entry's sound file, empty when it has none.
  const char* File(int i) const { return files[i] ? files[i] : ""; }
  bool HasMusic() const { return music && music[0] != '\0'; }
};

// Index of the first entry naming the file, -1 none.
int FindEntry(const AnnouncementList& list, const char* file) {
  for (int i = 0; i < list.count; ++i) {
    if (list.files[i] && std::strcmp(list.files[i], file) == 0) return i;
  }
  return -1;
}

// A request to a sound channel: the name goes in first, bounded and
// terminated, and the operation byte last, so the channel sees the name when
// it sees the operation.
template <size_t N>
void RequestSound(uint8_t& operation, char (&name)[N], const char* file) {
  std::snprintf(name, N, "%s", file);
  std::atomic_ref<uint8_t>(operation).store(kOperationPlay, std::memory_order_release);
}
void StopSound(uint8_t& operation) {
  std::atomic_ref<uint8_t>(operation).store(kOperationStop, std::memory_order_release);
}

// A command the scripting system has not taken yet, from this page or from
// another system.
bool ScriptCommandPending(const ScriptingSystemData& d) {
  return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(d.requestCommand)).load(std::memory_order_acquire) != 0;
}

// A start or stop command for a script, taken by the scripting system. While
// another command is pending the prompts are hidden and the key does nothing:
// writing over that request would lose it (the cabin posts its announcements
// load only once).
void RequestScript(ScriptingSystemData& d, CProp* registry, int32_t key) {
  if (ScriptCommandPending(d)) return;
  d.requestFile[0] = '\0';
  d.requestKey = key;
  const uint8_t command = IsScriptRunning(registry, key) ? kScriptStop : kScriptStart;
  std::atomic_ref<uint8_t>(d.requestCommand).store(command, std::memory_order_release);
}

}  // namespace

void CFMSSystem::ShortAnnouncementName(char* text) {
  const size_t n = std::strlen(text);
  if (n < kExtensionChars) return;
  text[n - kExtensionChars] = '\0';
  if (const char* slash = std::strrchr(text, '/')) std::memmove(text, slash + 1, std::strlen(slash + 1) + 1);
}

void CFMSSystem::DrawCabinDispPage(FMCUnitType& unit, bool) {
  FMCEventStateType& e = unit.eventState;
  const AnnouncementList list(scriptingData);
  e.sub_page_count = static_cast<uint16_t>(list.count == 0 ? 1 : (list.count + 5) / kEntriesPerSubPage + 1);

  // One playing entry for both units: the channels are the aircraft's.
  cabin_playing_entry = -1;
  if (soundData) {
    const soundInputsType& in = soundData->inputs;
    if (in.cabin_announcement_playing) cabin_playing_entry = FindEntry(list, in.cabin_request_fileName);
    if (cabin_playing_entry < 0 && in.cockpit_announcement_playing)
      cabin_playing_entry = FindEntry(list, in.cockpit_request_fileName);
  }

  ClearCduScreen(unit);
  ForgetLineSelectFields(unit.coursors);
  char text[soundInputsType::kFileNameChars];
  WriteTitle(unit.interfce, "CABIN DISP", e);

  const int first = (static_cast<int>(e.sub_page) - 1) * kEntriesPerSubPage;
  for (int i = std::max(first, 0); i < first + kEntriesPerSubPage && i < list.count; ++i) {
    const uint8_t row = static_cast<uint8_t>((i % kEntriesPerColumn) * 2 + 3);
    // The list's own names stay whole: the playing entry is found and the
    // requests are made by them.
    std::snprintf(text, sizeof text, "%s", list.File(i));
    ShortAnnouncementName(text);
    text[std::min(std::strlen(text), kShownNameChars)] = '\0';
    const bool playing = i == cabin_playing_entry;
    if (i % kEntriesPerSubPage < kEntriesPerColumn) {
      WriteCduText(unit, text, 0, row, kGreen, kSmall);
      WriteCduText(unit, playing ? "qCANCEL" : "qPLAY", 0, static_cast<uint8_t>(row + 1), kWhite, kLarge);
    } else {
      WriteCduTextAt(unit, text, 24 - static_cast<int>(std::strlen(text)), row, kGreen, kSmall);
      WriteCduText(unit, playing ? "CANCELw" : "PLAYw", playing ? 17 : 19, static_cast<uint8_t>(row + 1), kWhite,
                   kLarge);
    }
  }

  if (e.sub_page != e.sub_page_count) return;
  if (list.HasMusic()) {
    WriteCduText(unit, "MUSIC", 0, 3, kGreen, kSmall);
    const bool music_playing = soundData && soundData->inputs.music_playing;
    WriteCduText(unit, music_playing ? "qCANCEL" : "qPLAY", 0, 4, kWhite, kLarge);
  }
  // A command the scripting system has not taken yet hides the prompts.
  const bool command_pending = scriptingData && ScriptCommandPending(*scriptingData);
  const auto script_prompt = [&](int32_t key, const char* label, uint8_t row) {
    if (!IsScriptLoaded(registry_, key)) return;
    WriteCduText(unit, label, 13, row, kGreen, kSmall);
    if (!command_pending)
      WriteCduText(unit, IsScriptRunning(registry_, key) ? "STOPw" : "PLAYw", 19, static_cast<uint8_t>(row + 1),
                   kWhite, kLarge);
  };
  script_prompt(AnnouncementsScriptKey, "ANN. SCRIPT", 3);
  script_prompt(SituationScriptKey, "FLT. SCRIPT", 5);
}

void CFMSSystem::HandleCabinDispKeys(FMCUnitType& unit) {
  FMCEventStateType& e = unit.eventState;
  const uint8_t key = e.key_edge;
  if (key == cdu_key::kR5) {
    PopPage(unit);
    return;
  }
  if (key == 0) return;
  const AnnouncementList list(scriptingData);

  if (e.sub_page < e.sub_page_count && soundData) {
    int slot = -1;
    if (key >= cdu_key::kL2 && key <= cdu_key::kL4) slot = key - cdu_key::kL2;
    if (key >= cdu_key::kR2 && key <= cdu_key::kR4) slot = key - cdu_key::kR2 + kEntriesPerColumn;
    const int entry = (static_cast<int>(e.sub_page) - 1) * kEntriesPerSubPage + slot;
    // An entry without a file name has no action.
    if (slot >= 0 && entry >= 0 && entry < list.count && list.files[entry]) {
      soundInputsType& in = soundData->inputs;
      const uint8_t destination = list.destinations[entry];
      if (destination == kDestinationCockpit) {
        if (entry == cabin_playing_entry) StopSound(in.cockpit_announcement_request_operation);
        else RequestSound(in.cockpit_announcement_request_operation, in.cockpit_request_fileName, list.files[entry]);
      } else if (destination == kDestinationCabin) {
        if (entry == cabin_playing_entry) StopSound(in.cabin_announcement_request_operation);
        else RequestSound(in.cabin_announcement_request_operation, in.cabin_request_fileName, list.files[entry]);
      }
    }
  } else if (e.sub_page == e.sub_page_count) {
    if (key == cdu_key::kL2 && soundData) {
      soundInputsType& in = soundData->inputs;
      if (in.music_playing) StopSound(in.music_request_operation);
      else if (list.HasMusic()) RequestSound(in.music_request_operation, in.music_request_folder, list.music);
    } else if (key == cdu_key::kR2 && scriptingData) {
      RequestScript(*scriptingData, registry_, AnnouncementsScriptKey);
    } else if (key == cdu_key::kR3 && scriptingData) {
      RequestScript(*scriptingData, registry_, SituationScriptKey);
    }
  }
  unit.interfce.redraw = 1;
}

void CFMSSystem::DrawServicesPage(FMCUnitType& unit, bool) {
  FMCEventStateType& e = unit.eventState;
  e.sub_page_count = 1;
  ClearCduScreen(unit);
  ForgetLineSelectFields(unit.coursors);
  char text[16];
  WriteTitle(unit.interfce, "SERVICES", e);

  WriteCduText(unit, "GPU REQUEST", 0, 1, kGreen, kSmall);
  const bool gpu = electricalData && electricalData->gpuRequested;
  WriteCduText(unit, gpu ? "qCANCEL" : "qREQUEST", 0, 2, kWhite, kLarge);
  WriteCduText(unit, "PUSHBACK", 16, 1, kGreen, kSmall);
  if (!cabinData) return;
  // The host's own pushback overrides the CDU's orders while it runs.
  if (cabinData->hostPushbackInput) {
    WriteCduText(unit, "SHIFT P", 17, 2, kWhite, kLarge);
    return;
  }
  // The pushback under way is shown without its arrow, in small letters.
  const uint8_t status = cabinData->pushbackStatusInput;
  const auto choice = [&](const char* label, uint8_t column, uint8_t row, bool under_way) {
    std::snprintf(text, sizeof text, under_way ? "%s" : "%sw", label);
    WriteCduText(unit, text, column, row, kWhite, under_way ? kSmall : kLarge);
  };
  choice("STRAIGHT", 15, 2, status == kPushbackStraight);
  choice("LEFT", 19, 4, status == kPushbackLeft);
  choice("RIGHT", 18, 6, status == kPushbackRight);
  choice("END", 20, 8, status == 0);
}

void CFMSSystem::HandleServicesKeys(FMCUnitType& unit) {
  const uint8_t key = unit.eventState.key_edge;
  if (key == cdu_key::kR5) {
    PopPage(unit);
    return;
  }
  if (key == 0) return;
  if (key == cdu_key::kL1 && electricalData) electricalData->gpuRequested = electricalData->gpuRequested ? 0 : 1;
  if (cabinData && cabinData->hostPushbackInput == 0) {
    switch (key) {
      case cdu_key::kR1: cabinData->fms_pushbackinput = kPushbackStraight; break;
      case cdu_key::kR2: cabinData->fms_pushbackinput = kPushbackLeft; break;
      case cdu_key::kR3: cabinData->fms_pushbackinput = kPushbackRight; break;
      case cdu_key::kR4: cabinData->fms_pushbackinput = 0; break;
      default: break;
    }
  }
  MarkPageChanged(unit);
}
