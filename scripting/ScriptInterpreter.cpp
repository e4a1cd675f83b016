// The interpreter: one step of every running thread every kStepPasses passes.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "blocks/EFISSystemData.h"
#include "blocks/SoundSystemData.h"
#include "scripting/CScriptingSystem.h"
#include "scripting/ScriptFiles.h"
#include "scripting/ScriptLog.h"
#include "scripting/ScriptValues.h"

namespace {

// Steps a TEXT stays shown after the one that wrote it (the timer is armed by
// a step that found the output empty).
constexpr uint8_t kTextShownSteps = 5;
// Nominal milliseconds of one step for DELAY.
constexpr double kDelayStepMs = 125.0;
// TEXT copies at most this many characters plus the terminator, so the output field has to hold
// 256 bytes.
constexpr size_t kTextOutputChars = 255;

void LogLineError(const std::string& line_number, const char* message) {
  LogScriptError("Error in line " + line_number + message);
}

// The announcement channel a SOUND destination names.
struct AnnouncementChannel {
  // Set to 1 by SOUND once the file name is in place. While it still reads 1, a waiting thread
  // treats the sound as pending.
  uint8_t* request;
  char* file_name;
  size_t file_name_size;
  uint8_t* playing;
  // What switches the channel on: its enable setting, and radio control unit 1.
  // The cockpit-operations channel always works.
  uint8_t* enabled = nullptr;
};

// Whether the sound system's channel acts on its requests: a channel that
// does not work neither plays nor clears a request, so waiting on it would
// hold the thread for good.
bool ChannelWorks(const AnnouncementChannel& channel, EFISSystemData* efis) {
  if (!channel.enabled) return true;
  if (std::atomic_ref<uint8_t>(*channel.enabled).load() == 0) return false;
  // Without the EFIS block the radio control unit counts as off.
  return efis && std::atomic_ref<uint8_t>(efis->ARCDUs[0].mode).load() != 0;
}

// Fills channel with pointers into the sound block, so they are good only as long as that block
// is. The destination must match exactly, case included. On false the channel is left untouched
// and must not be used.
bool ChannelOf(SoundSystemData* sound, const char* destination, AnnouncementChannel& channel) {
  if (!sound) return false;
  soundInputsType& in = sound->inputs;
  if (std::strcmp(destination, "COCKPIT") == 0) {
    channel = {&in.cockpit_announcement_request_operation, in.cockpit_request_fileName,
               sizeof in.cockpit_request_fileName, &in.cockpit_announcement_playing,
               &sound->cockpitAnnouncementsEnabled};
    return true;
  }
  if (std::strcmp(destination, "CABIN") == 0) {
    channel = {&in.cabin_announcement_request_operation, in.cabin_request_fileName,
               sizeof in.cabin_request_fileName, &in.cabin_announcement_playing,
               &sound->cabinAnnouncementsEnabled};
    return true;
  }
  if (std::strcmp(destination, "COCKPITOPS") == 0) {
    // The enabled pointer keeps its null default here, which ChannelWorks takes as always on.
    channel = {&in.cockpitops_announcement_request_operation, in.cockpitops_announcement_request_fileName,
               sizeof in.cockpitops_announcement_request_fileName, &in.cockpitops_announcement_playing};
    return true;
  }
  return false;
}

// Applies the operator given as text. An unknown operator yields false with *valid cleared, so the
// caller can tell it from a comparison that failed.
bool Compare(const char* op, double a, double b, bool* valid) {
  *valid = true;
  if (std::strcmp(op, "<>") == 0) return a != b;
  // ScriptInt32 turns NaN into the lowest int32, which is not zero, so without this check NaN
  // would count as true in the logical operators below.
  const bool numbers = !std::isnan(a) && !std::isnan(b);
  if (std::strcmp(op, "==") == 0 || std::strcmp(op, "=") == 0) return a == b;
  if (std::strcmp(op, ">") == 0) return a > b;
  if (std::strcmp(op, "<") == 0) return a < b;
  if (std::strcmp(op, ">=") == 0) return a >= b;
  if (std::strcmp(op, "<=") == 0) return a <= b;
  // The remaining operators work on whole numbers cut towards zero: 0.5 becomes 0 and so counts as
  // false for "&&" and "||".
  const int32_t x = ScriptInt32(a), y = ScriptInt32(b);
  // Only the low byte decides: 6 & 3 gives 2 and is true, while 256 & 256 gives 256, whose low
  // byte is 0, and is false.
  if (std::strcmp(op, "&") == 0) return numbers && ((x & y) & 0xFF) != 0;
  if (std::strcmp(op, "|") == 0) return numbers && ((x | y) & 0xFF) != 0;
  if (std::strcmp(op, "&&") == 0) return numbers && x != 0 && y != 0;
  if (std::strcmp(op, "||") == 0) return numbers && (x != 0 || y != 0);
  *valid = false;
  return false;
}

// Indexed by line.op - kOpAdd, so the entries must keep the order of the opcodes from kOpAdd to
// kOpOr.
const char* kArithmeticErrors[] = {"ADD needs >2 operands", "SUB needs >2 operands", "MUL needs >2 operands",
                                   "DIV needs >2 operands", "AND needs >2 operands", "OR needs >2 operands"};

}  // namespace

