// TnCtbDPConsultaRazaoGer: the management ledger rows of a company, the
// provider behind the ledger and the journal by cost centre. Per group (an
// analytic account, accounts first, or an analytic cost centre) with a
// balance or parts: its heading, its previous balance, then per sub-group
// (the other dimension) its heading, its previous balance and its parts.
//
// Parameters (text; names without regard to case; one blank counts as
// empty) and their defaults:
//   pCodigoEmpresa            company (required; also read as "pCodigoempresa")
//   pDataInicial              "01/01/0001" first day; blank or year 1 = no lower bound
//   pDataFinal                ""      last day; blank = no upper bound
//   pTipoMesclarPlano         "2"     2 accounts first; any other value centres first
//   pCodigoMoeda              "0"     as in the management balance provider
//   pCodigoIdioma             ""      language of the account descriptions
//   pCodigoCentroCusto        ""      centre interval (a synthetic code: the centres under it)
//   pContaCtb                 ""      account interval (a synthetic code: the accounts under it)
//   pCodigoEstab              ""      branch interval of the entries
//   pFiltroOrigemLcto         ""      origins to include; it defines the balances too
//   pConsiderarFiltroLctoCtb  "1"     apply the application's entry filter
//   pOrdem                    "1"     order of the sub-groups: 0 or 1 classification,
//                                     2 code, 3 description (groups go by classification)
//   pListarContaSint, pListarCentroSint  "1"  accepted: only analytic accounts and
//                                     centres carry parts, so the stream has no synthetic rows
//   pListarSaldo              "0"     accepted: the previous-balance rows always follow
//                                     their heading; the module decides what to print
//   pReferReport              ""      the report's handle: progress and cancel
//   pSomentePartes            "0"     "1": the parts alone (no headings, balances or running
//                                     balance), in a journal's order: group, day, branch, the
//                                     other dimension, entry key; read a block at a time, the
//                                     result holding one block (ProximaParte walks them all)
//   pFilialPrimeiro           "0"     with pSomentePartes, "1" orders by the branch first
// Listing filters (they select the part rows, not the balances), as in the
// accounting ledger provider: pCodigoHist, pValorMin, pValorMax (on the
// part's amount), pNumDocumento, pComplementoHist, pCodigoUsuario,
// pCodigoOrigLctoCtb, pCodigoLoteCtb.
// Outputs: "pUsouValorCotacaoInvalida", "pImplSaldoMoedaInvalida".
//
// Result "nClientDataSet" (the same object across runs): Data, Sequencia,
// Historico, ValorLctoCtb, ValorLctoGer, Filial, ContaCtb, ClassifConta,
// DescrConta, CodigoCentroCusto, ClassifCentroCusto, DescrCentroCusto,
// CodigoEstab, NaturezaLctoGer, Ordem, Saldo.
//   Ordem 1: group heading; Historico "Conta: " (or "Centro de Custo: ") +
//            code + " - " + classification + "   " + description.
//   Ordem 3: previous balance of the heading above it, dated the day before
//            the period; the dimension codes known at its level; the balance
//            (positive on the side of the nature) in ValorLctoCtb and
//            ValorLctoGer; NaturezaLctoGer the nature directing it (the
//            account's first-level group; a centre group's row, centres
//            first, the centre's group); Saldo "1.234,56D"/"1.234,56C".
//   Ordem 2: sub-group heading, both codes.
//   Ordem empty: a part; Sequencia the entry key, Historico the standard
//            history and the complement, ValorLctoCtb the entry's amount,
//            ValorLctoGer the part, Filial the branch nickname, CodigoEstab
//            the entry's branch, NaturezaLctoGer the part's side, Saldo the
//            group's running balance.
// Non-part rows have an empty Sequencia. A company without balance or parts
// gives no rows. The group's last running balance is the management
// balance provider's SALDOATUAL of the group (the account, or the centre).
#pragma once
#include <memory>
#include <string>

#include "host/providers/dmpowerparam.h"

namespace nrw {

class TnCtbDPConsultaRazaoGer : public TnDMPowerParam {
public:
  TnCtbDPConsultaRazaoGer();
  ~TnCtbDPConsultaRazaoGer() override;

  void Inicializar() override;
  void Executar() override;
  std::string ClassName() const override { return "TnCtbDPConsultaRazaoGer"; }

  int ConsultasUltimaExecucao() const { return FConsultas; }

  // With "pSomentePartes": the result's next row, the next block read into
  // it (the same table and fields) past the last row of one; at the end the
  // result stays at its end, as a whole table does.
  void ProximaParte();

private:
  struct TPartes;
  void DefinirCampos();
  void LerBlocoDePartes();
  int FConsultas = 0;
  std::unique_ptr<TPartes> FPartes;  // the parts being walked a block at a time
};

}  // namespace nrw
