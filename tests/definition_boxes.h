// A module's definition as its JSON beside the modules holds it, read at run
// time: the boxes a layout test compares a print with, so that no test
// copies a position from a definition it may outlive.
#pragma once
#include <string>

#include "host/report/definition.h"
#include "tests/test_support.h"

namespace nrwtest {

inline nrw::TReportDefinition DefinicaoDoModulo(const std::string& modulo) {
  return nrw::TReportDefinition::LoadFromFile(ModulesDir() + "/" + modulo + ".json");
}

// An object's box as the definition has it (Left -1 when no object has that
// name).
struct TCaixaDefinida {
  int Left = -1, Width = 0;
  int Right() const { return Left + Width; }
};

inline TCaixaDefinida CaixaDefinida(const nrw::TReportDefinition& def, const std::string& nome) {
  for (const auto& [numero, secao] : def.Sections)
    for (const nrw::TDefObject& o : secao.Objects)
      if (o.Name == nome) return {o.Left, o.Width};
  return {};
}

}  // namespace nrwtest
