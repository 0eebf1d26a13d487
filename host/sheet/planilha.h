// TnCtbDMPlanilha (nKitSheet5): the spreadsheet data module that the legal
// books hand to their report definition's scripts. A run creates it without
// owner, with an action of its own, and frees it at the end. The scripts get
// it as its handle in decimal text and reach it through Resolver, so a
// number coming back from a script is never taken for an address.
//
// What it offers is deliberately small: the run context the script was given
// ("ctbVSetParam": company interval, branch, period) and the company whose
// lines are printed now ("ctbVSetEmpresa").
#pragma once
#include <memory>
#include <string>

#include "host/core/object.h"
#include "host/report/form.h"

namespace nrw {

class TnCtbDMPlanilha : public TObject {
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
  std::string EmpresaAtual;    // company being printed ("" before the first)

private:
  TObject* FOwner;
  std::unique_ptr<TAction> FAction;
};

}  // namespace nrw
