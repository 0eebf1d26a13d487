// General ledger (Livro Razão): for each company, or each company and branch
// when one book per branch is asked, every account of the period as a block:
// its heading (with the title account above it when asked), the balance
// brought forward, one line per entry with the running balance, and the day,
// month and account totals the user chose. A company that consolidates its
// cash accounts prints one debit and one credit line per day and branch for
// them. Pages carry the company header with book and folio; a page that
// begins inside an account repeats its heading; the last page is closed with
// a diagonal of asterisks, front-and-back books end on an even page, and the
// recognition term and the signatures close every company's book (or the
// foot of every page). Every balance, entry and cash line printed is also a
// row of the export table that replaces the report's main query.
//
// The rows come from the ledger provider, or, with "pClientRefer", from a
// dataset the caller prepared (passed by its handle), of which each company
// prints the rows of its own CODIGOEMPRESA.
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
#include "reports/common/books/paginas.h"
#include "reports/common/books/rotinas.h"
#include "reports/common/catalogue/bookfolio.h"

using namespace nrw;

namespace {

const char* const kMascaraValor = "#,##0.00";
const char* const kMascaraCaixa = "##,###,##0.00";
// Geometry of the entry line, in both layouts, in report units: columns one
// character of the text output (6 units) apart; the debit and credit columns
// hold 14 characters ("999.999.999,99") and the balance 15
// ("999.999.999,99D") at the right edge, so that no amount or balance loses a
// digit in the text output; the history area (the history and the optional
// columns) takes what is left after the date.
constexpr int kGapColuna = 6;
constexpr int kLargValor = 84;
constexpr int kLargSaldo = 90;
constexpr int kLargAreaHistorico = 718 - kLargSaldo - 2 * (kLargValor + kGapColuna) - kGapColuna - 66;

int ParamInt(TnpqPowerParam* p, const std::string& nome, int padrao) {
  return StrToIntDef(Trim(p->GetValues(nome)), padrao);
}

// The balance text without its last character (the "D"/"C" suffix).
std::string SemSufixo(const std::string& s) {
  if (s.empty()) return s;
  std::size_t n = s.size() - 1;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;  // start of the last character
  return s.substr(0, n);
}

bool SemTexto(const std::string& s) { return Trim(s).empty(); }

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

}  // namespace

// Field references into the export table, bound by name.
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
  void ImprimirReconhecimentoRodape();
  void ImprimirAssinaturasEmpresa();

  // ---- line layout, account selection, export ----
  void AjustarColunasHistorico(bool filial, bool contrapartida, bool chave, bool documento);
  void AjustarColunasValores();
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
  bool ContarProgresso();
  // The next row of the ledger; past the last row of the provider's block,
  // the first row of its next block.
  void ProximaLinha();
  // The current row's account and date as text (fConta->AsString(),
  // fData->AsString()).
  const std::string& ContaAtual() { return FTextoConta.Texto(fConta); }
  const std::string& DataAtual() { return FTextoData.Texto(fData); }
  void AbrirBloco();
  void ImprimirLancamento();
  void ImprimirCaixa();
  TValoresLinha Variaveis() const;
  int NaturezaConta(const std::string& classif) const;

  void Par(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }
  // The line's layout variables R1..R18, looked up once per run.
  void Rv(int r, const std::string& v) { FR[std::size_t(r)]->SetValue(v); }
  std::string Rv(int r) const { return FR[std::size_t(r)]->IsBlank() ? std::string() : FR[std::size_t(r)]->GetValue(); }
  void LigarVariaveisLinha();
  void DesligarVariaveisLinha();
  std::string Par(const std::string& n) const { return Report->GetParams()->GetValues(n); }

  // ---- state set from the parameters ----
  int FImprimirGrafico = 0;
  bool FImprimeRecTodasFolhas = false;
  bool FImpSocio = false;
  bool FImpContador = false;
  bool FImprimindoReconhecimento = false;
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
  bool FModoChamador = false;
  bool FMostrarDocumento = false;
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
  TnClientDataSet* curEmpresas = nullptr;
  TnClientDataSet* curPlanoEspecContasFiltro = nullptr;
  TnClientDataSet* curDefHist = nullptr;         // histories of the cash accounts
  TnClientDataSet* curPlano = nullptr;           // chart rows for the account titles
  std::string FSQLContasFiltro, FSQLPlano;
  // The caller's filter, restored at the end of the run.
  bool FFiltroChamadorGuardado = false;
  std::string FFiltroChamador;
  bool FFiltradoChamador = false;

  // Account selection: synthetic accounts of the filter (their classifications)
  // and the classifications of each account of the filter.
  std::set<std::string> FTitulosFiltro;
  std::unordered_map<int64_t, std::vector<std::string>> FClassifFiltro;

  int ixContaCtb = -1, ixTipoConta = -1, ixClassifConta = -1;
  int ixPlanoClassifConta = -1, ixPlanoDescrConta = -1, ixDefHistDescrDeb = -1, ixDefHistDescrCred = -1;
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
    int Contador = 0, Total = 0;
  } E;
  bool FConsolidaCaixa = false;
  std::array<int, 9> FNaturezas{};
  bool FBlocoImpresso = false;  // a block was printed since the last one was opened (whole run)
  bool FExportacaoDefinida = false;
  int FPaginasAntesLivro = 0;   // pages of the run before the current book began
};

// =====================================================================
// Page events
// =====================================================================

std::vector<int> TnRptLedger::BlocoRodape() const {
  const int q = FCabecalho ? FCabecalho->QtdLinhasTermo() : 0;
  std::vector<int> b{20, q, 9, 4, 21, 2};
  if (FImpSocio || FImpContador) b.insert(b.end(), {22, 1, 23, 4});
  return b;
}

void TnRptLedger::DoAfterSection(int secao) {
  if (secao != 1) return;
  if (FCabecalho) FCabecalho->ImpressaoCabecalho();
  Par("pCabContaCtb", "Conta: " + AContaCtbAnt);
  Par("pCabClassifConta", AClassifContaAnt);
  Par("pCabDescrConta", QuebrarDescricao(ADescrContaAnt).front());
  if (FContinuacao) {
    const std::vector<std::string> descricao = QuebrarDescricao(ADescrContaAnt + " (continuação)");
    Par("pCabDescrCont", descricao.front());
    RepPrintSection(12);
    ImprimirLinhasDescricao(descricao);
  }
}

// An account description broken to the headings' description label: the
// first line goes in the heading, the others (ImprimirLinhasDescricao) in
// section 19 under it, so that a long description is shown whole.
std::vector<std::string> TnRptLedger::QuebrarDescricao(const std::string& texto) {
  std::vector<std::string> linhas{texto};
  if (TnpqLabel* l = Report->LabelByName("EtqDescr")) livros::QuebrarNaLargura(linhas, l);
  return linhas;
}

void TnRptLedger::ImprimirLinhasDescricao(const std::vector<std::string>& linhas) {
  for (std::size_t i = 1; i < linhas.size(); ++i) {
    Par("pCabDescrMais", linhas[i]);
    RepPrintSection(19);
  }
}

void TnRptLedger::DoBeforeSection(int secao) {
  // Every page counts, also one begun by a recognition block: the count
  // decides the blank back page of front-and-back books.
  if (secao == 1) {
    Report->SetPageHeaderHeight(144);
    ++FTotPagina;
  }
  if (FImprimindoReconhecimento) return;
  static const int kZebradas[] = {8, 10, 12, 13, 17, 18, 19};
  if (FImprimirGrafico == 1 && std::find(std::begin(kZebradas), std::end(kZebradas), secao) != std::end(kZebradas))
    Nrwutilapp::ZebrarSection(Report, secao, FCorZebra, true);
  if (FImprimeRecTodasFolhas && !Report->NativeCanPrintSection(BlocoRodape())) ImprimirReconhecimentoRodape();
}

// The recognition term (and the signatures) at the foot of the page, then
// the page end; the section being printed goes to the next page.
void TnRptLedger::ImprimirReconhecimentoRodape() {
  FImprimindoReconhecimento = true;
  struct TVolta {
    bool& f;
    ~TVolta() { f = false; }
  } volta{FImprimindoReconhecimento};
  FCabecalho->ImprimeReconhecimento(Par("pImpReconhecimento"), 9, 20, 21, Par("pDataFinal"), true,
                                    FImprimirGrafico == 1, -1, "MemoRec", "DataRec");
  if (FImpSocio || FImpContador) ImprimirAssinaturasEmpresa();
  FinalizarPagina();
}

