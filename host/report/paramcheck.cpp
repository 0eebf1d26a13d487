#include "host/report/paramcheck.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "host/core/exception.h"
#include "host/core/nutil.h"
#include "host/core/rtl.h"

namespace nrw {

namespace {

// A whole number as a form's integer editor takes it: an optional sign and
// digits, nothing else; false when it is not one or passes 64 bits.
bool InteiroEstrito(const std::string& text, int64_t& out) {
  std::size_t i = 0;
  bool negativo = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativo = text[i++] == '-';
  if (i == text.size()) return false;
  uint64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    const unsigned d = unsigned(text[i] - '0');
    if (v > (uint64_t(INT64_MAX) + 1 - d) / 10) return false;
    v = v * 10 + d;
  }
  if (!negativo && v > uint64_t(INT64_MAX)) return false;
  out = negativo ? int64_t(0 - v) : int64_t(v);
  return true;
}

bool Inteiro32(const std::string& text, int64_t& out) {
  return InteiroEstrito(text, out) && out >= INT32_MIN && out <= INT32_MAX;
}

std::string ListaOpcoes(const std::vector<std::string>& opcoes) {
  std::string s;
  for (std::size_t i = 0; i < opcoes.size(); ++i) {
    if (i) s += i + 1 == opcoes.size() ? " ou " : ", ";
    s += opcoes[i];
  }
  return s;
}

// The entries of an interval text: split at "," and ";", each trimmed.
std::vector<std::string> Entradas(const std::string& text, bool soPontoEVirgula) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == ';' || (!soPontoEVirgula && c == ',')) {
      out.push_back(Trim(cur));
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  out.push_back(Trim(cur));
  return out;
}

// An entry split at its range mark the way FilterInterval splits it: ".."
// first, else a "-" after the first character ("-5" is one value).
bool Faixa(const std::string& e, std::string& de, std::string& ate) {
  std::size_t p = e.find("..");
  std::size_t n = 2;
  if (p == std::string::npos) {
    p = e.size() > 1 ? e.find('-', 1) : std::string::npos;
    n = 1;
  }
  if (p == std::string::npos) return false;
  de = Trim(e.substr(0, p));
  ate = Trim(e.substr(p + n));
  return true;
}

const char* kMotivoIntervalo =
    "Informe códigos e faixas separados por \";\" (ex.: 1;3-5), cada faixa do menor para o maior código.";
const char* kMotivoIntervaloTexto = "Informe valores e faixas separados por \";\" (ex.: A-C;NF).";
const char* kMotivoListaInteiros = "Informe números inteiros separados por \";\" (ex.: 0;1;2).";

// The reason an interval text is refused, or "" when it reads well.
std::string MotivoIntervalo(const std::string& texto, bool numerico) {
  const char* motivo = numerico ? kMotivoIntervalo : kMotivoIntervaloTexto;
  for (const std::string& e : Entradas(texto, false)) {
    if (e.empty()) return motivo;  // "1,,2", ";5", "3;"
    std::string de, ate;
    const bool faixa = Faixa(e, de, ate);
    if (faixa && (de.empty() || ate.empty())) return motivo;  // "1-", "-..3"
    if (!numerico) continue;
    int64_t a = 0, b = 0;
    if (!Inteiro32(faixa ? de : e, a)) return motivo;
    if (faixa && (!Inteiro32(ate, b) || b < a)) return motivo;  // "x-2", "9-1"
  }
  // The routine that will read the text must read it too.
  try {
    Nutilinclusao::FilterInterval({"X"}, texto, {numerico ? 1 : 2}, false);
  } catch (const EConvertError&) {
    return motivo;
  }
  return "";
}

// "1.000", "-12.500": a point after one to three digits (the first not a
// 0) and exactly three digits after it, no comma, no exponent.
bool PontoAmbiguo(const std::string& t) {
  const std::size_t sinal = !t.empty() && (t[0] == '-' || t[0] == '+') ? 1 : 0;
  const std::size_t ponto = t.find('.');
  if (ponto == std::string::npos || ponto == sinal || ponto - sinal > 3 || t[sinal] == '0' || t.size() - ponto != 4)
    return false;
  for (std::size_t i = sinal; i < t.size(); ++i)
    if (i != ponto && (t[i] < '0' || t[i] > '9')) return false;
  return true;
}

}  // namespace

