/*
 * Checks the electrical block as a whole: its byte layout, its registration, its two descriptor
 * tables and its behaviour when descriptor handles run out. The expected tables are long, so a
 * Catalogue builds them from runs of similar rows; it numbers the rows in order and works out
 * element offsets from member names. Two transcription functions fill a Catalogue, and the tests
 * compare its rows with the main and breaker tables of a real block. Because ids are handed out in
 * sequence, the order of the runs is itself part of what is checked.
 */
#include "blocks/ElectricalSystemData.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "framework/CProp.h"
#include "framework/ErrorLog.h"
#include "tests/support/BlockTestSupport.h"
#include "tests/support/IcpTableCheck.h"
#include "tests/support/LogCapture.h"

namespace {

// These texts must match the logged messages exactly, since the shortage test compares whole log
// lines built from them.
constexpr const char* kMainFailure = "ElectricalSystem: Could not allocate enough memory for main ICP";
constexpr const char* kCbFailure = "ElectricalSystem: Could not allocate enough memory for cb ICP";

// Element positions in the network table and field offsets inside a 96-byte
// element record, as the block's layout gives them.
constexpr int kOutOffset = 109;
// An element's field is found at 109 + 96 x index + field offset. The index and field lookups
// below supply the two missing parts.
constexpr int kElementBytes = 96;

// Turns a member path without its \"out.\" prefix into an element index. A name without a dot is a
// single element; with a dot, the part before it picks the phase. \"acB.K3a\" gives 63 + 9 = 72.
// The lookups use at(), so a misspelt or unlisted member throws instead of quietly giving index 0.
int ElementIndex(const std::string& member) {
  static const std::map<std::string, int> kDc = {
      {"stbyBattery", 0},       {"auxBattery", 1},        {"mainBattery", 2},       {"dcGen1", 3},
      {"dcGen2", 4},            {"APU", 5},               {"DCextPower", 6},        {"LeftBatteryBus", 7},
      {"RightBatteryBus", 8},   {"SbyBatteryBus", 9},     {"AuxBatteryBus", 10},    {"MainBatteryBus", 11},
      {"LeftEssentialBus", 12}, {"RightEssentialBus", 13}, {"LeftMainBus", 14},     {"RightMainBus", 15},
      {"LeftSecondaryBus", 16}, {"RightSecondaryBus", 17}, {"LeftTRU", 18},         {"RightTRU", 19},
      {"S3", 20},               {"S4", 21},               {"K1", 22},               {"K2", 23},
      {"K3", 24},               {"K4", 25},               {"K5", 26},               {"K6", 27},
      {"K7", 28},               {"K8", 29},               {"K9", 30},               {"K21", 31},
      {"K22", 32},              {"K23", 33},              {"K24", 34},              {"K25", 35},
      {"K26", 36},              {"K_EssentXfeed", 37},    {"CR2", 38},              {"F2", 48}};
  // Positions within one phase group, the same for all three phases.
  static const std::map<std::string, int> kPhase = {
      {"acGen1", 0}, {"acGen2", 1}, {"ACExtPower", 2}, {"LeftACBus", 3}, {"RightACBus", 4},
      {"LeftGalleyBus", 5}, {"RightGalleyBus", 6}, {"K1a", 7}, {"K2a", 8}, {"K3a", 9},
      {"K4a", 10}, {"K5a", 11}, {"K6a", 12}, {"K7a", 13}};
  // The first group follows the 49 single elements, and each group is 14 records long.
  static const std::map<std::string, int> kPhaseBase = {{"acA", 49}, {"acB", 63}, {"acC", 77}};
  const size_t dot = member.find('.');
  if (dot == std::string::npos) return kDc.at(member);
  return kPhaseBase.at(member.substr(0, dot)) + kPhase.at(member.substr(dot + 1));
}

// Holds just the fields that the catalogue names. Another field, such as Kind, would throw until
// its offset is added here.
int FieldOffset(const std::string& field) {
  static const std::map<std::string, int> kFields = {{"State", 20},       {"SourceVoltage", 24},
                                                     {"Temperature", 66}, {"Voltage", 74},
                                                     {"Load", 82},        {"extFailure", 94}};
  return kFields.at(field);
}

// "out.acB.K3a" and ".State" -> block offset of that field.
int32_t ElementFieldOffset(const std::string& path, const std::string& suffix) {
  const std::string kOut = "out.";
  // EXPECT is used because gtest's ASSERT macros return without a value and so do not compile in a
  // function that returns one.
  EXPECT_EQ(path.compare(0, kOut.size(), kOut), 0) << path;
  // Dropping the first character of the suffix removes its dot. For \"out.acB.K3a\" and \".State\"
  // the result is 109 + 96 x 72 + 20 = 7041.
  return kOutOffset + kElementBytes * ElementIndex(path.substr(kOut.size())) + FieldOffset(suffix.substr(1));
}

// Builds the expected table run by run as the catalogue writes it: a prefix, a
// list of members, a suffix, one type, and per-entry phases and offsets.
class Catalogue {
 public:
  explicit Catalogue(uint16_t id_base) : next_id_(id_base) {}