void TnRptLedger::ImprimirAssinaturasEmpresa() {
  if (!FControleAssinatura || !curEmpresas || curEmpresas->Eof()) return;
  nrw::ImprimirAssinaturasEmpresa(*FControleAssinatura, curEmpresas->Fields(ixCodigoEmpresa)->AsInteger(),
                                  curEmpresas->Fields(ixNomeEmpresa)->AsString());
}

void TnRptLedger::FinalizarPagina() {
  if (FImprimirGrafico == 1) FCorZebra = clZebra;
  if (!Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
}

// Ends a page that holds lines: with the recognition on every page, the term
// goes to its foot first.
void TnRptLedger::EncerrarFolhaComRodape() {
  if (FImprimeRecTodasFolhas && Report->PageCount() > 0 && !Report->CSLIsPageEnd())
    ImprimirReconhecimentoRodape();
  else
    FinalizarPagina();
}

// One page of a company: the page of a period without movement, or the blank
// back page of a front-and-back book. It begins a page of its own. The page
// without movement stops where the closing block (recognition and
// signatures) would no longer fit, so that the block follows on it; the
// blank back page comes after the closing block and is crossed to its foot,
// without any closing text.
void TnRptLedger::ImprimirPaginaEmBranco(int codigoEmpresa, bool emBranco) {
  FCabecalho->Executar(codigoEmpresa);
  if (emBranco)
    FinalizarPagina();
  else
    EncerrarFolhaComRodape();
  Rv(9, "");
  TnpqLabel* etq = Report->LabelByName("Etiqueta6");
  std::vector<int> bloco{17, 1};
  if (!emBranco) {
    const std::vector<int> rodape = BlocoRodape();
    bloco.insert(bloco.end(), rodape.begin(), rodape.end());
  }
  // The back page holds nothing but its caption and diagonal: the handler
  // that prints the recognition at the foot of every page stays out.
  const bool suprimir = FImprimindoReconhecimento;
  FImprimindoReconhecimento = emBranco || suprimir;
  for (int i = 1; i <= 55; ++i) {
    if (!Report->NativeCanPrintSection(bloco)) break;
    // The caption and the diagonal fit the label in the text output too.
    if (i != 25) {
      Rv(9, livros::RecuoNaLargura(etq, std::size_t(i) * livros::kPassoDiagonal, "**"));
    } else if (!emBranco) {
      Rv(9, livros::RecuoNaLargura(etq, 100, "P E R Í O D O   S E M   M O V I M E N T O"));
    } else {
      if (etq) {
        etq->Font.Style = fsBold;
        etq->Font.Size = 10;
      }
      Rv(9, livros::RecuoNaLargura(etq, 100, "   E M   B R A N C O"));
    }
    RepPrintSection(17);
    if (etq) {
      etq->Font.Style = 0;
      etq->Font.Size = 8;
    }
  }
  FImprimindoReconhecimento = suprimir;
}

Nassinaturaconfiguracao_u::TRecParams& TnRptLedger::ConfigurarParamsAssinatura(
    Nassinaturaconfiguracao_u::TRecParams& rec) {
  rec = {};
  rec.Report = Report;
  rec.SecaoEspaco = 22;
  rec.SecaoAssinaturas = 23;
  rec.SecaoFechamento = 24;
  rec.OpcaoSocio = StrToInt(Par("pAssinSocio"));
  rec.ImprimirContador = FImpContador;
  rec.DataAssinatura = FDataFinal;
  rec.ImprimirRegistro = true;
  rec.CodigoContador = FCodigoCont;
  rec.UmaPorLinha = false;
  rec.TipoAssinaturaContador = 1;
  rec.TipoAssinaturaSocio = 1;
  return rec;
}

// =====================================================================
// Line layout, account selection, export
// =====================================================================

void TnRptLedger::AjustarColunasHistorico(bool filial, bool contrapartida, bool chave, bool documento) {
  TnpqLabel* hist = Report->LabelByName("Historico");
  TnpqLabel* valorHist = Report->LabelByName("ValorHistorico");
  if (!hist || !valorHist) return;
  struct TColuna {
    bool Mostrar;
    const char* Titulo;
    const char* Valor;
  };
  const TColuna colunas[] = {{contrapartida, "Contrapartida", "ValorContrapartida"},
                             {chave, "Chave", "ValorChave"},
                             {documento, "Documento", "ValorDocumento"},
                             {filial, "LblFilial", "EtqFilial"}};
  hist->Width = kLargAreaHistorico;
  for (const TColuna& c : colunas)
    if (TnpqLabel* t = Report->LabelByName(c.Titulo); c.Mostrar && t) hist->Width -= t->Width + kGapColuna;
  valorHist->Width = hist->Width;
  int x = hist->Left + hist->Width + kGapColuna;
  for (const TColuna& c : colunas) {
    TnpqLabel* t = Report->LabelByName(c.Titulo);
    if (!c.Mostrar || !t) continue;
    t->Left = x;
    if (TnpqLabel* v = Report->LabelByName(c.Valor)) v->Left = x;
    x += t->Width + kGapColuna;
  }
}

// The debit, credit and balance columns share what the history area leaves
// of the line; the graphic layout prints the amounts in a smaller type.
void TnRptLedger::AjustarColunasValores() {
  TnpqLabel* hist = Report->LabelByName("Historico");
  if (!hist) return;
  const int inicio = hist->Left + kLargAreaHistorico + kGapColuna;
  const char* pares[][2] = {{"TitDebito", "Etiqueta12"}, {"TitCredito", "Etiqueta3"}, {"TitSaldo", "Etiqueta21"}};
  for (int i = 0; i < 3; ++i)
    for (const char* n : pares[i])
      if (TnpqLabel* l = Report->LabelByName(n)) {
        l->Left = inicio + i * (kLargValor + kGapColuna);
        l->Width = i == 2 ? kLargSaldo : kLargValor;
        if (FImprimirGrafico == 1 && l->Section == 8) l->Font.Size = 6;
      }
}

// Breaks the text columns of the line (history, counterpart, key, document,
// branch) so that each fits its label in the page font and in the text
// output, in both layouts; the entry takes as many lines as its longest
// column, and nothing of a text is lost. The first line carries the date and
// the amounts; the lines before the last are printed here, the last one is
// left in the variables for the caller to print.
void TnRptLedger::ImprimirHistoricoQuebrado() {
  constexpr std::size_t kQtd = std::size(kColunasQuebradas);
  std::array<std::vector<std::string>, kQtd>& linhas = FLinhasQuebradas;
  std::size_t n = 1;
  for (std::size_t c = 0; c < kQtd; ++c) {
    std::vector<std::string>& v = linhas[c];
    livros::DividirLinhas(Rv(kColunasQuebradas[c]), v, true);
    // An empty text is one empty line whatever the label's width.
    TnpqLabel* rotulo = FRotulosQuebrados[c];
    if (rotulo && rotulo->Visible && !(v.size() == 1 && v[0].empty())) livros::QuebrarNaLargura(v, rotulo);
    n = std::max(n, v.size());
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0)
      for (int r = 1; r <= 18; ++r)
        if (r != 9) Rv(r, std::string());
    for (std::size_t c = 0; c < kQtd; ++c)
      Rv(kColunasQuebradas[c], i < linhas[c].size() ? linhas[c][i] : std::string());
    if (i + 1 < n) ImprimirLinha();
  }
}

// Prints a line (section 8); its texts were fitted to their columns before.
// The texts go to the line's labels as their captions, the very text their
// "[Rn]" captions show (a blank variable shows nothing), so that the line is
// not expanded from the variables label by label; a text of several lines
// (none is, as the line's texts are broken before) keeps the definition's
// caption, so that the section is laid out as the variables would have it.
void TnRptLedger::ImprimirLinha() {
  for (TRotuloLinha& r : FRotulosLinha) {
    const TnpqParamItem* v = FR[std::size_t(r.Variavel)];
    if (v->IsBlank())
      r.Rotulo->Caption.clear();
    else if (v->GetValue().find('\n') == std::string::npos)
      r.Rotulo->Caption = v->GetValue();
    else
      r.Rotulo->Caption = r.Modelo;
  }
  RepPrintSection(8);
}

void TnRptLedger::LimparVariaveisLinha() {
  for (int r = 1; r <= 18; ++r) Rv(r, " ");
}

