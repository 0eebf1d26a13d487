// Reading a report definition file (format: see definition.h).
//
// Known keys are checked for their type and range and every error names the
// file and the place in it ("sections[2].objects[0].align: ..."), so that a
// broken definition is reported when the report is opened, not as a wrong
// page later. Unknown keys are ignored (room for comments and for keys a
// later host understands).
//
// Details the format leaves open:
// - "landscape": true without an explicit "width"/"height" gives A4 landscape
//   (1123 x 794); explicit sizes are taken as given.
// - A parameter "default" may be text, a number (integers as written, other
//   numbers with a decimal comma) or true/false ("1"/"0").
// - A memo may give its text as "lines": [...] instead of "caption"; the
//   lines are joined with "\n".
// - A label or memo named "Step_1.X" without "field" shows field X.
// - Object names need not be unique; lookups by name find the first.
#include "host/report/definition.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "host/core/exception.h"
#include "host/core/rtl.h"

namespace nrw {
namespace {

using Json = nlohmann::ordered_json;

// Turns the JSON text of one definition into a TReportDefinition. Read parses the text and goes
// through the top-level keys, the other Read methods fill one part each, and Str, Bool, Int, Num
// and Color fetch single values, apply the default and check the type. The first error leaves
// through Fail, so a caller gets either a complete definition or an exception. The where argument
// carries the path of the enclosing element and serves the messages only.
class TDefReader {
public:
  explicit TDefReader(std::string origin) : FOrigin(std::move(origin)) {}

  // Callers rely on this not returning: the code after a check takes the value as valid, and
  // ScalarText ends in a call of it without a return. An empty where leaves the place out of the
  // message, which suits errors of the document as a whole.
  [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
    std::string msg = "Definição de relatório inválida em '" + FOrigin + "': ";
    if (!where.empty()) msg += where + ": ";
    throw Exception(msg + what);
  }

  // A key set to null counts as absent, so it takes the default like a key left out. The pointer
  // leads into the parsed tree and must not outlive it.
  const Json* Member(const Json& obj, const char* key) const {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return nullptr;
    return &*it;
  }

  static std::string At(const std::string& where, const char* key) {
    // An empty where stands for the root: "title" there stays "title", while "width" under "page"
    // becomes "page.width".
    return where.empty() ? std::string(key) : where + "." + key;
  }

  std::string Str(const Json& obj, const char* key, const std::string& where, const std::string& def = "") const {
    const Json* v = Member(obj, key);
    if (!v) return def;
    if (!v->is_string()) Fail(At(where, key), "esperado um texto");
    return v->get<std::string>();
  }

  bool Bool(const Json& obj, const char* key, const std::string& where, bool def) const {
    const Json* v = Member(obj, key);
    if (!v) return def;
    if (!v->is_boolean()) Fail(At(where, key), "esperado true ou false");
    return v->get<bool>();
  }

  int Int(const Json& obj, const char* key, const std::string& where, int def, int min = INT32_MIN) const {
    const Json* v = Member(obj, key);
    // The default is returned without the checks below, so min binds only values written in the
    // file. A caller that needs the key to be there has to test for it first, as ReadSections does
    // with "number".
    if (!v) return def;
    double d = 0;
    if (v->is_number_integer() || v->is_number_unsigned()) {
      d = double(v->get<int64_t>());
      // The conversion to int64_t can turn a huge unsigned value negative: 18446744073709551615
      // would come out as -1 and pass the range check. 1e300 replaces such a value so that the
      // check below refuses it.
      if (v->is_number_unsigned() && v->get<uint64_t>() > uint64_t(INT32_MAX)) d = 1e300;
    } else if (v->is_number_float()) {
      d = v->get<double>();
      // A number written with decimals is accepted when it is whole: 12.0 gives 12, 12.5 is
      // refused.
      if (d != std::floor(d)) Fail(At(where, key), "esperado um número inteiro");
    } else {
      Fail(At(where, key), "esperado um número inteiro");
    }
    // The range is tested while the value is still a double, which holds every 32-bit integer
    // exactly; converting an out-of-range double to int would be undefined.
    if (d < double(INT32_MIN) || d > double(INT32_MAX)) Fail(At(where, key), "número fora do intervalo");
    if (d < min) Fail(At(where, key), "o valor não pode ser menor que " + std::to_string(min));
    return int(d);
  }

