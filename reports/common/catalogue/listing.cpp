#include "reports/common/catalogue/listing.h"

#include "host/core/rtl.h"

namespace nrw::catalogo {

void FiltrarPrefixo(TnClientDataSet* ds, const std::string& campo, const std::string& prefixo) {
  std::string texto = Trim(prefixo);
  if (texto.empty()) return;
  // Compared as the field's first characters, not through "like", so that
  // "%" and "_" typed in the prefix are characters like any other; without
  // regard to case, as before.
  ds->SetFilter("Upper(Substring(" + campo + ", 1, " + IntToStr(Utf8Length(texto)) + ")) = '" +
                TnClientDataSet::QuoteFilterText(AnsiUpperCase(texto)) + "'");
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

}  // namespace nrw::catalogo