  // offsets empty: the members are elements and the suffix names a field in
  // each record. phases empty: every entry carries flag_bits alone.
  void Run(const std::string& prefix, const std::vector<std::string>& members, const std::string& suffix,
           const char* type, uint16_t size, uint8_t rate, uint16_t flag_bits, const std::vector<int>& phases,
           const std::vector<int32_t>& offsets, uint16_t alt_size = 0) {
    // Either list may be empty, but otherwise it must have one entry per member. A failure here
    // only leaves Run, and the caller carries on without these rows. The tests then stop at their
    // checks of the row count.
    ASSERT_TRUE(phases.empty() || phases.size() == members.size()) << prefix << members.front();
    ASSERT_TRUE(offsets.empty() || offsets.size() == members.size()) << prefix << members.front();
    for (size_t i = 0; i < members.size(); ++i) {
      // The stored name includes the \"electricsData_->\" prefix, so the runs leave it out.
      names_.push_back("electricsData_->" + prefix + members[i] + suffix);
      // Offsets that are given are used as they stand. Without them the member must be an element
      // under \"out.\", and its place is worked out from the path and the suffix.
      const int32_t offset = offsets.empty() ? ElementFieldOffset(prefix + members[i], suffix) : offsets[i];
      // The phase is merged into the flag bits: 0x1000 with phase 2 gives 0x1002.
      const uint16_t flags = static_cast<uint16_t>(flag_bits | (phases.empty() ? 0 : phases[i]));
      // The id is taken and advanced here, so ids follow the order of the Run calls without gaps.
      // The row keeps a bare pointer into names_, so rows are valid only while this Catalogue
      // lives, and a copied Catalogue would still point at the names of the first.
      rows_.push_back({next_id_++, names_.back().c_str(), type, size, rate, flags, alt_size, offset});
    }
  }

  const std::vector<ExpectedIcp>& rows() const { return rows_; }
  // The id the next row would get, which is one past the last id in use.
  uint16_t next_id() const { return next_id_; }

