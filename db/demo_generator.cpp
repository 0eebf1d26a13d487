// The deterministic demo ledger (see demo_generator.h for what it holds).
//
// Everything comes from one seed through a splitmix64 generator; nothing
// reads the clock or the environment. Each company draws from its own stream
// derived from the seed, so the data of one company does not depend on how
// many companies were asked for. Entries are generated day by day in date
// order; the year-end closing, the management entries, the budgets and the
// bank statements are derived from the entries as they are written, so they
// agree with them by construction. The stored sums (SALDOCTB 'LN',
// SALDOCTBMENSAL) are rebuilt from the entries at the end of the load and
// kept by the database's triggers from then on (stored_sums.h).
#include "db/demo_generator.h"
#include "db/stored_sums.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>

#include "db/demo_catalog.h"
#include "host/core/exception.h"
#include "host/core/rtl.h"
#include "host/data/connection.h"

namespace nrw {

namespace {

using namespace demo;

// ---- random numbers ----------------------------------------------------------

class TRandom {
public:
  explicit TRandom(uint64_t seed) : FState(seed) {}
  uint64_t Next() {
    uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 <= result < n (n > 0); the modulo bias is irrelevant at these sizes.
  int64_t Below(int64_t n) { return n > 0 ? int64_t(Next() % uint64_t(n)) : 0; }
  int Range(int lo, int hi) { return lo + int(Below(int64_t(hi) - lo + 1)); }
  double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
  bool Chance(double p) { return Unit() < p; }
  std::string Digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char('0' + Below(10));
    return s;
  }

private:
  uint64_t FState;
};

uint64_t MixSeed(uint32_t seed, uint64_t stream) {
  TRandom r((uint64_t(seed) << 20) ^ (stream * 0x2545F4914F6CDD1Dull));
  r.Next();
  return r.Next();
}

// ---- dates -------------------------------------------------------------------

// Day numbers here count from 1970-01-01 (TDateTime 25569).
constexpr int64_t kUnixEpoch = 25569;

struct TDate {
  int Y = 0, M = 0, D = 0;
  int64_t Days() const { return int64_t(EncodeDate(Y, M, D)) - kUnixEpoch; }
  TDateTime Value() const { return double(Days() + kUnixEpoch); }  // day 0 = 1899-12-30
  int DayOfWeek() const { return int(((Days() % 7) + 11) % 7); }  // 0 Sunday .. 6 Saturday
  bool operator<(const TDate& o) const { return std::tie(Y, M, D) < std::tie(o.Y, o.M, o.D); }
  bool operator==(const TDate& o) const { return Y == o.Y && M == o.M && D == o.D; }
  bool operator<=(const TDate& o) const { return !(o < *this); }
};

const TDate kFimAtividade{kAtividadeEncerradaAno, kAtividadeEncerradaMes, kAtividadeEncerradaDia};

TDate FromDays(int64_t z) {
  TDate t;
  DecodeDate(double(z + kUnixEpoch), t.Y, t.M, t.D);
  return t;
}

int DaysInMonthOf(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

bool IsHoliday(const TDate& d) {
  static const int fixed[][2] = {{1, 1}, {4, 21}, {5, 1}, {9, 7}, {10, 12}, {11, 2}, {11, 15}, {12, 25}};
  for (const auto& h : fixed)
    if (d.M == h[0] && d.D == h[1]) return true;
  return false;
}

bool IsBusinessDay(const TDate& d) {
  int w = d.DayOfWeek();
  return w != 0 && w != 6 && !IsHoliday(d);
}

std::vector<TDate> BusinessDays(int year) {
  std::vector<TDate> out;
  for (int64_t z = TDate{year, 1, 1}.Days(); z <= TDate{year, 12, 31}.Days(); ++z) {
    TDate d = FromDays(z);
    if (IsBusinessDay(d)) out.push_back(d);
  }
  return out;
}

TDate LastBusinessDay(int y, int m) {
  TDate d{y, m, DaysInMonthOf(y, m)};
  while (!IsBusinessDay(d)) d = FromDays(d.Days() - 1);
  return d;
}

Variant VDate(const TDate& d) { return Variant::Date(d.Value()); }
Variant VDate(int y, int m, int d) { return VDate(TDate{y, m, d}); }
Variant VMoney(int64_t cents) { return Variant(double(cents) / 100.0); }
Variant VInt(int64_t v) { return Variant(static_cast<long long>(v)); }
Variant VText(const std::string& s) { return s.empty() ? Variant() : Variant(s); }
Variant VOptInt(int v) { return v ? VInt(v) : Variant(); }

std::string Pad(int64_t v, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(v));
  return buf;
}

std::string MonthRef(const TDate& d) { return Pad(d.M, 2) + "/" + std::to_string(d.Y); }

// ---- small encoders: an RTF body and a PNG logo ---------------------------------

// Plain text (UTF-8) as an RTF document; letters beyond ASCII as \'xx (cp1252
// agrees with Latin-1 for the Portuguese letters), paragraphs at "\n".
std::string Rtf(const std::string& text) {
  std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 ";
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      out += "\\par ";
    } else if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += char(c);
    } else if (c < 0x80) {
      out += char(c);
    } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
      unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3Fu);
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\'%02x", cp & 0xFFu);
      out += buf;
    } else {
      out += '?';
      while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) ++i;
    }
  }
  return out + "\\par }";
}

// The practices note as the notes' editor saves it: the text in a body
// group of its own after the font table, more than twelve paragraphs with
// bold, italic and underlined runs, accented letters as \'xx, and a table
// of the useful lives between the editor's marks "\tblstart" and "\tblend".
std::string PracticesNote() {
  std::string b;
  auto par = [&](const std::string& rtf) { b += rtf + "\\par\n"; };
  par("{\\b 1. Base de prepara\\'e7\\'e3o}");
  par("As demonstra\\'e7\\'f5es cont\\'e1beis foram elaboradas de acordo com as pr\\'e1ticas cont\\'e1beis "
      "adotadas no Brasil, aplic\\'e1veis \\'e0s pequenas e m\\'e9dias empresas ({\\i NBC TG 1000}).");
  par("{\\b 2. Apura\\'e7\\'e3o do resultado}");
  par("O resultado \\'e9 apurado pelo {\\ul regime de compet\\'eancia}: receitas e despesas s\\'e3o reconhecidas "
      "no per\\'edodo em que ocorrem, independentemente de recebimento ou pagamento.");
  par("{\\b 3. Caixa e equivalentes de caixa}");
  par("Incluem saldos de caixa, dep\\'f3sitos banc\\'e1rios e aplica\\'e7\\'f5es de liquidez imediata, com risco "
      "insignificante de mudan\\'e7a de valor.");
  par("{\\b 4. Contas a receber}");
  par("Registradas pelo valor faturado, deduzidas da {\\i perda estimada com cr\\'e9ditos de liquida\\'e7\\'e3o "
      "duvidosa}, constitu\\'edda em montante considerado suficiente pela administra\\'e7\\'e3o.");
  par("{\\b 5. Estoques}");
  par("Avaliados pelo custo m\\'e9dio de aquisi\\'e7\\'e3o ou produ\\'e7\\'e3o, inferior ao valor de "
      "realiza\\'e7\\'e3o.");
  par("{\\b 6. Imobilizado}");
  par("Registrado pelo custo de aquisi\\'e7\\'e3o, deduzido da deprecia\\'e7\\'e3o acumulada, calculada pelo "
      "m\\'e9todo linear \\'e0s taxas que consideram a vida \\'fatil dos bens:");
  b += "\\tblstart\n";
  const char* rows[][2] = {{"{\\b Classe de bens}", "{\\b Vida \\'fatil}"},
                           {"Edifica\\'e7\\'f5es", "25 anos"},
                           {"M\\'e1quinas e equipamentos", "10 anos"},
                           {"Ve\\'edculos", "5 anos"}};
  for (const auto& r : rows)
    b += std::string("\\trowd\\cellx4500\\cellx7000 \\intbl ") + r[0] + "\\cell " + r[1] + "\\cell\\row\n";
  b += "\\tblend\\pard\n";
  par("{\\b 7. Fornecedores e empr\\'e9stimos}");
  par("Demonstrados pelos valores conhecidos ou calcul\\'e1veis, acrescidos dos encargos e varia\\'e7\\'f5es "
      "incorridos at\\'e9 a data do balan\\'e7o.");
  par("{\\b 8. Provis\\'f5es}");
  par("Reconhecidas quando h\\'e1 obriga\\'e7\\'e3o presente resultante de evento passado e a sa\\'edda de "
      "recursos \\'e9 {\\b\\i prov\\'e1vel} e mensur\\'e1vel com seguran\\'e7a.");
  par("{\\b 9. Tributos sobre o lucro}");
  par("O imposto de renda e a contribui\\'e7\\'e3o social s\\'e3o calculados pelas al\\'edquotas vigentes sobre o "
      "lucro tribut\\'e1vel do exerc\\'edcio.");
  par("{\\b 10. Uso de estimativas}");
  par("A prepara\\'e7\\'e3o das demonstra\\'e7\\'f5es requer estimativas da administra\\'e7\\'e3o; os "
      "resultados efetivos podem divergir delas.");
  return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n{\\f0\\fs20 " + b + "}}";
}

uint32_t Crc32(const std::string& data, std::size_t from = 0) {
  static uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    ready = true;
  }
  uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = from; i < data.size(); ++i) c = table[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void Put32(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xFF);
}

void PngChunk(std::string& png, const char* type, const std::string& data) {
  Put32(png, uint32_t(data.size()));
  std::string body = std::string(type, 4) + data;
  png += body;
  Put32(png, Crc32(body));
}

// A small square logo: a coloured field with a white diagonal band,
// written as a PNG with stored (uncompressed) deflate blocks.
std::string LogoPng(unsigned char r, unsigned char g, unsigned char b) {
  const int size = 48;
  std::string raw;
  for (int y = 0; y < size; ++y) {
    raw += char(0);  // filter: none
    for (int x = 0; x < size; ++x) {
      bool band = std::abs(x - y) < 6;
      raw += char(band ? 255 : r);
      raw += char(band ? 255 : g);
      raw += char(band ? 255 : b);
    }
  }
  std::string z = "\x78\x01";
  z += char(1);  // final stored block
  uint16_t len = uint16_t(raw.size());
  z += char(len & 0xFF);
  z += char(len >> 8);
  z += char(~len & 0xFF);
  z += char((~len >> 8) & 0xFF);
  z += raw;
  uint32_t a = 1, bsum = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    bsum = (bsum + a) % 65521;
  }
  Put32(z, (bsum << 16) | a);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  Put32(ihdr, size);
  Put32(ihdr, size);
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
  PngChunk(png, "IHDR", ihdr);
  PngChunk(png, "IDAT", z);
  PngChunk(png, "IEND", "");
  return png;
}