// The accounts of the filter are read once per company into a set of the
// synthetic accounts' classifications and, per account, its classifications;
// an account is selected when it is in the filter, or lies under a synthetic
// account of the filter (by levels of the classification, as the ledger
// provider selects), wherever it comes in the rows.
void TnRptLedger::PrepararContasFiltro() {
  FTitulosFiltro.clear();
  FClassifFiltro.clear();
  if (!curPlanoEspecContasFiltro) return;
  TField* c = curPlanoEspecContasFiltro->Fields(ixContaCtb);
  TField* t = curPlanoEspecContasFiltro->Fields(ixTipoConta);
  TField* k = curPlanoEspecContasFiltro->Fields(ixClassifConta);
  for (curPlanoEspecContasFiltro->First(); !curPlanoEspecContasFiltro->Eof(); curPlanoEspecContasFiltro->Next()) {
    const std::string classif = Trim(k->AsString());
    if (t->AsInteger() == 1) FTitulosFiltro.insert(classif);
    FClassifFiltro[c->AsLargeInt()].push_back(classif);
  }
  curPlanoEspecContasFiltro->First();
}

bool TnRptLedger::ContaSelecionada(const std::string& classif, double conta) {
  if (FFiltroContasParc.empty()) return true;
  const std::string c = Trim(classif);
  auto it = FClassifFiltro.find(static_cast<int64_t>(conta));
  if (it != FClassifFiltro.end())
    for (const std::string& k : it->second)
      if (Nctbsfuncoes_u::ClassifSubordinada(c, k)) return true;
  // The synthetic accounts above the classification, from the nearest.
  for (std::size_t p = c.size(); p > 0; --p)
    if ((p == c.size() || c[p] == '.') && FTitulosFiltro.count(c.substr(0, p))) return true;
  return false;
}

std::string TnRptLedger::PegarCodigoEstabFiltro() const {
  const int estab = curEmpresas->Fields(ixCodigoEstab)->AsInteger();
  return estab == 0 ? "1" : IntToStr(estab);
}

std::string TnRptLedger::PegarClassifContaTitulo(const std::string& classif) {
  const std::string aparada = Trim(classif);
  for (std::size_t p = aparada.size(); p >= 1; --p)
    if (p - 1 < classif.size() && classif[p - 1] == '.') return classif.substr(0, p - 1);
  return aparada;
}

TQueryMapper* TnRptLedger::CriarQueryMapper(TnClientDataSet* dataSet) {
  auto m = std::make_unique<TQueryMapper>();
  m->CODIGOEMPRESA = dataSet->FieldByName("CODIGOEMPRESA");
  m->CODIGOESTAB = dataSet->FieldByName("CODIGOESTAB");
  m->DATALCTO = dataSet->FieldByName("DATALCTO");
  m->CONTACTB = dataSet->FieldByName("CONTACTB");
  m->CLASSIFCONTA = dataSet->FieldByName("CLASSIFCONTA");
  m->DESCRCONTA = dataSet->FieldByName("DESCRCONTA");
  m->HISTORICO = dataSet->FieldByName("HISTORICO");
  m->DOCUMENTO = dataSet->FieldByName("DOCUMENTO");
  m->CONTRAPARTIDA = dataSet->FieldByName("CONTRAPARTIDA");
  m->SEQUENCIA = dataSet->FieldByName("SEQUENCIA");
  m->DEBITO = dataSet->FieldByName("DEBITO");
  m->CREDITO = dataSet->FieldByName("CREDITO");
  m->SALDO = dataSet->FieldByName("SALDO");
  return m.release();
}

// The main query becomes the export table (once per run, at the first
// company with rows).
void TnRptLedger::DefinirTabelaExportacao() {
  DataSet->Close();
  TFieldDefs& d = DataSet->FieldDefs();
  d.Clear();
  d.Add("CODIGOEMPRESA", ftInteger);
  d.Add("CODIGOESTAB", ftInteger);
  d.Add("DATALCTO", ftDate);
  d.Add("CONTACTB", ftFloat);
  d.Add("DESCRCONTA", ftString, 50);
  d.Add("CLASSIFCONTA", ftString, 30);
  d.Add("HISTORICO", ftString, 150);
  d.Add("DOCUMENTO", ftString, 20);
  d.Add("CONTRAPARTIDA", ftFloat);
  d.Add("SEQUENCIA", ftFloat);
  d.Add("DEBITO", ftFloat);
  d.Add("CREDITO", ftFloat);
  d.Add("SALDO", ftString, 20);
  DataSet->CreateDataSet();
  DataSet->SetLogChanges(false);
  FQueryFields.reset(CriarQueryMapper(DataSet));
  FExportacaoDefinida = true;
}

// A layout variable into a field: a blank text leaves the field empty; a
// number field takes the text without its thousands points, and a text that
// is not a number (a counterpart or key of letters) leaves it empty too; a
// date field takes a "dd/mm/yyyy" text, empty when it is not a date.
void TnRptLedger::CopiarVariavelParaCampo(TField* campo, const std::string& texto) {
  if (SemTexto(texto)) {
    campo->Clear();
    return;
  }
  if (campo->IsFloatField()) {
    double v = 0;
    if (TryStrToFloat(Trim(StringReplaceAll(texto, ".", "")), v))
      campo->SetAsFloat(v);
    else
      campo->Clear();
    return;
  }
  if (campo->DataType() == ftDate) {
    TDateTime d = 0;
    if (TryStrToDateTime(Trim(texto), d))
      campo->SetAsDateTime(d);
    else
      campo->Clear();
    return;
  }
  campo->SetAsString(texto);
}

TnRptLedger::TValoresLinha TnRptLedger::Variaveis() const {
  if (!Exportando()) return {};
  return {Rv(1), Rv(2), Rv(3), Rv(4), Rv(6), Rv(7), Rv(8)};
}

void TnRptLedger::LigarVariaveisLinha() {
  for (int r = 1; r <= 18; ++r) FR[std::size_t(r)] = Report->GetParams()->Param("R" + std::to_string(r));
  static const char* const kRotulos[] = {"ValorHistorico", "ValorContrapartida", "ValorChave", "ValorDocumento",
                                         "EtqFilial"};
  for (std::size_t c = 0; c < FRotulosQuebrados.size(); ++c) FRotulosQuebrados[c] = Report->LabelByName(kRotulos[c]);
  // The labels of the line whose caption is one of the variables.
  FRotulosLinha.clear();
  for (int i = 0; i < Report->GetObjectCount(); ++i) {
    auto* l = dynamic_cast<TnpqLabel*>(Report->GetObjects(i));
    if (!l || l->Section != 8 || !l->Field.empty() || !l->Lines.empty() || l->Caption.size() < 4 ||
        l->Caption.compare(0, 2, "[R") != 0 || l->Caption.back() != ']')
      continue;
    int r = 0;
    if (TryStrToInt(l->Caption.substr(2, l->Caption.size() - 3), r) && r >= 1 && r <= 18 &&
        l->Caption == "[R" + std::to_string(r) + "]")
      FRotulosLinha.push_back({l, r, l->Caption});
  }
}

void TnRptLedger::DesligarVariaveisLinha() {
  for (TRotuloLinha& r : FRotulosLinha) r.Rotulo->Caption = r.Modelo;
  FRotulosLinha.clear();
}

void TnRptLedger::GravarLinhaExportacao(const std::string& documento, const TValoresLinha& v) {
  if (!Exportando()) return;
  TQueryMapper& q = *FQueryFields;
  DataSet->Append();
  q.CODIGOEMPRESA->SetAsInteger(curEmpresas->Fields(ixCodigoEmpresa)->AsInteger());
  q.CODIGOESTAB->SetAsInteger(curEmpresas->Fields(ixCodigoEstab)->AsInteger());
  q.CONTACTB->SetAsFloat(StrToFloatDef(AContaCtbAnt, 0));
  q.CLASSIFCONTA->SetAsString(AClassifContaAnt);
  q.DESCRCONTA->SetAsString(ADescrContaAnt);
  q.DOCUMENTO->SetAsString(documento);
  CopiarVariavelParaCampo(q.DATALCTO, v[0]);
  CopiarVariavelParaCampo(q.HISTORICO, v[1]);
  CopiarVariavelParaCampo(q.CONTRAPARTIDA, v[2]);
  CopiarVariavelParaCampo(q.SEQUENCIA, v[3]);
  CopiarVariavelParaCampo(q.DEBITO, v[4]);
  CopiarVariavelParaCampo(q.CREDITO, v[5]);
  CopiarVariavelParaCampo(q.SALDO, v[6]);
  DataSet->Post();
  Report->ExportRowPosted();
}

