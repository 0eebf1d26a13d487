// Statement by business activity: per company (or per branch), one line per
// account with its movement in the period split into one column per
// business activity of the company (up to eleven, by description) and a
// total column. Activities that ended within the period are footnoted
// "(n) Descontinuada em dd/mm/yyyy". Each company starts a page; branches of
// one company go on on the same page. The account lines are striped by the
// base class (section 11).
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/books/moeda.h"
#include "host/core/centavos.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/catalogue/bookfolio.h"
#include "reports/common/statements/frame.h"

using namespace nrw;
using namespace nrw::demonstracoes;

namespace {

// Prints the statement in a single pass over a cursor of companies or branches. For each cursor
// row, CarregarAtividades first lays out the columns and fills FDicAtividades, which maps an
// activity code to its labels and layout variable. ImprimirLinhas then runs the balance provider,
// gathers consecutive rows of one account into one line and uses that map to find the column of
// each amount. Amounts reach the page through FormatarValor and ImprimirLinha, which write layout
// variables before the section is printed. The columns therefore have to be loaded before any
// line, and the signatures follow once the cursor has moved past the company or branch.
enum TSecao {
  secCabecalho = 1, secCabecalhoSemLivro = 8, secCabecalhoLivro = 9, secTitulos = 10, secLinha = 11, secBranco = 12,
  secTermo = 13, secDataTermo = 14, secEspacoAssinatura = 15, secAssinaturas = 16
};

// The layout is addressed by name up to this number, as pTitAtiv1 to pTitAtiv11 and pAtiv1 to
// pAtiv11. The notice about surplus activities spells out 11 in its text, so both have to change
// together.
constexpr int kMaxAtividades = 11;
constexpr int kLarguraColunas = 810;
constexpr int kLeftColunas = 213;

// The report parameters the module reads or writes, bound by name once.
struct TMapParams {
  // Borrowed pointers into the report's parameter list; nothing here frees them. A change made
  // through one of them, such as pRodape or pDescricaoConta, is a change to the report's own
  // parameter.
  TnpqParamItem *pImpReconhecimento, *pDataInicial, *pDataFinal, *pFiltroOrigemLcto, *pImpSintetica, *pPularLinha,
      *pIncluirLogo, *pInclLivroFol, *pNumeroLivro, *pNumeroFolha, *pFrenteVerso, *pImpFolhaInicial, *pAssinCont,
      *pCodigoCont, *pAssinSocio, *pImpRelCadaFilial, *pCodigoEmpresa, *pCodigoEstab, *pImpressaoIndividual,
      *pDescricaoConta, *pAtivTotal, *pRodape, *pCodigoMoeda, *pCodigoIdioma;
  explicit TMapParams(TnpqPowerParam* p)
      : pImpReconhecimento(p->Param("pImpReconhecimento")), pDataInicial(p->Param("pDataInicial")),
        pDataFinal(p->Param("pDataFinal")), pFiltroOrigemLcto(p->Param("pFiltroOrigemLcto")),
        pImpSintetica(p->Param("pImpSintetica")), pPularLinha(p->Param("pPularLinha")),
        pIncluirLogo(p->Param("pIncluirLogo")), pInclLivroFol(p->Param("pInclLivroFol")),
        pNumeroLivro(p->Param("pNumeroLivro")), pNumeroFolha(p->Param("pNumeroFolha")),
        pFrenteVerso(p->Param("pFrenteVerso")), pImpFolhaInicial(p->Param("pImpFolhaInicial")),
        pAssinCont(p->Param("pAssinCont")), pCodigoCont(p->Param("pCodigoCont")), pAssinSocio(p->Param("pAssinSocio")),
        pImpRelCadaFilial(p->Param("pImpRelCadaFilial")), pCodigoEmpresa(p->Param("pCodigoEmpresa")),
        pCodigoEstab(p->Param("pCodigoEstab")), pImpressaoIndividual(p->Param("pImpressaoIndividual")),
        pDescricaoConta(p->Param("pDescricaoConta")), pAtivTotal(p->Param("pAtivTotal")), pRodape(p->Param("pRodape")),
        pCodigoMoeda(p->Param("pCodigoMoeda")), pCodigoIdioma(p->Param("pCodigoIdioma")) {}
};

// The provider's balance rows, bound by name once per result.
struct TMapSaldo {
  // These fields follow the dataset's current row, so a value needed after Next has to be copied
  // first. ImprimirLinhas binds a new set after each provider run.
  TField *ClassifConta, *TipoConta, *ContaCtb, *DescrConta, *CodigoAtividade, *Saldo;
  explicit TMapSaldo(TnClientDataSet* ds)
      : ClassifConta(ds->FieldByName("ClassifConta")), TipoConta(ds->FieldByName("TipoConta")),
        ContaCtb(ds->FieldByName("ContaCtb")), DescrConta(ds->FieldByName("DescrConta")),
        CodigoAtividade(ds->FieldByName("CodigoAtividade")), Saldo(ds->FieldByName("Saldo")) {}
};

// One activity column.
struct TAtividadeInfo {
  std::string Descricao;
  TnpqLabel* LabelTitulo = nullptr;
  TnpqLabel* LabelValor = nullptr;
  std::string Valor;  // the layout variable "pAtiv" + k
  // 0 stands for no end date and keeps the title free of a footnote number.
  TDateTime DataFinal = 0;
};

// Blank or non-numeric text gives def, so each call site states the default of its own option.
int Inteiro(TnpqParamItem* i, int def) { return StrToIntDef(Trim(i->GetValue()), def); }

}  // namespace