std::string Utf16Le(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// ---- inserts -------------------------------------------------------------------

// A prepared insert. On PostgreSQL rows are sent in multi-row statements
// (one round trip per batch instead of per row); call Flush before relying
// on the rows being in the table.
class TInsert {
public:
  TInsert(TnConnection& conn, const std::string& table, const std::string& columns) : FConn(conn), FTable(table), FColumnList(columns) {
    std::size_t start = 0;
    while (start < columns.size()) {
      std::size_t end = columns.find(',', start);
      if (end == std::string::npos) end = columns.size();
      std::string col = columns.substr(start, end - start);
      col.erase(0, col.find_first_not_of(' '));
      col.erase(col.find_last_not_of(' ') + 1);
      FColumns.push_back(col);
      start = end + 1;
    }
    const int columnsCount = int(FColumns.size());
    FBatch = conn.Engine() == "postgresql" ? std::max(1, std::min(200, 20000 / columnsCount)) : 1;
  }
  void operator()(const std::vector<Variant>& values) {
    if (values.size() != FColumns.size()) throw Exception("Demo: número de valores incorreto para " + FTable + ".");
    if (FBatch == 1) {
      Statement(1).Run(values);
      return;
    }
    FPending.insert(FPending.end(), values.begin(), values.end());
    if (++FRows == FBatch) Flush();
  }
  void Flush() {
    if (!FRows) return;
    Statement(FRows).Run(FPending);
    FPending.clear();
    FRows = 0;
  }

private:
  TnConnection::Statement& Statement(int rows) {
    auto& slot = FStatements[rows];
    if (!slot) {
      std::string sql = "insert into " + FTable + " (" + FColumnList + ") values ";
      int marker = 0;
      for (int r = 0; r < rows; ++r) {
        sql += r ? ", (" : "(";
        for (std::size_t c = 0; c < FColumns.size(); ++c) sql += (c ? ", :" : ":") + FColumns[c] + "_" + std::to_string(marker++);
        sql += ")";
      }
      slot = FConn.Prepare(sql);
    }
    return *slot;
  }

  TnConnection& FConn;
  std::string FTable, FColumnList;
  std::vector<std::string> FColumns;
  int FBatch = 1, FRows = 0;
  std::vector<Variant> FPending;
  std::map<int, std::unique_ptr<TnConnection::Statement>> FStatements;
};

// ---- the chart -------------------------------------------------------------------

struct TAccount {
  std::string Classif, Descr, DescrEn;
  int Code = 0;
  int Tipo = 2;      // 1 synthetic, 2 analytic
  int Natur = 1;
  int Ctrl = 2;      // 1 daily, 2 monthly, 3 none
  int Emitir = 1;    // enters the balance sheet
  unsigned Charts = 3;
  int Level = 1;
  int Group = 1;     // first digit
};

int LevelOf(const std::string& classif) { return int(std::count(classif.begin(), classif.end(), '.')) + 1; }

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Under a classification: the account itself or any below it.
bool Under(const std::string& classif, const std::string& parent) {
  return classif == parent || StartsWith(classif, parent + ".");
}

std::vector<TAccount> BuildChart() {
  std::vector<TAccount> out;
  auto add = [&](const std::string& classif, const std::string& descr, const std::string& en, unsigned charts, int nature) {
    TAccount a;
    a.Classif = classif;
    a.Descr = descr;
    a.DescrEn = en;
    a.Charts = charts;
    a.Level = LevelOf(classif);
    a.Group = classif[0] - '0';
    static const int groupNature[] = {0, 1, -1, -1, 1, -1};
    a.Natur = nature ? nature : groupNature[a.Group];
    out.push_back(a);
  };
  for (int i = 0; i < kAccountCount; ++i) {
    const TAccountDef& def = kAccounts[i];
    add(def.Classif, def.Descr, def.DescrEn, def.Charts, def.Nature);
    // One account per customer and per supplier, below their headings.
    std::string c = def.Classif;
    if (c == "1.1.02.001" || c == "2.1.01.001") {
      int role = c[0] == '1' ? 1 : 2, seq = 0;
      for (int p = 0; p < kPersonCount; ++p)
        if (kPersons[p].Role == role)
          add(c + "." + Pad(++seq, 2), kPersons[p].Name,
              std::string(role == 1 ? "Customer " : "Supplier ") + kPersons[p].Name, 3, 0);
    }
  }
  // Types, controls and reduced codes: code = 1000 x group + 100 x second
  // level + running number inside the second level, which leaves gaps.
  std::map<std::string, int> seqBySecond;
  for (std::size_t i = 0; i < out.size(); ++i) {
    TAccount& a = out[i];
    bool hasChild = i + 1 < out.size() && StartsWith(out[i + 1].Classif, a.Classif + ".");
    a.Tipo = hasChild ? 1 : 2;
    a.Emitir = a.Group <= 2 ? 1 : 0;
    if (a.Tipo == 1) a.Ctrl = 3;
    else if (Under(a.Classif, "1.1.01")) a.Ctrl = 1;
    else if (a.Group <= 2) a.Ctrl = 2;
    else a.Ctrl = 3;
    int second = a.Level >= 2 ? a.Classif[2] - '0' : 0;
    int base = 1000 * a.Group + 100 * second;
    if (a.Level <= 2) a.Code = base;
    else a.Code = base + ++seqBySecond[a.Classif.substr(0, 3)];
  }
  return out;
}

// ---- companies -------------------------------------------------------------------

struct TBranch {
  int Code = 1;
  std::string Name, Nick;
  int City = 0;          // index into kCities
  int StreetType = 1;
  std::string Street, Number, District, Zip;
  int TipoInscr = 2;     // 1 CPF, 2 CNPJ, 3 CEI
  std::string Inscr, InscrEstad;
  TDate Start;
  TDate End;             // Y == 0: still active
  int Weight = 1;
};

struct TCompanyDef {
  int Code = 0;
  std::string Name;
  unsigned Kind = kCom;
  int Chart = 1;
  int64_t CapitalCents = 0;
  std::vector<TBranch> Branches;
  bool FunctionalCurrency = false;
  bool Restated = false;
  bool OneSided = false;
  bool ProfitLossRoles = true;
  bool BankStatements = false;
  bool Implanted = false;
  int NumeroDcto = 0;
  int HeaderKind = 1;
  int EntryWeight = 1;
  int Scale = 1;         // size of the business: multiplies the amounts of everything but sales
  unsigned char Colour[3] = {0, 0, 0};
  bool Logo = false;
};

int CityIndex(int ibge) {
  for (int i = 0; i < kCityCount; ++i)
    if (kCities[i].Code == ibge) return i;
  return 0;
}

TBranch Branch(int code, const std::string& name, const std::string& nick, int ibge, int streetType,
               const std::string& street, const std::string& number, const std::string& district,
               const std::string& zip, TDate start, TDate end = TDate{}) {
  TBranch b;
  b.Code = code;
  b.Name = name;
  b.Nick = nick;
  b.City = CityIndex(ibge);
  b.StreetType = streetType;
  b.Street = street;
  b.Number = number;
  b.District = district;
  b.Zip = zip;
  b.Start = start;
  b.End = end;
  b.Weight = code == 1 ? 6 : 2;
  return b;
}

std::vector<TCompanyDef> CompanyDefs(int count, TRandom& rnd) {
  std::vector<TCompanyDef> out;
  for (int code = 1; code <= count; ++code) {
    TCompanyDef c;
    c.Code = code;
    switch (code) {
      case 1:
        c.Name = "Comercial Aurora Ltda";
        c.Kind = kCom;
        c.CapitalCents = 50000000;
        c.Branches = {Branch(1, "Comercial Aurora - Matriz", "MATRIZ", 3550308, 2, "Paulista", "1578", "Bela Vista", "01310200", {2012, 3, 1}),
                      Branch(2, "Comercial Aurora - Filial Rio de Janeiro", "RIO", 3304557, 1, "da Assembleia", "10", "Centro", "20011000", {2015, 8, 3}),
                      Branch(3, "Comercial Aurora - Filial Belo Horizonte", "BH", 3106200, 2, "Afonso Pena", "3000", "Funcionários", "30130007", {2019, 5, 2}, {kDemoFirstYear + 1, 9, 30})};
        c.BankStatements = true;
        c.NumeroDcto = 1;
        c.EntryWeight = 3;
        c.Colour[0] = 200, c.Colour[1] = 120, c.Colour[2] = 20;
        c.Logo = true;
        break;
      case 2:
        c.Name = "Metalúrgica Atlântico S.A.";
        c.Kind = kInd;
        c.CapitalCents = 200000000;
        c.Branches = {Branch(1, "Metalúrgica Atlântico - Matriz", "MATRIZ", 2704302, 2, "Fernandes Lima", "2500", "Farol", "57055000", {2005, 6, 1}),
                      Branch(2, "Metalúrgica Atlântico - Filial Recife", "RECIFE", 2611606, 1, "do Bom Jesus", "125", "Recife", "50030170", {2018, 1, 15})};
        c.FunctionalCurrency = true;
        c.Restated = true;
        c.OneSided = true;
        c.NumeroDcto = 1;
        c.HeaderKind = 2;
        c.EntryWeight = 2;
        c.Scale = 3;
        c.Colour[0] = 20, c.Colour[1] = 60, c.Colour[2] = 140;
        c.Logo = true;
        break;
      case 3:
        c.Name = "José Batista Ferreira";
        c.Kind = kRur;
        c.Chart = 2;
        c.Branches = {Branch(1, "Fazenda Boa Esperança", "FAZENDA", 5218805, 4, "GO-174", "km 32", "Zona Rural", "75900000", {2010, 1, 4})};
        c.Branches[0].TipoInscr = 1;
        c.Implanted = true;
        c.Scale = 6;
        break;
      case 4:
        c.Name = "Construtora Horizonte Ltda";
        c.Kind = kCon;
        c.CapitalCents = 80000000;
        c.Branches = {Branch(1, "Construtora Horizonte - Matriz", "MATRIZ", 4106902, 1, "XV de Novembro", "700", "Centro", "80020310", {2014, 2, 10}),
                      Branch(2, "Obra Residencial Jardim Londrina", "OBRALDA", 4113700, 1, "Sergipe", "1200", "Centro", "86010360", {kDemoFirstYear, 4, 3})};
        c.Branches[1].TipoInscr = 3;
        c.ProfitLossRoles = false;
        c.NumeroDcto = 1;
        c.EntryWeight = 2;
        c.Scale = 8;
        break;
      default: {
        static const int cities[] = {4314902, 2927408, 4205407, 3509502, 5208707};
        static const char* const districts[] = {"Centro", "Comércio", "Centro", "Cambuí", "Setor Oeste"};
        int k = (code - 5) % 5;
        c.Name = "Empresa Demonstração " + std::to_string(code) + " Ltda";
        c.Kind = kCom;
        c.CapitalCents = 20000000;
        c.Branches = {Branch(1, c.Name + " - Matriz", "MATRIZ", cities[k], 1, "das Flores", std::to_string(100 + 7 * code), districts[k],
                             Pad(10000000 + code * 1234567 % 89999999, 8), {2016, 1, 4})};
        break;
      }
    }
    // Registrations: one CNPJ root per company, branch order in the CNPJ.
    std::string root = rnd.Digits(8);
    if (root[0] == '0') root[0] = '1';
    std::string cpf = CompleteCPF(rnd.Digits(9));
    for (TBranch& b : c.Branches) {
      if (b.TipoInscr == 1) b.Inscr = cpf;
      else if (b.TipoInscr == 3) b.Inscr = CompleteCEI(rnd.Digits(10));
      else b.Inscr = CompleteCNPJ(root + Pad(b.Code, 4));
      b.InscrEstad = rnd.Digits(9);
    }
    out.push_back(c);
  }
  return out;
}

// ---- the generator ---------------------------------------------------------------

// One accounting entry on its way to the database.
struct TEntry {
  TDate Date;
  int Estab = 1;
  int Deb = 0, Cred = 0;      // 0: no account on that side
  int64_t Cents = 0;
  int Hist = 0;
  std::string Compl, Doc, Origin = "LM";
  int Batch = 0;
  int User = 1;
  int Person = -1;            // index into kPersons
  int Fiscal = 0;             // 1 fiscal entry, 2 fiscal exit
  const char* BankText = nullptr;
  bool Closing = false;       // year-end closing: no management split, no budget actuals
  // Balance-control entries (BalanceControlEntries): with PastZero >= 0 the
  // amount is what the account the entry lowers holds when it is posted, plus
  // PastZero; Tag adds the amount to a tally, Undoes takes a tally's sum.
  // None of them draws from the random streams.
  int64_t PastZero = -1;
  int Tag = 0, Undoes = 0;
};

struct TMgmtPart {
  int Centre;
  int Natur;
  int64_t Cents;
};

class TGenerator {
public:
  TGenerator(TnConnection& conn, const TDemoOptions& options)
      : C(conn), O(options), R(MixSeed(options.Seed, 0)), Chart(BuildChart()) {
    for (std::size_t i = 0; i < Chart.size(); ++i) {
      ByClassif[Chart[i].Classif] = int(i);
      ByCode[Chart[i].Code] = int(i);
    }
    for (int p = 0; p < kPersonCount; ++p) {
      const char* parent = kPersons[p].Role == 1 ? "1.1.02.001" : "2.1.01.001";
      PersonAccount.push_back(Chart[ByName(std::string(parent) + "." + Pad(SeqOfPerson(p), 2))].Code);
    }
  }

  void Run();

private:
  void RuralCashWithoutProperty();

  TnConnection& C;
  TDemoOptions O;
  TRandom R;
  std::vector<TAccount> Chart;
  std::unordered_map<std::string, int> ByClassif;
  std::unordered_map<int, int> ByCode;
  std::vector<int> PersonAccount;   // account code of each person
  std::vector<int64_t> Bal;         // current company's balance per chart index, debit positive
  std::vector<TCompanyDef> Companies;
  std::map<int64_t, double> UsdRate;  // day number -> rate (weekends carry the last one)
  std::unordered_map<std::string, std::unique_ptr<TInsert>> Inserts;

  // per company state
  struct TCentre {
    int Code;
    std::string Classif;
    int Tipo;
  };
  const TCompanyDef* Co = nullptr;
  TRandom CR{0};
  int64_t LastKey = 0, LastZeroing = 0, LastFiscalIn = 0, LastFiscalOut = 0, LastBankSeq = 0, LastCardSeq = 0;
  int64_t NextDoc = 0;
  std::vector<TCentre> Centres;
  std::set<int> CostControlled;
  std::map<int, std::vector<std::pair<int, int>>> Apportionment;  // account -> (centre, percent x 100)
  std::set<int> Inactive;                                         // deactivated accounts of the company
  std::map<std::pair<int, int>, int64_t> YearNet, YearNetMoeda;           // first-year result accounts, debit positive
  std::map<std::tuple<int, int, int>, int64_t> YearNetCentre;             // (account, branch, centre)
  std::map<std::tuple<int, int, int>, int64_t> Actual;                    // (branch, account, month) for budgets
  std::map<std::tuple<int, int, int, int>, int64_t> ActualCentre;         // (branch, centre, account, month)
  std::map<int, int64_t> Tallies;                                         // balance-control entries by tag

  int ByName(const std::string& classif) const {
    auto it = ByClassif.find(classif);
    if (it == ByClassif.end()) throw Exception("Demo: conta " + classif + " não existe no plano.");
    return it->second;
  }
  int Code(const std::string& classif) const { return Chart[ByName(classif)].Code; }
  const TAccount& Account(int code) const { return Chart[ByCode.at(code)]; }
  static int SeqOfPerson(int p) {
    int seq = 0;
    for (int i = 0; i <= p; ++i)
      if (kPersons[i].Role == kPersons[p].Role) ++seq;
    return seq;
  }
  TInsert& Ins(const std::string& table, const std::string& columns) {
    auto& slot = Inserts[table];
    if (!slot) slot = std::make_unique<TInsert>(C, table, columns);
    return *slot;
  }
  bool InChart(const TAccount& a, const TCompanyDef& co) const { return (a.Charts & unsigned(co.Chart)) != 0; }
  bool Usable(int code) const { return !Inactive.count(code); }

  void GlobalTables();
  void Rates();
  void StandardCharts();
  void Statements();
  void Definitions(const std::string& keyColumn, int key, const std::string& prefix, bool company);
  void CompanyTables(const TCompanyDef& co);
  void CostCentres(const TCompanyDef& co);
  void Notes(const TCompanyDef& co);
  void Entries(const TCompanyDef& co, int64_t budget);
  void Budgets(const TCompanyDef& co);
  void Implanted(const TCompanyDef& co);
  void BalanceControlEntries(const TCompanyDef& co, std::vector<TEntry>& second);

  void EmitYear(int year, int64_t randomCount, std::vector<TEntry>& specials);
  void RandomEvent(const TDate& day, int64_t room, const std::vector<int>& templates, const std::vector<int64_t>& cumulative,
                   std::vector<TEntry>& out);
  bool TryTemplate(const TDate& day, const TTemplateDef& tp, std::vector<TEntry>& out);
  void Companions(TEntry main, std::vector<TEntry>& out);
  int ResolveSlot(const char* slot, bool debitSide, int& person);
  TEntry Describe(TEntry e, const TTemplateDef& tp);
  int PickBranch(const TDate& day);
  void Post(TEntry& e, const std::vector<TMgmtPart>* closingParts = nullptr);
  std::vector<TMgmtPart> ApportionFault(const TEntry& e, int64_t key, int side, const std::vector<TMgmtPart>& parts);
  int FaultStage = 0;     // apportionment faults written so far (0..3)
  int64_t FaultKey = 0;   // the entry of the last one
  std::vector<TMgmtPart> Apportion(int account, int64_t cents, int natur);
  void CloseYear(int year);
  bool IsResult(int code) const { int g = Account(code).Group; return g == 3 || g == 4; }
  bool IsBank(int code) const { return Under(Account(code).Classif, "1.1.01.003"); }
  int64_t& BalanceOf(int code) { return Bal[std::size_t(ByCode.at(code))]; }
  // What an account holds in the direction of its nature.
  int64_t Holds(int code) { return Account(code).Natur == 1 ? BalanceOf(code) : -BalanceOf(code); }
  // Whether posting on that side lowers a balance-sheet account.
  bool Lowers(int code, bool debitSide) const {
    const TAccount& a = Account(code);
    return a.Group <= 2 && (debitSide ? a.Natur == -1 : a.Natur == 1);
  }
  bool IsPersonAccount(int code) const {
    const std::string& c = Account(code).Classif;
    return Account(code).Level == 5 && (Under(c, "1.1.02.001") || Under(c, "2.1.01.001"));
  }
  int Activity(const TDate& d) {
    // The draw comes first, so the stream of figures is the same whatever
    // the activity's end.
    if (d.Y > kDemoFirstYear && CR.Chance(0.3) && !(Co->Code == kAtividadeEncerradaEmpresa && kFimAtividade < d)) return 2;
    return 1;
  }
  int64_t MoedaCents(const TDate& d, int64_t cents) const {
    auto it = UsdRate.upper_bound(d.Days());
    double rate = it == UsdRate.begin() ? 5.0 : std::prev(it)->second;
    return std::llround(double(cents) / rate);
  }
};

// ---- global tables ------------------------------------------------------------------

void TGenerator::GlobalTables() {
  auto& usuario = Ins("USUARIO", "CODIGOUSUARIO, NOMEUSUARIO");
  const char* users[] = {"Administrador", "Maria Oliveira", "Carlos Souza", "Ana Paula Lima"};
  for (int i = 0; i < 4; ++i) usuario({VInt(i + 1), users[i]});
  // The administrator may generate digital signatures; the others hold no rights.
  auto& direito = Ins("DIREITOUSUARIO", "CODIGOUSUARIO, NOMEDIREITO, NIVELDIREITO");
  direito({VInt(1), "DireitoControleGerarAssinaturaDigital", "8"});

  auto& tipo = Ins("TIPOLOGRADOURO", "CODIGOTIPOLOGRAD, DESCRTIPOLOGRAD");
  for (int i = 0; i < kStreetTypeCount; ++i) tipo({VInt(kStreetTypes[i].Code), kStreetTypes[i].Descr});

  auto& municipio = Ins("MUNICIPIO", "SIGLAESTADO, CODIGOMUNIC, NOMEMUNIC");
  for (int i = 0; i < kCityCount; ++i) municipio({kCities[i].State, VInt(kCities[i].Code), kCities[i].Name});

  auto& orgao = Ins("ORGAOEMISSOR", "CODIGOORGAOEMISSOR, SIGLAORGAOEMISSOR");
  const char* orgaos[] = {"SSP", "DETRAN", "PF", "IFP"};
  for (int i = 0; i < 4; ++i) orgao({VInt(i + 1), orgaos[i]});

  auto& contador = Ins("CONTADOR",
                       "CODIGOCONT, NOMECONT, INSCRFEDERAL, NUMEROREG, SIGLAESTADO, CODIGOMUNIC, CODIGOTIPOLOGRAD, "
                       "ENDERECOCONT, NUMENDERCONT, COMPLENDERCONT, BAIRROENDERCONT, CEPENDERCONT");
  contador({VInt(1), "Patrícia Nogueira Santos", CompleteCPF(R.Digits(9)), "SP-123456/O-8", "SP", VInt(3550308), VInt(1),
            "Vergueiro", "1200", "Sala 45", "Liberdade", "01504000"});
  contador({VInt(2), "Escritório Contábil Nordeste Ltda", CompleteCNPJ(std::to_string(R.Range(10000000, 99999999)) + "0001"),
            "AL-004321/O-2", "AL", VInt(2704302), VInt(2), "Dom Antônio Brandão", "333", Variant(), "Farol", "57051190"});

  auto& moeda = Ins("MOEDA", "CODIGOMOEDA, NOMEMOEDA, SIGLAMOEDA, TIPOCOTACAO");
  moeda({VInt(1), "Real", "R$", VInt(1)});
  moeda({VInt(2), "Dólar Americano", "US$", VInt(1)});
  moeda({VInt(3), "Euro", "€", VInt(1)});
  moeda({VInt(4), "Unidade Fiscal do Estado", "UFE", VInt(2)});

  auto& idioma = Ins("IDIOMA", "CODIGOIDIOMA, DESCRIDIOMA");
  idioma({VInt(1), "Português"});
  idioma({VInt(2), "Inglês"});
  idioma({VInt(3), "Espanhol"});

  auto& origem = Ins("ORIGEMLCTOCTB", "CODIGOORIGLCTOCTB, DESCRORIGLCTOCTB");
  const char* origins[][2] = {{"1", "Importação de planilha"},
                              {"2", "Integração bancária"},
                              {"AA", "Ajuste de exercício reelaborado"},
                              {"AI", "Ajuste para IFRS"},
                              {"EN", "Encerramento do exercício"},
                              {"FI", "Financeiro"},
                              {"FP", "Folha de pagamento"},
                              {"FS", "Escrita fiscal"},
                              {"LM", "Lançamento manual"},
                              {"PA", "Controle patrimonial"}};
  for (const auto& o : origins) origem({o[0], o[1]});

  auto& grupo = Ins("GRUPOHISTCTB", "CODIGOGRUPOHISTCTB, DESCRGRUPOHISTCTB");
  for (int i = 0; i < kHistoryGroupCount; ++i) grupo({VInt(kHistoryGroups[i].Code), kHistoryGroups[i].Descr});
  auto& hist = Ins("HISTORICOCTB", "CODIGOHISTCTB, DESCRHISTCTB, CODIGOGRUPOHISTCTB");
  for (int i = 0; i < kHistoryCount; ++i) hist({VInt(kHistories[i].Code), kHistories[i].Descr, VInt(kHistories[i].Group)});

  auto& abrev = Ins("ABREVIACAOCTB", "ABREVIACAO, DESCRICAO");
  for (int i = 0; i < kAbbreviationCount; ++i) abrev({kAbbreviations[i].Abbrev, kAbbreviations[i].Descr});

  auto& pessoa = Ins("PESSOA", "CODIGOPESSOA, NOMEPESSOA, TIPOINSCR, INSCRFEDERAL");
  for (int p = 0; p < kPersonCount; ++p) {
    bool cpf = kPersons[p].Kind == 1;
    std::string inscr = cpf ? CompleteCPF(R.Digits(9)) : CompleteCNPJ(std::to_string(R.Range(10000000, 99999999)) + "0001");
    pessoa({VInt(p + 1), kPersons[p].Name, VInt(cpf ? 1 : 2), inscr});
  }
  // Person groups with the ranges of their customers' and suppliers' accounts.
  int cliIni = Chart[ByName("1.1.02.001")].Code + 1, forIni = Chart[ByName("2.1.01.001")].Code + 1;
  int cliFim = cliIni, forFim = forIni;
  for (int p = 0; p < kPersonCount; ++p) {
    if (kPersons[p].Role == 1) cliFim = std::max(cliFim, PersonAccount[p]);
    else forFim = std::max(forFim, PersonAccount[p]);
  }
  auto& gru = Ins("GRUPESSOA", "CODIGOGRUPESSOA, DESCRGRUPESSOA, INTCONTACLIINI, INTCONTACLIFIM, INTCONTAFORINI, INTCONTAFORFIM");
  gru({VInt(1), "Clientes e Fornecedores - Comércio e Indústria", VInt(cliIni), VInt(cliFim), VInt(forIni), VInt(forFim)});
  gru({VInt(2), "Clientes e Fornecedores - Atividade Rural", VInt(cliIni), VInt(cliFim), VInt(forIni), VInt(forFim)});
  auto& gpc = Ins("GRUPESSOACONTACTB", "CODIGOGRUPESSOA, CODIGOPESSOA, CONTACTBCLI, CONTACTBFOR");
  for (int g = 1; g <= 2; ++g)
    for (int p = 0; p < kPersonCount; ++p) {
      if (g == 2 && !kPersons[p].Rural) continue;
      bool cli = kPersons[p].Role == 1;
      gpc({VInt(g), VInt(p + 1), cli ? VInt(PersonAccount[p]) : Variant(), cli ? Variant() : VInt(PersonAccount[p])});
    }

  auto& imovel = Ins("IMOVELRURALPESSOAFISICA", "CODIGOIMOVEL, NOMEIMOVEL");
  imovel({VInt(1), "Fazenda Boa Esperança - Rio Verde/GO"});
  imovel({VInt(2), "Sítio Santa Luzia - Rio Verde/GO"});

  auto& gruaud = Ins("GRUAUDITORIA", "CODIGOGRUAUDITORIA, DESCRGRUAUDITORIA");
  gruaud({VInt(1), "Disponibilidades"});
  gruaud({VInt(2), "Tributos sobre Vendas"});
  gruaud({VInt(3), "Folha de Pagamento"});
  auto& grurec = Ins("GRURECEITA", "CODIGOGRURECEITA, DESCRGRURECEITA");
  grurec({VInt(1), "Receita Bruta"});
  grurec({VInt(2), "Receitas Financeiras"});
}

void TGenerator::Rates() {
  // Daily quotations on business days from a month before the first year,
  // as a small random walk; a monthly one for the state fiscal unit.
  auto& cot = Ins("COTACAO", "CODIGOMOEDA, DATACOTACAO, VALORCOTACAO");
  double usd = 5.2500, eur = 5.6200, ufe = 4.1500;
  TDate first{kDemoFirstYear - 1, 12, 1}, last{kDemoFirstYear + 1, 12, 31};
  double lastUsd = usd;
  for (int64_t z = first.Days(); z <= last.Days(); ++z) {
    TDate d = FromDays(z);
    if (IsBusinessDay(d)) {
      usd = std::round(usd * (1.0 + (R.Unit() - 0.5) * 0.016) * 10000.0) / 10000.0;
      eur = std::round(eur * (1.0 + (R.Unit() - 0.5) * 0.014) * 10000.0) / 10000.0;
      cot({VInt(2), VDate(d), Variant(usd)});
      // The euro has no quotation in the first days of April 2024 (a feed
      // that failed for a week): amounts of those days convert at an outdated rate.
      if (!(d.Y == kDemoFirstYear + 1 && d.M == 4 && d.D <= 9)) cot({VInt(3), VDate(d), Variant(eur)});
      lastUsd = usd;
    }
    UsdRate[z] = lastUsd;
    if (d.D == 1) {
      ufe = std::round(ufe * (1.0 + R.Unit() * 0.006) * 10000.0) / 10000.0;
      cot({VInt(4), VDate(d), Variant(ufe)});
    }
  }
}

// ---- standard charts and their definitions -------------------------------------------

void TGenerator::StandardCharts() {
  auto& cad = Ins("CADPLANOPADRAO", "CODIGOPADRAO, DESCRPLANO");
  cad({VInt(1), "Plano Padrão - Comércio, Indústria e Serviços"});
  cad({VInt(2), "Plano Padrão - Atividade Rural"});
  auto& plano = Ins("PLANOPADRAO", "CODIGOPADRAO, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, CTRLSALDO, EMITIRBALANCO");
  for (int chart = 1; chart <= 2; ++chart)
    for (const TAccount& a : Chart)
      if (a.Charts & unsigned(chart))
        plano({VInt(chart), VInt(a.Code), a.Classif, a.Descr, VInt(a.Tipo), VInt(a.Natur), VInt(a.Ctrl), VInt(a.Emitir)});
  // History groups allowed on the accounts the usual entries touch.
  auto& plpad = Ins("PLPADGRUPOHIST", "CODIGOPADRAO, CONTACTB, CODIGOGRUPOHISTCTB");
  for (int chart = 1; chart <= 2; ++chart) {
    std::set<std::pair<int, int>> rel;
    unsigned kinds = chart == 1 ? (kCom | kInd | kCon) : kRur;
    for (int t = 0; t < kTemplateCount; ++t) {
      if (!(kTemplates[t].Kinds & kinds)) continue;
      int group = kHistories[kTemplates[t].History - 1].Group;
      for (const char* slot : {kTemplates[t].Debit, kTemplates[t].Credit})
        if (slot[0] != '@') rel.insert({Code(slot), group});
    }
    for (const auto& [acct, group] : rel) plpad({VInt(chart), VInt(acct), VInt(group)});
  }
  Definitions("CODIGOPADRAO", 1, "PLPAD", false);
  Definitions("CODIGOPADRAO", 2, "PLPAD", false);
}

// Ratios, revenues and audit rules of a chart (standard: PLPAD*, company: PLESP*).
void TGenerator::Definitions(const std::string& keyColumn, int key, const std::string& prefix, bool company) {
  const std::string origin = company ? ", ORIGEMDADO" : "";
  auto head = [&](std::vector<Variant> v, int origemDado) {
    if (company) v.push_back(VInt(origemDado));
    return v;
  };
  // Ratios: numerator lines TIPOINDICE 2, denominator lines 1.
  auto& ind = Ins(prefix + "INDICE", keyColumn + ", CODIGOINDICE, DESCRINDICE, TIPORESULTADO, NUMERODECIMAL, OBSERVACAO" + origin);
  auto& indSeq = Ins(prefix + "INDICESEQ", keyColumn + ", CODIGOINDICE, TIPOINDICE, SEQ, CONTACTB, TIPOSALDO, OPERACAO");
  // Saldo 0: the balance kind by the account's group (current balance for
  // groups 1 and 2, movement otherwise); any other value is the line's own.
  struct TLine { int Tipo; const char* Classif; int Operacao; int Saldo = 0; };
  struct TRatio { const char* Descr; int Result; int Decimals; const char* Obs; std::vector<TLine> Lines; int Origem; };
  const std::vector<TRatio> ratios = {
      {"Liquidez Corrente", 1, 2, "Para cada R$ 1,00 de dívida de curto prazo a empresa dispõe de [INDICE] de ativos circulantes.",
       {{2, "1.1", 1}, {1, "2.1", 1}}, 1},
      {"Liquidez Seca", 1, 2, "Liquidez sem considerar os estoques: [INDICE].", {{2, "1.1", 1}, {2, "1.1.04", 2}, {1, "2.1", 1}}, 1},
      {"Endividamento Geral", 2, 2, nullptr, {{2, "2.1", 1}, {2, "2.2", 1}, {1, "1", 1}}, 1},
      {"Margem Bruta", 2, 2, "Margem bruta sobre a receita bruta.", {{2, "3.1", 1}, {2, "3.2", 2}, {2, "4.1", 2}, {1, "3.1", 1}}, 2},
      {"Participação das Despesas Financeiras", 2, 4, nullptr, {{2, "4.3", 1}, {1, "3.1", 1}}, 0},
      // Ratio lines on the average balance (6) and on the previous balance (1).
      {"Giro do Ativo", 1, 2, "O ativo girou [indice] vezes no período.", {{2, "3.1", 1, 2}, {1, "1", 1, 6}}, 1},
      {"Variação do Patrimônio Líquido", 2, 2, nullptr, {{2, "2.3", 1, 5}, {2, "2.3", 2, 1}, {1, "2.3", 1, 1}}, 1},
  };
  for (std::size_t i = 0; i < ratios.size(); ++i) {
    const TRatio& r = ratios[i];
    ind(head({VInt(key), VInt(int(i) + 1), r.Descr, VInt(r.Result), VInt(r.Decimals), r.Obs ? Variant(r.Obs) : Variant()}, r.Origem));
    std::map<int, int> seq;
    for (const TLine& l : r.Lines)
      indSeq({VInt(key), VInt(int(i) + 1), VInt(l.Tipo), VInt(++seq[l.Tipo]), VInt(Code(l.Classif)),
              VInt(l.Saldo ? l.Saldo : l.Classif[0] <= '2' ? 5 : 2), VInt(l.Operacao)});
  }
  // Revenues.
  auto& rec = Ins(prefix + "RECEITA", keyColumn + ", CODIGORECEITA, CODIGOGRURECEITA, DESCRRECEITA" + origin);
  auto& recSeq = Ins(prefix + "RECEITASEQ", keyColumn + ", CODIGORECEITA, SEQ, CONTACTB, TIPOSALDO, OPERACAO");
  struct TRevenue { int Group; const char* Descr; std::vector<std::pair<const char*, int>> Lines; int Origem; };
  const std::vector<TRevenue> revenues = {
      {1, "Receita Líquida de Vendas", {{"3.1.01.001", 1}, {"3.1.01.002", 1}, {"3.2.02.001", 2}}, 1},
      {1, "Receita de Serviços", {{"3.1.01.003", 1}, {"3.2.01.004", 2}}, 1},
      {2, "Receitas Financeiras", {{"3.3.01.001", 1}, {"3.3.01.002", 1}, {"3.3.01.003", 1}}, 2},
      {2, "Variação Cambial Líquida", {{"3.3.01.004", 1}, {"4.3.01.004", 2}}, 0},
  };
  for (std::size_t i = 0; i < revenues.size(); ++i) {
    const TRevenue& r = revenues[i];
    rec(head({VInt(key), VInt(int(i) + 1), VInt(r.Group), r.Descr}, r.Origem));
    int seq = 0;
    for (const auto& [classif, op] : r.Lines) recSeq({VInt(key), VInt(int(i) + 1), VInt(++seq), VInt(Code(classif)), VInt(2), VInt(op)});
  }
  // Audit rules: origin lines (1) against confront lines (2).
  auto& regra = Ins(prefix + "REGRAAUDCTB", keyColumn + ", CODIGOREGRAAUDCTB, DESCRREGRAAUDCTB, CODIGOGRUAUDITORIA" + origin);
  auto& regraSeq = Ins(prefix + "REGRAAUDCTBSEQ", keyColumn + ", CODIGOREGRAAUDCTB, SEQ, TIPOREGRAAUDCTB, CONTACTB, TIPOSALDO, OPERACAO");
  struct TRule { const char* Descr; int Group; std::vector<std::tuple<int, const char*, int, int>> Lines; int Origem; };
  const std::vector<TRule> rules = {
      {"Disponível igual à soma de caixa, bancos e aplicações", 1,
       {{1, "1.1.01", 5, 1}, {2, "1.1.01.001", 5, 1}, {2, "1.1.01.002", 5, 1}, {2, "1.1.01.003", 5, 1}, {2, "1.1.01.004", 5, 1}}, 1},
      {"ICMS sobre vendas apropriado igual ao ICMS a recolher", 2, {{1, "3.2.01.001", 3, 1}, {2, "2.1.04.001", 4, 1}}, 1},
      {"Salários apropriados iguais aos salários a pagar", 3, {{1, "4.2.01.001", 3, 1}, {2, "2.1.02.001", 4, 1}}, 2},
      {"Recolhimentos de INSS não superam a provisão", 3, {{1, "2.1.03.001", 3, 1}, {2, "4.2.01.004", 2, 1}}, 0},
      // A line that subtracts (operation 2): the sides are equal.
      {"Disponível menos caixa igual a bancos e aplicações", 1,
       {{1, "1.1.01", 5, 1}, {1, "1.1.01.001", 5, 2}, {2, "1.1.01.002", 5, 1}, {2, "1.1.01.003", 5, 1}, {2, "1.1.01.004", 5, 1}}, 1},
      // Sides that differ: what came into the available funds against what left.
      {"Entradas no disponível iguais às saídas", 1, {{1, "1.1.01", 3, 1}, {2, "1.1.01", 4, 1}}, 2},
  };
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const TRule& r = rules[i];
    regra(head({VInt(key), VInt(int(i) + 1), r.Descr, VInt(r.Group)}, r.Origem));
    int seq = 0;
    for (const auto& [tipo, classif, saldo, op] : r.Lines)
      regraSeq({VInt(key), VInt(int(i) + 1), VInt(++seq), VInt(tipo), VInt(Code(classif)), VInt(saldo), VInt(op)});
  }
}