 private:
  uint16_t next_id_;
  // A deque does not move its elements when it grows at the end. In a vector, growth could move
  // the strings and leave the pointers in rows_ dangling.
  std::deque<std::string> names_;  // stable storage for the row names
  std::vector<ExpectedIcp> rows_;
};

// Lists count offsets from first in steps of stride: Consecutive(47, 8, 2) gives 47, 49 and so on
// up to 61.
std::vector<int32_t> Consecutive(int32_t first, int count, int32_t stride = 1) {
  std::vector<int32_t> offsets;
  for (int i = 0; i < count; ++i) offsets.push_back(first + i * stride);
  return offsets;
}

// Numbers the entries of a run 0 to 3 over and over, beginning at start: Cycle(7, 2) gives 2, 3,
// 0, 1, 2, 3, 0.
std::vector<int> Cycle(int count, int start = 0) {
  std::vector<int> phases;
  for (int i = 0; i < count; ++i) phases.push_back((start + i) % 4);
  return phases;
}

// Sixteen elements in catalogue order, which differs from record order: stbyBattery comes sixth
// here but is element 0. Sorting the list would change the ids of the rows made from it.
const std::vector<std::string> kDcExtFailureElements = {
    "dcGen1",           "dcGen2",           "APU",         "DCextPower",   "LeftBatteryBus",   "stbyBattery",
    "auxBattery",       "mainBattery",      "LeftEssentialBus", "RightEssentialBus", "LeftMainBus",
    "RightMainBus",     "LeftSecondaryBus", "RightSecondaryBus", "LeftTRU",     "RightTRU"};

// Returns the 16 elements above followed by seven for each phase, 37 in all. The voltage, load and
// temperature runs share this list, so a change here shifts the ids in all three.
std::vector<std::string> MeasuredElements() {
  std::vector<std::string> elements = kDcExtFailureElements;
  for (const char* phase : {"acA.", "acB.", "acC."})
    for (const char* member : {"acGen1", "acGen2", "ACExtPower", "LeftACBus", "RightACBus", "LeftGalleyBus",
                               "RightGalleyBus"})
      elements.push_back(std::string(phase) + member);
  return elements;
}

// Adds the 246 rows of the main table, in id order. A run ends where type, size, rate, flag bits
// or the pattern of offsets changes, so neighbouring calls may look alike and still not be
// mergeable.
void TranscribeMainList(Catalogue& c) {
  const char* kByte = "unsigned char";
  const char* kWord = "unsigned short";
  c.Run("control.", {"stbyBat", "auxBat", "mainBat", "batMaster", "dcGen1", "dcGen2", "mainBusTie"}, "", kByte, 1,
        64, 0x8, {0, 1, 2, 3, 0, 1, 2}, Consecutive(35, 7));
  // With no phases given, the flags are used exactly as written. Here 0xb already contains phase 3
  // on top of the 0x8 of its neighbours.
  c.Run("control.", {"busFaultReset"}, "", kByte, 1, 16, 0xb, {}, {42});
  c.Run("control.", {"dcExtPower", "acExtPower", "acGen1", "acGen2"}, "", kByte, 1, 64, 0x8, {0, 1, 2, 3},
        Consecutive(43, 4));
  // These are two-byte values, so the offsets advance by 2 from 47 to 61.
  c.Run("control.",
        {"instlight_ovhd", "instlight_glareshield", "instlight_center_fwd", "instlight_center_aft",
         "instlight_cptside", "instlight_foside", "instlight_leftmap", "instlight_rightmap"},
        "", kWord, 2, 64, 0x8, {0, 0, 0, 0, 0, 1, 1, 1}, Consecutive(47, 8, 2));
  c.Run("control.",
        {"stormlight_sw", "domelight_sw", "lightstest_sw", "lightsbrightness_sw", "emerg_lights_sw",
         "winginsp_light_sw", "acol_light_sw", "posn_light_sw", "logo_light_sw", "approach_light_sw",
         "flare_light_sw", "taxi_light_sw"},
        "", kByte, 1, 64, 0x8, {1, 1, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3}, Consecutive(93, 12));
  // The offsets are written out because they have gaps. Bytes 12199, 12200, 12203 and 12204 belong
  // to lights listed in later runs, and 12194 to 12196 have no row of their own in this table.
  c.Run("lights.",
        {"OH_light", "GLARESHIELD_light", "CENTER_FWD_light", "CENTER_AFT_light", "CPTSIDE_light", "FOSIDE_light",
         "LEFTMAP_light", "RIGHTMAP_light", "STORM_light", "DOME_light", "WINGINSP_light", "ACOL_light_white",
         "ACOL_light_red", "POSN_light", "LOGO_light", "APPROACH_light", "FLARE_light", "TAXI_light"},
        "", kByte, 1, 8, 0x10, {},
        {12186, 12187, 12188, 12189, 12190, 12191, 12192, 12193, 12197, 12198, 12201, 12202, 12205, 12206, 12207,
         12208, 12209, 12210});
  c.Run("lights.", {"seat_belt_sound_trigger"}, "", kByte, 1, 8, 0x0, {}, {12211});
  c.Run("lights.", {"ACOL_light_lower_white", "ACOL_light_upper_white"}, "", kByte, 1, 2, 0x0, {}, {12203, 12204});
  // The sensors record is listed twice, here with phase 0 and further down with phase 1, at the
  // same offset and rate. Both rows are expected and each takes its own id.
  c.Run("", {"sensors"}, "", "struct electricsTypeSensors", 50, 4, 0x0, {}, {12219});
  // The empty offset list makes Run compute the places. For dcGen1, element 3, that is 109 + 288 +
  // 94 = 491.
  c.Run("out.", kDcExtFailureElements, ".extFailure", kWord, 2, 32, 0x1000, Cycle(16, 2), {});
  c.Run("control.", {"APU_PWR_SW"}, "", kByte, 1, 64, 0x8, {}, {105});
  c.Run("control.", {"APU_STARTER_SW"}, "", kByte, 1, 1, 0x88, {}, {106});
  c.Run("control.", {"APU_GEN_SW", "APU_BLAIR_SW"}, "", kByte, 1, 64, 0x8, {}, {107, 108});
  c.Run("lights.", {"APU_Run_lt"}, "", kByte, 1, 8, 0x11, {}, {12212});
  c.Run("lights.", {"APU_Fail_lt"}, "", kByte, 1, 32, 0x12, {}, {12213});
  c.Run("lights.", {"APU_Starter_lt", "APU_GenOn_lt"}, "", kByte, 1, 8, 0x10, {3, 0}, {12214, 12215});
  c.Run("lights.", {"APU_GenWarn_lt"}, "", kByte, 1, 32, 0x11, {}, {12216});
  c.Run("lights.", {"APU_BleedOpen_lt"}, "", kByte, 1, 8, 0x12, {}, {12217});
  c.Run("lights.", {"APU_Oht_lt"}, "", kByte, 1, 32, 0x13, {}, {12218});
  c.Run("APU.", {"fuelValveOnLight", "fuelValveOffLight"}, "", kByte, 1, 32, 0x13, {}, {32, 33});
  c.Run("control.", {"instlight_cb_cpt", "instlight_cb_fo"}, "", kByte, 1, 64, 0x8, {0, 1}, {69, 70});
  c.Run("lights.", {"CB_CPT_light", "CB_FO_light"}, "", kByte, 1, 8, 0x10, {2, 3}, {12199, 12200});
  // The voltage run follows the 0..3 cycle except acA.ACExtPower (0x1069), phase 1.
  std::vector<int> voltage_phases = Cycle(37);
  // Position 18 is acA.ACExtPower, after 16 single elements and two of phase A. The cycle would
  // give it 18 % 4 = 2. The run starts at id 0x1057, and 0x1057 + 18 = 0x1069.
  voltage_phases[18] = 1;
  c.Run("out.", MeasuredElements(), ".Voltage", "double", 8, 8, 0x0, voltage_phases, {});
  c.Run("", {"sensors"}, "", "struct electricsTypeSensors", 50, 4, 0x1, {}, {12219});
  // The two external power sources also expose their source voltage. They need separate runs
  // because rate and phase differ.
  c.Run("out.", {"DCextPower"}, ".SourceVoltage", "double", 8, 16, 0x0, {}, {});
  c.Run("out.", {"acA.ACExtPower"}, ".SourceVoltage", "double", 8, 8, 0x2, {}, {});
  c.Run("out.", MeasuredElements(), ".Load", "double", 8, 8, 0x0, Cycle(37), {});
  c.Run("out.", MeasuredElements(), ".Temperature", "double", 8, 16, 0x0, Cycle(37), {});
  // K23, K_EssentXfeed and the CR elements are not in this run, so the cycle goes straight from
  // K22 to K24.
  c.Run("out.",
        {"S3", "S4", "K1", "K2", "K3", "K4", "K5", "K6", "K7", "K8", "K9", "K21", "K22", "K24", "K25", "K26", "F2"},
        ".State", "int", 4, 8, 0x0, Cycle(17), {});
  c.Run("out.", {"dcgen_starter_operating"}, "", "unsigned char [2]", 2, 8, 0x0, {}, {8845});
  // Six contactors for each of three phases make 18 rows. K7a is left out, although its record
  // exists in each phase.
  std::vector<std::string> ac_contactors;
  for (const char* phase : {"acA.", "acB.", "acC."})
    for (const char* k : {"K1a", "K2a", "K3a", "K4a", "K5a", "K6a"}) ac_contactors.push_back(std::string(phase) + k);
  c.Run("out.", ac_contactors, ".State", "int", 4, 8, 0x0, Cycle(18), {});
  // Phase A alone has external failure rows in this table; there are none for acB and acC.
  c.Run("out.acA.", {"acGen1", "acGen2", "ACExtPower", "LeftACBus", "RightACBus", "LeftGalleyBus", "RightGalleyBus"},
        ".extFailure", kWord, 2, 8, 0x1000, Cycle(7, 2), {});
  c.Run("out.", {"advcau_bright", "adv_test"}, "", kByte, 1, 8, 0x0, {}, {8847, 8848});
}

// Returns the expected alternate offset of every row alongside the rows.
void TranscribeBreakerList(Catalogue& c, std::vector<int32_t>& alt_offsets) {
  // Appends the same alternate offset count times. The value -1 stands for a row without one.
  auto alt = [&](int count, int32_t offset) { alt_offsets.insert(alt_offsets.end(), count, offset); };
  c.Run("CBs.", {"Initialised"}, "", "unsigned char", 1, 64, 0x0, {}, {8989});
  alt(1, -1);
  // A grid is listed row by row, and all its rows share one signature as their alternate.
  // row_bytes is both the size of a row and the step to the next one: 18 breakers of 4 bytes make
  // 72.
  struct Grid {
    const char* name;
    int rows;
    const char* type;
    uint16_t row_bytes;
    int32_t first;
    int32_t signature;
  };
  // The grids lie back to back, which gives a check on the numbers: 8990 + 11 x 72 = 9782, where
  // RightDC starts, and 10574 + 12 x 64 = 11342, where ACVAR_a starts.
  for (const Grid& g : {Grid{"LeftDC", 11, "struct electricsCBType [18]", 72, 8990, 12026},
                        Grid{"RightDC", 11, "struct electricsCBType [18]", 72, 9782, 12030},
                        Grid{"Avionics", 12, "struct electricsCBType [16]", 64, 10574, 12034}}) {
    std::vector<std::string> rows;
    for (int r = 0; r < g.rows; ++r) rows.push_back(std::string(g.name) + "[" + std::to_string(r) + "]");
    // The last argument is the alternate size of 4 bytes, that of an int32_t signature.
    c.Run("CBs.", rows, "", g.type, g.row_bytes, 64, 0x0, {}, Consecutive(g.first, g.rows, g.row_bytes), 4);
    alt(g.rows, g.signature);
  }
  // Unlike the DC and avionics grids, each ACVAR grid is a single row of the table: 8 x 7 breakers
  // of 4 bytes make 224.
  c.Run("CBs.", {"ACVAR_a", "ACVAR_b", "ACVAR_c"}, "", "struct electricsCBType [8][7]", 224, 64, 0x2, {},
        {11342, 11566, 11790}, 4);
  c.Run("CBs.", {"RCCB_a", "RCCB_b", "RCCB_c"}, "", "struct electricsCBType", 4, 64, 0x2, {}, {12014, 12018, 12022},
        4);
  // Covers both runs above, three ACVAR grids and three RCCB breakers, which share one signature
  // at 12038.
  alt(6, 12038);
  // The first sum stands apart because the eight bytes at 12050 are skipped; RightBatteryBus_g has
  // no row here. The remaining fifteen follow from 12058 to 12170.
  std::vector<int32_t> sums = {12042};
  for (int32_t offset : Consecutive(12058, 15, 8)) sums.push_back(offset);
  c.Run("CBs.",
        {"LeftBatteryBus_g", "SbyBatteryBus_g", "AuxBatteryBus_g", "MainBatteryBus_g", "LeftEssentialBus_g",
         "RightEssentialBus_g", "LeftMainBus_g", "RightMainBus_g", "LeftSecondaryBus_g", "RightSecondaryBus_g",
         "Left_ACBus_A_g", "Left_ACBus_B_g", "Left_ACBus_C_g", "Right_ACBus_A_g", "Right_ACBus_B_g",
         "Right_ACBus_C_g"},
        "", "double", 8, 64, 0x0, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3}, sums);
  c.Run("logic.", {"LACGen_ext_failure", "RACGen_ext_failure", "LACBus_ext_failure", "RACBus_ext_failure"}, "",
        "unsigned short", 2, 64, 0x1000, {0, 1, 2, 3}, Consecutive(8980, 4, 2));
  c.Run("logic.", {"ext_requestCBReset"}, "", "unsigned char", 1, 64, 0x1000, {}, {8988});
  // From here the block's parts are listed whole, one row each. They adjoin, so each offset is the
  // previous offset plus the previous size: 0 + 35 = 35, then 35 + 74 = 109, then 109 + 8753 =
  // 8862.
  c.Run("", {"APU"}, "", "struct electricTypeAPU", 35, 64, 0x100, {}, {0});
  c.Run("", {"control"}, "", "struct electricTypeControls", 74, 64, 0x101, {}, {35});
  c.Run("", {"out"}, "", "struct electricTypeOutputs", 8753, 64, 0x102, {}, {109});
  c.Run("", {"logic"}, "", "struct electricsLogicStatesType", 127, 64, 0x103, {}, {8862});
  c.Run("", {"CBs"}, "", "struct electricsCBsType", 3197, 64, 0x100, {}, {8989});
  c.Run("", {"lights"}, "", "struct electricTypeLights", 33, 64, 0x101, {}, {12186});
  c.Run("", {"sensors"}, "", "struct electricsTypeSensors", 50, 64, 0x102, {}, {12219});
  c.Run("", {"gpuRequested"}, "", "unsigned char", 1, 64, 0x803, {}, {12269});
  // This has to come after the last Run, since it pads the list to the number of rows reached: 70
  // - 41 = 29 entries of -1.
  alt(static_cast<int>(c.rows().size() - alt_offsets.size()), -1);  // the rest have none
}

}  // namespace

