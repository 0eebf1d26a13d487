// The note text engine of the explanatory notes, the declaration under NBC
// TG 1002 and the notes by period: prints the texts of one dataset through
// the definition's object "Memo" and, after each text, the tables its
// report variables ask for (a sheet's balances, the partners' quotas, the
// partners active in the period, the entries of one origin).
//
// A text is rich text (RTF). A plain memo receives its plain text; a rich
// memo receives the document itself: in split mode cut into chunks, each a
// complete document of at most twelve paragraphs or about 4000 characters
// (a table between the editor's "\tblstart" and "\tblend" kept whole), one
// memo band per chunk; in whole mode the document in one band.
//
// Definition contract: object "Memo" in section 8 (the memo band); section
// 9 a spacer printed before each text and each table; section 13 a sheet
// row ("R1" description, "R2" amount, "pParenteses" the closing bracket of
// a negative amount); section 15 a partner row ("R1" name, "R2" quotas, "R3"
// value); section 19 the heading and rows of an entries table ("R1" to
// "R6"). Script functions: "ctbVSetEmpresa" (the company being printed),
// "ctbReplicacao" (the sheet reference "key;selector;sheet;variant"),
// "ctbSocios" and "ctbSociosAtivos" (answer "1" for a table), "ctbLan" (an
// entry origin). Before a row's tables the engine names the row to the
// scripts in the layout variables "ctbNotaTipo" (1 general note, 2 note of
// a period, 3 declaration), "ctbNotaEmpresa" and "ctbNotaChave" (the general
// note's code, or the date as yyyy-mm-dd, "/" and the sequence), which the
// scripts read from the note table requests (table NOTAEXPLICATABELA).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/core/dataset.h"
#include "host/report/report.h"
#include "host/sheet/planilha.h"

namespace nrw::demonstracoes {

// The longest rich text the graphic output takes (UTF-16 units) and the
// message above it.
constexpr std::size_t kLimiteNotaRica = 200000;
extern const char* const kMsgNotaExtensa;
// Length of a UTF-8 text in UTF-16 units (a byte that is no valid UTF-8
// counts one).
std::size_t TamanhoUtf16(const std::string& texto);

// The chunks of a rich text, each a complete document built from the
// text's header and one piece of its body group (the last group opened
// directly inside the outermost one). Never empty; one element is the
// input itself, unchanged.
std::vector<std::string> DividirRTF(const std::string& texto);

// The plain text of a rich text ("" for a blank text).
std::string RTFParaTexto(const std::string& texto);

enum class TModoNota { Partes, Inteiro };
enum TTipoNota { tnGeral = 1, tnPeriodo = 2, tnDeclaracao = 3 };

class TnImpressaoNotas {
public:
  // `planilha` is the run's sheet module (not owned); the report variables
  // are looked up once here.
  TnImpressaoNotas(TnrwReport* report, TModoNota modo, TnCtbDMPlanilha* planilha);
  ~TnImpressaoNotas();
  TnImpressaoNotas(const TnImpressaoNotas&) = delete;
  TnImpressaoNotas& operator=(const TnImpressaoNotas&) = delete;

  // Prints every row of `ds` (the text in its first field; the note's key in
  // the next ones: the code of a general note, or date and sequence) for
  // company `empresa`, each followed by its tables. Nothing for an empty
  // dataset (no variable runs).
  void ImprimirNotas(TnClientDataSet* ds, TTipoNota tipo, int empresa, const std::string& nomeEmpresa);

private:
  std::string Rodar(int handle, const std::vector<std::string>& args);
  void ImprimirTexto(const std::string& texto);
  void ImprimirPlanilha();
  void ImprimirSocios(bool ativos);
  void ImprimirLancamentos();
  void Aviso(const std::string& texto);
  void Var(const std::string& n, const std::string& v) { FReport->GetParams()->SetValues(n, v); }

  TnrwReport* FReport;
  TModoNota FModo;
  TnCtbDMPlanilha* FPlanilha;
  int ixctbVSetEmpresa, ixctbVReplicacao, ixctbVSocios, ixctbVSociosAtivos, ixctbLan;
  int FEmpresa = 0;
  std::string FNomeEmpresa;
  std::unique_ptr<TnClientDataSet> cdsSocio, cdsSocioAtivo, cdsLanc;
};

}  // namespace nrw::demonstracoes
