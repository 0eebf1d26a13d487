/*
 * Prints a table of budgeted against realised amounts per account, company by company, under
 * budget-type headings. Executar reads the switches, creates one header object and one balance
 * provider for the run, and ImprimirEmpresa then runs that provider per company and sorts its rows
 * before ImprimirLinhas walks them. A row passes its values to the sections through the report's
 * parameters, so these are filled before the section is printed. When totals go below, title rows
 * are queued in FTotais and printed once a later row closes them. Printing section 1 calls back
 * into DoAfterSection, which adds the header and repeats the current type heading.
 */
#include "reports/common/budget/budget_report.h"

#include <map>
#include <utility>

#include "host/books/moeda.h"
#include "host/books/utilmoeda.h"
#include "host/core/exception.h"
#include "host/core/interrupcao.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/providers/dmpowerparam.h"
#include "host/report/form.h"
#include "host/report/nrwutilapp.h"
#include "host/report/paramread.h"
#include "reports/common/trial_balances/lines.h"
#include "reports/common/trial_balances/totals_below.h"

namespace nrw::orcamento {

// Pairs with a first marker of 3: R1 to R6 hold the row's texts and amounts, and P3 to P6 match
// the marker numbers 3 to 6 that EscreverValores passes on.
void LimparColunas(TnpqPowerParam* p) {
  for (int i = 1; i <= 6; ++i) p->SetValues("R" + std::to_string(i), "");
  for (int i = 3; i <= 6; ++i) p->SetValues("P" + std::to_string(i), "");
}

// The counterpart for the other marker numbering: the same R1 to R6, but markers p1 to p4.
// ImprimirTotal and ImprimirLinhas choose between the two by PrimeiroMarcador.
void LimparLinha(TnpqPowerParam* p) {
  for (int i = 1; i <= 6; ++i) p->SetValues("R" + std::to_string(i), "");
  for (int i = 1; i <= 4; ++i) p->SetValues("p" + std::to_string(i), "");
}

// Cuts at the last dot, so "1.1.02" gives "1.1". A classification without a dot is its own parent:
// "1" gives "1", so a caller climbing the levels must stop when the result no longer changes.
std::string PegarClassifSuperior(const std::string& classif) {
  const std::size_t ponto = classif.rfind('.');
  return ponto == std::string::npos ? classif : classif.substr(0, ponto);
}

// Only the switch value "0" clears the rate text. Each later early return (currency not a number,
// currency not found or with null fields, no usable rate) leaves the parameter as it was.
void CarregarCotacao(TnpqPowerParam* p, const std::string& parametroMoeda, TDateTime data) {
  if (Trim(p->GetValues("pConverteMoeda")) == "0") {
    p->SetValues("pCotacaoDataValor", "");
    return;
  }
  int moeda = 0;
  if (!TryStrToInt(Trim(p->GetValues(parametroMoeda)), moeda)) return;
  auto ds = Nutildb::Query("select NOMEMOEDA, TIPOCOTACAO from MOEDA where CODIGOMOEDA = :pCodigoMoeda",
                           Variant(moeda));
  if (ds->IsEmpty() || ds->Fields(0)->IsNull() || ds->Fields(1)->IsNull()) return;
  const std::string nome = ds->Fields(0)->AsString();
  // The rate the conversion uses on the day.
  const Nutilmoeda_u::TnUtilCotacao& cot = Nutilcotacao_u::ControleCotacao().DadosCotacao(moeda, data);
  const Nutilmoeda_u::TnCotacao& c = cot.Cotacao();
  if (!c.Encontrada || c.Valor == 0 || c.Data == 0) return;
  p->SetValues("pCotacaoDataValor", "Cotação em " + nome + " - " + "Data: " + DateToStr(c.Data) + " - " +
                                        "Valor: " + FormatFloat("#,##0.00", c.Valor));
}

// Called for the check alone, its result being dropped; with conversion off the currency parameter
// is not looked at.
void VerificarMoedaConvertida(const TnpqPowerParam* p, const std::string& parametroMoeda) {
  if (Trim(p->GetValues("pConverteMoeda")) == "1") MoedaEstrita(p, parametroMoeda);
}

// Reacts only to a change of the conversion switch. The currency field becomes enabled and
// required together, so a disabled field is not demanded; a missing editor counts as conversion
// off.
void DoParamChangeMoeda(TnpqPowerParam* p, TnpqParamItem* item, const std::string& parametroMoeda) {
  if (!item || !SameText(item->Name(), "pConverteMoeda")) return;
  TnFraControle* editor = p->EdFindFieldControl("pConverteMoeda");
  const bool converte = editor && editor->GetAsString() == "1";
  p->EdEnabledField(parametroMoeda, converte);
  p->EdRequiredField(parametroMoeda, converte);
}

// ---- pieces of a budget report's run -------------------------------------------

std::unique_ptr<TnClientDataSet> ConsultarEmpresas(TnpqPowerParam* p) {
  // The condition that is true for each row lets the company filter be appended as a further
  // condition. An empty filter lists all the companies, in code order.
  std::string sql = "select CODIGOEMPRESA ,NOMEEMPRESA from EMPRESA where 0 = 0 ";
  const std::string empresas = Trim(p->GetValues("pCodigoEmpresa"));
  if (!empresas.empty()) sql += Nutilinclusao::FilterInterval({"CODIGOEMPRESA"}, empresas, {1}, true) + "\r\n";
  sql += "order by CODIGOEMPRESA";
  return Nutildb::Query(sql);
}

// The two flags are read back from the provider's own parameters, so this must follow its Executar
// for the same company. Both notices can appear for one company.
void AvisosProvedor(TnrwReport* report, TnDMPowerParam* provedor, int empresa, const std::string& nome) {
  const std::string prefixo = "Empresa: " + FormatFloat("0000", empresa) + " " + nome;
  if (provedor->Param("pUsouValorCotacaoInvalida")->GetValue() == "1")
    report->MsgMensagem(1, prefixo + Zhconsts::nCtbSDPGerSaldoIndCotDesatualizada);
  if (provedor->Param("pImplSaldoMoedaInvalida")->GetValue() == "1")
    report->MsgMensagem(1, prefixo + Zhconsts::nCtbSDPGerSaldoIndSemImpSaldo);
}

TTipoOrcamento::TTipoOrcamento(TnrwBaseDll* dono, int secaoTipo, int secaoBranco)
    : FDono(dono), FSecaoTipo(secaoTipo), FSecaoBranco(secaoBranco) {}

// For each row, counts the title rows between it and the first analytic account of the same budget
// type. The result goes by row position, so the caller must walk the dataset with the same filter
// and index. Branch rows of a synthetic account are passed over without counting. For synthetic,
// synthetic, analytic company row, the counts are 1, 0, 0, or 2, 1, 0 when `empresaTitulo` is set.
// The dataset is left at its end.
std::vector<int> TitulosSeguintes(TnClientDataSet* dados, bool empresaTitulo) {
  TField* fTipoConta = dados->FieldByName("TIPOCONTA");
  TField* fEstab = dados->FieldByName("CODIGOESTAB");
  TField* fTipo = dados->FieldByName("CODIGOTIPOORCAM");
  struct TLinha {
    bool Sintetica, Empresa;
    int Tipo;
  };
  // The rows are copied first because the nested look-ahead below would otherwise have to move the
  // dataset's cursor back and forth.
  std::vector<TLinha> linhas;
  for (dados->First(); !dados->Eof(); dados->Next())
    linhas.push_back({fTipoConta->AsInteger() == 1, fEstab->AsInteger() == 0, fTipo->AsInteger()});
  std::vector<int> r(linhas.size(), 0);
  for (std::size_t i = 0; i < linhas.size(); ++i)
    for (std::size_t j = i + 1; j < linhas.size() && linhas[j].Tipo == linhas[i].Tipo; ++j) {
      if (!linhas[j].Sintetica) {
        // An analytic account's company line heads its branch lines.
        if (empresaTitulo && linhas[j].Empresa) ++r[i];
        break;
      }
      if (linhas[j].Empresa) ++r[i];
    }
  return r;
}

// Asks for a new page when the title, the titles after it and a first line would not fit together.
// It must run just before the title is printed, once its text is set, and does nothing if a page
// end is already pending.
void ManterTituloComLinha(TnrwReport* report, int secaoLinha, int secaoBranco, int seguintes, bool branco) {
  if (report->CSLIsPageEnd()) return;
  const TnpqSection* sec = report->GetSections(secaoLinha);
  // The height is the divisor of the next step, so a missing or zero-height section leaves here.
  if (!sec || sec->Height <= 0) return;
  // Rounds up to whole lines: a present height of 45 over a line height of 20 gives (45 + 19) / 20
  // = 3. With one following title the request is then 3 + 2 + 2 = 7 lines, plus one blank section
  // if blanks are on.
  const int linhas = (report->AlturaAtual(secaoLinha) + sec->Height - 1) / sec->Height;
  // A following line whose description wraps takes two.
  if (report->HeadingNeedsNewPage({secaoLinha, linhas + 2 * seguintes + 2, secaoBranco, branco ? seguintes : 0}))
    report->SetCSLIsPageEnd(true);
}

// The query object is created for the first company and re-run with the new code for later ones.
// Imprimir looks types up with FindKey, which needs the index set here.
void TTipoOrcamento::Carregar(int empresa) {
  const Variant codigo(empresa);
  if (!FTipos)
    FTipos.reset(Nutildb::ExecutarSQL(
        " select CODIGOTIPOORCAM ,DESCRTIPOORCAM from TIPOORCAMENTO where CODIGOEMPRESA = :pCodigoEmpresa order by "
        "CODIGOTIPOORCAM ",
        codigo));
  else
    Nutildb::RefreshSQL(FTipos.get(), codigo);
  FTipos->SetIndexFieldNames("CODIGOTIPOORCAM");
}

// `seguintes` holds pairs of section and count, appended to the heading's own pair to measure the
// room needed. A type not found in the table prints with its code alone, for example "0003".
void TTipoOrcamento::Imprimir(int tipo, const std::vector<int>& seguintes) {
  // Printing the heading may itself open a page, and the page header calls Continuar. While this
  // is false no continuation is printed there, which would put the same heading twice at the top
  // of the page.
  FAtivo = false;
  TnrwReport* report = FDono->Report;
  TnpqPowerParam* p = report->GetParams();
  if (FTipos && FTipos->FindKey({Variant(tipo)}))
    p->SetValues("pTipoOrcamento", FormatFloat("0000", tipo) + " " + FTipos->Fields(1)->AsString());
  else
    p->SetValues("pTipoOrcamento", FormatFloat("0000", tipo));
  // The heading keeps what follows it on its page.
  std::vector<int> pares{FSecaoTipo, 1};
  pares.insert(pares.end(), seguintes.begin(), seguintes.end());
  if (!report->CSLIsPageEnd() && report->HeadingNeedsNewPage(pares)) report->SetCSLIsPageEnd(true);
  report->RepPrintSection(FSecaoTipo);
  FAtivo = true;
}

// Runs after each page header and repeats the heading only while a type is open. The continuation
// caption is cleared at the end so that the next ordinary heading does not carry it.
void TTipoOrcamento::Continuar() {
  if (FAtivo) {
    FDono->RepObjCaption("pContinua", "Continuação...");
    FDono->RepPrintSection(FSecaoTipo);
    FDono->RepPrintSection(FSecaoBranco);
  }
  FDono->RepObjCaption("pContinua", "");
}

void TTipoOrcamento::Liberar() {
  FTipos.reset();
  FAtivo = false;
}

// ---- the run ---------------------------------------------------------------

TConfigOrcamento ConfigOrcamento(bool gerencial, int secaoBranco, int secaoTipo, int primeiroMarcador) {
  TConfigOrcamento c;
  c.Provedor = gerencial ? "TnCtbDPGerarSaldoOrcGer" : "TnCtbDPGerarSaldoOrc";
  c.CampoOrcado = gerencial ? "ORCADO" : "VALORORCADO";
  c.CampoRealizado = gerencial ? "REALIZADO" : "VALORREALIZADO";
  c.SecaoBranco = secaoBranco;
  c.SecaoTipo = secaoTipo;
  c.PrimeiroMarcador = primeiroMarcador;
  return c;
}

// Turns the two typed periods into dates and header texts. The end date is the last day of the
// budgeted month, so 01/03/2024 gives 31/03/2024. R10 and R11 lie outside the R1 to R6 cleared for
// each row, so they last for the run.
void TRelatorioOrcamento::LerMesesComparados() {
  FDataOrcado = StrToDateDef(Trim(Par("pPeriodoOrcado")), 0);
  FDataRealizado = StrToDateDef(Trim(Par("pPeriodoRealizado")), 0);
  // The balances of the realised month are read from the day before it.
  if (FDataRealizado != 0 && FDataRealizado < EncodeDate(1, 2, 1))
    RecusarParametro(P(), "pPeriodoRealizado", Par("pPeriodoRealizado"), "Informe um mês a partir de 02/0001.");
  P()->SetValues("pDataFinal", DateToStr(EndOfTheMonth(FDataOrcado)));
  P()->SetValues("R10", FormatDateTime("mm/yyyy", FDataOrcado));
  P()->SetValues("R11", FormatDateTime("mm/yyyy", FDataRealizado));
}

// FTipo takes its sections from FConfig because `config` has already been moved from. Members are
// initialised in declaration order, so FConfig has to stay declared before FTipo.
TRelatorioOrcamento::TRelatorioOrcamento(TnrwReport* report, TConfigOrcamento config)
    : TnrwBaseDll(report), FConfig(std::move(config)), FTipo(this, FConfig.SecaoTipo, FConfig.SecaoBranco) {}

TRelatorioOrcamento::~TRelatorioOrcamento() { Liberar(); }

// Does nothing by default. ImprimirEmpresa calls it before the provider receives the company code
// and runs, which is the point for settings that depend on the company.
void TRelatorioOrcamento::PrepararEmpresa(TnDMPowerParam*, int) {}

// With strict switches a text that is not a number, an empty one included, raises a conversion
// error; otherwise `padrao` takes its place.
int TRelatorioOrcamento::Chave(const std::string& nome, int padrao) {
  const std::string t = Trim(Par(nome));
  return FConfig.ChavesEstritas ? StrToInt(t) : StrToIntDef(t, padrao);
}

// The section callback captures this object, so it is detached before anything it uses is freed.
// FDados is borrowed from the provider and is dropped before it. It runs at the end of Executar
// and again in the destructor, so it must bear being repeated.
void TRelatorioOrcamento::Liberar() {
  if (Report) Report->OnAfterSection = nullptr;
  FTipo.Liberar();
  FTotais.reset();
  FDados = nullptr;
  FProvedor.reset();
  FCabecalho.reset();
}

// The currency parameter goes by one of two names, so the one the report has is checked. The check
// stays outside the try block so that its refusal is not turned into a message. The handler for
// the interruption comes before the general one because the first matching handler is taken.
void TRelatorioOrcamento::ImprimirInterno() {
  // Refused before the run, whatever the report does with later errors.
  VerificarMoedaConvertida(P(), P()->ParamExists("pMoeda") ? "pMoeda" : "pCodigoMoeda");
  if (!FConfig.ErroComoMensagem) {
    Executar();
    return;
  }
  try {
    Executar();
  } catch (const EInterrupcao&) {
    throw;  // a stopped print stops, whatever the report does with errors
  } catch (const std::exception& e) {
    // A table the database lacks is no error of this report's figures: the
    // run stops and names it.
    if (!TabelaAusente(e.what()).empty()) throw;
    Report->MsgMensagem(0, std::string("Não foi possível gerar o relatório: ") + e.what());
  }
}

void TRelatorioOrcamento::Executar() {
  // The guard's destructor releases the run's objects on each way out, including the early return
  // and exceptions.
  struct TFinal {
    TRelatorioOrcamento* R;
    ~TFinal() { R->Liberar(); }
  } final{this};
  LerDatas();
  FChaves.QuebraGrupo = Chave("pQuebraGrupo", 1) == 1;
  FChaves.QuebraTipo = Chave("pQuebraTipoOrcamento", 1) == 1;
  FChaves.PularLinha = Chave("pPularLinha", 1) == 1;
  FChaves.ListaOrcZero = Chave("pListaCtaOrcZero", 1) == 1;
  FChaves.TotalEmBaixo = Chave("pTotalEmBaixo", 1) == 1;
  FChaves.IncluiClassif = Chave("pIncluiClassif", 1) == 1;
  FChaves.FolhaInicial = Chave("pImpFolhaInicial", 1) == 1;
  // This switch falls back to 1 even when the others are strict.
  FChaves.Individual = StrToIntDef(Trim(Par("pImpressaoIndividual")), 1) == 1;
  FChaves.Filiais = Chave("pRelacionarFiliais", 0);
  // Modes 1 to 3 list branches and 0 does not. Any other number becomes 0, so the later tests can
  // rely on the range.
  if (FChaves.Filiais < 0 || FChaves.Filiais > 3) FChaves.Filiais = 0;
  FChaves.Sintetica = Chave("pImpSintetica", 0) == 1;
  P()->SetValues("pDescrClassif", FChaves.IncluiClassif ? "Classificação" : "Descrição");

  const std::string estab = Trim(Par("pCodigoEstab"));
  FCabecalho = std::make_unique<TnCabecalhoRelatorio>(Report, false, false, FChaves.Individual, false,
                                                      FChaves.FolhaInicial, VarArrayOf({12, 12}), 13, 0, 0, estab,
                                                      "", false);
  Report->OnAfterSection = [this](TObject*, int s) { DoAfterSection(s); };

  std::unique_ptr<TnClientDataSet> lista = ConsultarEmpresas(P());
  if (lista->IsEmpty()) return;

  FProvedor.reset(Nutilform::CriarDMNovo(FConfig.Provedor));
  ConfigurarProvedor(FProvedor.get());
  if (Nctbsfuncoes_u::FiltroLctoCtbAtivo(DataFiltro())) Report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);