// The column layout of `n` columns (the activities and the total): the width
// 810 / n to the nearest whole number (a half to the even one), the first at
// 213, each next one the width less 1 further; labels the width less 2.
struct TColunaAtividade {
  int Left, Width;
};
// With n = 3 the width is 270: columns start at 213, 482 and 751, and each label is 268 wide,
// which leaves a gap of 1. With n = 4, 202.5 rounds to 202, so the step is 201 and the labels are
// 200 wide. n must be at least 1, which the caller ensures by adding the total column.
static std::vector<TColunaAtividade> LayoutColunas(int n) {
  const int w = int(nrw::Round(double(kLarguraColunas) / n));
  std::vector<TColunaAtividade> c;
  int p = kLeftColunas;
  for (int i = 0; i < n; ++i, p += w - 1) c.push_back({p, w - 2});
  return c;
}

class TnRptStatementByActivity : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.1.101.0]"; }
  std::vector<int> CriarListaSectionsParaZebrar() override { return {secLinha}; }
  std::vector<int> CriarListaSectionsTrocaCor() override { return {secLinha}; }
  void ImprimirInterno() override;
  void DepoisConfigurar(TWinControl* Control) override {
    TnrwBaseDll::DepoisConfigurar(Control);
    FConf.DepoisConfigurar(Report->GetParams(), Control);
  }
  void DoParamChange(TObject*, TnpqParamItem* Param) override {
    demonstracoes::DoParamChange(TDemonstracao::StatementByActivity, Report->GetParams(), FOldCodEmpAtiva, FConf.FAction,
                                 Param);
  }
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  void CarregarAtividades(int empresa, const std::string& nomeEmpresa);
  void ImprimirLinhas(TnDMPowerParam* dm, int empresa);
  void ImprimirLinha(int tipoConta, double total);
  void FormatarValor(TnpqLabel* etiqueta, const std::string& variavel, double valor);
  void Var(const std::string& n, const std::string& v) { Report->GetParams()->SetValues(n, v); }

  catalogo::TConfLivroFolha FConf;
  std::string FOldCodEmpAtiva;
  std::unique_ptr<TMapParams> FParams;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
  // Iterates by activity code, not by column position. The left-to-right order exists just in the
  // local list of CarregarAtividades, so a loop over this map must not assume it.
  std::map<double, TAtividadeInfo> FDicAtividades;
  // Unshifted left and width of each value label, keyed by label name. FormatarValor moves the
  // labels for negative amounts and needs these to put them back.
  std::map<std::string, int> FDicPosOriginal, FDicLarguraOriginal;
  // Cleared for each cursor row and set by ImprimirLinha; a row that printed no line gets no
  // closing sections.
  bool FTeveImpressao = false;
  int FCodigoEmpAnt = 0, FCodigoEstabAnt = 0;
};

