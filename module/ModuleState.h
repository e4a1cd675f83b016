#pragma once
// Module-wide state of the host-facing layer, alive from load to unload.
namespace gauge {
struct PanelServiceTable;
}

// The service table the host put into the module's import record; null
// before the host filled it (and in tests).
gauge::PanelServiceTable* HostPanelServiceTable();