bool LerNumero(const std::string& texto, double& valor, std::string& motivo) {
  const std::string t = Trim(texto);
  if (PontoAmbiguo(t)) {
    const std::size_t ponto = t.find('.');
    const std::string milhar = t.substr(0, ponto) + t.substr(ponto + 1), decimal = t.substr(0, ponto) + "," + t.substr(ponto + 1);
    motivo = "Ambíguo: o ponto seguido de três dígitos pode separar milhares (" + milhar + ") ou decimais (" + decimal +
             "); informe " + milhar + " ou " + t + ",00 para o primeiro, " + decimal + " para o segundo.";
    return false;
  }
  double d = 0;
  if (!TryStrToFloat(t, d) || !std::isfinite(d)) {
    motivo = "Informe um número (ex.: 1.234,56).";
    return false;
  }
  valor = d;
  return true;
}

std::string NomeDoParametro(const TDefParam& param) {
  return param.Label.empty() ? param.Name : "\"" + param.Label + "\" (" + param.Name + ")";
}

std::string MensagemValorInvalido(const TDefParam& param, const std::string& value, const std::string& motivo) {
  return "Valor inválido para " + NomeDoParametro(param) + ": '" + TextoParaMensagem(value) + "'. " + motivo;
}

bool DataComAnoInteiro(const std::string& texto) {
  const std::size_t barra = texto.rfind('/');
  if (barra == std::string::npos || texto.size() - barra - 1 != 4) return false;
  try {
    StrToDate(texto);
  } catch (const EConvertError&) {
    return false;
  }
  return true;
}

void VerificarValorParametro(const TDefParam& param, const std::string& value) {
  auto recusar = [&](const std::string& motivo) { throw EConvertError(MensagemValorInvalido(param, value, motivo)); };

  if (!IsValidUtf8(value)) recusar("O texto tem bytes que não formam caracteres UTF-8.");
  for (unsigned char c : value)
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F)
      recusar("O texto tem caracteres de controle.");
  const std::string t = Trim(value);
  const std::string& kind = param.Kind;

  if (kind == "flag") {
    if (t != "0" && t != "1") recusar("Informe 0 (não) ou 1 (sim).");
  } else if (kind == "int") {
    if (t.empty()) {
      if (param.AllowBlank || Trim(param.Default).empty()) return;
    }
    const int64_t lo = param.HasMin ? param.Min : INT32_MIN;
    const int64_t hi = param.HasMax ? param.Max : INT32_MAX;
    int64_t v = 0;
    const bool ok = Inteiro32(t, v) && v >= lo && v <= hi;
    if (!param.Options.empty()) {
      bool listado = false;
      for (const std::string& o : param.Options) {
        int64_t ov = 0;
        if (ok && Inteiro32(Trim(o), ov) && ov == v) listado = true;
      }
      if (!listado) recusar("Informe " + ListaOpcoes(param.Options) + ".");
      return;
    }
    if (!ok) {
      if (!param.HasMin && !param.HasMax) recusar("Informe um número inteiro de 32 bits.");
      recusar("Informe um número inteiro de " + IntToStr(lo) + " a " + IntToStr(hi) + ".");
    }
  } else if (kind == "float") {
    if (t.empty()) return;
    double d = 0;
    std::string motivo;
    if (!LerNumero(t, d, motivo)) recusar(motivo);
  } else if (kind == "date") {
    if (t.empty()) return;
    if (!DataComAnoInteiro(t)) recusar("Informe uma data válida no formato dd/mm/aaaa.");
  } else {  // text, list
    if (!param.Options.empty()) {
      for (const std::string& o : param.Options)
        if (t == Trim(o)) return;
      recusar("Informe " + ListaOpcoes(param.Options) + ".");
    }
    if (t.empty()) return;
    if (param.Format == "interval" || param.Format == "text-interval") {
      const std::string motivo = MotivoIntervalo(t, param.Format == "interval");
      if (!motivo.empty()) recusar(motivo);
    } else if (param.Format == "int-list") {
      for (const std::string& e : Entradas(t, true)) {
        int64_t v = 0;
        if (!Inteiro32(e, v)) recusar(kMotivoListaInteiros);
      }
    }
  }
}