// Pins sizes and byte offsets. The descriptor rows give places as plain numbers, so a member
// inserted or resized anywhere would move what follows it away from them.
TEST(ElectricalSystemData, KeepsTheExchangedLayout) {
  EXPECT_EQ(sizeof(ElectricalSystemData), 12292u);
  struct Member {
    const char* name;
    size_t actual;
    size_t expected;
  };
  // The last entry also explains the total size: the two descriptor records start ten bytes apart,
  // and 12282 + 10 = 12292.
  const Member members[] = {
      {"APU", offsetof(ElectricalSystemData, APU), 0},
      {"APU.fuelValveOnLight", offsetof(ElectricalSystemData, APU.fuelValveOnLight), 32},
      {"APU.fuelValveOffLight", offsetof(ElectricalSystemData, APU.fuelValveOffLight), 33},
      {"control", offsetof(ElectricalSystemData, control), 35},
      {"out", offsetof(ElectricalSystemData, out), 109},
      {"out.acC.K7a", offsetof(ElectricalSystemData, out.acC.K7a), 109 + 96 * 90},
      {"out.dcgen_starter_operating", offsetof(ElectricalSystemData, out.dcgen_starter_operating), 8845},
      {"out.advcau_bright", offsetof(ElectricalSystemData, out.advcau_bright), 8847},
      {"out.adv_test", offsetof(ElectricalSystemData, out.adv_test), 8848},
      {"out.mainBatteryChargeInd", offsetof(ElectricalSystemData, out.mainBatteryChargeInd), 8850},
      {"out.stbyBatteryChargeInd", offsetof(ElectricalSystemData, out.stbyBatteryChargeInd), 8858},
      {"logic", offsetof(ElectricalSystemData, logic), 8862},
      {"logic.LACGen_ext_failure", offsetof(ElectricalSystemData, logic.LACGen_ext_failure), 8980},
      {"logic.ext_requestCBReset", offsetof(ElectricalSystemData, logic.ext_requestCBReset), 8988},
      {"CBs", offsetof(ElectricalSystemData, CBs), 8989},
      {"CBs.load_scale", offsetof(ElectricalSystemData, CBs.load_scale), 12178},
      {"lights", offsetof(ElectricalSystemData, lights), 12186},
      {"sensors", offsetof(ElectricalSystemData, sensors), 12219},
      {"sensors.eng1_starter", offsetof(ElectricalSystemData, sensors.eng1_starter), 12267},
      {"gpuRequested", offsetof(ElectricalSystemData, gpuRequested), 12269},
      {"gpuTimer", offsetof(ElectricalSystemData, gpuTimer), 12270},
      {"main descriptor record", offsetof(ElectricalSystemData, mainHeader), 12272},
      {"breaker descriptor record", offsetof(ElectricalSystemData, cbHeader), 12282},
  };
  // EXPECT lets the loop go on, so one run names each member that has moved.
  for (const Member& m : members) EXPECT_EQ(m.actual, m.expected) << m.name;
  EXPECT_EQ(sizeof(ElectricalElement), 96u);
  EXPECT_EQ(sizeof(electricsCBType), 4u);
  EXPECT_EQ(sizeof(electricTypeOutputs), 8753u);
  EXPECT_EQ(sizeof(electricsCBsType), 3197u);
}

