/*
 * Gives reports their common steps: rewriting classifications and titles, colouring and resizing
 * sections, keeping blocks on one page, reading company data, and judging or formatting amounts.
 * The functions of the namespace hold no state between calls; the stripe colour and the
 * last-movement cache belong to the caller and come in by reference. A text of groups goes through
 * GruposClassif before it becomes a filter condition or a table of accounts. The list made by
 * OmitirContasClienteFornec is sorted the way ContaNaLista searches it. TnApelidoEstab does keep
 * state: Refresh has to load a company before PegarApelidoEstab can find its branches.
 */
#include "host/report/nrwutilapp.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "host/books/assinaturas.h"
#include "host/books/opcoes.h"
#include "host/core/exception.h"
#include "host/core/filter.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/ledger/nctbsfuncoes.h"
#include "host/ledger/zhsfuncoes.h"

namespace nrw {
namespace Nrwutilapp {

std::string PegarGrupoClassif(const std::string& classif) {
  std::size_t dot = classif.find('.');
  return dot == std::string::npos ? classif : classif.substr(0, dot);
}

// Finds the dot that ends level `nivel` and cuts before it. For "1.01.002" and 2, the first search
// stops at 1, the second starts at 2 and stops at 4, giving "1.01". When the dots run out first,
// the text has no deeper level to cut and returns whole.
std::string ClassifAteNivel(const std::string& classif, int nivel) {
  if (nivel < 1) return "";
  std::size_t pos = 0;
  for (int i = 0; i < nivel; ++i) {
    pos = classif.find('.', pos);
    if (pos == std::string::npos) return classif;
    // Steps past the dot just found, or the next search would find the same one again. The last
    // round leaves pos on the dot, so that the cut excludes it.
    if (i + 1 < nivel) ++pos;
  }
  return classif.substr(0, pos);
}

std::string PorEspacosEntreLetras(const std::string& text) {
  std::string out;
  // Counts and copies by character, not by byte, so an accented letter of two UTF-8 bytes is not
  // split by a blank.
  int n = Utf8Length(text);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) out += ' ';
    out += Copy(text, i, 1);
  }
  return out;
}

std::string TiraEspacosEntreLetras(const std::string& text) {
  const std::string t = Trim(text);
  const int n = Utf8Length(t);
  // Made by PorEspacosEntreLetras: every second character is a blank.
  bool alternado = n % 2 == 1;
  // Tests the even positions, counted from 1. "D O   B" has 7 characters with blanks at 2, 4 and
  // 6, so the odd ones give "DO B". In "A B  C D" the double blank shifts the letters, position 6
  // is a "C", and the second method below applies.
  for (int i = 2; alternado && i <= n; i += 2) alternado = Copy(t, i, 1) == " ";
  std::string out;
  if (alternado) {
    for (int i = 1; i <= n; i += 2) out += Copy(t, i, 1);
    return out;
  }
  // Otherwise: one blank separates letters, two or more separate words.
  std::size_t i = 0;
  // Working on bytes is enough here: a blank byte never occurs inside a multi-byte UTF-8
  // character.
  while (i < t.size()) {
    if (t[i] != ' ') {
      out += t[i++];
      continue;
    }
    std::size_t j = i;
    while (j < t.size() && t[j] == ' ') ++j;
    if (j - i >= 2) out += ' ';
    i = j;
  }
  return out;
}

// Colours the section before it prints and leaves in `cor` the colour for the next call. The
// caller must keep the same variable between calls: starting a page gives grey and leaves white,
// the next call gives white and leaves grey. With `alternar` false, the following section repeats
// this one's colour, as when several sections form one line.
void ZebrarSection(TnrwReport* report, int section, TColor& cor, bool alternar) {
  if (!report) return;
  TnpqSection* sec = report->GetSections(section);
  if (!sec) return;
  // Does the section open a new page, or is it the first striped one here?
  bool primeira = report->Log().Pages.empty() || report->CSLIsPageEnd() || !report->NativeCanPrintSection(section);
  if (!primeira) {
    primeira = true;
    // Looks for a striped section already printed on the current page. 0xFFFFFFFF does not count
    // as a stripe, but the white stripe 0xFFFFFF does, so a white line does not restart the
    // sequence. Section 1 is passed over whatever its colour.
    for (const TPrintSection& s : report->Log().Pages.back().Sections)
      if (s.Number != 1 && s.BackColor != 0xFFFFFFFF) {
        primeira = false;
        break;
      }
  }
  if (primeira) cor = clZebra;
  sec->BackColor = cor;
  if (alternar) cor = cor == clZebra ? clBranco : clZebra;
}