void TnRptStatementByActivity::ImprimirInterno() {
  // An unknown currency ends the run before anything prints, naming its parameter.
  MoedaEstrita(Report->GetParams(), "pCodigoMoeda");
  // Bound before anything else uses FParams; the reference P below is valid until the guard object
  // resets FParams at the end of the run.
  FParams = std::make_unique<TMapParams>(Report->GetParams());
  TMapParams& P = *FParams;
  TnHandlersDemonstracao handlers(Report);
  handlers.InstalarDepois([this](int secao) {
    if (secao == secCabecalho && FCabecalho) FCabecalho->ImpressaoCabecalho();
  });
  const bool cadaFilial = Inteiro(P.pImpRelCadaFilial, 0) == 1;
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(
      Report, Inteiro(P.pIncluirLogo, 0) == 1, Inteiro(P.pInclLivroFol, 0) == 1, Inteiro(P.pImpressaoIndividual, 1) == 1,
      Inteiro(P.pFrenteVerso, 0) == 1, Inteiro(P.pImpFolhaInicial, 1) == 1,
      VarArrayOf({secCabecalhoSemLivro, secCabecalhoSemLivro, secCabecalhoLivro, secCabecalhoLivro}), secTitulos,
      Inteiro(P.pNumeroFolha, 1), Inteiro(P.pNumeroLivro, 1), "", "", cadaFilial);
  // Releases the run's state on every way out, exceptions included. Being declared after handlers,
  // it is destroyed first, so the section callback can find FCabecalho already empty, hence its
  // null test. The cursor and the provider are declared later still and are gone before this runs.
  struct TLiberar {
    TnRptStatementByActivity* S;
    ~TLiberar() {
      S->FCabecalho.reset();
      S->FDicAtividades.clear();
      S->FDicPosOriginal.clear();
      S->FDicLarguraOriginal.clear();
      S->FParams.reset();
    }
  } liberar{this};
  TCursorEmpresas cursor =
      AbrirCursorEmpresas(cadaFilial, FConf.cdsConfLivroFolha.get(), P.pCodigoEmpresa->GetValue(), P.pCodigoEstab->GetValue());
  TnClientDataSet* cur = cursor.Dados.get();
  TField* fEmpresa = cursor.Campo(cursor.ixCodigoEmpresa);
  TField* fNome = cursor.Campo(cursor.ixNomeEmpresa);
  TField* fLogo = cursor.Campo(cursor.ixLogoEmpresa);
  TField* fFilial = cursor.Campo(cursor.ixCodigoEstab);
  // Starting from 0 makes the first row count as a new company even if the object has run before.
  // The page count test below then keeps that first company from asking for a page end before
  // there is a page.
  FCodigoEmpAnt = 0;
  FCodigoEstabAnt = 0;
  std::unique_ptr<TnDMPowerParam> dm(Nutilform::CriarDMNovo("TnCtbDPGerarSaldoCtbAtividade", nullptr));
  Report->MsgConfigurar({"Mensagem"});
  AvisarCodigosInexistentes(Report);
  const std::string dataFinalTexto = P.pDataFinal->GetValue();
  TnpqImage* imgLogo = Report->ImageByName("ImgLogoEmpresa");

  const int total = cur->RecordCount();
  int n = 0;
  cur->First();
  while (!cur->Eof()) {
    Report->CSLShowProgress(++n, total);
    const int empresa = fEmpresa->AsInteger();
    // Without a branch field the branch counts as 0, here and in the comparison after Next, so
    // rows are then told apart by company alone.
    const int filial = fFilial ? fFilial->AsInteger() : 0;
    // A new company starts a page; branches of one company go on.
    if (empresa != FCodigoEmpAnt && Report->PageCount() > 0 && !Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
    FTeveImpressao = false;
    FCabecalho->SetCodigoEstab(cadaFilial ? IntToStr(filial) : "");
    FCabecalho->Executar(empresa);
    if (Inteiro(P.pIncluirLogo, 0) == 1 && imgLogo && fLogo) imgLogo->SetImage(Nrwutilapp::CarregarLogoEmpresa(Report, fLogo));
    const std::string nome = fNome->AsString();
    // Repeated for each branch, although the query depends on the company and period alone, so
    // branches sharing a page get the same columns.
    CarregarAtividades(empresa, nome);
    dm->Param("pCodigoEmpresa")->SetValue(IntToStr(empresa));
    // A run per branch narrows the provider to the current branch; otherwise the user's own branch
    // parameter is passed on as it stands.
    dm->Param("pCodigoEstab")->SetValue(cadaFilial ? IntToStr(filial) : P.pCodigoEstab->GetValue());
    dm->Param("pReferReport")->SetValue(IntToStr(Report->Handle()));
    dm->Param("pDataInicial")->SetValue(P.pDataInicial->GetValue());
    dm->Param("pDataFinal")->SetValue(dataFinalTexto);
    dm->Param("pListarContasMovimentoZero")->SetValue("0");
    dm->Param("pFiltroOrigemLcto")->SetValue(P.pFiltroOrigemLcto->GetValue());
    dm->Param("pCodigoIdioma")->SetValue(P.pCodigoIdioma->GetValue());
    dm->Param("pCodigoMoeda")->SetValue(P.pCodigoMoeda->GetValue());
    ImprimirLinhas(dm.get(), empresa);
    FCodigoEmpAnt = empresa;
    FCodigoEstabAnt = filial;
    // From here the fields read the next row. The closing sections therefore use FCodigoEmpAnt and
    // nome, both copied before the move.
    cur->Next();
    if (!FTeveImpressao) continue;
    // Closing waits while the next row has the same company and branch. For rows 1/1, 1/2 and 2/1
    // each one closes by itself; two successive rows 1/1 would share one closing.
    if (!cur->Eof() && fEmpresa->AsInteger() == FCodigoEmpAnt && (fFilial ? fFilial->AsInteger() : 0) == FCodigoEstabAnt)
      continue;
    FCabecalho->ImprimeReconhecimento(P.pImpReconhecimento->GetValue(), secBranco, secTermo, secDataTermo, dataFinalTexto,
                                      true, true, secBranco, "MemoRec", "DataRec");
    const int assinSocio = Inteiro(P.pAssinSocio, 3);
    const bool assinCont = Inteiro(P.pAssinCont, 0) == 1;
    if (assinSocio != 3 || assinCont) {
      // Both sections are tested together before either prints, so that the signature space and
      // the signatures stay on the same page.
      if (!Report->NativeCanPrintSection({secEspacoAssinatura, 1, secAssinaturas, 1})) Report->SetCSLIsPageEnd(true);
      ImprimirAssinaturasEmpresaRotina(Report, secEspacoAssinatura, secAssinaturas, assinSocio, {FCodigoEmpAnt, nome},
                                       assinCont, StrToDateDef(dataFinalTexto, 0), Trim(P.pCodigoCont->GetValue()), {});
    }
  }
}

void TnRptStatementByActivity::CarregarAtividades(int empresa, const std::string& nomeEmpresa) {
  TMapParams& P = *FParams;
  // All eleven pairs are emptied, not just those about to be used: after a company with five
  // activities, one with two would otherwise keep the old texts in columns 3 to 5.
  for (int k = 1; k <= kMaxAtividades; ++k) {
    Var("pTitAtiv" + std::to_string(k), "");
    Var("pAtiv" + std::to_string(k), "");
  }
  FDicAtividades.clear();
  FDicPosOriginal.clear();
  FDicLarguraOriginal.clear();
  const TDateTime inicio = StrToDateDef(Trim(P.pDataInicial->GetValue()), 0);
  const TDateTime fim = StrToDateDef(Trim(P.pDataFinal->GetValue()), 0);
  // Selects activities whose life overlaps the period. For 01/01 to 31/03, one running from 15/03
  // to 30/06 gets a column, while one that ended on 31/12 of the year before does not. The
  // description order becomes the column order.
  std::unique_ptr<TnClientDataSet> ds(Nutildb::ExecutarSQL(
      "select A.CODIGOATIVDIF, A.DESCRATIVDIF, A.DATAFINAL from ativdiferenc A where A.CODIGOEMPRESA = :pCodigoEmpresa "
      "and A.DATAFINAL >= :pDataInicial and A.DATAINICIAL <= :pDataFinal  order by A.DESCRATIVDIF ",
      VarArrayOf({empresa, Variant::Date(inicio), Variant::Date(fim)}), false, false, 10, "", nullptr, true));
  int k = 1, nota = 1;
  std::string rodape, excedentes;
  std::vector<double> ordem;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    const std::string descr = ds->Fields(1)->AsString();
    // A surplus activity is just named in the notice. It gets no entry in FDicAtividades, so
    // ImprimirLinhas skips its amounts and they are in neither the total column nor the result
    // line.
    if (k > kMaxAtividades) {
      excedentes += "'" + descr + "', ";
      continue;
    }
    TAtividadeInfo info;
    info.Descricao = descr;
    info.DataFinal = ds->Fields(2)->IsNull() ? 0 : DateOf(ds->Fields(2)->AsDateTime());
    info.LabelTitulo = Report->LabelByName("pTitAtiv" + std::to_string(k));
    info.LabelValor = Report->LabelByName("pAtiv" + std::to_string(k));
    info.Valor = "pAtiv" + std::to_string(k);
    // An end date equal to the last day of the period counts as discontinued. Notes have their own
    // counter: if the third column is the first to have ended, its title gets "(1)", not "(3)".
    if (info.DataFinal != 0 && fim >= info.DataFinal) {
      Var("pTitAtiv" + std::to_string(k), descr + "(" + std::to_string(nota) + ")");
      rodape += "    (" + std::to_string(nota) + ") Descontinuada em " + FormatDateTime("DD/mm/yyyy", info.DataFinal);
      ++nota;
    } else {
      Var("pTitAtiv" + std::to_string(k), descr);
    }
    const double codigo = ds->Fields(0)->AsFloat();
    FDicAtividades[codigo] = info;
    ordem.push_back(codigo);
    ++k;
  }
  if (!excedentes.empty()) {
    // Drops the final comma and space left by the loop.
    excedentes.resize(excedentes.size() - 2);
    // The notice of the message list, as a message without a kind.
    Report->MsgMensagem(1, "A empresa '" + nomeEmpresa + "' apresenta mais de 11 atividades, as atividades excedentes(" +
                        excedentes + ") não serão demonstradas por falta de espaço no relatório.");
  }
  // Set even when empty, so that the footnotes of the previous company do not stay on the page.
  P.pRodape->SetValue(rodape);

  // Columns: the activities in description order, then the total.
  const std::vector<TColunaAtividade> colunas = LayoutColunas(int(ordem.size()) + 1);
  for (int j = 1; j <= kMaxAtividades; ++j) {
    // Unused labels are hidden, and used ones are shown again because an earlier company may have
    // hidden them.
    const bool usada = j <= int(ordem.size());
    for (const std::string& nome : {"pTitAtiv" + std::to_string(j), "pAtiv" + std::to_string(j)})
      if (TnpqLabel* l = Report->LabelByName(nome)) l->Visible = usada;
  }
  for (std::size_t i = 0; i < colunas.size(); ++i) {
    // The position after the last activity belongs to the total, whose labels have fixed names and
    // no entry in FDicAtividades.
    const bool eTotal = i == ordem.size();
    TnpqLabel* titulo = eTotal ? Report->LabelByName("pTitAtivTotal") : FDicAtividades[ordem[i]].LabelTitulo;
    TnpqLabel* valor = eTotal ? Report->LabelByName("pAtivTotal") : FDicAtividades[ordem[i]].LabelValor;
    for (TnpqLabel* l : {titulo, valor}) {
      if (!l) continue;
      l->Left = colunas[i].Left;
      l->Width = colunas[i].Width;
    }
    if (valor) {
      // Recorded for the total's label too, since FormatarValor handles it like an activity
      // column. Titles are not recorded because they do not move.
      FDicPosOriginal[valor->Name] = colunas[i].Left;
      FDicLarguraOriginal[valor->Name] = colunas[i].Width;
    }
  }
}

