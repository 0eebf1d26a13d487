// The two-level listings of the catalogue: a relation from the report's main
// query (accounts and history groups, standard charts and their accounts)
// printed under one head line per group, where the user chooses in "pQuebra"
// which side of the relation forms the groups and in "poStep_1" whether the
// groups follow their code or their description. An optional outer key (the
// company, the standard chart) starts a new page numbered from 1.
//
// Sections of the report definition: 8 the group's head ("pCabecalho", a
// heading), 9 a line ("R1" code, "R2" description), 10 the closing line of a
// group; the layout variable "pTitulo" holds the column heading of the lines.
// A head goes with its group's first line to a new page when they do not fit
// together, and a page that goes on inside a group repeats its head,
// " (continuação)".
#pragma once
#include <functional>
#include <string>

#include "host/report/basedll.h"
#include "host/report/cabecalho.h"

namespace nrw::catalogo {

// One way of grouping the relation.
struct TLayoutGrupos {
  const char* Agrupamento;      // what forms the groups, for messages ("Conta Contábil")
  const char* Titulo;           // "pTitulo": column heading of the lines
  const char* TituloCabecalho;  // text put before the group code in each head
  const char* CampoCodigoGrupo;
  const char* CampoDescrGrupo;
  const char* CampoCodigoLinha;
  const char* CampoDescrLinha;
  const char* OrdemPorCodigo;     // sort order with "poStep_1" 1 ...
  const char* OrdemPorDescricao;  // ... and with any other number,
  const char* OrdemFinal;         // both followed by this field
};

struct TListagemGrupos {
  TLayoutGrupos Quebra[2];      // "pQuebra" 1 and 2
  const char* ChaveExterna;     // field whose change starts a new page, nullptr for none
};

// What a run keeps while it walks; the report class holds it as a field.
struct TEstadoGrupos {
  int FIndexCodigoCabecalho = -1;  // position in the query of the group's code field
  int FIndexDescrCabecalho = -1;   // position of the group's description field
  std::string FTituloCabecalho;    // text put before the code in each head
  int FChaveExterna = 0;           // outer key of the row printed last
};

// Prints the listing on the module's report. `criarCabecalho`, when given,
// is called with the first row's outer key once the query is known to have
// rows and must return the run's header object (owned by the caller); a
// change of outer key then loads the new key into it.
//
// "pQuebra" and "poStep_1" are converted with the default 1; a "pQuebra"
// other than 1 or 2 ends the run before anything prints, with a message that
// names the parameter and its accepted values.
void ImprimirGrupos(TnrwBaseDll* modulo, const TListagemGrupos& def, TEstadoGrupos& estado,
                    const std::function<TnCabecalhoRelatorio*(int chaveExterna)>& criarCabecalho = nullptr);

// Sets "pCabecalho" to the head text of the current row's group and prints
// section 8, on a new page with the group's first line when the two do not
// fit in the room left; the group is open from then on.
void ImprimeCabecalho(TnrwBaseDll* modulo, TEstadoGrupos& estado);

}  // namespace nrw::catalogo
