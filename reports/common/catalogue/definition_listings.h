// The listings of the definitions of audit rules, ratios and revenues, on a
// company's chart or on a standard chart. The report's main query holds one
// row per definition ordered by chart; the definition's head (section 8) is
// laid out from that row by the report definition, and the walk prints the
// definition's lines under it.
//
// Company charts print under the header object (company data of each page
// header) and list only the definitions whose origin (ORIGEMDADO) the origin
// parameter names; a definition left out by the origin filter prints nothing
// at all. Standard charts have a plain page header.
#pragma once
#include "host/report/basedll.h"
#include "reports/common/catalogue/definition_lines.h"

namespace nrw::catalogo {

// Audit rules. Main-query fields: the chart key, "CODIGOREGRAAUDCTB" and, on
// company charts, "ORIGEMDADO". Parameters: "pOrdenarSeq" (order of a rule's
// lines, see OrdemLinhasRegra; checked first, even when there is no rule),
// "pImpContasSaldo" (converted strictly; 1 prints after each chart its
// accounts with balance control), "pLinhaBranco" ("1" prints section 10 after
// each rule), "pFiltrarRegras" (company charts: origins listed).
// Layout variables of a line (section 9): "R11" sequence, "R12" line kind,
// "R13" account, "R14" balance kind (appendix: control), "R15" operation
// (appendix: nature). Each chart starts a new page with its own page numbers.
// Company charts: sections 11 (rule column heads) or 12 (appendix column
// heads) follow every page header; section 13 heads the appendix inside a
// page. Standard charts: the page header's labels "Step1" to "Step8" are the
// column heads ("Step1" shows the layout variable "CabPlano", the chart being
// listed); the appendix re-captions them and prints section 1 as its heading.
void ImprimirRegrasAuditoria(TnrwBaseDll* dll, TPlano plano);

// Ratios. Main-query fields: the chart key, "CODIGOINDICE", "OBSERVACAO",
// "TIPORESULTADO" and, on company charts, "ORIGEMDADO". Parameters:
// "pImpObservacao" (1 prints the observation), "pFiltrarIndices" (company
// charts: origins listed). The lines come in two parts, the higher TIPOINDICE
// first (the numerator), and a separator (section 10) carrying the result
// kind ("R1") stands before each change of part. Layout variables: "R1" line
// text (account, five blanks, description), "R2" balance kind, "R3"
// operation, "R4" observation (section 11); section 12 closes each ratio.
// A new company's header applies from the next page; a new standard chart
// starts a new page with its own page numbers, and its page headers are 112
// units high.
void ImprimirIndices(TnrwBaseDll* dll, TPlano plano);

// Revenues. Main-query fields: the chart key, "CODIGORECEITA" and, on company
// charts, "ORIGEMDADO". Parameters: "pLinhaBranco" ("1" prints section 10
// after each revenue), "pFiltrarReceitas" (company charts: origins listed).
// Layout variables of a line (section 9): "R1" sequence, "R2" account, five
// blanks and description, "R3" balance kind, "R4" operation. Charts follow one
// another on the same pages; a new company's header applies from the next page.
void ImprimirReceitas(TnrwBaseDll* dll, TPlano plano);

}  // namespace nrw::catalogo
