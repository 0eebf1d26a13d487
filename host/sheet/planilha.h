// TnCtbDMPlanilha (nKitSheet5): the spreadsheet data module that the legal
// books and the notes hand to their report definition's scripts. A run
// creates it without owner, with an action of its own, and frees it at the
// end. The scripts get it as its handle in decimal text and reach it through
// Resolver (or the script statement "obj:"), so a number coming back from a
// script is never taken for an address.
//
// It holds the run context the script was given ("ctbVSetParam": company
// interval, branch, period, entry origins) and the company whose lines are
// printed now ("ctbVSetEmpresa"), and serves the sheets a note's table
// reads (PegarDS).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/core/dataset.h"
#include "host/core/object.h"
#include "host/report/form.h"
#include "host/report/report.h"

namespace nrw {

class TnCtbDMPlanilha : public TObject, public TnAlvoScript {
public:
  // `owner` may be nullptr (the books create it so and free it themselves).
  TnCtbDMPlanilha(TObject* owner, std::unique_ptr<TAction> action);
  ~TnCtbDMPlanilha() override;

  // The live data module behind a handle in decimal text; nullptr for any
  // other text (not a number, unknown, freed or another kind of object).
  static TnCtbDMPlanilha* Resolver(const std::string& handleText);

  TObject* Owner() const { return FOwner; }
  TAction* Action() const { return FAction.get(); }

  // Run context.
  std::string CodigoEmpresa;   // company interval text of the run
  std::string CodigoEstab;     // branch text of the run
  std::string DataInicial;
  std::string DataFinal;
  std::string FiltroOrigem;    // entry origins of the run (";"-separated)
  std::string EmpresaAtual;    // company being printed ("" before the first)

  // The scripts set the context by name ("obj:$1.EmpresaAtual=$2"):
  // CodigoEmpresa, CodigoEstab, DataInicial, DataFinal, FiltroOrigem,
  // EmpresaAtual (any case). Another name raises.
  void DefinirValorScript(const std::string& nome, const std::string& valor) override;

  // Sheet `planilha` in its `variante` (the third argument is accepted and
  // ignored), for the current company (EmpresaAtual) over the run's period
  // and branch: nullptr for a sheet this module does not have.
  //   Sheet 1, variant 0: the account balances of the company (every
  //   account of its chart with balance or movement, synthetic ones with
  //   their subtree's totals), fields CONTACTB, CLASSIFCONTA, TIPOCONTA,
  //   DESCRCONTA, SALDOANTERIOR, DEBITO, CREDITO, MOVIMENTO, SALDOATUAL,
  //   indexed by CONTACTB so that FindKey with a reduced code finds its row.
  // The sheet is built once per company and kept (the caller may filter and
  // sort it and puts both back).
  TnClientDataSet* PegarDS(int planilha, int variante, int = -1);
  // Field positions in a sheet: the value columns by selector (0 previous
  // balance, 1 debits, 2 credits, 3 movement, 4 current balance), the
  // description and the classification.
  const std::vector<int8_t>& ColunasValor() const { return FColunasValor; }
  int8_t ColunaDescricao() const { return FColunaDescricao; }
  int ColunaClassificacao() const { return FColunaClassificacao; }

private:
  TObject* FOwner;
  std::unique_ptr<TAction> FAction;
  std::map<std::string, std::unique_ptr<TnClientDataSet>> FCache;   // company + sheet -> rows
  std::vector<int8_t> FColunasValor;
  int8_t FColunaDescricao;
  int FColunaClassificacao;
};

}  // namespace nrw
