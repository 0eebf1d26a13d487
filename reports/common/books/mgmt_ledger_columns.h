// The columns of the management ledger rows (the provider
// TnCtbDPConsultaRazaoGer, or a caller's table of the same shape) that the
// books by cost centre read, bound once by name.
#pragma once
#include "host/core/dataset.h"

namespace nrw::livros {

struct TColunasRazaoGer {
  TField *Data = nullptr, *Sequencia = nullptr, *Historico = nullptr, *ValorLctoCtb = nullptr, *ValorLctoGer = nullptr,
         *Filial = nullptr, *ContaCtb = nullptr, *ClassifConta = nullptr, *DescrConta = nullptr,
         *CodigoCentroCusto = nullptr, *ClassifCentroCusto = nullptr, *DescrCentroCusto = nullptr, *CodigoEstab = nullptr,
         *NaturezaLctoGer = nullptr, *Ordem = nullptr, *Saldo = nullptr;
  // Binds the columns of `ds`; a missing one raises the data layer's error
  // naming it (Saldo may be missing: it is then left null).
  void Vincular(TnClientDataSet* ds);
};

}  // namespace nrw::livros
