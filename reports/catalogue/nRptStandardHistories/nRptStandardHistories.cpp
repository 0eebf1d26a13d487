// Standard histories: the entry history texts of the main query, sorted by
// code or description, optionally grouped by history group with a head line
// before each group (kept with the group's first line; a page that goes on
// inside a group repeats it, " (continuação)"), optionally under the company
// header (logo, book and folio). One pass over the main query; the listing cannot be cancelled.
// On the parameter form a change of the host's active company empties the
// book and folio fields.
#include <memory>
#include <string>

#include "frame/nrwBaseDllReg.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/report/cabecalho.h"
#include "host/report/nrwutilapp.h"
#include "reports/common/catalogue/activecompany.h"

using namespace nrw;

namespace {

const char* kSqlLogo = "select LOGOTIPOEMPRESA from EMPRESA  where CODIGOEMPRESA = :pCodigoEmpresa";

// "Grupo Histórico: 0007 DESCRIÇÃO" of the current row.
std::string TextoGrupo(TField* codigo, TField* descr) {
  if (!codigo || codigo->IsNull()) return "Grupo Histórico: (inexistente)";
  return "Grupo Histórico: " + FormatFloat("0000", codigo->AsFloat()) + " " + (descr ? descr->AsString() : "");
}

}  // namespace

class TnRptStandardHistories : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;

  std::string Versao() override { return "[versao: 1.1.14.0]"; }
  void ImprimirInterno() override;
  void DoParamChange(TObject*, TnpqParamItem*) override {
    catalogo::LimparLivroFolhaAoTrocarEmpresa(Report->GetParams(), FOldCodEmpAtiva);
  }

private:
  void DoAfterSection(TObject*, int section) {
    if (section != 1) return;
    if (FCabecalho) FCabecalho->ImpressaoCabecalho();
    else RepPrintSection(9);
  }
  // A group of histories: kept on one page when it fits, its head repeated
  // on a page it goes on to.
  void AbrirGrupo(const std::string& titulo) {
    Report->GetParams()->SetValues("R1", titulo);
    Report->AbrirGrupo(1, {12, "R1", titulo});
    RepPrintSection(12);
  }
  void CarregarLogotipo(const std::string& codigoEmpresa);

  std::string FOldCodEmpAtiva;
  bool FInclLogotipo = false;
  bool FInclLivroFolha = false;
  std::unique_ptr<TnCabecalhoRelatorio> FCabecalho;
};

// The company's logo into "ImgLogotipo". The company code is bound as an
// integer; a code that is not a whole number prints no logo and says so.
void TnRptStandardHistories::CarregarLogotipo(const std::string& codigoEmpresa) {
  TnpqImage* img = Report->ImageByName("ImgLogotipo");
  int codigo = 0;
  if (!TryStrToInt(codigoEmpresa, codigo)) {
    Report->MsgMensagem(1, "Logotipo não impresso: o código de empresa \"" + codigoEmpresa +
                               "\" não é um número inteiro.");
    if (img) img->Clear();
    return;
  }
  TnClientDataSet* q = Nutildb::ExecutarSQL(kSqlLogo, Variant(codigo), false, true, 10, "", nullptr, true);
  struct TLiberar {
    TnClientDataSet*& Q;
    ~TLiberar() { Nutildb::DestruirSQL(Q); }
  } liberar{q};
  // Bytes of a kind no graphic reader knows are handed over as they are.
  const std::string bytes = q->Eof() ? std::string()
                                     : Nrwutilapp::CarregarLogoEmpresa(Report, q->FieldByName("LOGOTIPOEMPRESA"));
  if (img) img->SetImage(bytes);
}

