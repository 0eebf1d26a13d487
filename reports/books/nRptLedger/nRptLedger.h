// The general ledger module's units (the run, the page events, the line
// layout and the walk of the rows) share this class; see nRptLedger.cpp.
#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/books/assinaturas.h"
#include "host/books/opcoes.h"
#include "host/books/utilmoeda.h"
#include "host/core/centavos.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/object.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/providers/consultacontactb.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/cabecalho.h"
#include "host/report/nrwutilapp.h"
#include "host/report/paramread.h"
#include "reports/common/books/book_rows.h"
#include "reports/common/books/caller_rows.h"
#include "reports/common/books/pages.h"
#include "reports/common/books/routines.h"
#include "reports/common/catalogue/bookfolio.h"

// The module's units are written against the host's namespace.
using namespace nrw;

inline bool SemTexto(const std::string& s) { return Trim(s).empty(); }

// The characters the layout's debit and credit columns hold
// ("999.999.999,99"; the balance one more, its nature).
inline constexpr int kCaracteresValorLinha = 14;

// A field's text on the current row, kept while its value stays the same:
// the account and the day of the ledger's rows repeat from row to row, and
// their texts are compared and printed on each one.
class TTextoCampo {
public:
  const std::string& Texto(TField* campo) {
    const Variant& v = campo->Value();
    const VarType tipo = v.Type();
    if (tipo != VarType::Int && tipo != VarType::Date) {
      FCampo = nullptr;
      FTexto = campo->AsString();
      return FTexto;
    }
    const int64_t inteiro = tipo == VarType::Int ? v.AsInt64() : 0;
    const double data = tipo == VarType::Date ? v.AsDateTime() : 0;
    if (campo != FCampo || tipo != FTipo || inteiro != FInteiro || data != FData) {
      FTexto = campo->AsString();
      FCampo = campo;
      FTipo = tipo;
      FInteiro = inteiro;
      FData = data;
    }
    return FTexto;
  }

private:
  TField* FCampo = nullptr;
  VarType FTipo = VarType::Null;
  int64_t FInteiro = 0;
  double FData = 0;
  std::string FTexto;
};

class TQueryMapper : public TObject {
public:
  TField* CODIGOEMPRESA = nullptr;
  TField* CODIGOESTAB = nullptr;
  TField* DATALCTO = nullptr;
  TField* CONTACTB = nullptr;
  TField* CLASSIFCONTA = nullptr;
  TField* DESCRCONTA = nullptr;
  TField* HISTORICO = nullptr;
  TField* DOCUMENTO = nullptr;
  TField* CONTRAPARTIDA = nullptr;
  TField* SEQUENCIA = nullptr;
  TField* DEBITO = nullptr;
  TField* CREDITO = nullptr;
  TField* SALDO = nullptr;
};

class TnRptLedger : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;
  ~TnRptLedger() override { Liberar(); }

  std::string Versao() override { return "[versao: 1.1.112.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override { livros::DoParamChange(Report->GetParams(), FOldCodEmpAtiva); }
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}
  void DepoisConfigurar(TWinControl* control) override {
    TnrwBaseDll::DepoisConfigurar(control);
    FConfLivroFolha.DepoisConfigurar(Report->GetParams(), control);
  }