// Called once per pass. Requests are handled on every pass, script lines only on every
// kStepPasses-th. The updating flag is 1 for the whole call, so each way out has to clear it.
void CScriptingSystem::Update() {
  auto busy = std::atomic_ref<uint8_t>(updating);
  busy.store(1);
  partStore_->CountPasses();
  ScriptSCMode();
  ProcessRequests();
  if (++runDivider < kStepPasses) {
    busy.store(0);
    return;
  }
  runDivider = 0;
  RunScripts();
  if (block_) {
    char* output = block_->strOutput.text;
    // While the output is empty, each step arms the timer to 5 and counts it down to 4 at once. A
    // text written in the next step therefore sees 3, 2, 1 and 0 and is cleared in the third step
    // after its own. A TEXT written over a shown one does not restart the count.
    if (output[0] == '\0') textTimer = kTextShownSteps;
    if (textTimer != 0 && --textTimer == 0) output[0] = '\0';
  }
  busy.store(0);
}

// Each running thread gets one line per step, in slot and thread order, so a later thread already
// sees what an earlier one wrote in this step. Executing a line must not add or remove threads, as
// the loop walks the container itself.
void CScriptingSystem::RunScripts() {
  for (int s = 0; s < scriptCount; ++s)
    for (ScriptThread& thread : slots[s].threads) ExecuteLine(slots[s], &thread);
}