// =====================================================================
// The walk of one company's rows
// =====================================================================

int TnRptLedger::NaturezaConta(const std::string& classif) const {
  const std::string c = Trim(classif);
  // A classification that does not start with a digit counts as group 1; a
  // group outside the natures (group 0) is read as a debit account.
  int grupo = 1;
  if (!c.empty() && c[0] >= '0' && c[0] <= '9') grupo = c[0] - '0';
  if (grupo < 1 || grupo > 9) return 1;
  return FNaturezas[std::size_t(grupo - 1)] == -1 ? -1 : 1;
}

bool TnRptLedger::ContarProgresso() {
  ++E.Contador;
  if (Report->CSLShowProgress(E.Contador, E.Total)) E.Cancelado = true;
  return E.Cancelado;
}

void TnRptLedger::ProximaLinha() {
  curRazao->Next();
  if (curRazao->Eof() && FRazaoEmBlocos && FRazaoEmBlocos->ProximoBloco()) curRazao->First();
}

std::string TnRptLedger::SaldoParaExibir(const std::string& saldo) {
  if (curRazao->Eof()) return saldo;
  switch (FListarSaldo) {
    case 1:
      return saldo;
    case 2:
      return !E.DataLembrada.empty() && DataAtual() != E.DataLembrada ? saldo : std::string();
    case 3: {
      if (E.DataLembrada.empty()) return std::string();
      const bool outroMes = MonthOf(StrToDateDef(DataAtual(), 0)) != MonthOf(StrToDateDef(E.DataLembrada, 0));
      return outroMes || ContaAtual() != AContaCtbAnt ? saldo : std::string();
    }
    case 4:
      return !AContaCtbAnt.empty() && ContaAtual() != AContaCtbAnt ? saldo : std::string();
    default:
      return std::string();
  }
}

void TnRptLedger::AtivarNegritoLinha() {
  if (FImprimirGrafico != 1) return;
  for (const char* n : {"DataLcto", "ValorHistorico", "Etiqueta12", "Etiqueta3", "Etiqueta21"})
    if (TnpqLabel* l = Report->LabelByName(n)) l->Font.Style = fsBold;
}

void TnRptLedger::DesativarNegritoLinha() {
  if (FImprimirGrafico != 1) return;
  for (const char* n : {"DataLcto", "ValorHistorico", "Etiqueta12", "Etiqueta3", "Etiqueta21"})
    if (TnpqLabel* l = Report->LabelByName(n)) l->Font.Style = 0;
}

void TnRptLedger::ImprimirLinhaTotal(const std::string& legenda, double debito, double credito, bool zeroEmBranco) {
  // As many asterisks as the date column holds in the text output.
  TnpqLabel* data = Report->LabelByName("DataLcto");
  const int asteriscos = data ? std::max(1, data->Width / 6) : 10;
  Rv(1, Npqutil::RepeatChar("*", asteriscos));
  Rv(2, legenda);
  Rv(6, zeroEmBranco && debito == 0 ? " " : FormatFloat(kMascaraValor, debito));
  Rv(7, zeroEmBranco && credito == 0 ? " " : FormatFloat(kMascaraValor, credito));
  AtivarNegritoLinha();
  ImprimirLinha();
  DesativarNegritoLinha();
  LimparVariaveisLinha();
}

// On the previous-balance row of a new account.
void TnRptLedger::AbrirBloco() {
  if (FBlocoImpresso && Report->NativeCanPrintSection(11)) RepPrintSection(11);
  FBlocoImpresso = false;

  const std::string conta = ContaAtual();
  const std::string classif = fClassif->AsString();
  const std::string descr = fDescr->AsString();
  E.Natureza = NaturezaConta(classif);
  Par("pCabContaCtb", "Conta: " + conta);
  Par("pCabClassifConta", classif);
  Par("pCabDescrConta", descr);
  if (FContaTitulo == 1 && curPlano) {
    bool achou = curPlano->FindKey({Variant(classif), Variant(1)});
    if (!achou) achou = curPlano->FindKey({Variant(PegarClassifContaTitulo(classif)), Variant(1)});
    if (achou) {
      Par("pCabTitulo", "Título: " + curPlano->Fields(ixPlanoClassifConta)->AsString());
      // A long title description wraps in its label (section 13 grows by a
      // line for each further line), broken here so that the heading's
      // block below counts its lines.
      std::vector<std::string> titulo{curPlano->Fields(ixPlanoDescrConta)->AsString()};
      if (TnpqLabel* l = Report->LabelByName("EtqDescrTitulo")) livros::QuebrarNaLargura(titulo, l);
      std::string texto;
      for (const std::string& linha : titulo) texto += (texto.empty() ? "" : "\n") + linha;
      Par("pCabContaTitulo", texto);
    }
  }

  // The cash accounts the company consolidates, with their histories.
  E.Caixa = false;
  if (FConsolidaCaixa && curDefHist &&
      curDefHist->FindKey({Variant(curEmpresas->Fields(ixCodigoEmpresa)->AsInteger()), Variant(fConta->AsLargeInt())})) {
    E.Caixa = true;
    E.DescrDeb = curDefHist->Fields(ixDefHistDescrDeb)->AsString();
    E.DescrCred = curDefHist->Fields(ixDefHistDescrCred)->AsString();
  }

  // The balance brought forward.
  Rv(1, DateToStr(FDataInicialParam - 1));
  Rv(2, Zhconsts::nCtbSSaldoAnterior);
  AtivarNegritoLinha();
  const std::string saldoDeb = fSaldoDeb->AsString(), saldoCred = fSaldoCred->AsString();
  std::string b;
  if (!saldoDeb.empty()) {
    b = SemSufixo(saldoDeb);
    Rv(6, b);
    Rv(7, " ");
  } else {
    b = SemSufixo(saldoCred);
    Rv(6, " ");
    Rv(7, b);
  }
  Rv(8, FListarSaldo == 1 ? (!saldoDeb.empty() ? saldoDeb : saldoCred) : std::string());
  AContaCtbAnt = conta;
  AClassifContaAnt = classif;
  ADescrContaAnt = descr;
  E.SaldoCaixa = fSaldoAnt->AsFloat();
  const std::string documento = fDocumento->AsString();
  if (ContarProgresso()) return;

  // Always past the previous-balance row: it is never an entry.
  ProximaLinha();
  const bool temLancamentos = !curRazao->Eof() && ContaAtual() == AContaCtbAnt;
  if (!temLancamentos && !(FContasSemMov == 1 && b != "0,00")) return;

  FContinuacao = false;
  // The heading keeps its first line (the balance brought forward) with it,
  // and the room of the recognition at the foot of every page.
  const int cabecalho = FContaTitulo == 1 ? 13 : 10;
  const std::vector<std::string> descricao = QuebrarDescricao(descr);
  Par("pCabDescrConta", descricao.front());
  // Each further line of the title description makes section 13 one line
  // taller: as tall as a line of section 19.
  const std::string titulo = Par("pCabContaTitulo");
  const int titulosMais = cabecalho == 13 ? int(std::count(titulo.begin(), titulo.end(), '\n')) : 0;
  std::vector<int> bloco{cabecalho, 1, 19, int(descricao.size()) - 1 + titulosMais, 8, 1};
  if (FImprimeRecTodasFolhas) {
    const std::vector<int> rodape = BlocoRodape();
    bloco.insert(bloco.end(), rodape.begin(), rodape.end());
  }
  if (Report->PageCount() > 0 && !Report->CSLIsPageEnd() && !Report->NativeCanPrintSection(bloco)) {
    if (FImprimeRecTodasFolhas)
      EncerrarFolhaComRodape();
    else
      Report->SetCSLIsPageEnd(true);
  }
  RepPrintSection(cabecalho);
  ImprimirLinhasDescricao(descricao);
  const auto valores = Variaveis();
  ImprimirLinha();
  GravarLinhaExportacao(documento, valores);
  DesativarNegritoLinha();
  LimparVariaveisLinha();
  FBlocoImpresso = true;
  E.LinhaImpressa = true;
}

