// Hostile situation files against the whole module: every described variable
// of a ".kz1" set to values no save of ours writes, then the module runs on.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>

#include "blocks/FDESystemData.h"
#include "blocks/InterfaceSystemData.h"
#include "framework/CProp.h"
#include "framework/IcpTable.h"
#include "framework/SaveState.h"
#include "module/CKVZ7Base.h"
#include "module/ModuleBlocks.h"
#include "module/ModuleEntry.h"
#include "tests/support/SourcePaths.h"

namespace {

enum class Variant { kNotFinite, kHuge, kRandom };

// Bytes of one element of a float or double variable (scalar or array), 0 for
// every other type.
size_t FloatElementBytes(const IcpDescriptor& d) {
  if (!d.typeName) return 0;
  const std::string type = d.typeName;
  if (type == "float" || type.rfind("float [", 0) == 0) return 4;
  if (type == "double" || type.rfind("double [", 0) == 0) return 8;
  return 0;
}

void PutFloatElement(std::string& out, size_t bytes, double v) {
  if (bytes == 4) {
    const float f = static_cast<float>(v);
    out.append(reinterpret_cast<const char*>(&f), 4);
  } else {
    out.append(reinterpret_cast<const char*>(&v), 8);
  }
}

// The value of every described variable of the module, as one variant gives it.
std::string HostileSituation(const InterfaceSystemData& data, Variant variant) {
  std::string out("\xFD\x84", 2);
  static_assert(kSituationTag == 0x84FD);
  const double inf = std::numeric_limits<double>::infinity();
  const double not_finite[] = {std::numeric_limits<double>::quiet_NaN(), inf, -inf};
  const double huge[] = {1e306, -5.7e303, 1e39, -1e39};
  int n = 0;
  for (int32_t r = 0; r < data.recordCount; ++r) {
    const IcpTableHeader* header = data.records[r];
    const IcpDescriptor* table = header->Table();
    for (int32_t e = 0; table && e < header->count; ++e) {
      const IcpDescriptor& d = table[e];
      if (d.flags & ICP_NO_SITUATION) continue;
      const uint16_t id = static_cast<uint16_t>(header->idBase + e);
      out.append(reinterpret_cast<const char*>(&id), 2);
      out.append(reinterpret_cast<const char*>(&d.size), 2);
      out.append(2, '\0');
      // Each variable's random bytes depend on its id only, so a failure
      // reproduces with any subset of the variables.
      std::mt19937 random(27u * 65536u + id);
      const size_t element = FloatElementBytes(d);
      if (variant != Variant::kRandom && element != 0 && d.size % element == 0) {
        for (size_t i = 0; i < d.size / element; ++i, ++n)
          PutFloatElement(out, element, variant == Variant::kNotFinite ? not_finite[n % 3] : huge[n % 4]);
      } else {
        // Records, integers and texts: bytes that read as NaN or -1 in every
        // float and integer inside, as huge numbers, or at random.
        for (size_t i = 0; i < d.size; ++i)
          out.push_back(variant == Variant::kNotFinite ? '\xFF'
                        : variant == Variant::kHuge    ? '\x7F'
                                                       : static_cast<char>(random() & 0xFF));
      }
    }
  }
  return out;
}

class SituationFuzzTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ModuleStartOptions options;
    options.manual_ticks = true;
    options.thread_stop_timeout_ms = 100;
    options.drawing_startup_wait_ms = 0;
    // A copy of the project's aircraft: the module writes its livery's files
    // below the install folder, which must not be the source tree.
    const std::filesystem::path folder = std::filesystem::current_path() / "aircraft_install";
    std::filesystem::remove_all(folder);
    std::filesystem::copy(std::filesystem::path(SourceDir()) / "aircraft", folder,
                          std::filesystem::copy_options::recursive);
    options.install_folder = folder.string();
    SetModuleStartOptions(options);
    GaugeModuleStart();
  }
  void TearDown() override {
    GaugeModuleStop();
    SetModuleStartOptions({});
  }
};

}  // namespace

// Not-a-number, infinite, huge and random values in every variable: the
// module loads them, runs 300 passes, asserts nothing and keeps a finite
// position and airspeed.
TEST_F(SituationFuzzTest, EveryVariableHostileTheModuleFliesOnWithFiniteValues) {
  CKVZ7Base* base = ModuleBase();
  ASSERT_NE(base, nullptr);
  auto* data = base->registry()->get<InterfaceSystemData>(kInterfaceBlockKey);
  ASSERT_NE(data, nullptr);
  const FDESystemData* fde = ModuleBlocks().fdeData_;
  ASSERT_NE(fde, nullptr);
  base->RunTicks(20);  // the exchange collects its records
  ASSERT_GT(data->recordCount, 0);

  for (Variant variant : {Variant::kNotFinite, Variant::kHuge, Variant::kRandom}) {
    const std::string name = "fuzz_" + std::to_string(static_cast<int>(variant));
    SCOPED_TRACE(name);
    std::ofstream(name + ".kz1", std::ios::binary | std::ios::trunc) << HostileSituation(*data, variant);
    std::snprintf(data->situationFileName, sizeof data->situationFileName, "%s", name.c_str());
    data->situationTag = kSituationTag;
    std::atomic_ref<uint8_t>(data->situationControl).store(2);
    base->RunTicks(100);
    EXPECT_EQ(std::atomic_ref<uint8_t>(data->situationControl).load(), 0) << "loaded";
    const FDESystemPositionType& p = fde->position;
    for (double v : {p.latitude_rad, p.longitude_rad, p.altitude_m, fde->flightInstrumentData.IAS_kt,
                     fde->flightInstrumentData.TAS_kt})
      EXPECT_TRUE(std::isfinite(v)) << v;
  }
}

