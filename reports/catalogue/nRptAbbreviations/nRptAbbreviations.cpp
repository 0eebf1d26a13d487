// Abbreviations book: the legal book of the abbreviations used in the
// entries' histories. For each selected company it prints the company
// header (logo, book and folio when asked), reports the company's entry
// differences, lists every abbreviation with its description, and closes with
// the recognition text and the signatures. It reads its companies and its
// abbreviations with queries of its own (the main query is not walked); the
// abbreviation list is read once and reused for every company. With book and
// folio or one book per company every company starts its own page (and, per
// company, its own book); otherwise companies follow one another on the same
// page, each after the first under a heading line (section 20).
//
// The report definition's script "ctbVSetParam" receives the spreadsheet data
// module (by handle) and the run context; "ctbVSetEmpresa" the company about
// to print.
#include <memory>
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhconsts.h"
#include "host/ledger/zhsfuncoes.h"
#include "host/report/cabecalho.h"
#include "host/report/nrwutilapp.h"
#include "host/sheet/planilha.h"
#include "reports/common/catalogue/bookfolio.h"
#include "reports/common/catalogue/ordering.h"

using namespace nrw;

namespace {

const char* kMsgBanda =
    "Para valores abaixo de 16 no espaçamento entrelinhas é possível surgirem problemas na impressão dos dados!";

// The selected companies in code order; the interval text is checked and
// turned into literals by the strict interval routine (a bad text raises).
std::string SqlEmpresas(const std::string& codigoEmpresa) {
  std::string sql =
      "select CODIGOEMPRESA ,NOMEEMPRESA ,LOGOTIPOEMPRESA ,CAST (0 as integer) CODIGOFILIAL from EMPRESA ";
  if (!codigoEmpresa.empty())
    sql += " where " + Nutilinclusao::FilterInterval({"CODIGOEMPRESA"}, codigoEmpresa, {1}, false, 0);
  return sql + " order by CODIGOEMPRESA";
}

// The selected abbreviations: "pAbreviacao" is a text interval ("A-C;NF").
std::string SqlAbreviacoes(const std::string& abreviacao) {
  std::string sql = "select ABREVIACAO,  DESCRICAO  from abreviacaoctb ";
  const std::string cond = Trim(Nutilinclusao::FilterInterval({"ABREVIACAO"}, abreviacao, {2}, false, 0));
  if (!cond.empty()) sql += " Where " + cond;
  return sql + " order by ABREVIACAO ";
}

}  // namespace

class TnRptAbbreviations : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.1.31.0]"; }
  void ImprimirInterno() override;
  void DepoisConfigurar(TWinControl* Control) override {
    TnrwBaseDll::DepoisConfigurar(Control);
    FConf.DepoisConfigurar(Report->GetParams(), Control);
  }
  void DoParamChange(TObject*, TnpqParamItem*) override {
    FConf.DoParamChangeSimples(Report->GetParams(), FOldCodigoEstab);
  }
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  catalogo::TConfLivroFolha FConf;   // book-and-folio action and its kept rows
  std::string FOldCodigoEstab;
};