void TnRptLedger::ImprimirLancamento() {
  const std::string data = DataAtual();
  Rv(1, data);
  Rv(2, fHistorico->AsString());
  Rv(5, fApelido->AsString());
  if (FContraPartida == 1) Rv(3, fContrapartida->AsString());
  if (FChaveLcto == 1) Rv(4, fChave->AsString());
  if (FMostrarDocumento) Rv(10, fDocumento->AsString());
  const double deb = fDeb->AsFloat(), cred = fCred->AsFloat();
  if (deb != 0)
    Rv(6, FormatFloat(kMascaraValor, deb));
  else
    Rv(7, FormatFloat(kMascaraValor, cred));
  const std::string saldoDeb = fSaldoDeb->AsString();
  const std::string saldo = !saldoDeb.empty() ? saldoDeb : fSaldoCred->AsString();
  if (FTotalDebCred >= 1 && FTotalDebCred <= 3) {
    E.ContaDeb += deb;
    E.ContaCred += cred;
    if (FTotalDebCred == 2) E.DiaDeb += deb, E.DiaCred += cred;
    if (FTotalDebCred == 3) E.MesDeb += deb, E.MesCred += cred;
  }
  AContaCtbAnt = ContaAtual();
  E.DataLembrada = data;
  const std::string documento = Exportando() ? fDocumento->AsString() : std::string();
  if (ContarProgresso()) return;
  ProximaLinha();

  Rv(8, SaldoParaExibir(saldo));
  const auto valores = Variaveis();
  ImprimirHistoricoQuebrado();
  ImprimirLinha();
  GravarLinhaExportacao(documento, valores);
  E.LinhaImpressa = true;
  LimparVariaveisLinha();

  // Totals: the next row (already current) tells whether a day, a month or
  // the account ended.
  const bool fimConta = curRazao->Eof() || ContaAtual() != AContaCtbAnt;
  switch (FTotalDebCred) {
    case 1:
      if (fimConta) {
        ImprimirLinhaTotal("Totais da conta", E.ContaDeb, E.ContaCred, true);
        E.ContaDeb = E.ContaCred = 0;
      }
      break;
    case 2:
      if (fimConta) {
        ImprimirLinhaTotal("Totais do dia", E.DiaDeb, E.DiaCred, false);
        ImprimirLinhaTotal("Totais da conta", E.ContaDeb, E.ContaCred, false);
        E.DiaDeb = E.DiaCred = E.ContaDeb = E.ContaCred = 0;
      } else if (DataAtual() != E.DataLembrada) {
        ImprimirLinhaTotal("Totais do dia", E.DiaDeb, E.DiaCred, true);
        RepPrintSection(9);
        E.DiaDeb = E.DiaCred = 0;
      }
      break;
    case 3:
      if (fimConta) {
        ImprimirLinhaTotal("Totais do mês", E.MesDeb, E.MesCred, false);
        ImprimirLinhaTotal("Totais da conta", E.ContaDeb, E.ContaCred, false);
        E.MesDeb = E.MesCred = E.ContaDeb = E.ContaCred = 0;
      } else {
        const TDateTime proxima = StrToDateDef(DataAtual(), 0), lembrada = StrToDateDef(E.DataLembrada, 0);
        if (MonthOf(proxima) != MonthOf(lembrada) || YearOf(proxima) != YearOf(lembrada)) {
          ImprimirLinhaTotal("Totais do mês", E.MesDeb, E.MesCred, true);
          RepPrintSection(9);
          E.MesDeb = E.MesCred = 0;
        }
      }
      break;
    default:
      break;
  }
  FContinuacao = false;
}

// Entries of a consolidated cash account: one debit and one credit line per
// run of rows of the same account, date and branch.
void TnRptLedger::ImprimirCaixa() {
  double runDeb = 0, runCred = 0;
  std::string data, estab, apelido;
  for (;;) {
    runDeb += fDeb->AsFloat();
    runCred += fCred->AsFloat();
    data = DataAtual();
    estab = fEstab->AsString();
    apelido = fApelido->AsString();
    ProximaLinha();
    if (!curRazao->Eof() && ContaAtual() == AContaCtbAnt && DataAtual() == data &&
        fEstab->AsString() == estab) {
      if (ContarProgresso()) return;
      continue;
    }
    break;
  }
  E.DataLembrada = data;
  auto linha = [&](bool debito, double valor) {
    if (debito)
      E.SaldoCaixa += E.Natureza == -1 ? -valor : valor;
    else
      E.SaldoCaixa += E.Natureza == -1 ? valor : -valor;
    Rv(1, data);
    Rv(2, Nutil::MontarHist(debito ? E.DescrDeb : E.DescrCred, ""));
    Rv(5, apelido);
    Rv(6, debito ? FormatFloat(kMascaraCaixa, valor) : " ");
    Rv(7, debito ? " " : FormatFloat(kMascaraCaixa, valor));
    Rv(8, SaldoParaExibir(livros::FormatarSaldoNatureza(E.SaldoCaixa, E.Natureza)));
    if (valor != 0) {
      const auto valores = Variaveis();
      ImprimirHistoricoQuebrado();
      ImprimirLinha();
      GravarLinhaExportacao("", valores);
    }
    LimparVariaveisLinha();
  };
  linha(true, runDeb);
  linha(false, runCred);
  E.CaixaDeb += runDeb;
  E.CaixaCred += runCred;
  const bool fimConta = curRazao->Eof() || ContaAtual() != AContaCtbAnt;
  if (FTotalDebCred >= 1 && FTotalDebCred <= 3 && fimConta) {
    ImprimirLinhaTotal("Totais da conta", E.CaixaDeb, E.CaixaCred, true);
    E.CaixaDeb = E.CaixaCred = 0;
  }
  E.LinhaImpressa = true;
  FContinuacao = false;
  ContarProgresso();
}

void TnRptLedger::ImprimirContas(int) {
  curRazao->First();
  while (!curRazao->Eof() && !E.Cancelado) {
    if (FModoChamador && fConta->IsNull()) {
      if (ContarProgresso()) break;
      ProximaLinha();
      continue;
    }
    if (!FFiltroContasParc.empty() && !ContaSelecionada(fClassif->AsString(), fConta->AsFloat())) {
      AContaCtbAnt = ContaAtual();
      if (ContarProgresso()) break;
      ProximaLinha();
      continue;
    }
    if (ContaAtual() != AContaCtbAnt) {
      AbrirBloco();
      continue;
    }
    FContinuacao = true;
    if (E.Caixa)
      ImprimirCaixa();
    else
      ImprimirLancamento();
  }
}

// =====================================================================
// The run
// =====================================================================

void TnRptLedger::LerParametros() {
  TnpqPowerParam* p = Report->GetParams();
  FTipoSaldoCtb = ParamInt(p, "pTipoSaldoCtb", 0);
  FImpNumDocumento = ParamInt(p, "pImpNumDocumento", 1);
  FInclLivroFol = ParamInt(p, "pInclLivroFol", 1) == 1;
  FContaTitulo = ParamInt(p, "pContaTitulo", 1);
  FChaveLcto = ParamInt(p, "pChaveLcto", 1);
  FContraPartida = ParamInt(p, "pContraPartida", 1);
  FImpRelCadaFilial = ParamInt(p, "pImpRelCadaFilial", 1) == 1;
  FContasSemMov = ParamInt(p, "pContasSemMov", 1);
  FTotalDebCred = ParamInt(p, "pTotalDebCred", 0);
  FListarSaldo = ParamInt(p, "pListarSaldo", 1);
  FNumeroLivro = ParamInt(p, "pNumeroLivro", 1);
  FNumeroFolha = ParamInt(p, "pNumeroFolha", 2);
  FFiltroContasParc = Trim(Par("pContaCtb"));
  FImprimirGrafico = ParamInt(p, "pImprimirGrafico", 0);
  FImprimeRecTodasFolhas = !SemTexto(Par("pImpReconhecimento")) && ParamInt(p, "pImpReconhecimentoTodasFolhas", 0) == 1;
  const int assinSocio = ParamInt(p, "pAssinSocio", 3);
  FImpSocio = assinSocio == 1 || assinSocio == 2;
  FImpContador = ParamInt(p, "pAssinCont", 0) == 1;
  FCodigoCont = Trim(Par("pCodigoCont"));
  if (FImprimirGrafico == 1) FCorZebra = clBranco;
}