// Statement layouts: a balance sheet, an income statement, a funds statement
// and the statements by layout (value added, direct and indirect cash flow,
// retained earnings, comprehensive income), each company choosing them.
void TGenerator::Statements() {
  auto& cfg = Ins("CFGDRE", "CODIGODRE, DESCRDRE, MASCCLASSIFDRE, TIPODRE");
  cfg({VInt(1), "Balanço Patrimonial", "9.99.999", VInt(1)});
  cfg({VInt(2), "Demonstração do Resultado do Exercício", "99.99", VInt(2)});
  cfg({VInt(3), "Demonstração das Origens e Aplicações de Recursos", "9.99", VInt(3)});
  auto& dre = Ins("DRE",
                  "CODIGODRE, CONTADRE, CLASSIFCONTADRE, DESCRCONTADRE, TIPOCLASSIFDRE, TIPOCONTADRE, FORMULACONTADRE, "
                  "NATUREZACONTADRE, TIPOSALDOCONTACTB, CALCULARCONTADRE, IMPRIMIRCONTADRE, IMPCONTADREREGIME");
  auto& det = Ins("DREDETALHE", "CODIGODRE, CONTADRE, CONTADRECALC, OPERACAO");
  auto& map = Ins("DRECONTA", "CODIGODRE, CONTADRE, CLASSIFCONTA, OPERACAO");
  // Line kinds: '1' fed by accounts (DRECONTA), '2' computed from other lines
  // (DREDETALHE), '3' a formula over line numbers written [n].
  struct TLine {
    int Line;
    const char* Classif;
    const char* Descr;
    char Kind;
    int Nature;
    std::vector<std::pair<const char*, int>> Accounts;  // classification, operation
    std::vector<std::pair<int, int>> Lines;             // line, operation
    const char* Formula;
    int Print = 1;   // IMPRIMIRCONTADRE
    int Regime = 0;  // IMPCONTADREREGIME
    int Saldo = 0;   // TIPOSALDOCONTACTB of the line (0: the layout's)
  };
  auto emit = [&](int code, int saldo, const std::vector<TLine>& lines) {
    for (const TLine& l : lines) {
      bool synthetic = false;
      for (const TLine& o : lines)
        if (StartsWith(o.Classif, std::string(l.Classif) + ".")) synthetic = true;
      dre({VInt(code), VInt(l.Line), l.Classif, l.Descr, VInt(synthetic ? 1 : 2), std::string(1, l.Kind),
           l.Formula ? Variant(l.Formula) : Variant(), VInt(l.Nature), VInt(l.Saldo ? l.Saldo : saldo), VInt(1), VInt(l.Print),
           VInt(l.Regime)});
      for (const auto& [classif, op] : l.Accounts) map({VInt(code), VInt(l.Line), classif, VInt(op)});
      for (const auto& [line, op] : l.Lines) det({VInt(code), VInt(l.Line), VInt(line), VInt(op)});
    }
  };
  emit(1, 5,
       {{1, "1", "ATIVO", '2', 1, {}, {{2, 1}, {8, 1}}, nullptr},
        {2, "1.01", "ATIVO CIRCULANTE", '1', 1, {{"1.1", 1}}, {}, nullptr},
        {3, "1.01.001", "Disponível", '1', 1, {{"1.1.01", 1}}, {}, nullptr},
        {4, "1.01.002", "Clientes", '1', 1, {{"1.1.02", 1}}, {}, nullptr},
        {5, "1.01.003", "Outros Créditos", '1', 1, {{"1.1.03", 1}}, {}, nullptr},
        {6, "1.01.004", "Estoques", '1', 1, {{"1.1.04", 1}}, {}, nullptr},
        {7, "1.01.005", "Despesas Antecipadas", '1', 1, {{"1.1.05", 1}}, {}, nullptr},
        {8, "1.02", "ATIVO NÃO CIRCULANTE", '1', 1, {{"1.2", 1}}, {}, nullptr},
        {9, "1.02.001", "Realizável a Longo Prazo", '1', 1, {{"1.2.01", 1}}, {}, nullptr},
        {10, "1.02.002", "Investimentos", '1', 1, {{"1.2.02", 1}}, {}, nullptr},
        {11, "1.02.003", "Imobilizado", '1', 1, {{"1.2.03", 1}}, {}, nullptr},
        {12, "1.02.004", "Intangível", '1', 1, {{"1.2.04", 1}}, {}, nullptr},
        {20, "2", "PASSIVO E PATRIMÔNIO LÍQUIDO", '2', -1, {}, {{21, 1}, {25, 1}, {27, 1}}, nullptr},
        {21, "2.01", "PASSIVO CIRCULANTE", '1', -1, {{"2.1", 1}}, {}, nullptr},
        {22, "2.01.001", "Fornecedores", '1', -1, {{"2.1.01", 1}}, {}, nullptr},
        {23, "2.01.002", "Obrigações Trabalhistas e Sociais", '1', -1, {{"2.1.02", 1}, {"2.1.03", 1}}, {}, nullptr},
        {24, "2.01.003", "Obrigações Tributárias e Outras", '1', -1, {{"2.1.04", 1}, {"2.1.05", 1}, {"2.1.06", 1}}, {}, nullptr},
        {25, "2.02", "PASSIVO NÃO CIRCULANTE", '1', -1, {{"2.2", 1}}, {}, nullptr},
        {26, "2.02.001", "Empréstimos e Financiamentos", '1', -1, {{"2.2.01", 1}}, {}, nullptr},
        {27, "2.03", "PATRIMÔNIO LÍQUIDO", '2', -1, {}, {{28, 1}, {29, 1}, {30, 1}, {31, 1}}, nullptr},
        {28, "2.03.001", "Capital Social", '1', -1, {{"2.3.01", 1}}, {}, nullptr},
        {29, "2.03.002", "Reservas", '1', -1, {{"2.3.02", 1}}, {}, nullptr},
        {30, "2.03.003", "Lucros ou Prejuízos Acumulados", '1', -1, {{"2.3.03", 1}}, {}, nullptr},
        {31, "2.03.004", "Resultado do Exercício", '1', -1, {{"3", 1}, {"4", 1}, {"5", 1}}, {}, nullptr}});
  emit(2, 2,
       {{20, "00", "OPERAÇÕES CONTINUADAS", '1', -1, {}, {}, nullptr, 7},
        {1, "01", "RECEITA OPERACIONAL BRUTA", '1', -1, {{"3.1", 1}}, {}, nullptr},
        {2, "01.01", "Venda de Mercadorias e Produtos", '1', -1, {{"3.1.01.001", 1}, {"3.1.01.002", 1}}, {}, nullptr},
        {3, "01.02", "Prestação de Serviços", '1', -1, {{"3.1.01.003", 1}}, {}, nullptr},
        {21, "01.03", "Venda da Produção Rural", '1', -1, {{"3.1.01.004", 1}}, {}, nullptr, 2},
        {4, "02", "DEDUÇÕES DA RECEITA BRUTA", '1', 1, {{"3.2", 1}}, {}, nullptr},
        {5, "03", "RECEITA OPERACIONAL LÍQUIDA", '2', -1, {}, {{1, 1}, {4, 2}}, nullptr},
        {6, "04", "CUSTOS DAS VENDAS E SERVIÇOS", '1', 1, {{"4.1", 1}}, {}, nullptr},
        {7, "05", "LUCRO BRUTO", '2', -1, {}, {{5, 1}, {6, 2}}, nullptr},
        {8, "06", "DESPESAS OPERACIONAIS", '1', 1, {{"4.2", 1}}, {}, nullptr},
        {9, "06.01", "Despesas com Pessoal", '1', 1, {{"4.2.01", 1}}, {}, nullptr},
        {10, "06.02", "Despesas Administrativas", '1', 1, {{"4.2.02", 1}}, {}, nullptr},
        {11, "06.03", "Despesas Comerciais", '1', 1, {{"4.2.03", 1}}, {}, nullptr},
        {12, "06.04", "Despesas Tributárias", '1', 1, {{"4.2.04", 1}}, {}, nullptr},
        {13, "07", "RESULTADO FINANCEIRO", '2', -1, {}, {{14, 1}, {15, 2}}, nullptr},
        {14, "07.01", "Receitas Financeiras", '1', -1, {{"3.3", 1}}, {}, nullptr},
        {15, "07.02", "Despesas Financeiras", '1', 1, {{"4.3", 1}}, {}, nullptr},
        {16, "08", "RESULTADO ANTES DOS TRIBUTOS SOBRE O LUCRO", '2', -1, {}, {{7, 1}, {8, 2}, {13, 1}}, nullptr},
        {17, "09", "TRIBUTOS SOBRE O LUCRO", '1', 1, {{"4.4", 1}}, {}, nullptr},
        {22, "09.01", "IRPJ e CSLL - Lucro Real", '1', 1, {{"4.4", 1}}, {}, nullptr, 1, 1},
        {23, "09.02", "Tributos do Simples Nacional", '1', 1, {{"4.4", 1}}, {}, nullptr, 1, 3},
        {18, "10", "RESULTADO LÍQUIDO DO EXERCÍCIO", '2', -1, {}, {{16, 1}, {17, 2}}, nullptr},
        {19, "11", "MARGEM LÍQUIDA (%)", '3', -1, {}, {}, "([18] / [5]) * 100"}});
  // Funds: sources less applications is the change in working capital
  // (current assets less current liabilities). The acquisitions of fixed and
  // intangible assets are their gross movement (depreciation apart), so the
  // depreciation added back is counted once; the dividends proposed leave
  // equity for a current liability, so they are an application and the
  // equity movement line adds them back (line 7 is not printed).
  emit(3, 2,
       {{1, "1", "ORIGENS DE RECURSOS", '2', -1, {}, {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}, nullptr},
        {2, "1.01", "Resultado Líquido do Exercício", '1', -1, {{"3", 1}, {"4", 1}, {"5", 1}}, {}, nullptr},
        {3, "1.02", "Depreciações e Amortizações", '1', -1, {{"1.2.03.009", 1}, {"1.2.04.002", 1}}, {}, nullptr},
        {4, "1.03", "Empréstimos de Longo Prazo", '1', -1, {{"2.2", 1}}, {}, nullptr},
        {5, "1.04", "Aumento de Capital", '1', -1, {{"2.3.01", 1}}, {}, nullptr},
        {6, "1.05", "Outras Variações do Patrimônio Líquido", '3', -1, {}, {}, "[7] + [13]"},
        {10, "2", "APLICAÇÕES DE RECURSOS", '2', 1, {}, {{11, 1}, {12, 1}, {13, 1}, {14, 1}}, nullptr},
        {11, "2.01", "Aquisições de Imobilizado", '1', 1, {{"1.2.03", 1}, {"1.2.03.009", 2}}, {}, nullptr},
        {12, "2.02", "Aquisições de Intangível", '1', 1, {{"1.2.04", 1}, {"1.2.04.002", 2}}, {}, nullptr},
        {13, "2.03", "Dividendos Propostos", '1', 1, {{"2.1.06.003", 1}}, {}, nullptr, 1, 0, 4},
        {14, "2.04", "Realizável a Longo Prazo e Investimentos", '1', 1, {{"1.2.01", 1}, {"1.2.02", 1}}, {}, nullptr},
        {20, "3", "VARIAÇÃO DO CAPITAL CIRCULANTE LÍQUIDO", '2', -1, {}, {{1, 1}, {10, 2}}, nullptr},
        {7, "9", "Movimento de Reservas e Lucros Acumulados", '1', -1, {{"2.3.02", 1}, {"2.3.03", 1}}, {}, nullptr, 0}});

  // The statements by layout. Every account line shows its natural side; in
  // the cash flows every line is the cash effect (credit side positive) of
  // the period's movement of its accounts, each account outside cash in one
  // line, so the last line is the change in cash (1.1.01).
  cfg({VInt(4), "Demonstração do Valor Adicionado", "9.99", VInt(4)});
  cfg({VInt(5), "Demonstração dos Fluxos de Caixa - Método Direto", "9.99", VInt(5)});
  cfg({VInt(6), "Demonstração dos Fluxos de Caixa - Método Indireto", "9.99", VInt(6)});
  cfg({VInt(7), "Demonstração dos Lucros ou Prejuízos Acumulados", "9.99", VInt(7)});
  cfg({VInt(8), "Demonstração do Resultado Abrangente", "9.99", VInt(8)});
  // Value added: what the company generated, then how it was distributed;
  // the distribution adds up to the value added, each part on the credit
  // side (the expenses subtracted), so the printed lines add up.
  emit(4, 2,
       {{30, "0", "GERAÇÃO DO VALOR ADICIONADO", '1', -1, {}, {}, nullptr, 7},
        {1, "1", "RECEITAS", '1', -1, {{"3.1", 1}}, {}, nullptr},
        {2, "2", "INSUMOS ADQUIRIDOS DE TERCEIROS", '1', 1, {{"4.1", 1}, {"4.2.02", 1}, {"4.2.03", 1}}, {}, nullptr},
        {3, "3", "VALOR ADICIONADO BRUTO", '2', -1, {}, {{1, 1}, {2, 2}}, nullptr},
        {4, "4", "VALOR ADICIONADO RECEBIDO EM TRANSFERÊNCIA", '1', -1, {{"3.3", 1}}, {}, nullptr},
        {5, "5", "VALOR ADICIONADO TOTAL A DISTRIBUIR", '2', -1, {}, {{3, 1}, {4, 1}}, nullptr},
        {10, "6", "DISTRIBUIÇÃO DO VALOR ADICIONADO", '2', -1, {}, {{11, 1}, {12, 1}, {13, 1}, {14, 1}}, nullptr},
        {11, "6.01", "Pessoal", '1', -1, {{"4.2.01", 2}}, {}, nullptr},
        {12, "6.02", "Impostos, Taxas e Contribuições", '1', -1, {{"3.2", 2}, {"4.2.04", 2}, {"4.4", 2}}, {}, nullptr},
        {13, "6.03", "Remuneração de Capitais de Terceiros", '1', -1, {{"4.3", 2}}, {}, nullptr},
        {14, "6.04", "Remuneração de Capitais Próprios", '1', -1, {{"3", 1}, {"4", 1}, {"5", 1}}, {}, nullptr}});
  // Cash flows: the investing and financing activities are common to both methods.
  const std::vector<TLine> investimento = {
      {10, "2", "FLUXO DE CAIXA DAS ATIVIDADES DE INVESTIMENTO", '2', -1, {}, {{11, 1}, {12, 1}}, nullptr},
      {11, "2.01", "Aquisições de Imobilizado e Intangível", '1', -1,
       {{"1.2.03", 1}, {"1.2.04", 1}, {"1.2.03.009", 2}, {"1.2.04.002", 2}}, {}, nullptr},
      {12, "2.02", "Investimentos e Realizável a Longo Prazo", '1', -1, {{"1.2.01", 1}, {"1.2.02", 1}}, {}, nullptr},
      {20, "3", "FLUXO DE CAIXA DAS ATIVIDADES DE FINANCIAMENTO", '2', -1, {}, {{21, 1}, {22, 1}}, nullptr},
      {21, "3.01", "Empréstimos e Financiamentos", '1', -1, {{"2.1.05", 1}, {"2.2", 1}}, {}, nullptr},
      // Every equity account once: what moves between them (reserves formed
      // out of retained earnings, dividends proposed) nets out against the
      // other lines; a year-end closing is left out of every movement.
      {22, "3.02", "Capital e Reservas", '1', -1, {{"2.3.01", 1}, {"2.3.02", 1}, {"2.3.03", 1}}, {}, nullptr},
      {30, "4", "AUMENTO (REDUÇÃO) LÍQUIDO DE CAIXA E EQUIVALENTES", '2', -1, {}, {{1, 1}, {10, 1}, {20, 1}}, nullptr}};
  std::vector<TLine> direto = {
      {40, "0", "ATIVIDADES OPERACIONAIS PELO MÉTODO DIRETO", '1', -1, {}, {}, nullptr, 7},
      {1, "1", "FLUXO DE CAIXA DAS ATIVIDADES OPERACIONAIS", '2', -1, {}, {{2, 1}, {3, 1}, {4, 1}, {5, 1}}, nullptr},
      {2, "1.01", "Recebimentos de Clientes", '1', -1, {{"3.1", 1}, {"1.1.02", 1}, {"2.1.06.002", 1}}, {}, nullptr},
      {3, "1.02", "Pagamentos a Fornecedores e Empregados", '1', -1,
       {{"4.1", 1}, {"4.2.01", 1}, {"4.2.02", 1}, {"4.2.03", 1}, {"1.1.03", 1}, {"1.1.04", 1}, {"1.1.05", 1},
        {"1.2.03.009", 1}, {"1.2.04.002", 1}, {"2.1.01", 1}, {"2.1.02", 1}, {"2.1.03", 1}, {"2.1.06.001", 1},
        {"2.1.06.004", 1}},
       {}, nullptr},
      {4, "1.03", "Tributos Pagos", '1', -1, {{"3.2", 1}, {"4.2.04", 1}, {"4.4", 1}, {"2.1.04", 1}}, {}, nullptr},
      {5, "1.04", "Juros, Dividendos e Outros", '1', -1, {{"3.3", 1}, {"4.3", 1}, {"5", 1}, {"2.1.06.003", 1}}, {}, nullptr}};
  std::vector<TLine> indireto = {
      {40, "0", "ATIVIDADES OPERACIONAIS PELO MÉTODO INDIRETO", '1', -1, {}, {}, nullptr, 7},
      {1, "1", "FLUXO DE CAIXA DAS ATIVIDADES OPERACIONAIS", '2', -1, {}, {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}, nullptr},
      {2, "1.01", "Resultado Líquido do Período", '1', -1, {{"3", 1}, {"4", 1}, {"5", 1}}, {}, nullptr},
      {3, "1.02", "Depreciações e Amortizações", '1', -1, {{"1.2.03.009", 1}, {"1.2.04.002", 1}}, {}, nullptr},
      {4, "1.03", "Variação de Clientes", '1', -1, {{"1.1.02", 1}}, {}, nullptr},
      {5, "1.04", "Variação de Outros Créditos, Estoques e Despesas Antecipadas", '1', -1,
       {{"1.1.03", 1}, {"1.1.04", 1}, {"1.1.05", 1}}, {}, nullptr},
      {6, "1.05", "Variação de Fornecedores, Obrigações e Outras Contas a Pagar", '1', -1,
       {{"2.1", 1}, {"2.1.05", 2}}, {}, nullptr}};
  direto.insert(direto.end(), investimento.begin(), investimento.end());
  indireto.insert(indireto.end(), investimento.begin(), investimento.end());
  emit(5, 2, direto);
  emit(6, 2, indireto);
  // Retained earnings: the balance of 2.3.03 at the start with the result
  // not yet closed then, the period's result, the other credits and the
  // debits of 2.3.03 (the year-end closing left out of both), and the
  // balance at the end, the result not yet closed included.
  emit(7, 2,
       {{20, "0", "LUCROS OU PREJUÍZOS ACUMULADOS", '1', -1, {}, {}, nullptr, 7},
        {1, "1", "SALDO NO INÍCIO DO PERÍODO", '1', -1, {{"2.3.03", 1}, {"3", 1}, {"4", 1}, {"5", 1}}, {}, nullptr, 1, 0, 1},
        {5, "2", "Resultado Líquido do Período", '1', -1, {{"3", 1}, {"4", 1}, {"5", 1}}, {}, nullptr},
        {2, "3", "Outras Adições", '1', -1, {{"2.3.03", 1}}, {}, nullptr, 1, 0, 4},
        {3, "4", "Destinações e Prejuízos do Período", '1', 1, {{"2.3.03", 1}}, {}, nullptr, 1, 0, 3},
        {4, "5", "SALDO NO FIM DO PERÍODO", '2', -1, {}, {{1, 1}, {5, 1}, {2, 1}, {3, 2}}, nullptr}});
  // Comprehensive income: the result and the other comprehensive income.
  emit(8, 2,
       {{20, "0", "RESULTADO ABRANGENTE DO PERÍODO", '1', -1, {}, {}, nullptr, 7},
        {1, "1", "RESULTADO LÍQUIDO DO PERÍODO", '1', -1, {{"3", 1}, {"4", 1}, {"5", 1}}, {}, nullptr},
        {2, "2", "OUTROS RESULTADOS ABRANGENTES", '1', -1, {}, {}, nullptr},
        {3, "2.01", "Ajustes de Avaliação Patrimonial", '1', -1, {}, {}, nullptr},
        {4, "2.02", "Ajustes Acumulados de Conversão", '1', -1, {}, {}, nullptr},
        {5, "3", "RESULTADO ABRANGENTE TOTAL", '2', -1, {}, {{1, 1}, {2, 1}}, nullptr}});
}

