// The module frame as the host uses it: loading a module, its class
// reference, and Imprimir's checks of the report handle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/app/modules.h"
#include "host/app/runner.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/report/basedll.h"
#include "host/report/cabecalho.h"
#include "tests/test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

TLoadedModule CostCentres() { return LoadModule(FindModule("nRptCostCenters", ModulesDir())); }

// Turns the outcome of a print into a string the tests can compare. A print that raises nothing
// gives "<no error>", so a missing refusal fails the comparison instead of passing unseen. An
// exception that is not an Exception is not caught here and fails the running test.
std::string ImprimirMessage(TLoadedModule& m, int32_t handle) {
  try {
    m.Imprimir(handle);
  } catch (const Exception& e) {
    return e.Message;
  }
  return "<no error>";
}

TEST(Frame, ImprimirRejectsWhatIsNotALiveReport) {
  TLoadedModule m = CostCentres();
  // Counted after the module is loaded, so the comparison at the end covers just the objects the
  // refused calls and the inner scopes make.
  std::size_t before = HandleRegistry::LiveCount();
  EXPECT_EQ(ImprimirMessage(m, 0), "Erro: Endereço: 00000000 nao é de relatório.");
  // The message shows the handle's 32 bits as eight hex digits, so the negative -2 reads FFFFFFFE.
  EXPECT_EQ(ImprimirMessage(m, -2), "Erro: Endereço: FFFFFFFE nao é de relatório.");
  EXPECT_EQ(ImprimirMessage(m, 0x7FFFFFFF), "Erro: Endereço: 7FFFFFFF nao é de relatório.");
  {
    // A live object of another type.
    TnClientDataSet other;
    EXPECT_EQ(ImprimirMessage(m, other.Handle()),
              "Erro: Endereço: " + IntToHex(other.Handle(), 8) + " nao é de relatório.");
  }
  // Declared outside the block so the number outlives its report: the handle named a real report
  // once, but the report is destroyed before Imprimir gets it.
  int32_t freed;
  {
    std::unique_ptr<TnrwReport> r = CreateReportForModule("nRptCostCenters", ModulesDir());
    freed = r->Handle();
  }
  EXPECT_EQ(ImprimirMessage(m, freed), "Erro: Endereço: " + IntToHex(freed, 8) + " nao é de relatório.");
  EXPECT_EQ(HandleRegistry::LiveCount(), before);
}

TEST(Frame, ReportErrorsPassThroughAndLeaveNoObjectBehind) {
  TLoadedModule m = CostCentres();
  std::unique_ptr<TnrwReport> r = CreateReportForModule("nRptCostCenters", ModulesDir());
  auto ds = std::make_unique<TnClientDataSet>();
  ds->FieldDefs().Add("CODIGOEMPRESA", ftInteger);
  ds->FieldDefs().Add("CLASSIFCENTROCUSTO", ftString, 30);
  ds->FieldDefs().Add("TIPOCENTROCUSTO", ftInteger);
  ds->CreateDataSet();
  r->SetDataSet(std::move(ds));
  // Set straight on the report's parameters, so the refusal has to come out of Imprimir itself.
  r->GetParams()->SetValues("pImpSintetica", "abc");
  // The report and its table are alive at both counts, so a difference could come only from the
  // failed print.
  std::size_t before = HandleRegistry::LiveCount();
  EXPECT_EQ(ImprimirMessage(m, r->Handle()),
            "Valor inválido para \"Somente sintéticos\" (pImpSintetica): 'abc'. Informe um número inteiro.");
  EXPECT_EQ(HandleRegistry::LiveCount(), before);
  EXPECT_TRUE(r->Log().Pages.empty());
}

TEST(Frame, ClassReferenceIsStableAndNamesTheReportClass) {
  TLoadedModule m = CostCentres();
  const TnrwBaseDllClass* a = m.ClassDll();
  // Fatal, because the class name is read through this pointer below.
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, m.ClassDll());
  // The addresses are compared, not the contents: loading the module again while m still holds it
  // must give the same class reference.
  EXPECT_EQ(a, CostCentres().ClassDll());
  EXPECT_STREQ(a->ClassName, "TnRptCostCenters");
  std::unique_ptr<TnrwReport> r = CreateReportForModule("nRptCostCenters", ModulesDir());
  // The caller owns what Create returns. Both objects are declared after the report they point to,
  // so they are destroyed before it.
  std::unique_ptr<TnrwBaseDll> x(a->Create(r.get())), y(a->Create(r.get()));
  EXPECT_EQ(x->Versao(), "[versao: 1.0.26.0]");
  EXPECT_EQ(x->Versao(), y->Versao());
  EXPECT_EQ(x->Report, r.get());
}

// A report class that makes its print's header object through the base, as
// the modules do, and may make a second one or fail halfway.
class TCabecalhoDeTeste : public TnrwBaseDll {
public:
  using TnrwBaseDll::TnrwBaseDll;
  int Cabecalhos = 1;
  bool Falhar = false;
  // Recorded during the print, since the event is expected to be cleared again by the time the
  // caller can look.
  bool EventoDuranteImpressao = false;
  void ImprimirInterno() override {
    EXPECT_EQ(CabecalhoImpressao(), nullptr);  // each print starts without one
    for (int i = 0; i < Cabecalhos; ++i)
      DefinirCabecalho(std::make_unique<TnCabecalhoRelatorio>(Report, false, false, true, false, true, Variant(), -1,
                                                              0, 0, "", "", false));
    // Read before the throw, so the failing case records it too.
    EventoDuranteImpressao = static_cast<bool>(Report->OnPageHeader);
    if (Falhar) throw Exception("falhou");
  }
};

