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
// A line ended by a lone CR (what an old Mac spreadsheet writes) would read
// as one record of the whole file: refused as such.
struct TRegistroCSV {
  int Linha = 0;
  std::vector<std::string> Campos;
};

std::vector<TRegistroCSV> LerRegistros(std::istream& in, const std::string& origem) {
  std::vector<TRegistroCSV> out;
  std::string texto((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (texto.compare(0, 3, "\xEF\xBB\xBF") == 0) texto.erase(0, 3);  // a spreadsheet's byte-order mark
  // A file that is not UTF-8 is what a spreadsheet saves here by default:
  // code page 1252 (Latin-1 with the typographic signs), read as such.
  else if (!IsValidUtf8(texto)) texto = Cp1252ParaUtf8(texto);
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

// A balance as the ledger writes it: "-" or not, digits (points between
// thousands allowed), "," and decimals or not, then D or C or nothing.
// Gives the number without the points and the letter ("" when it is none).
std::string NumeroDoSaldo(const std::string& v) {
  std::string s = v;
  if (!s.empty() && (s.back() == 'D' || s.back() == 'C')) s.pop_back();
  const std::size_t virgula = s.find(',');
  std::string inteira = s.substr(0, virgula);
  const std::string sinal = !inteira.empty() && inteira[0] == '-' ? "-" : "";
  inteira.erase(0, sinal.size());
  const std::size_t primeiro = inteira.find('.');
  if (primeiro != std::string::npos) {
    // A first group of one to three digits, then "." and three digits each.
    if (primeiro == 0 || primeiro > 3) return "";
    for (std::size_t i = primeiro; i < inteira.size(); ++i)
      if ((i - primeiro) % 4 == 0 ? inteira[i] != '.' || i + 3 >= inteira.size() : inteira[i] < '0' || inteira[i] > '9')
        return "";
    inteira.erase(std::remove(inteira.begin(), inteira.end(), '.'), inteira.end());
  }
  const std::string numero = sinal + inteira + (virgula == std::string::npos ? "" : s.substr(virgula));
  return FormaDeNumero(numero) ? numero : "";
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
    {TTipoColuna::Valor, "amount", "valor (número com vírgula decimal, ex.: 1234,56)", ftFloat,
     "não é um valor (número com vírgula decimal, ex.: 1234,56)."},
    {TTipoColuna::Saldo, "balance", "saldo (valor com D ou C, ex.: 1.234,56D)", ftString,
     "não é um saldo (valor com vírgula decimal e D ou C, ex.: 1.234,56D)."},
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

// Whether `v` (not blank) is a value of the declared kind; an amount or a
// balance beyond what an amount column holds is refused here as beyond the
// limit, naming `onde`.
bool ValeComoDeclarado(TTipoColuna tipo, const std::string& v, const std::string& onde) {
  switch (tipo) {
    case TTipoColuna::Valor:
      if (!FormaDeNumero(v)) return false;
      if (!(std::fabs(StrToFloat(v)) <= kValorMaximo)) RecusarValorForaDoLimite(TextoParaMensagem(v), onde);
      return true;
    case TTipoColuna::Saldo: {
      const std::string numero = NumeroDoSaldo(v);
      if (numero.empty()) return false;
      if (!(std::fabs(StrToFloat(numero)) <= kValorMaximo)) RecusarValorForaDoLimite(TextoParaMensagem(v), onde);
      return true;
    }
    case TTipoColuna::Data: return ehData(v);
    case TTipoColuna::Conta: return SoDigitos(v, 0) && v.size() <= 9;
    case TTipoColuna::Codigo: return ehInteiro32(v);
    default: return true;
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
  for (std::size_t c = 0; c < n; ++c) {
    const std::string& h = cab.Campos[c];
    const std::size_t dp = h.find(':');
    nomes[c] = Trim(dp == std::string::npos ? h : h.substr(0, dp));
    if (nomes[c].empty()) throw Exception(origem + ": coluna " + std::to_string(c + 1) + " sem nome no cabeçalho.");
    for (std::size_t o = 0; o < c; ++o)
      if (SameText(nomes[o], nomes[c])) throw Exception(origem + ": coluna repetida no cabeçalho: " + nomes[c] + ".");
    if (dp != std::string::npos) tipos[c] = TipoDoCabecalho(h.substr(dp + 1), origem + ", coluna " + nomes[c]);
    for (const TColunaDeclarada& d : colunas)
      if (SameText(d.Nome, nomes[c])) declaradas[c] = &d;
    // The report reads a declared column as its definition says.
    if (declaradas[c]) tipos[c] = Tipo(declaradas[c]->Tipo).Campo;
  }
  // Every row has the header's fields: a shorter one is a row cut, or a
  // file of another form, not a row with blank columns.
  for (std::size_t r = 1; r < regs.size(); ++r)
    if (regs[r].Campos.size() != n)
      throw Exception(origem + ", linha " + std::to_string(regs[r].Linha) + ": " + std::to_string(regs[r].Campos.size()) +
                      (regs[r].Campos.size() == 1 ? " campo" : " campos") + ", o cabeçalho tem " + std::to_string(n) + ".");
  // The values of the declared columns, row by row.
  for (std::size_t r = 1; r < regs.size(); ++r)
    for (std::size_t c = 0; c < n; ++c) {
      if (!declaradas[c]) continue;
      const std::string& v = regs[r].Campos[c];
      const std::string onde = origem + ", linha " + std::to_string(regs[r].Linha) + ", coluna " + nomes[c];
      if (v.empty()) {
        if (declaradas[c]->Preenchida) throw Exception(onde + ": em branco; o relatório não imprime uma linha sem ela.");
        continue;
      }
      if (!ValeComoDeclarado(declaradas[c]->Tipo, v, onde))
        throw Exception(onde + ": \"" + TextoParaMensagem(v) + "\" " + Tipo(declaradas[c]->Tipo).Motivo);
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
    ds->FieldDefs().Add(nomes[c], t, t == ftString ? tamanho : 0);
  }
  // The columns the report reads that the file lacks, all of them at once.
  std::vector<std::string> faltam;
  for (const TColunaDeclarada& d : colunas)
    if (!d.Opcional && std::none_of(nomes.begin(), nomes.end(), [&](const std::string& m) { return SameText(m, d.Nome); }))
      faltam.push_back(d.Nome);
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