  // The list moves on before the page end is requested, so the test at the end knows whether
  // another company follows and the last one leaves no page break behind. A company without rows
  // asks for a break only under QuebraEmpresaVazia.
  for (lista->First(); !lista->Eof();) {
    const int empresa = lista->Fields(0)->AsInteger();
    ImprimirEmpresa(empresa, lista->Fields(1)->AsString());
    const bool vazia = !FDados || FDados->IsEmpty();
    lista->Next();
    // The next company on a page of its own (numbered from 1 by the header
    // object under individual printing).
    if (!lista->Eof() && (!vazia || FConfig.QuebraEmpresaVazia) && !Report->CSLIsPageEnd())
      Report->SetCSLIsPageEnd(true);
  }
}

void TRelatorioOrcamento::ImprimirEmpresa(int empresa, const std::string& nome) {
  // The last company's type is closed before the new header is prepared, or a page opened now
  // would repeat its heading. FDados is cleared too, so that leaving early counts as an empty
  // company in Executar.
  FTipo.Encerrar();
  FCodTipo = -1;
  FDados = nullptr;
  FCabecalho->Executar(empresa);
  Zhsfuncoes_u::VerificarDiferencasLcto(empresa, Report);
  P()->SetValues("pControleCustoEmpresa", IntToStr(empresa));
  PrepararEmpresa(FProvedor.get(), empresa);
  // Company code, run, notices and result must keep this order: the notices and the dataset belong
  // to the run just made.
  FProvedor->Param("pCodigoEmpresa")->SetValue(IntToStr(empresa));
  FProvedor->Executar();
  AvisosProvedor(Report, FProvedor.get(), empresa, nome);
  FDados = FProvedor->ClientDataSet();
  if (!FDados) return;
  // The provider serves all the companies, so a filter set for an earlier one is removed before
  // the rows are tested and filtered again.
  FDados->SetFiltered(false);
  FDados->SetFilter("");
  if (FDados->IsEmpty()) return;
  if (!FChaves.ListaOrcZero) {
    FDados->SetFilter("(" + FConfig.CampoOrcado + " <> 0)");
    FDados->SetFiltered(true);
  }
  if (FChaves.Sintetica) Nrwutilapp::ImprimirSinteticas(FDados);
  const bool comId = FDados->FieldDefs().IndexOf("ID") >= 0;
  // The walk depends on this order: types together, then classifications, with the synthetic row
  // (TIPOCONTA 1) before the analytic one (2). With branches listed, the company row (CODIGOESTAB
  // 0) comes before its branch rows. ID goes in only when the result has that field.
  FDados->SetIndexFieldNames(std::string("CODIGOTIPOORCAM;") + (comId ? "ID;" : "") + "CLASSIFCONTA;TIPOCONTA;CONTACTB" +
                             (FChaves.Filiais != 0 ? ";CODIGOESTAB" : ""));
  fConta = FDados->FieldByName("CONTACTB");
  fTipoConta = FDados->FieldByName("TIPOCONTA");
  fClassif = FDados->FieldByName("CLASSIFCONTA");
  fDescr = FDados->FieldByName("DESCRCONTA");
  fOrcado = FDados->FieldByName(FConfig.CampoOrcado);
  fRealizado = FDados->FieldByName(FConfig.CampoRealizado);
  fSaldo = FDados->FieldByName("SALDO");
  fPerc = FDados->FieldByName("PERCENTUAL");
  fTipoOrc = FDados->FieldByName("CODIGOTIPOORCAM");
  fEstab = FDados->FieldByName("CODIGOESTAB");
  fApelido = FDados->FieldByName("APELIDOESTAB");

  FTipo.Carregar(empresa);
  if (FChaves.TotalEmBaixo) {
    balancetes::PrepararTotalBaixo(FTotais, FDados);
  }
  // A cancel cuts the company: its pending totals would close lines not printed.
  if (ImprimirLinhas() && FTotais && !FTotais->IsEmpty()) {
    balancetes::ImprimirTotaisRestantes(FTotais.get(), fClassif->Index(),
                                        [this](const std::string& k, bool& primeiro) { ImprimirTotal(k, primeiro); });
    FTotais->EmptyDataSet();
  }
  // With the type closed, a page opened after the last line does not start with a continuation
  // heading.
  FTipo.Encerrar();
}