int AlturaSecao(TnrwReport* report, int section) {
  if (!report || section < 1) return 0;
  TnpqSection* s = report->GetSections(section);
  return s && s->Visible ? std::max(0, s->Height) : 0;
}

// Compares the block with the room left and with the room of a page holding only its header. If an
// empty page has 800 units and 120 are left, a block of 200 ends the page. With all 800 still
// left, a block of 900 does not: a new page would offer no more room and this one would go out
// blank.
bool ManterBlocoNaPagina(TnrwReport* report, int altura, int secFechamento) {
  if (!report || report->CSLIsPageEnd() || report->PageCount() == 0) return false;
  const TPageSetup& pg = report->Definition().Page;
  // Room of a page that holds only its header.
  const int vazia = pg.Height - pg.MarginTop - pg.MarginBottom - AlturaSecao(report, 50) - report->PageHeaderHeight();
  const int resta = report->RemainingHeight();
  if (altura <= resta || resta >= vazia) return false;
  // The closing section must print before the page is marked as ended, so that it falls on the
  // page it closes. Printing it may itself end the page, hence the second test before setting the
  // flag.
  if (secFechamento > 0) report->RepPrintSection(secFechamento);
  if (!report->CSLIsPageEnd()) report->SetCSLIsPageEnd(true);
  return true;
}

void AjustarSectionsHeigth(TnrwReport* report, const std::vector<int>& sections, int height, bool grafico) {
  if (!report) return;
  const int h = std::max(1, height);
  for (int n : sections) {
    TnpqSection* sec = report->GetSections(n);
    if (!sec) continue;
    sec->Height = h;
    if (!grafico) continue;
    auto def = report->Definition().Sections.find(n);
    if (def == report->Definition().Sections.end()) continue;
    // The definition supplies the object names, while the sizes are changed on the report's own
    // objects. The section number is checked again because the lookup by name covers the whole
    // report.
    for (const TDefObject& d : def->second.Objects) {
      if (d.Name.empty()) continue;
      if (TnpqShape* s = report->ShapeByName(d.Name); s && s->Section == n && s->Shape == "vline") {
        s->Top = 0;
        s->Height = h;
      } else if (TnpqLabel* l = report->LabelByName(d.Name); l && l->Section == n && l->Top + l->Height > h) {
        // Cuts the label at the band's lower edge: in a band of 20, a label at 5 with height 18
        // becomes 15 high. The height never falls below 1, even when the label starts at or below
        // the edge.
        l->Height = std::max(1, h - std::max(0, l->Top));
      }
    }
  }
}

