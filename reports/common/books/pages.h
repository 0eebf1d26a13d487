// Page routines shared by the legal books (journal, general ledger): the
// diagonal of "**" that closes the last page of a company, the page left
// without lines, captions indented within their label, and text broken to a
// column.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "host/report/report.h"

namespace nrw::livros {

// Blanks of one step of the diagonal. The diagonal's text must fit its label
// in the text output too (6 units a character): 60 steps of 2 stay inside
// a page-wide label.
constexpr int kPassoDiagonal = 2;

// Fills the rest of the page with a diagonal of "**": up to 60 steps, each
// setting variable `var` to i*kPassoDiagonal blanks + "**" (fewer blanks
// when the line would not fit the label that shows `var` in section `secA`)
// and printing section `secA` then `secB`. Stops as soon as the closing block
// (pairs of section, count that must stay free for the closing lines; empty
// for none) or the next section no longer fits. The variable ends holding the
// last step's text ('' when none).
void PreencherRestoFolha(TnrwReport* report, int secA, int secB, const std::string& var,
                         const std::vector<int>& blocoFechamento);

// Cancels the blank rest of the folio a book's last lines printed on: the
// diagonal of PreencherRestoFolha (no closing block) on the current page,
// only while that page is open and holds a section other than its page
// header (section 1 and the sections of `cabecalho`, printed with it). A row
// that printed nothing, or a page already ended, is left alone: no page is
// opened to be cancelled.
void InvalidarFinalFolha(TnrwReport* report, int secA, int secB, const std::string& var,
                         const std::vector<int>& cabecalho);

// A page left without lines (a period without movement, or the blank back of
// a folio printed front and back): section `secao` printed line by line, at
// most `linhas` times, each while the sections of `reserva` (pairs of
// section, count) still fit. Line 25 shows `legenda` after `recuo` blanks (in
// bold, size 10, when `destaque`), the others the diagonal of "**";
// `escrever` sets the variable the label `etiqueta` shows. The label's font
// is back to regular, size 8, after each line. The journal fills 54 lines,
// the general ledger 55.
void ImprimirFolhaSemLinhas(TnrwReport* report, int secao, TnpqLabel* etiqueta,
                            const std::function<void(const std::string&)>& escrever, int linhas,
                            const std::vector<int>& reserva, const std::string& legenda, std::size_t recuo,
                            bool destaque);

// Whether (section, count) pairs fit a page that holds only its header. A
// block kept at the foot of every page (the recognition term on every page)
// is tested before each section only when it does: one taller than a page
// would end every page it is tried on, the pages its own lines open too; it
// is left to the end, where it flows over pages.
bool ParesCabemEmFolhaVazia(TnrwReport* report, const std::vector<int>& pares);

// Holds a flag of the page events set while a block prints (the sections
// under the page header, the recognition term), cleared however it ends.
class TMarcaDurante {
public:
  explicit TMarcaDurante(bool& marca) : FMarca(marca) { FMarca = true; }
  ~TMarcaDurante() { FMarca = false; }
  TMarcaDurante(const TMarcaDurante&) = delete;
  TMarcaDurante& operator=(const TMarcaDurante&) = delete;

private:
  bool& FMarca;
};

// `texto` after `brancos` blanks, with as many of the blanks dropped as the
// line needs to fit `etiqueta` both in its font and in the text output (at
// most Width / 6 characters); the text itself is never cut. Without a label
// the line is returned as asked.
std::string RecuoNaLargura(TnpqLabel* etiqueta, std::size_t brancos, const std::string& texto);

// Breaks a column's lines so that each fits its label both on the printed
// page (measured in the label's font) and in the text output (at most Width / 6
// characters), between words; a word too long for a line is cut by
// characters. Line breaks of the text stay.
void QuebrarNaLargura(std::vector<std::string>& linhas, TnpqLabel* etiqueta);

// The lines of a text into `linhas` (cleared first): split at "\n", every
// "\r" dropped. A text that ends in a line break gives a last empty line
// only when `ultimaVazia` is set (the ledger keeps it, the journal does not).
void DividirLinhas(const std::string& texto, std::vector<std::string>& linhas, bool ultimaVazia);

}  // namespace nrw::livros
