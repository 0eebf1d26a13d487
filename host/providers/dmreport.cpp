/*
 * Takes ownership of a report and its print function, and hands the module out as a non-owning
 * TnRelatorioInterno pointer.
 */
#include "host/providers/dmreport.h"

#include <utility>

namespace nrw {

TnDMReport::TnDMReport(std::string className, std::unique_ptr<TnrwReport> report, TImprimir imprimir)
    : FClassName(std::move(className)), FReport(std::move(report)), FImprimir(std::move(imprimir)) {}

TnDMReport::~TnDMReport() = default;

TnRelatorioInterno* RelatorioInterno(TnDMReport* dm) { return dm; }

}  // namespace nrw
