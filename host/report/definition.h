// A report definition: the host's description of one report, read from the
// JSON file that sits beside each module. It gives the page, the parameters
// with defaults and help, the main query, the layout variables, the named
// script functions, and the numbered sections with their objects.
//
// File format (every key but "sections" optional; "writes": true only for a
// report that repairs stored data):
// {
//   "title": "Centros de Custo",
//   "page": {"width": 794, "height": 1123, "landscape": false,
//            "margins": {"left": 38, "top": 38, "right": 38, "bottom": 38}},
//   "params": [{"name": "pClassifCentro", "default": "", "kind": "text",
//               "label": "Classificação inicial", "help": "..."},
//              {"name": "pModelo", "kind": "int", "default": "1", "options": [1, 2]},
//              {"name": "pNumeroFolha", "kind": "int", "default": "1", "min": 0, "max": 999999},
//              {"name": "pCodigoEmpresa", "kind": "text", "format": "interval"}],
//   "variables": {"R1": ""},
//   "query": "select ... where CODIGOEMPRESA = :pCodigoEmpresa",
//   "export": ["CODIGOESTAB:int", "DATALCTOCTB:date", "VALORLCTOCTB:float", "HISTORICO:text"],
//              (a report without a main query that writes its printed lines
//              as rows with --export: the columns, in order, "NOME:tipo" with
//              tipo int, float, date, datetime or text)
//   "scripts": {"ctbVSetParam": "set:R5=$2"},
//   "sections": [   ("heading": true marks a section that opens lines below
//                    it, an account's or a centre's title: no page may end on it)
//     {"number": 1, "name": "Cabeçalho", "height": 96, "objects": [
//        {"kind": "label", "name": "EtqTitulo", "caption": "[CabTitulo]",
//         "left": 0, "top": 0, "width": 718, "height": 18, "align": "center",
//         "font": {"size": 12, "bold": true}},
//        {"kind": "richmemo", "name": "Memo", "left": 0, "top": 0, "width": 718,
//         "height": 14, "font": {"size": 9}},   (rich text: see TnpqRichMemo)
//        {"kind": "label", "name": "Step_1.CLASSIFCENTROCUSTO", "mask": "",
//         "left": 0, "top": 0, "width": 120, "height": 14},
//        {"kind": "shape", "name": "Linha1", "shape": "hline", "left": 0, "top": 94,
//         "width": 718, "height": 1},
//        {"kind": "chart", "name": "Gráfico1", "left": 0, "top": 6, "width": 718,
//         "height": 600, "title": ["Acompanhamento"], "legend": "right", "grid": true,
//         "series": [{"kind": "line", "lineWidth": 2, "markers": true, "marks": false}]}]}]
// }
// Parameter keys: "name", "kind" ("int", "float", "date", "flag", "text",
// "list"), "default", "label" (the form's caption), "help"; "required": true
// marks a parameter the user must fill (the form shows "[obrigatório]");
// "or-global" names the application value that may stand in for a required
// one (the module reads both and refuses the run when neither is given);
// what a value may be, checked before the run by host/report/paramcheck.h:
// "options" (the only values accepted), "min"/"max" (integer range),
// "format" ("interval", "text-interval", "int-list"), "blank" (an int that may
// be left blank); a date that ends a period: "period-start" (the parameter
// that starts it), "max-months" or "max-years" (the longest period the
// report can print); a parameter holding the handle of a caller's table:
// "columns", the columns the report reads from it, each "NOME:tipo" with
// the words that apply after the kind, blank-separated:
//   "columns": ["CODIGOEMPRESA:code optional company", "DATA:date",
//               "CONTACTB:account", "DEBITO:amount blank-with CHAVELCTO",
//               "SALDO:balance blank", ...]
// tipo: text, amount (1234,56, to the cent), balance (the ledger's
// "1.234,56D"), date (dd/mm/aaaa), account (up to 9 digits), code (a whole
// number of 32 bits); "optional": read only when the file has it (else the
// file must have it); "company": each row's company, which must be the one
// "pCodigoEmpresa" names (one such column at most); "also NAME": another
// spelling a file may give the column. Where a row may leave it blank (a
// text may, a column of another kind may not, unless one of these says):
// "filled" no row; "blank" any row; "blank-with X" a row where the column X
// is blank too (a balance's row has neither date nor key); "blank-unless X"
// a row where X is filled (an entry's debit or credit account, one at
// least). The host that reads the table (nrw print --table,
// host/output/csv.h ReadCSV) reads each declared column as its kind,
// whatever the file's header says, refuses a value of another kind or a
// blank where the column may not be blank by line and column, and names
// every column the file lacks; a column the report does not read is taken
// as the file says. `nrw describe` lists them. TDefParam below holds them.
// A caption may hold layout variables "[R1]" and main-query fields
// "[Step_1.Field]"; a label named "Step_1.Field" (or with "field") shows that
// field of the current row, formatted with its "mask" when one is given.
//
// Scripts. A module looks a function up by name (TnpqSchema::RepVar) and runs
// it with text arguments (TnpqSchema::Run), which answers one text. The body
// is a ";"-separated list of statements run in order (no ";" inside one):
//   set:VAR=TEXT   sets the layout variable (or parameter) VAR to TEXT
//   return:TEXT    makes TEXT the answer (default "")
//   obj:H.NOME=TEXT gives TEXT to the value NOME of the object whose handle
//                  is H (after expansion, e.g. "obj:$1.EmpresaAtual=$2"),
//                  an object made to take script values (the spreadsheet
//                  module); any other handle raises
//   query:SQL      runs SQL on the application's connection and keeps the
//                  first row's fields for the TEXTs that follow (no row:
//                  the fields are empty); a later query's field replaces one
//                  of the same name. Markers ":1" .. ":9" take the
//                  arguments and ":pNome" the report's parameter or layout
//                  variable, always as bound values: blank is Null, a
//                  "dd/mm/yyyy" text a date, anything else text (numeric
//                  columns compare with it on both engines). Any other marker
//                  name raises.
// In TEXT:
//   $1 .. $9       the arguments (missing ones are empty); $$ is a "$"
//   {CAMPO}        a field of the queries run so far (dates dd/mm/yyyy,
//                  whole numbers without decimals); a name no query gave raises
//   {$2}           an argument, so that it can take a format
//   {:pNome}       the report's parameter or layout variable pNome (an
//                  unknown name raises)
//   {X|FORMATO}    X formatted; an empty value stays empty whatever the format:
//                    extenso       a date in words: "5 de março de 2024"
//                    inscr:Y       a federal registration of the kind held in
//                                  the field or argument Y (1 CPF, 2 CNPJ, 3 CEI)
//                    tipoinscr     the kind's name: "CPF", "CNPJ", "CEI"
//                    a date mask   for a date (a date field, or a text
//                                  "dd/mm/yyyy" or "yyyy-mm-dd"):
//                                  'dd/mm/yyyy', '"em" dd/mm/yyyy'
//                    a number mask for a number: "0000" gives 0007
//   {{             a "{"
// Only the script's own text is scanned: arguments and field values are
// copied as they are, braces and dollars included.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "host/output/table_columns.h"
#include "host/report/printlog.h"