TEST(ElectricalSystemData, IsCreatedOnceUnderItsThreeNamesAndLaterCallsChangeNothing) {
  CProp reg;
  ElectricalSystemData* d = GetElectricalSystemData(&reg);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(reg.count(), 3);
  EXPECT_EQ(reg.getObject("Electrical System Data"), d);
  EXPECT_EQ(reg.getObject("ICP Electrical System main"), &d->mainHeader);
  EXPECT_EQ(reg.getObject("ICP Electrical System CB"), &d->cbHeader);
  EXPECT_EQ(d->CBs.Initialised, 1);
  // The owner's constructor, not the builder, starts the switches and the caution brightness.
  EXPECT_EQ(d->control.batMaster, 0);
  EXPECT_EQ(d->out.advcau_bright, 0);

  // Given a pulled breaker, a solved voltage and a switch set by the cockpit,
  d->CBs.LeftDC[10][1].closed = 0;
  d->out.LeftMainBus.Voltage = 27.9;
  d->control.batMaster = 1;
  // The table handles are copied out because the block itself must not be read after its release,
  // while the handles are still needed to ask whether the tables are gone.
  const uint32_t main_table = d->mainHeader.table;
  const uint32_t cb_table = d->cbHeader.table;

  // when the block is requested again, it is the same block, untouched.
  LogCapture log;
  EXPECT_EQ(GetElectricalSystemData(&reg), d);
  EXPECT_EQ(reg.count(), 3);
  EXPECT_EQ(d->CBs.LeftDC[10][1].closed, 0);
  const double voltage = d->out.LeftMainBus.Voltage;
  EXPECT_EQ(voltage, 27.9);
  EXPECT_EQ(d->control.batMaster, 1);
  const uint32_t main_table_after = d->mainHeader.table;
  const uint32_t cb_table_after = d->cbHeader.table;
  EXPECT_EQ(main_table_after, main_table);
  EXPECT_EQ(cb_table_after, cb_table);
  // A repeated request must also be silent, not merely return the right pointer.
  EXPECT_TRUE(log.lines().empty());

  ReleaseElectricalSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
  // A handle whose table has been freed is expected to resolve to null.
  EXPECT_EQ(IcpDescriptorHandles::Resolve(main_table), nullptr);
  EXPECT_EQ(IcpDescriptorHandles::Resolve(cb_table), nullptr) << "the breaker table must be freed too";
}