  double Num(const Json& obj, const char* key, const std::string& where, double def) const {
    const Json* v = Member(obj, key);
    if (!v) return def;
    if (!v->is_number()) Fail(At(where, key), "esperado um número");
    return v->get<double>();
  }

  uint32_t Color(const Json& obj, const char* key, const std::string& where, uint32_t def) const {
    const Json* v = Member(obj, key);
    if (!v) return def;
    if (!v->is_string()) Fail(At(where, key), "esperada uma cor \"#RRGGBB\"");
    const std::string s = v->get<std::string>();
    bool ok = s.size() == 7 && s[0] == '#';
    uint32_t c = 0;
    for (std::size_t i = 1; ok && i < s.size(); ++i) {
      char ch = s[i];
      int d = ch >= '0' && ch <= '9'   ? ch - '0'
              : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
              : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                       : -1;
      if (d < 0) ok = false;
      // Each digit moves the value four bits up: "#1F5FBF" passes through 0x1, 0x1F and 0x1F5 and
      // ends as 0x1F5FBF. A bad digit clears ok, which ends the loop, and the partial value is
      // dropped by the Fail below.
      c = c * 16 + uint32_t(d < 0 ? 0 : d);
    }
    if (!ok) Fail(At(where, key), "cor inválida '" + s + "' (esperado \"#RRGGBB\")");
    return c;
  }

  // A scalar given as text: strings as they are, numbers and flags converted.
  std::string ScalarText(const Json& v, const std::string& where) const {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
    if (v.is_number_integer()) return IntToStr(v.get<int64_t>());
    if (v.is_number_unsigned()) return std::to_string(v.get<uint64_t>());
    if (v.is_number_float()) return FloatToStr(v.get<double>());
    Fail(where, "esperado um texto ou número");
  }

  void ReadPage(const Json& p, TPageSetup& page) const {
    const std::string w = "page";
    if (!p.is_object()) Fail(w, "esperado um objeto");
    page.Landscape = Bool(p, "landscape", w, false);
    // The swap must come before the sizes are read, because the swapped values are the defaults of
    // the two calls below. With "landscape" and only "width" given, the height is therefore still
    // the landscape one.
    if (page.Landscape) std::swap(page.Width, page.Height);
    page.Width = Int(p, "width", w, page.Width, 1);
    page.Height = Int(p, "height", w, page.Height, 1);
    if (const Json* m = Member(p, "margins")) {
      const std::string mw = "page.margins";
      if (!m->is_object()) Fail(mw, "esperado um objeto");
      page.MarginLeft = Int(*m, "left", mw, page.MarginLeft, 0);
      page.MarginTop = Int(*m, "top", mw, page.MarginTop, 0);
      page.MarginRight = Int(*m, "right", mw, page.MarginRight, 0);
      page.MarginBottom = Int(*m, "bottom", mw, page.MarginBottom, 0);
    }
    // Tested after sizes and margins are both settled, since either may come from the defaults.
    // Margins that use up the page exactly are refused too: 500 and 500 on a height of 1000 leave
    // nothing to print on.
    if (page.MarginTop + page.MarginBottom >= page.Height)
      Fail(w, "as margens superior e inferior não deixam área de impressão");
    if (page.MarginLeft + page.MarginRight >= page.Width)
      Fail(w, "as margens esquerda e direita não deixam área de impressão");
  }

