#include "datastructures/DS_State.h"

namespace vl {

namespace {

RDataStructureState* Installed = nullptr;

} // namespace

RDataStructureState& DataStructureState() {
  static RDataStructureState outside;
  return Installed ? *Installed : outside;
}

void InstallDataStructureState(RDataStructureState* state) {
  Installed = state;
}

void ResetDataStructureState() {
  DataStructureState() = RDataStructureState();
}

} // namespace vl