// `titulos` counts the row's own title as well as those after it. Two titles ask for 2 + 2 = 4
// lines, leaving two for a first line that wraps, plus two blank sections when PularLinha is on.
void TRelatorioOrcamento::TrocarTipo(int tipo, int titulos) {
  // The heading keeps its first line, or the run of titles that opens its
  // lines with their first line.
  if (titulos == 0) FTipo.Imprimir(tipo, {FConfig.SecaoLinha, 1});
  else FTipo.Imprimir(tipo, {FConfig.SecaoLinha, titulos + 2, FConfig.SecaoBranco, FChaves.PularLinha ? titulos : 0});
}

// The four amounts go to R3 to R6, while the marker number starts at PrimeiroMarcador: with 3, the
// budgeted amount uses marker 3 and the percentage marker 6.
void TRelatorioOrcamento::EscreverValores(double orcado, double realizado, double saldo, double perc) {
  TnpqPowerParam* p = P();
  const double v[4] = {orcado, realizado, saldo, perc};
  for (int i = 0; i < 4; ++i)
    p->SetValues("R" + std::to_string(3 + i),
                 balancetes::FormatarValorParenteses(p, v[i], FConfig.PrimeiroMarcador + i));
}

// Prints the queued row that FTotais stands on. Fields are found by their positions in FDados, so
// both datasets must keep the same column layout. `primeiro` is shared by the totals of one
// closing, so blank lines come between them but not before the first.
void TRelatorioOrcamento::ImprimirTotal(const std::string&, bool& primeiro) {
  TnpqPowerParam* p = P();
  if (!primeiro) RepPrintSection(FConfig.SecaoBranco);
  primeiro = false;
  if (FConfig.PrimeiroMarcador == 3) LimparColunas(p);
  else LimparLinha(p);
  TnClientDataSet* t = FTotais.get();
  const std::string classif = Trim(t->Fields(fClassif->Index())->AsString());
  const bool sintetica = t->Fields(fTipoConta->Index())->AsInteger() == 1;
  // Indents by the classification's length in characters, not bytes. For a synthetic account with
  // classifications shown, three more spaces put the total under the description: "1.1" gives 3 +
  // 3 = 6.
  const int recuo = Utf8Length(classif) + (FChaves.IncluiClassif && sintetica ? 3 : 0);
  p->SetValues("R2", std::string(std::size_t(recuo), ' ') + "* Total de " + t->Fields(fDescr->Index())->AsString());
  EscreverValores(t->Fields(fOrcado->Index())->AsFloat(), t->Fields(fRealizado->Index())->AsFloat(),
                  t->Fields(fSaldo->Index())->AsFloat(), t->Fields(fPerc->Index())->AsFloat());
  // The label keeps the style of the row printed before, which may have been a bold title.
  if (TnpqLabel* l = Report->LabelByName("EtqDescricao")) l->Font.Style &= ~fsBold;
  RepPrintSection(FConfig.SecaoLinha);
}

