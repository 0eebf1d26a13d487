/*
 * Runs a balance listing company by company, leaving the row layout to the derived class.
 * ImprimirInterno reads and checks the parameters, installs the section events, picks one source
 * of rows (a provider or the caller's table) and then loops over the main query. For a company
 * with rows, NovaEmpresa prepares page, header and counters before ImprimirEmpresa prints. The
 * section events fire while sections print and reach back into the header object and the open
 * heading, so those must stay alive until Liberar removes the events.
 */
#include "reports/common/trial_balances/balance_listing.h"

#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/books/moeda.h"
#include "host/report/paramread.h"
#include "host/ledger/zhsfuncoes.h"
#include "reports/common/books/pages.h"
#include "reports/common/trial_balances/balance_routines.h"

namespace nrw::balancetes {

TListagemSaldos::~TListagemSaldos() { Liberar(); }

void TListagemSaldos::Liberar() {
  // The events go first because their lambdas capture this object and use FCabecalho. The whole
  // routine can run twice, at the end of a run and again in the destructor; the second pass finds
  // the pointers already empty.
  Report->OnAfterSection = nullptr;
  Report->OnBeforeSection = nullptr;
  FProvedor.reset();
  FCabecalho.reset();
  FCopia.reset();
  FApelidos.reset();
  FChamador.Restaurar();
}

void TListagemSaldos::ImprimirTitulo(const std::string& codigo, const std::string& sintetica,
                                     const std::string& descricao) {
  // The previous heading is closed before section 8 prints and the new one opened only afterwards.
  // If printing the heading itself opens a page, neither the old heading nor this one is repeated
  // above it.
  FTitulo.Fechar();
  TnpqPowerParam* p = Report->GetParams();
  p->SetValues("R1", codigo);
  p->SetValues("R2", sintetica);
  p->SetValues("R3", descricao);
  RepPrintSection(8);
  FCodigoTitulo = codigo;
  FSinteticaTitulo = sintetica;
  FTitulo.Abrir(descricao);
}

// The line being printed keeps its texts: the heading's variables are given
// back after it.
void TListagemSaldos::ContinuarPagina() {
  FTitulo.Repetir([this](const std::string& descricao) {
    TnpqPowerParam* p = Report->GetParams();
    std::vector<std::string> linha;
    for (int i = 1; i <= 3; ++i) linha.push_back(p->GetValues("R" + std::to_string(i)));
    p->SetValues("R1", FCodigoTitulo);
    p->SetValues("R2", FSinteticaTitulo);
    p->SetValues("R3", descricao);
    RepPrintSection(8);
    for (int i = 1; i <= 3; ++i) p->SetValues("R" + std::to_string(i), linha[std::size_t(i - 1)]);
  });
}

bool TListagemSaldos::CabeEmFolhaNova(const std::vector<int>& pares) {
  // The page header and the extra section are counted once each, ahead of the caller's pairs,
  // since they take up room on the new page too.
  std::vector<int> todos{SecaoCabecalho(), 1, SecaoExtra(), 1};
  todos.insert(todos.end(), pares.begin(), pares.end());
  return livros::ParesCabemEmFolhaVazia(Report, todos);
}

void TListagemSaldos::NovaEmpresa(TnClientDataSet* dados, int empresa) {
  // A company's lines begin on a page of their own: the page header shows
  // the company loaded when the page begins.
  if (FEmpresaImpressa != 0 && FEmpresaImpressa != empresa && Report->PageCount() > 0 && !Report->CSLIsPageEnd())
    Report->SetCSLIsPageEnd(true);
  // Zero means that no company has printed yet, so the first one does not ask for a page break.
  // Companies without rows never get here and leave the value alone.
  FEmpresaImpressa = empresa;
  // Closed before anything else is printed, so a page of the new company cannot repeat a heading
  // of the previous one.
  FTitulo.Fechar();
  Zhsfuncoes_u::VerificarDiferencasLcto(empresa, Report);
  FCabecalho->Executar(empresa);
  if (FApelidos) FApelidos->Refresh(empresa);
  // Renewed for each company, because the zero-balance test must read the rows of the company
  // being printed.
  if (!FImpSaldoZero) CopiarParaTesteZero(FCopia, dados);
  // Progress is counted per company: the total and the counter both start afresh here.
  FTotalLinhas = dados->RecordCount();
  FLinha = 0;
}

void TListagemSaldos::ImprimirInterno() {
  // An empty main query prints and checks nothing.
  if (!DataSet) return;
  DataSet->First();
  if (DataSet->Eof()) return;
  TnpqPowerParam* p = Report->GetParams();
  auto inteiro = [&](const char* n, int padrao) { return StrToIntDef(Trim(p->GetValues(n)), padrao); };
  FTipoCons = inteiro("pTipoCons", 0);
  FDataInicial = DataOuZero(p, "pDataInicial");
  FDataFinal = DataOuZero(p, "pDataFinal");
  FImpSaldoZero = inteiro("pImpSaldoZero", 1) == 1;
  FRelacionarFiliais = inteiro("pRelacionarFiliais", 0) == 1;
  FImpressaoIndividual = inteiro("pImpressaoIndividual", 1) == 1;
  FClientRefer = inteiro("pClientRefer", 0);
  FCodigoEstab = Trim(p->GetValues("pCodigoEstab"));
  FCodigoMoeda = p->GetValues("pCodigoMoeda");

  // DataOuZero gives 0 for a blank text as well as for one that is not a date, so both cases stop
  // here, before any event or object has been set up.
  if (FDataInicial == 0) throw Exception("Data inicial incorreta!");
  if (FDataFinal == 0) throw Exception("Data final incorreta!");
  Validar();
  Report->MsgConfigurar({"Mensagem"});
  if (TnpqLabel* l = Report->LabelByName("EtqFilial")) l->Visible = FRelacionarFiliais;
  // Cleared so that the first sections do not show texts left in these variables.
  for (const char* n : {"R1", "R2", "R3", "R4", "R5", "R6", "R7"}) p->SetValues(n, "");

  // The final block, on every way out from here on.
  struct TFinal {
    TListagemSaldos* R;
    ~TFinal() { R->Liberar(); }
  } final{this};
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(Report, false, false, FImpressaoIndividual, false, true,
                                                      VarArrayOf({SecaoCabecalho(), SecaoCabecalho()}), SecaoExtra(),
                                                      0, 0, FCodigoEstab, "", false);
  Report->OnAfterSection = [this](TObject*, int s) {
    // Only section 1, the page header, is followed by the company header and the repeated heading.
    // The heading prints section 8, which comes back to this event and is ignored by this test, so
    // there is no endless recursion.
    if (s != 1 || !FCabecalho) return;
    FCabecalho->ImpressaoCabecalho();
    ContinuarPagina();
  };
  Report->OnBeforeSection = [this](TObject*, int s) {
    // The title is written just before the header of page 1; later pages find it still in the
    // variable.
    if (s != 1 || Report->PageNo() != 1) return;
    PrimeiraPagina();
    Report->GetParams()->SetValues(VariavelTitulo(), TituloMoeda(TituloBase(), FCodigoMoeda));
  };

  // The filter of the rows is set once: the provider's table keeps it across
  // runs, and the caller's rows get it with each company's own condition.
  const std::string filtro = FiltroLinhas();
  if (FClientRefer != 0) {
    FChamador.Abrir(Report->GetParams());
    FChamador.VerificarEmpresas(DataSet, "CODIGOEMPRESA");
  } else {
    // A currency the database does not know ends the run naming the
    // parameter, before anything prints (the provider cannot convert to it).
    MoedaEstrita(Report->GetParams(), "pCodigoMoeda");
    // One provider serves the whole run: it is created and configured once, and the loop changes
    // only "pCodigoEmpresa" before executing it again.
    FProvedor.reset(Nutilform::CriarDMNovo(ClasseProvedor()));
    ConfigurarProvedor(FProvedor.get());
    if (!filtro.empty()) {
      TnClientDataSet* r = FProvedor->ClientDataSet();
      r->SetFiltered(false);
      // A filter the table already has is kept in parentheses and joined with "and", so an "or"
      // inside it cannot let rows past the listing's own condition.
      r->SetFilter(Trim(r->Filter()).empty() ? filtro : "(" + r->Filter() + ") and " + filtro);
      r->SetFiltered(true);
    }
  }
  if (Nctbsfuncoes_u::FiltroLctoCtbAtivo(FDataFinal)) Report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);
  if (FRelacionarFiliais) FApelidos = std::make_unique<TnApelidoEstab>();

  TField* fEmpresa = DataSet->FieldByName("CODIGOEMPRESA");
  TField* fNome = DataSet->FieldByName("NOMEEMPRESA");
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
    const int empresa = fEmpresa->AsInteger();
    TnClientDataSet* dados = nullptr;
    if (FProvedor) {
      FProvedor->Param("pCodigoEmpresa")->SetValue(IntToStr(empresa));
      FProvedor->Executar();
      // Called before the test for empty rows, so the provider's notices appear even for a company
      // that prints nothing.
      AvisosProvedorSaldo(Report, FProvedor.get(), empresa, fNome->AsString());
      dados = FProvedor->ClientDataSet();
    } else {
      dados = FChamador.LinhasDaEmpresa(empresa, filtro);
    }
    // A company without rows is skipped before NovaEmpresa, so it causes neither a page break nor
    // a header.
    if (!dados || dados->IsEmpty()) continue;
    NovaEmpresa(dados, empresa);
    ImprimirEmpresa(dados, empresa);
  }
}

}  // namespace nrw::balancetes