void TnRptLedger::MontarListaEmpresas() {
  const std::string empresas = Trim(Par("pCodigoEmpresa"));
  const std::string estabs = Trim(Par("pCodigoEstab"));
  if (!FImpRelCadaFilial) {
    std::string sql =
        "select distinct E.CODIGOEMPRESA ,E.NOMEEMPRESA ,CAST (0 as integer) CODIGOFILIAL from EMPRESA E, ESTAB A "
        " where E.CodigoEmpresa = A.CodigoEmpresa ";
    if (!empresas.empty()) sql += " and " + Nutilinclusao::FilterInterval({"E.CodigoEmpresa"}, empresas, {1}, false, 0);
    sql += " order by E.CODIGOEMPRESA";
    curEmpresas = Nutildb::ExecutarSQL(sql, Variant(), true, false, -1, "", nullptr, true);
  } else {
    // The book-and-folio settings the user left on the form, when they were
    // made for these same company and branch texts.
    curEmpresas = catalogo::ClonarLinhasLivroFolha(FConfLivroFolha.cdsConfLivroFolha.get(), empresas, estabs);
    if (!curEmpresas) {
      std::string sql =
          "select E.CODIGOEMPRESA , E.NOMEEMPRESA , F.CODIGOESTAB , CAST (0 as integer) LIVRO , CAST (0 as integer) "
          "FOLHA , CAST (-2 as integer) INDICE from EMPRESA E join ESTAB F on E.CODIGOEMPRESA = F.CODIGOEMPRESA "
          "where 0 = 0 ";
      if (!empresas.empty()) sql += Nutilinclusao::FilterInterval({"E.CODIGOEMPRESA"}, empresas, {1}, true, 1);
      if (!estabs.empty()) sql += Nutilinclusao::FilterInterval({"F.CODIGOESTAB"}, estabs, {1}, true, 1);
      sql += " order by E.CODIGOEMPRESA, F.CODIGOESTAB";
      curEmpresas = Nutildb::ExecutarSQL(sql, Variant(), true, false, -1, "", nullptr, true);
    }
  }
  ixCodigoEmpresa = curEmpresas->FieldByName("CODIGOEMPRESA")->Index();
  ixNomeEmpresa = curEmpresas->FieldByName("NOMEEMPRESA")->Index();
  ixCodigoEstab = curEmpresas->FieldByName(FImpRelCadaFilial ? "CODIGOESTAB" : "CODIGOFILIAL")->Index();
  if (FImpRelCadaFilial) {
    ixLivro = curEmpresas->FieldByName("LIVRO")->Index();
    ixFolha = curEmpresas->FieldByName("FOLHA")->Index();
    ixIndice = curEmpresas->FieldByName("INDICE")->Index();
  }
}

// The period of the current company row, clipped to the branch's first
// history date and its closing date.
void TnRptLedger::AjustarPeriodoAtividade() {
  const VariantArray chave{Variant(static_cast<long long>(curEmpresas->Fields(ixCodigoEmpresa)->AsInteger())),
                           Variant(static_cast<long long>(StrToInt(PegarCodigoEstabFiltro())))};
  const std::string w = "CODIGOEMPRESA = :pEmpresa and CODIGOESTAB = :pEstab";
  const Variant h = nDMSQLDataSet::PegarValorCampo("ESTABHISTORICO", "MIN(DATAHISTORICO)", w, VarArrayOf(chave));
  const Variant e = nDMSQLDataSet::PegarValorCampo("ESTAB", "DATAENCERATIV", w, VarArrayOf(chave));
  const TDateTime ini = FDataInicialParam, fim = FDataFinalParam;
  if (h.IsNull() || ini > h.AsDateTime() || fim <= h.AsDateTime())
    FDataInicial = ini;
  else
    FDataInicial = h.AsDateTime();
  if (e.IsNull() || fim <= e.AsDateTime())
    FDataFinal = fim;
  else
    FDataFinal = e.AsDateTime();
}

// The company's account filter, cash-account histories and chart rows: the
// statements are built at the first company and re-run for the next.
void TnRptLedger::AbrirConsultasEmpresa(int empresa) {
  const Variant cod(static_cast<long long>(empresa));
  if (!FFiltroContasParc.empty()) {
    if (!curPlanoEspecContasFiltro) {
      curPlanoEspecContasFiltro = Nutildb::ExecutarSQL(FSQLContasFiltro, cod, true, true, -1, "", nullptr, true);
      ixClassifConta = curPlanoEspecContasFiltro->FieldByName("ClassifConta")->Index();
      ixContaCtb = curPlanoEspecContasFiltro->FieldByName("ContaCtb")->Index();
      ixTipoConta = curPlanoEspecContasFiltro->FieldByName("TipoConta")->Index();
    } else {
      Nutildb::RefreshSQL(curPlanoEspecContasFiltro, cod, true);
      curPlanoEspecContasFiltro->First();
    }
    PrepararContasFiltro();
  }

  const Variant consolida = nDMSQLDataSet::PegarValorCampo(
      "CFGEMPRESACTB", "CONSOLIDACONTACAIXA",
      "CODIGOEMPRESA = " + Nutil::ValorParaFiltro(cod, ftSmallint));
  FConsolidaCaixa = !consolida.IsNull() && consolida.AsInteger() == 1;
  if (FConsolidaCaixa) {
    if (!curDefHist) {
      curDefHist = Nutildb::ExecutarSQL(
          " select DEF.CODIGOEMPRESA, DEF.CONTACTB, HD.DESCRHISTCTB DESCRDEB, HC.DESCRHISTCTB DESCRCRED from "
          "DEFPLANOESPEC DEF left join HISTORICOCTB HD on DEF.CODIGOHISTCTBDEB = HD.CODIGOHISTCTB left join "
          "HISTORICOCTB HC on DEF.CODIGOHISTCTBCRED = HC.CODIGOHISTCTB where DEF.CODIGOEMPRESA = :pCodigoEmpresa and "
          "DEF.TIPOCONTA = 3 order by DEF.CODIGOEMPRESA, DEF.CONTACTB ",
          cod, true, true, -1, "", nullptr, true);
      ixDefHistDescrDeb = curDefHist->FieldByName("DESCRDEB")->Index();
      ixDefHistDescrCred = curDefHist->FieldByName("DESCRCRED")->Index();
    } else {
      Nutildb::RefreshSQL(curDefHist, cod, true);
    }
    curDefHist->SetIndexFieldNames("CODIGOEMPRESA;CONTACTB");
  }

  if (FContaTitulo == 1) {
    if (!curPlano) {
      curPlano = Nutildb::ExecutarSQL(FSQLPlano, cod, true, true, -1, "", nullptr, true);
      ixPlanoClassifConta = curPlano->FieldByName("ClassifConta")->Index();
      ixPlanoDescrConta = curPlano->FieldByName("DescrConta")->Index();
    } else {
      Nutildb::RefreshSQL(curPlano, cod, true);
    }
    curPlano->SetIndexFieldNames("ClassifConta;TipoConta");
  }
}

// Front and back: a company whose book is printed on both sides of the
// sheet ends on an even page. Every book begins on a page of its own, so the
// pages counted are those of this book, whatever the books before it held.
void TnRptLedger::FrenteVerso(int empresa) {
  const Variant fv = nDMSQLDataSet::PegarValorCampo(
      "CONTROLELIVRO", "FRENTEVERSO", "CODIGOEMPRESA = :pEmpresa AND CODIGOESTAB = :pEstab AND TIPOLIVRO = 12",
      VarArrayOf({Variant(static_cast<long long>(empresa)),
                  Variant(static_cast<long long>(
                      FImpRelCadaFilial ? curEmpresas->Fields(ixCodigoEstab)->AsInteger() : 1))}));
  if (!fv.IsNull() && fv.AsInteger() == 1 && (FTotPagina - FPaginasAntesLivro) % 2 == 1)
    ImprimirPaginaEmBranco(empresa, true);
}

// Closes a company's book: the closing block (recognition and signatures,
// kept together on one page) follows the book's last lines and the diagonal
// crosses what the page leaves; a book without lines gets the page without
// movement, which leaves room for the block. The blank back page of a
// front-and-back book comes last, so it never holds closing text.
void TnRptLedger::FecharLivroEmpresa(int empresa, bool contasImpressas) {
  if (!contasImpressas) ImprimirPaginaEmBranco(empresa, false);
  ImprimirFechamento(empresa);
  if (contasImpressas) {
    FImprimindoReconhecimento = true;
    livros::PreencherRestoFolha(Report, 17, 18, "R9", {});
    FImprimindoReconhecimento = false;
  }
  FrenteVerso(empresa);
}

