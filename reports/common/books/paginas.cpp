#include "reports/common/books/paginas.h"

namespace nrw::livros {

void PreencherRestoFolha(TnrwReport* report, int secA, int secB, const std::string& var,
                         const std::vector<int>& blocoFechamento) {
  TnpqPowerParam* params = report->GetParams();
  params->SetValues(var, "");
  for (int i = 1; i <= 60; ++i) {
    params->SetValues(var, std::string(std::size_t(i) * 5, ' ') + "**");
    if (!blocoFechamento.empty() && !report->NativeCanPrintSection(blocoFechamento)) break;
    if (!report->NativeCanPrintSection(secA)) break;
    report->RepPrintSection(secA);
    if (!report->NativeCanPrintSection(secB)) break;
    report->RepPrintSection(secB);
  }
}

}  // namespace nrw::livros
