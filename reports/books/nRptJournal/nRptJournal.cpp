// Journal (Livro Diário): the legal book that lists every entry of the
// ledger day by day, for one company or several, or one book per company and
// branch. The detailed model prints each entry side under its account
// heading with daily totals; in the graphic layout the page balance is
// carried from page to page ("Saldo a Transportar:" / "Saldo Transportado:").
// A company whose debits and credits differ is blocked with a message. Every
// printed heading, line and total is also a row of the export table, which
// replaces the report's main query. The simplified model prints one line per
// entry under a date heading. The entries are read from the database cursor
// a block of rows at a time, one month's query after another, so the memory
// of a run does not grow with the size of the ledger.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/books/assinaturas.h"
#include "host/books/opcoes.h"
#include "host/books/utilmoeda.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/cursor.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/providers/valorsaldodebcred.h"
#include "host/report/cabecalho.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/balance_sheets/page_events.h"
#include "reports/common/books/paginas.h"
#include "reports/common/books/rotinas.h"
#include "reports/common/catalogue/bookfolio.h"

using namespace nrw;

namespace {

const char* const kMascara = "##,###,##0.00";

// A date as the book prints it; the entries come in date order, so the
// text of the last date asked for is kept.
std::string FmtData(TDateTime d) {
  thread_local TDateTime ultima = 0;
  thread_local std::string texto;
  if (texto.empty() || d != ultima) {
    texto = FormatDateTime("dd/mm/yyyy", d);
    ultima = d;
  }
  return texto;
}


// An account code as FloatToStr writes it, whole codes without the
// conversion's digit texts.
std::string TextoConta(double conta) {
  if (conta == std::floor(conta) && std::fabs(conta) < 1e15) return IntToStr(static_cast<long long>(conta));
  return FloatToStr(conta);
}

int ParamInt(TnpqPowerParam* p, const std::string& name, int padrao) {
  std::string t = Trim(p->GetValues(name));
  return t.empty() ? padrao : StrToInt(t);
}

}  // namespace

class TnRptJournal : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;
  ~TnRptJournal() override { Liberar(); }

  std::string Versao() override { return "[versao: 1.1.112.0]"; }
  void ImprimirInterno() override;
  // On the parameter form: a new active company clears the branch, book and
  // folio fields; "pInclLivroFol" and "pImpRelCadaFilial" decide whether the
  // book-and-folio button (F6) is enabled.
  void DoParamChange(TObject*, TnpqParamItem* Param) override {
    FConfLivroFolha.DoParamChangeFiliais(Report->GetParams(), FOldCodEmpAtiva, Param);
  }
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}
  void DepoisConfigurar(TWinControl* Control) override {
    TnrwBaseDll::DepoisConfigurar(Control);
    FConfLivroFolha.DepoisConfigurar(Report->GetParams(), Control);
  }

private:
  // ---- page events ----
  void DoBeforeSection(int s);
  void DoAfterSection(int s);
  void EncerrarFolha();
  void QuebrarFolha(bool mostrarSaldo);
  void TransportarSaldoFolha(bool mostrar);
  void ManterComPrimeiraLinha(int secaoCabecalho, int secaoLinha, const std::vector<int>& seguintes = {});
  void FecharFrenteVerso();
  void ImprimirFolhaEmBranco(int empresa, bool verso);
  void QuebrarTextoLancamento();
  double ConverterValorMoeda(double v, TDateTime d);
  double SaldoPagina() const { return FSaldoCredPag - FSaldoDebPag; }
  std::vector<int> BlocoFechamento() const;
  std::vector<int> BlocoRodape() const;
  bool ComAssinaturas() const { return FImpSocio || FImpContador; }

  // ---- signatures and label layouts ----
  void ImprimirAssinaturasEmpresa();
  void AjustarEtiquetasGrafico(bool mostrarFilial, int incDetalhado, int incSimplificado);
  void AjustarEtiquetasPadrao(bool mostrarFilial, int incDetalhado, int incSimplificado);
  void AjustarEtiquetas(bool grafico, bool mostrarFilial, int incDetalhado, int incSimplificado);
  void SetLeft(const std::string& nome, int left);
  void SetWidth(const std::string& nome, int width);

  // ---- entries, one month at a time, read in blocks ----
  Variant ValoresLctos(int empresa, int filial, TDateTime ini, TDateTime fim) const;
  bool AbrirLctos(int empresa, int filial);
  bool CarregarJanela(int empresa, int filial);
  void ProximoLcto();
  void LocalizarCamposLctos();

  // ---- run ----
  void MontarListaEmpresas();
  bool VerificarMoedaFuncional(int empresa, int filial);
  void Liberar();

  // ---- detailed model ----
  std::string CampoValorLcto() const { return FGerarSaldoMoedaFuncional ? "VALORLCTOMOEDA" : "VALORLCTOCTB"; }
  std::string CondicaoFilial() const;
  std::string MontarSQLDetalhado() const;
  std::string MontarSQLZeramentoDetalhado() const;
  bool ImprimirDetalhado(int empresa, int filial);
  void LerContasCaixa();
  void ExportarLinhaDetalhado(const std::string& historico, const std::string& classificacao,
                              const std::string& codigo, const std::string& data, const std::string& documento,
                              const std::string& debito, const std::string& credito);

  // ---- simplified model ----
  std::string MontarSQLSimplificado() const;
  std::string MontarSQLZeramentoSimplificado() const;
  bool ImprimirSimplificado(int empresa, int filial);
  void ExportarLinhaSimplificado(const std::string& debito, const std::string& credito,
                                 const std::string& historico, const std::string& valor, const std::string& data);
  void Par(const char* n, const std::string& v) {
    if (TnpqParamItem* it = ItemLinha(n, true)) it->SetValue(v);
    else Report->GetParams()->SetValues(n, v);
  }
  std::string Par(const char* n) {
    if (TnpqParamItem* it = ItemLinha(n, false)) return it->IsBlank() ? std::string() : it->Value();
    return Report->GetParams()->GetValues(n);
  }
  // The variables of the printed lines ("R1".."R99", "C1".."C99") are set
  // and read for every line: their items are found once (nullptr for any
  // other name, or one not yet created when `criar` is false).
  TnpqParamItem* ItemLinha(const char* n, bool criar);
  // A label of the definition by name, found once (the journal adds none
  // while running, so a name always finds the same object).
  TnpqLabel* Etq(const char* nome);
  // The branch of an entry line ("R10"): empty when the company prints no
  // branch column, so that no hidden text stands under the other columns.
  void ParFilial(const std::string& v) { Par("R10", FMostrarFilial ? v : std::string()); }

  int FModelo = 1;
  int FGrafico = 0;
  int FIncDetalhado = 1;
  int FOrdemDetalhado = 1;
  int FIncSimplificado = 1;
  int FCodigoIdioma = 0;
  int FCodigoMoeda = 0;
  int FTotPagina = 0;
  bool FContinuacao = false;
  bool FImprimeRecTodasFolhas = false;
  bool FImpSocio = false;
  bool FImpContador = false;
  std::string FCodigoCont;
  bool FImpRelCadaFilial = false;
  bool FMostrarFilial = false;  // the company row prints the branch column
  bool FGerarSaldoMoedaFuncional = false;
  bool FImprimindoReconhecimento = false;
  double FSaldoDebPag = 0;
  double FSaldoCredPag = 0;
  // Amounts of the detailed line being printed: each enters the page sums
  // with the section that shows it, so that a line whose history goes on
  // over a page break counts on the page where its amount stands.
  double FDebPendente = 0;
  double FCredPendente = 0;
  TDateTime FDataInicial = 0;
  TDateTime FDataFinal = 0;
  TColor FCorZebra = 0xFFFFFF;
  std::string FCodigoEstabParam;

  // The entry query and the option values its text was built with: the text
  // is rebuilt when the functional-currency option or the per-branch mode of
  // the company row differs from those, so that each company reads its own
  // amount column and zeroing entries. The month under way is read in blocks
  // (FLeitura); curLctoCtb is its table, the current block.
  std::string FSQLLctos;
  std::unique_ptr<Nutildb::TnLeituraEmBlocos> FLeitura;
  TnClientDataSet* curLctoCtb = nullptr;
  bool FSQLMoedaFuncional = false;
  bool FSQLPorFilial = false;
  // Month windows of the period of the company row; the query holds one.
  std::vector<std::pair<TDateTime, TDateTime>> FJanelas;
  std::size_t FJanela = 0;
  int FEmpresaLctos = 0, FFilialLctos = 0;
  int FTotalLctos = 0;  // rows of the blocks read so far (the progress total)
  bool FSQLModelo2 = false;
  TField *fDeb = nullptr, *fCred = nullptr;  // simplified model's account columns
  TField *fOrigem = nullptr, *fChave = nullptr, *fData = nullptr, *fConta = nullptr, *fValor = nullptr,
         *fDescrHist = nullptr, *fCompl = nullptr, *fDcto = nullptr, *fDescrConta = nullptr, *fClassif = nullptr,
         *fCodEstab = nullptr, *fApelido = nullptr;
  TnClientDataSet* curNaturezaGrupo = nullptr;
  TnClientDataSet* curDefPEspec = nullptr;   // cash accounts of the run's companies
  TnClientDataSet* curPlanoEspec = nullptr;  // account descriptions (simplified variant 2)
  std::unique_ptr<TnControleAssinaturas> FControleAssinatura;
  // The company whose signatures print at the foot of a page and at the end:
  // the last company row that printed.
  int FEmpresaAssinatura = 0;
  std::string FNomeEmpresaAssinatura;
  // The book printed last, whose front-and-back parity is settled when the
  // next book begins or after the closing block: company, branch (0 by
  // company) and the pages of the run before it began.
  struct TLivroAberto {
    bool Aberto = false;
    int Empresa = 0, Filial = 0, PaginasAntes = 0;
  } FLivroAberto;
  TnClientDataSet* cdsLivroDiario = nullptr;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  // Parameter-form state: the active company seen by the last DoParamChange
  // and the book-and-folio rows the user left in the dialog.
  std::string FOldCodEmpAtiva;
  catalogo::TConfLivroFolha FConfLivroFolha;
  std::unique_ptr<TnDMValorSaldoDebCred> FDiferenca;
  // Found once: the line variables' items (by letter and number) and the
  // labels by name; the account natures by company and account, and
  // whether an account is a cash account of its company.
  TnpqParamItem* FItensLinha[2][100] = {};
  uint64_t FGeracaoItens = 0;
  const TnpqPowerParam* FParamsItens = nullptr;  // the set the items belong to
  std::unordered_map<const char*, TnpqLabel*> FEtiquetas;
  std::unordered_map<long long, int> FNaturezas;
  std::unordered_map<long long, bool> FContasCaixa;
  std::vector<std::string> FColunas[4];  // the broken columns of an entry line
};