// ---- companies ------------------------------------------------------------------------

void TGenerator::CompanyTables(const TCompanyDef& co) {
  const int y1 = kDemoFirstYear;
  Ins("EMPRESA", "CODIGOEMPRESA, NOMEEMPRESA, LOGOTIPOEMPRESA")(
      {VInt(co.Code), co.Name, co.Logo ? Variant::Blob(LogoPng(co.Colour[0], co.Colour[1], co.Colour[2])) : Variant()});
  auto& estab = Ins("ESTAB",
                    "CODIGOEMPRESA, CODIGOESTAB, NOMEESTAB, APELIDOESTAB, TIPOINSCR, INSCRFEDERAL, INSCRESTAD, NUMEROREGIST, "
                    "ORGAOREGIST, DATAREGIST, SIGLAESTADO, CODIGOMUNIC, CODIGOTIPOLOGRAD, ENDERECOESTAB, NUMENDERESTAB, COMPLENDERESTAB, "
                    "BAIRROENDERESTAB, CEPENDERESTAB, DATAINICIOATIV, DATAENCERATIV, VALORNOMINALCOTAS");
  auto& hist = Ins("ESTABHISTORICO", "CODIGOEMPRESA, CODIGOESTAB, DATAHISTORICO, NOMEESTAB, TIPOINSCR, INSCRFEDERAL, INSCRESTAD");
  for (const TBranch& b : co.Branches) {
    const TCityDef& city = kCities[b.City];
    estab({VInt(co.Code), VInt(b.Code), b.Name, b.Nick, VInt(b.TipoInscr), b.Inscr, b.InscrEstad,
           b.TipoInscr == 2 ? Variant(std::to_string(city.Code / 100000) + "2" + Pad(co.Code * 100000 + b.Code * 10, 8)) : Variant(),
           // Registered where the terms of its books are filed: companies 1
           // and 2 at the Junta Comercial, 4 at a Cartório; the rural producer
           // (CPF) has no registry.
           b.TipoInscr == 2 ? Variant(co.Code == 4 ? "Cartório" : "Junta Comercial") : Variant(),
           b.TipoInscr == 2 ? VDate(b.Start) : Variant(), city.State, VInt(city.Code), VInt(b.StreetType), b.Street,
           b.Number, b.Code == 1 ? Variant() : Variant("Loja " + std::to_string(b.Code)), b.District, b.Zip, VDate(b.Start),
           b.End.Y ? VDate(b.End) : Variant(), co.Code == 3 ? Variant() : Variant(1.0)});
    hist({VInt(co.Code), VInt(b.Code), VDate(b.Start), b.Name, VInt(b.TipoInscr), b.Inscr, b.InscrEstad});
    // The head office of the first company changed its state registration.
    if (co.Code == 1 && b.Code == 1)
      hist({VInt(co.Code), VInt(b.Code), VDate(y1 + 1, 6, 3), b.Name, VInt(b.TipoInscr), b.Inscr, "1" + b.InscrEstad.substr(1)});
  }
  Ins("CFGEMPRESAGEM", "CODIGOEMPRESA, TIPOINFCABECALHO, DESCRFOLHALIVRO, USALINHAASSINATURA")(
      {VInt(co.Code), VInt(co.HeaderKind), co.Code == 4 ? "PÁGINAS" : "FOLHAS", VInt(co.Code <= 2 ? 1 : 0)});
  Ins("CFGEMPRESACTB", "CODIGOEMPRESA, CONSOLIDACONTACAIXA, NUMERODCTO, CONTROLAFECHAM")(
      {VInt(co.Code), VInt(co.Code == 1 ? 1 : 0), VInt(co.NumeroDcto), VInt(co.Code == 1 ? 2 : 1)});
  Ins("CFGIFRSCTB", "CODIGOEMPRESA, ADOTAIFRS, DATAADOCAOIFRS, USAMOEDAFUNCIONAL, CODIGOMOEDAFUNCIONAL, DATAINICIOMOEDAFUNC")(
      {VInt(co.Code), VInt(co.FunctionalCurrency ? 1 : 0), co.FunctionalCurrency ? VDate(y1, 1, 1) : Variant(),
       VInt(co.FunctionalCurrency ? 1 : 0), co.FunctionalCurrency ? VInt(2) : Variant(), co.FunctionalCurrency ? VDate(y1, 1, 1) : Variant()});
  auto& status = Ins("STATUSEXERCSOCIALCTB", "CODIGOEMPRESA, DATAINICIAL, DATAFINAL, SITUACAO");
  status({VInt(co.Code), VDate(y1, 1, 1), VDate(y1, 12, 31), VInt(co.Restated ? 4 : 2)});
  status({VInt(co.Code), VDate(y1 + 1, 1, 1), Variant(), VInt(1)});
  auto& livro = Ins("CONTROLELIVRO", "CODIGOEMPRESA, CODIGOESTAB, TIPOLIVRO, FRENTEVERSO, NUMEROLIVRO, NUMEROFOLHA");
  for (const TBranch& b : co.Branches)
    for (int tipo : {12, 13}) livro({VInt(co.Code), VInt(b.Code), VInt(tipo), VInt(co.Code == 1 ? 1 : 0), VInt(tipo == 12 ? 4 : 7), VInt(2)});
  auto& ativ = Ins("ATIVDIFERENC", "CODIGOEMPRESA, CODIGOATIVDIF, DESCRATIVDIF, DATAINICIAL, DATAFINAL");
  static const char* const activities[][2] = {{"Comércio varejista de mercadorias", "Serviços de entrega e montagem"},
                                              {"Fabricação de estruturas metálicas", "Serviços de usinagem sob encomenda"},
                                              {"Cultivo de soja e milho", "Criação de bovinos para corte"},
                                              {"Construção de edifícios", "Obras de infraestrutura urbana"}};
  int k = co.Kind == kInd ? 1 : co.Kind == kRur ? 2 : co.Kind == kCon ? 3 : 0;
  ativ({VInt(co.Code), VInt(1), activities[k][0], VDate(co.Branches[0].Start), VDate(2030, 12, 31)});
  // The second company gave up its second activity inside the second year.
  ativ({VInt(co.Code), VInt(2), activities[k][1], VDate(y1 + 1, 1, 1), co.Code == kAtividadeEncerradaEmpresa ? VDate(kFimAtividade) : VDate(2030, 12, 31)});
  // The statements by layout the company uses (process kinds 3 to 7).
  auto& processo = Ins("CFGDREPROCESSO", "CODIGOEMPRESA, TIPOPROCESSO, CODIGODRE");
  for (int tipo = 3; tipo <= 7; ++tipo) processo({VInt(co.Code), VInt(tipo), VInt(tipo + 1)});

  // Partners: TIPOSOCIO '2' administrator, RESPLEGAL '1' legal representative.
  auto& socio = Ins("SOCIO",
                    "CODIGOEMPRESA, CODIGOSOCIO, NOMESOCIO, TIPOINSCR, INSCRFEDERAL, NUMERORG, CODIGOORGAOEMISSORRG, SIGLAESTADORG, "
                    "TIPOSOCIO, RESPLEGAL, QUANTCOTAS, PERCENTCOTAS, DATAINICIOSOCIO, DATAFIMSOCIO");
  auto person = [&](int code, const std::string& name, const std::string& tipo, const std::string& resp, double quotas, double pct,
                    TDate start, TDate end = TDate{}) {
    std::string state = kCities[co.Branches[0].City].State;
    socio({VInt(co.Code), VInt(code), name, VInt(1), CompleteCPF(CR.Digits(9)), CR.Digits(8) + "-" + CR.Digits(1), VInt(1), state, tipo,
           resp, Variant(quotas), Variant(pct), VDate(start), end.Y ? VDate(end) : Variant()});
  };
  switch (co.Code) {
    case 1:
      person(1, "Roberto Almeida Prado", "2", "1", 300000, 60, {2012, 3, 1});
      person(2, "Helena Costa Prado", "1", "0", 200000, 40, {2012, 3, 1});
      person(3, "Marcos Vinícius Teixeira", "1", "0", 0, 0, {2012, 3, 1}, {2022, 6, 30});
      break;
    case 2:
      socio({VInt(2), VInt(1), "Atlântico Participações S.A.", VInt(2), CompleteCNPJ(CR.Digits(8) + "0001"), Variant(), Variant(), Variant(),
             "1", "0", Variant(1400000.0), Variant(70.0), VDate(2005, 6, 1), Variant()});
      person(2, "Fernando Lins Cavalcanti", "2", "1", 400000, 20, {2005, 6, 1});
      person(3, "Luciana Tenório Brandão", "1", "1", 200000, 10, {2011, 4, 18});
      break;
    case 3:
      socio({VInt(3), VInt(1), co.Name, VInt(1), co.Branches[0].Inscr, CR.Digits(7) + "-" + CR.Digits(1), VInt(1), "GO", "2", "1",
             Variant(1.0), Variant(100.0), VDate(2010, 1, 4), Variant()});
      break;
    case 4:
      person(1, "Ricardo Menezes Gomes", "2", "1", 48000, 60, {2014, 2, 10});
      person(2, "Sandra Regina Gomes", "1", "0", 32000, 40, {2014, 2, 10});
      break;
    default:
      person(1, "Sócio Administrador da Empresa " + std::to_string(co.Code), "2", "1", 200000, 100, {2016, 1, 4});
      break;
  }

  // The company's chart, its English descriptions and the accounts it switched off.
  static const std::map<unsigned, std::vector<const char*>> offByKind = {
      {kCom, {"1.1.04.002", "1.1.04.003", "3.1.01.002", "4.1.01.002"}},
      {kCon, {"1.1.04.001", "3.1.01.001", "4.1.01.001"}},
      {kRur, {"1.1.04.001", "1.1.04.002", "1.1.04.003", "3.1.01.001", "3.1.01.002", "4.1.01.001", "4.1.01.002"}},
  };
  Inactive.clear();
  auto off = offByKind.find(co.Kind);
  if (off != offByKind.end())
    for (const char* c : off->second) Inactive.insert(Code(c));
  auto& plano = Ins("PLANOESPEC",
                    "CODIGOEMPRESA, CONTACTB, CLASSIFCONTA, DESCRCONTA, TIPOCONTA, NATURSALDO, CTRLSALDO, EMITIRBALANCO, "
                    "SITUACAOCONTA, CODIGOPADRAO");
  auto& idioma = Ins("PLANOESPECIDIOMA", "CODIGOEMPRESA, CONTACTB, CODIGOIDIOMA, DESCRCONTA");
  auto& desativ = Ins("PLANOPADRAODESATIV", "CODIGOEMPRESA, CODIGOPADRAO, CONTACTB, DATADESATIV");
  for (const TAccount& a : Chart) {
    if (!InChart(a, co)) continue;
    bool on = Usable(a.Code);
    plano({VInt(co.Code), VInt(a.Code), a.Classif, a.Descr, VInt(a.Tipo), VInt(a.Natur), VInt(a.Ctrl), VInt(a.Emitir), VInt(on ? 1 : 9),
           VInt(co.Chart)});
    idioma({VInt(co.Code), VInt(a.Code), VInt(2), a.DescrEn});
    if (a.Level <= 2) idioma({VInt(co.Code), VInt(a.Code), VInt(3), "[ES] " + a.DescrEn});
    if (!on) desativ({VInt(co.Code), VInt(co.Chart), VInt(a.Code), VDate(y1 - 1, 12, 1)});
  }

  // Group kinds (1 assets, 2 liabilities, 3 result) and natures of the first digits.
  Ins("CFGPLANOESPEC",
      "CODIGOEMPRESA, CODIGODRE, CODIGOGRUPESSOA, TIPOGRUPO1, TIPOGRUPO2, TIPOGRUPO3, TIPOGRUPO4, TIPOGRUPO5, TIPOGRUPO6, "
      "TIPOGRUPO7, TIPOGRUPO8, TIPOGRUPO9, NATURGRUPO1, NATURGRUPO2, NATURGRUPO3, NATURGRUPO4, NATURGRUPO5, NATURGRUPO6, "
      "NATURGRUPO7, NATURGRUPO8, NATURGRUPO9")({VInt(co.Code), VInt(2), VInt(co.Kind == kRur ? 2 : 1), VInt(1), VInt(2), VInt(3),
                                              VInt(3), VInt(3), Variant(), Variant(), Variant(), Variant(), VInt(1), VInt(-1), VInt(-1),
                                              VInt(1), VInt(-1), Variant(), Variant(), Variant(), Variant()});
  // Account roles: 1/4 profit, 2/5 loss, 3 cash, 6 operating expenses, 7 equity.
  auto& def = Ins("DEFPLANOESPEC", "CODIGOEMPRESA, TIPOCONTA, CONTACTB, CODIGOHISTCTBDEB, CODIGOHISTCTBCRED");
  if (co.ProfitLossRoles) {
    def({VInt(co.Code), VInt(1), VInt(Code("2.3.03.001")), Variant(), Variant()});
    def({VInt(co.Code), VInt(2), VInt(Code("2.3.03.002")), Variant(), Variant()});
  }
  def({VInt(co.Code), VInt(3), VInt(Code("1.1.01.001")), VInt(49), VInt(50)});
  def({VInt(co.Code), VInt(3), VInt(Code("1.1.01.002")), VInt(51), VInt(33)});
  if (co.ProfitLossRoles) {
    def({VInt(co.Code), VInt(4), VInt(Code("2.3.03.001")), Variant(), Variant()});
    def({VInt(co.Code), VInt(5), VInt(Code("2.3.03.002")), Variant(), Variant()});
  }
  def({VInt(co.Code), VInt(6), VInt(Code("4.2")), Variant(), Variant()});
  def({VInt(co.Code), VInt(7), VInt(Code("2.3")), Variant(), Variant()});
  // Components of the statement of changes in equity: companies 1 and 2
  // have their own (two columns under one type, one hidden component); the
  // others take one column per equity account.
  if (co.Code == 1 || co.Code == 2) {
    auto& dmpl = Ins("CFGDMPL", "CODIGOEMPRESA, ORDEM, DESCRICAOTIPOCONTA, DESCRICAOITEM, CLASSIFCONTA, VISIVEL");
    dmpl({VInt(co.Code), VInt(1), "Capital Social", "Capital Subscrito", "2.3.01.001", VInt(1)});
    dmpl({VInt(co.Code), VInt(2), "Capital Social", "Capital a Integralizar", "2.3.01.002", VInt(1)});
    dmpl({VInt(co.Code), VInt(3), "Reservas", "Reservas de Lucros", "2.3.02", VInt(1)});
    dmpl({VInt(co.Code), VInt(4), "Ajustes de Avaliação", "Ajustes Patrimoniais", "2.3.04", VInt(0)});
    dmpl({VInt(co.Code), VInt(5), "Resultados", "Lucros ou Prejuízos", "2.3.03", VInt(1)});
  }

  auto& grupo = Ins("PLESPECGRUPOHIST", "CODIGOEMPRESA, CONTACTB, CODIGOGRUPOHISTCTB");
  std::set<std::pair<int, int>> rel;
  for (int t = 0; t < kTemplateCount; ++t) {
    if (!(kTemplates[t].Kinds & co.Kind)) continue;
    int group = kHistories[kTemplates[t].History - 1].Group;
    for (const char* slot : {kTemplates[t].Debit, kTemplates[t].Credit})
      if (slot[0] != '@' && Usable(Code(slot))) rel.insert({Code(slot), group});
  }
  for (const auto& [acct, group] : rel) grupo({VInt(co.Code), VInt(acct), VInt(group)});

  Definitions("CODIGOEMPRESA", co.Code, "PLESP", true);

  auto& tipoOrc = Ins("TIPOORCAMENTO", "CODIGOEMPRESA, CODIGOTIPOORCAM, DESCRTIPOORCAM");
  tipoOrc({VInt(co.Code), VInt(1), "Orçamento Anual"});
  tipoOrc({VInt(co.Code), VInt(2), "Orçamento Revisado " + std::to_string(y1 + 1)});

  auto& lote = Ins("LOTECTB", "CODIGOEMPRESA, CODIGOLOTECTB, DESCRLOTECTB, DATALOTECTB, CODIGOUSUARIO");
  static const char* const batchKinds[] = {"Lançamentos gerais", "Folha de pagamento", "Escrita fiscal", "Movimento financeiro"};
  for (int month = 0; month < 24; ++month) {
    int y = y1 + month / 12, m = month % 12 + 1;
    for (int kind = 1; kind <= 4; ++kind)
      lote({VInt(co.Code), VInt((month + 1) * 10 + kind), "Lote " + Pad(m, 2) + "/" + std::to_string(y) + " - " + batchKinds[kind - 1],
            VDate(y, m, 1), VInt(1 + kind % 4)});
  }
  lote({VInt(co.Code), VInt(900), "Encerramento do exercício " + std::to_string(y1), VDate(y1, 12, 31), VInt(1)});
  if (co.FunctionalCurrency) lote({VInt(co.Code), VInt(901), "Ajustes IFRS", VDate(y1, 1, 31), VInt(1)});
  if (co.Restated) lote({VInt(co.Code), VInt(902), "Reelaboração do exercício " + std::to_string(y1), VDate(y1, 12, 20), VInt(1)});
  lote({VInt(co.Code), VInt(903), "Abertura do livro", VDate(y1, 1, 2), VInt(1)});
  if (!co.Implanted) lote({VInt(co.Code), VInt(904), "Mutações do patrimônio líquido", VDate(y1 + 1, 3, 15), VInt(1)});

  if (co.BankStatements) {
    auto& conta = Ins("BANCOCONTA", "CODIGOCONTABANCARIA, CODIGOEMPRESA, CODIGOESTAB, CONTACTB, DESCRBANCO");
    auto& saldo = Ins("BANCOCONTASALDO", "CODIGOCONTABANCARIA, DATASALDO, VALOR");
    const char* banks[] = {"1.1.01.003.01", "1.1.01.003.02", "1.1.01.003.03"};
    for (const TBranch& b : co.Branches)
      for (int i = 0; i < 3; ++i) {
        int id = co.Code * 1000 + b.Code * 10 + i + 1;
        conta({VInt(id), VInt(co.Code), VInt(b.Code), VInt(Code(banks[i])), Account(Code(banks[i])).Descr});
        saldo({VInt(id), VDate(y1 - 1, 12, 31), VMoney(0)});
      }
  }
  Notes(co);
}