TEST(ElectricalSystemData, MainRecordListsTheCatalogue) {
  CProp reg;
  ElectricalSystemData* d = GetElectricalSystemData(&reg);
  ASSERT_NE(d, nullptr);
  Catalogue c(0x1000);
  TranscribeMainList(c);
  ASSERT_EQ(c.rows().size(), 246u);
  // 0x1000 plus 246 rows is 0x10F6, the first id not in use. With the row count this confirms the
  // transcription before it is used to judge the block.
  ASSERT_EQ(c.next_id(), 0x10F6);
  ExpectIcpTable(d->mainHeader, d, sizeof *d, c.rows());

  // Ids run without gaps from 0x1000 to 0x10F5 and nothing answers beyond.
  ASSERT_NE(d->mainHeader.Find(0x10F5), nullptr);
  EXPECT_STREQ(d->mainHeader.Find(0x10F5)->name, "electricsData_->out.adv_test");
  EXPECT_EQ(d->mainHeader.Find(0x10F6), nullptr);
  EXPECT_EQ(d->mainHeader.Find(0x0FFF), nullptr);
  // Id 0x1069 is looked up separately because its phase breaks the cycle of its run.
  ASSERT_NE(d->mainHeader.Find(0x1069), nullptr);
  EXPECT_STREQ(d->mainHeader.Find(0x1069)->name, "electricsData_->out.acA.ACExtPower.Voltage");
  EXPECT_EQ(d->mainHeader.Find(0x1069)->flags, 0x1);
  ReleaseElectricalSystemData(&reg);
}

