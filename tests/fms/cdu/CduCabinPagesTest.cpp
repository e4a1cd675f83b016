/*
 * Checks the cabin display and services pages by calling their drawing and key handlers directly,
 * then comparing screen rows and the request fields those handlers write. The fixture plays the
 * scripting system's part: it puts an announcement list into the shared scripting block as handles
 * to tables that the fixture itself owns. The key handlers act on the sub-page left by the last
 * drawing, so a test draws before it presses. One test adds a real scripting system, to follow a
 * posted command until it is taken.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "blocks/CabinSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/ScriptingSystemData.h"
#include "blocks/SoundSystemData.h"
#include "fms/cdu/CduScreen.h"
#include "scripting/CScriptingSystem.h"
#include "scripting/ScriptSignature.h"
#include "tests/fms/cdu/CduTestBed.h"

namespace {

using namespace cdu_key;

struct ListEntry {
  const char* file;  // null: an entry without a name
  // In these tests 1 plays on the cockpit channel, 2 on the cabin channel, and 3 is listed but
  // starts nothing.
  uint8_t destination;
};

// Owns the memory behind the list handles: the block holds handles only, so the vectors and music_
// must stay unchanged from one SetList to the next release.
class CduCabinPagesTest : public CduTestBed {
 protected:
  // This body runs before the members and the base class are destroyed, so the handles are given
  // up while the tables and registry_ still exist.
  ~CduCabinPagesTest() override { ReleaseList(); }
  ScriptingSystemData& Scripting() { return *GetScriptingSystemData(&registry_); }
  soundInputsType& Sound() { return GetSoundSystemData(&registry_)->inputs; }
  CabinSystemData& Cabin() { return *GetCabinSystemData(&registry_); }
  ElectricalSystemData& Electrics() { return *GetElectricalSystemData(&registry_); }

  // The list the scripting system builds for a script, with its tables.
  void SetList(const std::vector<ListEntry>& entries, const char* music = nullptr,
               int32_t key = AnnouncementsScriptKey) {
    // The old handles go first, because refilling the vectors would move the memory they refer to.
    // It also empties the tables, so that index i below is entry i.
    ReleaseList();
    for (const ListEntry& e : entries) {
      names_.emplace_back(e.file ? e.file : "");
      destinations_.push_back(e.destination);
    }
    // Pointers are taken only once names_ is complete: a growing vector moves its strings, and a
    // short string keeps its characters inside itself, so an earlier data() could dangle. A
    // nameless entry still has an empty string in names_, which keeps the indices of the three
    // tables aligned.
    for (size_t i = 0; i < entries.size(); ++i) pointers_.push_back(entries[i].file ? names_[i].data() : nullptr);
    music_ = music ? music : "";
    ScriptingSystemData& d = Scripting();
    d.listKey = key;
    d.listFiles = ScriptListFileHandles::Register(pointers_.data());
    d.listDestinations = ScriptListDestinationHandles::Register(destinations_.data());
    // The text is registered from the member, not from the caller's argument, so it lives as long
    // as the handle. A handle of 0 stands for a list without music.
    d.listMusicFile = music ? ScriptListMusicHandles::Register(music_.data()) : 0;
    d.listCount = static_cast<uint16_t>(entries.size());
  }
  void ReleaseList() {
    ScriptingSystemData& d = Scripting();
    ScriptListFileHandles::Release(d.listFiles);
    ScriptListDestinationHandles::Release(d.listDestinations);
    ScriptListMusicHandles::Release(d.listMusicFile);
    // Zeroing the handles keeps a later call from releasing the same ones again. listKey stays as
    // it was; with a count of 0 the list is simply empty.
    d.listFiles = d.listDestinations = d.listMusicFile = 0;
    d.listCount = 0;
    names_.clear();
    pointers_.clear();
    destinations_.clear();
  }
  void DrawCabin(uint16_t sub_page) {
    Events().sub_page = sub_page;
    system_->DrawCabinDispPage(Unit(), true);
  }
  // The key is set for this one handler call and cleared afterwards, so that no later call sees it
  // as pressed again.
  void PressCabin(uint8_t key) {
    Events().key_edge = key;
    system_->HandleCabinDispKeys(Unit());
    Events().key_edge = 0;
  }
  void DrawServices() {
    Events().sub_page = 1;
    system_->DrawServicesPage(Unit(), true);
  }
  void PressServices(uint8_t key) {
    Events().key_edge = key;
    system_->HandleServicesKeys(Unit());
    Events().key_edge = 0;
  }

  std::vector<std::string> names_;
  std::vector<char*> pointers_;
  std::vector<uint8_t> destinations_;
  std::string music_;
};

// The cases show that the extension is cut by length, not by looking for a dot: "abcd" loses its
// last four characters and becomes empty, while "abc" is too short to cut and stays. Folders end
// at the last slash, so the dot in "a/b.c/x.wav" does no harm.
TEST_F(CduCabinPagesTest, ShortNamesLoseTheirExtensionAndFolders) {
  const struct {
    const char* file;
    const char* shown;
  } rows[] = {
      {"sound/announcement/welcome.wav", "welcome"}, {"boarding.wav", "boarding"},
      {"a/b.c/x.wav", "x"}, {"abcd", ""}, {"abc", "abc"}, {"", ""}, {"sound/.wav", ""},
  };
  for (const auto& r : rows) {
    // The name is shortened in place, so each literal is first copied into a writable buffer.
    char text[64];
    std::snprintf(text, sizeof text, "%s", r.file);
    CduUnderTest::ShortAnnouncementName(text);
    EXPECT_STREQ(text, r.shown) << r.file;
  }
}

// The count is the entries divided by six, rounded up, plus one. Thirteen entries fill three list
// sub-pages, and the prompts make the fourth; an empty list leaves the prompts alone on sub-page
// 1.
TEST_F(CduCabinPagesTest, TheListGivesSixEntriesASubPageAndALastOneForThePrompts) {
  const struct {
    size_t entries;
    uint16_t sub_pages;
  } rows[] = {{0, 1}, {1, 2}, {6, 2}, {7, 3}, {12, 3}, {13, 4}};
  for (const auto& r : rows) {
    SetList(std::vector<ListEntry>(r.entries, ListEntry{"a/b.wav", 2}));
    DrawCabin(1);
    // The unary plus hands the macro a promoted copy instead of a reference to the field, and
    // makes 8-bit values print as numbers rather than characters.
    EXPECT_EQ(+Events().sub_page_count, r.sub_pages) << r.entries;
  }
  EXPECT_EQ(Row(0), "    CABIN DISP 1/4      ");
  // Another script's list, or one whose tables cannot be reached, counts nothing.
  SetList({{"a.wav", 2}}, nullptr, SituationScriptKey);
  DrawCabin(1);
  EXPECT_EQ(+Events().sub_page_count, 1);
  SetList({{"a.wav", 2}});
  // Key, count and handle value stay in the block; only the table behind the handle is gone. The
  // result of 1 therefore comes from the failed lookup, not from an empty list.
  ScriptListFileHandles::Release(Scripting().listFiles);
  DrawCabin(1);
  EXPECT_EQ(+Events().sub_page_count, 1);
}

// Entries 0 to 2 fill the left column downwards and 3 to 5 the right one, names on rows 3, 5 and 7
// with their prompts one row below. A name is cut to 12 characters, half a row: "boardingcomplete"
// becomes "boardingcomp". Entry 4 has no name, so its half of row 5 is blank although its PLAY
// prompt is drawn. The letters q and w are the cells of the left and right prompt arrows.
TEST_F(CduCabinPagesTest, EntriesAreListedByShortNameInTwoColumns) {
  SetList({{"sound/announcement/welcome.wav", 1},
           {"sound/boardingcomplete.wav", 2},
           {"x.wav", 3},
           {"sound/seatbelts.wav", 2},
           {nullptr, 2},
           {"sound/a_very_long_name_here.wav", 1},
           {"sound/seventh.wav", 1}});
  DrawCabin(1);
  EXPECT_EQ(Row(3), "welcome        seatbelts");
  EXPECT_EQ(Row(4), "qPLAY              PLAYw");
  EXPECT_EQ(Row(5), "boardingcomp            ");
  EXPECT_EQ(Row(6), "qPLAY              PLAYw");
  EXPECT_EQ(Row(7), "x           a_very_long_");
  EXPECT_EQ(Row(10), "                 RETURNw");
  // Sub-page 2 starts at entry 6, so the seventh name takes the top left place.
  DrawCabin(2);
  EXPECT_EQ(Row(3), "seventh                 ");
  // The list's own names are whole after the drawings.
  EXPECT_STREQ(pointers_[0], "sound/announcement/welcome.wav");
  EXPECT_STREQ(pointers_[5], "sound/a_very_long_name_here.wav");
}

// Requests are 1 to start and 3 to stop. On the first sub-page L2, L3 and L4 are entries 0, 1 and
// 2, and R2 and R3 are entries 3 and 4.
TEST_F(CduCabinPagesTest, EachEntryPlaysAndStopsOnItsOwnChannel) {
  SetList({{"s/cockpit1.wav", 1}, {"s/cabin1.wav", 2}, {"s/ops.wav", 3}, {"s/cabin2.wav", 2}, {nullptr, 2}});
  DrawCabin(1);
  PressCabin(kL2);
  EXPECT_EQ(+Sound().cockpit_announcement_request_operation, 1);
  EXPECT_STREQ(Sound().cockpit_request_fileName, "s/cockpit1.wav");
  PressCabin(kR2);
  EXPECT_EQ(+Sound().cabin_announcement_request_operation, 1);
  EXPECT_STREQ(Sound().cabin_request_fileName, "s/cabin2.wav");

  // The playing entry is found by name; the cabin channel first.
  Sound().cockpit_announcement_playing = 1;
  // Both channels now claim to play, and their request names are still those of the two presses:
  // entry 0 for the cockpit, entry 3 for the cabin. Entry 3 wins; once the cabin flag drops, entry
  // 0 is found.
  Sound().cabin_announcement_playing = 1;
  DrawCabin(1);
  EXPECT_EQ(system_->cabin_playing_entry, 3);
  EXPECT_EQ(Row(4), "qPLAY            CANCELw");
  Sound().cabin_announcement_playing = 0;
  DrawCabin(1);
  EXPECT_EQ(system_->cabin_playing_entry, 0);
  EXPECT_EQ(Row(4), "qCANCEL            PLAYw");
  PressCabin(kL2);
  EXPECT_EQ(+Sound().cockpit_announcement_request_operation, 3) << "the playing entry stops";
  PressCabin(kL3);
  EXPECT_EQ(+Sound().cabin_announcement_request_operation, 1);
  EXPECT_STREQ(Sound().cabin_request_fileName, "s/cabin1.wav") << "another entry starts on its channel";

  // A cockpit-operations entry and one without a name are listed with no action.
  Sound().cabin_announcement_request_operation = 0;
  Sound().cockpit_announcement_request_operation = 0;
  // L4 is the entry with destination 3 and R3 the nameless one. Both requests were cleared just
  // before, since they still held 3 and 1 from the earlier presses.
  PressCabin(kL4);
  PressCabin(kR3);
  EXPECT_EQ(+Sound().cabin_announcement_request_operation, 0);
  EXPECT_EQ(+Sound().cockpit_announcement_request_operation, 0);
  EXPECT_EQ(+Scripting().requestCommand, 0) << "R2 and R3 of a list sub-page are entries";
}

TEST_F(CduCabinPagesTest, TheLastSubPagePlaysTheMusicAndAsksForTheScripts) {
  // With no entries, sub-page 1 is already the last one, which carries the music and script
  // prompts.
  SetList({}, "music/cabin");
  DrawCabin(1);
  EXPECT_EQ(Row(3), "MUSIC                   ");
  EXPECT_EQ(Row(4), "qPLAY                   ");
  PressCabin(kL2);
  EXPECT_EQ(+Sound().music_request_operation, 1);
  EXPECT_STREQ(Sound().music_request_folder, "music/cabin");
  Sound().music_playing = 1;
  DrawCabin(1);
  EXPECT_EQ(Row(4), "qCANCEL                 ");
  PressCabin(kL2);
  EXPECT_EQ(+Sound().music_request_operation, 3);

  // Without a music text PLAY does nothing and CANCEL still stops.
  SetList({});
  // The field still holds the 3 of the last CANCEL; clearing it lets the next check show that PLAY
  // wrote nothing.
  Sound().music_request_operation = 0;
  Sound().music_playing = 0;
  DrawCabin(1);
  EXPECT_EQ(Row(3), std::string(24, ' '));
  PressCabin(kL2);
  EXPECT_EQ(+Sound().music_request_operation, 0);
  Sound().music_playing = 1;
  // No drawing comes between setting the flag and this press, so the key handler must read
  // music_playing itself rather than rely on what was drawn.
  PressCabin(kL2);
  EXPECT_EQ(+Sound().music_request_operation, 3);

  // No script runs here: the prompts start them.
  std::snprintf(Scripting().requestFile, sizeof Scripting().requestFile, "old.txt");
  PressCabin(kR2);
  EXPECT_EQ(Scripting().requestKey, AnnouncementsScriptKey);
  EXPECT_EQ(+Scripting().requestCommand, 1);
  // The old name must go: the start request carries the script's key and an empty file name.
  EXPECT_EQ(Scripting().requestFile[0], '\0');
  Scripting().requestCommand = 0;  // taken by the scripting system
  PressCabin(kR3);
  EXPECT_EQ(Scripting().requestKey, SituationScriptKey);
  EXPECT_EQ(+Unit().interfce.redraw, 1);
}

TEST_F(CduCabinPagesTest, TheScriptPromptsHideWhileACommandIsPendingAndTheKeysWait) {
  // A scripting system holding both scripts, the announcements one running.
  auto scripting = std::make_unique<CScriptingSystem>(&registry_);
  // Posts a request the way the pages do, through the shared fields, and lets one Update take it.
  // Command 1 starts a script, 2 stops it, and 5 loads it without starting it.
  const auto post = [&](uint8_t command, int32_t key, const char* file) {
    std::snprintf(Scripting().requestFile, sizeof Scripting().requestFile, "%s", file);
    Scripting().requestKey = key;
    Scripting().requestCommand = command;
    scripting->Update();
  };
  // The script jumps back to IDLE forever, so it keeps running until it is told to stop.
  const std::string text = " BEGIN\nIDLE ADD $N $N 1\n GOTO IDLE\n END\n";
  // Each temporary stream is destroyed at the end of its statement, which closes the file before
  // the scripting system opens it.
  for (const char* file : {"cabin-ann.mgs", "cabin-flt.mgs"}) std::ofstream(file) << text << ScriptSignatureLine(text) << "\n";
  post(1, AnnouncementsScriptKey, "cabin-ann.mgs");
  post(5, SituationScriptKey, "cabin-flt.mgs");
  ASSERT_TRUE(IsScriptRunning(&registry_, AnnouncementsScriptKey));
  ASSERT_TRUE(IsScriptLoaded(&registry_, SituationScriptKey));

  SetList({});
  DrawCabin(1);
  EXPECT_EQ(Row(3), "             ANN. SCRIPT");
  EXPECT_EQ(Row(4), "                   STOPw");
  EXPECT_EQ(Row(5), "             FLT. SCRIPT");
  EXPECT_EQ(Row(6), "                   PLAYw");

  PressCabin(kR2);
  EXPECT_EQ(Scripting().requestKey, AnnouncementsScriptKey);
  EXPECT_EQ(+Scripting().requestCommand, 2) << "the running script is stopped";
  // Update has not run since the press, so command 2 is still in the block. Both prompts vanish,
  // though the command concerns one script only, because the two scripts share a single request
  // slot.
  DrawCabin(1);
  EXPECT_EQ(Row(3), "             ANN. SCRIPT");
  EXPECT_EQ(Row(4), std::string(24, ' ')) << "no prompt while the command is pending";
  EXPECT_EQ(Row(6), std::string(24, ' '));
  // A key while a command is pending leaves that command as it was.
  PressCabin(kR3);
  EXPECT_EQ(Scripting().requestKey, AnnouncementsScriptKey);
  EXPECT_EQ(+Scripting().requestCommand, 2);

  scripting->Update();
  EXPECT_FALSE(IsScriptRunning(&registry_, AnnouncementsScriptKey));
  DrawCabin(1);
  EXPECT_EQ(Row(4), "                   PLAYw");
  EXPECT_EQ(Row(6), "                   PLAYw");
  PressCabin(kR3);
  EXPECT_EQ(Scripting().requestKey, SituationScriptKey);
  EXPECT_EQ(+Scripting().requestCommand, 1);
  scripting->Update();
  EXPECT_TRUE(IsScriptRunning(&registry_, SituationScriptKey));
  DrawCabin(1);
  EXPECT_EQ(Row(6), "                   STOPw");
  // The block's handles to the fixture's tables are dropped first, so the scripting system is
  // destroyed with none of them left in the block.
  ReleaseList();
  scripting.reset();
}

// The orders are 3 for straight, 1 for left, 2 for right and 0 for END. L1 toggles the GPU
// request, and its prompt changes between REQUEST and CANCEL.
TEST_F(CduCabinPagesTest, ServicesRequestsTheGpuAndOrdersThePushback) {
  DrawServices();
  EXPECT_EQ(Row(0), "    SERVICES   1/1      ");
  EXPECT_EQ(Row(1), "GPU REQUEST     PUSHBACK");
  EXPECT_EQ(Row(2), "qREQUEST       STRAIGHTw");
  EXPECT_EQ(Row(4), "                   LEFTw");
  EXPECT_EQ(Row(6), "                  RIGHTw");
  EXPECT_EQ(Row(8), "                    END ");
  EXPECT_EQ(+Attr(20, 8), cdu_screen::kWhite | cdu_screen::kSmall) << "END without a pushback under way";

  PressServices(kL1);
  EXPECT_EQ(+Electrics().gpuRequested, 1);
  DrawServices();
  EXPECT_EQ(Row(2).substr(0, 8), "qCANCEL ");
  PressServices(kL1);
  EXPECT_EQ(+Electrics().gpuRequested, 0);

  const struct {
    uint8_t key, order;
  } rows[] = {{kR1, 3}, {kR2, 1}, {kR3, 2}, {kR4, 0}};
  for (const auto& r : rows) {
    // No key writes 9, so even the 0 of END is visible as a change.
    Cabin().fms_pushbackinput = 9;
    Unit().interfce.page_changed = 0;
    PressServices(r.key);
    EXPECT_EQ(+Cabin().fms_pushbackinput, r.order) << +r.key;
    EXPECT_EQ(+Unit().interfce.page_changed, 1);
  }

  // The pushback under way is shown small without its arrow, END with one.
  Cabin().pushbackStatusInput = 1;
  DrawServices();
  EXPECT_EQ(Row(4), "                   LEFT ");
  EXPECT_EQ(Row(8), "                    ENDw");

  // While the host's own pushback runs the orders are not taken.
  Cabin().hostPushbackInput = 2;
  // STRAIGHT would write 3 here, so a field still at 0 after R1 shows that the order was refused.
  Cabin().fms_pushbackinput = 0;
  DrawServices();
  EXPECT_EQ(Row(2), "qREQUEST         SHIFT P");
  EXPECT_EQ(Row(4), std::string(24, ' '));
  PressServices(kR1);
  EXPECT_EQ(+Cabin().fms_pushbackinput, 0);
  PressServices(kL1);
  EXPECT_EQ(+Electrics().gpuRequested, 1) << "the GPU prompt still works";
}

}  // namespace