TnpqParamItem* TnRptJournal::ItemLinha(const char* n, bool criar) {
  if (n[0] != 'R' && n[0] != 'C') return nullptr;
  int i = 0, k = 1;
  for (; n[k] != 0; ++k) {
    if (k > 2 || n[k] < '0' || n[k] > '9') return nullptr;
    i = i * 10 + (n[k] - '0');
  }
  if (k < 2) return nullptr;
  TnpqPowerParam* p = Report->GetParams();
  if (FParamsItens != p || FGeracaoItens != p->Geracao()) {
    for (auto& letra : FItensLinha) std::fill(std::begin(letra), std::end(letra), nullptr);
    FGeracaoItens = p->Geracao();
    FParamsItens = p;
  }
  TnpqParamItem*& it = FItensLinha[n[0] == 'C'][i];
  if (!it) it = criar ? p->Param(n) : p->ParamUnCheck(n);
  return it;
}

TnpqLabel* TnRptJournal::Etq(const char* nome) {
  auto [it, novo] = FEtiquetas.try_emplace(nome, nullptr);
  if (novo) it->second = Report->LabelByName(nome);
  return it->second;
}

// ---------------------------------------------------------------- page events

std::vector<int> TnRptJournal::BlocoFechamento() const {
  const int q = FCabecalho ? FCabecalho->QtdLinhasTermo() : 0;
  if (ComAssinaturas()) return {26, q, 9, 5, 27, 2, 28, 1, 29, 1, 25, 1};
  return {26, q, 9, 5, 27, 2, 25, 1};
}

std::vector<int> TnRptJournal::BlocoRodape() const {
  const int q = FCabecalho ? FCabecalho->QtdLinhasTermo() : 0;
  if (ComAssinaturas()) return {26, q, 9, 4, 27, 2, 28, 1, 29, 1, 25, 1};
  return {26, q, 9, 4, 27, 2, 25, 1};
}

void TnRptJournal::DoBeforeSection(int s) {
  // Every page counts, also one begun by a closing block: the count decides
  // the blank back page of front-and-back books.
  if (s == 1) {
    Report->SetPageHeaderHeight(FModelo == 1 ? 176 : 224);
    ++FTotPagina;
  }
  if (FImprimindoReconhecimento) return;
  static const int kZebradas[] = {9, 10, 12, 14, 15, 16, 19, 22, 23, 24, 25};
  if (FGrafico == 1 && std::find(std::begin(kZebradas), std::end(kZebradas), s) != std::end(kZebradas))
    Nrwutilapp::ZebrarSection(Report, s, FCorZebra, true);
  if (s == 1) return;
  if (!Report->NativeCanPrintSection(FImprimeRecTodasFolhas ? BlocoRodape() : std::vector<int>{25, 3}))
    QuebrarFolha(s != 11 && s != 12);
}

// Ends the page: the carried balance and, with the recognition on every
// page, the recognition and signatures at its foot.
void TnRptJournal::QuebrarFolha(bool mostrarSaldo) {
  FImprimindoReconhecimento = true;
  TransportarSaldoFolha(mostrarSaldo);
  if (FImprimeRecTodasFolhas) {
    FCabecalho->ImprimeReconhecimento(RepParam("pImpReconhecimento"), 23, 26, 27, RepParam("pDataFinal"), true,
                                      FGrafico == 1, -1, "MemoRec", "DataRec");
    if (ComAssinaturas()) ImprimirAssinaturasEmpresa();
  }
  EncerrarFolha();
  FImprimindoReconhecimento = false;
}

void TnRptJournal::DoAfterSection(int s) {
  // The detailed line just printed shows its debit (R3) or its credit (R4):
  // that amount enters the sums of this page.
  if (s == 9 && FGrafico == 1 && !FImprimindoReconhecimento) {
    if (FDebPendente != 0 && !Trim(Par("R3")).empty()) {
      FSaldoDebPag += FDebPendente;
      FDebPendente = 0;
    }
    if (FCredPendente != 0 && !Trim(Par("R4")).empty()) {
      FSaldoCredPag += FCredPendente;
      FCredPendente = 0;
    }
  }
  if (s == 1) {
    if (FCabecalho) FCabecalho->ImpressaoCabecalho();
    RepPrintSection(FModelo == 1 ? 8 : (FIncSimplificado == 1 ? 13 : 21));
    if (FGrafico == 0) RepPrintSection(11);
    if (FGrafico == 1 && Nutil::RoundValor(SaldoPagina(), 2) != 0) {
      Par("R8", "Saldo Transportado:");
      Par("R9", FormatFloat(kMascara, SaldoPagina()));
      RepPrintSection(25);
    }
    if (FContinuacao) RepPrintSection(FModelo == 1 ? 16 : 19);
  }
  if (FGrafico == 1 && s == 12 && Report->NativeCanPrintSection(11)) RepPrintSection(11);
}

// A heading (of an account, of a day) keeps at least its first line with it:
// when both do not fit with the room the page keeps for its foot, the page
// ends before the heading. `seguintes` are (section, count) pairs the heading
// prints under itself (the further lines of a long account description).
void TnRptJournal::ManterComPrimeiraLinha(int secaoCabecalho, int secaoLinha, const std::vector<int>& seguintes) {
  if (Report->PageCount() == 0 || Report->CSLIsPageEnd()) return;
  std::vector<int> bloco{secaoCabecalho, 1};
  bloco.insert(bloco.end(), seguintes.begin(), seguintes.end());
  bloco.insert(bloco.end(), {secaoLinha, 1});
  const std::vector<int> pe = FImprimeRecTodasFolhas ? BlocoRodape() : std::vector<int>{25, 3};
  bloco.insert(bloco.end(), pe.begin(), pe.end());
  if (!Report->NativeCanPrintSection(bloco)) QuebrarFolha(true);
}

void TnRptJournal::TransportarSaldoFolha(bool mostrar) {
  if (FGrafico != 1 || !mostrar || Nutil::RoundValor(SaldoPagina(), 2) == 0) return;
  Par("R8", "Saldo a Transportar:");
  Par("R9", FormatFloat(kMascara, SaldoPagina()));
  RepPrintSection(25);
}

