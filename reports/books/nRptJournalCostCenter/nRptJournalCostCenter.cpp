// Journal by cost centre (Diário Gerencial): the management parts of a
// period, grouped by account ("pTipoMesclarPlano" 2) or by cost centre, day
// by day, each part on the line of its side with the other dimension as its
// counterpart. A company whose entries do not balance is blocked with a
// message and printed no further. Every company, and in per-branch mode
// every branch, is a book beginning on a page of its own, its branch, book
// and folio in the header.
//
// The parts come from the management ledger provider, or, with
// "pClientRefer", from a dataset the caller prepared (passed by its handle),
// of which each company prints the rows of its own CODIGOEMPRESA.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/zhconsts.h"
#include "host/providers/dmpowerparam.h"
#include "host/providers/valorsaldodebcred.h"
#include "host/report/cabecalho.h"
#include "host/report/nrwutilapp.h"
#include "host/report/paramread.h"
#include "reports/common/books/caller_rows.h"
#include "reports/common/books/pages.h"
#include "reports/common/books/mgmt_ledger_columns.h"
#include "reports/common/books/routines.h"

using namespace nrw;

namespace {
const TColor kCorFimPagina = TColor(0xDDDDDD);
}  // namespace

class TnRptJournalCostCenter : public livros::TnLivroRazaoGer {
public:
  using TnLivroRazaoGer::TnLivroRazaoGer;

  std::string Versao() override { return "[versao: 1.0.0.0]"; }
  void ImprimirInterno() override;

private:
  void VerificarDiferencas(const std::string& condEmpresas);
  void ImprimirLinhas(int empresa);
  std::string MontarTituloGrupo() const;
  void PreencherLadoLancamento();
  using TColunas = std::vector<std::pair<std::string, std::string>>;
  std::vector<std::vector<std::string>> LinhasQuebradas(const TColunas& colunas);
  void ImprimirQuebrado(int secao, const TColunas& colunas);
  static const TColunas& ColunasLancamento();
  int LinhasLancamento();
  void ImprimirLancamento();
  void DoBeforeSection(int secao);
  void DoAfterSection(int secao);
  void EncerrarPagina();
  void AbrirGrupo(const std::string& titulo);
  void AbrirDia(std::vector<int> seguintes);
  void FecharGrupo();
  void ImprimirTituloGrupo(const std::string& titulo);
  void AbrirLivro(int empresa, const std::string& estab);
  std::string Chave() const { return FTipoMescla == 2 ? C.ContaCtb->AsString() : C.CodigoCentroCusto->AsString(); }

  std::string FOldData, FOldCabecalho;
  int FTipoMescla = 0;
  bool FImpRelCadaFilial = false, FGrafico = false, FInclLivroFol = false;
  int FNumeroLivro = 1, FNumeroFolha = 1;
  TColor FCorZebra = 0;
  TDateTime FDataFinal = 0;
  bool FImpresso = false;  // a book was begun in this run
  std::set<int> FBloqueadas;
};

// ---------------------------------------------------------------- page events

void TnRptJournalCostCenter::DoBeforeSection(int secao) {
  if (secao == 1) Report->SetPageHeaderHeight(176);
  if (!FGrafico) return;
  if (secao == 9 || secao == 10 || secao == 12 || secao == 14) Nrwutilapp::ZebrarSection(Report, secao, FCorZebra, true);
}

// After the page header: the company header and the column titles (the
// engine then repeats the heading of the group and of the day a page goes
// on inside, "(continuação)").
void TnRptJournalCostCenter::DoAfterSection(int secao) {
  if (secao != 1) return;
  CabecalhoImpressao()->ImpressaoCabecalho();
  RepPrintSection(8);
}

// A group heading (section 9), broken between words to its label's width.
void TnRptJournalCostCenter::ImprimirTituloGrupo(const std::string& titulo) {
  std::vector<std::string> linhas{titulo};
  livros::QuebrarNaLargura(linhas, Report->LabelByName("R2"));
  for (const std::string& t : linhas) {
    RepObjCaption("R2", t);
    RepPrintSection(9);
  }
}

