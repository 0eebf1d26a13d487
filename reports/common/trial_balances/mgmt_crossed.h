// The two crossed management trial balances: by account and cost centre
// (each account with the centres that carry its balance below it) and by
// cost centre and account (each centre with its accounts below it). One run
// serves both; the mirror image differs in the provider's merge order, the
// line kinds, the group filters, the amount texts, the wrapping of long
// descriptions, the band heights and the page ends, each chosen by
// `CentrosPrimeiro`. The modules are thin classes that set it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/dataset.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/basedll.h"
#include "host/report/cabecalho.h"
#include "host/report/larguras.h"
#include "reports/common/trial_balances/mgmt.h"
#include "reports/common/trial_balances/lines.h"

namespace nrw::balancetes {

class TnBalanceteGerCruzado : public TnrwBaseDll {
public:
  TnBalanceteGerCruzado(TnrwReport* report, bool centrosPrimeiro);
  ~TnBalanceteGerCruzado() override;

  void ImprimirInterno() override;
  void DoParamChange(TObject* Sender, TnpqParamItem* Param) override;

private:
  void LerParametros();
  void Configurar();
  double MaiorValor();
  void AjustarColunas(double maior);
  void ConfigurarProvedor();
  void ImprimirEmpresa();
  void ImprimirLinha();
  void AvancarRegistro();
  bool ExisteCentroComValor();
  // The current row opens a group: an account by account, a centre by centre.
  bool LinhaTopo() const;
  std::string TituloGrupo() const;
  // Whether lines of its own follow the current first-level line; prints a
  // detail line, the heading of a group it opens when `titulo`.
  bool TemLinhasAbaixo();
  void ImprimirTitulo(int secao, bool titulo);
  // The current row's amounts are all zero (to the cent).
  bool LinhaZerada() const;
  void ImprimeBandaDados();
  void FecharEmpresa(int empresa, const std::string& nome);
  void FecharPaginaEmpresa();
  void DoAfterSection(int secao);
  void TesteQuebra(int secao);
  std::string Valor(double v, int coluna);
  void Liberar();

  void Par(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }
  std::string Par(const std::string& n) const { return Report->GetParams()->GetValues(n); }
  bool Quatro() const { return FForma == 1; }

  const bool FCentrosPrimeiro;

  // ---- parameters ----
  int FForma = 1, FImpNivel = 0, FAssinSocio = 3, FTamanhoBanda = 16, FNumeroLivro = 1, FNumeroFolha = 1;
  bool FGrafico = false, FImpCodigoCCusto = false, FImpContaCcontab = false, FPularLinha = false,
       FAssinCont = false, FQuebraGrupo = false, FInclLivroFol = false, FImpressaoIndividual = false,
       FFrenteVerso = false, FImpFolhaInicial = true, FReportFor = true, FSaldoZero = false;
  int FBandaDados = 8, FBandaCabecalho = 15;
  std::string FCodigoCont, FFiltroOrigem, FCondInclusao, FCondExclusao, FOldCodEmpAtiva;
  TDateTime FDataInicial = 0, FDataFinal = 0;

  // ---- objects of the run ----
  TPaginaBalancete FPagina;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TnDMPowerParam> FProvedor;
  std::unique_ptr<TnClientDataSet> FCopia;  // the company's balances, for the zero-balance tests
  std::unique_ptr<TnClientDataSet> cdsDados;
  TLayoutDadosGer FLayout;
  TnpqLabel* FEtqDescricao = nullptr;
  std::unique_ptr<TColunasValor> FColunasValor;  // the amount columns, from the definition's geometry
  // The detail band's variables (R0..R12, P0..P7) and the generation of the
  // parameters they were looked up in.
  std::vector<TnpqParamItem*> FVariaveisBanda;
  uint64_t FGeracaoVariaveis = 0;

  // ---- the company being printed ----
  TnClientDataSet* FResultado = nullptr;  // the provider's (owned by it)
  int FEmpresa = 0;
  int FContador = 0, FTotal = 0;
  bool FPrimeiraEmpresa = true, FImprimiu = false;
  std::string FGrupoAtual, FGrupoPagina, FCentroAnterior;
  double FBaseGrupoMov = 0, FBaseGrupoAtual = 0, FBaseMov = 0, FBaseAtual = 0;
  TCamposSaldoGer F;
  TField* fLinhaBranco = nullptr;
  bool FTituloPendente = false;   // the next detail line printed is a group's heading
  bool FLinhaPartida = false;   // a wrapped row's later line is printing
};

}  // namespace nrw::balancetes
