#include "systems/FluidNetwork.h"

void ConnectNodes(FluidNode* upstream, FluidNode* node, FluidNode* return_node, FluidNode* drain,
                  const FluidNetworkScales& scales) {
  if (!node) return;
  if (upstream) ComputeNodeFlow(*upstream, *node, upstream->ConductanceNext, scales);
  if (return_node) ComputeNodeFlow(*node, *return_node, node->ConductanceReturn, scales);
  if (drain) ComputeNodeFlow(*node, *drain, node->LeakSizeSqInch, scales);
}