// A group (an account or a centre) and its first day: groups the engine
// keeps on one page when they fit one, and repeats, "(continuação)", on a
// page that opens inside them; the group's heading begins a page when it
// does not fit here with its day and first entry.
void TnRptJournalCostCenter::AbrirGrupo(const std::string& titulo) {
  std::vector<std::string> linhas{titulo};
  livros::QuebrarNaLargura(linhas, Report->LabelByName("R2"));
  TnrwReport::TTituloDeGrupo grupo(9, "", titulo,
                                   {9, int(linhas.size()), 14, FGrafico ? 1 : 0, 10, 1, 12, LinhasLancamento()});
  grupo.Imprimir = [this](const std::string& t) { ImprimirTituloGrupo(t); };
  Report->AbrirGrupo(1, std::move(grupo));
  ImprimirTituloGrupo(titulo);
  AbrirDia({});
}

// A day inside the group: its heading (section 10, "R1") with its first entry.
void TnRptJournalCostCenter::AbrirDia(std::vector<int> seguintes) {
  Report->AbrirGrupo(2, TnrwReport::TTituloDeGrupo(10, "R1", Par("R1"), std::move(seguintes)));
  if (FGrafico) RepPrintSection(14);
  RepPrintSection(10);
}

// The group's lines end: its closing rule under them, where it fits (no
// page opens with that rule alone).
void TnRptJournalCostCenter::FecharGrupo() {
  Report->FecharGrupo(1);
  if (Report->NativeCanPrintSection(17)) RepPrintSection(17);
}

// A book's last page: the engine closes it (in the graphic layout with the
// sheet's closing rule, section 13, as every page).
void TnRptJournalCostCenter::EncerrarPagina() {
  if (Report->CSLIsPageEnd()) return;
  Report->FecharGrupos();
  if (FGrafico) FCorZebra = kCorFimPagina;
  Report->SetCSLIsPageEnd(true);
}

// ---------------------------------------------------------------- lines

std::string TnRptJournalCostCenter::MontarTituloGrupo() const {
  if (FTipoMescla == 2)
    return "Conta: " + C.ContaCtb->AsString() + " - " + C.ClassifConta->AsString() + " " + C.DescrConta->AsString();
  return "Centro: " + C.CodigoCentroCusto->AsString() + " - " + C.ClassifCentroCusto->AsString() + " " + C.DescrCentroCusto->AsString();
}

// The counterpart (the other dimension) goes into the column of the part's
// side: "R7" debit, "R4" credit; its classification into "R14".
void TnRptJournalCostCenter::PreencherLadoLancamento() {
  const int lado = C.NaturezaLctoGer->AsInteger();
  if (lado != 1 && lado != -1) return;
  const std::string texto = FTipoMescla == 2 ? "Centro: " + C.CodigoCentroCusto->AsString() + " - " + C.DescrCentroCusto->AsString()
                                             : "Conta: " + C.ContaCtb->AsString() + " - " + C.DescrConta->AsString();
  Par(lado == -1 ? "R4" : "R7", texto);
  Par("R14", FTipoMescla == 2 ? C.ClassifCentroCusto->AsString() : C.ClassifConta->AsString());
}

// Each (variable, label) column's lines, broken between words to its
// label's width.
std::vector<std::vector<std::string>> TnRptJournalCostCenter::LinhasQuebradas(const TColunas& colunas) {
  std::vector<std::vector<std::string>> linhas;
  for (const auto& [var, etiqueta] : colunas) {
    std::vector<std::string> l = Nutil::StrToStrArray(Par(var), "\n");
    if (l.empty()) l.push_back("");
    livros::QuebrarNaLargura(l, Report->LabelByName(etiqueta));
    linhas.push_back(std::move(l));
  }
  return linhas;
}

// Prints a section once per line of its longest column, the columns side
// by side; the other variables show on the first line only. The lines of
// one entry are a group the engine keeps on one page.
void TnRptJournalCostCenter::ImprimirQuebrado(int secao, const TColunas& colunas) {
  const std::vector<std::vector<std::string>> linhas = LinhasQuebradas(colunas);
  std::size_t n = 1;
  for (const auto& l : linhas) n = std::max(n, l.size());
  if (n > 1) Report->AbrirGrupo(3, {});
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t c = 0; c < colunas.size(); ++c) Par(colunas[c].first, i < linhas[c].size() ? linhas[c][i] : "");
    if (i == 1)
      for (const char* v : {"R1", "R6", "R14"}) Par(v, "");
    RepPrintSection(secao);
  }
  if (n > 1) Report->FecharGrupo(3);
}

const TnRptJournalCostCenter::TColunas& TnRptJournalCostCenter::ColunasLancamento() {
  static const TColunas colunas{{"R7", "Memorando3"}, {"R4", "Memorando2"}, {"R5", "Memorando1"}};
  return colunas;
}