std::string BuscarEnderecoEmpresa(TnrwReport*, int codigoEmpresa, int codigoEstab) {
  if (!nDMConexao::HasConnection()) return "";
  // The left joins keep the branch's row when its town or street type is not registered; those
  // parts then come out empty and are skipped when the line is joined.
  auto ds = Nutildb::Query(
      "select E.ENDERECOESTAB, E.NUMENDERESTAB, E.COMPLENDERESTAB, E.BAIRROENDERESTAB, E.CEPENDERESTAB, "
      "E.SIGLAESTADO, M.NOMEMUNIC, T.DESCRTIPOLOGRAD "
      "from ESTAB E left join MUNICIPIO M on M.SIGLAESTADO = E.SIGLAESTADO and M.CODIGOMUNIC = E.CODIGOMUNIC "
      "left join TIPOLOGRADOURO T on T.CODIGOTIPOLOGRAD = E.CODIGOTIPOLOGRAD "
      "where E.CODIGOEMPRESA = :pCodigoEmpresa and E.CODIGOESTAB = :pCodigoEstab",
      VarArrayOf({codigoEmpresa, codigoEstab > 0 ? codigoEstab : 1}));
  if (ds->IsEmpty()) return "";
  auto campo = [&](const char* nome) { return Trim(ds->FieldByName(nome)->AsString()); };
  std::string logr = campo("DESCRTIPOLOGRAD"), rua = campo("ENDERECOESTAB"), num = campo("NUMENDERESTAB");
  std::vector<std::string> partes;
  std::string linha = Trim((logr.empty() ? "" : logr + " ") + rua);
  if (!num.empty()) linha += (linha.empty() ? "" : ", ") + num;
  partes.push_back(linha);
  partes.push_back(campo("COMPLENDERESTAB"));
  partes.push_back(campo("BAIRROENDERESTAB"));
  partes.push_back(campo("NOMEMUNIC"));
  partes.push_back(campo("SIGLAESTADO"));
  // Keeps only the digits, so a postal code stored with or without its hyphen prints alike. Eight
  // digits are split as 5 and 3; any other count prints unsplit.
  std::string cep;
  for (char c : campo("CEPENDERESTAB"))
    if (std::isdigit(static_cast<unsigned char>(c))) cep += c;
  if (!cep.empty()) partes.push_back("CEP: " + (cep.size() == 8 ? cep.substr(0, 5) + "-" + cep.substr(5) : cep));
  std::string out;
  for (const std::string& p : partes) {
    if (p.empty()) continue;
    if (!out.empty()) out += " - ";
    out += p;
  }
  return out;
}

// The ranges include both of their ends. Links to persons are tested with "exists" rather than a
// join, so an account linked to several persons does not repeat in the list.
std::vector<std::string> OmitirContasClienteFornec(int codigoEmpresa) {
  std::vector<std::string> out;
  if (!nDMConexao::HasConnection()) return out;
  auto ds = Nutildb::Query(
      "select P.CLASSIFCONTA from PLANOESPEC P "
      "join CFGPLANOESPEC C on C.CODIGOEMPRESA = P.CODIGOEMPRESA "
      "join GRUPESSOA G on G.CODIGOGRUPESSOA = C.CODIGOGRUPESSOA "
      "where P.CODIGOEMPRESA = :pCodigoEmpresa and P.TIPOCONTA = 2 "
      "and ((P.CONTACTB between G.INTCONTACLIINI and G.INTCONTACLIFIM) "
      "or (P.CONTACTB between G.INTCONTAFORINI and G.INTCONTAFORFIM) "
      "or exists (select 1 from GRUPESSOACONTACTB X where X.CODIGOGRUPESSOA = G.CODIGOGRUPESSOA "
      "and (X.CONTACTBCLI = P.CONTACTB or X.CONTACTBFOR = P.CONTACTB)))",
      Variant(codigoEmpresa));
  TField* f = ds->FieldByName("CLASSIFCONTA");
  for (ds->First(); !ds->Eof(); ds->Next()) out.push_back(Trim(f->AsString()));
  // Sorted here with CompareText, not by the database, whose collation may order differently: the
  // binary search of ContaNaLista needs exactly this order.
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  return out;
}