void TnRptJournal::EncerrarFolha() {
  if (FGrafico == 1) FCorZebra = 0xDDDDDD;
  if (!Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
}

void TnRptJournal::ImprimirFolhaEmBranco(int empresa, bool verso) {
  FCabecalho->Executar(empresa);
  Par("R1", "");
  const int rf = ParamInt(Report->GetParams(), "ReportFor", 1);
  std::string texto;
  TnpqLabel* etq = Etq("Etiqueta26");
  if (etq) {
    etq->Font.Style = 0;
    etq->Font.Size = 8;
  }
  if (verso) {
    texto = rf == 1 ? "E M     B R A N C O" : "                  E M     B R A N C O";
  } else {
    texto = rf == 1 ? "P E R Í O D O    S E M    M O V I M E N T O"
                    : "        P E R Í O D O   S E M   M O V I M E N T O";
  }
  // A page without movement leaves room for the closing block that may
  // follow it; the blank back page comes after the closing block, so it is
  // crossed to its foot and holds no closing text.
  const int q = FCabecalho->QtdLinhasTermo();
  std::vector<int> reserva{17, 1};
  if (!verso) {
    reserva.insert(reserva.end(), {26, q, 9, 4, 27, 2});
    if (ComAssinaturas()) reserva.insert(reserva.end(), {28, 1, 29, 1});
  }
  const bool suprimir = FImprimindoReconhecimento;
  FImprimindoReconhecimento = verso || suprimir;
  for (int i = 1; i <= 54; ++i) {
    // The caption and the diagonal fit the label in the text output too.
    if (i == 25)
      Par("R1", livros::RecuoNaLargura(etq, rf == 1 ? 100 : 25, texto));
    else
      Par("R1", livros::RecuoNaLargura(etq, std::size_t(i) * livros::kPassoDiagonal, "**"));
    if (!Report->NativeCanPrintSection(reserva)) break;
    if (etq && i == 25 && verso) {
      etq->Font.Style = fsBold;
      etq->Font.Size = 10;
      Par("R1", livros::RecuoNaLargura(etq, rf == 1 ? 100 : 25, texto));
    }
    RepPrintSection(17);
    if (etq) {
      etq->Font.Style = 0;
      etq->Font.Size = 8;
    }
  }
  FImprimindoReconhecimento = suprimir;
}

void TnRptJournal::QuebrarTextoLancamento() {
  auto linhas = [](const std::string& t, std::vector<std::string>& v) { livros::DividirLinhas(t, v, false); };
  std::vector<std::string>&l1 = FColunas[0], &l2 = FColunas[1], &l3 = FColunas[2], &l5 = FColunas[3];
  linhas(Par("R1"), l1);
  linhas(Par("R2"), l2);
  linhas(Par("R3"), l3);
  linhas(Par("R5"), l5);
  const std::string r4 = Par("R4"), r10 = Par("R10");
  Par("R4", "");
  Par("R10", "");
  // Every text column of the entry line is broken into lines that fit its
  // label: the history always, and the columns whose texts can be long (the
  // document column, the accounts with their descriptions). A text that
  // fits stays one line.
  auto quebrar = [&](std::vector<std::string>& v, const char* nome) {
    TnpqLabel* l = Etq(nome);
    if (l && l->Visible) livros::QuebrarNaLargura(v, l);
  };
  if (FModelo == 1) {
    quebrar(l1, "Memorando1");
    quebrar(l5, "Etiqueta2");
  } else {
    const bool var1 = FIncSimplificado == 1;
    quebrar(l1, var1 ? "EtqDebS1" : "EtqDebS2");
    quebrar(l2, var1 ? "EtqCredS1" : "EtqCredS2");
    quebrar(l3, FGrafico == 1 ? (var1 ? "Etiqueta18" : "Etiqueta41") : (var1 ? "Memorando2" : "Memorando3"));
  }
  // Every line of every column prints: the entry takes as many lines as its
  // longest column.
  const std::size_t n = std::max({l1.size(), l2.size(), l3.size(), l5.size()});
  const int secao = FModelo == 1 ? 9 : (FIncSimplificado == 1 ? 14 : 22);
  static const std::string vazio;
  auto at = [](const std::vector<std::string>& v, std::size_t i) -> const std::string& {
    return i < v.size() ? v[i] : vazio;
  };
  for (std::size_t i = 0; i < n; ++i) {
    Par("R1", at(l1, i));
    Par("R2", at(l2, i));
    Par("R3", at(l3, i));
    Par("R5", at(l5, i));
    if (i + 1 < n) RepPrintSection(secao);
  }
  Par("R4", r4);
  Par("R10", r10);
}


// The amount as the book prints it, in cents: day totals and page sums add
// the printed amounts, so they always agree with their lines.
double TnRptJournal::ConverterValorMoeda(double v, TDateTime d) {
  if (FCodigoMoeda != 0 && !FGerarSaldoMoedaFuncional)
    v = Nutilmoeda_u::ControleMoeda().DadosMoeda(FCodigoMoeda).GetCotacao(d).ConverterValorEmMoeda(v);
  return Nutil::RoundValor(v, 2);
}

// ---------------------------------------------------------------- detailed model

std::string TnRptJournal::CondicaoFilial() const {
  if (FImpRelCadaFilial) return "and L.CODIGOESTAB   = :pCodigoEstab ";
  std::string f = Nutilinclusao::FilterInterval({"L.CODIGOESTAB"}, FCodigoEstabParam, {1}, true, 0);
  return f.empty() ? "" : f + " ";
}

std::string TnRptJournal::MontarSQLDetalhado() const {
  const std::string valor = CampoValorLcto();
  const std::string filial = CondicaoFilial();
  auto lado = [&](const char* origem, const char* conta) {
    const std::string c = conta;
    return std::string("select CAST('") + origem + "' as varChar(1)) ORIGEM, L.CHAVELCTOCTB, L.DATALCTOCTB, L." + c +
           " CONTACTB, L." + valor +
           " VALORLCTOCTB, H.DESCRHISTCTB, L.COMPLHIST, L.NUMERODCTO, coalesce(I.DESCRCONTA, P.DESCRCONTA) "
           "DESCRCONTA, P.CLASSIFCONTA, E.CODIGOESTAB, E.APELIDOESTAB from LCTOCTB L left join HISTORICOCTB H on "
           "L.CODIGOHISTCTB = H.CODIGOHISTCTB join PLANOESPEC P on L.CODIGOEMPRESA = P.CODIGOEMPRESA and L." +
           c +
           " = P.CONTACTB left join PLANOESPECIDIOMA I on I.CODIGOEMPRESA = P.CODIGOEMPRESA and I.CONTACTB = "
           "P.CONTACTB and I.CODIGOIDIOMA = :pCodigoidioma left join ESTAB E on L.CODIGOESTAB = E.CODIGOESTAB and "
           "L.CODIGOEMPRESA = E.CODIGOEMPRESA where L.DATALCTOCTB between :pDataInicial and :pDataFinal and "
           "L.CODIGOEMPRESA = :pCodigoEmpresa " +
           filial + "and L." + valor + " > 0 ";
  };
  std::string sql = lado("D", "CONTACTBDEB") + "union " + lado("C", "CONTACTBCRED");
  if (FGerarSaldoMoedaFuncional) sql += " union all " + MontarSQLZeramentoDetalhado();
  if (FOrdemDetalhado == 1)
    sql += " order by 3, 1 Desc, 2";
  else if (FOrdemDetalhado == 2)
    sql += " order by 3, 2, 1 Desc";
  else
    sql += " order by 3, 10, 9";
  return sql;
}

std::string TnRptJournal::MontarSQLZeramentoDetalhado() const {
  const std::string filial = CondicaoFilial();
  auto lado = [&](const char* origem, const char* conta) {
    const std::string c = conta;
    return std::string("select CAST('") + origem + "' as varChar(1)) Origem, L.CHAVEZERAMENTO ChaveLctoCtb, " +
           "L.DATAZERAMENTO DataLctoCtb, L." + c +
           " ContaCtb, L.VALORZERAMENTO ValorLctoCtb, H.DESCRHISTCTB, L.COMPLHIST, cast('' as varchar(20)) "
           "NUMERODCTO, coalesce(I.DESCRCONTA, P.DESCRCONTA) DESCRCONTA, P.CLASSIFCONTA, E.CODIGOESTAB, "
           "E.APELIDOESTAB from ZERAMENTOCTBMOEDA L left join HISTORICOCTB H on L.CODIGOHISTCTB = H.CODIGOHISTCTB "
           "join PLANOESPEC P on L.CODIGOEMPRESA = P.CODIGOEMPRESA and L." +
           c +
           " = P.CONTACTB left join PLANOESPECIDIOMA I on I.CODIGOEMPRESA = P.CODIGOEMPRESA and I.CONTACTB = "
           "P.CONTACTB and I.CODIGOIDIOMA = :pCodigoidioma left join ESTAB E on L.CODIGOESTAB = E.CODIGOESTAB and "
           "L.CODIGOEMPRESA = E.CODIGOEMPRESA where L.DATAZERAMENTO between :pDataInicial and :pDataFinal and "
           "L.CODIGOEMPRESA = :pCodigoEmpresa " +
           filial;
  };
  return lado("D", "CONTACTBDEB") + "union " + lado("C", "CONTACTBCRED");
}

// ---------------------------------------------------------------- signatures and label layouts

void TnRptJournal::ImprimirAssinaturasEmpresa() {
  if (!FControleAssinatura || FEmpresaAssinatura == 0) return;
  nrw::ImprimirAssinaturasEmpresa(*FControleAssinatura, FEmpresaAssinatura, FNomeEmpresaAssinatura);
}

void TnRptJournal::SetLeft(const std::string& nome, int left) {
  if (TnpqLabel* l = Report->LabelByName(nome)) l->Left = left;
}

void TnRptJournal::SetWidth(const std::string& nome, int width) {
  if (TnpqLabel* l = Report->LabelByName(nome)) l->Width = width;
}

namespace {

// Column geometry of the entry lines, in report units. Every position and
// width is a multiple of the text output's 6-unit character column, so that
// the plain layout prints on whole characters; neighbouring columns keep one
// character of gap. The text columns of the detailed model are placed from
// right to left, ending before the debit column (532): the sequence or
// document column, the branch column when the company has one, the date; the
// history takes the rest of the line. Each column holds its content: a date
// needs 10 characters (60 units) and, in the page font, a little more.
constexpr int kGapColuna = 6;
constexpr int kFimColunasTexto = 526;
constexpr int kLargData = 66;       // "dd/mm/yyyy"
constexpr int kLargColuna5 = 72;    // sequence or document: 12 characters
constexpr int kLargFilial = 96;     // "code - nickname": 16 characters
constexpr int kLargTitulo = 90;     // "Totais do Dia", right-aligned before the date
// Simplified model: the history ends before the branch column (526, 96 wide)
// or, without it, before the amount column (628).
constexpr int kFimHistSimplificado = 622;
constexpr int kLeftFilialSimplificado = 526;

}  // namespace

// Places the entry-line labels for the model, variant and branch column. The
// plain and graphic layouts share the geometry: both must hold their texts in
// the page font and in the text output.
void TnRptJournal::AjustarEtiquetas(bool grafico, bool mostrarFilial, int incDetalhado, int) {
  // Detailed model, from the right edge of the text columns.
  int x = kFimColunasTexto;
  const bool coluna5 = FModelo != 1 || incDetalhado != 3;
  if (coluna5) {
    x -= kLargColuna5;
    for (const char* n : {"Etiqueta5", "Etiqueta2"}) {
      SetLeft(n, x);
      SetWidth(n, kLargColuna5);
    }
    x -= kGapColuna;
  }
  if (mostrarFilial) {
    x -= kLargFilial;
    for (const char* n : {"LblFilialD0", "EtqValorFilialD0"}) {
      SetLeft(n, x);
      SetWidth(n, kLargFilial);
    }
    x -= kGapColuna;
  }
  const int dataLeft = x - kLargData;
  for (const char* n : {"Etiqueta36", "Etiqueta17", "Etiqueta32"}) {
    SetLeft(n, dataLeft);
    SetWidth(n, kLargData);
  }
  const int tituloLeft = dataLeft - kGapColuna - kLargTitulo;
  for (const char* n : {"Etiqueta35", "Etiqueta14"}) SetLeft(n, tituloLeft);
  SetWidth("Memorando1", dataLeft - kGapColuna);

  // Simplified model: the history label of the layout shows, the other hides;
  // it widens when there is no branch column.
  for (const char* n : {"Etiqueta18", "Etiqueta41"})
    if (TnpqLabel* l = Report->LabelByName(n)) l->Visible = grafico;
  for (const char* n : {"Memorando2", "Memorando3"})
    if (TnpqLabel* l = Report->LabelByName(n)) l->Visible = !grafico;
  const int fimHist = mostrarFilial ? kLeftFilialSimplificado - kGapColuna : kFimHistSimplificado;
  for (const char* n : {"Memorando2", "Etiqueta18", "Memorando3", "Etiqueta41"})
    if (TnpqLabel* l = Report->LabelByName(n)) l->Width = fimHist - l->Left;
}

void TnRptJournal::AjustarEtiquetasGrafico(bool mostrarFilial, int incDetalhado, int incSimplificado) {
  AjustarEtiquetas(true, mostrarFilial, incDetalhado, incSimplificado);
}

void TnRptJournal::AjustarEtiquetasPadrao(bool mostrarFilial, int incDetalhado, int incSimplificado) {
  AjustarEtiquetas(false, mostrarFilial, incDetalhado, incSimplificado);
}

// ---------------------------------------------------------------- entries, one month at a time

// The marker values of the entry query in the order of their first
// appearance: the detailed query names the language first.
Variant TnRptJournal::ValoresLctos(int empresa, int filial, TDateTime ini, TDateTime fim) const {
  VariantArray v;
  if (FModelo != 2) v.push_back(Variant(static_cast<long long>(FCodigoIdioma)));
  v.push_back(Variant::Date(ini));
  v.push_back(Variant::Date(fim));
  v.push_back(Variant(static_cast<long long>(empresa)));
  if (FImpRelCadaFilial) v.push_back(Variant(static_cast<long long>(filial)));
  return VarArrayOf(v);
}

void TnRptJournal::LocalizarCamposLctos() {
  fData = curLctoCtb->FieldByName("DataLctoCtb");
  fValor = curLctoCtb->FieldByName("ValorLctoCtb");
  fDescrHist = curLctoCtb->FieldByName("DescrHistCtb");
  fCompl = curLctoCtb->FieldByName("ComplHist");
  fCodEstab = curLctoCtb->FieldByName("CodigoEstab");
  fApelido = curLctoCtb->FieldByName("ApelidoEstab");
  if (FModelo == 2) {
    fDeb = curLctoCtb->FieldByName("ContaCtbDeb");
    fCred = curLctoCtb->FieldByName("ContaCtbCred");
    return;
  }
  fOrigem = curLctoCtb->FieldByName("Origem");
  fChave = curLctoCtb->FieldByName("ChaveLctoCtb");
  fConta = curLctoCtb->FieldByName("ContaCtb");
  fDcto = curLctoCtb->FieldByName("NumeroDcto");
  fDescrConta = curLctoCtb->FieldByName("DescrConta");
  fClassif = curLctoCtb->FieldByName("ClassifConta");
}

// Runs the entry query for window FJanela; the text is built at the first
// run and again whenever the functional-currency option or the per-branch
// mode differs from the one it was built with.
bool TnRptJournal::CarregarJanela(int empresa, int filial) {
  const auto& [ini, fim] = FJanelas[FJanela];
  const Variant valores = ValoresLctos(empresa, filial, ini, fim);
  if (FSQLLctos.empty() || FSQLMoedaFuncional != FGerarSaldoMoedaFuncional || FSQLPorFilial != FImpRelCadaFilial ||
      FSQLModelo2 != (FModelo == 2)) {
    FSQLLctos = FModelo == 2 ? MontarSQLSimplificado() : MontarSQLDetalhado();
    FSQLMoedaFuncional = FGerarSaldoMoedaFuncional;
    FSQLPorFilial = FImpRelCadaFilial;
    FSQLModelo2 = FModelo == 2;
  }
  // The month before is freed first: one cursor open at a time.
  FLeitura.reset();
  curLctoCtb = nullptr;
  FLeitura = std::make_unique<Nutildb::TnLeituraEmBlocos>(FSQLLctos, valores);
  curLctoCtb = FLeitura->Tabela();
  LocalizarCamposLctos();
  FTotalLctos += int(FLeitura->Lidas());
  return !curLctoCtb->Eof();
}

// Splits the company row's period into calendar months and opens the first
// month that has entries. False when the period has none.
bool TnRptJournal::AbrirLctos(int empresa, int filial) {
  FJanelas.clear();
  FJanela = 0;
  FTotalLctos = 0;
  FEmpresaLctos = empresa;
  FFilialLctos = filial;
  const TDateTime ultimo = std::floor(FDataFinal);
  for (TDateTime ini = std::floor(FDataInicial); ini <= ultimo;) {
    int a, m, d;
    DecodeDate(ini, a, m, d);
    const TDateTime fimMes = EncodeDate(a, m, DaysInMonth(a, m));
    const TDateTime fim = std::min(fimMes, ultimo);
    FJanelas.emplace_back(ini, fim);
    ini = fim + 1;
  }
  if (FJanelas.empty()) return false;
  for (;;) {
    if (CarregarJanela(empresa, filial)) return true;
    if (FJanela + 1 >= FJanelas.size()) return false;
    ++FJanela;
  }
}

// The next entry row; at the end of a month the next month with entries is
// read. Eof only after the last month.
void TnRptJournal::ProximoLcto() {
  const int64_t lidas = FLeitura->Lidas();
  FLeitura->Next();
  FTotalLctos += int(FLeitura->Lidas() - lidas);
  while (curLctoCtb->Eof() && FJanela + 1 < FJanelas.size()) {
    ++FJanela;
    CarregarJanela(FEmpresaLctos, FFilialLctos);
  }
}

// ---------------------------------------------------------------- detailed model

void TnRptJournal::ExportarLinhaDetalhado(const std::string& historico, const std::string& classificacao,
                                          const std::string& codigo, const std::string& data,
                                          const std::string& documento, const std::string& debito,
                                          const std::string& credito) {
  if (!Report->ExportRequested()) return;
  try {
    DataSet->Append();
    DataSet->FieldByName("Historico")->SetAsString(historico);
    DataSet->FieldByName("Classificacao")->SetAsString(classificacao);
    DataSet->FieldByName("Codigo")->SetAsString(codigo);
    DataSet->FieldByName("Data")->SetAsString(data);
    DataSet->FieldByName("Documento")->SetAsString(documento);
    DataSet->FieldByName("Debito")->SetAsString(debito.empty() ? "0" : debito);
    DataSet->FieldByName("Credito")->SetAsString(credito.empty() ? "0" : credito);
    DataSet->Post();
  } catch (const std::exception&) {
    throw Exception("Problema ao carregar Dados para Exportação.");
  }
  Report->ExportRowPosted();
}

// Cash accounts (DEFPLANOESPEC type 3) of the run's companies with the texts
// of their debit and credit histories, searchable by company and account.
void TnRptJournal::LerContasCaixa() {
  if (curDefPEspec) return;  // the set covers every company of the run
  std::string sql =
      "select DEF.CODIGOEMPRESA, DEF.CONTACTB, HD.DESCRHISTCTB DESCRDEB, HC.DESCRHISTCTB DESCRCRED from "
      "DEFPLANOESPEC DEF left join HISTORICOCTB HD on DEF.CODIGOHISTCTBDEB = HD.CODIGOHISTCTB left join "
      "HISTORICOCTB HC on DEF.CODIGOHISTCTBCRED = HC.CODIGOHISTCTB where DEF.TIPOCONTA = 3 ";
  const std::string empresas = Trim(Par("pCodigoEmpresa"));
  if (!empresas.empty())
    sql += Nutilinclusao::FilterInterval({"DEF.CODIGOEMPRESA"}, empresas, {1}, true, 6) + "\r\n";
  sql += "order by DEF.CODIGOEMPRESA, DEF.CONTACTB";
  curDefPEspec = Nutildb::ExecutarSQL(sql, Variant(), true, false, -1, "", nullptr, true);
  curDefPEspec->SetIndexFieldNames("CODIGOEMPRESA;CONTACTB");
}

bool TnRptJournal::ImprimirDetalhado(int empresa, int filial) {
  FContinuacao = false;
  double diaDeb = 0, diaCred = 0;            // ordinary lines of the day
  double diaConsDeb = 0, diaConsCred = 0;    // consolidated cash lines of the day
  double caixaDeb = 0, caixaCred = 0;        // the cash run under way
  // The branch of the cash run: shown only when every summed entry has it.
  std::string caixaFilial;
  bool caixaIniciada = false, caixaFilialUnica = true;
  if (!AbrirLctos(empresa, filial)) return true;
  int contador = 0;
  FCabecalho->Executar(empresa);

  // Cash consolidation: the company asks for it and has cash accounts.
  bool consolidar = false;
  {
    Variant v = nDMSQLDataSet::PegarValorCampo("CFGEMPRESACTB", "CONSOLIDACONTACAIXA", "CODIGOEMPRESA = :pEmp",
                                               VarArrayOf({Variant(static_cast<long long>(empresa))}));
    if (!v.IsNull() && v.AsInteger() == 1) {
      LerContasCaixa();
      consolidar = !curDefPEspec->IsEmpty();
    }
  }
  TField* fDescrDeb = consolidar ? curDefPEspec->FieldByName("DESCRDEB") : nullptr;
  TField* fDescrCred = consolidar ? curDefPEspec->FieldByName("DESCRCRED") : nullptr;
  // Whether the row's account is a cash account (the cash row current when
  // it is); an account found not to be one is not searched for again.
  FContasCaixa.clear();
  auto contaCaixa = [&] {
    if (!consolidar) return false;
    const int c = fConta->AsInteger();
    auto [it, novo] = FContasCaixa.try_emplace(c, true);
    if (!novo && !it->second) return false;
    it->second = curDefPEspec->FindKey({Variant(static_cast<long long>(empresa)), Variant(static_cast<long long>(c))});
    return it->second;
  };
  // The nature of an account's group, asked once per account of the company.
  FNaturezas.clear();
  auto devedora = [&](double conta, const std::string& classif) {
    auto [it, novo] = FNaturezas.try_emplace(static_cast<long long>(conta), 0);
    if (novo) it->second = Nctbsfuncoes_u::BuscarNaturezaGrupoCtb(curNaturezaGrupo, empresa, conta, classif, false);
    return it->second == 1;
  };

  // One work row of the order that prints an account's debits and credits apart.
  struct TLinha {
    std::string Filial, Historico, Documento;
    TDateTime Data = 0;
    double Valor = 0;
    int Chave = 0;
  };
  std::vector<TLinha> debitos, creditos;

  auto coluna5 = [&](int chave, const std::string& dcto, TDateTime data) {
    if (FIncDetalhado == 1)
      Par("R5", IntToStr(chave));
    else if (FIncDetalhado == 2)
      Par("R5", dcto);
    else if (FIncDetalhado == 3)
      Par("R5", FmtData(data));
  };
  auto etiqueta2 = [&] {
    if (TnpqLabel* e = Etq("Etiqueta2")) e->Visible = FIncDetalhado != 3;
  };
  // The account's heading; a description longer than its column goes on in
  // the lines of section 24 under it (the export keeps it whole).
  auto cabecalhoConta = [&] {
    std::vector<std::string> descricao{fDescrConta->AsString()};
    Par("R2", fClassif->AsString());
    Par("R3", fConta->AsString());
    ExportarLinhaDetalhado(descricao.front(), Par("R2"), Par("R3"), "", "", "", "");
    if (TnpqLabel* l = Etq("EtqContaDescr")) livros::QuebrarNaLargura(descricao, l);
    Par("R1", descricao.front());
    ManterComPrimeiraLinha(10, 9, {24, int(descricao.size()) - 1});
    RepPrintSection(10);
    for (std::size_t i = 1; i < descricao.size(); ++i) {
      Par("R1", descricao[i]);
      RepPrintSection(24);
    }
  };
  auto proximoCabecalho = [&] {
    FContinuacao = false;
    cabecalhoConta();
  };
  TDateTime diaLembrado = 0;
  auto totaisDia = [&] {
    Par("R1", FmtData(diaLembrado));
    Par("R2", FormatFloat(kMascara, diaConsDeb + diaDeb));
    Par("R3", FormatFloat(kMascara, diaConsCred + diaCred));
    diaDeb = diaCred = diaConsDeb = diaConsCred = 0;
    FSaldoDebPag = FSaldoCredPag = 0;
    TnpqLabel* e3 = Etq("Etiqueta3");
    TnpqLabel* fonte = Report->LabelByName(FIncDetalhado == 3 ? "Et_OptDet" : "Etiqueta2");
    if (e3 && fonte) {
      e3->Left = fonte->Left;
      e3->Width = fonte->Width;
      e3->Alignment = fonte->Alignment;
    }
    FContinuacao = false;
    ExportarLinhaDetalhado("Totais do Dia ", "", "", Par("R1"), "", Par("R2"), Par("R3"));
    RepPrintSection(12);
    if (FGrafico == 0 && Report->NativeCanPrintSection(11)) RepPrintSection(11);
    for (const char* r : {"R1", "R2", "R3", "R4", "R5"}) Par(r, "");
  };
  // Prints the current line variables (section 9), feeding the page sums.
  // The amount enters the page sums with the section that shows it
  // (DoAfterSection).
  auto imprimirLinha = [&](double valor, bool credito) {
    if (FGrafico == 1) (credito ? FCredPendente : FDebPendente) = valor;
    QuebrarTextoLancamento();
    RepPrintSection(9);
  };
  auto continuacao = [&](const std::string& descr, const std::string& classif, const std::string& conta) {
    FContinuacao = true;
    Par("C1", descr);
    Par("C2", classif);
    Par("C3", conta);
  };

  cabecalhoConta();
  if (FOrdemDetalhado == 2) continuacao(fDescrConta->AsString(), fClassif->AsString(), fConta->AsString());

  while (!curLctoCtb->Eof()) {
    if (Report->CSLShowProgress(++contador, std::max(FTotalLctos, contador))) return false;
    const bool credito = fOrigem->AsString() == "C";
    const double valor = ConverterValorMoeda(fValor->AsFloat(), FDataFinal);
    const double conta = fConta->AsFloat();
    const std::string contaTxt = fConta->AsString();
    const TDateTime data = fData->AsDateTime();
    const std::string descr = fDescrConta->AsString(), classif = fClassif->AsString();
    const std::string estab = fCodEstab->AsString() + " - " + fApelido->AsString();

    if (contaCaixa()) {
      // Cash step: the consecutive rows of a cash account on one day become
      // one debit line and one credit line with the account's histories.
      const std::string descrDeb = fDescrDeb->AsString(), descrCred = fDescrCred->AsString();
      (credito ? caixaCred : caixaDeb) += valor;
      if (!caixaIniciada) {
        caixaIniciada = true;
        caixaFilial = estab;
      } else if (estab != caixaFilial) {
        caixaFilialUnica = false;
      }
      diaLembrado = data;
      ProximoLcto();
      if (!curLctoCtb->Eof() && fConta->AsFloat() == conta && fData->AsDateTime() == data) continue;
      continuacao(descr, classif, contaTxt);
      const bool naturezaDevedora = devedora(conta, classif);
      auto linhaCaixa = [&](bool ladoCredito) {
        const double soma = ladoCredito ? caixaCred : caixaDeb;
        const std::string texto = FormatFloat("###,##0.00", soma);
        Par("R1", Nutil::MontarHist(ladoCredito ? descrCred : descrDeb, ""));
        Par("R2", FmtData(data));
        Par("R3", ladoCredito ? " " : texto);
        Par("R4", ladoCredito ? texto : " ");
        ParFilial(caixaFilialUnica ? caixaFilial : std::string());
        if (TnpqLabel* e = Etq("Etiqueta2")) e->Visible = FIncDetalhado != 3;
        Par("R5", FIncDetalhado == 3 ? FmtData(data) : "");
        if (soma != 0) {
          const std::string historico = Par("R1");
          if (FGrafico == 1) (ladoCredito ? FCredPendente : FDebPendente) = soma;
          QuebrarTextoLancamento();
          RepPrintSection(9);
          ExportarLinhaDetalhado(historico, "", "", FmtData(data), "", ladoCredito ? " " : texto,
                                 ladoCredito ? texto : " ");
        }
        for (const char* r : {"R1", "R2", "R3", "R4", "R5"}) Par(r, "");
      };
      linhaCaixa(!naturezaDevedora);
      linhaCaixa(naturezaDevedora);
      diaConsDeb += caixaDeb;
      diaConsCred += caixaCred;
      caixaDeb = caixaCred = 0;
      caixaIniciada = false;
      caixaFilialUnica = true;
      caixaFilial.clear();
      if (curLctoCtb->Eof() || fData->AsDateTime() != data) totaisDia();
      if (!curLctoCtb->Eof()) proximoCabecalho();
      continue;
    }

    const std::string hist = Nutil::MontarHist(Trim(fDescrHist->AsString()), Trim(fCompl->AsString()));
    if (FOrdemDetalhado == 1) {
      // Grouping step: gather the rows of one account on one day.
      (credito ? creditos : debitos).push_back({estab, hist, fDcto->AsString(), data, valor, fChave->AsInteger()});
      (credito ? diaCred : diaDeb) += valor;
      diaLembrado = data;
      ProximoLcto();
      if (!curLctoCtb->Eof() && fConta->AsFloat() == conta && fData->AsDateTime() == data) continue;
      continuacao(descr, classif, TextoConta(conta));
      const bool naturezaDevedora = devedora(conta, classif);
      auto imprimirTabela = [&](std::vector<TLinha>& t, bool tabelaCredito) {
        std::stable_sort(t.begin(), t.end(), [](const TLinha& a, const TLinha& b) { return a.Chave < b.Chave; });
        for (const TLinha& l : t) {
          ParFilial(l.Filial);
          Par("R1", Nutil::MontarHist(l.Historico, ""));
          Par("R2", FmtData(l.Data));
          etiqueta2();
          const std::string deb = tabelaCredito ? " " : FormatFloat(kMascara, l.Valor);
          const std::string cred = tabelaCredito ? FormatFloat(kMascara, l.Valor) : " ";
          Par("R3", deb);
          Par("R4", cred);
          coluna5(l.Chave, l.Documento, l.Data);
          const std::string historico = Par("R1"), dataTxt = Par("R2"), col5 = Par("R5");
          imprimirLinha(l.Valor, tabelaCredito);
          // The document or key column is exported for both natures.
          ExportarLinhaDetalhado(historico, "", "", dataTxt, col5, deb, cred);
        }
      };
      if (naturezaDevedora) {
        imprimirTabela(debitos, false);
        imprimirTabela(creditos, true);
      } else {
        imprimirTabela(creditos, true);
        imprimirTabela(debitos, false);
      }
      debitos.clear();
      creditos.clear();
      if (curLctoCtb->Eof() || fData->AsDateTime() != data) totaisDia();
      if (!curLctoCtb->Eof()) proximoCabecalho();
      continue;
    }

    // Line step (orders 2 and 3): one printed line per row.
    Par("R1", hist);
    ParFilial(estab);
    Par("R2", FmtData(data));
    etiqueta2();
    const std::string texto = FormatFloat(kMascara, valor);
    const std::string deb = credito ? " " : texto, cred = credito ? texto : " ";
    Par("R3", deb);
    Par("R4", cred);
    coluna5(fChave->AsInteger(), fDcto->AsString(), data);
    const std::string col5 = Par("R5");
    imprimirLinha(valor, credito);
    ExportarLinhaDetalhado(hist, "", "", FmtData(data), col5, deb, cred);
    (credito ? diaCred : diaDeb) += valor;
    diaLembrado = data;
    ProximoLcto();
    if (!curLctoCtb->Eof() && fConta->AsFloat() == conta && fData->AsDateTime() == data) continue;
    if (curLctoCtb->Eof() || fData->AsDateTime() != data) totaisDia();
    if (!curLctoCtb->Eof()) {
      proximoCabecalho();
      continuacao(fDescrConta->AsString(), fClassif->AsString(), fConta->AsString());
    }
  }
  return false;
}

// ---------------------------------------------------------------- simplified model

std::string TnRptJournal::MontarSQLSimplificado() const {
  const std::string valor = CampoValorLcto();
  const std::string filial = FImpRelCadaFilial ? "and L.CODIGOESTAB = :pCodigoEstab " : CondicaoFilial();
  std::string sql = "select L.CODIGOEMPRESA, L.DATALCTOCTB, L.CONTACTBDEB, L.CONTACTBCRED, L." + valor +
                    " VALORLCTOCTB, H.DESCRHISTCTB, L.COMPLHIST, L.CHAVELCTOCTB, E.CODIGOESTAB, E.APELIDOESTAB "
                    "from LCTOCTB L left join HISTORICOCTB H on L.CODIGOHISTCTB = H.CODIGOHISTCTB left join ESTAB E "
                    "on L.CODIGOESTAB = E.CODIGOESTAB and L.CODIGOEMPRESA = E.CODIGOEMPRESA where DATALCTOCTB "
                    "between :pDataInicial and :pDataFinal and L.CODIGOEMPRESA = :pCodigoEmpresa " +
                    filial + "and L." + valor + " > 0 ";
  if (FGerarSaldoMoedaFuncional) sql += " union all " + MontarSQLZeramentoSimplificado();
  return sql + "order by 1, 2, 8";
}

std::string TnRptJournal::MontarSQLZeramentoSimplificado() const {
  const std::string filial = FImpRelCadaFilial ? "and L.CODIGOESTAB = :pCodigoEstab " : CondicaoFilial();
  return "select L.CODIGOEMPRESA, L.DATAZERAMENTO DataLctoCtb, L.CONTACTBDEB, L.CONTACTBCRED, L.VALORZERAMENTO "
         "ValorLctoCtb, H.DESCRHISTCTB, L.COMPLHIST, L.CHAVEZERAMENTO ChaveLctoCtb, E.CODIGOESTAB, E.APELIDOESTAB "
         "from ZERAMENTOCTBMOEDA L left join HISTORICOCTB H on L.CODIGOHISTCTB = H.CODIGOHISTCTB left join ESTAB E "
         "on L.CODIGOESTAB = E.CODIGOESTAB and L.CODIGOEMPRESA = E.CODIGOEMPRESA where DATAZERAMENTO between "
         ":pDataInicial and :pDataFinal and L.CODIGOEMPRESA = :pCodigoEmpresa " +
         filial;
}

void TnRptJournal::ExportarLinhaSimplificado(const std::string& debito, const std::string& credito,
                                             const std::string& historico, const std::string& valor,
                                             const std::string& data) {
  if (!Report->ExportRequested()) return;
  try {
    DataSet->Append();
    DataSet->FieldByName("Debito")->SetAsString(debito);
    DataSet->FieldByName("Credito")->SetAsString(credito);
    DataSet->FieldByName("Historico")->SetAsString(historico);
    DataSet->FieldByName("ValorLancamento")->SetAsString(valor);
    DataSet->FieldByName("Data")->SetAsString(data);
    DataSet->Post();
  } catch (const std::exception&) {
    throw Exception("Problema ao carregar Dados para Exportação.");
  }
  Report->ExportRowPosted();
}

bool TnRptJournal::ImprimirSimplificado(int empresa, int filial) {
  FSaldoCredPag = FSaldoDebPag = 0;
  FCorZebra = 0xFFFFFF;
  double totalDia = 0;
  if (!AbrirLctos(empresa, filial)) return true;
  // Variant 2 (and any value other than 1) shows the accounts' descriptions.
  const bool descricoes = FIncSimplificado != 1;
  if (descricoes) {
    const Variant v = VarArrayOf({Variant(static_cast<long long>(FCodigoIdioma)),
                                  Variant(static_cast<long long>(empresa))});
    if (curPlanoEspec) {
      Nutildb::RefreshSQL(curPlanoEspec, v, true);
    } else {
      curPlanoEspec = Nutildb::ExecutarSQL(
          " select P.CONTACTB, coalesce(I.DESCRCONTA, P.DESCRCONTA) DESCRCONTA from PLANOESPEC P  left join "
          "PLANOESPECIDIOMA I  on I.CODIGOEMPRESA = P.CODIGOEMPRESA  and I.CONTACTB = P.CONTACTB  and "
          "I.CODIGOIDIOMA = :pCodigoidioma where P.CODIGOEMPRESA = :pCodigoEmpresa order by P.CONTACTB ",
          v, true, true, -1, "", nullptr, true);
      curPlanoEspec->SetIndexFieldNames("CONTACTB");
    }
  }
  TField* fPlanoDescr = descricoes ? curPlanoEspec->FieldByName("DESCRCONTA") : nullptr;
  auto contaTexto = [&](TField* f) -> std::string {
    if (!descricoes) return f->AsString();
    if (f->IsNull() || !curPlanoEspec->FindKey({Variant(static_cast<long long>(f->AsInteger()))})) return "";
    return f->AsString() + "  " + fPlanoDescr->AsString();
  };
  int contador = 0;
  FCabecalho->Executar(empresa);
  TDateTime dataLembrada = fData->AsDateTime();
  Par("R1", FmtData(dataLembrada));
  RepPrintSection(15);
  ExportarLinhaSimplificado("", "", "", "", "Data: " + FmtData(dataLembrada));

  auto totaisDia = [&] {
    Par("R1", FmtData(dataLembrada));
    Par("R2", "");
    Par("R3", FormatFloat(kMascara, totalDia));
    totalDia = 0;
    FSaldoCredPag = 0;
    FContinuacao = false;
    ExportarLinhaSimplificado("", Par("R3"), "Totais do Dia ", "", FmtData(dataLembrada));
    RepPrintSection(12);
  };
  const int secaoLinha = FIncSimplificado == 1 ? 14 : 22;
  while (!curLctoCtb->Eof()) {
    for (const char* r : {"R1", "R2", "R3", "R4", "R5"}) Par(r, "");
    Par("R1", contaTexto(fDeb));
    Par("R2", contaTexto(fCred));
    ParFilial(fCodEstab->AsString() + " - " + fApelido->AsString());
    Par("R3", Nutil::MontarHist(Trim(fDescrHist->AsString()), Trim(fCompl->AsString())));
    const double valor = ConverterValorMoeda(fValor->AsFloat(), FDataFinal);
    Par("R4", FormatFloat(kMascara, valor));
    const TDateTime data = fData->AsDateTime();
    FContinuacao = true;
    Par("C1", FmtData(data));
    const std::string deb = Par("R1"), cred = Par("R2"), hist = Par("R3"), valorTxt = Par("R4");
    QuebrarTextoLancamento();
    RepPrintSection(secaoLinha);
    ExportarLinhaSimplificado(deb, cred, hist, valorTxt, "");
    totalDia += valor;
    FSaldoCredPag += valor;
    dataLembrada = data;
    ProximoLcto();
    if (!curLctoCtb->Eof() && fData->AsDateTime() != dataLembrada) {
      const TDateTime nova = fData->AsDateTime();
      if (FGrafico == 1) totaisDia();
      FContinuacao = false;
      Par("R1", FmtData(nova));
      if (descricoes) {
        if (FGrafico != 1 || Report->NativeCanPrintSection(std::vector<int>{23, 10}))
          RepPrintSection(23);
        else
          Report->SetCSLIsPageEnd(true);
      }
      if (FGrafico == 1) {
        // A day that starts on a new page gets its date heading there.
        if (!Report->NativeCanPrintSection(std::vector<int>{15, 5})) Report->SetCSLIsPageEnd(true);
        ManterComPrimeiraLinha(15, secaoLinha);
        RepPrintSection(15);
      } else {
        ManterComPrimeiraLinha(15, secaoLinha);
        RepPrintSection(15);
        ExportarLinhaSimplificado("", "", "", "", "Data: " + FmtData(nova));
      }
    }
    if (Report->CSLShowProgress(++contador, std::max(FTotalLctos, contador))) break;
  }
  if (FGrafico == 1) totaisDia();
  return false;
}

// ---------------------------------------------------------------- run

void TnRptJournal::MontarListaEmpresas() {
  const std::string empresas = Trim(Par("pCodigoEmpresa"));
  std::string sql;
  if (!FImpRelCadaFilial) {
    sql = "select CODIGOEMPRESA ,NOMEEMPRESA ,CAST (0 as integer) CODIGOFILIAL from EMPRESA ";
    if (!empresas.empty())
      sql += " where " + Nutilinclusao::FilterInterval({"CodigoEmpresa"}, empresas, {1}, false, 0);
    sql += " order by CODIGOEMPRESA";
  } else {
    // The companies and branches with the books and folios the user left in
    // the dialog, when it was last opened for these same filters.
    if (TnClientDataSet* linhas =
            catalogo::ClonarLinhasLivroFolha(FConfLivroFolha.cdsConfLivroFolha.get(), empresas, FCodigoEstabParam)) {
      cdsLivroDiario = linhas;
      // The rows in the dialog's order.
      cdsLivroDiario->SetIndexFieldNames("");
      return;
    }
    sql = "select E.CODIGOEMPRESA ,E.NOMEEMPRESA ,F.CODIGOESTAB CODIGOFILIAL,CAST (0 as integer) LIVRO ,CAST (0 as "
          "integer) FOLHA ,CAST (-2 as integer) INDICE from EMPRESA E join ESTAB F on E.CODIGOEMPRESA = "
          "F.CODIGOEMPRESA where 0 = 0 ";
    if (!empresas.empty()) sql += Nutilinclusao::FilterInterval({"E.CODIGOEMPRESA"}, empresas, {1}, true, 1);
    if (!FCodigoEstabParam.empty())
      sql += Nutilinclusao::FilterInterval({"F.CODIGOESTAB"}, FCodigoEstabParam, {1}, true, 1);
    sql += " order by E.CODIGOEMPRESA, F.CODIGOESTAB";
  }
  cdsLivroDiario = Nutildb::ExecutarSQL(sql, Variant(), true, false, -1, "", nullptr, true);
}

bool TnRptJournal::VerificarMoedaFuncional(int empresa, int filial) {
  FGerarSaldoMoedaFuncional = false;
  if (FCodigoMoeda == 0) return true;
  try {
    const std::string estab = FImpRelCadaFilial ? IntToStr(filial) : FCodigoEstabParam;
    FGerarSaldoMoedaFuncional = Nutilopcaomoedafuncional_u::ControleOpcaoMoedaFuncional().TemFilialComOpcaoValida(
        empresa, FCodigoMoeda, estab, FDataInicial, FDataFinal);
    return true;
  } catch (const std::exception& e) {
    Report->MsgMensagem(0, e.what());
    return false;
  }
}

void TnRptJournal::Liberar() {
  FLeitura.reset();
  curLctoCtb = nullptr;
  Nutildb::DestruirSQL(curNaturezaGrupo);
  Nutildb::DestruirSQL(curDefPEspec);
  Nutildb::DestruirSQL(curPlanoEspec);
  Nutildb::DestruirSQL(cdsLivroDiario);
  FControleAssinatura.reset();
  FCabecalho.reset();
  FDiferenca.reset();
  if (Report) {
    Report->OnBeforeSection = nullptr;
    Report->OnAfterSection = nullptr;
    Report->OnAfterPage = nullptr;
  }
}

void TnRptJournal::ImprimirInterno() {
  TnpqPowerParam* p = Report->GetParams();
  // Objects found by name belong to this run's report.
  FEtiquetas.clear();
  FParamsItens = nullptr;
  FTotPagina = 0;
  FSaldoDebPag = FSaldoCredPag = 0;
  // A date that does not convert names its parameter.
  auto data = [&](const char* nome) {
    try {
      return StrToDate(Par(nome));
    } catch (const EConvertError& e) {
      throw EConvertError(std::string("Parâmetro \"") + nome + "\": " + e.what());
    }
  };
  const TDateTime dataIni = data("pDataInicial");
  const TDateTime dataFim = data("pDataFinal");
  if (dataIni > dataFim) throw Exception("A Data Inicial deve ser menor que a Data Final!");
  FModelo = StrToInt(Trim(Par("pModelo")));
  FGrafico = ParamInt(p, "pGrafico", 0);
  FIncDetalhado = ParamInt(p, "pIncDetalhado", 1);
  FOrdemDetalhado = ParamInt(p, "pOrdenarDetalhado", 1);
  FIncSimplificado = ParamInt(p, "pIncSimplificado", 1);
  FCodigoIdioma = ParamInt(p, "pCodigoIdioma", 0);
  FCodigoMoeda = ParamInt(p, "pCodigoMoeda", 0);
  const std::string reconhecimento = Par("pImpReconhecimento");
  FImprimeRecTodasFolhas = !Trim(reconhecimento).empty() && ParamInt(p, "pImpReconhecimentoTodasFolhas", 0) == 1;
  const int assinSocio = ParamInt(p, "pAssinSocio", 3);
  FImpSocio = assinSocio == 1 || assinSocio == 2;
  FImpContador = ParamInt(p, "pAssinCont", 0) == 1;
  FCodigoCont = Trim(Par("pCodigoCont"));
  FEmpresaAssinatura = 0;
  FNomeEmpresaAssinatura.clear();
  FImpRelCadaFilial = ParamInt(p, "pImpRelCadaFilial", 0) == 1;
  const bool inclLivroFol = ParamInt(p, "pInclLivroFol", 0) == 1;
  const int numeroLivro = ParamInt(p, "pNumeroLivro", 1);
  const int numeroFolha = ParamInt(p, "pNumeroFolha", 1);
  FCodigoEstabParam = Trim(Par("pCodigoEstab"));
  FDataInicial = dataIni;
  FDataFinal = dataFim;
  FCorZebra = 0xFFFFFF;

  struct TFinal {
    TnRptJournal* r;
    ~TFinal() { r->Liberar(); }
  } final{this};
  Report->OnBeforeSection = [this](TObject*, int s) { DoBeforeSection(s); };
  Report->OnAfterSection = [this](TObject*, int s) { DoAfterSection(s); };

  if (Par("pDemonstrarUsuario") == "1") {
    Variant nome = nDMSQLDataSet::PegarValorCampo("USUARIO", "NOMEUSUARIO", "CODIGOUSUARIO = :pUsuario",
                                                  VarArrayOf({Variant(static_cast<long long>(nDMConexao::CodigoUsuario()))}));
    Par("pUsuarioExibir", "Usuário: " + (nome.IsNull() ? std::string() : nome.AsString()));
  } else {
    Par("pUsuarioExibir", "");
  }
  Par("pValoresExpressos", Nutilmoeda_u::ControleMoeda().DadosMoeda(FCodigoMoeda).GetTextoValoresExpressosEmMoeda());
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(
      Report, false, inclLivroFol, ParamInt(p, "pImpressaoIndividual", 0) == 1, ParamInt(p, "pFrenteVerso", 0) == 1,
      ParamInt(p, "pImpFolhaInicial", 0) == 1, VarArrayOf({20, 20, 20}), -1, numeroFolha, numeroLivro, "", "",
      FImpRelCadaFilial);
  Report->MsgConfigurar({"Mensagem"});
  Report->MsgLimparListaMensagem();
  if (TnpqLabel* m = Etq("Memorando1")) m->Width = 379;
  if (TnpqLabel* e5 = Etq("Etiqueta5")) e5->Visible = true;
  Par("R7", "Data");
  if (FIncDetalhado == 1)
    Par("R6", "Sequência");
  else if (FIncDetalhado == 2)
    Par("R6", "Documento");
  else if (FIncDetalhado == 3) {
    Par("R6", "Data");
    if (TnpqLabel* e5 = Etq("Etiqueta5")) e5->Visible = false;
  }

  // The signature printer: sections 28 (spacer), 29 (a row of signatures)
  // and 30 (closing line); a "pAssinSocio" that is not a number stops here.
  Nassinaturaconfiguracao_u::TRecParams assinaturas =
      balanco::ParametrosAssinatura(Report, FImpContador, FCodigoCont, 1, 1);
  assinaturas.SecaoEspaco = 28;
  assinaturas.SecaoAssinaturas = 29;
  assinaturas.SecaoFechamento = 30;
  FControleAssinatura = std::make_unique<TnControleAssinaturas>(assinaturas);

  MontarListaEmpresas();
  if (cdsLivroDiario->IsEmpty()) return;
  FDiferenca = std::make_unique<TnDMValorSaldoDebCred>();
  FDiferenca->SetUsaAtualizacaoExternalVars(false);
  FDiferenca->SetDataFinal(dataFim);

  // The export table replaces the main query: one text row per printed line.
  DataSet->Close();
  DataSet->FieldDefs().Clear();
  if (FModelo == 2) {
    // Debito and Credito hold the account code and, in variant 2, its
    // description: 20 characters would cut the description off.
    for (const char* f : {"Data", "Debito", "Credito", "Historico", "ValorLancamento"}) {
      const std::string n = f;
      DataSet->FieldDefs().Add(f, ftString, n == "Historico" ? 200 : (n == "Debito" || n == "Credito") ? 120 : 20);
    }
  } else {
    // Historico holds the whole history (standard text and complement), as
    // printed: 100 characters would cut long ones off.
    for (const char* f : {"Conta", "Historico", "Classificacao", "Codigo", "Data", "Documento"})
      DataSet->FieldDefs().Add(f, ftString, std::string(f) == "Historico" ? 300 : 20);
    DataSet->FieldDefs().Add("Debito", ftString, 30);
    DataSet->FieldDefs().Add("Credito", ftString, 30);
  }
  DataSet->CreateDataSet();

  TField* fEmp = cdsLivroDiario->FieldByName("CODIGOEMPRESA");
  TField* fNome = cdsLivroDiario->FieldByName("NOMEEMPRESA");
  TField* fFil = cdsLivroDiario->FieldByName("CODIGOFILIAL");
  TField* fLivro = FImpRelCadaFilial ? cdsLivroDiario->FieldByName("LIVRO") : nullptr;
  TField* fFolha = FImpRelCadaFilial ? cdsLivroDiario->FieldByName("FOLHA") : nullptr;
  TField* fIndice = FImpRelCadaFilial ? cdsLivroDiario->FieldByName("INDICE") : nullptr;

  std::string ultEmpresa, ultFilial;
  int empresaVerificada = 0;  // the company whose entry differences were checked last
  bool bloqueada = false;
  bool impressa = false;  // a company row printed; the closing block belongs to it
  FLivroAberto = TLivroAberto{};
  cdsLivroDiario->First();
  while (!cdsLivroDiario->Eof()) {
    const int ce = fEmp->AsInteger();
    const int cb = fFil->AsInteger();
    const std::string ceTxt = IntToStr(ce), cbTxt = IntToStr(cb);
    const VariantArray chave{Variant(static_cast<long long>(ce)), Variant(static_cast<long long>(cb))};

    // Whether the row prints is settled before anything of the book printed
    // last (its header, its period, its parity) is touched, so that a row
    // left out never shows in that book's closing.
    if (FImpRelCadaFilial) {
      const int indice = fIndice->AsInteger();
      if (indice == 0 || indice == -1) {
        cdsLivroDiario->Next();
        continue;
      }
    }
    // Activity range of the row; a Null bound keeps the parameters' date. A
    // branch is clipped by its first history date and its closing date; a
    // company by the earliest start of its branches and, only when every
    // branch is closed (a Null closing date is a branch still open), by the
    // latest closing date.
    Variant ini, fim;
    if (cb != 0) {
      ini = nDMSQLDataSet::PegarValorCampo("ESTABHISTORICO", "MIN(DATAHISTORICO)",
                                           "CODIGOEMPRESA = :pEmp and CODIGOESTAB = :pEstab", VarArrayOf(chave));
      fim = nDMSQLDataSet::PegarValorCampo("ESTAB", "DATAENCERATIV", "CODIGOEMPRESA = :pEmp and CODIGOESTAB = :pEstab",
                                           VarArrayOf(chave));
    } else {
      Variant par = nDMSQLDataSet::PegarValorCampo(
          "ESTAB",
          "MIN(DATAINICIOATIV), case when count(*) = count(DATAENCERATIV) then MAX(DATAENCERATIV) end",
          "CODIGOEMPRESA = :pEmp", VarArrayOf({chave[0]}));
      if (par.IsArray() && par.ArrayCount() == 2) {
        ini = par[0];
        fim = par[1];
      }
    }
    FDataInicial = ini.IsNull() ? dataIni : std::max(dataIni, ini.AsDateTime());
    FDataFinal = fim.IsNull() ? dataFim : std::min(dataFim, fim.AsDateTime());
    // A period that ends before it starts after clipping: nothing to print.
    if (FDataInicial > FDataFinal) {
      cdsLivroDiario->Next();
      continue;
    }
    if (ce != empresaVerificada) {
      empresaVerificada = ce;
      bloqueada = false;
      FDiferenca->SetCodigoEmpresa(ce);
      FDiferenca->AbrirDiferencaGlobal();
      if (!FDiferenca->DiferencaDataSet()->IsEmpty()) {
        bloqueada = true;
        Report->MsgMensagem(0, "Empresa: " + FormatFloat("0000", ce) + " " + fNome->AsString() +
                                   " - Possui diferenças nos lançamentos! Relatório desta empresa foi bloqueado.");
      }
    }
    if (bloqueada || !VerificarMoedaFuncional(ce, cb)) {
      cdsLivroDiario->Next();
      continue;
    }

    // The row prints: the book printed last is settled first, with its own
    // header and period.
    FecharFrenteVerso();
    Par("pDataInicial", DateToStr(FDataInicial));
    Par("pDataFinal", DateToStr(FDataFinal));
    Par("pControleCustoEmpresa", ceTxt);

    const int qtdFiliais = nDMSQLDataSet::PegarQtdRegistro("ESTAB", "CODIGOESTAB",
                                                          "CODIGOEMPRESA = " + Nutil::ValorParaSQL(Variant(static_cast<long long>(ce)), ftInteger));
    const bool mostrarFilial = qtdFiliais != 1;
    FMostrarFilial = mostrarFilial;
    for (const char* n : {"LblFilialD0", "EtqValorFilialD0", "LblFilialD5", "EtqValorFilialD5", "LblFilialD13",
                          "EtqValorFilialD13"})
      if (TnpqLabel* l = Report->LabelByName(n)) l->Visible = mostrarFilial;

    if (FImpRelCadaFilial) {
      if (ceTxt != ultEmpresa || cbTxt != ultFilial) {
        FContinuacao = false;
        if (inclLivroFol) {
          FCabecalho->NumeroLivro = fLivro->AsInteger() != 0 ? fLivro->AsInteger() : numeroLivro;
          FCabecalho->NumeroFolha = fFolha->AsInteger() != 0 ? fFolha->AsInteger() : numeroFolha;
        }
        FCabecalho->SetCodigoEstab(cbTxt);
      }
    } else if (ceTxt != ultEmpresa) {
      FContinuacao = false;
      FCabecalho->SetCodigoEstab(FCodigoEstabParam);
    }
    FCabecalho->Executar(ce);
    FCabecalho->ImprimeReconhecimento(RepParam("pImpReconhecimento"), -1, -1, -1, RepParam("pDataFinal"), true, false,
                                      -1, "MemoRec", "DataRec");
    if (FGrafico == 1)
      AjustarEtiquetasGrafico(mostrarFilial, FIncDetalhado, FIncSimplificado);
    else
      AjustarEtiquetasPadrao(mostrarFilial, FIncDetalhado, FIncSimplificado);
    ultEmpresa = ceTxt;
    ultFilial = cbTxt;

    // Every book (company, or company and branch) starts on a page of its
    // own: the filler of the previous one leaves room for its closing block.
    if (Report->PageCount() > 0) EncerrarFolha();
    bool vazio = true;
    FEmpresaAssinatura = ce;
    FNomeEmpresaAssinatura = fNome->AsString();
    FLivroAberto = TLivroAberto{true, ce, FImpRelCadaFilial ? cb : 0, FTotPagina};
    FDebPendente = FCredPendente = 0;
    if (FModelo == 1)
      vazio = ImprimirDetalhado(ce, FImpRelCadaFilial ? cb : 0);
    else if (FModelo == 2)
      vazio = ImprimirSimplificado(ce, FImpRelCadaFilial ? cb : 0);
    impressa = true;
    cdsLivroDiario->Next();

    if (vazio)
      ImprimirFolhaEmBranco(ce, false);
    else
      livros::PreencherRestoFolha(Report, 17, 18, "R1", BlocoFechamento());
  }

  // The closing recognition prints once, for the last company that printed
  // (the header still holds it: rows left out after it touched nothing),
  // recognition and signatures together; the front-and-back parity of that
  // book is settled after them.
  if (impressa) {
    FImprimindoReconhecimento = true;
    const int q = FCabecalho->QtdLinhasTermo();
    std::vector<int> bloco;
    if (!Trim(RepParam("pImpReconhecimento")).empty()) bloco = {23, 4, 26, q, 27, 1};
    if (ComAssinaturas() && FControleAssinatura) {
      const std::vector<int> a = livros::BlocoAssinaturas(*FControleAssinatura, FEmpresaAssinatura);
      bloco.insert(bloco.end(), a.begin(), a.end());
    }
    if (!bloco.empty() && !Report->NativeCanPrintSection(bloco) && !Report->CSLIsPageEnd()) EncerrarFolha();
    FCabecalho->ImprimeReconhecimento(RepParam("pImpReconhecimento"), 23, 26, 27, RepParam("pDataFinal"), true,
                                      FGrafico == 1, -1, "MemoRec", "DataRec");
    if (ComAssinaturas()) {
      if (!Report->NativeCanPrintSection(std::vector<int>{28, 1, 29, 1}) && !Report->CSLIsPageEnd()) EncerrarFolha();
      ImprimirAssinaturasEmpresa();
    }
    FImprimindoReconhecimento = false;
  }
  FecharFrenteVerso();
}

// Front and back: a book printed on both sides of the sheet ends on an even
// page of its own count; the blank back page follows everything the book
// printed, its closing block included.
void TnRptJournal::FecharFrenteVerso() {
  if (!FLivroAberto.Aberto) return;
  const TLivroAberto livro = FLivroAberto;
  FLivroAberto.Aberto = false;
  Variant fv = nDMSQLDataSet::PegarValorCampo(
      "CONTROLELIVRO", "FRENTEVERSO", "CODIGOEMPRESA = :pEmp AND CODIGOESTAB = :pEstab AND TIPOLIVRO = 13",
      VarArrayOf({Variant(static_cast<long long>(livro.Empresa)),
                  Variant(static_cast<long long>(livro.Filial != 0 ? livro.Filial : 1))}));
  if (fv.IsNull() || fv.AsInteger() != 1 || (FTotPagina - livro.PaginasAntes) % 2 == 0) return;
  EncerrarFolha();  // the back page is a page of its own
  ImprimirFolhaEmBranco(livro.Empresa, true);
}

NRW_MAIN_BLOCK(TnRptJournal)