// The lines the current entry takes.
int TnRptJournalCostCenter::LinhasLancamento() {
  std::size_t n = 1;
  for (const auto& l : LinhasQuebradas(ColunasLancamento())) n = std::max(n, l.size());
  return int(n);
}

void TnRptJournalCostCenter::ImprimirLancamento() { ImprimirQuebrado(12, ColunasLancamento()); }

// The rows of one company: books per branch in per-branch mode.
void TnRptJournalCostCenter::ImprimirLinhas(int empresa) {
  std::string chaveAnterior;
  std::string estabAnterior = "\x01";
  bool grupoAberto = false;
  for (cdsRazGer->First(); !cdsRazGer->Eof(); ProximaLinha()) {
    Par("pControleCustoEmpresa", IntToStr(empresa));
    if (Trim(C.Sequencia->AsString()).empty()) continue;  // headings and balances print nothing here
    const std::string estab = C.CodigoEstab->AsString();
    if (estab != estabAnterior) {
      // A company begins its book; per branch, each branch begins its own.
      if (estabAnterior == "\x01" || FImpRelCadaFilial) {
        if (grupoAberto) FecharGrupo();
        grupoAberto = false;
        chaveAnterior.clear();
        FOldCabecalho.clear();
        FOldData.clear();
        AbrirLivro(empresa, FImpRelCadaFilial ? estab : Trim(Par("pCodigoEstab")));
      }
      estabAnterior = estab;
    }
    const std::string chave = Chave();
    const bool semOrdem = C.Ordem->IsNull();
    const std::string data = C.Data->AsString();
    if (semOrdem) Par("R1", "Data:  " + data);
    Par("R6", FormatFloat("##,###,##0.00", C.ValorLctoGer->AsFloat()));
    Par("R4", "");
    Par("R7", "");
    Par("R5", Trim(C.Historico->AsString()));
    PreencherLadoLancamento();
    if (chave != chaveAnterior) {
      if (grupoAberto) FecharGrupo();
      AbrirGrupo(MontarTituloGrupo());
      grupoAberto = true;
    } else if (data != FOldData) {
      AbrirDia({14, FGrafico ? 1 : 0, 10, 1, 12, LinhasLancamento()});
    }
    Par("R1", "");
    if (semOrdem) FOldData = data;
    ImprimirLancamento();
    FOldCabecalho = data;
    chaveAnterior = chave;
  }
  if (grupoAberto) FecharGrupo();
}

// A new book: a page of its own, the branch, book and folio of its header.
void TnRptJournalCostCenter::AbrirLivro(int empresa, const std::string& estab) {
  if (FImpresso) EncerrarPagina();
  FImpresso = true;
  if (FImpRelCadaFilial && FInclLivroFol) {
    CabecalhoImpressao()->NumeroLivro = FNumeroLivro;
    CabecalhoImpressao()->NumeroFolha = FNumeroFolha;
  }
  CabecalhoImpressao()->SetCodigoEstab(estab);
  CabecalhoImpressao()->Executar(empresa);
}

// ---------------------------------------------------------------- run

// Pass 1: the companies whose entries do not balance are blocked.
void TnRptJournalCostCenter::VerificarDiferencas(const std::string& condEmpresas) {
  TnClientDataSet* lista =
      Nutildb::ExecutarSQL("select CODIGOEMPRESA ,NOMEEMPRESA from EMPRESA " + condEmpresas + " order by CODIGOEMPRESA");
  std::unique_ptr<TnDMPowerParam> dm;
  try {
    if (!lista->IsEmpty()) {
      dm.reset(Nutilform::CriarDMNovo("TnDMValorSaldoDebCred"));
      auto* dif = dynamic_cast<TnDMValorSaldoDebCred*>(dm.get());
      dif->SetUsaAtualizacaoExternalVars(false);
      dif->DataFinal = FDataFinal;
      for (lista->First(); !lista->Eof(); lista->Next()) {
        const int empresa = lista->FieldByName("CODIGOEMPRESA")->AsInteger();
        dif->SetCodigoEmpresa(empresa);
        dif->AbrirDiferencaGlobal();
        if (!dif->DiferencaDataSet()->IsEmpty()) {
          FBloqueadas.insert(empresa);
          Report->MsgMensagem(0, "Empresa: " + FormatFloat("0000", empresa) + " " +
                                     lista->FieldByName("NOMEEMPRESA")->AsString() +
                                     " - Possui diferenças nos lançamentos! Relatório desta empresa foi bloqueado.");
        }
      }
    }
  } catch (...) {
    Nutildb::DestruirSQL(lista);
    throw;
  }
  Nutildb::DestruirSQL(lista);
}