  // The "columns" of a table parameter: "NOME:tipo" and its words.
  void ReadColumns(const Json& arr, const std::string& w, std::vector<TColunaDeclarada>& out) const {
    if (!arr.is_array() || arr.empty()) Fail(w, "esperada uma lista de colunas \"NOME:tipo\"");
    bool empresa = false;
    for (std::size_t k = 0; k < arr.size(); ++k) {
      const std::string wk = w + "[" + std::to_string(k) + "]";
      if (!arr[k].is_string()) Fail(wk, "esperado um texto \"NOME:tipo\"");
      const std::string c = arr[k].get<std::string>();
      // "VALOR:amount optional also TOTAL" gives the name VALOR, the type word amount, the
      // optional flag and TOTAL as a further name. Without a colon the whole text becomes the name
      // and the type word stays empty.
      const std::size_t dp = c.find(':');
      TColunaDeclarada col;
      col.Nome = Trim(c.substr(0, dp));
      std::istringstream resto(dp == std::string::npos ? std::string() : c.substr(dp + 1));
      std::string tipo, palavra;
      resto >> tipo;
      if (col.Nome.empty() || !TipoColunaPorNome(tipo, col.Tipo))
        Fail(wk, "coluna '" + c + "': esperado \"NOME:tipo\" com tipo text, amount, balance, date, account ou code");
      // Padrao means that no rule was given yet, so a second rule word on the same column is an
      // error rather than a silent replacement of the first.
      auto regraDeBranco = [&](TBrancoColuna regra) {
        if (col.Branco != TBrancoColuna::Padrao) Fail(wk, "coluna '" + c + "': mais de uma regra de linhas em branco");
        col.Branco = regra;
      };
      // The word after "blank-with", "blank-unless" or "also": a column's name.
      auto nome = [&](const std::string& depois) {
        // The next word is taken as the name whatever it is, so in "also optional" the word
        // optional is a column name and not a flag. Names given this way cannot contain spaces.
        std::string n;
        if (!(resto >> n)) Fail(wk, "coluna '" + c + "': falta o nome de uma coluna depois de '" + depois + "'");
        return n;
      };
      while (resto >> palavra) {
        if (palavra == "optional") col.Opcional = true;
        else if (palavra == "filled") regraDeBranco(TBrancoColuna::Nunca);
        else if (palavra == "blank") regraDeBranco(TBrancoColuna::Sempre);
        else if (palavra == "blank-with") regraDeBranco(TBrancoColuna::ComOutra), col.Outra = nome(palavra);
        else if (palavra == "blank-unless") regraDeBranco(TBrancoColuna::SemOutra), col.Outra = nome(palavra);
        else if (palavra == "also") col.OutrosNomes.push_back(nome(palavra));
        else if (palavra == "company") col.Empresa = true;
        else
          Fail(wk, "coluna '" + c + "': palavra desconhecida '" + palavra +
                       "' (use optional, filled, blank, blank-with, blank-unless, also ou company)");
      }
      // The exchange returns the old value while setting the flag, so the first company column
      // passes and the second one fails.
      if (col.Empresa && std::exchange(empresa, true)) Fail(wk, "mais de uma coluna \"company\"");
      // The column's own name and its "also" names are compared with those of every column before
      // it, so one name cannot lead to two columns.
      for (const TColunaDeclarada& o : out)
        for (const std::string& n : NomesDaColuna(col))
          for (const std::string& m : NomesDaColuna(o))
            if (SameText(m, n)) Fail(wk, "coluna '" + n + "' repetida");
      out.push_back(std::move(col));
    }
    // The column a blank rule names is one of the table's, another one.
    for (std::size_t k = 0; k < out.size(); ++k) {
      const TColunaDeclarada& col = out[k];
      if (col.Outra.empty()) continue;
      // This waits until the list is complete, so that a rule may name a column declared further
      // down. Only the main names count, not the "also" names, and the address test keeps a column
      // from naming itself.
      const bool declarada = std::any_of(out.begin(), out.end(), [&](const TColunaDeclarada& o) {
        return &o != &col && SameText(o.Nome, col.Outra);
      });
      if (!declarada)
        Fail(w + "[" + std::to_string(k) + "]",
             "coluna '" + col.Nome + "': '" + col.Outra + "' não é outra coluna da tabela");
    }
  }

