#include "host/report/progresso.h"

#include <algorithm>

namespace nrw {

TnFraProgresso::TnFraProgresso(TObject*) {}

void TnFraProgresso::MostrarMultiplo(TnrwReport* report) { FReport = report; }

void TnFraProgresso::ConfigurarProgressoTotal(int minimo, int maximo) {
  FMinTotal = minimo;
  FMaxTotal = maximo;
  FPosTotal = minimo;
}

void TnFraProgresso::SetProgressoTotal(int posicao, const std::string& texto) {
  FPosTotal = posicao;
  FTextoTotal = texto;
  Mostrar();
}

void TnFraProgresso::ConfigurarProgressoParcial(int minimo, int maximo) {
  FMinParcial = minimo;
  FMaxParcial = maximo;
  FPosParcial = minimo;
}

void TnFraProgresso::SetProgressoParcial(int posicao, const std::string& texto) {
  FPosParcial = posicao;
  FTextoParcial = texto;
  Mostrar();
}

// One bar for the host: the companies done plus the share of the current
// one, in thousandths. The answer (cancel) is not used.
void TnFraProgresso::Mostrar() {
  if (!FReport) return;
  const int empresas = FMaxTotal - FMinTotal;
  if (empresas <= 0) return;
  const int feitas = std::max(0, std::min(empresas, FPosTotal - FMinTotal - 1));
  const int linhas = FMaxParcial - FMinParcial;
  const double parte = linhas > 0 ? double(std::max(0, std::min(linhas, FPosParcial - FMinParcial))) / linhas : 0.0;
  (void)FReport->CSLShowProgress(int((feitas + parte) * 1000), empresas * 1000);
}

}  // namespace nrw