namespace nrw {

struct TDefParam {
  std::string Name;
  std::string Default;
  std::string Kind = "text";          // "int", "float", "date", "flag", "text", "list"
  std::string Label;
  std::string Help;
  bool Required = false;
  std::string OrGlobal;               // "or-global": the application value that stands in for it
  // What a value may be, as the parameter form's editor allows it (checked by
  // host/report/paramcheck.h before a module runs):
  std::vector<std::string> Options;   // the only values accepted ("options"); empty = any of the kind
  bool HasMin = false, HasMax = false;
  int64_t Min = 0, Max = 0;           // integer range ("min", "max"); 32-bit at most
  // "interval": codes and ranges ("1;3-5"), as Nutilinclusao::FilterInterval
  // reads them; "text-interval": the same with texts ("A-C;NF"); "int-list":
  // integers separated by ";".
  std::string Format;
  bool AllowBlank = false;            // "blank": an int parameter may be left blank ("" default implies it)
  // A date that ends a period: "period-start" names the date parameter that
  // starts it; the end may not come before the start (by year when
  // "max-years" is given), and the period may span at most "max-months"
  // calendar months or "max-years" calendar years (0 = no bound), counted
  // inclusively. Checked with the values, when both dates are given.
  std::string PeriodStart;
  int MaxMonths = 0, MaxYears = 0;
  // "columns": of the caller's table whose handle the parameter holds, the
  // columns the report reads, with their kinds; empty for a parameter that
  // receives no table.
  std::vector<TColunaDeclarada> Columns;
};

struct TDefObject {
  std::string Kind = "label";         // "label", "memo", "richmemo", "shape", "image", "chart"
  std::string Name;
  std::string Caption;
  std::string Field;                  // main-query field shown by the label ("" = none)
  std::string Mask;                   // FormatFloat / FormatDateTime mask for Field
  int Left = 0, Top = 0, Width = 0, Height = 0;
  int Alignment = taLeftJustify;
  bool Visible = true;
  bool WordWrap = false;
  TPrintFont Font;
  uint32_t BackColor = 0xFFFFFFFF;
  std::string Shape;                  // shapes
  int PenWidth = 1;
  // charts: title lines, legend, grid and the series the chart starts with
  // (the first is the model of the series a module adds; a chart defined
  // without series starts with one line series)
  TChartData Chart;
  std::vector<bool> SeriesColorGiven;
};

struct TDefSection {
  int Number = 0;
  std::string Name;
  int Height = 0;
  bool Heading = false;  // "heading": true, a section that opens the lines below it
  std::vector<TDefObject> Objects;
};

struct TReportDefinition {
  std::string Module;                 // file stem
  std::string Title;
  TPageSetup Page;
  std::vector<TDefParam> Params;
  std::vector<std::pair<std::string, std::string>> Variables;  // name, initial value
  std::string Query;
  std::map<std::string, std::string> Scripts;                  // name -> body
  std::map<int, TDefSection> Sections;
  // "writes": true marks the one report that repairs stored data (the
  // declaration's garbled texts): its print opens the database for writing.
  bool Writes = false;
  // "export": the columns of the rows a report without a main query writes
  // with --export (name, kind), in order; the module adds one row per printed
  // line (TnrwReport::ExportarLinha). Empty: no such rows.
  std::vector<std::pair<std::string, std::string>> ExportColumns;

  // Raises Exception naming the file on a missing file or invalid content.
  static TReportDefinition LoadFromFile(const std::string& path);
  static TReportDefinition LoadFromText(const std::string& json, const std::string& origin);
};

}  // namespace nrw
