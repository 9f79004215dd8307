#pragma once

#include "editor/inspector/decision/ControlPlan.h"

namespace pictavo {

class InspectorRowRegistry;

// Writes a decided plan into the widgets a registry holds: each under a signal blocker, so that
// no control reports the value it is shown; a name without a widget (or of another kind) is
// skipped. A widget that already shows the planned state is left alone, so applying the same
// plan twice writes nothing the second time.
namespace InspectorPlanApply {

// The number of widget writes made.
int apply(const ControlPlan &plan, const InspectorRowRegistry &rows);

} // namespace InspectorPlanApply

} // namespace pictavo