// The recognition term and the signatures: when both do not fit under what
// the page holds, the block begins the next page.
void TnRptLedger::ImprimirFechamento(int empresa) {
  const int q = FCabecalho->QtdLinhasTermo();
  std::vector<int> bloco;
  if (!SemTexto(Par("pImpReconhecimento"))) bloco = {9, 4, 20, q, 21, 1};
  if ((FImpSocio || FImpContador) && FControleAssinatura) {
    const std::vector<int> a = livros::BlocoAssinaturas(*FControleAssinatura, empresa);
    bloco.insert(bloco.end(), a.begin(), a.end());
  }
  if (!bloco.empty() && !Report->NativeCanPrintSection(bloco)) EncerrarFolhaComRodape();
  FImprimindoReconhecimento = true;
  struct TVolta {
    bool& f;
    ~TVolta() { f = false; }
  } volta{FImprimindoReconhecimento};
  FCabecalho->ImprimeReconhecimento(Par("pImpReconhecimento"), 9, 20, 21, Par("pDataFinal"), true,
                                    FImprimirGrafico == 1, -1, "MemoRec", "DataRec");
  if (FImpSocio || FImpContador) ImprimirAssinaturasEmpresa();
}

void TnRptLedger::Liberar() {
  if (FModoChamador && curRazao && FFiltroChamadorGuardado) {
    curRazao->SetFiltered(false);
    curRazao->SetFilter(FFiltroChamador);
    curRazao->SetFiltered(FFiltradoChamador);
    FFiltroChamadorGuardado = false;
  }
  DesligarVariaveisLinha();
  FCabecalho.reset();
  FControleAssinatura.reset();
  FQueryFields.reset();
  FRazaoEmBlocos = nullptr;
  FProvedor.reset();
  curRazao = nullptr;
  Nutildb::DestruirSQL(curEmpresas);
  Nutildb::DestruirSQL(curDefHist);
  Nutildb::DestruirSQL(curPlano);
  Nutildb::DestruirSQL(curPlanoEspecContasFiltro);
  if (Report) {
    Report->OnBeforeSection = nullptr;
    Report->OnAfterSection = nullptr;
  }
}