  static std::vector<std::string> NomesDaColuna(const TColunaDeclarada& col) {
    std::vector<std::string> nomes{col.Nome};
    nomes.insert(nomes.end(), col.OutrosNomes.begin(), col.OutrosNomes.end());
    return nomes;
  }

  void ReadParams(const Json& arr, std::vector<TDefParam>& out) const {
    if (!arr.is_array()) Fail("params", "esperada uma lista");
    static const std::set<std::string> kinds = {"int", "float", "date", "flag", "text", "list"};
    std::set<std::string> seen;
    for (std::size_t i = 0; i < arr.size(); ++i) {
      const std::string w = "params[" + std::to_string(i) + "]";
      const Json& p = arr[i];
      if (!p.is_object()) Fail(w, "esperado um objeto");
      TDefParam d;
      d.Name = Trim(Str(p, "name", w));
      if (d.Name.empty()) Fail(w, "parâmetro sem \"name\"");
      // The set holds the upper-case names, so "Empresa" and "EMPRESA" count as the same
      // parameter. The period check at the end depends on this: its comparison ignores case and
      // takes the first match.
      if (!seen.insert(UpperCase(d.Name)).second) Fail(w, "parâmetro '" + d.Name + "' repetido");
      if (const Json* v = Member(p, "default")) d.Default = ScalarText(*v, At(w, "default"));
      d.Kind = Str(p, "kind", w, "text");
      if (!kinds.count(d.Kind)) Fail(At(w, "kind"), "tipo de parâmetro desconhecido '" + d.Kind + "'");
      d.Label = Str(p, "label", w);
      d.Help = Str(p, "help", w);
      d.Required = Bool(p, "required", w, false);
      d.OrGlobal = Trim(Str(p, "or-global", w));
      if (!d.OrGlobal.empty() && !d.Required) Fail(w, "\"or-global\" vale só para parâmetros obrigatórios");
      if (const Json* o = Member(p, "options")) {
        // An empty list is refused, so an empty Options afterwards means that the key was not
        // given.
        if (!o->is_array() || o->empty()) Fail(At(w, "options"), "esperada uma lista de valores");
        for (std::size_t k = 0; k < o->size(); ++k)
          d.Options.push_back(ScalarText((*o)[k], At(w, "options") + "[" + std::to_string(k) + "]"));
      }
      if (const Json* o = Member(p, "columns")) ReadColumns(*o, At(w, "columns"), d.Columns);
      // The flag is kept apart from the number because 0 is a valid limit: "min": 0 sets HasMin
      // with Min 0, while a missing key leaves HasMin unset.
      if (Member(p, "min")) d.HasMin = true, d.Min = Int(p, "min", w, 0);
      if (Member(p, "max")) d.HasMax = true, d.Max = Int(p, "max", w, 0);
      if ((d.HasMin || d.HasMax) && d.Kind != "int") Fail(w, "\"min\" e \"max\" valem só para parâmetros int");
      if (d.HasMin && d.HasMax && d.Min > d.Max) Fail(w, "\"min\" maior que \"max\"");
      d.Format = Str(p, "format", w);
      if (!d.Format.empty() && d.Format != "interval" && d.Format != "text-interval" && d.Format != "int-list")
        Fail(At(w, "format"), "formato desconhecido '" + d.Format + "'");
      d.AllowBlank = Bool(p, "blank", w, false);
      d.PeriodStart = Trim(Str(p, "period-start", w));
      // 0 stands for no limit in both period fields, so a written 0 has the same effect as leaving
      // the key out. The checks below test for non-zero values and allow months or years, not
      // both.
      if (Member(p, "max-months")) d.MaxMonths = int(Int(p, "max-months", w, 0));
      if (Member(p, "max-years")) d.MaxYears = int(Int(p, "max-years", w, 0));
      if (!d.PeriodStart.empty() && d.Kind != "date") Fail(w, "\"period-start\" vale só para parâmetros date");
      if ((d.MaxMonths || d.MaxYears) && d.PeriodStart.empty())
        Fail(w, "\"max-months\" e \"max-years\" pedem \"period-start\"");
      if (d.MaxMonths < 0 || d.MaxYears < 0 || (d.MaxMonths && d.MaxYears))
        Fail(w, "limite de período inválido");
      out.push_back(std::move(d));
    }
    // A second pass, because "period-start" may name a parameter that comes later in the list.
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (out[i].PeriodStart.empty()) continue;
      const auto inicio = std::find_if(out.begin(), out.end(),
                                       [&](const TDefParam& o) { return SameText(o.Name, out[i].PeriodStart); });
      // The end test has to stay first, since the other two conditions dereference the iterator.
      // The address test refuses a parameter that names itself as its start.
      if (inicio == out.end() || inicio->Kind != "date" || &*inicio == &out[i])
        Fail("params[" + std::to_string(i) + "]", "\"period-start\" não é outro parâmetro date: '" + out[i].PeriodStart + "'");
    }
  }

