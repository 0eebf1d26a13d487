// Parameter routines of the balance reports: a date the run cannot do
// without, and the notice of a band height below 16.
#pragma once
#include <string>

#include "host/core/rtl.h"
#include "host/report/params.h"

namespace nrw::balancetes {

inline constexpr const char* kAvisoBanda =
    "Para valores abaixo de 16 no espaçamento entrelinhas é possível surgirem problemas na impressão dos dados!";

// The date of a parameter: a text that is not a date ends the run with a
// message naming the parameter (the text cut and escaped).
TDateTime DataObrigatoria(TnpqPowerParam* params, const std::string& nome);

}  // namespace nrw::balancetes