TEST(ElectricalSystemData, BreakerRecordListsGridRowsWithTheirSignatures) {
  CProp reg;
  ElectricalSystemData* d = GetElectricalSystemData(&reg);
  ASSERT_NE(d, nullptr);
  Catalogue c(0x1200);
  std::vector<int32_t> alt_offsets;
  TranscribeBreakerList(c, alt_offsets);
  ASSERT_EQ(c.rows().size(), 70u);
  ASSERT_EQ(alt_offsets.size(), 70u);
  // 0x1200 plus 70 rows is 0x1246, so the last breaker id is 0x1245.
  ASSERT_EQ(c.next_id(), 0x1246);
  ExpectIcpTable(d->cbHeader, d, sizeof *d, c.rows());

  const IcpDescriptor* table = d->cbHeader.Table();
  ASSERT_NE(table, nullptr);
  const auto* base = reinterpret_cast<const unsigned char*>(d);
  // Relies on table[i] and alt_offsets[i] describing the same row. The eleven LeftDC rows, for
  // example, must all point at 12026.
  for (size_t i = 0; i < alt_offsets.size(); ++i) {
    // Rows marked -1 are passed over; this loop makes no statement about their alternate address.
    if (alt_offsets[i] < 0) continue;
    EXPECT_EQ(static_cast<const unsigned char*>(table[i].altAddress) - base, alt_offsets[i])
        << "alternate of " << table[i].name;
  }
  EXPECT_EQ(d->cbHeader.Find(0x1246), nullptr);
  ASSERT_NE(d->cbHeader.Find(0x1245), nullptr);
  EXPECT_STREQ(d->cbHeader.Find(0x1245)->name, "electricsData_->gpuRequested");
  ReleaseElectricalSystemData(&reg);
}

