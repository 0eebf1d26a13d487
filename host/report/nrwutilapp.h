// Report utility routines shared by the modules.
#pragma once
#include <string>

#include "host/report/report.h"

namespace nrw {
namespace Nrwutilapp {

// The group (first level) of a dotted classification: the text before the
// first "."; the whole text when there is none ("1.01.002" -> "1", "10" -> "10").
std::string PegarGrupoClassif(const std::string& classif);
// A blank between letters, for titles ("BALANÇO" -> "B A L A N Ç O").
std::string PorEspacosEntreLetras(const std::string& text);

}  // namespace Nrwutilapp
}  // namespace nrw
