// Customer and supplier accounts listing: the persons with fiscal entries or
// exits in a period, each with its customer and supplier account of the
// chart, grouped by person group with the group's account intervals on the
// page header, one page per group. The listing runs one statement of its own;
// the report's main query is not used.
#include <memory>
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/report/paramread.h"
#include "reports/common/catalogue/walk.h"

using namespace nrw;

namespace {

// A person is listed once per person group when, in a company configured with
// that group, it has a fiscal entry or a fiscal exit dated in the period. The
// movements are tested with "exists", so a person with entries in one company
// and exits in another is still one row of its group, and the movements are
// never joined with each other.
const char* kSelecaoPessoas =
    "select distinct P.CODIGOPESSOA, P.NOMEPESSOA, P.INSCRFEDERAL, G.CONTACTBCLI, G.CONTACTBFOR, GP.CODIGOGRUPESSOA, "
    "GP.DESCRGRUPESSOA, GP.INTCONTACLIINI, GP.INTCONTACLIFIM, GP.INTCONTAFORINI, GP.INTCONTAFORFIM "
    "from PESSOA P "
    "join GRUPESSOACONTACTB G on G.CODIGOPESSOA = P.CODIGOPESSOA "
    "join CFGPLANOESPEC CF on CF.CODIGOGRUPESSOA = G.CODIGOGRUPESSOA "
    "join GRUPESSOA GP on GP.CODIGOGRUPESSOA = CF.CODIGOGRUPESSOA "
    "where (exists (select 1 from LCTOFISENT LE where LE.CODIGOEMPRESA = CF.CODIGOEMPRESA "
    "and LE.CODIGOPESSOA = P.CODIGOPESSOA and LE.DATALCTOFIS between :pDataInicial and :pDataFinal) "
    "or exists (select 1 from LCTOFISSAI LS where LS.CODIGOEMPRESA = CF.CODIGOEMPRESA "
    "and LS.CODIGOPESSOA = P.CODIGOPESSOA and LS.DATALCTOFIS between :pDataInicial and :pDataFinal)) ";

// Groups together, persons by code inside a group: the order of the result
// when the user asks for none.
const char* kOrdemPadrao = " order by GP.CODIGOGRUPESSOA, P.CODIGOPESSOA";

// Accounts with digit grouping and no decimals; a zero (or absent) account is empty.
std::string FormatarConta(const TField* f) { return FormatFloat("#,#", f->AsFloat()); }

}  // namespace

// The columns of the current row of the result, bound by name once.
class TMapPessoa : public TObject {
public:
  explicit TMapPessoa(TnClientDataSet* ds)
      : CODIGOPESSOA(ds->FieldByName("CODIGOPESSOA")),
        NOMEPESSOA(ds->FieldByName("NOMEPESSOA")),
        INSCRFEDERAL(ds->FieldByName("INSCRFEDERAL")),
        CONTACTBCLI(ds->FieldByName("CONTACTBCLI")),
        CONTACTBFOR(ds->FieldByName("CONTACTBFOR")),
        CODIGOGRUPESSOA(ds->FieldByName("CODIGOGRUPESSOA")),
        DESCRGRUPESSOA(ds->FieldByName("DESCRGRUPESSOA")),
        INTCONTACLIINI(ds->FieldByName("INTCONTACLIINI")),
        INTCONTACLIFIM(ds->FieldByName("INTCONTACLIFIM")),
        INTCONTAFORINI(ds->FieldByName("INTCONTAFORINI")),
        INTCONTAFORFIM(ds->FieldByName("INTCONTAFORFIM")) {}

  TField* CODIGOPESSOA;
  TField* NOMEPESSOA;
  TField* INSCRFEDERAL;
  TField* CONTACTBCLI;
  TField* CONTACTBFOR;
  TField* CODIGOGRUPESSOA;
  TField* DESCRGRUPESSOA;
  TField* INTCONTACLIINI;
  TField* INTCONTACLIFIM;
  TField* INTCONTAFORINI;
  TField* INTCONTAFORFIM;
};

class TnRptCustSuppAccountMovementChart : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.0.0.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override {}
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

  // Reads the five parameters; a start date after the end date raises
  // "A Data Inicial deve ser menor que a Data Final!" (equal dates pass).
  void CarregarParametros();
  // Puts the current row's group and its account intervals on the layout
  // variables of the page header.
  void ImprimirGrupo();

private:
  std::unique_ptr<TMapPessoa> FMapPessoa;
  std::string FCodigoEmpresa;
  std::string FCodigoPessoa;
  TDateTime FDataInicial = 0;
  TDateTime FDataFinal = 0;
  int FOrdenar = 0;
  int FOldGrupo = 0;
  bool FGrupoImpresso = false;   // a row has been printed, FOldGrupo holds its group
};

