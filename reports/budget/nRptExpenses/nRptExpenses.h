// Expense book: the operating expenses of each company or branch (the
// accounts below the account the company's special-account definitions give
// role 6), with their movement in the period, optionally branch by branch,
// closed by the total of operating expenses (model 1); or each first-level
// expense account on a page of its own, month by month, with its total
// (every other model). Pages of the company's books: the frame of
// reports/common/budget/book_frame.h.
//
// Sections: 1 page header; 8 account line ("R3" description, "R6" amount,
// "pParentMov" its parenthesis); 9 blank line; 10 block heading of the
// monthly model ("pNomeGrupo"); 11 month line; 12 column heading; 13 and 21
// signatures; 14 and 15 the cancelled rest of the folio ("R1"); 16 before a
// block's total; 17 and 18 the period under the header (without and with
// book and folio); 19 and 20 the recognition text and its date.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/data/nutildb.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/budget/book_frame.h"
#include "reports/common/catalogue/bookfolio.h"
#include "reports/common/trial_balances/totals_below.h"

namespace nrw {

class TnRptExpenses : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.1.22.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject* Sender, TnpqParamItem* Param) override;
  void DepoisConfigurar(TWinControl* Control) override;

private:
  enum TSecao {
    secLinha = 8, secBranco = 9, secBloco = 10, secMes = 11, secColunas = 12, secAssEspaco = 13, secCancA = 14,
    secCancB = 15, secAntesTotal = 16, secPeriodo = 17, secPeriodoLivro = 18, secRecTexto = 19, secRecData = 20,
    secAssinaturas = 21
  };

  // ---- one run ----
  struct TContaDespesa {
    bool Existe = false;
    int64_t ContaCtb = 0;
    std::string Classif;
  };
  TContaDespesa LerContaDespesa(int empresa);
  // A row of a new company reads its expense account (false: none, the row
  // is skipped) and does the company's work; the provider gets the company
  // and the account's classification.
  bool IniciarEmpresa(TContaDespesa& conta, TnDMPowerParam* dm);
  void ImprimirPorConta();
  void ImprimirMensal();
  void FinalizarEmpresa();
  void FormatarMovimento(int tipoConta, double movimento);
  void Valor(double v);
  void LimparLinha();
  void ImprimirLinha(bool pularLinha, bool titulo = false);
  // A line that heads the lines under it (a synthetic account, an account's
  // total over its branches) never ends a page: the page ends before it when
  // it and the next lines (`linhas` in all, itself included, each after a
  // blank line with `pularLinha`) no longer fit.
  void ManterTituloComLinha(bool pularLinha, int linhas);

  // model 1: the rows of one company or branch
  bool CarregarFiliais(int empresa, const std::string& estab, TnDMPowerParam* dm);
  void ImprimirContas(const TContaDespesa& conta);
  void ImprimirContaFiliais(TnClientDataSet* ds, int niveis);
  void ImprimirDesdobramento(TnClientDataSet* ds);
  void ProximaConta(TnClientDataSet* ds);

  void Var(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }

  catalogo::TConfLivroFolha FConf;
  std::string FOldCodEmpAtiva;

  // state of a run (reset by ImprimirInterno)
  livro::TnLivro* FLivro = nullptr;
  int FModelo = 1, FRelFilial = 0, FImpSaldoZero = 0;
  bool FImpSintetica = false, FPularLinha = false, FTotalEmBaixo = false;
  std::string FFiltroOrigem, FCodigoIdioma, FCodigoMoeda;
  std::unique_ptr<TnDMPowerParam> FProvedor;
  TnClientDataSet* FDataSet = nullptr;                 // the provider's current result
  std::unique_ptr<TnClientDataSet> FClone;             // copy for the zero-balance test
  std::unique_ptr<Nutildb::TListaCDS> FListDataSets;   // kept branch results (searched by account)
  std::unique_ptr<Nutildb::TListaCDS> FAuxListDataSets;// their copies for the zero-balance test
  std::vector<int> FFiliais;                           // branch codes related, in order
  std::unique_ptr<TnApelidoEstab> FApelidos;
  std::unique_ptr<balancetes::TListaSomaAbaixo> FListaTotalEmBaixo;
  bool FVerificouImpressaoLista = false;
  bool FImprimiu = false;
  // spacing of branch mode 3, kept across rows
  bool FSinteticaImpressa = false, FDesdobramentoComTotal = false;
  struct TLinhaFilial {
    int Posicao;          // -1 the account's total row, else the result's position
    std::string Classif;
    std::string Descr;
    double Movimento;
  };
  std::vector<TLinhaFilial> FDesdobramento;
};

}  // namespace nrw