private:
  // ---- page events and page furniture ----
  void DoAfterSection(int secao);
  void DoBeforeSection(int secao);
  void FinalizarPagina();
  void EncerrarFolhaComRodape();
  void ImprimirPaginaEmBranco(int codigoEmpresa, bool emBranco);
  void ImprimirFechamento(int codigoEmpresa);
  std::vector<std::string> QuebrarDescricao(const std::string& texto);
  void ImprimirLinhasDescricao(const std::vector<std::string>& linhas);
  Nassinaturaconfiguracao_u::TRecParams& ConfigurarParamsAssinatura(Nassinaturaconfiguracao_u::TRecParams& rec);
  std::vector<int> BlocoRodape() const;
  bool ReconhecimentoNoRodape() const;
  void ImprimirReconhecimentoRodape();
  void ImprimirReconhecimento();
  void ImprimirAssinaturasEmpresa();

  // ---- line layout, account selection, export ----
  void AjustarColunasHistorico(bool filial, bool contrapartida, bool chave, bool documento);
  void AjustarColunasValores(int caracteres);
  double LimiteValoresEmpresa(int empresa);
  double LerLimiteValores(int empresa, TDateTime inicio, TDateTime fim);
  int CaracteresChamador();
  int ColunasDoValor(double valor);
  double FatorMoeda();
  void ImprimirHistoricoQuebrado();
  void LimparVariaveisLinha();
  void ImprimirLinha();
  bool ContaSelecionada(const std::string& classif, double conta);
  void PrepararContasFiltro();
  std::string PegarCodigoEstabFiltro() const;
  static std::string PegarClassifContaTitulo(const std::string& classif);
  TQueryMapper* CriarQueryMapper(TnClientDataSet* dataSet);
  void DefinirTabelaExportacao();
  // The line's variables the export row takes (R1, R2, R3, R4, R6, R7, R8),
  // read before the line is printed; none when no export was asked.
  using TValoresLinha = std::array<std::string, 7>;
  bool Exportando() const { return FQueryFields && Report->ExportRequested(); }
  void GravarLinhaExportacao(const std::string& documento, const TValoresLinha& valores);
  void CopiarVariavelParaCampo(TField* campo, const std::string& texto);

  // ---- run ----
  void LerParametros();
  void MontarListaEmpresas();
  void AjustarPeriodoAtividade();
  void AbrirConsultasEmpresa(int empresa);
  void ImprimirContas(int empresa);
  void FecharLivroEmpresa(int empresa, bool contasImpressas);
  void FrenteVerso(int empresa);
  void Liberar();

  // ---- walk helpers ----
  std::string SaldoParaExibir(const std::string& saldo);
  void AtivarNegritoLinha();
  void DesativarNegritoLinha();
  void ImprimirLinhaTotal(const std::string& legenda, double debito, double credito, bool zeroEmBranco);
  // A figure the ledger sums itself (a consolidated day, its running
  // balance, a total): refused by name beyond what an amount column holds.
  void ConferirFigura(double valor, const std::string& figura);
  bool ContarProgresso();
  // The next row of the ledger; past the last row of the provider's block,
  // the first row of its next block.
  void ProximaLinha() { FLinhas.Proxima(); }
  // The current row's account and date as text (fConta->AsString(),
  // fData->AsString()).
  const std::string& ContaAtual() { return FTextoConta.Texto(fConta); }
  const std::string& DataAtual() { return FTextoData.Texto(fData); }
  // Opens the block of the current row's account: its heading and, on a
  // previous-balance row, the balance brought forward; a caller's account
  // whose first row is an entry opens above it, and the entry prints next.
  void AbrirBloco();
  // The current row has the shape of a previous-balance row: no date and no
  // entry key (every first row of an account from the provider has it).
  bool LinhaDeSaldoAnterior() const;
  void ImprimirLancamento();
  void ImprimirCaixa();
  TValoresLinha Variaveis() const;
  int NaturezaConta(const std::string& classif) const;

  void Par(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }
  // The line's layout variables R1..R18, looked up once per run.
  void Rv(int r, const std::string& v) { FR[std::size_t(r)]->SetValue(v); }
  std::string Rv(int r) const { return RvRef(r); }
  // The same text without a copy: the variable's own, or an empty one.
  const std::string& RvRef(int r) const { return FR[std::size_t(r)]->IsBlank() ? Vazio() : FR[std::size_t(r)]->Value(); }
  static const std::string& Vazio() {
    static const std::string vazio;
    return vazio;
  }
  void LigarVariaveisLinha();
  void DesligarVariaveisLinha();
  std::string Par(const std::string& n) const { return Report->GetParams()->GetValues(n); }

  // ---- state set from the parameters ----
  int FImprimirGrafico = 0;
  bool FImprimeRecTodasFolhas = false;
  bool FImpSocio = false;
  bool FImpContador = false;
  bool FImprimindoReconhecimento = false;
  bool FImprimindoCabecalho = false;  // in the sections printed under the page header
  bool FContinuacao = false;
  int FTotPagina = 0;
  TColor FCorZebra = clBranco;
  std::string FCodigoCont;
  std::string FFiltroContasParc;
  std::string FOldCodEmpAtiva;
  TDateTime FDataInicial = 0, FDataFinal = 0;
  TDateTime FDataInicialParam = 0, FDataFinalParam = 0;
  std::string AContaCtbAnt, AClassifContaAnt, ADescrContaAnt;
  int FTipoSaldoCtb = 0, FImpNumDocumento = 1, FContaTitulo = 1, FChaveLcto = 1, FContraPartida = 1;
  bool FImpRelCadaFilial = true, FInclLivroFol = true;
  int FContasSemMov = 1, FTotalDebCred = 0, FListarSaldo = 1, FNumeroLivro = 1, FNumeroFolha = 2;
  bool FMostrarDocumento = false;
  // The line's geometry of the company being printed: the characters its
  // widest figure takes (the debit and credit columns; the balance one
  // more), and the room the amount columns leave to the history area.
  int FCaracteresValor = 0;
  int FLargAreaHistorico = 0;
  // The optional columns' widths as the layout defines them (read at the
  // first company: a company whose amounts need more room narrows them).
  std::vector<int> FLargurasOpcionais;
  double FFatorMoeda = 0;  // the currency's largest factor over reais (0: not read yet)
  // The largest figure of the company and period last read.
  bool FLimiteLido = false;
  int FLimiteEmpresa = 0;
  TDateTime FLimiteInicio = 0, FLimiteFim = 0;
  double FLimite = 0;
  TTextoCampo FTextoConta, FTextoData;

  std::array<TnpqParamItem*, 19> FR{};  // R1..R18
  // A label of the line whose caption is the variable "[Rn]".
  struct TRotuloLinha {
    TnpqLabel* Rotulo;
    int Variavel;
    std::string Modelo;  // the caption of the definition
  };
  std::vector<TRotuloLinha> FRotulosLinha;
  // The columns broken to their labels' width: variable, label (looked up
  // once per run), and the lines of the entry being printed.
  static constexpr int kColunasQuebradas[] = {2, 3, 4, 10, 5};
  std::array<TnpqLabel*, std::size(kColunasQuebradas)> FRotulosQuebrados{};
  std::array<std::vector<std::string>, std::size(kColunasQuebradas)> FLinhasQuebradas;

  // ---- objects of the run ----
  catalogo::TConfLivroFolha FConfLivroFolha;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  std::unique_ptr<TnControleAssinaturas> FControleAssinatura;
  std::unique_ptr<TnDMPowerParam> FProvedor;
  // The provider, when it gives its rows in blocks (not in the caller mode).
  TnCtbDPConsultaContaCtb* FRazaoEmBlocos = nullptr;
  std::unique_ptr<TQueryMapper> FQueryFields;
  TnClientDataSet* curRazao = nullptr;           // the provider's or the caller's rows (not owned)
  // The walk of a company's rows: the provider's blocks or the caller's rows.
  livros::TLinhasLivro FLinhas;
  // The caller's rows of "pClientRefer" (none: the provider's).
  livros::TLinhasChamador FChamador;
  TnClientDataSet* curEmpresas = nullptr;
  TnClientDataSet* curPlanoEspecContasFiltro = nullptr;
  livros::TContasCaixa FCaixas;                  // the cash accounts with their histories
  TnClientDataSet* curPlano = nullptr;           // chart rows for the account titles
  std::string FSQLContasFiltro, FSQLPlano;

  // Account selection: synthetic accounts of the filter (their classifications)
  // and the classifications of each account of the filter.
  std::set<std::string> FTitulosFiltro;
  std::unordered_map<int64_t, std::vector<std::string>> FClassifFiltro;

  int ixContaCtb = -1, ixTipoConta = -1, ixClassifConta = -1;
  int ixPlanoClassifConta = -1, ixPlanoDescrConta = -1;
  int ixCodigoEmpresa = -1, ixNomeEmpresa = -1, ixCodigoEstab = -1, ixLivro = -1, ixFolha = -1, ixIndice = -1;
  TField *fConta = nullptr, *fClassif = nullptr, *fDescr = nullptr, *fData = nullptr, *fHistorico = nullptr,
         *fContrapartida = nullptr, *fApelido = nullptr, *fOrigLcto = nullptr, *fOrigem = nullptr, *fChave = nullptr,
         *fDocumento = nullptr, *fSaldoAnt = nullptr, *fDeb = nullptr, *fCred = nullptr, *fSaldoDeb = nullptr,
         *fSaldoCred = nullptr, *fEstab = nullptr;

  // ---- state of the walk of one company ----
  struct TEstado {
    int Natureza = 1;
    bool Caixa = false;
    std::string DescrDeb, DescrCred;
    std::string DataLembrada;
    double ContaDeb = 0, ContaCred = 0, DiaDeb = 0, DiaCred = 0, MesDeb = 0, MesCred = 0;
    double CaixaDeb = 0, CaixaCred = 0, SaldoCaixa = 0;
    bool LinhaImpressa = false;
    bool Cancelado = false;
  } E;
  std::array<int, 9> FNaturezas{};
  bool FBlocoImpresso = false;  // a block was printed since the last one was opened (whole run)
  bool FExportacaoDefinida = false;
  int FPaginasAntesLivro = 0;   // pages of the run before the current book began
};
