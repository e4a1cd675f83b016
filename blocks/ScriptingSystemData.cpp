#include "blocks/ScriptingSystemData.h"

#include "framework/CProp.h"

namespace {

// The pilot text is tested for change on its first eight characters only, so
// that the exchange does not checksum 256 bytes on every pass.
constexpr size_t kStrOutputChangeTestBytes = 8;

}  // namespace

ScriptingSystemData* GetScriptingSystemData(CProp* registry) {
  if (auto* existing = registry->get<ScriptingSystemData>(kScriptingBlockKey)) return existing;
  auto* d = AllocateZeroedBlock<ScriptingSystemData>(kScriptingBlockKey);
  if (!d) return nullptr;

  IcpTableBuilder b;
  ICP_ADD(b, d->empty_, 64, 0x0580, "Scripting_->empty_", "unsigned char");
  b.Add(&d->strOutput, sizeof d->strOutput, 1, 0x0C80, "Scripting_->strOutput",
        "struct ScriptingDataStringOutputRequestType", &d->strOutput, kStrOutputChangeTestBytes);
  ICP_ADD(b, d->sc_scriptLeaderHash, 64, 0x0C00, "Scripting_->sc_scriptLeaderHash", "unsigned long");
  // The queue is sent again whenever its change counter moves, which the
  // scripting system raises only after an entry is complete.
  ICP_ADD_ALT(b, d->scExchangeVar, 8, 0x0C81, "Scripting_->scExchangeVar", "struct scExchangeVarData",
              d->scExchangeVarChangeCount);
  b.Install(d->header, 0x9C00);

  RegisterBlock(registry, kScriptingBlockKey, d, kScriptingIcpKey, &d->header);
  return d;
}

void ReleaseScriptingSystemData(CProp* registry) {
  auto* d = registry->get<ScriptingSystemData>(kScriptingBlockKey);
  if (!d) return;
  ReleaseBlock(registry, kScriptingBlockKey, d, kScriptingIcpKey, &d->header);
}