void TGenerator::CostCentres(const TCompanyDef& co) {
  Centres.clear();
  CostControlled.clear();
  Apportionment.clear();
  auto& cc = Ins("CENTROCUSTO", "CODIGOEMPRESA, CODIGOCENTROCUSTO, CLASSIFCENTROCUSTO, DESCRCENTROCUSTO, TIPOCENTROCUSTO, NATUREZA");
  for (int i = 0; i < kCostCentreCount; ++i) {
    std::string classif = kCostCentres[i].Classif;
    bool synthetic = i + 1 < kCostCentreCount && StartsWith(kCostCentres[i + 1].Classif, classif + ".");
    int natureza = classif[0] == '2' ? -1 : 1;
    Centres.push_back({i + 1, classif, synthetic ? 1 : 2});
    cc({VInt(co.Code), VInt(i + 1), classif, kCostCentres[i].Descr, VInt(synthetic ? 1 : 2), VInt(natureza)});
  }
  Ins("CFGCENTROCUSTO",
      "CODIGOEMPRESA, NATURGRUPO1, NATURGRUPO2, NATURGRUPO3, NATURGRUPO4, NATURGRUPO5, NATURGRUPO6, NATURGRUPO7, NATURGRUPO8, "
      "NATURGRUPO9")({VInt(co.Code), VInt(1), VInt(-1), VInt(1), Variant(), Variant(), Variant(), Variant(), Variant(), Variant()});
  // Result accounts are managed by cost centre; the rural producer also
  // allocates its machinery.
  auto& cencus = Ins("PLESPECCENCUS", "CODIGOEMPRESA, CONTACTB");
  for (const TAccount& a : Chart)
    if (InChart(a, co) && Usable(a.Code) && a.Tipo == 2 && (a.Group == 3 || a.Group == 4 || (co.Kind == kRur && a.Classif == "1.2.03.003"))) {
      CostControlled.insert(a.Code);
      cencus({VInt(co.Code), VInt(a.Code)});
    }
  // Company 2 also lists two synthetic accounts: its management trial balance
  // by cost centre keeps to the chart under them.
  if (co.Code == 2)
    for (const char* classif : {"3.1", "4.2"})
      if (InChart(Chart[ByName(classif)], co)) cencus({VInt(co.Code), VInt(Code(classif))});
  auto centre = [&](const char* classif) {
    for (const TCentre& c : Centres)
      if (c.Classif == classif) return c.Code;
    throw Exception("Demo: centro de custo inexistente.");
  };
  auto& rateio = Ins("TABELARATEIO", "CODIGOEMPRESA, CONTACTB, CODIGOCENTROCUSTO, PERCRATEIO");
  const std::vector<std::pair<const char*, std::vector<std::pair<const char*, int>>>> tables = {
      {"4.2.02.001", {{"1.01.001", 2000}, {"1.02.001", 1500}, {"2.01.001", 3500}, {"3.02.001", 3000}}},
      {"4.2.02.002", {{"1.02.003", 1500}, {"2.01.001", 1000}, {"3.01.001", 5500}, {"3.01.002", 2000}}},
      {"4.2.02.004", {{"1.02.003", 4000}, {"2.01.001", 3000}, {"2.01.002", 3000}}},
      {"4.2.02.006", {{"1.02.001", 10000}}},
  };
  for (const auto& [classif, parts] : tables) {
    int acct = Code(classif);
    for (const auto& [cc2, pct] : parts) {
      Apportionment[acct].push_back({centre(cc2), pct});
      rateio({VInt(co.Code), VInt(acct), VInt(centre(cc2)), Variant(pct / 100.0)});
    }
  }
}