  void ReadFont(const Json& f, const std::string& w, TPrintFont& font) const {
    if (!f.is_object()) Fail(w, "esperado um objeto");
    // Each default is the font's present value, so a key left out keeps what the caller's font
    // already had.
    font.Name = Str(f, "name", w, font.Name);
    font.Size = Num(f, "size", w, font.Size);
    if (!(font.Size > 0 && font.Size <= 200)) Fail(At(w, "size"), "tamanho de fonte inválido");
    font.Bold = Bool(f, "bold", w, font.Bold);
    font.Italic = Bool(f, "italic", w, font.Italic);
    font.Underline = Bool(f, "underline", w, font.Underline);
    font.Color = Color(f, "color", w, font.Color);
  }

  // A chart's "title" (a text or a list of lines), "legend" ("right",
  // "bottom", "none"), "grid" and "series": [{"kind", "title", "color",
  // "lineWidth", "markers", "marks"}].
  void ReadChart(const Json& o, const std::string& w, TDefObject& d) const {
    static const std::set<std::string> kinds = {"line", "bar", "area", "points"};
    static const std::set<std::string> legends = {"right", "bottom", "none"};
    if (const Json* t = Member(o, "title")) {
      if (t->is_string()) d.Chart.Title.push_back(t->get<std::string>());
      else if (t->is_array()) {
        for (const Json& l : *t) {
          if (!l.is_string()) Fail(At(w, "title"), "esperada uma lista de textos");
          d.Chart.Title.push_back(l.get<std::string>());
        }
      } else Fail(At(w, "title"), "esperado um texto ou uma lista de textos");
    }
    d.Chart.Legend = Str(o, "legend", w, "right");
    if (!legends.count(d.Chart.Legend)) Fail(At(w, "legend"), "legenda desconhecida '" + d.Chart.Legend + "' (right, bottom ou none)");
    d.Chart.Grid = Bool(o, "grid", w, true);
    if (const Json* series = Member(o, "series")) {
      if (!series->is_array()) Fail(At(w, "series"), "esperada uma lista");
      for (std::size_t i = 0; i < series->size(); ++i) {
        const Json& js = (*series)[i];
        const std::string ws = At(w, "series") + "[" + std::to_string(i) + "]";
        if (!js.is_object()) Fail(ws, "esperado um objeto");
        TChartSeries cs;
        cs.Kind = Str(js, "kind", ws, "line");
        if (!kinds.count(cs.Kind)) Fail(At(ws, "kind"), "tipo de série desconhecido '" + cs.Kind + "' (line, bar, area ou points)");
        cs.Title = Str(js, "title", ws);
        // SeriesColorGiven runs parallel to Chart.Series, one flag per series, so both must grow
        // together. The flag is needed because an absent colour is stored as 0, the same value as
        // a written "#000000".
        d.SeriesColorGiven.push_back(Member(js, "color") != nullptr);
        cs.Color = Color(js, "color", ws, 0);
        cs.LineWidth = Int(js, "lineWidth", ws, 2, 1);
        cs.Markers = Bool(js, "markers", ws, true);
        cs.Marks = Bool(js, "marks", ws, false);
        d.Chart.Series.push_back(std::move(cs));
      }
    }
    // A chart gets at least one series, since series 0 is the model for those a module adds. Its
    // colour flag is added with it to keep the two lists equally long.
    if (d.Chart.Series.empty()) {
      d.Chart.Series.emplace_back();
      d.SeriesColorGiven.push_back(false);
    }
  }

