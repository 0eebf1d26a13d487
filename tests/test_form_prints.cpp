// Printing from a parameter form, as a user does: the report object made for
// the form prints on a fresh report for each run and lives on after it, so a
// second press of print meets whatever the first run left in the object.
// Every module is printed twice from one form and once without a form, with
// the same values: the three prints give the same pages, and nothing the
// object kept points into a report already freed (the sanitizer build of the
// suite reports any such read).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "db/demo_generator.h"
#include "host/app/formsession.h"
#include "host/app/modules.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/report/definition.h"
#include "test_support.h"

using namespace nrw;
using namespace nrwtest;

namespace {

class FormPrints : public TSuiteComDemo<FormPrints, 2, 300, ::testing::Test> {};

// What a reader sees of a print: every visible object's text in page order,
// and the messages; or the message that stopped the run.
struct TVisto {
  std::vector<std::string> Linhas;
  std::string Erro;
};

TVisto Ver(const std::function<TPrintResult()>& imprimir) {
  TVisto v;
  try {
    const TPrintResult r = imprimir();
    for (std::size_t p = 0; p < r.Log.Pages.size(); ++p)
      for (const TPrintSection& s : r.Log.Pages[p].Sections)
        for (const TPrintObject& o : s.Objects) {
          const std::string onde = std::to_string(p + 1) + "/" + std::to_string(s.Number) + " " + o.Name;
          if (o.Visible && !o.Text.empty()) v.Linhas.push_back(onde + "=" + o.Text);
          if (o.Visible && o.Chart)
            for (const TChartSeries& c : o.Chart->Series) {
              if (!c.Active) continue;
              std::string pontos;
              for (std::size_t k = 0; k < c.Values.size(); ++k)
                pontos += " " + (k < c.Labels.size() ? c.Labels[k] : "") + ":" + FormatFloat("0.00", c.Values[k]);
              v.Linhas.push_back(onde + " série " + c.Title + pontos);
            }
        }
    for (const TPrintMessage& m : r.Log.Messages) v.Linhas.push_back("msg " + m.Text);
  } catch (const std::exception& e) {
    v.Erro = e.what();
  }
  return v;
}

// The first place where two prints differ, for the failure message.
std::string Diferenca(const TVisto& a, const TVisto& b) {
  if (a.Erro != b.Erro) return "erro '" + a.Erro + "' x '" + b.Erro + "'";
  for (std::size_t i = 0; i < std::max(a.Linhas.size(), b.Linhas.size()); ++i) {
    const std::string x = i < a.Linhas.size() ? a.Linhas[i] : "<fim>";
    const std::string y = i < b.Linhas.size() ? b.Linhas[i] : "<fim>";
    if (x != y) return "linha " + std::to_string(i) + ": '" + x + "' x '" + y + "'";
  }
  return "";
}

constexpr int kGruposFormulario = 4;

// Modules whose print from a form still differs from the plain print or
// faults on the second press; left out until they are mended.
const std::set<std::string> kAindaFalham = {};

}  // namespace

class FormPrintsGroup : public FormPrints, public ::testing::WithParamInterface<int> {};

// A period of the demo's data where the module has one (December 2023 holds
// entries of both companies; a single month keeps the books short).
TEST_P(FormPrintsGroup, EveryModulePrintsTwiceFromOneFormAsWithoutIt) {
  const std::vector<TModuleInfo> mods = FindModules(ModulesDir());
  ASSERT_FALSE(mods.empty());
  int impressos = 0;
  for (std::size_t i = std::size_t(GetParam()); i < mods.size(); i += kGruposFormulario) {
    const TModuleInfo& m = mods[i];
    if (kAindaFalham.count(m.Name)) continue;
    SCOPED_TRACE(m.Name);
    const TReportDefinition def = TReportDefinition::LoadFromFile(m.DefinitionPath);
    std::map<std::string, std::string> valores;
    for (const TDefParam& p : def.Params) {
      if (p.Name == "pDataInicial" && p.Kind == "date") valores[p.Name] = "01/12/2023";
      else if (p.Name == "pDataFinal" && p.Kind == "date") valores[p.Name] = "31/12/2023";
      else if (p.Required && Trim(p.Default).empty()) valores[p.Name] = p.Kind == "date" ? "31/12/2023" : "1";
    }

    TVisto primeira, segunda;
    TParams params;
    {
      TFormOptions opt;
      opt.Module = m.Name;
      opt.ModulesDir = ModulesDir();
      opt.Database = Db;
      opt.DataEmissao = "13/12/2026";
      TFormSession form(opt);
      for (const auto& [nome, valor] : valores)
        if (form.Editor(nome)->Enabled()) form.Digitar(nome, valor);
      // The plain print gets the values the form shows after the module's
      // own reactions to the typing.
      for (const TEditorState& e : form.Estados()) params.emplace_back(e.Name, e.Text);
      primeira = Ver([&] { return form.Imprimir(); });
      segunda = Ver([&] { return form.Imprimir(); });
    }
    const TVisto semFormulario = Ver([&] { return PrintModule(m.Name, Db, params); });
    EXPECT_EQ(Diferenca(primeira, segunda), "") << "second print from the form";
    EXPECT_EQ(Diferenca(semFormulario, primeira), "") << "print from the form against the plain print";
    if (primeira.Erro.empty()) ++impressos;
  }
  EXPECT_GT(impressos, 0);
}

INSTANTIATE_TEST_SUITE_P(Grupos, FormPrintsGroup, ::testing::Range(0, kGruposFormulario));