// Runs the current line, then the tail moves the thread on. A case that leaves by break reaches
// the tail; advance is cleared when it has set current itself or wants its line repeated. A case
// that leaves by return skips the tail, so position and counters stay and the same line is tried
// again in the next step.
void CScriptingSystem::ExecuteLine(ScriptSlot& slot, ScriptThread* thread) {
  if (!thread || std::atomic_ref<uint8_t>(thread->running).load() == 0) return;
  auto stop = [thread] {
    thread->current = 0;
    std::atomic_ref<uint8_t>(thread->running).store(0);
  };
  if (thread->current >= thread->lineCount || thread->current >= thread->lines.size()) {
    stop();
    return;
  }
  bool advance = true;
  // Cases may change current, so the tail needs the index of the line that really ran.
  const uint16_t ran = thread->current;
  ScriptLine& line = thread->lines[ran];
  const std::string number_text = std::to_string(ran + 1);
  const char* ln = number_text.c_str();
  const int count = line.operandCount;
  // Evaluates afresh on every call: %RANDOM draws a new number each time and a bad operand logs
  // again. A value needed twice has to be kept by the caller.
  auto value = [&](int i) { return EvaluateOperand(ln, slot, line.operand[i], &line.ref[i]); };
  // Leaves the text empty, so EvaluateOperand prints it from the number when a script variable is
  // read back.
  auto assign_number = [&](int i, double x) {
    ScriptValue v;
    v.number = x;
    AssignOperand(ln, slot, line.operand[i], v, &line.ref[i]);
  };

  switch (line.op) {
    case kOpEnd:
    case kOpHalt:
      stop();
      advance = false;
      break;
    case kOpCopy:
      if (count != 2) {
        LogLineError(number_text, "COPY needs 2 operands");
        break;
      }
      // Passes on text and number together, so COPY also carries strings.
      AssignOperand(ln, slot, line.operand[0], value(1), &line.ref[0]);
      break;
    case kOpAdd:
    case kOpSub:
    case kOpMul:
    case kOpDiv:
    case kOpAnd:
    case kOpOr: {
      // Operand 0 is only the target; the sources start at operand 1, and at least two are needed.
      if (count < 3) {
        LogLineError(number_text, kArithmeticErrors[line.op - kOpAdd]);
        break;
      }
      const double a = value(1).number;
      // ADD and MUL start from their neutral value and fold in all sources. The others start from
      // the first source, so SUB and DIV skip it in the loop: SUB of 10, 3 and 2 gives 5. For AND
      // and OR, folding it in again changes no bits.
      double result = line.op == kOpAdd ? 0.0 : line.op == kOpMul ? 1.0 : a;
      for (int i = 1; i < count; ++i) {
        const double x = i == 1 ? a : value(i).number;
        switch (line.op) {
          case kOpAdd: result += x; break;
          case kOpMul: result *= x; break;
          case kOpSub:
            if (i > 1) result -= x;
            break;
          case kOpDiv:
            // A divisor that is not above zero is passed over, so 12, 0 and 4 give 3 and no
            // division by zero occurs.
            if (i > 1 && x > 0) result /= x;
            break;
          case kOpAnd:
            if (x > 0) result = ScriptInt32(result) & ScriptInt32(x);
            break;
          case kOpOr:
            if (x > 0) result = ScriptInt32(result) | ScriptInt32(x);
            break;
          default: break;
        }
      }
      assign_number(0, result);
      break;
    }
    case kOpDelay: {
      if (count != 1) {
        LogLineError(number_text, "DELAY needs 1 operand");
        break;
      }
      const double t_ms = value(0).number;
      // Holds the thread on this line while the steps already spent are fewer than the time needs.
      // 1000 ms is 8 steps: counts 0 to 7 repeat the line, and the ninth run moves on. NaN
      // compares false and does not wait.
      if (t_ms / kDelayStepMs > static_cast<double>(thread->delayCount)) advance = false;
      break;
    }
    // With one operand the jump is unconditional. With four they are label, left side, operator
    // and right side, and a false or unknown condition goes on to the next line.
    case kOpGoto: {
      bool jump = false;
      if (count == 1) {
        jump = true;
      } else if (count == 4) {
        const double a = value(1).number;
        const double b = value(3).number;
        // The operator is evaluated like any operand, so it may also come from a script variable.
        const ScriptValue condition = value(2);
        bool valid = true;
        jump = Compare(condition.text, a, b, &valid);
        if (!valid) LogLineError(number_text, "GOTO condition not valid");
      } else {
        LogLineError(number_text, "GOTO needs 1 or 4 operands");
      }
      if (jump) {
        GotoLabel(*thread, line.operand[0]);
        advance = false;
      }
      break;
    }
    case kOpFor: {
      if (count != 4) LogLineError(number_text, "FOR needs 4 operands");
      const double start = value(1).number;
      const double step = value(2).number;
      const double end = value(3).number;
      double v;
      // NEXT jumps back here from a later line, which makes previous greater than current; coming
      // from above, the loop starts anew. Any other jump from further down also counts as a return
      // and takes the next step.
      if (thread->previous <= thread->current) {
        v = start;
      } else {
        v = value(0).number + step;
      }
      assign_number(0, v);
      // The end value is exclusive. Start 0, step 1 and end 3 run the body with 0, 1 and 2, and
      // the variable is 3 afterwards. A step of 0 is tested as if counting up.
      const bool over = (step >= 0 && v >= end) || (step < 0 && v <= end);
      if (!over) break;
      int depth = 0;
      int match = -1;
      // The scan starts at this FOR, which makes the depth 1. Each inner FOR raises it and its
      // NEXT lowers it, so depth 0 is reached at the NEXT that belongs to this loop.
      for (int i = ran; i < thread->lineCount; ++i) {
        if (thread->lines[i].op == kOpFor) ++depth;
        if (thread->lines[i].op == kOpNext && --depth == 0) {
          match = i;
          break;
        }
      }
      if (match < 0) {
        LogLineError(number_text, "FOR couldn't find the NEXT operator it wanted so much");
        break;
      }
      // Past the last line the tail stops the thread.
      thread->current = static_cast<uint16_t>(match + 1);
      advance = false;
      break;
    }
    case kOpNext: {
      int depth = 0;
      int match = -1;
      // The mirror of the search in FOR: it goes upwards and counts this NEXT first, so inner
      // loops are stepped over.
      for (int i = ran; i >= 0; --i) {
        if (thread->lines[i].op == kOpNext) ++depth;
        if (thread->lines[i].op == kOpFor && --depth == 0) {
          match = i;
          break;
        }
      }
      if (match < 0) {
        LogLineError(number_text, "NEXT couldn't find a FOR operator it wanted so much");
        break;
      }
      // Goes to the FOR line itself, which does the stepping and the end test.
      thread->current = static_cast<uint16_t>(match);
      advance = false;
      break;
    }
    case kOpSound: {
      if (count < 2) LogLineError(number_text, "SOUND needs 2 or 3 operands");
      AnnouncementChannel channel{};
      if (!ChannelOf(soundData, value(0).text, channel)) {
        LogLineError(number_text, "SOUND destination not recognized");
        return;
      }
      // While the line repeats itself to wait, previous equals current, so the request is not sent
      // again at each step.
      if (thread->previous != thread->current) {
        const ScriptValue file = value(1);
        // The sound system plays the file below the aircraft folder.
        if (!StaysBelowFolder(file.text)) {
          LogLineError(number_text, "SOUND file outside the aircraft folder");
          break;
        }
        std::snprintf(channel.file_name, channel.file_name_size, "%s", file.text);
        // The name is written first and the request last with release order, so a reader that
        // acquires the request sees the complete name.
        std::atomic_ref<uint8_t>(*channel.request).store(1, std::memory_order_release);
      }
      if (count >= 3 && std::strcmp(value(2).text, "WAITTOFINISH") == 0) {
        if (!ChannelWorks(channel, efisData)) {
          LogLineError(number_text, "SOUND channel switched off, not waiting");
          break;
        }
        const bool playing = std::atomic_ref<uint8_t>(*channel.playing).load() != 0;
        const bool requested = std::atomic_ref<uint8_t>(*channel.request).load() == 1;
        // A request not yet taken counts as well, since playing may not be set so soon after it
        // was sent.
        if (playing || requested) advance = false;
      }
      break;
    }
    case kOpMusic: {
      if (count == 0) {
        LogLineError(number_text, "MUSIC needs 1 or 2 operands");
        return;
      }
      const ScriptValue op = value(0);
      uint8_t operation = 0;
      if (std::strcmp(op.text, "PLAY") == 0) operation = 1;
      else if (std::strcmp(op.text, "PAUSE") == 0) operation = 2;
      else if (std::strcmp(op.text, "STOP") == 0) operation = 3;
      if (operation == 0) {
        LogLineError(number_text, "MUSIC operation not recognized");
        return;
      }
      if (!soundData) break;
      char* folder = soundData->inputs.music_request_folder;
      const size_t folder_size = sizeof soundData->inputs.music_request_folder;
      if (count == 2) {
        const ScriptValue name = value(1);
        if (!StaysBelowFolder(name.text)) {
          LogLineError(number_text, "MUSIC folder outside the aircraft folder");
          break;
        }
        // Cut to the field, which keeps its terminator.
        const size_t n = std::min(std::strlen(name.text), folder_size - 1);
        std::memcpy(folder, name.text, n);
        folder[n] = '\0';
      } else {
        // Without a folder operand the field is emptied, so a name from an earlier request does
        // not go along with this one.
        folder[0] = '\0';
      }
      std::atomic_ref<uint8_t>(soundData->inputs.music_request_operation).store(operation, std::memory_order_release);
      break;
    }
    case kOpText: {
      std::string text;
      // Joins the texts without separators and stops evaluating once the limit is reached; the
      // last one may overshoot and is cut below.
      for (int i = 0; i < count && text.size() < kTextOutputChars; ++i) text += value(i).text;
      if (text.size() > kTextOutputChars) text.resize(kTextOutputChars);
      if (block_) std::memcpy(block_->strOutput.text, text.c_str(), text.size() + 1);
      break;
    }
    case kOpGetFailFlag: {
      if (count != 2) {
        LogLineError(number_text, "GETFAILFLAG needs 2 operands");
        break;
      }
      ScriptValue v;
      // The part name is the operand as written, not evaluated, so it cannot come from a variable.
      v.number = GetPart(line.operand[0]).failFlag;
      // With no reference passed, a '#' target is refused and logged; script variables work as
      // targets.
      AssignOperand(nullptr, slot, line.operand[1], v, nullptr);
      break;
    }
    case kOpSetFailFlag: {
      if (count != 2) {
        LogLineError(number_text, "SETFAILFLAG needs 2 operands");
        break;
      }
      const double x = EvaluateOperand(nullptr, slot, line.operand[1], nullptr).number;
      // Rounds to the nearest whole number and keeps the low byte: 2.5 gives 3 and 257 gives 1.
      SetFailFlag(line.operand[0], static_cast<uint8_t>(static_cast<uint32_t>(ScriptInt32(std::floor(x + 0.5)))));
      break;
    }
    case kOpReplacePart: {
      if (count != 2 && count != 3) {
        LogLineError(number_text, "REPLACEPART needs 2 or 3 operands");
        break;
      }
      // The two conditions may stand in either order. Operand 2 is compared even when the line has
      // only two, so it must always be a terminated string.
      const bool if_failed = std::strcmp(line.operand[1], "IFFAILED") == 0 || std::strcmp(line.operand[2], "IFFAILED") == 0;
      const bool if_scheduled =
          std::strcmp(line.operand[1], "IFSCHEDULED") == 0 || std::strcmp(line.operand[2], "IFSCHEDULED") == 0;
      replacePart(line.operand[0], if_failed, if_scheduled);
      break;
    }
    case kOpCalculateFailure: {
      if (count != 2) {
        LogLineError(number_text, "CALCULATEFAILURE needs 2 operands");
        break;
      }
      ScriptValue v;
      v.number = calculateFailure(line.operand[0]);
      AssignOperand(nullptr, slot, line.operand[1], v, nullptr);
      break;
    }
    default:  // BEGIN, INCLUDE
      break;
  }

  // FOR and SOUND compare this with current to tell how the thread reached them, so it is set
  // after they have run.
  thread->previous = ran;
  if (advance) ++thread->current;
  if (thread->current >= thread->lineCount) stop();
  // Counts the runs of a DELAY line; any other line sets it back to zero.
  if (std::atomic_ref<uint8_t>(thread->running).load() != 0)
    thread->delayCount = line.op == kOpDelay ? thread->delayCount + 1 : 0;
}