  TDefObject ReadObject(const Json& o, const std::string& w) const {
    static const std::set<std::string> kinds = {"label", "memo", "richmemo", "shape", "image", "chart"};
    static const std::set<std::string> shapes = {"hline", "vline", "rect", "diagonal", "antidiagonal"};
    if (!o.is_object()) Fail(w, "esperado um objeto");
    TDefObject d;
    d.Kind = Str(o, "kind", w, "label");
    if (!kinds.count(d.Kind)) Fail(At(w, "kind"), "tipo de objeto desconhecido '" + d.Kind + "'");
    d.Name = Str(o, "name", w);
    d.Caption = Str(o, "caption", w);
    if (const Json* lines = Member(o, "lines")) {
      if (!lines->is_array()) Fail(At(w, "lines"), "esperada uma lista de textos");
      // When both keys are given the caption wins; "lines" must still be a list then, but its
      // elements are not looked at.
      if (!Member(o, "caption")) {
        std::string text;
        for (std::size_t i = 0; i < lines->size(); ++i) {
          if (!(*lines)[i].is_string()) Fail(At(w, "lines"), "esperada uma lista de textos");
          if (i) text += "\n";
          text += (*lines)[i].get<std::string>();
        }
        d.Caption = text;
      }
    }
    d.Field = Str(o, "field", w);
    // The field is derived only when the key is absent or null. Writing "field": "" therefore
    // keeps a label named "Step_1.NOME" from showing field NOME; the prefix cut off is seven
    // characters long.
    if (!Member(o, "field") && (d.Kind == "label" || d.Kind == "memo" || d.Kind == "richmemo") &&
        StartsText("Step_1.", d.Name))
      d.Field = d.Name.substr(7);
    d.Mask = Str(o, "mask", w);
    // Left and top may be negative, whereas width and height have a minimum of 0.
    d.Left = Int(o, "left", w, 0);
    d.Top = Int(o, "top", w, 0);
    d.Width = Int(o, "width", w, 0, 0);
    d.Height = Int(o, "height", w, 0, 0);
    const std::string align = Str(o, "align", w, "left");
    if (align == "left") d.Alignment = taLeftJustify;
    else if (align == "right") d.Alignment = taRightJustify;
    else if (align == "center") d.Alignment = taCenter;
    else Fail(At(w, "align"), "alinhamento desconhecido '" + align + "' (left, right ou center)");
    d.Visible = Bool(o, "visible", w, true);
    d.WordWrap = Bool(o, "wordWrap", w, false);
    if (const Json* f = Member(o, "font")) ReadFont(*f, At(w, "font"), d.Font);
    // The default lies outside the 24 bits a "#RRGGBB" text can produce, so an object without a
    // back colour stays distinct from one painted white, 0xFFFFFF.
    d.BackColor = Color(o, "backColor", w, 0xFFFFFFFF);
    if (d.Kind == "shape") {
      d.Shape = Str(o, "shape", w, "rect");
      if (!shapes.count(d.Shape)) Fail(At(w, "shape"), "forma desconhecida '" + d.Shape + "'");
      d.PenWidth = Int(o, "penWidth", w, 1, 0);
    }
    if (d.Kind == "chart") ReadChart(o, w, d);
    return d;
  }