void TnRptLedger::ImprimirInterno() {
  // 1. Parameters.
  // A date that does not convert names its parameter.
  auto data = [&](const char* nome) {
    try {
      return StrToDate(Par(nome));
    } catch (const EConvertError& e) {
      throw EConvertError(std::string("Parâmetro \"") + nome + "\": " + e.what());
    }
  };
  FDataInicialParam = data("pDataInicial");
  FDataFinalParam = data("pDataFinal");
  if (FDataInicialParam > FDataFinalParam) throw Exception("A Data Inicial deve ser menor que a Data Final!");
  LerParametros();
  TnpqPowerParam* p = Report->GetParams();
  const int32_t refChamador = static_cast<int32_t>(StrToIntDef(Trim(Par("pClientRefer")), 0));
  struct TFinal {
    TnRptLedger* r;
    ~TFinal() { r->Liberar(); }
  } final{this};
  LigarVariaveisLinha();
  if (refChamador != 0) {
    curRazao = HandleRegistry::ResolveAs<TnClientDataSet>(refChamador);
    if (!curRazao)
      throw Exception("Erro: Endereço: " + IntToHex(refChamador, 8) + " nao é de conjunto de dados.");
    FModoChamador = true;
  }

  // 2-4. Title, currency, optional columns, user line.
  const int codigoMoeda = ParamInt(p, "pCodigoMoeda", 0);
  Par("pValoresExpressos", Nutilmoeda_u::ControleMoeda().DadosMoeda(codigoMoeda).GetTextoValoresExpressosEmMoeda());
  Par("pTipoSaldoCtb", std::string("Razão – ") + (FTipoSaldoCtb == 0 ? "Societário" : "Fiscal"));
  for (const char* n : {"Contrapartida", "ValorContrapartida"})
    if (TnpqLabel* l = Report->LabelByName(n)) l->Visible = FContraPartida == 1;
  for (const char* n : {"Chave", "ValorChave"})
    if (TnpqLabel* l = Report->LabelByName(n)) l->Visible = FChaveLcto == 1;
  AjustarColunasValores();
  if (Par("pDemonstrarUsuario") == "1") {
    const Variant nome = nDMSQLDataSet::PegarValorCampo(
        "USUARIO", "NOMEUSUARIO", "CODIGOUSUARIO = :pUsuario",
        VarArrayOf({Variant(static_cast<long long>(nDMConexao::CodigoUsuario()))}));
    Par("pUsuarioExibir", "Usuário: " + (nome.IsNull() ? std::string() : nome.AsString()));
  } else {
    Par("pUsuarioExibir", "");
  }

  // 5-7. Header object, section events, notices.
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(
      Report, false, FInclLivroFol, ParamInt(p, "pImpressaoIndividual", 1) == 1, ParamInt(p, "pFrenteVerso", 1) == 1,
      ParamInt(p, "pImpFolhaInicial", 1) == 1, VarArrayOf({14, 14, 14}), 15, FNumeroFolha, FNumeroLivro, "", "",
      FImpRelCadaFilial);
  Report->OnBeforeSection = [this](TObject*, int s) { DoBeforeSection(s); };
  Report->OnAfterSection = [this](TObject*, int s) { DoAfterSection(s); };
  Report->MsgConfigurar({"Mensagem"});
  if (Nctbsfuncoes_u::FiltroLctoCtbAtivo(FDataFinalParam) || !SemTexto(Par("pFiltroOrigemLcto")))
    Report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);

  // 8. Companies.
  MontarListaEmpresas();
  TField* fEmpresa = curEmpresas->Fields(ixCodigoEmpresa);

  // The caller's rows carry their company, so that each company prints its
  // own; without that column they can stand for one company only.
  TField* fEmpresaChamador = nullptr;
  if (FModoChamador) {
    fEmpresaChamador = curRazao->FindField("CODIGOEMPRESA");
    if (!fEmpresaChamador) {
      std::set<int> distintas;
      for (curEmpresas->First(); !curEmpresas->Eof(); curEmpresas->Next()) distintas.insert(fEmpresa->AsInteger());
      if (distintas.size() > 1)
        throw Exception(
            "As linhas do razão informadas em \"pClientRefer\" não têm a coluna CODIGOEMPRESA: informe uma só "
            "empresa em \"pCodigoEmpresa\".");
    }
    FFiltroChamador = curRazao->Filter();
    FFiltradoChamador = curRazao->Filtered();
    FFiltroChamadorGuardado = true;
  }

  // 9. Provider (created once, re-run per company).
  curEmpresas->First();
  if (FModoChamador) {
    FDataFinal = FDataFinalParam;  // the signature date of a caller's rows
  } else {
    if (!curEmpresas->Eof()) AjustarPeriodoAtividade();
    FProvedor.reset(Nutilform::CriarDMNovo("TnCtbDPConsultaContaCtb"));
    FRazaoEmBlocos = dynamic_cast<TnCtbDPConsultaContaCtb*>(FProvedor.get());
    auto par = [&](const char* n, const std::string& v) { FProvedor->Param(n)->SetValue(v); };
    par("pContaCtb", FFiltroContasParc);
    par("pReferReport", Report->HandleText());
    par("pOrdem", Par("pOrdem"));
    for (const char* n : {"pCodigoHist", "pValorMin", "pValorMax", "pNumDocumento", "pComplementoHist", "pCodigoUsuario",
                          "pCodigoOrigLctoCtb", "pCodigoLoteCtb"})
      par(n, "");
    for (const char* n : {"pContasSemMov", "pOcultarClienteFornecedor", "pFiltroOrigemLcto", "pCodigoMoeda",
                          "pListarDebCred"})
      par(n, Trim(Par(n)));
    par("pCodigoIdioma", Trim(Par("pCodigoIdioma")));
    par("pEstaImprimindoRelatorio", "1");
    // The rows come in blocks: the book holds one block of the period's
    // rows at a time, whatever the size of the ledger.
    par("pLinhasBloco", "4096");
  }

  // 10. The account filter and chart statements, built once.
  if (!FFiltroContasParc.empty()) {
    FSQLContasFiltro = "select ContaCtb ,TipoConta ,ClassifConta from PlanoEspec  where CodigoEmpresa = :pCodigoEmpresa" +
                       Nutilinclusao::FilterInterval({"ContaCtb"}, FFiltroContasParc, {1}, true, 1) +
                       " order by ContaCtb ,ClassifConta ,TipoConta ";
  }
  const std::string idioma = Trim(Par("pCodigoIdioma"));
  FSQLPlano = " select P.ContaCtb ,P.TipoConta ,P.ClassifConta " +
              (idioma.empty()
                   ? std::string(",P.DescrConta ")
                   : ",coalesce( (select I.DESCRCONTA from PlanoEspecIDIOMA I  where I.CODIGOEMPRESA = "
                     "P.CODIGOEMPRESA  and I.CONTACTB = P.CONTACTB  and I.CODIGOIDIOMA = " +
                         Nutil::ValorParaSQL(Variant(idioma), ftInteger) + " ), P.DESCRCONTA) DESCRCONTA ") +
              " from PlanoEspec P where P.CodigoEmpresa = :pCodigoEmpresa order by P.ClassifConta, P.TipoConta, "
              "P.ContaCtb";

  // 11. Signatures.
  Nassinaturaconfiguracao_u::TRecParams rec;
  FControleAssinatura = std::make_unique<TnControleAssinaturas>(ConfigurarParamsAssinatura(rec));

  // 12. The company loop.
  std::string ultEmpresa, ultEstab;
  for (curEmpresas->First(); !curEmpresas->Eof(); curEmpresas->Next()) {
    const int empresa = fEmpresa->AsInteger();
    const int estab = curEmpresas->Fields(ixCodigoEstab)->AsInteger();
    E = TEstado{};
    AContaCtbAnt.clear();

    AjustarPeriodoAtividade();
    if (FDataInicial > FDataFinal) continue;
    if (FImpRelCadaFilial) {
      const int indice = curEmpresas->Fields(ixIndice)->AsInteger();
      if (indice == 0 || indice == -1) continue;
    }
    Par("pDataInicial", DateToStr(FDataInicial));
    Par("pDataFinal", DateToStr(FDataFinal));
    Par("pControleCustoEmpresa", IntToStr(empresa));

    // Book opening: a new company (or branch) begins its book on a page of its own.
    if (FImpRelCadaFilial) {
      if (IntToStr(empresa) != ultEmpresa || IntToStr(estab) != ultEstab) {
        FContinuacao = false;
        FinalizarPagina();
        FPaginasAntesLivro = FTotPagina;
        if (FInclLivroFol) {
          const int livro = curEmpresas->Fields(ixLivro)->AsInteger();
          const int folha = curEmpresas->Fields(ixFolha)->AsInteger();
          FCabecalho->NumeroLivro = livro != 0 ? livro : FNumeroLivro;
          FCabecalho->NumeroFolha = folha != 0 ? folha : FNumeroFolha;
        }
        FCabecalho->SetCodigoEstab(IntToStr(estab));
      }
    } else if (IntToStr(empresa) != ultEmpresa) {
      FContinuacao = false;
      FinalizarPagina();
      FPaginasAntesLivro = FTotPagina;
      FCabecalho->SetCodigoEstab(Trim(Par("pCodigoEstab")));
    }
    const bool novaEmpresa = IntToStr(empresa) != ultEmpresa;
    ultEmpresa = IntToStr(empresa);
    ultEstab = IntToStr(estab);
    FCabecalho->Executar(empresa);
    FCabecalho->ImprimeReconhecimento(RepParam("pImpReconhecimento"), -1, -1, -1, RepParam("pDataFinal"), true, false,
                                      -1, "MemoRec", "DataRec");

    // The rows of the company.
    if (FModoChamador) {
      if (fEmpresaChamador) {
        const std::string cond = "CODIGOEMPRESA = " + Nutil::ValorParaFiltro(Variant(static_cast<long long>(empresa)), ftInteger);
        curRazao->SetFiltered(false);
        curRazao->SetFilter(FFiltradoChamador && !Trim(FFiltroChamador).empty() ? "(" + FFiltroChamador + ") and " + cond
                                                                                : cond);
        curRazao->SetFiltered(true);
      }
    } else {
      FProvedor->Param("pCodigoEmpresa")->SetValue(IntToStr(empresa));
      FProvedor->Param("pDataInicial")->SetValue(DateToStr(FDataInicial));
      FProvedor->Param("pDataFinal")->SetValue(DateToStr(FDataFinal));
      FProvedor->Param("pCodigoEstab")->SetValue(FImpRelCadaFilial ? IntToStr(estab) : Trim(Par("pCodigoEstab")));
      Nutilopcaoifrs_u::ControleOpcaoIFRS().SetCodigoEmpresa(empresa);
      const bool ifrs = Nutilopcaoifrs_u::ControleOpcaoIFRS().GetEhOptanteIFRS();
      FProvedor->Param("pTipoSaldoCtb")->SetValue(IntToStr(ifrs ? FTipoSaldoCtb : 0));
      FProvedor->Executar();
      curRazao = FProvedor->ClientDataSet();
      // Cancelled while the rows were read: they are incomplete, and the
      // company is not a company without movement.
      if (FProvedor->Interrompido) continue;
    }
    if (curRazao->IsEmpty()) {
      FecharLivroEmpresa(empresa, false);
      continue;
    }
    if (!FExportacaoDefinida) DefinirTabelaExportacao();

    // Column positions, optional columns.
    FTextoConta = {};
    FTextoData = {};
    fConta = curRazao->FieldByName("CONTACTB");
    fClassif = curRazao->FieldByName("CLASSIFCONTA");
    fDescr = curRazao->FieldByName("DESCRCONTA");
    fData = curRazao->FieldByName("DATALCTOCTB");
    fHistorico = curRazao->FieldByName("HISTORICO");
    fContrapartida = curRazao->FieldByName("CONTRAPARTIDA");
    fApelido = curRazao->FieldByName("APELIDOESTAB");
    fOrigLcto = curRazao->FieldByName("CODIGOORIGLCTOCTB");
    fOrigem = curRazao->FieldByName("ORIGEMLCTO");
    fChave = curRazao->FieldByName("CHAVELCTOCTB");
    fDocumento = curRazao->FieldByName("NUMERODCTO");
    fSaldoAnt = curRazao->FieldByName("VALORSALDOANT");
    fDeb = curRazao->FieldByName("VALORLCTODEB");
    fCred = curRazao->FieldByName("VALORLCTOCRED");
    fSaldoDeb = curRazao->FieldByName("VALORSALDODEB");
    fSaldoCred = curRazao->FieldByName("VALORSALDOCRED");
    fEstab = curRazao->FieldByName("CODIGOESTAB");

    const std::string c = "CODIGOEMPRESA = " + Nutil::ValorParaSQL(Variant(static_cast<long long>(empresa)), ftInteger);
    const bool mostrarFilial = nDMSQLDataSet::PegarQtdRegistro("ESTAB", "CODIGOESTAB", c) != 1;
    for (const char* n : {"LblFilial", "EtqFilial"})
      if (TnpqLabel* l = Report->LabelByName(n)) l->Visible = mostrarFilial;
    const Variant numDcto = nDMSQLDataSet::PegarValorCampo("CFGEMPRESACTB", "NUMERODCTO", c);
    FMostrarDocumento = FImpNumDocumento == 1 && (numDcto.IsNull() || Trim(numDcto.AsString()) == "1");
    for (const char* n : {"Documento", "ValorDocumento"})
      if (TnpqLabel* l = Report->LabelByName(n)) l->Visible = FMostrarDocumento;
    AjustarColunasHistorico(mostrarFilial, FContraPartida == 1, FChaveLcto == 1, FMostrarDocumento);

    if (novaEmpresa) Zhsfuncoes_u::VerificarDiferencasLcto(empresa, Report);
    const Variant naturezas = Nctbsfuncoes_u::CriarNaturezaGrupos(empresa);
    for (std::size_t g = 0; g < FNaturezas.size(); ++g)
      FNaturezas[g] = g < naturezas.ArrayCount() ? naturezas[g].AsInteger() : 1;
    AbrirConsultasEmpresa(empresa);

    // The account blocks; a cancel ends only this company's blocks.
    E.Total = curRazao->RecordCount();
    ImprimirContas(empresa);
    FContinuacao = false;
    // A walk cancelled before its first line leaves the book as it is (it is
    // not a period without movement); otherwise the book is closed.
    if (E.Cancelado && !E.LinhaImpressa) continue;
    FecharLivroEmpresa(empresa, E.LinhaImpressa);
  }
}

NRW_MAIN_BLOCK(TnRptLedger)
