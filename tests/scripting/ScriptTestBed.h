/*
 * Gives script tests a real scripting system working on registered blocks and a private install
 * folder. A test writes a script file, posts a request into the system's block and runs passes;
 * the system acts on the request in its next Update, and the interpreter steps once in kStepPasses
 * passes. Results are read from slots, variables, the demo block's fields and the captured log.
 * The pass counter is shared by these helpers, so passes have to go through RunPasses.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "blocks/InterfaceSystemData.h"
#include "blocks/ScriptingSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "framework/IcpTable.h"
#include "framework/Random.h"
#include "scripting/CScriptingSystem.h"
#include "scripting/ScriptLog.h"
#include "scripting/ScriptSignature.h"
#include "tests/support/BlockCleanup.h"

#pragma pack(push, 1)
// A block whose variables scripts read and write by descriptor name, one of
// every type the scripts know and a few they must refuse.
struct DemoScriptBlock {
  uint8_t u8;
  int8_t i8;
  uint16_t u16;
  int16_t i16;
  int16_t s16;
  int32_t i32;
  int32_t l32;
  uint32_t ui32;
  uint32_t ul32;
  float f32;
  double f64;
  int64_t i64;
  double pl[2];
  int16_t mislabelled;  // described as "int" with its true size of 2
  IcpTableHeader header;
};
#pragma pack(pop)

// Records every script log line while it lives.
class ScriptLogCapture {
 public:
  ScriptLogCapture() {
    // The observer gets the object back through the pointer passed beside it. There is one
    // observer at a time, so a second capture would take over from the first.
    SetScriptErrorObserver([](const std::string& line, void* self) { static_cast<ScriptLogCapture*>(self)->lines.push_back(line); },
                           this);
  }
  // Without this, a later log line would be written into a destroyed object.
  ~ScriptLogCapture() { SetScriptErrorObserver(nullptr, nullptr); }
  size_t Count(const std::string& line) const {
    size_t n = 0;
    // Compares whole lines, so a message with other text around it does not count.
    for (const auto& l : lines) n += l == line;
    return n;
  }
  std::vector<std::string> lines;
};

// Builds the blocks the scripting system reads, an install folder of its own
// and the system, and drives it pass by pass on the calling thread.
class ScriptTestBed : public ::testing::Test {
 protected:
  // A fixed seed makes %RANDOM give the same numbers in each run.
  static constexpr uint32_t kSeed = 12345;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite and test name make the folder unique to a test, so tests running side by side do not
    // share files. What an aborted run left behind is removed first.
    folder_ = std::filesystem::current_path() / (std::string("scriptwork_") + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    SetScriptErrorLogPath((folder_ / "CKVZ27_IFErrors.log").string());

    states = GetStatesSystemData(&registry);
    // INCLUDE operands and the scriptVars.ini files are resolved below this folder.
    std::snprintf(states->installFolder, sizeof states->installFolder, "%s", folder_.c_str());
    sound = GetSoundSystemData(&registry);
    shared = GetSharedCockpitSystemData(&registry);
    interface_data = GetInterfaceSystemData(&registry);

    demo = static_cast<DemoScriptBlock*>(AllocateZeroedBlock(sizeof(DemoScriptBlock), "Demo System data"));
    // The order of these entries fixes the indices the tests use: 0 to 9 are u8 to f32, 10 is f64,
    // 11 i64, 12 pl[0] and 13 mislabelled. Insert new ones at the end.
    IcpTableBuilder b;
    ICP_ADD(b, demo->u8, 1, 0, "Demo_->u8", "unsigned char");
    ICP_ADD(b, demo->i8, 1, 0, "Demo_->i8", "signed char");
    ICP_ADD(b, demo->u16, 1, 0, "Demo_->u16", "unsigned short");
    ICP_ADD(b, demo->i16, 1, 0, "Demo_->i16", "signed short");
    ICP_ADD(b, demo->s16, 1, 0, "Demo_->s16", "short");
    ICP_ADD(b, demo->i32, 1, 0, "Demo_->i32", "int");
    ICP_ADD(b, demo->l32, 1, 0, "Demo_->l32", "long");
    ICP_ADD(b, demo->ui32, 1, 0, "Demo_->ui32", "unsigned int");
    ICP_ADD(b, demo->ul32, 1, 0, "Demo_->ul32", "unsigned long");
    ICP_ADD(b, demo->f32, 1, 0, "Demo_->f32", "float");
    ICP_ADD(b, demo->f64, 1, 0, "Demo_->f64", "double");
    ICP_ADD(b, demo->i64, 1, 0, "Demo_->i64", "__int64");
    ICP_ADD(b, demo->pl[0], 1, 0, "Demo_->engines[0].PL_in_dgr", "double");
    ICP_ADD(b, demo->mislabelled, 1, 0, "Demo_->mislabelled", "int");
    // An entry without a name: a search by name meets a null pointer here and has to cope with it.
    b.Add(&demo->pl[1], sizeof(double), 1, 0, nullptr, "double");
    b.Install(demo->header, 0x7100);
    RegisterBlock(&registry, "Demo System data", demo, "ICP Demo System", &demo->header);
    // The record list is filled by hand with this one table, which is where the parser looks up
    // '#' names.
    interface_data->records[0] = &demo->header;
    interface_data->recordCount = 1;

    system = std::make_unique<CScriptingSystem>(&registry, random);
    block = system->block();
  }

  void TearDown() override {
    // The system goes first, because its destructor still saves the variables of loaded scripts
    // and needs the blocks and the folder for it.
    system.reset();
    ReleaseAllBlocks(registry);
    // Points the log away from the folder that is about to be deleted.
    SetScriptErrorLogPath("CKVZ27_IFErrors.log");
    std::filesystem::remove_all(folder_);
  }

  std::string Path(const std::string& relative) const { return (folder_ / relative).string(); }

  // Writes a file below the install folder, signed on request (the signature
  // line goes last), and returns its full path.
  std::string WriteFile(const std::string& relative, const std::string& contents, bool sign = false) {
    const std::filesystem::path path = folder_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << contents;
    if (sign) out << ScriptSignatureLine(contents) << "\n";
    return path.string();
  }

  // Nothing happens until the next pass. The tests use command 5 to load, 1 to start and 3 to
  // unload; a second Post before that pass would overwrite the first.
  void Post(uint8_t command, int32_t key, const std::string& file) {
    std::snprintf(block->requestFile, sizeof block->requestFile, "%s", file.c_str());
    block->requestKey = key;
    block->requestCommand = command;
  }

  void RunPasses(int n) {
    for (int i = 0; i < n; ++i) {
      system->Update();
      ++passes_;
    }
  }
  // Runs passes up to and including the next n interpreter steps.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) {
      // The pass is run before the test, so a call made right on a step goes on to the next one.
      // If kStepPasses were 4 and 6 passes had run, Steps(1) would run 2 more.
      do RunPasses(1);
      while (passes_ % CScriptingSystem::kStepPasses != 0);
    }
  }

  // Loads a signed script from the text under the key (not started).
  std::string Load(int32_t key, const std::string& contents, bool sign = true) {
    // The key is part of the file name, so key 5 gives s5.mgs; both appear again in the names of
    // saved variables.
    const std::string file = WriteFile("s" + std::to_string(key) + ".mgs", contents, sign);
    Post(5, key, file);
    RunPasses(1);
    return file;
  }
  // Loads and starts; the first step runs the BEGIN line.
  void Start(int32_t key, const std::string& contents, bool sign = true) {
    const std::string file = Load(key, contents, sign);
    // Loading and starting share the one request field, so each needs a pass of its own.
    Post(1, key, file);
    RunPasses(1);
  }

  ScriptSlot* Slot(int32_t key) { return system->FindSlot(key); }
  // The key must be loaded, as the slot is not tested for null; a wrong index throws from at().
  ScriptThread& Thread(int32_t key, int index = 0) { return Slot(key)->threads.at(index); }
  // Names are stored without the '$', so $!COUNT is looked up as "!COUNT". Returns null for an
  // unknown key or name.
  const ScriptVariable* Variable(int32_t key, const char* name) {
    ScriptSlot* slot = Slot(key);
    if (!slot) return nullptr;
    for (const ScriptVariable& v : slot->variables)
      if (std::strcmp(v.name, name) == 0) return &v;
    return nullptr;
  }
  double Number(int32_t key, const char* name) {
    const ScriptVariable* v = Variable(key, name);
    // -999 marks a missing variable, so that it is not mistaken for one holding 0.
    return v ? v->value.number : -999.0;
  }
  std::string Text(int32_t key, const char* name) {
    const ScriptVariable* v = Variable(key, name);
    return v ? v->value.text : "<none>";
  }

  // The registry and the generator are declared before the system built from them, so they outlive
  // it.
  CProp registry;
  Random15 random{kSeed};
  StatesSystemData* states = nullptr;
  SoundSystemData* sound = nullptr;
  SharedCockpitSystemData* shared = nullptr;
  InterfaceSystemData* interface_data = nullptr;
  DemoScriptBlock* demo = nullptr;
  std::unique_ptr<CScriptingSystem> system;
  ScriptingSystemData* block = nullptr;
  ScriptLogCapture log;

 private:
  std::filesystem::path folder_;
  // Counts passes since SetUp, loads and starts included; Steps finds the next interpreter step
  // from it.
  int passes_ = 0;
};
