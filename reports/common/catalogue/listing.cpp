#include "reports/common/catalogue/listing.h"

#include "host/core/rtl.h"

namespace nrw::catalogo {

void FiltrarPrefixo(TnClientDataSet* ds, const std::string& campo, const std::string& prefixo) {
  std::string texto = Trim(prefixo);
  if (texto.empty()) return;
  ds->SetFilter(campo + " like '" + TnClientDataSet::QuoteFilterText(texto) + "%'");
  ds->SetFiltered(true);
  ds->First();
}

void AcrescentarFiltro(TnClientDataSet* ds, const std::string& condicao) {
  ds->SetFiltered(false);
  if (ds->Filter().empty())
    ds->SetFilter("(" + condicao + ")");
  else
    ds->SetFilter("(" + ds->Filter() + ") and (" + condicao + ")");
  ds->SetFiltered(true);
  ds->First();
}

bool FlagEstrito(TnpqPowerParam* params, const std::string& nome) {
  return StrToInt(params->GetValues(nome)) == 1;
}

}  // namespace nrw::catalogo