void TGenerator::Notes(const TCompanyDef& co) {
  const int y1 = kDemoFirstYear;
  auto& nota = Ins("NOTAEXPLICA", "CODIGOEMPRESA, CODIGONOTAEXPLICA, DESCRNOTAEXPLICA, DETALHNOTAEXPLICA, SITUACNOTAEXPLICA");
  const std::vector<std::pair<const char*, std::string>> notes = {
      {"Contexto Operacional", co.Name + " tem por objeto social as atividades descritas em seu contrato social e atua no mercado nacional."},
      {"Apresentação das Demonstrações Contábeis",
       "As demonstrações contábeis foram elaboradas de acordo com as práticas contábeis adotadas no Brasil."},
      {"Principais Práticas Contábeis", "O resultado é apurado pelo regime de competência.\nOs estoques são avaliados pelo custo médio."},
      {"Imobilizado", "O imobilizado é registrado pelo custo de aquisição, deduzido da depreciação acumulada pelo método linear."},
      {"Patrimônio Líquido", "O capital social está totalmente subscrito e integralizado."},
      {"Eventos Subsequentes", "Não houve eventos subsequentes relevantes."},
  };
  for (std::size_t i = 0; i < notes.size(); ++i)
    nota({VInt(co.Code), VInt(int(i) + 1), notes[i].first, i == 2 ? PracticesNote() : Rtf(notes[i].second),
          VInt(i + 1 == notes.size() ? 2 : 1)});
  auto& periodo = Ins("NOTAEXPLICAPERIODO", "CODIGOEMPRESA, DATANOTAEXPLICA, SEQNOTAEXPLICA, DESCRNOTAEXPLICA, DETALHNOTAEXPLICA");
  for (int y = y1; y <= y1 + 1; ++y) {
    periodo({VInt(co.Code), VDate(y, 12, 31), VInt(1), "Resultado do Exercício de " + std::to_string(y),
             Rtf("O resultado do exercício de " + std::to_string(y) + " reflete as operações normais da entidade.")});
    periodo({VInt(co.Code), VDate(y, 12, 31), VInt(2), "Continuidade Operacional",
             Rtf("A administração não identificou incertezas relevantes sobre a continuidade operacional.")});
  }
  auto& indice = Ins("NOTAEXPLICAINDICE", "CODIGOEMPRESA, SEQUENCIA, DESCRICAO");
  indice({VInt(co.Code), VInt(1), "Notas Explicativas às Demonstrações Contábeis"});
  indice({VInt(co.Code), VInt(2), "Notas Explicativas do Período"});
  auto& det = Ins("NOTAEXPLICAINDICEDET",
                  "CODIGOEMPRESA, SEQUENCIA, SEQINDICE, CODIGONOTAEXPLGERAL, DATANOTAEXPLICA, CODIGONOTAEXPLPERIODO, ATIVO");
  for (int i = 1; i <= 6; ++i) det({VInt(co.Code), VInt(1), VInt(i), VInt(i), Variant(), Variant(), i == 6 ? "0" : "1"});
  det({VInt(co.Code), VInt(2), VInt(1), Variant(), VDate(y1 + 1, 12, 31), VInt(1), "1"});
  det({VInt(co.Code), VInt(2), VInt(2), Variant(), VDate(y1 + 1, 12, 31), VInt(2), "1"});
  auto& rel = Ins("RELACNOTAEXPLINDICEPLESPEC", "CODIGOEMPRESA, SEQUENCIA, CONTACTB, SEQINDICE");
  rel({VInt(co.Code), VInt(1), VInt(Code("1.1.01")), VInt(3)});
  rel({VInt(co.Code), VInt(1), VInt(Code("1.2.03")), VInt(4)});
  rel({VInt(co.Code), VInt(1), VInt(Code("2.3")), VInt(5)});
  // Income-statement lines referring to notes (by line number): the sales
  // line to notes 1 and 3, the administrative expenses to note 4.
  rel({VInt(co.Code), VInt(1), VInt(2), VInt(1)});
  rel({VInt(co.Code), VInt(1), VInt(2), VInt(3)});
  rel({VInt(co.Code), VInt(1), VInt(10), VInt(4)});
  // Tax regimes: the first company under Lucro Real, the building company
  // under Simples Nacional; the others have none (only the statement lines
  // for every regime print for them).
  auto& regime = Ins("EMPRESAREGIMETRIBUTARIO", "CODIGOEMPRESA, DATAINICIOREGIME, REGIMETRIBUTARIO");
  if (co.Code == 1) regime({VInt(co.Code), VDate(y1, 1, 1), VInt(1)});
  if (co.Code == 4) regime({VInt(co.Code), VDate(y1, 1, 1), VInt(3)});
  auto& decl = Ins("DECLARACAONBCTG1002", "CODIGOEMPRESA, DATADECLARACAO, SEQDECLARACAO, DETALHEDECLARACAO");
  for (int y = y1; y <= y1 + 1; ++y) {
    std::string text = Rtf("Declaramos, para os fins da NBC TG 1002, que as demonstrações contábeis de " + std::to_string(y) +
                           " representam adequadamente a posição patrimonial e financeira da entidade.");
    // The second company's last declaration was saved in a two-byte
    // encoding, the kind of text the declaration report corrects; the
    // editor broke its lines, so more than half of its bytes lie outside
    // the printable range.
    bool wide = co.Code == 2 && y == y1 + 1;
    if (wide) {
      std::string lines;
      for (char c : text) lines += c == ' ' ? std::string(" \r\n") : std::string(1, c);
      text = lines;
    }
    decl({VInt(co.Code), VDate(y, 12, 31), VInt(1), Variant::Blob(wide ? Utf16Le(text) : text)});
  }
  // The first company keeps a second declaration on the last date, on the
  // management's responsibility, which asks for the active partners.
  if (co.Code == 1)
    decl({VInt(co.Code), VDate(y1 + 1, 12, 31), VInt(2),
          Variant::Blob(Rtf("A administração declara que é responsável pela elaboração das demonstrações contábeis de " +
                            std::to_string(y1 + 1) + " e pelos controles internos necessários.\nOs sócios em atividade no "
                            "período subscrevem esta declaração."))});

  // What each note asks printed after its text (TIPONOTA 1 general note by
  // code, 2 note of a date by "yyyy-mm-dd/sequence", 3 declaration alike):
  // the balances under 1.1 (current balance), the partners, the active
  // partners, the entries imported from a spreadsheet.
  auto& tabela = Ins("NOTAEXPLICATABELA",
                     "CODIGOEMPRESA, TIPONOTA, CHAVENOTA, REFPLANILHA, SOCIOS, SOCIOSATIVOS, ORIGEMLCTO");
  tabela({VInt(co.Code), VInt(1), "2", "c1.1;4;1;0", VInt(0), VInt(0), Variant()});
  tabela({VInt(co.Code), VInt(1), "5", Variant(), VInt(1), VInt(1), Variant()});
  tabela({VInt(co.Code), VInt(2), std::to_string(y1 + 1) + "-12-31/1", Variant(), VInt(0), VInt(0), "1"});
  if (co.Code == 1) tabela({VInt(co.Code), VInt(3), std::to_string(y1 + 1) + "-12-31/2", Variant(), VInt(0), VInt(1), Variant()});
}

// Opening balances of the rural producer when its books moved to this
// ledger (debit positive): they balance and are kept apart from the entries
// (SALDOCTB kind 'SI').
const std::vector<std::pair<const char*, int64_t>>& ImplantedBalances() {
  static const std::vector<std::pair<const char*, int64_t>> balances = {
      {"1.2.03.007", 85000000},  {"1.2.03.003", 42000000}, {"1.1.04.004", 31000000}, {"1.2.03.004", 9500000},
      {"1.2.03.009", -12000000}, {"2.2.01.001", -30000000}, {"2.3.01.001", -125500000}};
  return balances;
}

void TGenerator::Implanted(const TCompanyDef& co) {
  const TDate day{kDemoFirstYear - 1, 12, 31};
  const auto& balances = ImplantedBalances();
  auto& impl = Ins("SALDOIMPLANTADO", "CODIGOEMPRESA, CODIGOESTAB, CODIGOMOEDA, CONTACTB, DATASALDO, VALORSALDO, NATUREZASALDO");
  auto& saldo = Ins("SALDOCTB", "CODIGOEMPRESA, CONTACTB, CODIGOESTAB, DATASALDO, TIPOLANCAMENTO, VALORDEB, VALORCRED");
  auto& ger = Ins("SALDOIMPLANTADOGER",
                  "CODIGOEMPRESA, CODIGOESTAB, CODIGOMOEDA, CONTACTB, CODIGOCENTROCUSTO, DATASALDO, VALORSALDOGER, NATURSALDOGER");
  for (const auto& [classif, cents] : balances) {
    int acct = Code(classif);
    int64_t v = cents < 0 ? -cents : cents;
    impl({VInt(co.Code), VInt(1), VInt(1), VInt(acct), VDate(day), VMoney(v), VInt(cents < 0 ? -1 : 1)});
    saldo({VInt(co.Code), VInt(acct), VInt(1), VDate(day), "SI", VMoney(cents > 0 ? v : 0), VMoney(cents < 0 ? v : 0)});
    if (CostControlled.count(acct)) {
      int64_t first = v * 60 / 100;
      for (const TCentre& c : Centres) {
        if (c.Classif == "3.01.001") ger({VInt(co.Code), VInt(1), VInt(1), VInt(acct), VInt(c.Code), VDate(day), VMoney(first), VInt(1)});
        if (c.Classif == "3.01.002") ger({VInt(co.Code), VInt(1), VInt(1), VInt(acct), VInt(c.Code), VDate(day), VMoney(v - first), VInt(1)});
      }
    }
  }
}

// ---- entries ------------------------------------------------------------------------------

int TGenerator::PickBranch(const TDate& day) {
  int total = 0;
  for (const TBranch& b : Co->Branches)
    if (b.Start <= day && (!b.End.Y || day <= b.End)) total += b.Weight;
  int64_t pick = CR.Below(total);
  for (const TBranch& b : Co->Branches)
    if (b.Start <= day && (!b.End.Y || day <= b.End)) {
      if (pick < b.Weight) return b.Code;
      pick -= b.Weight;
    }
  return 1;
}

// A token on a side that lowers its account picks one that holds something:
// 0 when none does.
int TGenerator::ResolveSlot(const char* slot, bool debitSide, int& person) {
  std::string s = slot;
  if (s == "@BANCO") {
    static const char* banks[] = {"1.1.01.003.01", "1.1.01.003.02", "1.1.01.003.03"};
    if (debitSide) {
      int64_t pick = CR.Below(10);
      return Code(banks[pick < 5 ? 0 : pick < 8 ? 1 : 2]);
    }
    int best = 0;
    for (const char* b : banks)
      if (!best || Holds(Code(b)) > Holds(best)) best = Code(b);
    return Holds(best) > 0 ? best : 0;
  }
  if (s == "@CAIXA") {
    int first = Code("1.1.01.001"), second = Code("1.1.01.002");
    if (CR.Chance(0.1)) std::swap(first, second);
    if (debitSide || Holds(first) > 0) return first;
    return Holds(second) > 0 ? second : 0;
  }
  if (s == "@CLI" || s == "@FOR") {
    int role = s == "@CLI" ? 1 : 2;
    bool lowering = role == 1 ? !debitSide : debitSide;
    std::vector<int> candidates;
    for (int p = 0; p < kPersonCount; ++p)
      if (kPersons[p].Role == role && (Co->Kind != kRur || kPersons[p].Rural) && (!lowering || Holds(PersonAccount[std::size_t(p)]) > 0))
        candidates.push_back(p);
    if (candidates.empty()) return 0;
    person = candidates[std::size_t(CR.Below(int64_t(candidates.size())))];
    return PersonAccount[std::size_t(person)];
  }
  return Code(s);
}

// History complement, document and batch of an entry made from a template.
TEntry TGenerator::Describe(TEntry e, const TTemplateDef& tp) {
  e.Hist = tp.History;
  e.Origin = tp.Origin;
  if (e.Origin == "FI" && CR.Chance(0.1)) e.Origin = "2";
  else if (e.Origin == "LM" && CR.Chance(0.05)) e.Origin = "1";
  e.Batch = ((e.Date.Y - kDemoFirstYear) * 12 + e.Date.M) * 10 + tp.BatchKind;
  e.User = CR.Range(2, 4);
  e.Fiscal = tp.Fiscal;
  e.BankText = tp.Bank;
  const std::string who = e.Person >= 0 ? std::string(" - ") + kPersons[e.Person].Name : std::string();
  if (tp.BatchKind == 3 || tp.Fiscal) {
    e.Doc = Pad(++NextDoc, 6);
    e.Compl = "NF " + e.Doc + who;
  } else if (e.Hist == 11) {
    e.Doc = Pad(CR.Range(1, 999999), 6);
    e.Compl = "Dupl. " + e.Doc + who;
  } else if (e.Hist == 16) {
    e.Doc = Pad(CR.Range(1, 999999), 6);
    e.Compl = "Pgto. NF " + e.Doc + who;
  } else if (tp.BatchKind == 2 || (e.Hist >= 29 && e.Hist <= 37)) {
    e.Compl = "Ref. " + MonthRef(e.Date);
  } else if (!who.empty()) {
    e.Compl = who.substr(3);
  }
  return e;
}

// One entry from a template, with its companions; false when the balances
// do not allow it now.
bool TGenerator::TryTemplate(const TDate& day, const TTemplateDef& tp, std::vector<TEntry>& out) {
  TEntry e;
  e.Date = day;
  e.Estab = PickBranch(day);
  e.Deb = ResolveSlot(tp.Debit, true, e.Person);
  e.Cred = ResolveSlot(tp.Credit, false, e.Person);
  if (!e.Deb || !e.Cred) return false;
  const bool lowDeb = Lowers(e.Deb, true), lowCred = Lowers(e.Cred, false);
  int64_t room = INT64_MAX;
  if (lowDeb) room = std::min(room, Holds(e.Deb));
  if (lowCred) room = std::min(room, Holds(e.Cred));
  if (room <= 0) return false;
  double fraction = tp.MinFrac + CR.Unit() * (tp.MaxFrac - tp.MinFrac);
  if (tp.Base) {
    int64_t basis = 0;
    for (const TAccount& a : Chart)
      if (a.Tipo == 2 && a.Natur == 1 && Under(a.Classif, tp.Base) && InChart(a, *Co)) basis += std::max<int64_t>(0, BalanceOf(a.Code));
    e.Cents = std::llround(double(basis) * fraction);
  } else if (tp.MinFrac > 0) {
    if (room == INT64_MAX) return false;
    e.Cents = std::llround(double(room) * fraction);
  } else {
    double lo = double(tp.MinCents), hi = double(tp.MaxCents);
    e.Cents = std::llround(lo * std::exp(CR.Unit() * std::log(hi / lo)));
    if (!StartsWith(Account(e.Cred).Classif, "3.1.01.")) e.Cents *= Co->Scale;
    // A payment the account cannot afford is not made smaller than half.
    if (e.Cents > room && room * 2 < e.Cents) return false;
  }
  e.Cents = std::min(e.Cents, room);
  if (e.Cents < 100) return false;
  out.push_back(Describe(e, tp));
  Companions(out.back(), out);
  return true;
}