// Binary search, so the list must be in CompareText order; on a list sorted otherwise an account
// that is present can be missed.
bool ContaNaLista(const std::vector<std::string>& lista, const std::string& classif) {
  const std::string c = Trim(classif);
  auto it = std::lower_bound(lista.begin(), lista.end(), c,
                             [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  return it != lista.end() && SameText(*it, c);
}

// Copies the rows to keep, empties the table and loads them back, rather than deleting row by row.
// A row with a null TIPOCONTA is kept, since only the value 2 marks an analytic account.
void ImprimirSinteticas(TnClientDataSet* dataset) {
  if (!dataset || !dataset->Active()) return;
  TField* tipo = dataset->FieldByName("TIPOCONTA");
  const bool filtrado = dataset->Filtered();
  // Puts the filtered flag back and goes to the first row on every way out, the early return and
  // exceptions included.
  struct TRestaura {
    TnClientDataSet* D;
    bool Filtrado;
    ~TRestaura() {
      D->SetFiltered(Filtrado);
      D->First();
    }
  } restaura{dataset, filtrado};
  // The filter goes off before the copy is made; otherwise synthetic rows it hides would not be
  // copied and would be lost when the table is emptied.
  dataset->SetFiltered(false);
  std::vector<std::vector<Variant>> sinteticas;
  bool temAnalitica = false;
  const int nf = dataset->FieldCount();
  for (dataset->First(); !dataset->Eof(); dataset->Next()) {
    if (!tipo->IsNull() && tipo->AsInteger() == 2) {
      temAnalitica = true;
      continue;
    }
    std::vector<Variant> linha(static_cast<std::size_t>(nf));
    for (int i = 0; i < nf; ++i) linha[static_cast<std::size_t>(i)] = dataset->CurrentValue(i);
    sinteticas.push_back(std::move(linha));
  }
  // With no analytic row there is nothing to remove, and the table is left unloaded and unrebuilt.
  if (!temAnalitica) return;
  dataset->EmptyDataSet();
  dataset->BeginBulkLoad();
  for (auto& linha : sinteticas) dataset->BulkAppend(std::move(linha));
  dataset->EndBulkLoad();
}

std::string TipoGrafico(const std::string& b) {
  // Past the end of the bytes this gives 0x100, a value no byte can have, so a short text fails
  // the comparisons instead of being read beyond its end.
  auto byte = [&](std::size_t i) { return i < b.size() ? static_cast<unsigned char>(b[i]) : 0x100u; };
  if (b.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) == 0) return "png";
  if (byte(0) == 0xFF && byte(1) == 0xD8 && byte(2) == 0xFF) return "jpeg";
  if (b.compare(0, 6, "GIF87a") == 0 || b.compare(0, 6, "GIF89a") == 0) return "gif";
  // The length is given explicitly because these signatures contain a zero byte, at which a plain
  // C string would stop.
  if (b.compare(0, 4, std::string("II*\0", 4)) == 0 || b.compare(0, 4, std::string("MM\0*", 4)) == 0) return "tiff";
  if (byte(0) == 0xD7 && byte(1) == 0xCD && byte(2) == 0xC6 && byte(3) == 0x9A) return "wmf";
  if (byte(0) == 0x01 && byte(1) == 0 && byte(2) == 0 && byte(3) == 0 && b.compare(40, 4, " EMF") == 0) return "emf";
  if (byte(0) == 0 && byte(1) == 0 && byte(2) == 1 && byte(3) == 0 && b.size() >= 22) return "ico";
  if (b.size() >= 26 && b.compare(0, 2, "BM") == 0) return "bmp";
  return "";
}

std::string CarregarLogoEmpresa(TnrwReport* report, const Variant& blob) {
  (void)report;
  if (blob.IsNull()) return "";
  return blob.BlobBytes();
}

std::string CarregarLogoEmpresa(TnrwReport* report, TField* blobField) {
  if (!blobField) return "";
  return CarregarLogoEmpresa(report, blobField->Value());
}

// Fills the parameter record and hands the printing to TnControleAssinaturas. The date is
// converted before the controller exists, so a malformed one raises with nothing printed.
// ImprimirCargo is a member of the controller, not of the record, and has to be set before
// ImprimirAssinaturas; Msg is read after it.
std::string ImprimeAssinaturas(TnrwReport* report, int secEspaco, int secAssinaturas, int opcaoSocio,
                               int codigoEmpresa, bool imprimirContador, const std::string& dataAssinatura,
                               bool imprimirRegistro, const std::string& codigoContador, bool imprimirCargo,
                               bool umaPorLinha) {
  Nassinaturaconfiguracao_u::TRecParams rec;
  rec.Report = report;
  rec.SecaoEspaco = secEspaco;
  rec.SecaoAssinaturas = secAssinaturas;
  rec.SecaoFechamento = -1;
  rec.OpcaoSocio = opcaoSocio;
  rec.ImprimirContador = imprimirContador;
  const std::string data = Trim(dataAssinatura);
  rec.DataAssinatura = data.empty() ? 0 : DateOf(StrToDate(data));
  rec.ImprimirRegistro = imprimirRegistro;
  rec.CodigoContador = codigoContador;
  rec.UmaPorLinha = umaPorLinha;
  rec.TipoAssinaturaContador = 1;
  rec.TipoAssinaturaSocio = 1;
  TnControleAssinaturas controle(rec);
  controle.ImprimirCargo = imprimirCargo;
  controle.ImprimirAssinaturas(codigoEmpresa);
  return controle.Msg();
}

// ---- classification groups, zero balances, amounts, last movement ----

bool NosGruposClassif(const std::vector<std::string>& grupos, const std::string& classif) {
  if (grupos.empty()) return true;
  // The dot is added to the group before the prefix test; without it "1.1" would also take "1.10".
  for (const std::string& g : grupos)
    if (classif == g || classif.rfind(g + ".", 0) == 0) return true;
  return false;
}

// Splits at the separators and checks each piece as it closes. "1.1.; 3,3" gives the pieces
// "1.1.", " 3" and "3", and so the groups "1.1" and "3", in the order first written.
std::vector<std::string> GruposClassif(const std::string& texto) {
  std::vector<std::string> grupos;
  std::string atual;
  auto fechar = [&] {
    std::string g = Trim(atual);
    atual.clear();
    while (!g.empty() && g.back() == '.') g.pop_back();
    // A piece that is blank or only dots is skipped, not refused, so "1;;3" and a separator at the
    // end are accepted.
    if (g.empty()) return;
    bool valido = std::isdigit(static_cast<unsigned char>(g.front())) != 0;
    // Trailing dots are gone by now, so a dot still here has a character after it and reading g[i
    // + 1] stays within the text.
    for (std::size_t i = 0; valido && i < g.size(); ++i)
      valido = std::isdigit(static_cast<unsigned char>(g[i])) || (g[i] == '.' && g[i + 1] != '.');
    if (!valido) throw EConvertError("Grupo de classificação inválido: '" + TextoParaMensagem(g) + "' em '" +
                                     TextoParaMensagem(texto) + "'.");
    if (std::find(grupos.begin(), grupos.end(), g) == grupos.end()) grupos.push_back(g);
  };
  for (char c : texto) {
    if (c == ';' || c == ',') fechar();
    else atual += c;
  }
  // The last piece has no separator after it and must be closed here.
  fechar();
  return grupos;
}

// For tipo 2 and "3" the result is "not ((CLASSIFCONTA = '3') or (CLASSIFCONTA like '3.%'))". The
// outer parentheses make "not" cover the whole list and let the caller join the condition to
// others with "and". The tipo is checked first, so a wrong one raises even with a blank text.
std::string IncluiExcluiGruposClassif(int tipo, const std::string& texto, const std::string& coluna) {
  if (tipo != 1 && tipo != 2) throw EConvertError("Tipo de filtro de grupos inválido: " + std::to_string(tipo) + ".");
  const std::vector<std::string> grupos = GruposClassif(texto);
  if (grupos.empty()) return "";
  // Groups hold only digits and dots: nothing to escape, no wildcard inside.
  std::string cond;
  for (const std::string& g : grupos)
    cond += (cond.empty() ? "" : " or ") + std::string("(") + coluna + " = '" + g + "') or (" + coluna + " like '" + g + ".%')";
  return tipo == 1 ? "(" + cond + ")" : "not (" + cond + ")";
}

void OmitirGruposClassif(std::unique_ptr<TnClientDataSet>& tabela, int codigoEmpresa, const std::string& texto) {
  // The text is parsed before the table is touched: a malformed one raises and leaves the caller's
  // table as it was.
  const std::vector<std::string> grupos = GruposClassif(texto);
  if (!tabela) tabela = std::make_unique<TnClientDataSet>();
  tabela->Close();
  tabela->FieldDefs().Clear();
  tabela->FieldDefs().Add("CONTACTB", ftInteger);
  tabela->FieldDefs().Add("CLASSIFCONTA", ftString, 30);
  tabela->CreateDataSet();
  tabela->SetLogChanges(false);
  if (!grupos.empty()) {
    // The chart is small: read it once and test each classification here.
    auto plano = Nutildb::Query("select CONTACTB, CLASSIFCONTA from PLANOESPEC where CODIGOEMPRESA = :pCodigoEmpresa",
                                Variant(codigoEmpresa));
    tabela->BeginBulkLoad();
    for (plano->First(); !plano->Eof(); plano->Next()) {
      const std::string classif = Trim(plano->Fields(1)->AsString());
      for (const std::string& g : grupos)
        if (Nctbsfuncoes_u::ClassifSubordinada(classif, g)) {
          tabela->BulkAppend({Variant(static_cast<long long>(plano->Fields(0)->AsLargeInt())), Variant(classif)});
          // One match is enough; with overlapping groups such as "1;1.1" the account would
          // otherwise be added twice.
          break;
        }
    }
    tabela->EndBulkLoad();
  }
  tabela->SetIndexFieldNames("CONTACTB");
  tabela->First();
}

std::unique_ptr<TnClientDataSet> OmitirGruposClassif(int codigoEmpresa, const std::string& texto) {
  std::unique_ptr<TnClientDataSet> tabela;
  OmitirGruposClassif(tabela, codigoEmpresa, texto);
  return tabela;
}

namespace {

// Zero to the cent: 0.004 becomes 0.4 and rounds to 0, while 0.006 becomes 0.6 and rounds to 1.
// This also absorbs the tiny remainders that sums of doubles leave.
bool Zero(double v) { return std::llround(v * 100.0) == 0; }

}  // namespace

bool AvaliarContaSaldoZero(int tipoConta, const std::string& classifConta, const Variant& valores, const Variant& nomes,
                           TnClientDataSet* copia, const std::string& condicao) {
  if (valores.IsArray()) {
    for (std::size_t i = 0; i < valores.ArrayCount(); ++i)
      if (!valores[i].IsNull() && !Zero(valores[i].AsFloat())) return true;
  } else if (!valores.IsNull() && !Zero(valores.AsFloat())) {
    return true;
  }
  if (tipoConta == 2 || !copia || !copia->Active()) return false;
  const std::string raiz = Trim(classifConta);
  std::vector<int> colunas;
  // Names become column indexes once, before the pass, so that rows are read without a search by
  // name.
  auto coluna = [&](const Variant& n) { colunas.push_back(copia->FieldByName(Trim(n.AsString()))->Index()); };
  if (nomes.IsArray()) {
    for (std::size_t i = 0; i < nomes.ArrayCount(); ++i) coluna(nomes[i]);
  } else if (!nomes.IsNull()) {
    coluna(nomes);
  }
  if (colunas.empty()) return false;
  const int colClassif = copia->FieldByName("CLASSIFCONTA")->Index();
  std::vector<TFilterExpression::FieldInfo> campos;
  for (int f = 0; f < copia->FieldCount(); ++f) campos.push_back({copia->Fields(f)->FieldName(), copia->Fields(f)->DataType()});
  // Built before the save point is set, so an invalid condition raises while the cursor is still
  // untouched.
  const TFilterExpression filtro(Trim(condicao), campos);
  // One pass over the copy, its own filter and range included; the cursor
  // comes back to where it was.
  std::vector<Variant> linha(std::size_t(copia->FieldCount()));
  bool achou = false;
  copia->SetSavePoint();
  for (copia->First(); !copia->Eof() && !achou; copia->Next()) {
    const std::string classif = Trim(copia->CurrentValue(colClassif).AsString());
    // A classification no longer than the root cannot lie under it; this cheap test also excludes
    // the row's own account.
    if (classif.size() <= raiz.size() || !Nctbsfuncoes_u::ClassifSubordinada(classif, raiz)) continue;
    bool temValor = false;
    for (int c : colunas) {
      const Variant& v = copia->CurrentValue(c);
      if (!v.IsNull() && !Zero(v.AsFloat())) temValor = true;
    }
    if (!temValor) continue;
    // The condition is tested last because it needs the whole row copied; rows without an amount
    // never reach it.
    if (!filtro.IsBlank()) {
      for (int f = 0; f < copia->FieldCount(); ++f) linha[std::size_t(f)] = copia->CurrentValue(f);
      if (!filtro.Matches(linha.data())) continue;
    }
    achou = true;
  }
  copia->RestoreSavePoint();
  return achou;
}

std::string FormatValorCtb(double valor) {
  const double v = Nutil::RoundValor(valor, 2);
  // A small negative such as -0.004 rounds to minus zero, which equals 0 but could print with a
  // sign; the plain 0.0 replaces it.
  return FormatFloat("#,##0.00", v == 0 ? 0.0 : v);
}

// The sign is taken after rounding, so -0.004 gets no parentheses. For "R3;p3" and -1234.5, R3
// receives "(1.234,50" and p3 receives ")".
void FormatarValoresComParenteses(TnrwReport* report, const std::string& pares, double valor) {
  if (!report) return;
  const std::size_t sep = pares.find(';');
  const std::string nomeValor = Trim(pares.substr(0, sep));
  const std::string nomeParentese = sep == std::string::npos ? "" : Trim(pares.substr(sep + 1));
  const double v = Nutil::RoundValor(valor, 2);
  const bool negativo = v < 0;
  const std::string texto = (negativo ? "(" : "") + FormatFloat("##,###,##0.00", negativo ? -v : (v == 0 ? 0.0 : v));
  if (!nomeValor.empty()) report->GetParams()->SetValues(nomeValor, texto);
  // Written for positive amounts too, or the ")" of an earlier negative line would stay in the
  // variable.
  if (!nomeParentese.empty()) report->GetParams()->SetValues(nomeParentese, negativo ? ")" : "");
}

int QtdNiveis(const std::string& classif) { return Zhsfuncoes_u::QtdNiveis(classif); }

// Gathers each word in `palavra` and writes it when a blank or line end closes it, with a blank
// before it only if its line already has a word. "  a   b \n\n c" becomes "a b\n\nc". A carriage
// return counts as a blank, so Windows line ends come out as "\n" alone.
std::string PorEspacosEntrePalavras(const std::string& texto) {
  std::string out, palavra;
  bool linhaComPalavra = false;
  auto fecharPalavra = [&] {
    if (palavra.empty()) return;
    if (linhaComPalavra) out += ' ';
    out += palavra;
    palavra.clear();
    linhaComPalavra = true;
  };
  for (char c : texto) {
    if (c == ' ' || c == '\t' || c == '\r') {
      fecharPalavra();
    } else if (c == '\n') {
      fecharPalavra();
      out += '\n';
      linhaComPalavra = false;
    } else {
      palavra += c;
    }
  }
  fecharPalavra();
  return out;
}

std::string ImprimeDataUltimoMov(int codigoEmpresa, int64_t contaCtb, const std::string& /*dataInicial*/,
                                 const std::string& dataFinal, const std::vector<int>& tiposSaldo,
                                 std::unique_ptr<TnClientDataSet>& cache, int /*codigoMoeda*/) {
  const std::string fimTexto = Trim(dataFinal);
  const bool temFim = !fimTexto.empty();
  const TDateTime fim = temFim ? DateOf(StrToDate(fimTexto)) : 0;
  // Only the fiscal kind asked for: the IFRS adjustments are no movement of it.
  const bool soFiscal = !tiposSaldo.empty() && std::all_of(tiposSaldo.begin(), tiposSaldo.end(), [](int t) {
    return t == tsFiscal;
  });
  // Identifies one reading of the ledger: company 7, no final date and all kinds give "7;;0".
  // Anything that changes the statement's result has to be part of this key, or answers of one
  // request would serve another.
  const std::string chave = std::to_string(codigoEmpresa) + ";" + (temFim ? DateToStr(fim) : "") + ";" + (soFiscal ? "1" : "0");
  if (!cache) {
    cache = std::make_unique<TnClientDataSet>();
    cache->FieldDefs().Add("CHAVE", ftString, 40);
    cache->FieldDefs().Add("CONTACTB", ftLargeint);
    cache->FieldDefs().Add("DATAULTMOV", ftDate);
    cache->CreateDataSet();
    cache->SetLogChanges(false);
    // FindKey below searches by these two columns, in this order.
    cache->SetIndexFieldNames("CHAVE;CONTACTB");
  }
  // Account 0 marks a company, date and kinds already read.
  const Variant marca(static_cast<long long>(0));
  if (!cache->FindKey({Variant(chave), marca})) {
    std::string cond = " and L.CODIGOEMPRESA = :pCodigoEmpresa";
    if (temFim) cond += " and L.DATALCTOCTB <= :pDataFinal";
    // The coalesce keeps entries without an origin: in SQL a null compared with 'AI' is neither
    // equal nor different, and the row would drop out.
    if (soFiscal) cond += " and upper(coalesce(L.CODIGOORIGLCTOCTB, '')) <> 'AI'";
    // An entry moves both a debit and a credit account, so each side is grouped by itself and the
    // outer query takes the later of the two dates. The same conditions must apply to both halves.
    const std::string sql =
        "select CONTA, max(DIA) as DIA from (select L.CONTACTBDEB as CONTA, max(L.DATALCTOCTB) as DIA from LCTOCTB L "
        "where L.CONTACTBDEB is not null" + cond + " group by L.CONTACTBDEB union all select L.CONTACTBCRED, "
        "max(L.DATALCTOCTB) from LCTOCTB L where L.CONTACTBCRED is not null" + cond +
        " group by L.CONTACTBCRED) U group by CONTA";
    VariantArray valores{Variant(codigoEmpresa)};
    if (temFim) valores.push_back(Variant::Date(fim));
    auto ds = Nutildb::Query(sql, Variant(std::move(valores)));
    cache->BeginBulkLoad();
    // The mark is stored even when the query brings no rows, so a company without entries is not
    // read again for each account. It comes after the query: if that raises, nothing is marked and
    // the next call tries again.
    cache->BulkAppend({Variant(chave), marca, Variant()});
    for (ds->First(); !ds->Eof(); ds->Next())
      if (!ds->Fields(1)->IsNull())
        cache->BulkAppend({Variant(chave), Variant(static_cast<long long>(ds->Fields(0)->AsLargeInt())),
                           Variant::Date(DateOf(ds->Fields(1)->AsDateTime()))});
    cache->EndBulkLoad();
  }
  if (!cache->FindKey({Variant(chave), Variant(static_cast<long long>(contaCtb))})) return "";
  TField* dia = cache->FieldByName("DATAULTMOV");
  // Asking for account 0 finds the mark itself, whose date is null, and so gives "".
  return dia->IsNull() ? "" : DateToStr(dia->AsDateTime());
}

}  // namespace Nrwutilapp

