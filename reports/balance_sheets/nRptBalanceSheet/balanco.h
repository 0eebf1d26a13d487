// The report class of the balance sheet, shared by the files of its module:
// nRptBalanceSheet.cpp (run: parameters, set-up, the company rows, the
// balances of a company, the parameter form), linhas.cpp (row walk, line
// texts and styles, totals below, the two-column model), fechamento.cpp
// (group end with its totals, the equity block, identification, recognition
// and signatures).
#pragma once
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "host/books/assinaturas.h"
#include "host/core/dataset.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/basedll.h"
#include "host/report/cabecalho.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/balance_sheets/amounts.h"
#include "reports/common/balance_sheets/page_events.h"
#include "reports/common/catalogue/bookfolio.h"

namespace nrw {

class TnRptBalanceSheet : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.1.111.0]"; }
  void ImprimirInterno() override;
  void DepoisConfigurar(TWinControl* Control) override {
    TnrwBaseDll::DepoisConfigurar(Control);
    FConf.DepoisConfigurar(Report->GetParams(), Control);
  }
  void DoParamChange(TObject* Sender, TnpqParamItem* Param) override;
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  using TLista = std::vector<std::unique_ptr<TnTotalEmBaixo>>;

  // The order of the balance rows the walk follows.
  static constexpr const char* kIndiceBalanco = "CLASSIFCONTA;TIPOCONTA;DESCRCONTA;CONTACTB";

  // Models: with the previous period's column, totals below their accounts,
  // equity presented apart.
  static bool ModeloAnterior(int m) { return m == 1 || m == 3 || (m >= 5 && m <= 9); }
  static bool ModeloEmBaixo(int m) { return m == 3 || m == 6 || m == 9; }
  static bool ModeloPL(int m) { return m == 5 || m == 6 || m == 8 || m == 9; }
  enum TModoColuna { mcNormal, mcNegativo, mcZero };

  // ---- run (nRptBalanceSheet.cpp) ----
  void LerParametros();
  void PrepararExecucao();
  void FinalizarImpressao() noexcept;
  TnDMPowerParam* CriarProvedor(const std::string& dataFinal);
  bool CarregarSaldos();

  // ---- row walk and lines (linhas.cpp) ----
  void PercorrerLinhas();
  bool LinhaSelecionada();
  bool PassaRegraZero(double& anterior);
  void ImprimirLinha(double anterior);

  // ---- group end, totals and closing block (fechamento.cpp) ----
  void FimDeGrupo(const std::string& chave, bool restamLinhas);
  void ImprimirLinhaTotal(const std::string& texto, double atual, double anterior);
  void ImprimirBlocoFechamento(const std::string& chave);
  void ImprimirIdentificacao();

  // ---- equity block (fechamento.cpp) ----
  bool ImprimirBlocoPL(const std::string& chave, double w, double x);

  // ---- totals below (linhas.cpp) ----
  void EmpilharTotalEmBaixo(TLista& lista, TLista& gemea, const std::string& classif, const std::string& descricao,
                            double atual, double anterior);
  void ImprimirTotalEmBaixo(const TnTotalEmBaixo& t, const TnTotalEmBaixo* a, bool pl);
  void ImprimirTotaisEmBaixo(TLista& lista, const std::string& proxima, bool pl);
  void ImprimirTotaisEmBaixoRestantes(TLista& lista, bool pl);

  // ---- two columns (linhas.cpp) ----
  void NovaColuna() { FColunas.emplace_back(); }
  void ImprimirDuasColunas();

  // ---- layout helpers (linhas.cpp) ----
  void Par(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }
  TnpqParamItem* Item(const char* n) { return Report->GetParams()->Param(n); }
  void LimparValores();
  void EstiloLinha(bool negrito);
  void EstiloLabels(std::initializer_list<const char*> nomes, bool negrito);
  void AplicarNegritoLinha(int estilo) {
    if (estilo == 1) EstiloLinha(true);
  }
  bool CondicaoNegrito() const { return (FInclLivroFolha || FInclLogo) && FGrafico; }
  std::string Colunas(double atual) { return balanco::FormatarValor(atual, Item(FUsaBalancoAnt ? "pParEsq" : "pParDir")); }
  void ValoresLinha(double atual, double anterior);

  // ---- form (nRptBalanceSheet.cpp) ----
  void ConfigurarAssinaturaDigital();

  catalogo::TConfLivroFolha FConf;
  std::string FOldCodEmpAtiva;

  // parameters
  std::string FCodigoCont, FIndiceNotaExplica, FCodigoEstab, FCodigoEmpresa, FDataFinalTexto, FDataAntTexto;
  bool FImprimeRecTodasFolhas = false, FImpSocio = false, FImpContador = false, FGrafico = false, FInclLogo = false,
       FUsaBalancoAnt = false, FInclLivroFolha = false, FCadaFilial = false, FEmitirBalanco = false,
       FListarZeradas = false, FImpSintetica = false, FImpressaoIndividual = true, FFrenteVerso = true,
       FImpFolhaInicial = true;
  int FCodigoMoeda = 0, FImpNivel = 0, FModelo = 1, FNumeroLivro = 1, FNumeroFolha = 1, FImpAssAtivPass = 2,
      FAssinSocio = 3, FDetalharCliFornec = 0, FTamanhoBanda = 16, FTipoAssinaturaContador = 0,
      FTipoAssinaturaSocio = 0;
  std::vector<std::string> FPrefixosIncl, FPrefixosExc;

  // objects of the run (all released by FinalizarImpressao)
  std::unique_ptr<TnClientDataSet> FEmpresas;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<balanco::TnEventosBalanco> FEventos;
  std::unique_ptr<TnControleAssinaturas> FControleAssinatura;
  std::unique_ptr<balanco::TnNotasExplicativas> FNotas;
  std::unique_ptr<balanco::TnGruposBalanco> FGrupos;
  std::unique_ptr<TnDMPowerParam> FProvBase, FProvAnt;
  TnClientDataSet* FEndereco = nullptr;
  std::unique_ptr<TnClientDataSet> cdsPassivoDescoberto;
  TnClientDataSet* cdsBalanco = nullptr;
  TnClientDataSet* cdsBalancoAnterior = nullptr;
  TLista FListaTotalEmBaixo, FListaTotalEmBaixoAnt, FListaTotalEmBaixoPassivoDesc, FListaTotalEmBaixoPassivoDescAnt;
  std::vector<std::vector<std::string>> FColunas;
  bool FAlturasAlteradas = false;
  bool FTituloAlterado = false;

  // the company being printed
  int FEmpresa = 0;
  std::string FNomeEmpresaRow, FNomeEmpresa, FNomeMunic, FSiglaEstado, FDescrTipoLograd, FEnderecoEstab,
      FNumEnderEstab, FInscrFederal, FClassifConta;
  int FTipoInscrInt = 2;
  std::string FGrupoAtivo, FGrupoPassivo, FDescrAtivo, FDescrPassivo, FClassifPL;
  double FTotalAtivo = 0, FTotalPassivo = 0, FTotalAtivoAnt = 0, FTotalPassivoAnt = 0;
  std::vector<std::string> FOmitidas;
  bool FGrupoImpresso = false, FPrimeiraLinha = true;
  int FContador = 0;
  TField *ixContaCtb = nullptr, *ixClassifConta = nullptr, *ixDescrConta = nullptr, *ixSaldoAtual = nullptr,
         *ixTipoConta = nullptr, *ixDebito = nullptr, *ixCredito = nullptr;
  TField *ixBalAntSaldoAtual = nullptr, *ixBalAntDebito = nullptr, *ixBalAntCredito = nullptr;
};

}  // namespace nrw
