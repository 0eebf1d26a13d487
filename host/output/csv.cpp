#include "host/output/csv.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "host/core/centavos.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/core/utf8.h"

namespace nrw {

namespace {
std::string Quote(const std::string& s) {
  if (s.find_first_of(";\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}
}  // namespace

void WriteCSV(TnClientDataSet& ds, std::ostream& out) {
  WriteCSVHeader(ds, out);
  WriteCSVRows(ds, out);
}

namespace {
// The kind a column is read back as, in the header's "NOME:tipo".
const char* TipoDaColuna(TFieldType t) {
  switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint: return "int";
    case ftFloat:
    case ftBCD:
    case ftFMTBcd: return "float";
    case ftDate: return "date";
    case ftDateTime: return "datetime";
    default: return "text";
  }
}
}  // namespace

void WriteCSVHeader(TnClientDataSet& ds, std::ostream& out, bool tipos) {
  for (int i = 0; i < ds.FieldCount(); ++i) {
    const TField* f = ds.Fields(i);
    out << (i ? ";" : "") << Quote(tipos ? f->FieldName() + ":" + TipoDaColuna(f->DataType()) : f->FieldName());
  }
  out << "\n";
}

void WriteCSVRows(TnClientDataSet& ds, std::ostream& out) {
  ds.First();
  while (!ds.Eof()) {
    for (int i = 0; i < ds.FieldCount(); ++i) {
      TField* f = ds.Fields(i);
      out << (i ? ";" : "") << (f->DataType() == ftBlob ? std::string() : Quote(f->AsString()));
    }
    out << "\n";
    ds.Next();
  }
}

// ---- reading -----------------------------------------------------------------

namespace {

// The records of the text: fields split at ";", quoted fields may hold ";",
// doubled quotes and line breaks. Each record keeps the line it starts on.
// A file whose lines end in a lone CR (no LF after it) would read as one
// record of the whole file: refused as such.
struct TRegistroCSV {
  int Linha = 0;
  std::vector<std::string> Campos;
};

// The file's text in UTF-8. A spreadsheet saves a ";"-separated file in
// UTF-8 (with or without a byte-order mark) or in code page 1252 (Latin-1
// with the typographic signs, what it saves here by default), read as
// such. A file in UTF-16 (two bytes a character, a NUL beside every ASCII
// one) is refused saying so, and a NUL elsewhere as no text. A file whose
// lines mix UTF-8 and 1252 (two files joined, a line pasted from another
// program) is refused naming a line of each: read whole as 1252 its UTF-8
// lines would print "Ã§" for "ç", and neither reading takes both.
std::string TextoEmUtf8(std::string texto, const std::string& origem) {
  auto comeca = [&](const char* marca, std::size_t n) { return texto.compare(0, n, marca, n) == 0; };
  if (comeca("\xFF\xFE", 2) || comeca("\xFE\xFF", 2) || (texto.size() >= 2 && (texto[0] == '\0') != (texto[1] == '\0')))
    throw Exception(origem + ": o arquivo está em UTF-16; grave-o em UTF-8 (ou Windows-1252), como texto com os campos "
                             "separados por \";\".");
  const bool marcaUtf8 = comeca("\xEF\xBB\xBF", 3);
  if (marcaUtf8) texto.erase(0, 3);
  auto linhaDe = [&](std::size_t pos) {
    return std::to_string(1 + std::count(texto.begin(), texto.begin() + std::ptrdiff_t(pos), '\n'));
  };
  if (const std::size_t nulo = texto.find('\0'); nulo != std::string::npos)
    throw Exception(origem + ", linha " + linhaDe(nulo) + ": byte nulo; o arquivo não é um texto (grave-o em UTF-8, "
                             "com os campos separados por \";\").");
  if (IsValidUtf8(texto)) return texto;
  // The first line in UTF-8 beyond ASCII, and the first one not in UTF-8.
  std::size_t emUtf8 = std::string::npos, emOutra = std::string::npos;
  for (std::size_t ini = 0; ini < texto.size() && emOutra == std::string::npos;) {
    const std::size_t fim = std::min(texto.find('\n', ini), texto.size());
    const std::string linha = texto.substr(ini, fim - ini);
    if (!IsValidUtf8(linha)) emOutra = ini;
    else if (emUtf8 == std::string::npos && std::any_of(linha.begin(), linha.end(), [](char c) { return c & 0x80; }))
      emUtf8 = ini;
    ini = fim + 1;
  }
  if (marcaUtf8)
    throw Exception(origem + ", linha " + linhaDe(emOutra) + ": a linha não está em UTF-8, e o arquivo começa com a "
                                                             "marca de UTF-8; grave-o todo em UTF-8.");
  if (emUtf8 != std::string::npos)
    throw Exception(origem + ": o arquivo mistura linhas em UTF-8 (linha " + linhaDe(emUtf8) + ") e em Windows-1252 (linha " +
                    linhaDe(emOutra) + "); grave-o todo numa só codificação, de preferência UTF-8.");
  return Cp1252ParaUtf8(texto);
}

std::vector<TRegistroCSV> LerRegistros(std::istream& in, const std::string& origem) {
  std::vector<TRegistroCSV> out;
  const std::string texto =
      TextoEmUtf8(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), origem);
  TRegistroCSV reg;
  std::string campo;
  bool aspas = false, algo = false;
  int linha = 1;
  reg.Linha = 1;
  auto fecharRegistro = [&]() {
    if (algo || !campo.empty() || !reg.Campos.empty()) {
      reg.Campos.push_back(campo);
      out.push_back(reg);
    }
    reg = TRegistroCSV();
    campo.clear();
    algo = false;
  };
  for (std::size_t i = 0; i < texto.size(); ++i) {
    const char c = texto[i];
    if (aspas) {
      if (c == '"' && i + 1 < texto.size() && texto[i + 1] == '"') campo += '"', ++i;
      else if (c == '"') aspas = false;
      else {
        if (c == '\n') ++linha;
        campo += c;
      }
    } else if (c == '"') {
      aspas = algo = true;
    } else if (c == ';') {
      reg.Campos.push_back(campo);
      campo.clear();
      algo = true;
    } else if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n') {
      continue;
    } else if (c == '\r') {
      throw Exception(origem + ", linha " + std::to_string(linha) +
                      ": linha terminada só por CR; grave o arquivo com fim de linha LF ou CR LF.");
    } else if (c == '\n') {
      fecharRegistro();
      reg.Linha = ++linha;
    } else {
      campo += c;
      algo = true;
    }
  }
  if (aspas) throw Exception(origem + ": aspas sem fechamento no registro da linha " + std::to_string(reg.Linha) + ".");
  fecharRegistro();
  return out;
}

bool SoDigitos(const std::string& s, std::size_t de) {
  if (de >= s.size()) return false;
  for (std::size_t i = de; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}
bool ehInteiro(const std::string& s) { return SoDigitos(s, s[0] == '-' ? 1 : 0) && s.size() <= 18; }
bool ehInteiro32(const std::string& s) { return ehInteiro(s) && std::llabs(std::stoll(s)) <= 2147483647LL; }
bool ehNumero(const std::string& s) {
  const std::size_t v = s.find(',');
  if (v == std::string::npos) return ehInteiro(s);
  return ehInteiro(s.substr(0, v)) && SoDigitos(s, v + 1);
}
bool ehData(const std::string& s) {
  if (s.size() != 10 || s[2] != '/' || s[5] != '/') return false;
  TDateTime d;
  return TryStrToDateTime(s, d);
}
bool ehDataHora(const std::string& s) {
  if (s.size() < 16 || !ehData(s.substr(0, 10)) || s[10] != ' ') return false;
  TDateTime d;
  return TryStrToDateTime(s, d);
}

// Written as a date (dd/mm/yyyy, maybe with a time after a blank), whether
// or not the day exists.
bool FormaDeData(const std::string& s) {
  if (s.size() < 10 || (s.size() > 10 && s[10] != ' ') || s[2] != '/' || s[5] != '/') return false;
  for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (s[std::size_t(i)] < '0' || s[std::size_t(i)] > '9') return false;
  return true;
}

// A number however many digits it has: "-" and digits, "," and decimals.
bool FormaDeNumero(const std::string& s) {
  const std::size_t v = s.find(',');
  const std::string inteira = s.substr(0, v);
  return SoDigitos(inteira, inteira[0] == '-' ? 1 : 0) && (v == std::string::npos || SoDigitos(s, v + 1));
}

// Whether a number of that form holds a figure beyond the cent: a decimal
// after the second that is not 0 ("1,005"; "1,000" is 1,00).
bool AlemDoCentavo(const std::string& numero) {
  const std::size_t v = numero.find(',');
  return v != std::string::npos && numero.find_first_not_of('0', std::min(numero.size(), v + 3)) != std::string::npos;
}

// A balance as the ledger writes it: digits (points between thousands
// allowed), "," and decimals or not, then D or C. Gives the number without
// the points and the letter; "" and the reason when it is none.
constexpr const char* kNaoESaldo = "não é um saldo (valor com vírgula decimal e D ou C, ex.: 1.234,56D)";

std::string NumeroDoSaldo(const std::string& v, std::string& motivo) {
  std::string s = v;
  if (s.empty() || (s.back() != 'D' && s.back() != 'C')) {
    motivo = kNaoESaldo + std::string(": falta o D ou o C do seu lado.");
    return "";
  }
  s.pop_back();
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    motivo = kNaoESaldo + std::string(": um saldo não tem sinal; o seu lado é o D ou o C.");
    return "";
  }
  motivo = kNaoESaldo + std::string(".");
  const std::size_t virgula = s.find(',');
  std::string inteira = s.substr(0, virgula);
  const std::size_t primeiro = inteira.find('.');
  if (primeiro != std::string::npos) {
    // A first group of one to three digits, then "." and three digits each.
    if (primeiro == 0 || primeiro > 3) return "";
    for (std::size_t i = primeiro; i < inteira.size(); ++i)
      if ((i - primeiro) % 4 == 0 ? inteira[i] != '.' || i + 3 >= inteira.size() : inteira[i] < '0' || inteira[i] > '9')
        return "";
    inteira.erase(std::remove(inteira.begin(), inteira.end(), '.'), inteira.end());
  }
  const std::string numero = inteira + (virgula == std::string::npos ? "" : s.substr(virgula));
  if (!FormaDeNumero(numero)) return "";
  // Printed as it stands: a third decimal would print beside the cents.
  if (virgula != std::string::npos && s.size() - virgula - 1 > 2) {
    motivo = "tem mais de duas casas decimais: um saldo vai até os centavos (ex.: 1.234,56D).";
    return "";
  }
  motivo.clear();
  return numero;
}

struct TTipoDeclarado {
  TTipoColuna Tipo;
  const char* Nome;
  const char* Descricao;
  TFieldType Campo;  // the table's column
  const char* Motivo;  // why a value is refused
};
const TTipoDeclarado kTipos[] = {
    {TTipoColuna::Texto, "text", "texto", ftString, ""},
    {TTipoColuna::Valor, "amount", "valor (número com vírgula decimal, até os centavos, ex.: 1234,56)", ftFloat,
     "não é um valor (número com vírgula decimal, ex.: 1234,56)."},
    // (why a balance is refused NumeroDoSaldo says, with what it lacks)
    {TTipoColuna::Saldo, "balance", "saldo (valor com D ou C, ex.: 1.234,56D)", ftString, ""},
    {TTipoColuna::Data, "date", "data (dd/mm/aaaa)", ftDate, "não é uma data válida (dd/mm/aaaa)."},
    {TTipoColuna::Conta, "account", "código de conta (número inteiro de até 9 dígitos)", ftInteger,
     "não é um código de conta (número inteiro de até 9 dígitos)."},
    {TTipoColuna::Codigo, "code", "código (número inteiro de 32 bits)", ftInteger,
     "não é um código (número inteiro de 32 bits)."},
};
const TTipoDeclarado& Tipo(TTipoColuna t) {
  for (const TTipoDeclarado& k : kTipos)
    if (k.Tipo == t) return k;
  return kTipos[0];
}

// Why `v` (not blank) is no value of the declared kind, "" when it is one.
// An amount or a balance beyond what an amount column holds is refused
// here as beyond the limit, naming `onde`. An amount holds cents, as the
// schema's NUMERIC(15,2) does: a figure beyond them is refused rather than
// rounded, so that every total is the sum of the cents its lines print and
// the file is mended where it stands.
std::string MotivoDoValor(TTipoColuna tipo, const std::string& v, const std::string& onde) {
  const char* const motivo = Tipo(tipo).Motivo;
  switch (tipo) {
    case TTipoColuna::Valor:
      if (!FormaDeNumero(v)) return motivo;
      if (!(std::fabs(StrToFloat(v)) <= kValorMaximo)) RecusarValorForaDoLimite(TextoParaMensagem(v), onde);
      if (AlemDoCentavo(v)) return "tem mais de duas casas decimais: um valor vai até os centavos (ex.: 1234,56).";
      return "";
    case TTipoColuna::Saldo: {
      std::string porque;
      const std::string numero = NumeroDoSaldo(v, porque);
      if (numero.empty()) return porque;
      if (!(std::fabs(StrToFloat(numero)) <= kValorMaximo)) RecusarValorForaDoLimite(TextoParaMensagem(v), onde);
      return "";
    }
    case TTipoColuna::Data: return ehData(v) ? "" : motivo;
    case TTipoColuna::Conta: return SoDigitos(v, 0) && v.size() <= 9 ? "" : motivo;
    case TTipoColuna::Codigo: return ehInteiro32(v) ? "" : motivo;
    default: return "";
  }
}

TBrancoColuna RegraDeBranco(const TColunaDeclarada& c) {
  if (c.Branco != TBrancoColuna::Padrao) return c.Branco;
  return c.Tipo == TTipoColuna::Texto ? TBrancoColuna::Sempre : TBrancoColuna::Nunca;
}

// Why a blank in the declared column `c` is refused on a row where its
// other column is blank or not (`outraEmBranco`); "" when the row may
// leave it blank.
std::string MotivoDoBranco(const TColunaDeclarada& c, bool outraEmBranco) {
  switch (RegraDeBranco(c)) {
    case TBrancoColuna::Sempre: return "";
    case TBrancoColuna::ComOutra:
      return outraEmBranco ? "" : "em branco, e " + c.Outra + " não: a coluna só fica em branco onde " + c.Outra +
                                      " também fica.";
    case TBrancoColuna::SemOutra:
      return outraEmBranco ? "em branco, e " + c.Outra + " também: a linha precisa de uma das duas." : "";
    default: return "em branco; o relatório não imprime uma linha sem ela.";
  }
}

// The kinds a header may declare, "NOME:tipo".
TFieldType TipoDoCabecalho(const std::string& tipo, const std::string& onde) {
  const std::string t = Trim(tipo);
  if (t == "int") return ftInteger;
  if (t == "float") return ftFloat;
  if (t == "date") return ftDate;
  if (t == "datetime") return ftDateTime;
  if (t == "text") return ftString;
  throw Exception(onde + ": tipo de coluna desconhecido \"" + TextoParaMensagem(tipo) +
                  "\" (use int, float, date, datetime ou text).");
}

bool ValeComo(const std::string& v, TFieldType tipo) {
  switch (tipo) {
    case ftInteger: return ehInteiro32(v);
    case ftLargeint: return ehInteiro(v);
    case ftFloat: return ehNumero(v);
    case ftDate: return ehData(v);
    case ftDateTime: return ehData(v) || ehDataHora(v);
    default: return true;
  }
}

// The names of a list, "A", "A e B", "A, B e C".
std::string ListaDeNomes(const std::vector<std::string>& nomes) {
  std::string s;
  for (std::size_t i = 0; i < nomes.size(); ++i)
    s += (i == 0 ? "" : i + 1 == nomes.size() ? " e " : ", ") + nomes[i];
  return s;
}

}  // namespace

std::string MensagemColunasAusentes(const std::string& origem, const std::vector<std::string>& nomes) {
  return "O arquivo " + origem + " não tem " + (nomes.size() == 1 ? "a coluna " : "as colunas ") + ListaDeNomes(nomes) +
         ", que o relatório lê.";
}

bool TipoColunaPorNome(const std::string& nome, TTipoColuna& tipo) {
  for (const TTipoDeclarado& k : kTipos)
    if (nome == k.Nome) return tipo = k.Tipo, true;
  return false;
}
const char* DescricaoDoTipoColuna(TTipoColuna tipo) { return Tipo(tipo).Descricao; }

std::string DescricaoDoBranco(const TColunaDeclarada& coluna) {
  switch (RegraDeBranco(coluna)) {
    case TBrancoColuna::Nunca: return ", em toda linha";
    case TBrancoColuna::Sempre: return coluna.Tipo == TTipoColuna::Texto ? "" : ", pode ficar em branco";
    case TBrancoColuna::ComOutra: return ", em branco só onde " + coluna.Outra + " também está";
    case TBrancoColuna::SemOutra: return ", em branco só onde " + coluna.Outra + " está preenchida";
    default: return "";
  }
}

std::unique_ptr<TnClientDataSet> ReadCSV(std::istream& in, const std::string& origem, std::vector<int>* linhas,
                                         const std::vector<TColunaDeclarada>& colunas) {
  std::vector<TRegistroCSV> regs = LerRegistros(in, origem);
  if (regs.empty()) throw Exception(origem + ": arquivo sem cabeçalho (nomes das colunas separados por \";\").");
  const TRegistroCSV& cab = regs.front();
  const std::size_t n = cab.Campos.size();
  // A header of one field holding "," or a tab is a file separated by
  // commas or tabs (what a spreadsheet set to another language, or told to
  // save text, writes): said so, rather than read as one column.
  if (n == 1 && cab.Campos[0].find(',') != std::string::npos)
    throw Exception(origem + ": o cabeçalho não tem \";\": os campos são separados por \";\", não por \",\" "
                             "(no arquivo, \"" + TextoParaMensagem(cab.Campos[0]) + "\").");
  if (n == 1 && cab.Campos[0].find('\t') != std::string::npos)
    throw Exception(origem + ": o cabeçalho não tem \";\": os campos são separados por \";\", não por tabulação.");
  std::vector<std::string> nomes(n);
  std::vector<TFieldType> tipos(n, ftUnknown);
  std::vector<const TColunaDeclarada*> declaradas(n, nullptr);
  // The declared column a header's name is, by its name or another
  // spelling the definition gives it.
  auto declaradaPorNome = [&](const std::string& nome) -> const TColunaDeclarada* {
    for (const TColunaDeclarada& d : colunas) {
      if (SameText(d.Nome, nome)) return &d;
      for (const std::string& outro : d.OutrosNomes)
        if (SameText(outro, nome)) return &d;
    }
    return nullptr;
  };
  for (std::size_t c = 0; c < n; ++c) {
    const std::string& h = cab.Campos[c];
    const std::size_t dp = h.find(':');
    nomes[c] = Trim(dp == std::string::npos ? h : h.substr(0, dp));
    if (nomes[c].empty()) throw Exception(origem + ": coluna " + std::to_string(c + 1) + " sem nome no cabeçalho.");
    declaradas[c] = declaradaPorNome(nomes[c]);
    for (std::size_t o = 0; o < c; ++o) {
      if (SameText(nomes[o], nomes[c])) throw Exception(origem + ": coluna repetida no cabeçalho: " + nomes[c] + ".");
      if (declaradas[c] && declaradas[o] == declaradas[c])
        throw Exception(origem + ": as colunas " + nomes[o] + " e " + nomes[c] + " do cabeçalho são a mesma coluna (" +
                        declaradas[c]->Nome + ").");
    }
    if (dp != std::string::npos) tipos[c] = TipoDoCabecalho(h.substr(dp + 1), origem + ", coluna " + nomes[c]);
    // The report reads a declared column as its definition says.
    if (declaradas[c]) tipos[c] = Tipo(declaradas[c]->Tipo).Campo;
  }
  // Every row has the header's fields: a shorter one is a row cut, or a
  // file of another form, not a row with blank columns.
  for (std::size_t r = 1; r < regs.size(); ++r)
    if (regs[r].Campos.size() != n)
      throw Exception(origem + ", linha " + std::to_string(regs[r].Linha) + ": " + std::to_string(regs[r].Campos.size()) +
                      (regs[r].Campos.size() == 1 ? " campo" : " campos") + ", o cabeçalho tem " + std::to_string(n) + ".");
  // The field of the column a blank rule names (n: the file lacks it, so
  // it is blank on every row).
  std::vector<std::size_t> outra(n, n);
  for (std::size_t c = 0; c < n; ++c)
    for (std::size_t o = 0; declaradas[c] && !declaradas[c]->Outra.empty() && o < n; ++o)
      if (declaradas[o] && SameText(declaradas[o]->Nome, declaradas[c]->Outra)) outra[c] = o;
  // The values of the declared columns, row by row.
  for (std::size_t r = 1; r < regs.size(); ++r)
    for (std::size_t c = 0; c < n; ++c) {
      if (!declaradas[c]) continue;
      const std::string& v = regs[r].Campos[c];
      const std::string onde = origem + ", linha " + std::to_string(regs[r].Linha) + ", coluna " + nomes[c];
      const std::string motivo =
          v.empty() ? MotivoDoBranco(*declaradas[c], outra[c] == n || regs[r].Campos[outra[c]].empty())
                    : MotivoDoValor(declaradas[c]->Tipo, v, onde);
      if (motivo.empty()) continue;
      throw Exception(onde + ": " + (v.empty() ? "" : "\"" + TextoParaMensagem(v) + "\" ") + motivo);
    }
  auto ds = std::make_unique<TnClientDataSet>();
  for (std::size_t c = 0; c < n; ++c) {
    TFieldType t = tipos[c];
    int tamanho = 1;
    for (std::size_t r = 1; r < regs.size(); ++r)
      tamanho = std::max<int>(tamanho, Utf8Length(regs[r].Campos[c]));
    if (t == ftUnknown) {
      // The narrowest kind every non-empty value reads as.
      static const TFieldType kOrdem[] = {ftInteger, ftLargeint, ftFloat, ftDate, ftDateTime};
      t = ftString;
      bool algum = false;
      for (std::size_t r = 1; r < regs.size() && !algum; ++r) algum = !regs[r].Campos[c].empty();
      if (algum)
        for (TFieldType k : kOrdem) {
          bool todos = true;
          for (std::size_t r = 1; r < regs.size() && todos; ++r)
            todos = regs[r].Campos[c].empty() || ValeComo(regs[r].Campos[c], k);
          if (todos) {
            t = k;
            break;
          }
        }
      // A column of dates with a day that does not exist (31/02) is no
      // column of texts: the day is refused where it stands.
      bool datas = false;
      for (std::size_t r = 1; r < regs.size() && !datas; ++r) datas = ehData(regs[r].Campos[c].substr(0, 10));
      if (t == ftString && datas)
        for (std::size_t r = 1; r < regs.size(); ++r)
          if (FormaDeData(regs[r].Campos[c]) && !ValeComo(regs[r].Campos[c], ftDateTime))
            throw Exception(origem + ", linha " + std::to_string(regs[r].Linha) + ", coluna " + nomes[c] + ": \"" +
                            TextoParaMensagem(regs[r].Campos[c]) + "\" não é uma data válida (dd/mm/aaaa).");
    } else if (!declaradas[c]) {
      for (std::size_t r = 1; r < regs.size(); ++r)
        if (!regs[r].Campos[c].empty() && !ValeComo(regs[r].Campos[c], t))
          throw Exception(origem + ", linha " + std::to_string(regs[r].Linha) + ", coluna " + nomes[c] + ": \"" +
                          TextoParaMensagem(regs[r].Campos[c]) + "\" não é um valor do tipo da coluna.");
    }
    // A column the file spells another way is the report's column.
    ds->FieldDefs().Add(declaradas[c] ? declaradas[c]->Nome : nomes[c], t, t == ftString ? tamanho : 0);
  }
  // The columns the report reads that the file lacks, all of them at once.
  std::vector<std::string> faltam;
  for (const TColunaDeclarada& d : colunas)
    if (!d.Opcional && std::find(declaradas.begin(), declaradas.end(), &d) == declaradas.end()) faltam.push_back(d.Nome);
  if (!faltam.empty()) throw Exception(MensagemColunasAusentes(origem, faltam));
  ds->CreateDataSet();
  std::vector<Variant> valores(n);
  for (std::size_t r = 1; r < regs.size(); ++r) {
    for (std::size_t c = 0; c < n; ++c) {
      const std::string& v = regs[r].Campos[c];
      const TFieldType t = ds->Fields(int(c))->DataType();
      if (v.empty()) valores[c] = t == ftString ? Variant(std::string()) : Variant();
      else if (t == ftInteger || t == ftLargeint) valores[c] = Variant(static_cast<long long>(std::stoll(v)));
      else if (t == ftFloat) valores[c] = Variant(StrToFloat(v));
      else if (t == ftDate || t == ftDateTime) valores[c] = Variant::Date(StrToDateTime(v));
      else valores[c] = Variant(v);
    }
    ds->AppendRecord(valores);
    if (linhas) linhas->push_back(regs[r].Linha);
  }
  ds->First();
  return ds;
}

std::string LocalizarNoCSV(std::istream& in, const std::string& valor) {
  std::vector<TRegistroCSV> regs;
  try {
    regs = LerRegistros(in, "");
  } catch (const Exception&) {
    return "";
  }
  for (std::size_t r = 1; r < regs.size(); ++r)
    for (std::size_t c = 0; c < regs[r].Campos.size(); ++c)
      if (regs[r].Campos[c] == valor) {
        std::string nome = c < regs[0].Campos.size() ? regs[0].Campos[c] : std::string();
        nome = Trim(nome.substr(0, nome.find(':')));
        return "linha " + std::to_string(regs[r].Linha) + ", coluna " + (nome.empty() ? std::to_string(c + 1) : nome);
      }
  return "";
}

}  // namespace nrw
