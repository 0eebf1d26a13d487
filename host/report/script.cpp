// The definition's script functions (TnpqSchema): a body is a ";"-separated
// list of statements run in order with text arguments; the statements and
// the tokens of their texts are described in host/report/definition.h.
#include <charconv>
#include <map>

#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/nutildb.h"
#include "host/report/cabecalho.h"
#include "host/report/report.h"

namespace nrw {

namespace {

// One value a token can show: text, a number or a date (Null = empty).
struct TValor {
  Variant V;
  // Formatar and TextoDoValor test Tipo before looking at V. Arguments and parameters carry
  // ftString, so a date or number in them is recognised from its text.
  TFieldType Tipo = ftString;
};

bool EhData(TFieldType t) { return t == ftDate || t == ftDateTime; }

bool EhNumero(TFieldType t) {
  return t == ftSmallint || t == ftInteger || t == ftWord || t == ftFloat || t == ftCurrency || t == ftBCD ||
         t == ftLargeint || t == ftFMTBcd;
}

// A text that reads as a date: exactly "dd/mm/yyyy".
bool DataDoTexto(const std::string& texto, TDateTime& d) {
  const std::string t = Trim(texto);
  if (t.size() != 10 || t[2] != '/' || t[5] != '/') return false;
  // Checks the digits by position, so StrToDate only sees this shape and no looser form it might
  // accept.
  for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
    if (t[i] < '0' || t[i] > '9') return false;
  // The shape can be right and the date impossible, as in 31/02/2024; the exception then becomes
  // false and the value stays plain text.
  try {
    d = StrToDate(t);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// A date a field may hold as text (an SQLite expression loses the column's
// kind): "yyyy-mm-dd", also as the start of a timestamp.
bool DataIso(const std::string& texto, TDateTime& d) {
  const std::string t = Trim(texto);
  // The length is tested first so that positions 4 and 7 exist; position 10 is read only when the
  // text goes on after the date.
  if (t.size() < 10 || t[4] != '-' || t[7] != '-' || (t.size() > 10 && t[10] != ' ' && t[10] != 'T')) return false;
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (t[i] < '0' || t[i] > '9') return false;
  return TryStrToDateTime(t.substr(0, 10), d);
}

// Null gives empty text and date kinds go through DateToStr. A whole float loses its decimals:
// 1500.0 gives "1500", while 1500.5 is left to AsString.
std::string TextoDoValor(const TValor& v) {
  if (v.V.IsNull()) return "";
  if (EhData(v.Tipo)) return DateToStr(v.V.AsDateTime());
  if (v.V.Type() == VarType::Float) {
    const double x = v.V.AsFloat();
    if (x == static_cast<double>(static_cast<long long>(x))) return std::to_string(static_cast<long long>(x));
  }
  return v.V.AsString();
}

// State of one script call. Consulta adds fields to FCampos and Expandir reads them, so a query
// must run before the statements that name its fields. Run creates a new object per call, so no
// field survives into the next one.
class TExecucao {
public:
  TExecucao(TnrwReport* report, const std::string& nome, const std::vector<std::string>& args)
      : FReport(report), FNome(nome), FArgs(args) {}

  void Consulta(const std::string& sql);
  std::string Expandir(const std::string& texto) const;

  [[noreturn]] void Falha(const std::string& texto) const {
    throw Exception("Função de script '" + FNome + "': " + texto);
  }

private:
  TValor Fonte(const std::string& nome) const;
  std::string Formatar(const TValor& v, const std::string& formato) const;
  // An argument the caller did not pass reads as empty text instead of failing.
  std::string Argumento(std::size_t k) const { return k < FArgs.size() ? FArgs[k] : std::string(); }

  TnrwReport* FReport;
  std::string FNome;
  // A reference: the caller's vector must outlive this object.
  const std::vector<std::string>& FArgs;
  // The comparator ignores case, so {nome} finds a field called NOME.
  std::map<std::string, TValor, bool (*)(const std::string&, const std::string&)> FCampos{
      [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; }};
};

// Runs the query with its markers bound and keeps the first row's fields.
void TExecucao::Consulta(const std::string& sql) {
  // Values are collected in the order of parsed.Names, because Query receives them by position,
  // without names.
  const ParsedSQL parsed = ParseMarkers(sql, false);
  VariantArray valores;
  for (const std::string& marcador : parsed.Names) {
    std::string texto;
    // A marker made only of digits is an argument number; any other is looked up among the
    // report's parameters.
    bool numerico = !marcador.empty();
    for (char c : marcador) numerico = numerico && c >= '0' && c <= '9';
    if (numerico) {
      const int k = std::stoi(marcador);
      if (k < 1 || k > 9) Falha("marcador :" + marcador + " inválido (argumentos de :1 a :9).");
      texto = Argumento(std::size_t(k - 1));
    } else {
      TnpqParamItem* item = FReport->GetParams()->ParamUnCheck(marcador);
      if (!item) Falha("o marcador :" + marcador + " não é argumento nem parâmetro do relatório.");
      texto = item->GetValue();
    }
    TDateTime d;
    // Blank text is bound as Null and dd/mm/yyyy as a date; everything else, numbers included, is
    // bound as text.
    if (Trim(texto).empty()) valores.push_back(Variant());
    else if (DataDoTexto(texto, d)) valores.push_back(Variant::Date(d));
    else valores.push_back(Variant(texto));
  }
  std::unique_ptr<TnClientDataSet> ds =
      Nutildb::Query(sql, parsed.Names.empty() ? Variant() : Variant(std::move(valores)));
  // With no row the fields are still registered, as Null, so {CAMPO} expands to nothing instead of
  // failing as unknown. A later query replaces fields of the same name and leaves the others.
  const bool temLinha = !ds->Eof();
  for (int i = 0; i < ds->FieldCount(); ++i) {
    TField* f = ds->Fields(i);
    FCampos[f->FieldName()] = TValor{temLinha ? f->Value() : Variant(), f->DataType()};
  }
}

// Tries the argument form, then the parameter form, then the fields. "$2" reads FArgs[1]; "$0" and
// "$10" do not match the first form and are looked up as field names.
TValor TExecucao::Fonte(const std::string& nome) const {
  if (nome.size() == 2 && nome[0] == '$' && nome[1] >= '1' && nome[1] <= '9')
    return TValor{Variant(Argumento(std::size_t(nome[1] - '1'))), ftString};
  if (nome.size() > 1 && nome[0] == ':') {
    TnpqParamItem* item = FReport->GetParams()->ParamUnCheck(nome.substr(1));
    if (!item) Falha("{" + nome + "} não é parâmetro nem variável do relatório.");
    return TValor{Variant(item->GetValue()), ftString};
  }
  auto it = FCampos.find(nome);
  if (it == FCampos.end()) Falha("o campo {" + nome + "} não vem de nenhuma consulta anterior.");
  return it->second;
}

std::string TExecucao::Formatar(const TValor& v, const std::string& formato) const {
  const std::string texto = TextoDoValor(v);
  if (Trim(texto).empty() || formato.empty()) return texto;
  if (SameText(formato, "tipoinscr")) return NomeTipoInscricao(StrToIntDef(Trim(texto), 0));
  // The type comes from a second source named after the prefix: {NUMERO|inscr:$2} formats NUMERO
  // with the type in argument 2. A type that is not a number counts as 0.
  if (StartsText("inscr:", formato)) {
    const std::string tipo = TextoDoValor(Fonte(Trim(formato.substr(6))));
    return FormatarInscricao(StrToIntDef(Trim(tipo), 0), Trim(texto));
  }
  TDateTime d = 0;
  // Sets d along with the flag, so d is meaningful only when data is true. Text is tried as
  // dd/mm/yyyy first, then as an ISO date.
  const bool data = EhData(v.Tipo) ? (d = v.V.AsDateTime(), true) : DataDoTexto(texto, d) || DataIso(texto, d);
  if (SameText(formato, "extenso")) {
    if (!data) Falha("'" + texto + "' não é uma data para o formato extenso.");
    return FormatDateTime("d \"de\" mmmm \"de\" yyyy", d);
  }
  if (data) return FormatDateTime(formato, d);
  double x = 0;
  // Non-numeric kinds must parse as a number first: "42" under the mask 0000 gives "0042", while
  // "abc" comes back unchanged.
  if (EhNumero(v.Tipo)) x = v.V.AsFloat();
  else if (!TryStrToFloat(Trim(texto), x)) return texto;  // a text takes no number mask
  return FormatFloat(formato, x);
}

// "$1".."$9" the arguments, "$$" a "$", "{NOME}" or "{NOME|FORMATO}" a field of
// the queries run so far or an argument ("{$2|0000}"), "{:pNome}" the
// report's parameter or layout variable, "{{" a "{". Only the
// script's own text is scanned: values put into it are copied as they are.
std::string TExecucao::Expandir(const std::string& texto) const {
  std::string out;
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    // A "$" at the end, or before anything but 1 to 9 or another "$", falls through and is copied
    // as it stands.
    if (c == '$' && i + 1 < texto.size()) {
      const char n = texto[i + 1];
      if (n >= '1' && n <= '9') {
        out += Argumento(std::size_t(n - '1'));
        ++i;
        continue;
      }
      if (n == '$') {
        out += '$';
        ++i;
        continue;
      }
    }
    if (c == '{') {
      if (i + 1 < texto.size() && texto[i + 1] == '{') {
        out += '{';
        ++i;
        continue;
      }
      const std::size_t fim = texto.find('}', i);
      if (fim == std::string::npos) Falha("'{' sem '}' em '" + texto + "'.");
      const std::string token = texto.substr(i + 1, fim - i - 1);
      const std::size_t barra = token.find('|');
      const std::string nome = Trim(token.substr(0, barra));
      // Only the name is trimmed; blanks in the format are kept as part of the mask. "{$2|0000}"
      // splits into "$2" and "0000".
      const std::string formato = barra == std::string::npos ? std::string() : token.substr(barra + 1);
      out += Formatar(Fonte(nome), formato);
      i = fim;
      continue;
    }
    out += c;
  }
  return out;
}

}  // namespace

// The handle is the entry's position in Scripts, and Run walks to the same position, so it holds
// only while Scripts is unchanged. Run rejects the -1 given for an unknown name.
int TnpqSchema::RepVar(const std::string& name) const {
  int i = 0;
  for (const auto& [key, body] : FReport->FDef.Scripts) {
    if (SameText(key, name)) return i;
    ++i;
  }
  return -1;
}

std::string TnpqSchema::Run(int handle, const std::vector<std::string>& args) {
  const auto& scripts = FReport->FDef.Scripts;
  if (handle < 0 || std::size_t(handle) >= scripts.size())
    throw Exception("Função de script inexistente (identificador " + std::to_string(handle) + ").");
  auto it = std::next(scripts.begin(), handle);
  TExecucao exec(FReport, it->first, args);
  std::string result;
  std::size_t start = 0;
  const std::string& body = it->second;
  // For "a;b" start goes 0, 2, 4 and the loop ends. The body is split before expansion, so a ";"
  // inside an argument's value does not end a statement.
  while (start <= body.size()) {
    std::size_t semi = body.find(';', start);
    if (semi == std::string::npos) semi = body.size();
    // Only the left side is trimmed, so trailing blanks in a set: or return: text are kept.
    std::string stmt = TrimLeft(body.substr(start, semi - start));
    start = semi + 1;
    if (Trim(stmt).empty()) continue;
    if (StartsText("set:", stmt)) {
      std::string rest = stmt.substr(4);
      // The first "=" separates; later ones belong to the text. The variable's name is not
      // expanded.
      std::size_t eq = rest.find('=');
      std::string var = eq == std::string::npos ? std::string() : Trim(rest.substr(0, eq));
      if (var.empty()) exec.Falha("comando inválido '" + stmt + "' (esperado set:VARIAVEL=TEXTO).");
      FReport->FParams.SetValues(var, exec.Expandir(rest.substr(eq + 1)));
    } else if (StartsText("obj:", stmt)) {
      // The target's handle and the value's name come from the expanded
      // text left of "=", the value from the text right of it.
      const std::string rest = stmt.substr(4);
      const std::size_t eq = rest.find('=');
      // Without "=" the target stays empty and fails the dot test below, so eq is valid when the
      // value is cut out.
      const std::string alvo = eq == std::string::npos ? std::string() : exec.Expandir(rest.substr(0, eq));
      const std::size_t ponto = alvo.find('.');
      if (ponto == std::string::npos || Trim(alvo.substr(ponto + 1)).empty())
        exec.Falha("comando inválido '" + stmt + "' (esperado obj:OBJETO.NOME=TEXTO).");
      const std::string numero = Trim(alvo.substr(0, ponto));
      int32_t h = 0;
      // The whole text must be a positive number: "12x" and an empty text are refused before the
      // registry is asked.
      const auto [fim, ec] = std::from_chars(numero.data(), numero.data() + numero.size(), h);
      TnAlvoScript* obj = ec == std::errc() && fim == numero.data() + numero.size() && h > 0
                              ? dynamic_cast<TnAlvoScript*>(HandleRegistry::Resolve(h))
                              : nullptr;
      if (!obj) exec.Falha("'" + numero + "' não é um objeto que aceite valores de script.");
      obj->DefinirValorScript(alvo.substr(ponto + 1), exec.Expandir(rest.substr(eq + 1)));
    } else if (StartsText("return:", stmt)) {
      // Does not end the script: later statements still run, and a later return: replaces the
      // result.
      result = exec.Expandir(stmt.substr(7));
    } else if (StartsText("query:", stmt)) {
      // The SQL is passed without expansion, so "$1" or {CAMPO} is not replaced in it; values
      // enter only through its markers.
      exec.Consulta(stmt.substr(6));
    } else {
      exec.Falha("comando desconhecido '" + stmt + "'.");
    }
  }
  return result;
}

}  // namespace nrw
