// Parameter routines of the balance reports: a date the run cannot do
// without and the group condition of a parameter (the notice of a band
// height below 16, kAvisoBanda, is configuracao.h's).
#pragma once
#include <string>

#include "host/core/rtl.h"
#include "host/report/params.h"
#include "reports/common/trial_balances/configuracao.h"  // kAvisoBanda

namespace nrw::balancetes {

// The date of a parameter: a text that is not a date ends the run with a
// message naming the parameter (the text cut and escaped).
TDateTime DataObrigatoria(TnpqPowerParam* params, const std::string& nome);

// The group condition of a parameter (IncluiExcluiGruposClassif with `tipo`
// 1 include, 2 exclude, over the parameter's trimmed text); a malformed
// text ends the run with one message naming the parameter (the text cut and
// escaped).
std::string CondicaoGruposParametro(TnpqPowerParam* params, int tipo, const std::string& nome);

}  // namespace nrw::balancetes