// The old list is dropped before the query, so nicknames of the previous company cannot answer for
// the new one, even if the query raises.
void TnApelidoEstab::Refresh(int codigoEmpresa) {
  FCodigoEmpresa = codigoEmpresa;
  FApelidos.clear();
  auto ds = Nutildb::Query(
      "select CODIGOESTAB, APELIDOESTAB from ESTAB where CODIGOEMPRESA = :pCodigoEmpresa order by CODIGOESTAB",
      Variant(static_cast<long long>(codigoEmpresa)));
  TField* estab = ds->FieldByName("CODIGOESTAB");
  TField* apelido = ds->FieldByName("APELIDOESTAB");
  for (ds->First(); !ds->Eof(); ds->Next())
    FApelidos.emplace_back(estab->AsInteger(), apelido->IsNull() ? std::string() : apelido->AsString());
  // The lookup in PegarApelidoEstab is a binary search by branch code and depends on this order.
  std::sort(FApelidos.begin(), FApelidos.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::string TnApelidoEstab::PegarApelidoEstab(int codigoEstab) const {
  if (codigoEstab == 0) return "";
  auto it = std::lower_bound(FApelidos.begin(), FApelidos.end(), codigoEstab,
                             [](const auto& a, int c) { return a.first < c; });
  // lower_bound gives the first code not below the one sought, which may be another branch: with 1
  // and 3 loaded, asking for 2 lands on 3, hence the equality test.
  return it != FApelidos.end() && it->first == codigoEstab ? it->second : std::string();
}

}  // namespace nrw