// What a sale and a payroll bring with them: the taxes on the sale, the cost
// of what was sold (stock bought first when it is short), the social charges
// of the payroll.
void TGenerator::Companions(TEntry main, std::vector<TEntry>& out) {
  auto add = [&](int deb, int cred, int64_t cents, int hist, int batchKind, const char* origin) {
    if (cents < 1) return;
    TEntry e;
    e.Date = main.Date;
    e.Estab = main.Estab;
    e.Deb = deb;
    e.Cred = cred;
    e.Cents = cents;
    e.Hist = hist;
    e.Origin = origin;
    e.Batch = ((main.Date.Y - kDemoFirstYear) * 12 + main.Date.M) * 10 + batchKind;
    e.User = main.User;
    e.Doc = main.Doc;
    e.Compl = main.Doc.empty() ? main.Compl : "NF " + main.Doc;
    out.push_back(e);
  };
  const std::string revenue = Account(main.Cred).Classif;
  if (main.Hist == 18) {
    add(Code("4.2.01.004"), Code("2.1.03.001"), main.Cents * 20 / 100, 20, 2, "FP");
    add(Code("4.2.01.005"), Code("2.1.03.002"), main.Cents * 8 / 100, 21, 2, "FP");
    return;
  }
  if (!StartsWith(revenue, "3.1.01.")) return;
  const int64_t sale = main.Cents;
  const bool goods = revenue == "3.1.01.001" || revenue == "3.1.01.002";
  if (goods) add(Code("3.2.01.001"), Code("2.1.04.001"), sale * (CR.Chance(0.7) ? 18 : 12) / 100, 6, 3, "FS");
  if (revenue == "3.1.01.003") add(Code("3.2.01.004"), Code("2.1.04.006"), sale * 5 / 100, 9, 3, "FS");
  if (revenue != "3.1.01.004") {
    add(Code("3.2.01.002"), Code("2.1.04.002"), sale * 165 / 10000, 7, 3, "FS");
    add(Code("3.2.01.003"), Code("2.1.04.003"), sale * 760 / 10000, 8, 3, "FS");
  }
  struct TCost { const char* Revenue; const char* Cost; const char* Stock; int Min, Max; int PurchaseHist; };
  static const TCost costs[] = {{"3.1.01.001", "4.1.01.001", "1.1.04.001", 45, 55, 12},
                                {"3.1.01.002", "4.1.01.002", "1.1.04.002", 45, 55, 13},
                                {"3.1.01.003", "4.1.01.003", "1.1.04.002", 55, 65, 13},
                                {"3.1.01.004", "4.1.01.004", "1.1.04.005", 50, 60, 14}};
  for (const TCost& c : costs) {
    if (revenue != c.Revenue) continue;
    const int64_t cost = sale * CR.Range(c.Min, c.Max) / 100;
    int stock = Code(c.Stock);
    // The rural producer sells from its herd when the farming supplies run short.
    if (Co->Kind == kRur && Holds(stock) < cost && Holds(Code("1.1.04.004")) >= cost) stock = Code("1.1.04.004");
    const int64_t held = Holds(stock);
    if (held < cost) {
      int person = -1;
      int supplier = ResolveSlot("@FOR", false, person);
      int64_t buy = cost - held + std::llround(double(cost) * (1.0 + 2.0 * CR.Unit()));
      TEntry p;
      p.Date = main.Date;
      p.Estab = main.Estab;
      p.Deb = stock;
      p.Cred = supplier;
      p.Cents = buy;
      p.Person = person;
      TTemplateDef purchase{nullptr, nullptr, c.PurchaseHist, "FS", 0, 0, 0, kAll, 1, 3, nullptr};
      out.push_back(Describe(p, purchase));
    }
    add(Code(c.Cost), stock, cost, 17, 1, "LM");
  }
}

// One business event: an entry and its companions, fitting in `room` entries.
void TGenerator::RandomEvent(const TDate& day, int64_t room, const std::vector<int>& templates,
                             const std::vector<int64_t>& cumulative, std::vector<TEntry>& out) {
  for (int attempt = 0; attempt < 60; ++attempt) {
    int64_t pick = CR.Below(cumulative.back());
    std::size_t t = std::size_t(std::upper_bound(cumulative.begin(), cumulative.end(), pick) - cumulative.begin());
    out.clear();
    if (TryTemplate(day, kTemplates[templates[t]], out) && int64_t(out.size()) <= room) return;
  }
  // Nothing fits (the last entries of a year, or no balance to move): a cash
  // sale alone always does.
  static const std::map<unsigned, const char*> revenue = {
      {kCom, "3.1.01.001"}, {kInd, "3.1.01.002"}, {kRur, "3.1.01.004"}, {kCon, "3.1.01.003"}};
  TTemplateDef cash{"1.1.01.003.01", revenue.at(Co->Kind), 1, "FS", 100000, 5000000, 1, kAll, 0, 3, "DEPOSITO"};
  TEntry e;
  e.Date = day;
  e.Estab = PickBranch(day);
  e.Deb = Code(cash.Debit);
  e.Cred = Code(cash.Credit);
  e.Cents = std::llround(1e5 * std::exp(CR.Unit() * std::log(50.0)));
  out.clear();
  out.push_back(Describe(e, cash));
}

std::vector<TMgmtPart> TGenerator::Apportion(int account, int64_t cents, int natur) {
  std::vector<TMgmtPart> parts;
  auto table = Apportionment.find(account);
  if (table != Apportionment.end()) {
    int64_t left = cents;
    for (std::size_t i = 0; i < table->second.size(); ++i) {
      int64_t v = i + 1 == table->second.size() ? left : cents * table->second[i].second / 10000;
      left -= v;
      if (v) parts.push_back({table->second[i].first, natur, v});
    }
    return parts;
  }
  const std::string& classif = Account(account).Classif;
  std::string area = "1";
  if (classif[0] == '3' || Under(classif, "4.2.03")) area = "2";
  else if (Under(classif, "4.1") || Under(classif, "1.2.03")) area = "3";
  else if (Under(classif, "4.2.01")) area = "";
  else if (Under(classif, "4.3")) area = "1.01.002";
  if (CR.Chance(0.05)) area = "10";
  std::vector<int> pool;
  for (const TCentre& c : Centres)
    if (c.Tipo == 2 && (area.empty() || Under(c.Classif, area))) pool.push_back(c.Code);
  int first = pool[std::size_t(CR.Below(int64_t(pool.size())))];
  if (pool.size() > 1 && CR.Chance(0.3)) {
    int second = first;
    while (second == first) second = pool[std::size_t(CR.Below(int64_t(pool.size())))];
    int64_t share = cents * CR.Range(20, 80) / 100;
    if (share > 0 && share < cents) {
      parts.push_back({first, natur, share});
      parts.push_back({second, natur, cents - share});
      return parts;
    }
  }
  parts.push_back({first, natur, cents});
  return parts;
}

void TGenerator::Post(TEntry& e, const std::vector<TMgmtPart>* closingParts) {
  const bool balanceControl = e.PastZero >= 0 || e.Tag || e.Undoes;
  if (e.PastZero >= 0) e.Cents = Holds(Lowers(e.Cred, false) ? e.Cred : e.Deb) + e.PastZero;
  if (e.Undoes) e.Cents = Tallies[e.Undoes];
  if (e.Tag) Tallies[e.Tag] += e.Cents;
  const int64_t key = ++LastKey;
  const bool firstYear = e.Date.Y == kDemoFirstYear;
  const int month = (e.Date.Y - kDemoFirstYear) * 12 + e.Date.M - 1;
  const bool moeda = Co->FunctionalCurrency;
  const int64_t moedaCents = moeda && !e.Closing ? MoedaCents(e.Date, e.Cents) : 0;
  const TDate cutoff{kDemoFirstYear + 1, 11, 1};
  auto concil = [&](int acct) -> Variant {
    if (!acct) return Variant();
    return (IsBank(acct) || IsPersonAccount(acct)) && e.Date < cutoff ? "1" : "0";
  };
  bool result = (e.Deb && IsResult(e.Deb)) || (e.Cred && IsResult(e.Cred));
  double minutes = balanceControl ? 12.0 * 60 : double(8 * 60 + CR.Range(0, 9 * 60));
  static const std::string lctoColumns =
      "CODIGOEMPRESA, CHAVELCTOCTB, CODIGOESTAB, DATALCTOCTB, DATAHORALCTOCTB, CONTACTBDEB, CONTACTBCRED, VALORLCTOCTB, "
      "VALORLCTOMOEDA, CODIGOHISTCTB, COMPLHIST, NUMERODCTO, CODIGOLOTECTB, CODIGOORIGLCTOCTB, CODIGOUSUARIO, LCTOCONCILDEB, "
      "LCTOCONCILCRED, CODIGOATIVDIF";
  Ins("LCTOCTB", lctoColumns)({VInt(Co->Code), VInt(key), VInt(e.Estab), VDate(e.Date), Variant::Date(e.Date.Value() + minutes / 1440.0),
                               VOptInt(e.Deb), VOptInt(e.Cred), VMoney(e.Cents), moeda ? VMoney(moedaCents) : Variant(),
                               VOptInt(e.Hist), VText(e.Compl), Co->NumeroDcto ? VText(e.Doc) : Variant(), VInt(e.Batch), e.Origin,
                               VInt(e.User), concil(e.Deb), concil(e.Cred), result && !e.Closing ? VInt(Activity(e.Date)) : Variant()});

  // Running balances, first-year results and budget actuals.
  for (int side = 0; side < 2; ++side) {
    int acct = side == 0 ? e.Deb : e.Cred;
    if (!acct) continue;
    BalanceOf(acct) += side == 0 ? e.Cents : -e.Cents;
    int64_t signedCents = side == 0 ? e.Cents : -e.Cents;
    if (IsResult(acct) && !e.Closing) {
      if (firstYear) {
        YearNet[{acct, e.Estab}] += signedCents;
        YearNetMoeda[{acct, e.Estab}] += side == 0 ? moedaCents : -moedaCents;
      }
      Actual[{e.Estab, acct, month}] += signedCents;
    }
  }

  // Management entries: each side on an account under cost-centre control
  // is apportioned to analytic centres; the parts add up to the entry.
  auto& ger = Ins("LCTOGER",
                  "CODIGOEMPRESA, CHAVELCTOCTB, SEQLCTOGER, DATALCTOCTB, CODIGOCENTROCUSTO, CONTACTB, NATURLCTOCTB, VALORLCTOGER, "
                  "VALORLCTOGERMOEDA");
  int seq = 0;
  for (int side = 0; side < 2; ++side) {
    int acct = side == 0 ? e.Deb : e.Cred;
    if (!acct || !CostControlled.count(acct)) continue;
    std::vector<TMgmtPart> parts = closingParts ? *closingParts : Apportion(acct, e.Cents, side == 0 ? 1 : -1);
    // The parts written: those apportioned, but for the deliberate faults
    // (the budgets below follow the parts apportioned either way).
    const std::vector<TMgmtPart> written = ApportionFault(e, key, side, parts);
    int64_t moedaLeft = moedaCents;
    for (std::size_t i = 0; i < written.size(); ++i) {
      const TMgmtPart& p = written[i];
      int64_t pm = i + 1 == written.size() ? moedaLeft : (e.Cents ? moedaCents * p.Cents / e.Cents : 0);
      moedaLeft -= pm;
      ger({VInt(Co->Code), VInt(key), VInt(++seq), VDate(e.Date), VInt(p.Centre), VInt(acct), VInt(p.Natur), VMoney(p.Cents),
           moeda ? VMoney(pm) : Variant()});
    }
    if (!e.Closing)
      for (const TMgmtPart& p : parts) {
        int64_t s = p.Natur == 1 ? p.Cents : -p.Cents;
        if (firstYear && IsResult(acct)) YearNetCentre[{acct, e.Estab, p.Centre}] += s;
        ActualCentre[{e.Estab, p.Centre, acct, month}] += s;
      }
  }

  if (e.Fiscal && e.Person >= 0) {
    bool in = e.Fiscal == 1;
    Ins(in ? "LCTOFISENT" : "LCTOFISSAI", "CODIGOEMPRESA, CHAVELCTOFIS, CODIGOESTAB, CODIGOPESSOA, DATALCTOFIS, NUMERONF, VALORCONTABIL")(
        {VInt(Co->Code), VInt(in ? ++LastFiscalIn : ++LastFiscalOut), VInt(e.Estab), VInt(e.Person + 1), VDate(e.Date), VText(e.Doc),
         VMoney(e.Cents)});
  }
  if (Co->Kind == kRur) Ins("LCTOCTBQ100", "CODIGOEMPRESA, CHAVELCTOCTB, CODIGOIMOVEL")({VInt(Co->Code), VInt(key), VInt(CR.Chance(0.8) ? 1 : 2)});

  if (Co->BankStatements) {
    const int card = Code("2.1.06.004");
    for (int side = 0; side < 2; ++side) {
      int acct = side == 0 ? e.Deb : e.Cred;
      if (!acct) continue;
      Variant reconciled = e.Date < cutoff ? "1" : "0";
      if (IsBank(acct)) {
        Ins("CONCBANCLCTO",
            "CODIGOEMPRESA, CODIGOESTAB, CONTACTB, SEQLCTOBANC, DATALCTOBANC, NUMERODCTO, NATURLCTO, VALORLCTO, DESCRBANCO, CONCILLCTOCTB")(
            {VInt(Co->Code), VInt(e.Estab), VInt(acct), VInt(++LastBankSeq), VDate(e.Date), VText(e.Doc), VInt(side == 0 ? 1 : -1),
             VMoney(e.Cents), e.BankText ? e.BankText : "LANCAMENTO", reconciled});
      } else if (acct == card) {
        Ins("OPENFINANCECONCCARTAOLCTO",
            "CODIGOEMPRESA, CODIGOESTAB, CONTACTB, SEQLCTOCARTAO, DATALCTO, NUMERODCTO, NATURLCTO, VALORLCTO, DESCRBANCO, CONCILLCTOCTB")(
            {VInt(Co->Code), VInt(e.Estab), VInt(acct), VInt(++LastCardSeq), VDate(e.Date), VText(e.Doc), VInt(side == 0 ? 1 : -1),
             VMoney(e.Cents), side == 0 ? "PAGAMENTO FATURA" : "COMPRA CARTAO CORPORATIVO", reconciled});
      }
    }
  }
}

// ---- deliberate apportionment faults (db/demo_generator.h, kApportionFault*) ----
// On company kApportionFaultCompany, from kApportionFault's day on, three
// entries in key order: the first with a cost-controlled debit side of more
// than R$ 10,00 gets its largest debit part kApportionShortCents short, the
// next with a controlled credit side its first credit part
// kApportionOverCents over, and the next with a controlled side no part on
// that side (the debit side when both are controlled). Fixed choices, no
// draw: everything else the generator makes stays as it was.
std::vector<TMgmtPart> TGenerator::ApportionFault(const TEntry& e, int64_t key, int side, const std::vector<TMgmtPart>& parts) {
  const TDate from{kApportionFaultYear, kApportionFaultMonth, kApportionFaultDay};
  if (Co->Code != kApportionFaultCompany || e.Closing || e.Date < from || FaultStage > 2 || key == FaultKey || parts.empty())
    return parts;
  std::vector<TMgmtPart> out = parts;
  if (FaultStage == 0) {
    if (side != 0) return parts;
    auto largest = std::max_element(out.begin(), out.end(), [](const TMgmtPart& a, const TMgmtPart& b) { return a.Cents < b.Cents; });
    if (largest->Cents <= kApportionShortCents) return parts;
    largest->Cents -= kApportionShortCents;
  } else if (FaultStage == 1) {
    if (side != 1) return parts;
    out.front().Cents += kApportionOverCents;
  } else {
    out.clear();
  }
  ++FaultStage;
  FaultKey = key;
  return out;
}

void TGenerator::EmitYear(int year, int64_t randomCount, std::vector<TEntry>& specials) {
  std::vector<int> templates;
  std::vector<int64_t> cumulative;
  int64_t total = 0;
  for (int t = 0; t < kTemplateCount; ++t) {
    const TTemplateDef& tp = kTemplates[t];
    if (!(tp.Kinds & Co->Kind)) continue;
    bool ok = true;
    for (const char* slot : {tp.Debit, tp.Credit})
      if (slot[0] != '@' && (!InChart(Chart[ByName(slot)], *Co) || !Usable(Code(slot)))) ok = false;
    if (!ok) continue;
    templates.push_back(t);
    total += tp.Weight;
    cumulative.push_back(total);
  }
  std::stable_sort(specials.begin(), specials.end(), [](const TEntry& a, const TEntry& b) { return a.Date < b.Date; });
  std::size_t next = 0;
  const std::vector<TDate> days = BusinessDays(year);
  const int64_t n = int64_t(days.size());
  int64_t emitted = 0;
  std::vector<TEntry> event;
  for (int64_t i = 0; i < n; ++i) {
    const TDate& day = days[std::size_t(i)];
    while (next < specials.size() && specials[next].Date <= day) Post(specials[next++]);
    // Spread evenly: by the end of day i, (i + 1) / n of the year's entries.
    const int64_t target = (i + 1) * randomCount / n;
    while (emitted < target) {
      RandomEvent(day, randomCount - emitted, templates, cumulative, event);
      for (TEntry& e : event) Post(e);
      emitted += int64_t(event.size());
    }
  }
  while (next < specials.size()) Post(specials[next++]);
}