void VerificarPeriodos(const std::vector<TDefParam>& params,
                       const std::function<std::string(const std::string&)>& valor) {
  for (const TDefParam& fim : params) {
    if (fim.PeriodStart.empty()) continue;
    const auto it = std::find_if(params.begin(), params.end(),
                                 [&](const TDefParam& p) { return SameText(p.Name, fim.PeriodStart); });
    if (it == params.end()) continue;
    const TDefParam& inicio = *it;
    const std::string textoInicio = Trim(valor(inicio.Name)), textoFim = Trim(valor(fim.Name));
    if (textoInicio.empty() || textoFim.empty()) continue;
    TDateTime de = 0, ate = 0;
    try {
      de = StrToDate(textoInicio);
      ate = StrToDate(textoFim);
    } catch (const EConvertError&) {
      continue;
    }
    int a1, m1, d1, a2, m2, d2;
    DecodeDate(de, a1, m1, d1);
    DecodeDate(ate, a2, m2, d2);
    const bool invertido = fim.MaxYears ? a2 < a1 : ate < de;
    if (invertido)
      throw EConvertError("Período inválido: " + NomeDoParametro(fim) + " '" + TextoParaMensagem(textoFim) +
                          "' é anterior a " + NomeDoParametro(inicio) + " '" + TextoParaMensagem(textoInicio) + "'.");
    const long long meses = (long long)(a2 - a1) * 12 + (m2 - m1) + 1;
    const long long anos = (long long)(a2 - a1) + 1;
    const long long quantos = fim.MaxYears ? anos : meses;
    const int limite = fim.MaxYears ? fim.MaxYears : fim.MaxMonths;
    if (limite > 0 && quantos > limite) {
      const char* unidade = fim.MaxYears ? " anos" : " meses";
      throw EConvertError("Período longo demais: de " + NomeDoParametro(inicio) + " '" + TextoParaMensagem(textoInicio) +
                          "' a " + NomeDoParametro(fim) + " '" + TextoParaMensagem(textoFim) + "' são " +
                          FormatFloat("#,##0", double(quantos)) + unidade + "; o relatório mostra no máximo " +
                          IntToStr(limite) + unidade + ".");
    }
  }
}

namespace {

TDefParam ValorGlobal(const char* nome, const char* kind, const char* label, int64_t min = 0, int64_t max = 0) {
  TDefParam d;
  d.Name = nome;
  d.Kind = kind;
  d.Label = label;
  d.AllowBlank = true;  // blank: the value is not set
  if (min || max) d.HasMin = d.HasMax = true, d.Min = min, d.Max = max;
  return d;
}

// The application's values that a run reads.
const std::vector<TDefParam>& ValoresGlobais() {
  static const std::vector<TDefParam> v = {
      ValorGlobal("gDataEmissao", "date", "Data de emissão"),
      ValorGlobal("gCodigoEmpresaAtiva", "int", "Empresa ativa", 0, INT32_MAX),
      ValorGlobal("pTermoNumeroFolha", "int", "Número de folhas do livro", 1, 999999),
      ValorGlobal("gFiltroLctoCtbDataInicial", "date", "Filtro de lançamentos: data inicial"),
      ValorGlobal("gFiltroLctoCtbDataFinal", "date", "Filtro de lançamentos: data final"),
      ValorGlobal("gFiltroLctoCtbOrigens", "text", "Filtro de lançamentos: origens"),
  };
  return v;
}

}  // namespace

void VerificarValorGlobal(const std::string& nome, const std::string& valor) {
  std::string conhecidos;
  for (const TDefParam& d : ValoresGlobais()) {
    if (SameText(d.Name, Trim(nome))) return VerificarValorParametro(d, valor);
    conhecidos += (conhecidos.empty() ? "" : ", ") + d.Name;
  }
  throw EConvertError("Valor global desconhecido: '" + TextoParaMensagem(nome) + "'. Informe um destes: " + conhecidos +
                      ".");
}

}  // namespace nrw