TEST(Frame, TheBaseOwnsEachPrintsHeaderObject) {
  struct TCaso {
    int Cabecalhos;
    bool Falhar;
  };
  // One header, one replaced by a second, and one followed by an exception: the same cleanup is
  // expected after each.
  for (const TCaso c : {TCaso{1, false}, TCaso{2, false}, TCaso{1, true}}) {
    SCOPED_TRACE(std::to_string(c.Cabecalhos) + (c.Falhar ? " failing" : ""));
    std::unique_ptr<TnrwReport> r = CreateReportForModule("nRptCostCenters", ModulesDir());
    TCabecalhoDeTeste obj(r.get());
    obj.Cabecalhos = c.Cabecalhos;
    obj.Falhar = c.Falhar;
    // Counted with the report and the printing object already alive, so each pass must come back
    // to exactly this number.
    const std::size_t antes = HandleRegistry::LiveCount();
    for (int impressao = 0; impressao < 2; ++impressao) {  // a form prints twice with one object
      // The failing case's exception stops here so that the cleanup checks below still run after
      // it.
      try {
        obj.ImprimirComZebrado();
      } catch (const Exception&) {
      }
      // A second header keeps the page-header event the first one gave up.
      EXPECT_TRUE(obj.EventoDuranteImpressao);
      EXPECT_EQ(obj.CabecalhoImpressao(), nullptr);
      EXPECT_FALSE(static_cast<bool>(r->OnPageHeader));
      EXPECT_EQ(HandleRegistry::LiveCount(), antes);
    }
  }
}

// A module is found by its name in any case, as the listing names it, with
// its definition beside it; a name that is no module's (or reaches out of
// the folder) is refused with the folders searched.
TEST(Frame, FindModuleMatchesTheListing) {
  const std::vector<TModuleInfo> todos = FindModules(ModulesDir());
  ASSERT_FALSE(todos.empty());
  for (const std::string& nome : {std::string("nRptCostCenters"), std::string("NRPTCOSTCENTERS"),
                                  std::string("nrptcostcentertrackingbyaccount"), std::string("nRptBalancesMgmt")}) {
    SCOPED_TRACE(nome);
    const TModuleInfo m = FindModule(nome, ModulesDir());
    auto listado = std::find_if(todos.begin(), todos.end(), [&](const TModuleInfo& t) { return SameText(t.Name, nome); });
    ASSERT_NE(listado, todos.end());
    // The name comes back as the listing spells it, not as typed: "NRPTCOSTCENTERS" must give
    // "nRptCostCenters".
    EXPECT_EQ(m.Name, listado->Name);
    EXPECT_EQ(m.LibraryPath, listado->LibraryPath);
    EXPECT_EQ(m.DefinitionPath, listado->DefinitionPath);
    EXPECT_FALSE(m.DefinitionPath.empty());
  }
  // The explicit length 17 keeps the null byte and the "x" after the 15 letters. Without it the
  // string would end at the null and be a valid module name.
  for (const std::string& nome : {std::string("nRptNaoExiste"), std::string("../modules/nRptCostCenters"),
                                  std::string("nRptCostCenters\0x", 17), std::string(".."), std::string("")}) {
    try {
      FindModule(nome, ModulesDir());
      ADD_FAILURE() << "found " << nome;
    } catch (const Exception& e) {
      // The text sought stops after the first folder, with no closing parenthesis, so further
      // searched folders may follow it.
      EXPECT_NE(e.Message.find("não encontrado (procurado em: " + ModulesDir()), std::string::npos) << e.Message;
    }
  }
}

TEST(Frame, ListAndDescribeFindTheModules) {
  CmdResult list = RunCmd(Nrw() + " list --modules " + Quote(ModulesDir()));
  ASSERT_EQ(list.Status, 0) << list.Err;
  EXPECT_NE(list.Out.find("nRptCostCenters"), std::string::npos);
  EXPECT_NE(list.Out.find("[versao: 1.0.26.0]"), std::string::npos);
  // Found from any folder through the executable's own location.
  CmdResult anywhere = RunCmd("cd / && " + Nrw() + " describe nRptCostCenters");
  ASSERT_EQ(anywhere.Status, 0) << anywhere.Err;
  for (const char* s : {"pClassifCentro", "pImpSintetica", "pPularLinha", "pQuebraGrupo", "padrão '0'",
                        "8 Centro de custo", "Step_1.ClassifCentroCusto"})
    EXPECT_NE(anywhere.Out.find(s), std::string::npos) << s;
  EXPECT_EQ(RunCmd(Nrw() + " print --help").Status, 0);
  // An unknown command ends with status 2, while asking for help counts as success.
  EXPECT_EQ(RunCmd(Nrw() + " bogus").Status, 2);
}

}  // namespace
