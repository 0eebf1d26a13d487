// The listing filters of the ledger-row providers (unit Nfiltrolistagem_u):
// they select the entry rows a ledger lists, never the balances. History,
// user and batch intervals, amount bounds, document number, a text the
// complement contains (case ignored, taken literally) and origin codes.
#pragma once
#include <map>
#include <string>

#include "host/core/variant.h"
#include "host/report/params.h"

namespace nrw {
namespace Nfiltrolistagem_u {

struct TnFiltroListagem {
  std::string Hist, Usuario, Lote;     // interval texts
  std::string ValorMin, ValorMax;      // texts as given ("" = no bound)
  double VMin = 0, VMax = 0;
  std::string Documento, Complemento, Origens;

  // Reads "pCodigoHist", "pCodigoUsuario", "pCodigoLoteCtb", "pValorMin",
  // "pValorMax", "pNumDocumento", "pComplementoHist", "pCodigoOrigLctoCtb";
  // a malformed interval or number raises Exception naming the parameter.
  static TnFiltroListagem Ler(const TnpqPowerParam& p);
  // The conditions (each beginning with " and ") on the entries of alias
  // `a`, the amount column `valor` and the complement column `complemento`;
  // `zeramento`: rows without user, batch and document (the zeroing entries).
  // The document and the complement go through the markers
  // :pNumDocumento and :pComplementoHist (Marcadores gives their values).
  std::string Condicao(const std::string& a, const std::string& valor, const std::string& complemento, bool zeramento) const;
  void Marcadores(std::map<std::string, Variant>& valores) const;
  bool ExigeDocumentoOuUsuario() const;
};

}  // namespace Nfiltrolistagem_u
}  // namespace nrw
