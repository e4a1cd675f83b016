/*
 * Holds the constant tables that turn sound indices, alert codes and click ids into files, flags,
 * routes and levels. The bank table is read by voice index, while the other tables are read by the
 * codes that EventSoundSteps takes from the data blocks. Alert codes go through two stages: a code
 * selects a row of phrase indices, and each index selects a voice counted from kEgpwsPhrase0.
 * Positions carry the meaning throughout, so rows cannot be moved without changing the enums and
 * the numeric codes used elsewhere.
 */
#include "sound/EventSoundBank.h"

namespace {
// Short names for the routes used by many rows, which keep the table below readable.
constexpr EventSoundRoute kFan = EventSoundRoute::kAvionicsFanGroup;
constexpr EventSoundRoute kCrew = EventSoundRoute::kCrewGroups;
constexpr EventSoundRoute kWind = EventSoundRoute::kCombinedWindGroup;
}  // namespace

// The row number is the EventSound value, so a new sound needs its row and its enumerator at the
// same place. A missing row would still compile and leave a null file at the end. The flags are
// sums of the header's bits: 0x61 is looped (0x40) without rate conversion (0x20), 0x31 is a
// one-shot with fixed pitch (0x10), and 0x71 is looped with fixed pitch. The lowest bits are
// recorded only.
const EventSoundBankEntry EventSoundBank[kEventSoundCount] = {
    {"electrics\\avionic_fan.wav", 0x61, kFan},
    {"electrics\\bleed_L.wav", 0x61, EventSoundRoute::kLeftAmbientWindGroup},
    {"electrics\\bleed_R.wav", 0x61, EventSoundRoute::kRightAmbientWindGroup},
    {"electrics\\forwardvalve.wav", 0x61, kFan},
    {"electrics\\wipers_up.wav", 0x21, kWind},
    {"electrics\\wipers_dn.wav", 0x21, kWind},
    {"electrics\\warn_chime.wav", 0x31, kCrew},
    {"FlightControls\\elev_trim_sound.wav", 0x71, kCrew},
    {"FlightControls\\stickshaker.wav", 0x71, kFan},
    {"computers\\AP_disc.wav", 0x31, kCrew},
    {"electrics\\fireBell.wav", 0x71, kCrew},
    {"computers\\to_config_warning.wav", 0x71, kCrew},
    {"computers\\overspeed.wav", 0x71, kCrew},
    {"computers\\CVR_800Hz.wav", 0x61, kFan},
    {"computers\\altalert.wav", 0x31, kCrew},
    {"computers\\revbetahorn.wav", 0x71, kCrew},
    {"computers\\com_xchg.wav", 0x31, kCrew},
    {"computers\\EGPWS\\nothing.wav", 0x31, kCrew},
    {"computers\\EGPWS\\DontSink.wav", 0x31, kCrew},
    {"computers\\EGPWS\\Flaps.wav", 0x31, kCrew},
    {"computers\\EGPWS\\Gear.wav", 0x31, kCrew},
    {"computers\\EGPWS\\Glideslope.wav", 0x31, kCrew},
    {"computers\\EGPWS\\Minimums.wav", 0x31, kCrew},
    {"computers\\EGPWS\\Pullup.wav", 0x31, kCrew},
    {"computers\\EGPWS\\Sinkrate.wav", 0x31, kCrew},
    {"computers\\EGPWS\\Terrain.wav", 0x31, kCrew},
    {"computers\\EGPWS\\Toolow.wav", 0x31, kCrew},
    {"computers\\EGPWS\\Twentyfivehundred.wav", 0x31, kCrew},
    {"computers\\EGPWS\\Onethousand.wav", 0x31, kCrew},
    {"computers\\EGPWS\\Fivehundred.wav", 0x31, kCrew},
    {"computers\\EGPWS\\Onehundred.wav", 0x31, kCrew},
    {"computers\\EGPWS\\Fifty.wav", 0x31, kCrew},
    {"computers\\EGPWS\\Forty.wav", 0x31, kCrew},
    {"computers\\EGPWS\\Thirty.wav", 0x31, kCrew},
    {"computers\\EGPWS\\Twenty.wav", 0x31, kCrew},
    {"computers\\EGPWS\\Ten.wav", 0x31, kCrew},
    {"computers\\EGPWS\\BankAngle.wav", 0x31, kCrew},
    {"computers\\EGPWS\\PlusHundred.wav", 0x31, kCrew},
    {"computers\\EGPWS\\EGPWS_chime.wav", 0x31, kCrew},
    {"computers\\EGPWS\\Caution.wav", 0x31, kCrew},
    {"computers\\TCAS\\AdjustVS.wav", 0x31, kCrew},  // replaced at each call-out
    {"electrics\\APU_noise.wav", 0x62, EventSoundRoute::kApuGroup},
    {"electrics\\APU_turbine.wav", 0x63, EventSoundRoute::kApuGroup},
    {"electrics\\GPU_start.wav", 0x23, EventSoundRoute::kGpuGroup},
    {"electrics\\GPU_work.wav", 0x63, EventSoundRoute::kGpuGroup},
    {"electrics\\GPU_end.wav", 0x23, EventSoundRoute::kGpuGroup},
    // Every click file is played on these two voices, so all click files
    // share this file's sample format.
    {"electrics\\click_switch_small.wav", 0x31, EventSoundRoute::kMasteringVoice},
    {"electrics\\click_switch_small.wav", 0x31, EventSoundRoute::kMasteringVoice},
};

