// TnDMValorSaldoDebCred: the entry-difference checker. For a company it
// finds the days (and branches, when asked) whose debits and credits differ,
// opening balances included, and leaves them in its difference dataset; it
// also runs the detail statements of the entry-differences report.
//
// Use: create by name ("TnDMValorSaldoDebCred"), cast to this class, set the
// dates and the kind, then per company SetCodigoEmpresa and
// AbrirDiferencaGlobal (or the parameters "pCodigoEmpresa", "pDataInicial",
// "pDataFinal", "pTipoDiferenca" and Executar).
//
// The difference dataset ("nClientDataSet"; also DiferencaDataSet()) has one
// row per day (and branch) whose debits and credits differ, in date order:
// CODIGOESTAB (only when per branch), DATASALDO, VALORDEB, VALORCRED,
// DIFERENCA (debit - credit). Empty: the books agree.
#pragma once
#include <string>

#include "host/providers/dmpowerparam.h"

namespace nrw {

class TnDMValorSaldoDebCred : public TnDMPowerParam {
public:
  TnDMValorSaldoDebCred();
  ~TnDMValorSaldoDebCred() override;

  // Accepted for the callers that switch the external update off; the
  // checker reads the database directly either way.
  void SetUsaAtualizacaoExternalVars(bool usa) { FUsaAtualizacaoExternalVars = usa; }
  bool UsaAtualizacaoExternalVars() const { return FUsaAtualizacaoExternalVars; }
  // 0: differences per day for the whole company; 1: per day and branch.
  void SetTipoDefirenca(int tipo);
  int TipoDiferenca() const { return FTipoDiferenca; }
  // The per-branch indicator: the rows of the dataset are per branch.
  bool PorFilial() const { return FTipoDiferenca == 1; }
  // The company, as text (raises Exception for text that is not a code).
  void SetCodigoEmpresa(const std::string& codigo);
  void SetCodigoEmpresa(int codigo) { FCodigoEmpresa = codigo; }
  int CodigoEmpresa() const { return FCodigoEmpresa; }
  // The days examined: from DataInicial to DataFinal, both included; 0 leaves that side open.
  TDateTime DataInicial = 0;
  TDateTime DataFinal = 0;
  void SetDataInicial(TDateTime d) { DataInicial = d; }
  void SetDataFinal(TDateTime d) { DataFinal = d; }

  // Fills the difference dataset for the company.
  void AbrirDiferencaGlobal();
  TnClientDataSet* DiferencaDataSet() { return Result(); }

  // Run the entry-differences report's detail statement (an aggregate whose
  // rows carry the group column and VALORLCTODEB, VALORLCTOCRED, DIFERENCA)
  // and append one row per group to `tabela` through its own Append and
  // Post (its hooks fire): the label in `campoRotulo`, the amounts in
  // VALORDEB, VALORCRED and DIFERENCA. Without `listarZero` groups whose
  // debit and credit agree are passed over. Labels: "Origem: XX" ("Origem: "
  // alone for none), "Usuário: N - NAME", "Lote: N" ("Lote: 0" for none).
  void BuscarDiferencasOrigem(TnClientDataSet* tabela, const std::string& campoRotulo, const std::string& sql, bool listarZero);
  void BuscarDiferencasUsuario(TnClientDataSet* tabela, const std::string& campoRotulo, const std::string& sql, bool listarZero);
  void BuscarDiferencasLote(TnClientDataSet* tabela, const std::string& campoRotulo, const std::string& sql, bool listarZero);

  // The provider protocol: reads "pCodigoEmpresa", "pDataInicial",
  // "pDataFinal" (blank = open) and "pTipoDiferenca", then AbrirDiferencaGlobal.
  void Executar() override;
  std::string ClassName() const override { return "TnDMValorSaldoDebCred"; }

private:
  enum class TDetalhe { Origem, Usuario, Lote };
  void BuscarDetalhe(TDetalhe tipo, TnClientDataSet* tabela, const std::string& campoRotulo, const std::string& sql,
                     bool listarZero);
  void DefinirCampos();
  bool FUsaAtualizacaoExternalVars = true;
  int FTipoDiferenca = 0;
  int FCodigoEmpresa = 0;
};

}  // namespace nrw