// Prints the company's rows and returns false only when the user cancels under CancelaEmpresa.
// Without that setting progress is shown but its answer is ignored. Skipped rows count too, so the
// counter keeps pace with the record total.
bool TRelatorioOrcamento::ImprimirLinhas() {
  TnpqPowerParam* p = P();
  const int modo = FChaves.Filiais;
  const int total = FDados->RecordCount();
  int contador = 0;
  auto progresso = [&] { return Report->CSLShowProgress(++contador, total); };
  // Mode 3: the branch lines of each analytic account among the rows listed.
  std::map<std::pair<int, int64_t>, int> filiaisDaConta;
  // Counted beforehand because the company row comes before its branch rows, and mode 3 must know
  // there whether more than one follows.
  if (modo == 3)
    for (FDados->First(); !FDados->Eof(); FDados->Next())
      if (fTipoConta->AsInteger() == 2 && fEstab->AsInteger() != 0)
        ++filiaisDaConta[{fTipoOrc->AsInteger(), fConta->AsLargeInt()}];
  auto imprimirTotal = [this](const std::string& k, bool& primeiro) { ImprimirTotal(k, primeiro); };
  const int ixTipoConta = fTipoConta->Index();

  const std::vector<int> titulosSeguintes = TitulosSeguintes(FDados, modo == 2 || modo == 3);
  std::string ultimaClassif, grupoAnterior;
  int tipoCabecalho = -1;
  bool sinteticaImpressa = false, multiFilial = false, filialImpressa = false, tituloAnterior = false;
  std::size_t linha = 0;
  for (FDados->First(); !FDados->Eof(); FDados->Next(), ++linha) {
    if (!FConfig.CancelaEmpresa) progresso();
    const int tipo = fTipoOrc->AsInteger();
    const int tipoConta = fTipoConta->AsInteger();
    const bool sintetica = tipoConta == 1;
    const bool linhaEmpresa = fEstab->AsInteger() == 0;
    const std::string classif = Trim(fClassif->AsString());
    const std::string grupo = Trim(Nrwutilapp::PegarGrupoClassif(classif));

    // The totals this row closes (every one at a change of type), then the
    // group and type breaks, then the type heading.
    if (FTotais && !FTotais->IsEmpty()) {
      // Pending totals print before the breaks below, so they stay on the page and under the
      // heading of their own type. Within a type, the previous and current classifications decide
      // which totals are closed.
      if (tipo != tipoCabecalho) {
        balancetes::ImprimirTotaisRestantes(FTotais.get(), fClassif->Index(), imprimirTotal);
        FTotais->EmptyDataSet();
      } else {
        balancetes::ImprimirTotaisFechados(FTotais.get(), ultimaClassif, classif, tipoConta, 0, ixTipoConta,
                                           imprimirTotal);
      }
    }
    // A page end already pending is not requested again, so a row that changes both group and type
    // opens one page.
    if (FChaves.QuebraGrupo && !grupoAnterior.empty() && grupo != grupoAnterior && !Report->CSLIsPageEnd())
      Report->SetCSLIsPageEnd(true);
    if (tipo != tipoCabecalho) {
      if (tipoCabecalho != -1) {
        if (FChaves.QuebraTipo) {
          if (!Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
        } else {
          // The type's lines are over: a page the blank line opens does not
          // repeat its heading.
          FTipo.Encerrar();
          RepPrintSection(FConfig.SecaoBranco);
        }
      }
      // The heading already reserves room for the titles that open the type, so tituloAnterior is
      // set to keep the first of them from being measured again further down.
      TrocarTipo(tipo, sintetica && linhaEmpresa ? 1 + titulosSeguintes[linha] : 0);
      tituloAnterior = sintetica && linhaEmpresa;
      tipoCabecalho = tipo;
      ultimaClassif.clear();
    }

    // Which rows the branch mode lists.
    bool pular = false;
    // Synthetic accounts show only their company row. Analytic accounts show branch rows alone in
    // mode 1 and company plus branches in mode 2. In mode 3 the company row appears only when at
    // least two branches are listed; with one, the branch row stands alone.
    if (modo >= 1 && modo <= 3) {
      if (sintetica && !linhaEmpresa) pular = true;
      else if (modo == 1 && !sintetica && linhaEmpresa) pular = true;
      else if (modo == 3 && !sintetica && linhaEmpresa && filiaisDaConta[{tipo, fConta->AsLargeInt()}] <= 1) {
        // Leaving an account with several branches re-arms the blank line for the next
        // single-branch account. Between single-branch accounts in a row the flag stays set, so
        // they print without gaps.
        if (multiFilial) filialImpressa = false;
        multiFilial = false;
        pular = true;
      }
    }
    if (pular) {
      if (FConfig.CancelaEmpresa) progresso();
      continue;
    }

    // A title whose values go below writes no amounts, so without this it would show those of the
    // row before.
    if (FConfig.PrimeiroMarcador == 3) LimparColunas(p);
    else LimparLinha(p);
    if (FChaves.PularLinha && sintetica) RepPrintSection(FConfig.SecaoBranco);
    std::string titulo = sintetica ? "S" : "";
    const std::string descr = fDescr->AsString();
    // Without classifications the text is indented by the length of the hidden one, so the levels
    // still show: "1.1.02" gives six spaces.
    std::string texto = FChaves.IncluiClassif ? classif + "   " + descr
                                              : std::string(std::size_t(Utf8Length(classif)), ' ') + descr;
    if (modo >= 1 && modo <= 3) {
      if (sintetica) {
        sinteticaImpressa = true;
        filialImpressa = false;
      } else if (linhaEmpresa) {
        titulo = "S";
        texto = AnsiUpperCase(texto);
        if (modo == 2 && FChaves.PularLinha) RepPrintSection(FConfig.SecaoBranco);
        if (modo == 3) {
          multiFilial = true;
          sinteticaImpressa = false;
          filialImpressa = false;
          if (FChaves.PularLinha) RepPrintSection(FConfig.SecaoBranco);
        }
      } else {
        texto += " " + fApelido->AsString();
        if (modo == 3) {
          // True for the first single-branch account after one with several branches. A title
          // printed since then suppresses the blank line.
          if (FChaves.PularLinha && !sinteticaImpressa && !multiFilial && !filialImpressa)
            RepPrintSection(FConfig.SecaoBranco);
          filialImpressa = true;
        }
      }
    }
    p->SetValues("R1", titulo);
    p->SetValues("R2", texto);
    // These rows print as titles without amounts and are queued in FTotais after printing. The
    // condition includes TotalEmBaixo, under which ImprimirEmpresa prepared that dataset.
    const bool semValores =
        FChaves.TotalEmBaixo && (sintetica || ((modo == 2 || modo == 3) && !sintetica && linhaEmpresa));
    if (!semValores) EscreverValores(fOrcado->AsFloat(), fRealizado->AsFloat(), fSaldo->AsFloat(), fPerc->AsFloat());
    if (TnpqLabel* l = Report->LabelByName("EtqDescricao")) {
      if (titulo == "S") l->Font.Style |= fsBold;
      else l->Font.Style &= ~fsBold;
    }
    // A run of titles is kept with its first line from its first title.
    if (titulo == "S" && !tituloAnterior)
      ManterTituloComLinha(Report, FConfig.SecaoLinha, FConfig.SecaoBranco, sintetica ? titulosSeguintes[linha] : 0,
                           FChaves.PularLinha);
    tituloAnterior = titulo == "S";
    RepPrintSection(FConfig.SecaoLinha);
    if (semValores) balancetes::IncluirTotalBaixo(FDados, FTotais.get());
    ultimaClassif = classif;
    grupoAnterior = grupo;
    FCodTipo = tipo;
    // Tested after the row is printed and queued. The return ends this company's rows and makes
    // ImprimirEmpresa leave out the remaining totals; Executar still goes on to the next company.
    if (FConfig.CancelaEmpresa && progresso()) return false;
  }
  return true;
}

// Called after each printed section, but acts on section 1 alone. The sections Continuar prints
// come back through here and leave at once, provided they are not section 1. The header goes first
// so that the continuation heading lands beneath it.
void TRelatorioOrcamento::DoAfterSection(int secao) {
  if (secao != 1 || !FCabecalho) return;
  FCabecalho->ImpressaoCabecalho();
  FTipo.Continuar();
}

}  // namespace nrw::orcamento
