// A database whose figures are as wide as the reports' amount columns must
// hold: a copy of a demo database with every amount of the ledger (entries,
// their cost-centre parts, opening balances and the stored sums the
// triggers do not keep) multiplied by one factor. The entries' triggers keep
// the stored sums of the entries in step, so every provider reads the same
// multiplied ledger.
#pragma once
#include <string>

#include "host/data/connection.h"

namespace nrwtest {

// The factor that takes the guard's demo ledger (3,000 entries) to monthly
// amounts of tens of millions, yearly totals of hundreds of millions and
// group totals of billions: "(9.999.999.999,99)" is the widest text.
inline constexpr int kFatorValoresAmplos = 1000;

inline void AmpliarValores(const std::string& path, int fator = kFatorValoresAmplos) {
  auto conn = nrw::OpenConnection(path);
  const std::string f = std::to_string(fator);
  conn->ExecuteScript(
      "update LCTOCTB set VALORLCTOCTB = VALORLCTOCTB * " + f + ";\n"
      "update LCTOGER set VALORLCTOGER = VALORLCTOGER * " + f + ", VALORLCTOGERMOEDA = VALORLCTOGERMOEDA * " + f +
      ";\n"
      "update SALDOIMPLANTADO set VALORSALDO = VALORSALDO * " + f + ";\n"
      "update SALDOIMPLANTADOGER set VALORSALDOGER = VALORSALDOGER * " + f + ";\n"
      "update SALDOCTB set VALORDEB = VALORDEB * " + f + ", VALORCRED = VALORCRED * " + f +
      " where TIPOLANCAMENTO <> 'LN';\n");
}

}  // namespace nrwtest