void TnRptJournalCostCenter::ImprimirInterno() {
  struct TFinal {
    TnRptJournalCostCenter* r;
    ~TFinal() { r->Liberar(); }
  } final{this};
  auto inteiro = [&](const char* n, int padrao) { return StrToIntDef(Trim(Par(n)), padrao); };

  // Start: the strict conversions fail here, before anything is printed.
  FOldData.clear();
  FDataFinal = DataEstrita(Report->GetParams(), "pDataFinal");
  const bool frenteVerso = inteiro("pFrenteVerso", 1) == 1;
  FInclLivroFol = StrToInt(Trim(Par("pInclLivroFol"))) == 1;
  FImpRelCadaFilial = StrToInt(Trim(Par("pImpRelCadaFilial"))) == 1;
  const bool individual = StrToInt(Trim(Par("pImpressaoIndividual"))) == 1;
  FNumeroLivro = inteiro("pNumeroLivro", 1);
  FNumeroFolha = inteiro("pNumeroFolha", 1);
  FTipoMescla = inteiro("pTipoMesclarPlano", 0);
  const bool folhaInicial = StrToInt(Trim(Par("pImpFolhaInicial"))) == 1;
  const std::string empresas = Trim(Par("pCodigoEmpresa"));
  const std::string estab = Trim(Par("pCodigoEstab"));
  const int ordem = inteiro("pOrdem", 1);
  FGrafico = inteiro("pImprimirModoGrafico", 0) == 1;
  // Every page keeps room at its foot (section 18); in the graphic layout
  // the sheet's closing rule (section 13) prints there under its last line.
  Report->ReservarPe({18, 1}, FGrafico ? 13 : 0);
  const std::string condEmpresas = CondicaoEmpresas(empresas);
  try {
    if (!estab.empty()) Nutilinclusao::FilterInterval({"X"}, estab, {1}, false);
  } catch (const EConvertError& e) {
    throw Exception(Format(Zhconsts::nCtbSDPIntervaloInvalido, {Variant("pCodigoEstab"), Variant(e.GetMessage())}));
  }
  AbrirChamador();

  Report->OnBeforeSection = [this](TObject*, int s) { DoBeforeSection(s); };
  Report->OnAfterSection = [this](TObject*, int s) { DoAfterSection(s); };
  Report->MsgConfigurar({"Mensagem"});
  DefinirCabecalho(std::make_unique<TnCabecalhoRelatorio>(Report, false, FInclLivroFol, individual, frenteVerso,
                                                          folhaInicial, VarArrayOf({15, 15, 15}), -1, FNumeroFolha,
                                                          FNumeroLivro, "", "", FImpRelCadaFilial));
  AjustarTitulo(FTipoMescla, FGrafico,
                {"DIÁRIO - PLANO CONTÁBIL X CENTRO CUSTO", "Diário - Plano Contábil x Centro Custo",
                 "DIÁRIO - CENTRO CUSTO X PLANO CONTÁBIL", "Diário - Centro Custo x Plano Contábil"});

  // Pass 1.
  VerificarDiferencas(condEmpresas);

  // Pass 2.
  AbrirEmpresas(condEmpresas);
  if (!FChamador.Ativo()) {
    CriarProvedor(estab, ordem);
    LerPartesEmBlocos(FImpRelCadaFilial);
  }
  for (curEmpresas->First(); !curEmpresas->Eof(); curEmpresas->Next()) {
    const int empresa = curEmpresas->FieldByName("CODIGOEMPRESA")->AsInteger();
    if (FBloqueadas.count(empresa)) continue;
    if (!LinhasDaEmpresa(empresa) || cdsRazGer->IsEmpty()) continue;
    C.Vincular(cdsRazGer);
    std::string ordemLinhas = FTipoMescla == 2 ? "ContaCtb;Data;CodigoEstab;CodigoCentroCusto"
                                               : "CodigoCentroCusto;Data;CodigoEstab;ContaCtb";
    if (FImpRelCadaFilial) ordemLinhas = "CodigoEstab;" + ordemLinhas;
    OrdenarLinhas(ordemLinhas);
    ImprimirLinhas(empresa);
    cdsRazGer->Last();
    cdsRazGer->Next();
  }
}

NRW_MAIN_BLOCK(TnRptJournalCostCenter)