// "(#,##0.00)" of the absolute value, the label 4 to the right of its column
// position, for a negative value; "#,##0.00" at the position otherwise. The
// shifted label is 3 narrower, so that it ends where the next column begins
// instead of running into it.
void TnRptStatementByActivity::FormatarValor(TnpqLabel* etiqueta, const std::string& variavel, double valor) {
  // Rounding comes before the sign test: -0.004 rounds to zero and gets no brackets, while -0.005
  // or less does not slip through as positive.
  const double v = std::round(valor * 100.0) / 100.0;
  const int pos = etiqueta ? FDicPosOriginal[etiqueta->Name] : 0;
  const int largura = etiqueta ? FDicLarguraOriginal[etiqueta->Name] : 0;
  if (v < 0) {
    Var(variavel, "(" + FormatFloat("#,##0.00", -v) + ")");
    // A label at 213 with width 268 moves to 217 with width 265 and ends at 482, the start of the
    // next column when there are three.
    if (etiqueta) etiqueta->Left = pos + 4, etiqueta->Width = largura - 3;
  } else {
    Var(variavel, FormatFloat("#,##0.00", v));
    // The same label serves every line, so the shift left by an earlier negative amount has to be
    // undone.
    if (etiqueta) etiqueta->Left = pos, etiqueta->Width = largura;
  }
}