  void ReadSections(const Json& arr, std::map<int, TDefSection>& out) const {
    if (!arr.is_array()) Fail("sections", "esperada uma lista");
    for (std::size_t i = 0; i < arr.size(); ++i) {
      const std::string w = "sections[" + std::to_string(i) + "]";
      const Json& s = arr[i];
      if (!s.is_object()) Fail(w, "esperado um objeto");
      // Int would give its default 0 for a missing key without applying the minimum of 1, so the
      // absence is caught here.
      if (!Member(s, "number")) Fail(w, "seção sem \"number\"");
      TDefSection d;
      d.Number = Int(s, "number", w, 0, 1);
      if (out.count(d.Number)) Fail(w, "seção " + std::to_string(d.Number) + " repetida");
      d.Name = Str(s, "name", w);
      d.Height = Int(s, "height", w, 0, 0);
      d.Heading = Bool(s, "heading", w, false);
      if (const Json* objs = Member(s, "objects")) {
        if (!objs->is_array()) Fail(At(w, "objects"), "esperada uma lista");
        for (std::size_t j = 0; j < objs->size(); ++j)
          d.Objects.push_back(ReadObject((*objs)[j], w + ".objects[" + std::to_string(j) + "]"));
      }
      // The map orders the sections by number, whatever their order in the file; the objects
      // inside a section keep the order in which they are written.
      out.emplace(d.Number, std::move(d));
    }
  }

  // The export columns, "NOME:tipo" each, for a report without a main query
  // (with one, the query's own columns are the export).
  void ReadExport(const Json& arr, TReportDefinition& def) const {
    if (!arr.is_array() || arr.empty()) Fail("export", "esperada uma lista de colunas \"NOME:tipo\"");
    // This needs def.Query to be filled already, so Read has to fetch "query" before it calls this
    // method. A query of blanks only counts as none.
    if (!Trim(def.Query).empty()) Fail("export", "um relatório com \"query\" exporta as colunas da consulta");
    static const std::set<std::string> kinds = {"int", "float", "date", "datetime", "text"};
    std::set<std::string> seen;
    for (std::size_t i = 0; i < arr.size(); ++i) {
      const std::string w = "export[" + std::to_string(i) + "]";
      if (!arr[i].is_string()) Fail(w, "esperado um texto \"NOME:tipo\"");
      const std::string c = arr[i].get<std::string>();
      const std::size_t dp = c.find(':');
      const std::string nome = Trim(c.substr(0, dp));
      // A text without a colon leaves the type empty, which is not among the kinds and so fails
      // below. The type is compared exactly, so "Int" is refused, while blanks around either part
      // are dropped.
      const std::string tipo = dp == std::string::npos ? std::string() : Trim(c.substr(dp + 1));
      if (nome.empty() || !kinds.count(tipo))
        Fail(w, "coluna '" + c + "': esperado \"NOME:tipo\" com tipo int, float, date, datetime ou text");
      if (!seen.insert(UpperCase(nome)).second) Fail(w, "coluna '" + nome + "' repetida");
      def.ExportColumns.emplace_back(nome, tipo);
    }
  }

