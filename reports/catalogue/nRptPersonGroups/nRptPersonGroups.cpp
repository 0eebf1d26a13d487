// Person groups: the groups of customers and suppliers of the report's main
// query. The short form prints one line per group; the long form prints each
// group on a page of its own with its member persons, their registration
// number and their customer and supplier accounts, read with a query of its
// own per group in the order the user chose. The parameter form enables and
// requires the ordering field only for the long form.
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "reports/common/catalogue/activecompany.h"
#include "reports/common/catalogue/ordering.h"

using namespace nrw;

namespace {

const char* kSqlPessoas =
    " select P.CODIGOPESSOA ,P.NOMEPESSOA ,P.INSCRFEDERAL ,GPC.CONTACTBCLI ,GPC.CONTACTBFOR from PESSOA P join "
    "GRUPESSOACONTACTB GPC on P.CODIGOPESSOA = GPC.CODIGOPESSOA join GRUPESSOA GP on GPC.CODIGOGRUPESSOA = "
    "GP.CODIGOGRUPESSOA where GP.CODIGOGRUPESSOA = :pCodigoGruPessoa  order by ";

// The member query's sort columns: the only texts "pOrdenarLista" may name.
const std::vector<catalogo::TColunaOrdenacao> kOrdensPessoas = {
    {"CODIGOPESSOA", "P.CODIGOPESSOA"}, {"NOMEPESSOA", "P.NOMEPESSOA"},     {"INSCRFEDERAL", "P.INSCRFEDERAL"},
    {"CONTACTBCLI", "GPC.CONTACTBCLI"}, {"CONTACTBFOR", "GPC.CONTACTBFOR"}};

// An account under the mask "#,#": 0 and an absent account give an empty text.
std::string Conta(const TField* f) { return f->IsNull() ? std::string() : FormatFloat("#,#", f->AsFloat()); }

}  // namespace

class TnRptPersonGroups : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.0.0.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem* Param) override;
  void DoParamEnter(TObject*, TnpqParamItem*) override {}
  void DoParamExit(TObject*, TnpqParamItem*) override {}

private:
  void ImprimirCabecalhoGrupo() {
    RepPrintSection(9);
    RepPrintSection(10);
    RepPrintSection(11);
  }
};

void TnRptPersonGroups::DoParamChange(TObject*, TnpqParamItem* Param) {
  if (!Param || !SameText(Param->Name(), "pListaClienteFornec")) return;
  TnpqPowerParam* params = Report->GetParams();
  const bool comPessoas = catalogo::TextoEditor(params, "pListaClienteFornec") == "0";
  params->EdEnabledField("pOrdenarLista", comPessoas);
  params->EdRequiredField("pOrdenarLista", comPessoas);
}

void TnRptPersonGroups::ImprimirInterno() {
  TnpqPowerParam* params = Report->GetParams();
  const bool comPessoas = params->GetValues("pListaClienteFornec") == "0";

  // 1. The member query with the chosen order, checked before anything prints.
  std::string sqlPessoas, ordem;
  if (comPessoas) {
    ordem = catalogo::OrdenacaoPermitida(params->GetValues("pOrdenarLista"), kOrdensPessoas, "pOrdenarLista");
    sqlPessoas = kSqlPessoas + ordem;
  }

  // 2. The groups.
  DataSet->First();
  const int total = DataSet->RecordCount();
  int contador = 0;
  TField* fldGrupo = DataSet->FieldByName("CODIGOGRUPESSOA");

  TnClientDataSet* pessoas = nullptr;
  struct TLiberar {
    TnClientDataSet*& Q;
    ~TLiberar() { Nutildb::DestruirSQL(Q); }
  } liberar{pessoas};
  TField *fCodigo = nullptr, *fNome = nullptr, *fInscr = nullptr, *fCli = nullptr, *fFor = nullptr;

  // 3. Short form: headings once.
  if (!comPessoas) {
    RepPrintSection(8);
    RepPrintSection(10);
  }

  // 4. One group per row.
  while (!DataSet->Eof()) {
    if (!comPessoas) {
      RepPrintSection(13);
    } else {
      ImprimirCabecalhoGrupo();
      const Variant grupo = fldGrupo->Value();
      if (!pessoas) pessoas = Nutildb::ExecutarSQL(sqlPessoas, grupo, false, true, 10, "", nullptr, true);
      else Nutildb::RefreshSQL(pessoas, grupo, true);
      // The printed order is the reader's order of names, on any database.
      catalogo::OrdenarComoLeitor(pessoas, ordem);
      // Looked up per group: a refresh may rebuild the table's fields.
      fCodigo = pessoas->FieldByName("CODIGOPESSOA");
      fNome = pessoas->FieldByName("NOMEPESSOA");
      fInscr = pessoas->FieldByName("INSCRFEDERAL");
      fCli = pessoas->FieldByName("CONTACTBCLI");
      fFor = pessoas->FieldByName("CONTACTBFOR");
      while (!pessoas->Eof()) {
        // The group head goes again to the top of each continuation page.
        if (!Report->NativeCanPrintSection(std::vector<int>{9, 2})) {
          RepEndOfPage(true);
          ImprimirCabecalhoGrupo();
        }
        params->SetValues("R21", fCodigo->AsString());
        params->SetValues("R22", fNome->AsString());
        params->SetValues("R23", fInscr->AsString());
        params->SetValues("R24", Conta(fFor));
        params->SetValues("R25", Conta(fCli));
        RepPrintSection(12);
        pessoas->Next();
      }
      // Each group of the long form starts on a new page.
      RepEndOfPage(true);
    }
    // This listing cannot be cancelled: the answer is not looked at.
    ++contador;
    Report->CSLShowProgress(contador, total);
    DataSet->Next();
  }
}

NRW_MAIN_BLOCK(TnRptPersonGroups)