void TnRptStandardHistories::ImprimirInterno() {
  TnpqPowerParam* params = Report->GetParams();
  auto numero = [&](const char* n) { return StrToIntDef(Trim(params->GetValues(n)), 0); };

  // 1. Parameters. A grouping other than 2 or 3 lists without groups.
  FInclLogotipo = numero("pIncluirLogo") == 1;
  FInclLivroFolha = numero("pInclLivroFol") == 1;
  const int ordem = numero("pOrdem");
  int quebra = numero("pQuebra");
  if (quebra != 2 && quebra != 3) quebra = 1;

  // 8. Whatever happens: header object freed, handler removed.
  struct TFinal {
    TnRptStandardHistories* S;
    ~TFinal() {
      S->Report->OnAfterSection = nullptr;
      S->FCabecalho.reset();
    }
  } fim{this};

  // 2. Handler.
  Report->OnAfterSection = [this](TObject* sender, int section) { DoAfterSection(sender, section); };

  // 3. Group columns of each line only without group heads.
  for (const char* n : {"EtqLblGrupo", "Step_1.Codigogrupohistctb", "Step_1.Descrgrupohistctb"})
    if (TnpqLabel* l = Report->LabelByName(n)) l->Visible = quebra == 1;

  // 4. Header object and logo.
  if (FInclLivroFolha || FInclLogotipo) {
    FCabecalho = std::make_unique<TnCabecalhoRelatorio>(
        Report, FInclLogotipo, FInclLivroFolha, numero("pImpressaoIndividual") == 1, numero("pFrenteVerso") == 1,
        numero("pImpFolhaInicial") == 1, VarArrayOf({11, 11, 10}), -1, numero("pNumeroFolha"),
        numero("pNumeroLivro"), "", "", false);
    FCabecalho->Executar(numero("pCodigoEmpresa"));
    if (FInclLogotipo) CarregarLogotipo(Trim(params->GetValues("pCodigoEmpresa")));
  }

  // 5. Group key.
  std::string chave;
  if (quebra == 2) chave = "CodigoGrupoHistCtb";
  else if (quebra == 3) chave = "DescrGrupoHistCtb";
  TField *fChave = nullptr, *fCodGrupo = nullptr, *fDescrGrupo = nullptr;
  if (quebra != 1) {
    fChave = DataSet->FindField(chave);
    fCodGrupo = DataSet->FindField("CODIGOGRUPOHISTCTB");
    fDescrGrupo = DataSet->FindField("DESCRGRUPOHISTCTB");
  }

  // 6. Sort order.
  std::string indice;
  if (ordem == 1) indice = quebra != 1 ? chave + ";CodigoHistCtb" : "CodigoHistCtb";
  else if (ordem == 2) indice = quebra != 1 ? chave + ";DescrHistCtb;CodigoHistCtb" : "DescrHistCtb;CodigoHistCtb";
  else indice = quebra != 1 ? chave : "";
  DataSet->SetIndexFieldNames(indice);

  // 7. Walk. The progress answer is not looked at: no cancel.
  const bool agrupar = quebra != 1;
  int contador = 0;
  const int total = DataSet->RecordCount();
  DataSet->First();
  while (!DataSet->Eof()) {
    Report->CSLShowProgress(++contador, total);
    if (agrupar && DataSet->RecNo() == 1) AbrirGrupo(TextoGrupo(fCodGrupo, fDescrGrupo));
    RepPrintSection(8);
    std::string anterior;
    if (agrupar && fChave) anterior = fChave->AsString();
    DataSet->Next();
    if (agrupar && fChave && !DataSet->Eof() && fChave->AsString() != anterior) {
      // A blank separator and the head, kept together with the head's line.
      Report->FecharGrupos();
      params->SetValues("R1", "");
      if (!Report->NativeCanPrintSection(std::vector<int>{12, 2, 8, 1})) Report->SetCSLIsPageEnd(true);
      else RepPrintSection(12);
      AbrirGrupo(TextoGrupo(fCodGrupo, fDescrGrupo));
    }
  }
  Report->FecharGrupos();
}

NRW_MAIN_BLOCK(TnRptStandardHistories)
