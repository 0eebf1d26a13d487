// TnCtbDPConsultaContaCtb: the ledger rows of a company's accounts, the
// provider behind the general ledger. Per account, in the asked order: one
// previous-balance row, then one row per entry of the period on that account
// with its running balance.
//
// Parameters (text; names without regard to case) and their defaults:
//   pCodigoEmpresa            company (required)
//   pDataInicial              "01/01/0001" first day; blank or year 1 = no lower bound
//   pDataFinal                ""          last day; blank = no upper bound
//   pCodigoEstab              ""          branch interval; "" = all
//   pContaCtb                 ""          account interval; a synthetic code stands for the
//                                         analytic accounts under it; "" = all
//   pOrdem                    "1"         account order: 0 or 1 classification, 2 reduced code,
//                                         3 description
//   pContasSemMov             "1"         "1": an account without entries but with a previous
//                                         balance gets its previous-balance row; "0": only
//                                         accounts with entries
//   pOcultarClienteFornecedor "0"         "1": leaves out the customer and supplier accounts of
//                                         the company's person group (GRUPESSOA ranges)
//   pFiltroOrigemLcto         ""          origins to include ("ZZ" = zeroing entries), as in the
//                                         balance provider; it defines the balances too
//   pCodigoMoeda              "0"         as in the balance provider; each entry is converted at
//                                         the rate of its day
//   pGerarMoedaFuncionalEmReais "0"       as in the balance provider
//   pTipoSaldoCtb             "0"         0 corporate, 1 fiscal (origin "AI" left out)
//   pConsiderarFiltroLctoCtb  "1"         apply the application's entry filter
//   pListarDebCred            "0"         "1": within a day, the debits before the credits
//   pCodigoIdioma             ""          language of DESCRCONTA
//   pEstaImprimindoRelatorio  "1"         accepted (the rows are the same)
//   pReferReport              ""          the report's handle: progress and cancel
//   pLinhasBloco              ""          rows a block: the result holds at most that many rows
//                                         and ProximoBloco gives the next ones (the entries are
//                                         read from the database cursor as the blocks are made);
//                                         "" or 0 = every row at once
// Listing filters (they select the entry rows, not the balances):
//   pCodigoHist (history interval), pValorMin, pValorMax (amount bounds),
//   pNumDocumento (document number), pComplementoHist (text contained in the
//   complement, case ignored), pCodigoUsuario (user interval),
//   pCodigoOrigLctoCtb (origin codes, ";"-separated), pCodigoLoteCtb (batch
//   interval); all "".
// Outputs: "pUsouValorCotacaoInvalida", "pImplSaldoMoedaInvalida" as in the
// balance provider.
//
// Result "nClientDataSet" (same object across runs), 17 columns: CONTACTB,
// CLASSIFCONTA, DESCRCONTA, DATALCTOCTB (empty on the previous-balance row),
// HISTORICO (standard history and complement), CONTRAPARTIDA (the other
// account's reduced code), APELIDOESTAB, CODIGOORIGLCTOCTB, ORIGEMLCTO (the
// origin's description), CHAVELCTOCTB, NUMERODCTO, VALORSALDOANT (balance
// before the row, signed by the group nature), VALORLCTODEB, VALORLCTOCRED,
// VALORSALDODEB / VALORSALDOCRED (the balance after the row as text
// "1.234,56D" or "1.234,56C", the other one empty; a zero balance on the side
// of the group nature), CODIGOESTAB. The last running balance of an account
// is the balance provider's SALDOATUAL for the same filters.
#pragma once
#include <memory>
#include <string>

#include "host/providers/dmpowerparam.h"

namespace nrw {

class TnCtbDPConsultaContaCtb : public TnDMPowerParam {
public:
  TnCtbDPConsultaContaCtb();
  ~TnCtbDPConsultaContaCtb() override;

  void Inicializar() override;
  void Executar() override;
  // With "pLinhasBloco": replaces the result's rows with the next block,
  // first row current; false once every row has been given (the result then
  // keeps the last block). Without it there is no next block.
  bool ProximoBloco();
  std::string ClassName() const override { return "TnCtbDPConsultaContaCtb"; }

  int ConsultasUltimaExecucao() const { return FConsultas; }

private:
  struct TnLeitura;
  void DefinirCampos();
  // Puts the next rows into the result (a block, or every row) and sets the
  // output parameters as they stand; false when no row was left.
  bool GerarLinhas();
  int FConsultas = 0;
  std::unique_ptr<TnLeitura> FLeitura;
};

}  // namespace nrw