void TnRptCustSuppAccountMovementChart::CarregarParametros() {
  FCodigoEmpresa = Trim(RepParam("pCodigoEmpresa"));
  FCodigoPessoa = Trim(RepParam("pCodigoPessoa"));
  FDataInicial = StrToDateDef(Trim(RepParam("pDataInicial")), 0);
  FDataFinal = StrToDateDef(Trim(RepParam("pDataFinal")), 0);
  FOrdenar = StrToIntDef(Trim(RepParam("pOrdenar")), 0);
  VerificarOrdemDoPeriodo(Report->GetParams(), "pDataInicial", "pDataFinal", FDataInicial, FDataFinal,
                          "A Data Inicial deve ser menor que a Data Final!");
}

void TnRptCustSuppAccountMovementChart::ImprimirGrupo() {
  RepParam("CODIGOGRUPESSOA", FMapPessoa->CODIGOGRUPESSOA->AsString());
  RepParam("Descrgrupessoa", FMapPessoa->DESCRGRUPESSOA->AsString());
  RepParam("INTCONTACLIINI", FMapPessoa->INTCONTACLIINI->AsString());
  RepParam("INTCONTACLIFIM", FMapPessoa->INTCONTACLIFIM->AsString());
  RepParam("INTCONTAFORINI", FMapPessoa->INTCONTAFORINI->AsString());
  RepParam("INTCONTAFORFIM", FMapPessoa->INTCONTAFORFIM->AsString());
}

void TnRptCustSuppAccountMovementChart::ImprimirInterno() {
  // 1. Parameters and the date check, before any query.
  CarregarParametros();

  // 2. Company and person intervals, checked and quoted by the interval filter.
  std::string sql = kSelecaoPessoas;
  if (!FCodigoEmpresa.empty())
    sql += Nutilinclusao::FilterInterval({"CF.CODIGOEMPRESA"}, FCodigoEmpresa, {1}, true, 1);
  if (!FCodigoPessoa.empty())
    sql += Nutilinclusao::FilterInterval({"P.CODIGOPESSOA"}, FCodigoPessoa, {1}, true, 1);
  sql += kOrdemPadrao;

  // 3. The statement, with the period as bound values.
  TnClientDataSet* pessoas = Nutildb::ExecutarSQL(
      sql, VarArrayOf({Variant::Date(FDataInicial), Variant::Date(FDataFinal)}), true, false, -1, "",
      nDMConexao::Connection(), true);
  struct TLiberar {
    TnClientDataSet*& ds;
    std::unique_ptr<TMapPessoa>& map;
    ~TLiberar() {
      map.reset();
      Nutildb::DestruirSQL(ds);
    }
  } liberar{pessoas, FMapPessoa};
  // Progress only: this listing always runs to the end.
  catalogo::TProgresso progresso(Report, pessoas->RecordCount(), false);
  FOldGrupo = 0;
  FGrupoImpresso = false;

  // 4. Field map and order. Persons are sorted by code or name inside their
  // group, so that each group keeps its own pages.
  FMapPessoa = std::make_unique<TMapPessoa>(pessoas);
  if (FOrdenar == 1) pessoas->SetIndexFieldNames("CODIGOGRUPESSOA;CODIGOPESSOA");
  else if (FOrdenar != 0) pessoas->SetIndexFieldNames("CODIGOGRUPESSOA;NOMEPESSOA");
  pessoas->First();

  // 5. One line per person; a new group starts a new page.
  TnpqPowerParam* params = Report->GetParams();
  while (!pessoas->Eof()) {
    const int grupo = FMapPessoa->CODIGOGRUPESSOA->AsInteger();
    if (FGrupoImpresso && grupo != FOldGrupo) Report->SetCSLIsPageEnd(true);

    ImprimirGrupo();
    params->SetValues("CodigoPessoa", FMapPessoa->CODIGOPESSOA->AsString());
    params->SetValues("NomePessoa", FMapPessoa->NOMEPESSOA->AsString());
    params->SetValues("InscricaoFederal", FMapPessoa->INSCRFEDERAL->AsString());
    params->SetValues("ContaFornecedor", FormatarConta(FMapPessoa->CONTACTBFOR));
    params->SetValues("ContaCliente", FormatarConta(FMapPessoa->CONTACTBCLI));
    RepPrintSection(9);

    progresso.Avancar();

    FOldGrupo = grupo;
    FGrupoImpresso = true;
    pessoas->Next();
  }
}

NRW_MAIN_BLOCK(TnRptCustSuppAccountMovementChart)