TEST(ElectricalSystemData, TablesThatCannotBeHadAreLoggedAndTheBlockStillServes) {
  struct Case {
    // The number handed to DescriptorHandleShortage. With one handle the main table is expected to
    // exist and the breaker table not, so the main table must be requested first.
    size_t free_handles;
    bool has_main;
    bool has_cb;
    // The expected log in order: the message for the main table comes before the one for the
    // breaker table.
    std::vector<std::string> lines;
    const char* note;
  };
  const Case cases[] = {
      {0, false, false,
       {FormatBaseErrorLine(kMainFailure, 5658, kLogValueAbsent, kLogValueAbsent),
        FormatBaseErrorLine(kCbFailure, 1610, kLogValueAbsent, kLogValueAbsent)},
       "no table can be had"},
      {1, true, false, {FormatBaseErrorLine(kCbFailure, 1610, kLogValueAbsent, kLogValueAbsent)},
       "only the main table can be had"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.note);
    CProp reg;
    LogCapture log;
    ElectricalSystemData* d = nullptr;
    {
      // The inner scope ends the shortage object right after the block is built. The later request
      // is therefore made without it, and the same block and a silent log show that nothing was
      // retried.
      DescriptorHandleShortage shortage(k.free_handles);
      d = GetElectricalSystemData(&reg);
    }
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(log.lines(), k.lines);
    EXPECT_EQ(reg.getObject("Electrical System Data"), d);
    // A descriptor record is registered only if its table was obtained, although the record itself
    // is always part of the block.
    EXPECT_EQ(reg.getObject("ICP Electrical System main") != nullptr, k.has_main);
    EXPECT_EQ(reg.getObject("ICP Electrical System CB") != nullptr, k.has_cb);
    const int32_t main_count = d->mainHeader.count;
    const int32_t cb_count = d->cbHeader.count;
    // Without a table the count must be 0, so that readers of the record find no rows. The breaker
    // count is a plain 0 because neither case provides that table.
    EXPECT_EQ(main_count, k.has_main ? 246 : 0);
    EXPECT_EQ(cb_count, 0);
    EXPECT_EQ(d->cbHeader.Table(), nullptr);
    EXPECT_EQ(d->cbHeader.Find(0x1200), nullptr);
    // The defaults are there regardless of the descriptors.
    EXPECT_EQ(d->CBs.Initialised, 1);
    EXPECT_STREQ(d->out.stbyBattery.Name, "Stby Batt");

    // A later call returns the block without trying again.
    log.Clear();
    EXPECT_EQ(GetElectricalSystemData(&reg), d);
    EXPECT_TRUE(log.lines().empty());
    ReleaseElectricalSystemData(&reg);
    // The release has to cope with one or two registered names as well as the usual three, and
    // leave the registry empty each time.
    EXPECT_EQ(reg.count(), 0);
  }
}