// Year-end closing: every result account of every branch is closed against
// the result account (5.1.01.001), whose balance then goes to retained
// earnings or accumulated losses; in the functional currency the same is
// written as zeroing entries.
void TGenerator::CloseYear(int year) {
  const TDate day{year, 12, 31};
  const int result = Code("5.1.01.001"), profit = Code("2.3.03.001"), loss = Code("2.3.03.002");
  std::map<int, int64_t> branchResult;
  for (const auto& [key, net] : YearNet) {
    if (!net) continue;
    const auto [acct, estab] = key;
    TEntry e;
    e.Date = day;
    e.Estab = estab;
    e.Closing = true;
    e.Cents = net > 0 ? net : -net;
    e.Deb = net > 0 ? result : acct;
    e.Cred = net > 0 ? acct : result;
    e.Hist = 72;
    e.Origin = "EN";
    e.Batch = 900;
    e.Compl = "Exercício " + std::to_string(year);
    branchResult[estab] += net;  // debit-positive: a positive sum is a loss
    std::vector<TMgmtPart> parts;
    if (CostControlled.count(acct))
      for (const auto& [ckey, cnet] : YearNetCentre)
        if (std::get<0>(ckey) == acct && std::get<1>(ckey) == estab && cnet)
          parts.push_back({std::get<2>(ckey), cnet > 0 ? -1 : 1, cnet > 0 ? cnet : -cnet});
    Post(e, &parts);
  }
  for (const auto& [estab, net] : branchResult) {
    if (!net) continue;
    TEntry e;
    e.Date = day;
    e.Estab = estab;
    e.Closing = true;
    e.Cents = net > 0 ? net : -net;
    e.Deb = net > 0 ? loss : result;
    e.Cred = net > 0 ? result : profit;
    e.Hist = 73;
    e.Origin = "EN";
    e.Batch = 900;
    e.Compl = "Exercício " + std::to_string(year);
    Post(e);
  }
  if (!Co->FunctionalCurrency) return;
  auto& zer = Ins("ZERAMENTOCTBMOEDA",
                  "CODIGOEMPRESA, CHAVEZERAMENTO, CODIGOESTAB, DATAZERAMENTO, CONTACTBDEB, CONTACTBCRED, VALORZERAMENTO, CODIGOHISTCTB, "
                  "COMPLHIST, CODIGOORIGLCTOCTB");
  std::map<int, int64_t> branchMoeda;
  for (const auto& [key, net] : YearNetMoeda) {
    if (!net) continue;
    const auto [acct, estab] = key;
    branchMoeda[estab] += net;
    zer({VInt(Co->Code), VInt(++LastZeroing), VInt(estab), VDate(day), VInt(net > 0 ? result : acct), VInt(net > 0 ? acct : result),
         VMoney(net > 0 ? net : -net), VInt(72), "Exercício " + std::to_string(year) + " - moeda funcional", "EN"});
  }
  for (const auto& [estab, net] : branchMoeda) {
    if (!net) continue;
    zer({VInt(Co->Code), VInt(++LastZeroing), VInt(estab), VDate(day), VInt(net > 0 ? loss : result), VInt(net > 0 ? result : profit),
         VMoney(net > 0 ? net : -net), VInt(73), "Exercício " + std::to_string(year) + " - moeda funcional", "EN"});
  }
}

void TGenerator::Entries(const TCompanyDef& co, int64_t budget) {
  const int y1 = kDemoFirstYear;
  LastKey = LastZeroing = LastFiscalIn = LastFiscalOut = LastBankSeq = LastCardSeq = NextDoc = 0;
  FaultStage = 0;
  FaultKey = 0;
  YearNet.clear();
  YearNetMoeda.clear();
  YearNetCentre.clear();
  Actual.clear();
  ActualCentre.clear();
  Bal.assign(Chart.size(), 0);
  if (co.Implanted)
    for (const auto& [classif, cents] : ImplantedBalances()) BalanceOf(Code(classif)) += cents;

  auto special = [&](TDate d, const char* deb, const char* cred, int64_t cents, int hist, const char* origin, int batch,
                     const std::string& compl_) {
    TEntry e;
    e.Date = d;
    e.Deb = deb ? Code(deb) : 0;
    e.Cred = cred ? Code(cred) : 0;
    e.Cents = cents;
    e.Hist = hist;
    e.Origin = origin;
    e.Batch = batch;
    e.Compl = compl_;
    return e;
  };
  std::vector<TEntry> first, second;
  const TDate opening{y1, 1, 2};
  if (co.Implanted) {
    first.push_back(special({y1, 1, 3}, "1.1.01.003.01", "2.1.05.001", 20000000, 54, "FI", 14, "Custeio agrícola - safra " + std::to_string(y1)));
  } else {
    first.push_back(special(opening, "1.1.01.003.01", "2.3.01.001", co.CapitalCents, 70, "LM", 903, "Capital social integralizado"));
    first.push_back(special(opening, "1.2.03.004", "2.3.01.001", co.CapitalCents / 5, 71, "LM", 903, "Veículos da frota"));
    first.push_back(special(opening, "1.2.03.005", "2.3.03.001", co.CapitalCents / 20, 71, "LM", 903, "Móveis e utensílios"));
    first.push_back(special(opening, co.Kind == kCom ? "1.1.04.001" : "1.1.04.002", "2.3.03.001", co.CapitalCents / 4, 71, "LM", 903,
                            "Estoque inicial"));
  }
  if (co.OneSided) {
    const TDate d{kOneSidedYear, kOneSidedMonth, kOneSidedDay};
    const int batch = ((d.Y - y1) * 12 + d.M) * 10 + 1;
    first.push_back(special(d, "1.1.03.001", nullptr, 150000, 76, "LM", batch, "Adiantamento sem contrapartida"));
    first.push_back(special(d, "1.1.03.002", nullptr, 32000, 76, "LM", batch, "Adiantamento sem contrapartida"));
    first.push_back(special(d, nullptr, "2.1.06.001", 275000, 76, "LM", batch, "Aluguel provisionado sem contrapartida"));
  }
  if (co.FunctionalCurrency)
    for (int y = y1; y <= y1 + 1; ++y)
      for (int m = 1; m <= 12; ++m)
        (y == y1 ? first : second)
            .push_back(special(LastBusinessDay(y, m), "4.2.02.007", "1.2.03.009", 185000 + CR.Below(20000), 75, "AI", 901,
                               "Ajuste IFRS " + Pad(m, 2) + "/" + std::to_string(y)));
  if (co.Restated) {
    const TDate d{y1, 12, 20};
    first.push_back(special(d, "4.1.01.002", "1.1.04.002", 1234567, 74, "AA", 902, "Reelaboração - ajuste de estoques"));
    first.push_back(special(d, "4.2.04.001", "2.1.04.005", 456789, 74, "AA", 902, "Reelaboração - CSLL complementar"));
    first.push_back(special(d, "1.2.03.009", "4.2.02.007", 9876, 74, "AA", 902, "Reelaboração - estorno de depreciação"));
  }
  if (!co.Implanted) {
    // The second year moves equity: a capital increase, the legal reserve,
    // proposed dividends and a transfer between the profit and loss accounts.
    const int y2 = y1 + 1;
    const int batch = 904;
    second.push_back(special({y2, 3, 15}, "1.1.01.003.01", "2.3.01.001", co.CapitalCents / 10, 70, "LM", batch, "Aumento de capital"));
    second.push_back(special({y2, 4, 30}, "2.3.03.001", "2.3.02.001", co.CapitalCents / 100, 73, "LM", batch, "Constituição da reserva legal"));
    second.push_back(special({y2, 4, 30}, "2.3.03.001", "2.1.06.003", co.CapitalCents / 50, 73, "LM", batch, "Dividendos propostos"));
    second.push_back(special({y2, 5, 31}, "2.3.03.002", "2.3.03.001", co.CapitalCents / 200, 73, "LM", batch,
                             "Transferência entre lucros e prejuízos acumulados"));
  }
  for (TEntry& e : first) e.Estab = 1;
  for (TEntry& e : second) e.Estab = 1;

  const int64_t firstRandom = std::max<int64_t>(0, budget / 2 - int64_t(first.size()));
  EmitYear(y1, firstRandom, first);
  CloseYear(y1);
  const int64_t secondRandom = std::max<int64_t>(0, budget - LastKey - int64_t(second.size()));
  // Added after the count: the random entries stay as they were.
  BalanceControlEntries(co, second);
  EmitYear(y1 + 1, secondRandom, second);
}

// ---- balance-control entries ---------------------------------------------------
//
// Company kBalanceControlCompany, second year: its first bank (daily balance
// control) is overdrawn by 50,00 on Saturday 07/09 and by 75,00 on Sunday
// 08/09 by transfers to its second bank, given back on Monday 09/09; its
// first supplier (monthly control) ends June with a debit balance of 50,00,
// an advance paid on Sunday 30/06 through the short-term loan and returned
// on Monday 01/07. Weekend dates carry no other entry, so those balances are
// exact; every account is back where it was afterwards.
void TGenerator::BalanceControlEntries(const TCompanyDef& co, std::vector<TEntry>& second) {
  if (co.Code != kBalanceControlCompany) return;
  const int y2 = kDemoFirstYear + 1;
  auto entry = [&](TDate d, const char* deb, const char* cred, const char* compl_) {
    TEntry e;
    e.Date = d;
    e.Deb = Code(deb);
    e.Cred = Code(cred);
    e.Hist = 76;
    e.Batch = ((d.Y - kDemoFirstYear) * 12 + d.M) * 10 + 4;
    e.Compl = compl_;
    e.Estab = 1;
    return e;
  };
  const char* bank = "1.1.01.003.01";
  const char* other = "1.1.01.003.02";
  const char* supplier = "2.1.01.001.01";
  const char* loan = "2.1.05.001";
  TEntry t = entry({y2, 9, 7}, other, bank, "Transferência entre contas bancárias");
  t.PastZero = kBalanceControlOverdraftCents;
  t.Tag = 1;
  second.push_back(t);
  t = entry({y2, 9, 8}, other, bank, "Transferência entre contas bancárias");
  t.Cents = kBalanceControlSecondDayCents;
  t.Tag = 1;
  second.push_back(t);
  t = entry({y2, 9, 9}, bank, other, "Devolução da transferência entre contas bancárias");
  t.Undoes = 1;
  second.push_back(t);
  t = entry({y2, 6, 30}, supplier, loan, "Adiantamento a fornecedor antes da nota fiscal");
  t.PastZero = kBalanceControlAdvanceCents;
  t.Tag = 2;
  second.push_back(t);
  t = entry({y2, 7, 1}, loan, supplier, "Devolução do adiantamento a fornecedor");
  t.Undoes = 2;
  second.push_back(t);
}

void TGenerator::Budgets(const TCompanyDef& co) {
  // Plans close to what happened: the actual movement of each month give or
  // take 15% (the revised budget of the second year, 5%), in whole reais.
  auto& orc = Ins("ORCAMENTOCTB", "CODIGOEMPRESA, CODIGOTIPOORCAM, CODIGOESTAB, CONTACTB, COMPETENCIA, VALORORCADO");
  auto plan = [&](int64_t actual, double spread) {
    double v = double(actual < 0 ? -actual : actual) * (1.0 + (CR.Unit() * 2.0 - 1.0) * spread);
    return std::max<int64_t>(100, std::llround(v / 100.0) * 100);
  };
  // Company 1's fixed budget cases (see demo_generator.h): an expense
  // account booked without any budget, and one budgeted in months it does
  // not move. The plans are still drawn for the unbudgeted account, so every
  // other budget keeps its value.
  const bool casos = co.Code == 1;
  const int semOrcamento = casos ? Code(kDemoContaSemOrcamento) : -1;
  for (const auto& [key, actual] : Actual) {
    const auto [estab, acct, month] = key;
    Variant comp = VDate(kDemoFirstYear + month / 12, month % 12 + 1, 1);
    const Variant v1 = VMoney(plan(actual, 0.15));
    if (acct != semOrcamento) orc({VInt(co.Code), VInt(1), VInt(estab), VInt(acct), comp, v1});
    if (month >= 12) {
      const Variant v2 = VMoney(plan(actual, 0.05));
      if (acct != semOrcamento) orc({VInt(co.Code), VInt(2), VInt(estab), VInt(acct), comp, v2});
    }
  }
  if (casos) {
    const int conta = Code(kDemoContaOrcadaSemMovimento);
    for (int month = 12; month < 24; ++month) {
      bool move = false;
      for (const TBranch& b : co.Branches) move = move || Actual.count({b.Code, conta, month});
      if (!move)
        orc({VInt(co.Code), VInt(1), VInt(1), VInt(conta), VDate(kDemoFirstYear + month / 12, month % 12 + 1, 1),
             VMoney(kDemoOrcamentoSemMovimento)});
    }
  }
  auto& ger = Ins("ORCAMENTOGER", "CODIGOEMPRESA, CODIGOTIPOORCAM, CODIGOESTAB, CODIGOCENTROCUSTO, CONTACTB, COMPETENCIA, VALORORCADO");
  for (const auto& [key, actual] : ActualCentre) {
    const auto [estab, centre, acct, month] = key;
    const Variant v = VMoney(plan(actual, 0.15));
    if (acct != semOrcamento)
      ger({VInt(co.Code), VInt(1), VInt(estab), VInt(centre), VInt(acct), VDate(kDemoFirstYear + month / 12, month % 12 + 1, 1),
           v});
  }
}

void TGenerator::Run() {
  if (O.Companies < 1 || O.Companies > 9) throw Exception("Demo: o número de empresas deve estar entre 1 e 9.");
  if (O.Entries < 0) throw Exception("Demo: o número de lançamentos não pode ser negativo.");
  GlobalTables();
  Rates();
  StandardCharts();
  Statements();
  Companies = CompanyDefs(O.Companies, R);
  int weights = 0;
  for (const TCompanyDef& co : Companies) weights += co.EntryWeight;
  int64_t assigned = 0;
  std::vector<int64_t> budgets;
  for (const TCompanyDef& co : Companies) {
    budgets.push_back(O.Entries * co.EntryWeight / weights);
    assigned += budgets.back();
  }
  budgets[0] += O.Entries - assigned;
  for (std::size_t i = 0; i < Companies.size(); ++i) {
    const TCompanyDef& co = Companies[i];
    Co = &co;
    CR = TRandom(MixSeed(O.Seed, uint64_t(co.Code)));
    CompanyTables(co);
    CostCentres(co);
    if (co.Implanted) Implanted(co);
    Entries(co, budgets[i]);
    Budgets(co);
  }
  for (auto& [table, insert] : Inserts) insert->Flush();
  RuralCashWithoutProperty();
}

// ---- cash books: rural cash entries without a property or a standard history ----
//
// The rural producer's cash book groups a day's entries by rural property and
// lists the entries that have none under their own heading; an entry without
// a standard history prints its complement alone. The generator gives every
// entry of the rural company both, so a fixed choice of its cash entries
// (1.1.01.001 and 1.1.01.002) loses them here, drawing nothing from the
// random streams: of the second year's cash entries in date and key order,
// the first three lose their property and the fourth its history.
void TGenerator::RuralCashWithoutProperty() {
  const TCompanyDef* rural = nullptr;
  for (const TCompanyDef& co : Companies)
    if (co.Kind == kRur) rural = &co;
  if (!rural) return;
  const int y2 = kDemoFirstYear + 1;
  const std::string cash = "(" + std::to_string(Code("1.1.01.001")) + ", " + std::to_string(Code("1.1.01.002")) + ")";
  auto ds = C.Query("select CHAVELCTOCTB from LCTOCTB where CODIGOEMPRESA = :pEmpresa and DATALCTOCTB between "
                    ":pInicio and :pFim and (CONTACTBDEB in " + cash + " or CONTACTBCRED in " + cash +
                        ") order by DATALCTOCTB, CHAVELCTOCTB",
                    VarArrayOf({VInt(rural->Code), VDate({y2, 1, 1}), VDate({y2, 12, 31})}));
  std::vector<int64_t> keys;
  for (ds->First(); !ds->Eof() && keys.size() < 4; ds->Next()) keys.push_back(ds->Fields(0)->AsLargeInt());
  for (std::size_t i = 0; i < keys.size(); ++i)
    C.Execute(i < 3 ? "delete from LCTOCTBQ100 where CODIGOEMPRESA = :pEmpresa and CHAVELCTOCTB = :pChave"
                    : "update LCTOCTB set CODIGOHISTCTB = null where CODIGOEMPRESA = :pEmpresa and CHAVELCTOCTB = :pChave",
              VarArrayOf({VInt(rural->Code), Variant(static_cast<long long>(keys[i]))}));
}

bool IsPostgresTarget(const std::string& target) {
  return target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0;
}

}  // namespace

void GenerateDemoData(TnConnection& conn, const TDemoOptions& options) {
  // One transaction: the tables are replaced, loaded without the triggers,
  // indexed, and the stored sums rebuilt before the triggers come back.
  BulkLoad(conn, [&] {
    // Replace whatever an earlier run left: the view first, then the tables
    // (no table of the schema references another, so no order is needed),
    // and the coverage table of older databases, which no longer serves.
    conn.Execute("DROP VIEW IF EXISTS VESTABHISTORICOATUAL", Variant());
    for (const std::string& table : SchemaTables()) conn.Execute("DROP TABLE IF EXISTS " + table, Variant());
    conn.Execute("DROP TABLE IF EXISTS CFGSALDOCTBMENSAL", Variant());
    RunSchemaPart(conn, 0);
    TGenerator(conn, options).Run();
    RunSchemaPart(conn, 1);
  });
  // Fresh statistics and visibility maps let PostgreSQL plan the aggregates
  // as index-only scans. Only an optimisation: the data is already committed.
  if (conn.Engine() == "postgresql") {
    try {
      conn.Execute("VACUUM ANALYZE", Variant());
    } catch (const std::exception&) {
    }
  }
}

void GenerateDemoDatabase(const std::string& target, const TDemoOptions& options) {
  if (IsPostgresTarget(target)) {
    auto conn = OpenConnection(target, false);
    GenerateDemoData(*conn, options);
    return;
  }
  namespace fs = std::filesystem;
  const fs::path final = target, tmp = target + ".tmp";
  std::error_code ec;
  fs::remove(tmp, ec);
  fs::remove(fs::path(target + ".tmp-journal"), ec);
  try {
    {
      auto conn = OpenConnection(tmp.string(), true);
      // The file is private until renamed and deleted on failure, so the
      // rollback journal and disk syncs only cost time here.
      for (const char* pragma : {"PRAGMA journal_mode = OFF", "PRAGMA synchronous = OFF", "PRAGMA cache_size = -65536",
                                 "PRAGMA temp_store = MEMORY"}) {
        try {
          conn->Query(pragma, Variant());
        } catch (const std::exception&) {
        }
      }
      GenerateDemoData(*conn, options);
      // Kept in write-ahead-log mode: readers print from a snapshot while a
      // writer goes on (the mode is stored in the file).
      conn->Query("PRAGMA journal_mode = WAL", Variant());
    }
    // A journal or write-ahead log left by the database being replaced
    // would be replayed onto the new file: remove them first.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) fs::remove(fs::path(target + suffix), ec);
    fs::rename(tmp, final);
  } catch (...) {
    fs::remove(tmp, ec);
    throw;
  }
}

}  // namespace nrw
