// The walk shared by the chart-of-accounts listings without balances (the
// standard chart and the companies' charts): the main query narrowed by a
// classification prefix and to synthetic accounts on request, one line per
// account with its balance-sheet column, a blank line before synthetic
// accounts and a page end when the first classification level changes.
#pragma once
#include <functional>
#include <string>

#include "host/core/dataset.h"
#include "host/report/report.h"

namespace nrw::catalogo {

// Clears the main query's filter, then filters it to the trimmed prefix of
// "pClassifConta" on `campoClassif` (escaped: a quote is data) and, when the
// strict flag "pImpSintetica" is 1, to TIPOCONTA = 1.
void FiltrarPlanoDeContas(TnClientDataSet* ds, TnpqPowerParam* params, const std::string& campoClassif);

struct TOpcoesPlano {
  bool QuebraGrupo = false;    // "pQuebraGrupo": new page when the first level changes
  bool EmitirBalanco = false;  // "pEmitirBalanco": show the balance-sheet column
  bool PularLinha = false;     // "pPularLinha": blank line before a synthetic account
};
// Reads the three strict flags (a blank or non-numeric value raises the
// conversion error) and sets the column heading "C1" ("Entra no Balanço" or empty).
TOpcoesPlano LerOpcoesPlano(TnpqPowerParam* params);

// Prints the accounts from the query's current row to its end: "R2" the
// classification, five blanks and the description; "R3" "Sim" or "Não" by
// "EmitirBalanco" (converted strictly) when the column is shown, else empty;
// "R1" "S" on a synthetic account; section 9 (blank) and 8 (the line).
// Progress after each row (`total` rows); a cancel leaves the walk at once.
// `antesDaLinha` runs before each row's work. `grupoAnterior` holds the first
// level of the account printed last.
void ImprimirContasPlano(TnrwReport* report, TnClientDataSet* ds, const TOpcoesPlano& op, int total,
                         std::string& grupoAnterior, const std::function<void()>& antesDaLinha = nullptr);

}  // namespace nrw::catalogo