// Collects rows until the account changes, then prints the finished line; the last account is
// printed after the loop. The rows of one account have to be adjacent, or it would appear on
// several lines. The result line is summed on the side from the same rows.
void TnRptStatementByActivity::ImprimirLinhas(TnDMPowerParam* dm, int empresa) {
  dm->Executar();
  TnClientDataSet* saldos = dm->FindComponent("nClientDataSet");
  TMapSaldo S(saldos);
  const bool somenteSinteticas = Inteiro(FParams->pImpSintetica, 0) == 1;
  bool pendente = false;
  int64_t contaAtual = 0;
  int tipoAtual = 2;
  double total = 0;
  // The result of each activity column, in cents, credit positive: the
  // analytic accounts' movement (each row signed by its group's nature).
  const std::array<int, 10> naturezas = Nctbsfuncoes_u::NaturezasGrupos(empresa);
  std::map<double, int64_t> resultado;
  bool temContas = false;
  for (saldos->First(); !saldos->Eof(); saldos->Next()) {
    const int tipo = S.TipoConta->AsInteger();
    // Done before the filter on synthetic accounts, so the result line is the same whether or not
    // analytic accounts are printed. Summing the synthetic rows as well would count the same
    // movement more than once.
    if (tipo == 2) {
      temContas = true;
      auto a = FDicAtividades.find(S.CodigoAtividade->AsFloat());
      if (a != FDicAtividades.end() && !S.Saldo->IsNull()) {
        const int g = Nctbsfuncoes_u::GrupoClassificacao(Trim(S.ClassifConta->AsString()));
        // Whole cents keep the sums free of binary fractions. A balance of 150.25 with a group
        // factor of 1 subtracts 15025, and with a factor of -1 adds 15025.
        resultado[a->first] -= ValorEmCentavos(S.Saldo->AsFloat(), [&] {
                                 return "saldo da conta " + Trim(S.ClassifConta->AsString());
                               }) * naturezas[std::size_t(g)];
      }
    }
    if (somenteSinteticas && tipo != 1) continue;
    const int64_t conta = S.ContaCtb->AsLargeInt();
    // pendente marks that a line is open, so the first row opens one even if its account code
    // equals the initial 0.
    if (!pendente || conta != contaAtual) {
      if (pendente) ImprimirLinha(tipoAtual, total);
      pendente = true;
      contaAtual = conta;
      tipoAtual = tipo;
      total = 0;
      FParams->pDescricaoConta->SetValue(S.DescrConta->AsString());
      // Every account line starts with empty activity values: an account
      // without a row for an activity never shows the previous account's.
      for (auto& [codigo, info] : FDicAtividades) Var(info.Valor, "");
    }
    auto it = FDicAtividades.find(S.CodigoAtividade->AsFloat());
    // The line is already open at this point, so an account whose rows all belong to activities
    // without a column still prints, with empty cells and a total of zero.
    if (it == FDicAtividades.end()) continue;
    // A null balance shows as 0.00, unlike an activity without a row, whose cell stays empty.
    const double saldo = S.Saldo->IsNull() ? 0.0 : S.Saldo->AsFloat();
    FormatarValor(it->second.LabelValor, it->second.Valor, saldo);
    total += saldo;
  }
  if (pendente) ImprimirLinha(tipoAtual, total);
  // The result line: every activity column and the total.
  if (!temContas) return;
  FParams->pDescricaoConta->SetValue("RESULTADO DO PERÍODO");
  int64_t soma = 0;
  for (auto& [codigo, info] : FDicAtividades) {
    // An activity without movement gets a zero entry here and shows 0.00, so no cell of the result
    // line is left with the last account's value.
    const int64_t r = resultado[codigo];
    FormatarValor(info.LabelValor, info.Valor, double(r) / 100.0);
    soma += r;
  }
  // With pPularLinha at 1, ImprimirLinha puts the blank line before a type 1 line itself; printing
  // it here too would give two.
  if (Inteiro(FParams->pPularLinha, 0) != 1) Report->RepPrintSection(secBranco);
  // Type 1 gives the result line the bold face of a synthetic account.
  ImprimirLinha(1, double(soma) / 100.0);
}

void TnRptStatementByActivity::ImprimirLinha(int tipoConta, double total) {
  const bool sintetica = tipoConta == 1;
  std::vector<TnpqLabel*> etiquetas = {Report->LabelByName("pDescricaoConta"), Report->LabelByName("pAtivTotal")};
  for (auto& [codigo, info] : FDicAtividades) etiquetas.push_back(info.LabelValor);
  // Bold is switched both on and off, because the labels keep their style from one line to the
  // next; other style bits are left alone.
  for (TnpqLabel* l : etiquetas)
    if (l) l->Font.Style = sintetica ? (l->Font.Style | fsBold) : (l->Font.Style & ~fsBold);
  // The variables must be complete before the section prints. The activity cells were filled by
  // the caller, and the total is the last one.
  FormatarValor(Report->LabelByName("pAtivTotal"), "pAtivTotal", total);
  if (Inteiro(FParams->pPularLinha, 0) == 1 && sintetica) Report->RepPrintSection(secBranco);
  Report->RepPrintSection(secLinha);
  FTeveImpressao = true;
}

NRW_MAIN_BLOCK(TnRptStatementByActivity)
