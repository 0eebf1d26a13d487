// The report class of nRptRetainedEarnings, shared by the files of the
// module: the run and its printing (nRptRetainedEarnings.cpp) and the data
// behind the lines (dados.cpp: profit and loss accounts, balance provider
// runs, counterpart analysis and its SQL, currency).
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/books/assinaturas.h"
#include "host/books/moeda.h"
#include "host/core/dataset.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/cabecalho.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/balance_sheets/amounts.h"
#include "reports/common/statements/frame.h"

namespace nrw {

// One counterpart account of the company (the work table's row).
struct TContrapartida {
  double ContaLucro = -1, ContaPrejuizo = -1;  // -1: null
  int Natureza = 0;
  double ContaCtb = 0;
  int TipoConta = 2;
  std::string Classificacao, Descricao;
  double MovimentoAnt = 0, MovimentoAtu = 0;
  std::string Origem;
  bool Imprime = true;
};

struct TSemContrapartida {
  double ValorAtu = 0, ValorAnt = 0;
};

class TnRptRetainedEarnings : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;
  ~TnRptRetainedEarnings() override;

  std::string Versao() override { return "[versao: 1.1.111.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem* Param) override {
    demonstracoes::DoParamChange(demonstracoes::TDemonstracao::RetainedEarnings, Report->GetParams(), FOldCodEmpAtiva,
                                 nullptr, Param);
  }

  // ---- data (dados.cpp)
  TnDMPowerParam* CriarDMSaldos(TDateTime dataInicial, TDateTime dataFinal);
  bool VerificarMoedaFuncional(int empresa);
  double ConverterValor(double valor, TDateTime data);
  std::string CampoValor() const { return FGerarSaldoMoedaFuncional ? "VALORLCTOMOEDA" : "VALORLCTOCTB"; }
  std::string MontarSQLLancamentos();
  std::string MontarSQLZeramentos();
  std::string MontarSQLContrapartidas();
  std::string MontarSQLContrapartidasZeramento();
  // Profit and loss accounts of the company; false (with the messages) when one is missing.
  bool ContasLucroPrejuizo(int empresa, const std::string& nome);
  // The provider runs and the opening balances; false when the company has no movement.
  bool Saldos(int empresa);
  // The counterpart analysis of one period into the work tables.
  void AnalisarContrapartidas(int empresa, bool anterior);
  void MarcarImpressao();
  void AdicionarSinteticas(int empresa);
  // The entries of a profit/loss account against a counterpart in the period.
  TnClientDataSet* Lancamentos(int empresa, double contaLucPrej, double contrapartida, TDateTime ini, TDateTime fim);

private:
  // ---- printing
  void ImprimirEmpresa(int empresa, const std::string& nome);
  void ImprimirLancamentos(int empresa, const TContrapartida& c);
  void LimparLinha();
  void Negrito(bool ligar);
  void DoBeforeSection(int secao);
  void DoAfterSection(int secao);
  void VerificarQuebraPagina(int secao);
  void FinalizarPagina();
  void PreencherRestoPagina();
  void ImprimirAssinaturas(int empresa, const std::string& nome);
  void Finalizar() noexcept;
  void Var(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }

  std::string FOldCodEmpAtiva;
  std::string FFilialInclusion = " ";
  std::string FImpReconhecimento;
  bool FInclPerAnt = false, FGrafico = false, FImprimiuReg = false, FImprimeRecTodasFolhas = false, FImpSocio = false,
       FImpContador = false, FGerarSaldoMoedaFuncional = false, FImprimindoReconhecimento = false;
  TDateTime FDataInicialAtu = 0, FDataFinalAtu = 0, FDataInicialAnt = 0, FDataFinalAnt = 0;
  TColor FCorZebra = clZebra;
  int FCodigoIdioma = 0, FCodigoMoeda = 0, FTamanhoBanda = 16, FTipoAssinaturaContador = 0, FTipoAssinaturaSocio = 0;
  std::string FCodigoCont;
  bool FIncluirLogo = false;
  int FModelo = 2;
  bool FImpContaSint = false, FImpLctoLucPrej = false;

  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TnControleAssinaturas> FControleAssinatura;
  demonstracoes::TnHandlersDemonstracao* FHandlers = nullptr;
  bool FAlturas = false;

  // Company state.
  double FContaLucro = -1, FContaPrejuizo = -1;
  double FSaldoInicial = 0, FSaldoInicialAnt = 0;
  balanco::TResultadoAberto FResultado, FResultadoAnt;  // the result not yet closed
  std::string FSqlLancamentos;
  std::vector<int> FNaturezas;  // index g - 1
  std::vector<TContrapartida> FContrapartidas;
  std::map<double, TSemContrapartida> FSemContrapartida;

  // Run state: providers and prepared queries, created at their first use.
  std::unique_ptr<TnDMPowerParam> FDMAtu, FDMAnt;
  std::unique_ptr<TnClientDataSet> FQryConfig, FQrySinteticas, FQryContraAtu, FQryContraAnt, FQryLanc;
  std::string FSqlLancPreparado, FSqlContraPreparado[2];
  Nutilmoeda_u::TnTabelaCotacao FCotacoes;
};

}  // namespace nrw