void TnRptAbbreviations::ImprimirInterno() {
  TnpqPowerParam* params = Report->GetParams();
  auto texto = [&](const char* n) { return Trim(params->GetValues(n)); };
  auto flag = [&](const char* n) { return StrToIntDef(texto(n), 0) == 1; };

  // 1. Parameters.
  TnpqImage* imgLogo = Report->ImageByName("ImgLogoEmpresa");
  const std::string dataFinal = params->GetValues("pDataFinal");
  const std::string dataInicial = params->GetValues("pDataInicial");
  const int numeroLivro = StrToIntDef(texto("pNumeroLivro"), 1);
  const int numeroFolha = StrToIntDef(texto("pNumeroFolha"), 1);
  const std::string reconhecimento = texto("pImpReconhecimento");
  const std::string codigoEmpresa = texto("pCodigoEmpresa");
  const std::string codigoEstab = texto("pCodigoEstab");
  const std::string codigoCont = texto("pCodigoCont");
  const bool incluirLogo = flag("pIncluirLogo");
  const bool assinCont = flag("pAssinCont");
  const int assinSocio = StrToIntDef(texto("pAssinSocio"), 3);
  const std::string abreviacao = params->GetValues("pAbreviacao");

  std::unique_ptr<TnCabecalhoRelatorio> cabecalho;
  std::unique_ptr<TnCtbDMPlanilha> planilha;
  TnClientDataSet* cdsEmpresa = nullptr;
  TnClientDataSet* cdsAbreviacao = nullptr;
  // 10. Whatever happens: handlers off, queries and objects released (the
  // header object last, after the handlers that call it are gone).
  struct TFinal {
    TnrwReport* R;
    TnClientDataSet*& E;
    TnClientDataSet*& A;
    ~TFinal() {
      R->OnAfterSection = nullptr;
      R->OnBeforeSection = nullptr;
      Nutildb::DestruirSQL(A);
      Nutildb::DestruirSQL(E);
    }
  };
  TFinal fim{Report, cdsEmpresa, cdsAbreviacao};

  // 2. Companies (the interval is checked before anything prints).
  cdsEmpresa = Nutildb::ExecutarSQL(SqlEmpresas(codigoEmpresa), Variant(), true, false, -1, "", nullptr, true);
  const std::string sqlAbreviacoes = SqlAbreviacoes(abreviacao);
  TField* fCodigo = cdsEmpresa->FieldByName("CODIGOEMPRESA");
  TField* fNome = cdsEmpresa->FieldByName("NOMEEMPRESA");
  TField* fLogo = cdsEmpresa->FieldByName("LOGOTIPOEMPRESA");
  const int total = cdsEmpresa->RecordCount();

  // 3. Header object.
  cabecalho = std::make_unique<TnCabecalhoRelatorio>(
      Report, incluirLogo, flag("pInclLivroFol"), flag("pImpressaoIndividual"), flag("pFrenteVerso"),
      flag("pImpFolhaInicial"), VarArrayOf({10, 10, 11, 11}), 12, numeroFolha, numeroLivro, "", "Etiqueta5", false);
  TnCabecalhoRelatorio* cab = cabecalho.get();

  // 4. Section handlers. The page header keeps the definition's own height:
  // the header's texts fill it, and the book-and-folio line and the column
  // titles follow right under it.
  Report->OnAfterSection = [cab](TObject*, int section) {
    if (section == 1) cab->ImpressaoCabecalho();
  };

  // 5. Band heights.
  int altura = 16;
  if (params->GetValues("ReportFor") == "1") {
    if (StrToIntDef(texto("pTamanhoBanda"), 0) < 16) Report->MsgMensagem(1, kMsgBanda);
    altura = StrToIntDef(texto("pTamanhoBanda"), 16);
  }
  for (int s : {8, 9})
    if (TnpqSection* sec = Report->GetSections(s)) sec->Height = altura;

  // 6. Spreadsheet data module, handed to the definition's script by handle.
  planilha = std::make_unique<TnCtbDMPlanilha>(nullptr, std::make_unique<TAction>());
  planilha->CodigoEmpresa = codigoEmpresa;
  planilha->CodigoEstab = codigoEstab;
  planilha->DataInicial = dataInicial;
  planilha->DataFinal = dataFinal;

  // 7. Report script.
  TnpqSchema* schema = Report->Schema();
  const int ixctbVSetParam = schema->RepVar("ctbVSetParam");
  if (ixctbVSetParam >= 0)
    schema->Run(ixctbVSetParam, {planilha->HandleText(), codigoEmpresa, codigoEstab, dataInicial, dataFinal});
  const int ixctbVSetEmpresa = schema->RepVar("ctbVSetEmpresa");

  // 8. The application's entry filter.
  if (Nctbsfuncoes_u::FiltroLctoCtbAtivo(StrToDateDef(Trim(dataFinal), 0)))
    Report->MsgMensagem(1, Zhconsts::nCtbSRelatorioFiltrosAtivos);

  // 9. Companies. A book (book and folio, or one book per company) gives
  // each company pages of its own, so that no page carries two companies
  // under one header and folio; otherwise the companies follow one another
  // and a heading line marks each change.
  const bool paginaPorEmpresa = flag("pInclLivroFol") || flag("pImpressaoIndividual");
  bool algumaEmpresa = false;
  std::string ultimaEmpresa;
  int contador = 0;
  TField *fAbrev = nullptr, *fDescr = nullptr;
  for (cdsEmpresa->First(); !cdsEmpresa->Eof(); cdsEmpresa->Next()) {
    const int empresa = fCodigo->AsInteger();
    const std::string textoEmpresa = fCodigo->AsString();
    if (textoEmpresa != ultimaEmpresa) {
      if (algumaEmpresa && paginaPorEmpresa && !Report->CSLIsPageEnd()) Report->SetCSLIsPageEnd(true);
      if (incluirLogo && imgLogo) imgLogo->SetImage(Nrwutilapp::CarregarLogoEmpresa(Report, fLogo));
      cab->SetCodigoEstab(codigoEstab);
      cab->Executar(empresa);
      Zhsfuncoes_u::VerificarDiferencasLcto(empresa, Report);
      params->SetValues("pControleCustoEmpresa", textoEmpresa);
      if (!cdsAbreviacao) {
        cdsAbreviacao = Nutildb::ExecutarSQL(sqlAbreviacoes, Variant(), true, false, -1, "", nullptr, true);
        // Printed in the reader's order, the same on every database.
        catalogo::OrdenarComoLeitor(cdsAbreviacao, "ABREVIACAO");
        fAbrev = cdsAbreviacao->FieldByName("ABREVIACAO");
        fDescr = cdsAbreviacao->FieldByName("DESCRICAO");
      } else {
        cdsAbreviacao->First();
      }
    }
    ultimaEmpresa = textoEmpresa;

    if (cdsAbreviacao->IsEmpty()) {
      Report->CSLShowProgress(++contador, total);
      continue;
    }

    if (ixctbVSetEmpresa >= 0) {
      planilha->EmpresaAtual = textoEmpresa;
      schema->Run(ixctbVSetEmpresa, {textoEmpresa});
    }
    if (algumaEmpresa && !paginaPorEmpresa) {
      params->SetValues("REmpresa", "Empresa: " + FormatFloat("0000", empresa) + " - " + fNome->AsString());
      RepPrintSection(20);
    }
    algumaEmpresa = true;
    for (; !cdsAbreviacao->Eof(); cdsAbreviacao->Next()) {
      params->SetValues("R1", fAbrev->AsString());
      params->SetValues("R2", fDescr->AsString());
      RepPrintSection(19);
    }
    // A cancel is not looked at: the book of a company is printed whole.
    Report->CSLShowProgress(++contador, total);

    cab->ImprimeReconhecimento(reconhecimento, 9, 16, 17, dataFinal, true, false, 0, "MemoRec", "DataRec");

    if (assinSocio == 1 || assinSocio == 2 || assinCont) {
      const std::string msg = Nrwutilapp::ImprimeAssinaturas(Report, 14, 18, assinSocio, empresa, assinCont, dataFinal,
                                                             true, codigoCont, true, false);
      if (!msg.empty())
        Report->MsgMensagem(1, "Empresa: " + FormatFloat("0000", empresa) + " " + fNome->AsString() + " - " + msg);
    }
  }
}

NRW_MAIN_BLOCK(TnRptAbbreviations)