// Must keep the order of bank rows 17 to 39, since phrase n is played on voice kEgpwsPhrase0 + n.
// Phrase 8, for example, is Terrain.wav here and on voice 25.
const char* const EgpwsPhraseTable[kEgpwsPhraseCount] = {
    "computers\\EGPWS\\nothing.wav",     "computers\\EGPWS\\DontSink.wav",
    "computers\\EGPWS\\Flaps.wav",       "computers\\EGPWS\\Gear.wav",
    "computers\\EGPWS\\Glideslope.wav",  "computers\\EGPWS\\Minimums.wav",
    "computers\\EGPWS\\Pullup.wav",      "computers\\EGPWS\\Sinkrate.wav",
    "computers\\EGPWS\\Terrain.wav",     "computers\\EGPWS\\Toolow.wav",
    "computers\\EGPWS\\Twentyfivehundred.wav", "computers\\EGPWS\\Onethousand.wav",
    "computers\\EGPWS\\Fivehundred.wav", "computers\\EGPWS\\Onehundred.wav",
    "computers\\EGPWS\\Fifty.wav",       "computers\\EGPWS\\Forty.wav",
    "computers\\EGPWS\\Thirty.wav",      "computers\\EGPWS\\Twenty.wav",
    "computers\\EGPWS\\Ten.wav",         "computers\\EGPWS\\BankAngle.wav",
    "computers\\EGPWS\\PlusHundred.wav", "computers\\EGPWS\\EGPWS_chime.wav",
    "computers\\EGPWS\\Caution.wav",
};

namespace {
// Phrase indices of the table above.
enum : uint8_t {
  // Counting starts at 1 because 0 ends a sequence, so the phrase at index 0 cannot be part of
  // one.
  kDontSink = 1, kFlaps, kGear, kGlideslope, kMinimums, kPullup, kSinkrate, kTerrain, kToolow,
  kTwentyfivehundred, kOnethousand, kFivehundred, kOnehundred, kFifty, kForty, kThirty, kTwenty, kTen,
  kBankAngle, kPlusHundred, kChime, kCaution,
};
// Ties the last enumerator to the last of the 23 phrases, so that adding or dropping a name in the
// middle does not pass unnoticed.
static_assert(kCaution == 22);
}  // namespace

// Entries not written are zero and so end the row: code 6 is Toolow, Terrain, then 0. The longest
// row, code 24, has six phrases in nine places. EgpwsPriority and IsHeightCallout test codes by
// number, for instance 12 to 20 for the heights, so they must change together with the order of
// these rows.
const uint8_t EgpwsSequenceTable[kEgpwsCodeCount][kEgpwsSequenceLength] = {
    {},
    {kChime, kPullup},
    {kSinkrate},
    {kTerrain, kTerrain},
    {kTerrain, kTerrain, kPullup},
    {kDontSink},
    {kToolow, kTerrain},
    {kToolow, kGear},
    {kToolow, kFlaps},
    {kGlideslope},
    {kMinimums, kMinimums},
    {kGlideslope, kPullup, kPullup},
    {kTwentyfivehundred},
    {kOnethousand},
    {kFivehundred},
    {kOnehundred},
    {kFifty},
    {kForty},
    {kThirty},
    {kTwenty},
    {kTen},
    {kBankAngle},
    {kPlusHundred},
    {kCaution, kTerrain, kCaution, kTerrain},
    {kTerrain, kTerrain, kChime, kChime, kChime, kPullup},
    {kPullup},
};

// Names only, as UpdateTcasVoice puts the folder in front: code 3 becomes
// computers\TCAS\Climb.wav. Code 0 means no request and is not looked up, which is why its null
// entry does no harm.
const char* const TcasVoiceFiles[kTcasVoiceCodeCount + 1] = {
    nullptr,
    "AdjustVS.wav",        "ClearOfConflict.wav", "Climb.wav",        "ClimbNow.wav",
    "Descend.wav",         "DescendNow.wav",      "Increaseclimb.wav", "IncreaseDescend.wav",
    "MaintainVS.wav",      "MonitorVS.wav",       "XClimb.wav",       "XDescend.wav",
    "XMaintain.wav",       "TCASTEST_OK.wav",     "TCASTEST_FAIL.wav", "traffic.wav",
};

// PostLeverClicks posts these ids as plain numbers: 5 for the power lever detent, 9 and 10 for the
// parking brake, 11 and 12 for the gear handle, 13 for flaps, 14 and 15 for the power levers and
// 16 for the condition levers. Reordering the rows would change what those levers sound like.
const ClickSound ClickSoundTable[kClickSoundCount + 1] = {
    {nullptr, 0.0f},
    {"electrics\\click_switch_small.wav", 0.45f},
    {"electrics\\click_switch_large.wav", 0.5f},
    {"electrics\\click_micro_onoff.wav", 0.15f},
    {"electrics\\click_micro_single.wav", 0.2f},
    {"electrics\\click_rotary.wav", 0.25f},
    {"electrics\\click_knob_bright.wav", 0.25f},
    {"FlightControls\\CL_lock.wav", 0.5f},
    {"FlightControls\\CL_unlock.wav", 0.5f},
    {"FlightControls\\parkbrake_on.wav", 0.15f},
    {"FlightControls\\parkbrake_off.wav", 0.5f},
    {"FlightControls\\gearhandleUp.wav", 0.75f},
    {"FlightControls\\gearhandleDn.wav", 0.75f},
    {"FlightControls\\flaps_selector.wav", 0.75f},
    {"FlightControls\\PLs_up.wav", 0.35f},
    {"FlightControls\\PLs_down.wav", 0.35f},
    {"FlightControls\\CL_up.wav", 0.5f},
    {"FlightControls\\disc_handle.wav", 0.5f},
    {"electrics\\CBpop.wav", 0.75f},
};