  TReportDefinition Read(const std::string& text) const {
    Json root;
    try {
      root = Json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
      // Line and column of the byte where parsing stopped.
      std::size_t line = 1, col = 1;
      for (std::size_t i = 0; i + 1 < e.byte && i < text.size(); ++i) {
        if (text[i] == '\n') { ++line; col = 1; } else ++col;
      }
      Fail("", "JSON mal formado na linha " + std::to_string(line) + ", coluna " + std::to_string(col));
    }
    if (!root.is_object()) Fail("", "esperado um objeto JSON");
    TReportDefinition def;
    // The module name comes from the origin and not from the text: "defs/razao.json" gives
    // "razao".
    def.Module = std::filesystem::path(FOrigin).stem().string();
    def.Title = Str(root, "title", "");
    def.Writes = Bool(root, "writes", "", false);
    if (const Json* p = Member(root, "page")) ReadPage(*p, def.Page);
    if (const Json* p = Member(root, "params")) ReadParams(*p, def.Params);
    if (const Json* v = Member(root, "variables")) {
      if (!v->is_object()) Fail("variables", "esperado um objeto");
      // The variables keep the order of the file, which ordered_json preserves and the list takes
      // over. A null value is kept here as an empty text instead of being treated as absent.
      for (auto it = v->begin(); it != v->end(); ++it)
        def.Variables.emplace_back(it.key(), it->is_null() ? std::string() : ScalarText(*it, "variables." + it.key()));
    }
    // Read ahead of "export", because ReadExport refuses export columns when there is a query.
    def.Query = Str(root, "query", "");
    if (const Json* e = Member(root, "export")) ReadExport(*e, def);
    if (const Json* s = Member(root, "scripts")) {
      if (!s->is_object()) Fail("scripts", "esperado um objeto");
      for (auto it = s->begin(); it != s->end(); ++it) {
        // Null is no exception here: a script set to null is an error, not an absent script.
        if (!it->is_string()) Fail("scripts." + it.key(), "esperado um texto");
        def.Scripts[it.key()] = it->get<std::string>();
      }
    }
    const Json* sections = Member(root, "sections");
    // The list itself is required, but it may be empty.
    if (!sections) Fail("", "falta a lista \"sections\"");
    ReadSections(*sections, def.Sections);
    return def;
  }

private:
  std::string FOrigin;
};

}  // namespace

TReportDefinition TReportDefinition::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Exception("Arquivo de definição de relatório não encontrado: '" + path + "'");
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw Exception("Erro ao ler o arquivo de definição de relatório '" + path + "'");
  // The file is read in full on every call, even when the definition is already kept; only the
  // parsing is saved. Comparing the whole text means that an edited file is noticed without
  // looking at its time or size.
  std::string texto = ss.str();
  // A module that prints another one month after month (a book's monthly
  // trial balance) loads the same definition each time: the last ones read
  // are kept with their texts, and a file whose text is the same as when it
  // was read is not parsed again.
  struct TLida {
    // The path is part of the match because it determines Module and the place named in errors:
    // two files with the same text still give different definitions.
    std::string Caminho, Texto;
    TReportDefinition Def;
  };
  // The list is shared by all callers in the process, so each access to it happens under this
  // lock.
  static std::mutex trava;
  static std::vector<TLida> lidas;
  constexpr std::size_t kLidas = 8;
  {
    // The lock covers the search and the copy of the result, and is released before parsing so
    // that a long definition does not hold up other threads. Two threads may then parse the same
    // file at once and both add it, which costs a place in the list but gives equal results.
    std::lock_guard<std::mutex> guarda(trava);
    for (const TLida& l : lidas)
      if (l.Caminho == path && l.Texto == texto) return l.Def;
  }
  // A definition with an error throws here, before anything is stored, so a failed text is parsed
  // again on the next call.
  TReportDefinition def = LoadFromText(texto, path);
  std::lock_guard<std::mutex> guarda(trava);
  // The entry added first goes, however recently it was used. An older text of an edited file is
  // not removed on its own; it stays until eight newer entries have pushed it out.
  if (lidas.size() >= kLidas) lidas.erase(lidas.begin());
  // The list keeps its own copy of the definition, so a caller may change the one it receives
  // without affecting later loads.
  lidas.push_back(TLida{path, std::move(texto), def});
  return def;
}

TReportDefinition TReportDefinition::LoadFromText(const std::string& json, const std::string& origin) {
  // The origin need not be an existing file, since it is only used for the messages and the module
  // name.
  return TDefReader(origin).Read(json);
}

}  // namespace nrw
