#include "host/core/dataset.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include <sys/mman.h>

#include "host/core/exception.h"
#include "host/core/filter.h"
#include "host/core/rtl.h"

namespace nrw {

namespace {

const char* const kNotEditing = "Dataset não está em modo de edição ou inserção.";
const char* const kNotOpen = "Dataset não está aberto.";

std::string FieldNotFound(const std::string& name) { return "Campo '" + name + "' não encontrado."; }

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

std::string TrimBlanks(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// ";"-separated names, blanks around each and empty parts dropped.
std::vector<std::string> SplitNames(const std::string& names) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= names.size()) {
    std::size_t end = names.find(';', start);
    if (end == std::string::npos) end = names.size();
    std::string part = TrimBlanks(names.substr(start, end - start));
    if (!part.empty()) out.push_back(std::move(part));
    start = end + 1;
  }
  return out;
}

// The first `chars` characters of UTF-8 text.
std::string Utf8Left(const std::string& s, int chars) {
  std::size_t i = 0;
  int n = 0;
  while (i < s.size() && n < chars) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    i += len;
    ++n;
  }
  return i >= s.size() ? s : s.substr(0, i);
}

bool IsIntegerType(TFieldType t) { return t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint; }
bool IsFloatType(TFieldType t) { return t == ftFloat || t == ftCurrency || t == ftBCD || t == ftFMTBcd; }
bool IsDateType(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime; }
bool IsStringType(TFieldType t) { return t == ftString || t == ftWideString; }
bool IsBlobType(TFieldType t) { return t == ftBlob || t == ftMemo; }

std::string Describe(const Variant& v) {
  try {
    return TextoParaMensagem(v.AsString());
  } catch (const Exception&) {
    return "?";
  }
}

// A value converted to what a field of that definition stores.
Variant ConvertForField(const TFieldDef& def, const Variant& v) {
  if (v.IsNull()) return Variant();
  if (v.IsArray())
    throw EConvertError("Uma lista de valores não pode ser atribuída ao campo '" + def.Name + "'.");
  const VarType t = v.Type();
  const TFieldType ft = def.DataType;
  const bool text = t == VarType::String || t == VarType::Blob;
  if (IsIntegerType(ft)) {
    int64_t x = 0;
    if (text) {
      std::string s = TrimBlanks(v.BlobBytes());
      if (s.empty()) return Variant();
      x = StrToInt64(s);
    } else if (t == VarType::Int || t == VarType::Bool) {
      x = v.AsInt64();
    } else {
      double d = v.AsFloat();
      if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18)
        throw EConvertError("O valor " + Describe(v) + " está fora da faixa do campo '" + def.Name + "'.");
      x = Round(d);
    }
    int64_t lo = INT64_MIN, hi = INT64_MAX;
    if (ft == ftSmallint) { lo = -32768; hi = 32767; }
    else if (ft == ftWord) { lo = 0; hi = 65535; }
    else if (ft == ftInteger) { lo = INT32_MIN; hi = INT32_MAX; }
    if (x < lo || x > hi)
      throw EConvertError("O valor " + std::to_string(x) + " está fora da faixa do campo '" + def.Name +
                          "' (" + std::to_string(lo) + " a " + std::to_string(hi) + ").");
    return Variant(static_cast<long long>(x));
  }
  if (IsFloatType(ft)) {
    double d = 0;
    if (text) {
      std::string s = TrimBlanks(v.BlobBytes());
      if (s.empty()) return Variant();
      d = StrToFloat(s);
    } else {
      d = v.AsFloat();
    }
    if (!std::isfinite(d))
      throw EConvertError("Valor numérico inválido para o campo '" + def.Name + "'.");
    if (ft == ftBCD || ft == ftFMTBcd) d = RoundHalfAway(d, def.Size > 0 ? def.Size : 4);
    return Variant(d);
  }
  if (IsDateType(ft)) {
    double d = 0;
    if (text) {
      std::string s = TrimBlanks(v.BlobBytes());
      if (s.empty()) return Variant();
      d = StrToDateTime(s);
    } else if (t == VarType::Bool) {
      throw EConvertError("'" + Describe(v) + "' não é uma data válida.");
    } else {
      d = v.AsFloat();
    }
    if (!std::isfinite(d)) throw EConvertError("Data inválida para o campo '" + def.Name + "'.");
    if (ft == ftDate) d = std::trunc(d);
    else if (ft == ftTime) d = std::fabs(d - std::trunc(d));
    return Variant::Date(d);
  }
  if (IsStringType(ft)) {
    std::string s = t == VarType::Blob ? v.BlobBytes() : v.AsString();
    if (def.Size > 0) s = Utf8Left(s, def.Size);
    return Variant(std::move(s));
  }
  if (ft == ftBoolean) {
    if (text) {
      std::string s = TrimBlanks(v.BlobBytes());
      if (s.empty()) return Variant();
      return Variant(StrToBool(s));
    }
    if (t == VarType::Date) throw EConvertError("'" + Describe(v) + "' não é um valor booleano válido.");
    return Variant(v.AsBoolean());
  }
  if (IsBlobType(ft)) return Variant::Blob(t == VarType::Blob || t == VarType::String ? v.BlobBytes() : v.AsString());
  return v;
}

// Whether a stored value already has the kind a field of that type keeps.
bool StoredAs(TFieldType ft, VarType t) {
  if (t == VarType::Null) return true;
  if (IsIntegerType(ft)) return t == VarType::Int;
  if (IsFloatType(ft)) return t == VarType::Float;
  if (IsDateType(ft)) return t == VarType::Date;
  if (IsStringType(ft)) return t == VarType::String;
  if (ft == ftBoolean) return t == VarType::Bool;
  if (IsBlobType(ft)) return t == VarType::Blob || t == VarType::String;
  return true;
}

// A search key made comparable with the values of a field: text keys are read
// as the field's numbers or dates, other keys for a text field become text.
// Numeric keys stay as they are for numeric fields, so 1.5 never matches 2.
Variant KeyForField(const TFieldDef& def, const Variant& v) {
  if (v.IsNull() || v.IsArray()) return v;
  const VarType t = v.Type();
  const TFieldType ft = def.DataType;
  if (IsIntegerType(ft) || IsFloatType(ft)) {
    if (t != VarType::String && t != VarType::Blob) return v;
    std::string s = TrimBlanks(v.BlobBytes());
    if (s.empty()) return Variant();
    int64_t i = 0;
    const char* b = s.data() + (s[0] == '+' ? 1 : 0);
    auto r = std::from_chars(b, s.data() + s.size(), i);
    if (r.ec == std::errc() && r.ptr == s.data() + s.size()) return Variant(static_cast<long long>(i));
    return Variant(StrToFloat(s));
  }
  if (IsDateType(ft)) {
    if (t != VarType::String && t != VarType::Blob) return v;
    std::string s = TrimBlanks(v.BlobBytes());
    if (s.empty()) return Variant();
    return Variant::Date(StrToDateTime(s));
  }
  if (IsStringType(ft)) return t == VarType::String ? v : Variant(t == VarType::Blob ? v.BlobBytes() : v.AsString());
  return ConvertForField(def, v);
}

}  // namespace

// A large row block is backed by huge pages where the system offers them on
// request: filling it then takes a few page faults instead of thousands (the
// faults, not the copying, are most of the cost of loading a big result).
void AdviseHugePages(const void* p, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
  const std::uintptr_t b = (reinterpret_cast<std::uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t e = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(kHuge - 1);
  if (e > b) (void)madvise(reinterpret_cast<void*>(b), e - b, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

namespace {

// ---------------------------------------------------------------------------
// Sorting keys of one column, kept inline so that the sort runs over compact
// records instead of chasing every row. Each comparison gives exactly what
// Variant::Compare gives for those values.
// ---------------------------------------------------------------------------

struct IntItem {
  int64_t Key;
  uint32_t Id;
  uint8_t HasValue;
};
struct NumItem {
  double D;
  int64_t I;
  uint32_t Id;
  uint8_t Kind;  // 0 Null, 1 integer, 2 other number
};
struct StrItem {
  uint64_t Prefix[2];
  const std::string* S;  // nullptr for Null
  uint32_t Id;
  uint32_t Len;          // bytes after the common part, capped
};
struct AnyItem {
  const Variant* V;
  uint32_t Id;
};

// Eight bytes of text from `from` as a big-endian number (zero-padded), so
// that numbers compare as the bytes do.
uint64_t PrefixOf(const std::string& s, std::size_t from) {
  uint64_t p = 0;
  for (std::size_t i = from; i < from + 8; ++i) p = (p << 8) | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0u);
  return p;
}

}  // namespace

// ---------------------------------------------------------------------------
// TFieldDefs
// ---------------------------------------------------------------------------

void TFieldDefs::Add(const std::string& name, TFieldType type, int size, bool required) {
  TFieldDef d;
  d.Name = name;
  d.DataType = type;
  d.Size = size;
  d.Required = required;
  FItems.push_back(std::move(d));
}

TFieldDef& TFieldDefs::AddFieldDef() {
  FItems.emplace_back();
  return FItems.back();
}

int TFieldDefs::IndexOf(const std::string& name) const {
  std::string n = TrimBlanks(name);
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (SameName(FItems[i].Name, n)) return int(i);
  return -1;
}

// ---------------------------------------------------------------------------
// Impl
// ---------------------------------------------------------------------------

struct TnClientDataSet::Impl {
  TnClientDataSet& DS;
  explicit Impl(TnClientDataSet& ds) : DS(ds) {}

  // ---- storage: every row ever added since the last emptying, in insertion order.
  // A row's id is its position here; deleted rows keep their index values (so
  // that a save point on them still knows where they were) but are no longer live.
  std::size_t NF = 0;
  std::vector<TFieldDef> Defs;  // the fields' definitions as created
  // Rows in blocks of kBlockRows rows, NF values each: growing never moves the
  // rows already stored (no copy of the whole table, no doubled peak), and a
  // block the data layer filled is taken over as it is.
  static constexpr std::size_t kBlockShift = 14;
  static constexpr std::size_t kBlockRows = std::size_t(1) << kBlockShift;
  std::vector<std::vector<Variant>> Blocks;
  static_assert(kBlockRows == std::size_t(TnClientDataSet::kBulkBlockRows));
  std::vector<int64_t> Seq;     // natural order of the rows
  std::vector<uint8_t> Live;
  std::size_t LiveCount = 0;
  int64_t IdBase = 0;           // bookmarks stay unique across EmptyDataSet
  std::size_t Saved = 0;        // rows below this id came from a load (CancelUpdates keeps them)
  int64_t NextSeq = 0;
  static constexpr int64_t kSeqStep = int64_t(1) << 20;

  // ---- order: live rows sorted by (index fields, natural order).
  std::vector<int> IndexFields;
  std::string IndexName;
  std::vector<std::pair<std::string, std::string>> NamedIndexes;
  std::vector<uint32_t> Order;
  std::vector<uint32_t> View;     // the visible rows when narrowed by range or filter
  std::vector<uint32_t> Pending;  // posted rows not yet placed in Order/View
  bool OrderDirty = false;
  bool ViewDirty = false;

  bool RangeOn = false;
  std::vector<Variant> RangeStart, RangeEnd;
  std::unique_ptr<TFilterExpression> Filter;  // set while filtering with a non-blank text

  // ---- cursor
  std::size_t Pos = 0;
  bool PosValid = true;
  bool GoFirst = false;
  bool EofFlag = true, BofFlag = true;
  int64_t CurId = -1;

  // ---- editing
  std::vector<Variant> Buffer;
  int64_t EditId = -1;
  int64_t InsertBeforeId = -1;
  std::vector<TBookmark> SavePoints;

  std::size_t RowCount() const { return Seq.size(); }
  const Variant* Row(uint32_t id) const {
    return Blocks[id >> kBlockShift].data() + (std::size_t(id) & (kBlockRows - 1)) * NF;
  }
  Variant* MutableRow(uint32_t id) {
    return Blocks[id >> kBlockShift].data() + (std::size_t(id) & (kBlockRows - 1)) * NF;
  }
  bool Narrowed() const { return RangeOn || Filter != nullptr; }
  bool CursorKnown() const {
    return PosValid || (!OrderDirty && !ViewDirty && !GoFirst && !Narrowed() && CurId >= 0);
  }
  std::vector<uint32_t>& Vis() { return Narrowed() ? View : Order; }

  // ---- ordering ----
  int CompareRows(uint32_t a, uint32_t b) const {
    const Variant* ra = Row(a);
    const Variant* rb = Row(b);
    for (int f : IndexFields)
      if (int c = Variant::Compare(ra[f], rb[f])) return c;
    return 0;
  }
  bool Less(uint32_t a, uint32_t b) const {
    int c = CompareRows(a, b);
    if (c) return c < 0;
    return Seq[a] < Seq[b];
  }
  // The row's leading index values against keys (as many as given).
  int CompareKeys(uint32_t id, const std::vector<Variant>& keys) const {
    const Variant* r = Row(id);
    for (std::size_t i = 0; i < keys.size() && i < IndexFields.size(); ++i)
      if (int c = Variant::Compare(r[IndexFields[i]], keys[i])) return c;
    return 0;
  }
  std::size_t LowerBound(const std::vector<uint32_t>& v, uint32_t id) const {
    return std::size_t(std::lower_bound(v.begin(), v.end(), id, [this](uint32_t a, uint32_t b) { return Less(a, b); }) -
                       v.begin());
  }
  // Position of a row in a sorted list, or npos.
  std::size_t Find(const std::vector<uint32_t>& v, uint32_t id) const {
    std::size_t p = LowerBound(v, id);
    if (p < v.size() && v[p] == id) return p;
    // Mixed value kinds in a column may not order strictly; fall back to a scan.
    auto it = std::find(v.begin(), v.end(), id);
    return it == v.end() ? std::string::npos : std::size_t(it - v.begin());
  }

  bool InRange(uint32_t id) const {
    if (!RangeOn) return true;
    return CompareKeys(id, RangeStart) >= 0 && CompareKeys(id, RangeEnd) <= 0;
  }
  bool Visible(uint32_t id) const { return InRange(id) && (!Filter || Filter->Matches(Row(id))); }

  // ---- full sort ----
  template <class Item, class Make, class Cmp>
  void SortPass(std::vector<uint32_t>& ids, Make make, Cmp cmp) {
    std::vector<Item> items;
    items.reserve(ids.size());
    for (uint32_t id : ids) items.push_back(make(id));
    std::stable_sort(items.begin(), items.end(), cmp);
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = items[i].Id;
  }

  void SortByField(std::vector<uint32_t>& ids, int f) {
    bool ints = true, nums = true, strs = true;
    for (uint32_t id : ids) {
      switch (Row(id)[f].Type()) {
        case VarType::Null: break;
        case VarType::Int: strs = false; break;
        case VarType::Float: case VarType::Bool: case VarType::Date: ints = false; strs = false; break;
        case VarType::String: case VarType::Blob: ints = false; nums = false; break;
        default: ints = nums = strs = false;
      }
      if (!ints && !nums && !strs) break;
    }
    if (ints) {
      SortPass<IntItem>(
          ids,
          [&](uint32_t id) {
            const Variant& v = Row(id)[f];
            return IntItem{v.IsNull() ? 0 : v.AsInt64(), id, uint8_t(v.IsNull() ? 0 : 1)};
          },
          [](const IntItem& a, const IntItem& b) {
            if (a.HasValue != b.HasValue) return a.HasValue < b.HasValue;
            return a.Key < b.Key;
          });
    } else if (nums) {
      SortPass<NumItem>(
          ids,
          [&](uint32_t id) {
            const Variant& v = Row(id)[f];
            VarType t = v.Type();
            if (t == VarType::Null) return NumItem{0, 0, id, 0};
            if (t == VarType::Int) return NumItem{v.AsFloat(), v.AsInt64(), id, 1};
            return NumItem{v.AsFloat(), 0, id, 2};
          },
          [](const NumItem& a, const NumItem& b) {
            if ((a.Kind == 0) != (b.Kind == 0)) return a.Kind == 0;
            if (a.Kind == 0) return false;
            if (a.Kind == 1 && b.Kind == 1) return a.I < b.I;
            return a.D < b.D;
          });
    } else if (strs) {
      // Texts sort in reading order (AnsiCompareStr). Codes and ASCII texts
      // in one case order as their bytes do; other columns sort on their
      // collation keys, built once per row.
      std::vector<std::string> keys;
      unsigned traits = 0;
      for (uint32_t id : ids) {
        const Variant& v = Row(id)[f];
        if (!v.IsNull()) traits |= CollationTraits(v.BlobBytes());
        if (!TraitsCollateAsBytes(traits)) break;
      }
      const bool bytes = TraitsCollateAsBytes(traits);
      if (!bytes) {
        keys.resize(RowCount());
        // A column repeats its texts (an account's description on each of
        // its rows): equal texts share the key, built once.
        std::unordered_map<std::string_view, uint32_t> feitas;
        for (uint32_t id : ids) {
          const Variant& v = Row(id)[f];
          if (v.IsNull()) continue;
          const std::string& s = v.BlobBytes();
          auto [it, nova] = feitas.try_emplace(std::string_view(s), id);
          keys[id] = nova ? CollationKey(s) : keys[it->second];
        }
      }
      auto text = [&](uint32_t id) -> const std::string& { return bytes ? Row(id)[f].BlobBytes() : keys[id]; };
      // Codes such as classifications share their first characters: the
      // inline prefix starts after what every value has in common.
      const std::string* first = nullptr;
      std::size_t common = 0;
      for (uint32_t id : ids) {
        const Variant& v = Row(id)[f];
        if (v.IsNull()) continue;
        const std::string& s = text(id);
        if (!first) {
          first = &s;
          common = s.size();
          continue;
        }
        std::size_t k = 0, lim = std::min(common, s.size());
        while (k < lim && s[k] == (*first)[k]) ++k;
        common = k;
        if (common == 0) break;
      }
      SortPass<StrItem>(
          ids,
          [&](uint32_t id) {
            const Variant& v = Row(id)[f];
            if (v.IsNull()) return StrItem{{0, 0}, nullptr, id, 0};
            const std::string& s = text(id);
            uint32_t len = uint32_t(std::min<std::size_t>(s.size() - common, 17));
            return StrItem{{PrefixOf(s, common), PrefixOf(s, common + 8)}, &s, id, len};
          },
          [](const StrItem& a, const StrItem& b) {
            if (!a.S || !b.S) return !a.S && b.S;
            if (a.Prefix[0] != b.Prefix[0]) return a.Prefix[0] < b.Prefix[0];
            if (a.Prefix[1] != b.Prefix[1]) return a.Prefix[1] < b.Prefix[1];
            // Both fit in the prefix: they differ at most by trailing zero bytes.
            if (a.Len <= 16 || b.Len <= 16) return a.Len < b.Len;
            return a.S->compare(*b.S) < 0;
          });
    } else {
      SortPass<AnyItem>(
          ids, [&](uint32_t id) { return AnyItem{&Row(id)[f], id}; },
          [](const AnyItem& a, const AnyItem& b) { return Variant::Compare(*a.V, *b.V) < 0; });
    }
  }

  void RebuildOrder() {
    std::vector<uint32_t> ids;
    ids.reserve(LiveCount);
    bool natural = true;
    int64_t last = INT64_MIN;
    for (std::size_t id = 0; id < RowCount(); ++id) {
      if (!Live[id]) continue;
      if (Seq[id] < last) natural = false;
      last = Seq[id];
      ids.push_back(uint32_t(id));
    }
    if (!natural)
      std::sort(ids.begin(), ids.end(), [this](uint32_t a, uint32_t b) { return Seq[a] < Seq[b]; });
    // Rows often come in the index's order already (a provider that emits
    // them so): one pass over neighbours tells, and then no sort is needed.
    bool ordenadas = true;
    for (std::size_t i = 1; i < ids.size() && ordenadas; ++i) ordenadas = CompareRows(ids[i - 1], ids[i]) <= 0;
    // Stable passes from the last index field to the first give the order by
    // all of them, ties kept in natural order.
    if (!ordenadas)
      for (auto it = IndexFields.rbegin(); it != IndexFields.rend(); ++it) SortByField(ids, *it);
    Order = std::move(ids);
    Pending.clear();
    OrderDirty = false;
    ViewDirty = true;
  }

  void RebuildView() {
    View.clear();
    ViewDirty = false;
    if (!Narrowed()) return;
    std::size_t lo = 0, hi = Order.size();
    if (RangeOn) {
      lo = std::size_t(std::partition_point(Order.begin(), Order.end(),
                                            [this](uint32_t id) { return CompareKeys(id, RangeStart) < 0; }) -
                       Order.begin());
      hi = std::size_t(std::partition_point(Order.begin() + std::ptrdiff_t(lo), Order.end(),
                                            [this](uint32_t id) { return CompareKeys(id, RangeEnd) <= 0; }) -
                       Order.begin());
    }
    for (std::size_t i = lo; i < hi; ++i)
      if (!Filter || Filter->Matches(Row(Order[i]))) View.push_back(Order[i]);
  }

  // Adds sorted rows to a sorted list.
  void MergeInto(std::vector<uint32_t>& v, const std::vector<uint32_t>& add) {
    if (add.empty()) return;
    auto less = [this](uint32_t a, uint32_t b) { return Less(a, b); };
    std::size_t from = LowerBound(v, add.front());
    std::size_t old = v.size();
    v.insert(v.end(), add.begin(), add.end());
    if (from < old)
      std::inplace_merge(v.begin() + std::ptrdiff_t(from), v.begin() + std::ptrdiff_t(old), v.end(), less);
  }

  void MergePending() {
    auto less = [this](uint32_t a, uint32_t b) { return Less(a, b); };
    std::sort(Pending.begin(), Pending.end(), less);
    MergeInto(Order, Pending);
    if (Narrowed() && !ViewDirty) {
      std::vector<uint32_t> shown;
      for (uint32_t id : Pending)
        if (Visible(id)) shown.push_back(id);
      MergeInto(View, shown);
    }
    Pending.clear();
  }

  // Brings the order, the visible rows and the cursor up to date.
  void Sync() {
    if (OrderDirty) {
      RebuildOrder();
      PosValid = false;
    } else if (!Pending.empty()) {
      MergePending();
      PosValid = false;
    }
    if (ViewDirty) {
      RebuildView();
      PosValid = false;
    }
    if (PosValid) return;
    PosValid = true;
    std::vector<uint32_t>& v = Vis();
    if (GoFirst || CurId < 0 || std::size_t(CurId) >= RowCount()) {
      GoFirst = false;
      Pos = 0;
      BofFlag = true;
      EofFlag = v.empty();
    } else {
      uint32_t id = uint32_t(CurId);
      bool shown = Live[id] && (!Narrowed() || Visible(id));
      std::size_t p = shown ? Find(v, id) : std::string::npos;
      if (p == std::string::npos) p = LowerBound(v, id);  // the nearest visible row
      Pos = p;
      EofFlag = BofFlag = v.empty();
    }
    if (!v.empty() && Pos >= v.size()) Pos = v.size() - 1;
    CurId = v.empty() ? -1 : int64_t(v[Pos]);
  }

  void SetPos(std::size_t p) {
    std::vector<uint32_t>& v = Vis();
    Pos = p;
    CurId = v.empty() ? -1 : int64_t(v[p]);
  }

  // Field list for the filter parser.
  std::vector<TFilterExpression::FieldInfo> FilterFields() const {
    std::vector<TFilterExpression::FieldInfo> out;
    for (auto& f : DS.FFields) out.push_back({f->FieldName(), f->DataType()});
    return out;
  }

  std::vector<int> ResolveFields(const std::string& names) const {
    std::vector<int> out;
    for (const std::string& n : SplitNames(names)) {
      TField* f = DS.FindField(n);
      if (!f) throw EDatabaseError(FieldNotFound(n));
      out.push_back(f->Index());
    }
    return out;
  }

  void ClearRows() {
    IdBase += int64_t(RowCount());
    Saved = 0;
    Blocks.clear();
    Seq.clear();
    Live.clear();
    LiveCount = 0;
    NextSeq = 0;
    Order.clear();
    View.clear();
    Pending.clear();
    OrderDirty = false;
    ViewDirty = false;
    Pos = 0;
    PosValid = true;
    GoFirst = false;
    EofFlag = BofFlag = true;
    CurId = -1;
  }

  // Appends stored values (already converted); returns the new row's id.
  // The values are moved into place (no Null row written over first).
  uint32_t AddRow(std::vector<Variant>&& values, int64_t seq) {
    std::vector<Variant>& block = BlockOfNewRow();
    const std::size_t n = std::min(values.size(), NF);
    block.insert(block.end(), std::make_move_iterator(values.begin()),
                 std::make_move_iterator(values.begin() + std::ptrdiff_t(n)));
    if (n < NF) block.resize(block.size() + NF - n);
    CountNewRow(seq);
    return uint32_t(RowCount() - 1);
  }

  // A new row of Null values at the end; returns its values.
  Variant* NewRow(int64_t seq) {
    std::vector<Variant>& block = BlockOfNewRow();
    block.resize(block.size() + NF);
    CountNewRow(seq);
    return block.data() + ((RowCount() - 1) & (kBlockRows - 1)) * NF;
  }

  // The block a new row's NF values are appended to. The first block grows
  // geometrically while the table is small (small tables stay small); past
  // kSmallRows rows it is reserved whole, as the next ones are: its values
  // are moved once more, not at every doubling (reserved room that no row
  // uses yet is not touched, so it takes no memory; no huge pages here,
  // which would).
  static constexpr std::size_t kSmallRows = 256;
  std::vector<Variant>& BlockOfNewRow() {
    std::size_t id = RowCount();
    if (id >= std::size_t(UINT32_MAX)) throw EDatabaseError("A tabela excedeu o número máximo de linhas.");
    std::size_t b = id >> kBlockShift;
    if (b == Blocks.size()) {
      Blocks.emplace_back();
      if (b > 0) {
        Blocks.back().reserve(kBlockRows * NF);
        AdviseHugePages(Blocks.back().data(), kBlockRows * NF * sizeof(Variant));
      }
    } else if (b == 0 && id >= kSmallRows && Blocks[0].size() + NF > Blocks[0].capacity()) {
      Blocks[0].reserve(kBlockRows * NF);
    }
    return Blocks[b];
  }
  // Counts the row whose values were just appended.
  void CountNewRow(int64_t seq) {
    Seq.push_back(seq);
    Live.push_back(1);
    ++LiveCount;
  }

  // Takes over whole rows (NF values each, already converted). A block that
  // starts a block of its own is kept as it is; otherwise its rows are moved.
  void AdoptRows(std::vector<Variant>&& values) {
    std::size_t rows = NF ? values.size() / NF : 0;
    if (rows == 0) return;
    if (RowCount() + rows >= std::size_t(UINT32_MAX)) throw EDatabaseError("A tabela excedeu o número máximo de linhas.");
    if ((RowCount() & (kBlockRows - 1)) == 0 && rows <= kBlockRows) {
      Blocks.push_back(std::move(values));
      for (std::size_t r = 0; r < rows; ++r) {
        Seq.push_back(NextSeq);
        NextSeq += kSeqStep;
      }
      Live.insert(Live.end(), rows, uint8_t(1));
      LiveCount += rows;
      return;
    }
    for (std::size_t r = 0; r < rows; ++r) {
      Variant* slot = NewRow(NextSeq);
      NextSeq += kSeqStep;
      std::move(values.begin() + std::ptrdiff_t(r * NF), values.begin() + std::ptrdiff_t((r + 1) * NF), slot);
    }
  }

  // Natural-order sequence numbers spread apart again.
  void Renumber() {
    std::vector<uint32_t> ids(RowCount());
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = uint32_t(i);
    std::stable_sort(ids.begin(), ids.end(), [this](uint32_t a, uint32_t b) { return Seq[a] < Seq[b]; });
    int64_t s = 0;
    for (uint32_t id : ids) {
      s += kSeqStep;
      Seq[id] = s;
    }
    NextSeq = s + kSeqStep;
  }

  // Sequence for a row inserted just before `before` in natural order.
  int64_t SeqBefore(uint32_t before) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      // Predecessor: the largest sequence below the row's own among all rows.
      int64_t mine = Seq[before];
      int64_t prev = INT64_MIN;
      bool hasPrev = false;
      // Order is natural order here (no index fields), so look at its neighbour.
      std::size_t p = Find(Order, before);
      if (p != std::string::npos && p > 0) {
        prev = Seq[Order[p - 1]];
        hasPrev = true;
      }
      if (!hasPrev) return mine - kSeqStep;
      if (mine - prev >= 2) return prev + (mine - prev) / 2;
      Renumber();
    }
    return NextSeq;
  }

  void CopyRowsFrom(Impl& src) {
    src.Sync();
    // Rows in the source's natural order keep their relative order, so the
    // source's sorted order maps directly onto the copies.
    std::vector<uint32_t> natural;
    natural.reserve(src.LiveCount);
    for (std::size_t id = 0; id < src.RowCount(); ++id)
      if (src.Live[id]) natural.push_back(uint32_t(id));
    std::stable_sort(natural.begin(), natural.end(),
                     [&src](uint32_t a, uint32_t b) { return src.Seq[a] < src.Seq[b]; });
    std::vector<uint32_t> newId(src.RowCount(), 0);
    Seq.reserve(Seq.size() + natural.size());
    Live.reserve(Live.size() + natural.size());
    const std::size_t n = std::min(NF, src.NF);
    for (uint32_t id : natural) {
      Variant* slot = NewRow(NextSeq);
      NextSeq += kSeqStep;
      std::copy(src.Row(id), src.Row(id) + n, slot);
      newId[id] = uint32_t(RowCount() - 1);
    }
    if (IndexFields == src.IndexFields && !src.OrderDirty) {
      Order.clear();
      Order.reserve(src.Order.size());
      for (uint32_t id : src.Order) Order.push_back(newId[id]);
      OrderDirty = false;
    } else {
      OrderDirty = true;
    }
    ViewDirty = true;
    GoFirst = true;
    PosValid = false;
  }
};

// ---------------------------------------------------------------------------
// TField
// ---------------------------------------------------------------------------

TField::TField(TnClientDataSet* owner, int index, const TFieldDef& def) : FOwner(owner), FIndex(index), FDef(def) {}

bool TField::IsNumeric() const { return IsIntegerType(FDef.DataType) || IsFloatType(FDef.DataType); }

const Variant& TField::Value() const { return FOwner->CurrentValue(FIndex); }

std::string TField::AsString() const {
  const Variant& v = Value();
  if (v.IsNull()) return "";
  if (FDef.DataType == ftDate && v.Type() == VarType::Date) return DateToStr(v.AsDateTime());
  if (FDef.DataType == ftTime && v.Type() == VarType::Date) return FormatDateTime("hh:nn:ss", v.AsDateTime());
  return v.AsString();
}

void TField::SetValue(const Variant& v) { FOwner->SetCurrentValue(FIndex, v); }
void TField::SetValue(Variant&& v) { FOwner->SetCurrentValue(FIndex, std::move(v)); }

// ---------------------------------------------------------------------------
// TnClientDataSet
// ---------------------------------------------------------------------------

TnClientDataSet::TnClientDataSet() : P(std::make_unique<Impl>(*this)) {}
TnClientDataSet::~TnClientDataSet() = default;

namespace {
void CheckActive(bool active) {
  if (!active) throw EDatabaseError(kNotOpen);
}
}  // namespace

void TnClientDataSet::CreateDataSet() {
  if (FActive) Close();
  for (int i = 0; i < FFieldDefs.Count(); ++i) {
    const std::string name = TrimBlanks(FFieldDefs[i].Name);
    if (name.empty()) throw EDatabaseError("Campo sem nome na definição da tabela.");
    for (int j = 0; j < i; ++j)
      if (SameName(TrimBlanks(FFieldDefs[j].Name), name)) throw EDatabaseError("Campo '" + name + "' duplicado.");
  }
  FFields.clear();
  P->Defs.clear();
  for (int i = 0; i < FFieldDefs.Count(); ++i) {
    FFields.push_back(std::make_unique<TField>(this, i, FFieldDefs[i]));
    P->Defs.push_back(FFieldDefs[i]);
  }
  P->NF = FFields.size();
  P->ClearRows();
  try {
    P->IndexFields = P->ResolveFields(FIndexFieldNames);
    P->RangeOn = false;
    P->Filter.reset();
    if (FFiltered && !TrimBlanks(FFilterText).empty())
      P->Filter = std::make_unique<TFilterExpression>(FFilterText, P->FilterFields());
  } catch (...) {
    FFields.clear();
    P->Defs.clear();
    P->NF = 0;
    P->IndexFields.clear();
    throw;
  }
  FActive = true;
  FState = TDataSetState::Browse;
}

void TnClientDataSet::Open() {
  if (!FActive) CreateDataSet();
}

void TnClientDataSet::Close() {
  P->ClearRows();
  P->Buffer.clear();
  P->EditId = -1;
  P->SavePoints.clear();
  P->RangeOn = false;
  P->RangeStart.clear();
  P->RangeEnd.clear();
  P->Filter.reset();
  P->IndexFields.clear();
  P->NF = 0;
  P->Defs.clear();
  FFields.clear();
  FActive = false;
  FState = TDataSetState::Inactive;
}

TField* TnClientDataSet::Fields(int i) const {
  if (i < 0 || i >= int(FFields.size()))
    throw EDatabaseError("Índice de campo fora da faixa: " + std::to_string(i) + ".");
  return FFields[std::size_t(i)].get();
}

TField* TnClientDataSet::FindField(const std::string& name) const {
  std::string n = TrimBlanks(name);
  for (auto& f : FFields)
    if (SameName(f->FieldName(), n)) return f.get();
  return nullptr;
}

TField* TnClientDataSet::FieldByName(const std::string& name) const {
  TField* f = FindField(name);
  if (!f) throw EDatabaseError(FieldNotFound(name));
  return f;
}

std::vector<std::string> TnClientDataSet::FieldNames() const {
  std::vector<std::string> out;
  for (auto& f : FFields) out.push_back(f->FieldName());
  return out;
}

// ---- navigation ----

namespace {
// Moving the cursor while editing posts the row first, as the class library does.
void PostIfEditing(TnClientDataSet& ds) {
  if (ds.State() == TDataSetState::Edit || ds.State() == TDataSetState::Insert) ds.Post();
}
}  // namespace

void TnClientDataSet::First() {
  CheckActive(FActive);
  PostIfEditing(*this);
  P->Sync();
  P->SetPos(0);
  P->BofFlag = true;
  P->EofFlag = P->Vis().empty();
}

void TnClientDataSet::Last() {
  CheckActive(FActive);
  PostIfEditing(*this);
  P->Sync();
  auto& v = P->Vis();
  P->SetPos(v.empty() ? 0 : v.size() - 1);
  P->EofFlag = true;
  P->BofFlag = v.empty();
}

void TnClientDataSet::Next() {
  CheckActive(FActive);
  PostIfEditing(*this);
  P->Sync();
  auto& v = P->Vis();
  if (v.empty()) {
    P->EofFlag = P->BofFlag = true;
    return;
  }
  if (P->Pos + 1 < v.size()) {
    P->SetPos(P->Pos + 1);
    P->EofFlag = false;
  } else {
    P->EofFlag = true;
  }
  P->BofFlag = false;
}

void TnClientDataSet::Prior() {
  CheckActive(FActive);
  PostIfEditing(*this);
  P->Sync();
  auto& v = P->Vis();
  if (v.empty()) {
    P->EofFlag = P->BofFlag = true;
    return;
  }
  if (P->Pos > 0) {
    P->SetPos(P->Pos - 1);
    P->BofFlag = false;
  } else {
    P->BofFlag = true;
  }
  P->EofFlag = false;
}

bool TnClientDataSet::Eof() const {
  if (!FActive) return true;
  P->Sync();
  return P->EofFlag || P->Vis().empty();
}

bool TnClientDataSet::Bof() const {
  if (!FActive) return true;
  P->Sync();
  return P->BofFlag || P->Vis().empty();
}

int TnClientDataSet::RecNo() const {
  if (!FActive) return 0;
  P->Sync();
  return P->Vis().empty() ? 0 : int(P->Pos) + 1;
}

void TnClientDataSet::SetRecNo(int recNo) {
  CheckActive(FActive);
  PostIfEditing(*this);
  P->Sync();
  auto& v = P->Vis();
  if (v.empty()) return;
  std::size_t p = recNo < 1 ? 0 : std::min<std::size_t>(std::size_t(recNo) - 1, v.size() - 1);
  P->SetPos(p);
  P->EofFlag = P->BofFlag = false;
}

int TnClientDataSet::RecordCount() const {
  if (!FActive) return 0;
  P->Sync();
  return int(P->Vis().size());
}

int TnClientDataSet::TotalRecordCount() const { return FActive ? int(P->LiveCount) : 0; }

// ---- editing ----

void TnClientDataSet::Append() {
  CheckActive(FActive);
  PostIfEditing(*this);
  P->Buffer.assign(P->NF, Variant());
  P->EditId = -1;
  P->InsertBeforeId = -1;
  FState = TDataSetState::Insert;
  if (AfterInsert) AfterInsert(this);
}

void TnClientDataSet::Insert() {
  CheckActive(FActive);
  PostIfEditing(*this);
  P->Sync();
  P->Buffer.assign(P->NF, Variant());
  P->EditId = -1;
  // In natural order the new row goes before the current one; in a sorted
  // table its key decides.
  P->InsertBeforeId = P->IndexFields.empty() && !P->Vis().empty() ? P->CurId : -1;
  FState = TDataSetState::Insert;
  if (AfterInsert) AfterInsert(this);
}

void TnClientDataSet::Edit() {
  CheckActive(FActive);
  if (FState == TDataSetState::Edit || FState == TDataSetState::Insert) return;
  P->Sync();
  if (P->Vis().empty()) {
    Insert();
    return;
  }
  uint32_t id = uint32_t(P->CurId);
  P->Buffer.assign(P->Row(id), P->Row(id) + P->NF);
  P->EditId = id;
  FState = TDataSetState::Edit;
}

void TnClientDataSet::Post() {
  if (FState != TDataSetState::Edit && FState != TDataSetState::Insert) throw EDatabaseError(kNotEditing);
  if (BeforePost) BeforePost(this);
  if (FState != TDataSetState::Edit && FState != TDataSetState::Insert) return;  // the handler posted or cancelled
  for (std::size_t i = 0; i < P->NF; ++i)
    if (P->Defs[i].Required && P->Buffer[i].IsNull())
      throw EDatabaseError("Campo '" + FFields[i]->FieldName() + "' deve ter um valor.");
  Impl& p = *P;
  if (FState == TDataSetState::Insert) {
    int64_t seq;
    if (p.InsertBeforeId >= 0 && p.IndexFields.empty() && std::size_t(p.InsertBeforeId) < p.RowCount() &&
        p.Live[std::size_t(p.InsertBeforeId)]) {
      p.Sync();
      seq = p.SeqBefore(uint32_t(p.InsertBeforeId));
    } else {
      seq = p.NextSeq;
      p.NextSeq += Impl::kSeqStep;
    }
    uint32_t id = p.AddRow(std::move(p.Buffer), seq);
    if (!p.OrderDirty) p.Pending.push_back(id);
    p.CurId = id;
    p.GoFirst = false;
    p.PosValid = false;
  } else {
    uint32_t id = uint32_t(p.EditId);
    bool keyChanged = false;
    for (int f : p.IndexFields)
      if (Variant::Compare(p.Row(id)[f], p.Buffer[std::size_t(f)]) != 0) keyChanged = true;
    if (keyChanged && !p.OrderDirty) {
      p.Sync();
      std::size_t at = p.Find(p.Order, id);
      if (at != std::string::npos) p.Order.erase(p.Order.begin() + std::ptrdiff_t(at));
      if (p.Narrowed() && !p.ViewDirty) {
        std::size_t vat = p.Find(p.View, id);
        if (vat != std::string::npos) p.View.erase(p.View.begin() + std::ptrdiff_t(vat));
      }
      std::move(p.Buffer.begin(), p.Buffer.end(), p.MutableRow(id));
      p.Pending.push_back(id);
    } else {
      std::move(p.Buffer.begin(), p.Buffer.end(), p.MutableRow(id));
      if (p.Narrowed() && !p.ViewDirty && !p.OrderDirty) {
        std::size_t vat = p.Find(p.View, id);
        bool now = p.Visible(id);
        if (vat != std::string::npos && !now) p.View.erase(p.View.begin() + std::ptrdiff_t(vat));
        else if (vat == std::string::npos && now)
          p.View.insert(p.View.begin() + std::ptrdiff_t(p.LowerBound(p.View, id)), id);
      }
    }
    p.CurId = id;
    p.GoFirst = false;
    p.PosValid = false;
  }
  p.Buffer.clear();
  p.EditId = -1;
  p.InsertBeforeId = -1;
  p.EofFlag = p.BofFlag = false;
  FState = TDataSetState::Browse;
}

void TnClientDataSet::Cancel() {
  if (FState != TDataSetState::Edit && FState != TDataSetState::Insert) return;
  P->Buffer.clear();
  P->EditId = -1;
  P->InsertBeforeId = -1;
  FState = TDataSetState::Browse;
}

void TnClientDataSet::Delete() {
  CheckActive(FActive);
  if (FState == TDataSetState::Insert) {
    Cancel();
    return;
  }
  Cancel();
  Impl& p = *P;
  p.Sync();
  auto& v = p.Vis();
  if (v.empty()) throw EDatabaseError("Não é possível excluir: a tabela está vazia.");
  uint32_t id = uint32_t(p.CurId);
  p.Live[id] = 0;
  --p.LiveCount;
  // Only the index values of a deleted row are kept: a save point on it still
  // finds its neighbours; the rest (long texts, blobs) is released.
  Variant* values = p.MutableRow(id);
  for (std::size_t f = 0; f < p.NF; ++f)
    if (std::find(p.IndexFields.begin(), p.IndexFields.end(), int(f)) == p.IndexFields.end()) values[f] = Variant();
  v.erase(v.begin() + std::ptrdiff_t(p.Pos));
  if (p.Narrowed()) {
    std::size_t at = p.Find(p.Order, id);
    if (at != std::string::npos) p.Order.erase(p.Order.begin() + std::ptrdiff_t(at));
  }
  // The cursor stays on the row that followed, or the previous one at the end.
  if (!v.empty() && p.Pos >= v.size()) p.Pos = v.size() - 1;
  p.SetPos(v.empty() ? 0 : p.Pos);
  p.EofFlag = p.BofFlag = v.empty();
}

void TnClientDataSet::EmptyDataSet() {
  CheckActive(FActive);
  Cancel();
  P->ClearRows();
}

void TnClientDataSet::CancelUpdates() {
  CheckActive(FActive);
  Cancel();
  Impl& p = *P;
  if (p.Saved == 0) {
    p.ClearRows();
    return;
  }
  for (std::size_t id = p.Saved; id < p.RowCount(); ++id)
    if (p.Live[id]) {
      p.Live[id] = 0;
      --p.LiveCount;
    }
  p.OrderDirty = true;
  p.GoFirst = true;
  p.PosValid = false;
  p.Sync();
}

void TnClientDataSet::AppendRecord(const std::vector<Variant>& values) {
  CheckActive(FActive);
  if (values.size() > P->NF)
    throw EDatabaseError("AppendRecord: " + std::to_string(values.size()) + " valores para " +
                         std::to_string(P->NF) + " campos.");
  Append();
  try {
    for (std::size_t i = 0; i < values.size(); ++i) SetCurrentValue(int(i), values[i]);
    Post();
  } catch (...) {
    Cancel();
    throw;
  }
}

// ---- order and search ----

void TnClientDataSet::SetIndexFieldNames(const std::string& names) {
  if (!FActive) {
    FIndexFieldNames = names;
    P->IndexName.clear();
    return;
  }
  std::vector<int> fields = P->ResolveFields(names);
  PostIfEditing(*this);
  P->Sync();
  if (fields != P->IndexFields) {
    P->IndexFields = std::move(fields);
    P->OrderDirty = true;
    if (P->RangeOn) {
      // A range belongs to the index it was set on.
      P->RangeOn = false;
      P->RangeStart.clear();
      P->RangeEnd.clear();
    }
    P->ViewDirty = true;
    P->PosValid = false;  // the cursor stays on its row
  }
  FIndexFieldNames = names;
  P->IndexName.clear();
}

void TnClientDataSet::AddIndex(const std::string& name, const std::string& fields) {
  std::string n = TrimBlanks(name);
  if (n.empty()) throw EDatabaseError("Índice sem nome.");
  if (FActive) P->ResolveFields(fields);
  for (auto& ix : P->NamedIndexes)
    if (SameName(ix.first, n)) {
      ix.second = fields;
      return;
    }
  P->NamedIndexes.emplace_back(n, fields);
}

void TnClientDataSet::SetIndexName(const std::string& name) {
  std::string n = TrimBlanks(name);
  if (n.empty()) {
    SetIndexFieldNames("");
    return;
  }
  for (auto& ix : P->NamedIndexes)
    if (SameName(ix.first, n)) {
      std::string fields = ix.second;
      SetIndexFieldNames(fields);
      P->IndexName = ix.first;
      return;
    }
  throw EDatabaseError("Índice '" + n + "' não encontrado.");
}

namespace {
std::vector<Variant> NormalizeKeys(const std::vector<TFieldDef>& defs, const std::vector<int>& fields,
                                   const std::vector<Variant>& keys) {
  if (keys.size() > fields.size())
    throw EDatabaseError("Foram informados " + std::to_string(keys.size()) + " valores de chave para " +
                         std::to_string(fields.size()) + " campos do índice.");
  std::vector<Variant> out;
  out.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) out.push_back(KeyForField(defs[std::size_t(fields[i])], keys[i]));
  return out;
}
}  // namespace

bool TnClientDataSet::FindKey(const std::vector<Variant>& keys) {
  CheckActive(FActive);
  PostIfEditing(*this);
  Impl& p = *P;
  p.Sync();
  auto& v = p.Vis();
  if (p.IndexFields.empty()) {
    // Natural order: the keys are matched against the leading fields.
    std::vector<int> fields;
    for (std::size_t i = 0; i < keys.size() && i < p.NF; ++i) fields.push_back(int(i));
    std::vector<Variant> k = NormalizeKeys(P->Defs, fields, keys);
    for (std::size_t i = 0; i < v.size(); ++i) {
      const Variant* r = p.Row(v[i]);
      bool eq = true;
      for (std::size_t j = 0; j < k.size() && eq; ++j) eq = Variant::Compare(r[j], k[j]) == 0;
      if (eq) {
        p.SetPos(i);
        p.EofFlag = p.BofFlag = false;
        return true;
      }
    }
    return false;
  }
  std::vector<Variant> k = NormalizeKeys(P->Defs, p.IndexFields, keys);
  auto it = std::partition_point(v.begin(), v.end(), [&](uint32_t id) { return p.CompareKeys(id, k) < 0; });
  if (it == v.end() || p.CompareKeys(*it, k) != 0) return false;
  p.SetPos(std::size_t(it - v.begin()));
  p.EofFlag = p.BofFlag = false;
  return true;
}

void TnClientDataSet::FindNearest(const std::vector<Variant>& keys) {
  CheckActive(FActive);
  PostIfEditing(*this);
  Impl& p = *P;
  p.Sync();
  auto& v = p.Vis();
  if (v.empty()) return;
  std::size_t pos = 0;
  if (!p.IndexFields.empty()) {
    std::vector<Variant> k = NormalizeKeys(P->Defs, p.IndexFields, keys);
    pos = std::size_t(std::partition_point(v.begin(), v.end(), [&](uint32_t id) { return p.CompareKeys(id, k) < 0; }) -
                      v.begin());
  }
  // Nothing at or after the keys: the last row.
  if (pos >= v.size()) pos = v.size() - 1;
  p.SetPos(pos);
  p.EofFlag = p.BofFlag = false;
}

bool TnClientDataSet::Locate(const std::string& fields, const Variant& values) {
  CheckActive(FActive);
  PostIfEditing(*this);
  Impl& p = *P;
  std::vector<int> idx = p.ResolveFields(fields);
  if (idx.empty()) throw EDatabaseError("Locate: nenhum campo informado.");
  std::vector<Variant> vals;
  if (values.IsArray()) vals = values.Array();
  else vals.push_back(values);
  if (vals.size() != idx.size())
    throw EDatabaseError("Locate: " + std::to_string(vals.size()) + " valores para " + std::to_string(idx.size()) +
                         " campos.");
  std::vector<Variant> k = NormalizeKeys(P->Defs, idx, vals);
  p.Sync();
  auto& v = p.Vis();
  bool leading = idx.size() <= p.IndexFields.size() &&
                 std::equal(idx.begin(), idx.end(), p.IndexFields.begin());
  if (leading) {
    auto it = std::partition_point(v.begin(), v.end(), [&](uint32_t id) { return p.CompareKeys(id, k) < 0; });
    if (it == v.end() || p.CompareKeys(*it, k) != 0) return false;
    p.SetPos(std::size_t(it - v.begin()));
    p.EofFlag = p.BofFlag = false;
    return true;
  }
  for (std::size_t i = 0; i < v.size(); ++i) {
    const Variant* r = p.Row(v[i]);
    bool eq = true;
    for (std::size_t j = 0; j < idx.size() && eq; ++j) eq = Variant::Compare(r[idx[j]], k[j]) == 0;
    if (eq) {
      p.SetPos(i);
      p.EofFlag = p.BofFlag = false;
      return true;
    }
  }
  return false;
}

void TnClientDataSet::SetRange(const std::vector<Variant>& start, const std::vector<Variant>& end) {
  CheckActive(FActive);
  if (P->IndexFields.empty()) throw EDatabaseError("SetRange: a tabela não tem índice ativo.");
  std::vector<Variant> s = NormalizeKeys(P->Defs, P->IndexFields, start);
  std::vector<Variant> e = NormalizeKeys(P->Defs, P->IndexFields, end);
  PostIfEditing(*this);
  P->RangeStart = std::move(s);
  P->RangeEnd = std::move(e);
  P->RangeOn = true;
  P->ViewDirty = true;
  P->GoFirst = true;
  P->PosValid = false;
}

void TnClientDataSet::CancelRange() {
  if (!FActive || !P->RangeOn) return;
  PostIfEditing(*this);
  P->RangeOn = false;
  P->RangeStart.clear();
  P->RangeEnd.clear();
  P->ViewDirty = true;
  P->GoFirst = true;
  P->PosValid = false;
}

// ---- filter ----

void TnClientDataSet::SetFilter(const std::string& text) {
  if (FActive && FFiltered) {
    // Parsed before it replaces the current one: an invalid text leaves the
    // previous filter in force.
    std::unique_ptr<TFilterExpression> expr;
    if (!TrimBlanks(text).empty()) expr = std::make_unique<TFilterExpression>(text, P->FilterFields());
    PostIfEditing(*this);
    P->Filter = std::move(expr);
    P->ViewDirty = true;
    P->GoFirst = true;
    P->PosValid = false;
  }
  FFilterText = text;
}

void TnClientDataSet::SetFiltered(bool on) {
  if (on == FFiltered) return;
  if (FActive) {
    std::unique_ptr<TFilterExpression> expr;
    if (on && !TrimBlanks(FFilterText).empty())
      expr = std::make_unique<TFilterExpression>(FFilterText, P->FilterFields());
    PostIfEditing(*this);
    P->Filter = std::move(expr);
    P->ViewDirty = true;
    P->GoFirst = true;
    P->PosValid = false;
  }
  FFiltered = on;
}

std::string TnClientDataSet::QuoteFilterText(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 4);
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out;
}

// ---- positions ----

void TnClientDataSet::SetSavePoint() {
  CheckActive(FActive);
  PostIfEditing(*this);
  P->SavePoints.push_back(GetBookmark());
}

void TnClientDataSet::RestoreSavePoint() {
  CheckActive(FActive);
  if (P->SavePoints.empty()) throw EDatabaseError("RestoreSavePoint sem SetSavePoint correspondente.");
  PostIfEditing(*this);
  TBookmark b = P->SavePoints.back();
  P->SavePoints.pop_back();
  Impl& p = *P;
  p.Sync();
  auto& v = p.Vis();
  int64_t id = b - p.IdBase - 1;
  if (b <= 0 || id < 0 || std::size_t(id) >= p.RowCount() || v.empty()) {
    First();
    return;
  }
  // The same row when it is still visible, else where it would be.
  bool shown = p.Live[std::size_t(id)] && (!p.Narrowed() || p.Visible(uint32_t(id)));
  std::size_t pos = shown ? p.Find(v, uint32_t(id)) : std::string::npos;
  if (pos == std::string::npos) pos = std::min(p.LowerBound(v, uint32_t(id)), v.size() - 1);
  p.SetPos(pos);
  p.EofFlag = p.BofFlag = false;
}

TnClientDataSet::TBookmark TnClientDataSet::GetBookmark() const {
  if (!FActive) return 0;
  P->Sync();
  if (P->Vis().empty() || P->CurId < 0) return 0;
  return P->IdBase + P->CurId + 1;
}

bool TnClientDataSet::GotoBookmark(TBookmark b) {
  CheckActive(FActive);
  PostIfEditing(*this);
  Impl& p = *P;
  p.Sync();
  int64_t id = b - p.IdBase - 1;
  if (b <= 0 || id < 0 || std::size_t(id) >= p.RowCount() || !p.Live[std::size_t(id)]) return false;
  if (p.Narrowed() && !p.Visible(uint32_t(id))) return false;
  auto& v = p.Vis();
  std::size_t pos = p.Find(v, uint32_t(id));
  if (pos == std::string::npos) return false;
  p.SetPos(pos);
  p.EofFlag = p.BofFlag = false;
  return true;
}

// ---- copies ----

std::unique_ptr<TnClientDataSet> TnClientDataSet::Clone() const {
  auto c = std::make_unique<TnClientDataSet>();
  c->P->NamedIndexes = P->NamedIndexes;
  c->FIndexFieldNames = FIndexFieldNames;
  if (!FActive) {
    c->FFieldDefs = FFieldDefs;
    return c;
  }
  for (auto& d : P->Defs) c->FFieldDefs.AddFieldDef() = d;
  c->CreateDataSet();
  c->P->IndexName = P->IndexName;
  c->P->CopyRowsFrom(*P);
  return c;
}

void TnClientDataSet::CopyFrom(const TnClientDataSet& src) {
  if (&src == this) return;
  Close();
  FFieldDefs.Clear();
  if (src.FActive) {
    for (auto& d : src.P->Defs) FFieldDefs.AddFieldDef() = d;
  } else {
    FFieldDefs = src.FFieldDefs;
  }
  P->NamedIndexes = src.P->NamedIndexes;
  FIndexFieldNames = src.FIndexFieldNames;
  if (!src.FActive) return;
  CreateDataSet();
  P->IndexName = src.P->IndexName;
  P->CopyRowsFrom(*src.P);
  P->Saved = P->RowCount();
}

// ---- low-level access ----

const Variant& TnClientDataSet::CurrentValue(int fieldIndex) const {
  static const Variant kNull;
  if (fieldIndex < 0 || std::size_t(fieldIndex) >= P->NF) {
    if (!FActive) return kNull;
    throw EDatabaseError("Índice de campo fora da faixa: " + std::to_string(fieldIndex) + ".");
  }
  if (FState == TDataSetState::Edit || FState == TDataSetState::Insert) return P->Buffer[std::size_t(fieldIndex)];
  // Right after a Post the cursor is known to be on the posted row: reading it
  // does not need the row placed yet (keeps Append/Post loops cheap).
  if (!P->CursorKnown()) P->Sync();
  if (P->CurId < 0) return kNull;
  return P->Row(uint32_t(P->CurId))[fieldIndex];
}

void TnClientDataSet::SetCurrentValue(int fieldIndex, const Variant& v) {
  if (FState != TDataSetState::Edit && FState != TDataSetState::Insert) throw EDatabaseError(kNotEditing);
  if (fieldIndex < 0 || std::size_t(fieldIndex) >= P->NF)
    throw EDatabaseError("Índice de campo fora da faixa: " + std::to_string(fieldIndex) + ".");
  P->Buffer[std::size_t(fieldIndex)] = ConvertForField(P->Defs[std::size_t(fieldIndex)], v);
}

namespace {
// Whether a value is stored by a field of that definition exactly as it is:
// the field's own kind, within its range and size, so ConvertForField would
// give the same value back.
bool KeptAsIs(const TFieldDef& def, const Variant& v) {
  const TFieldType ft = def.DataType;
  switch (v.Type()) {
    case VarType::Null:
      return true;
    case VarType::Int: {
      if (!IsIntegerType(ft)) return false;
      const int64_t x = v.AsInt64();
      if (ft == ftSmallint) return x >= -32768 && x <= 32767;
      if (ft == ftWord) return x >= 0 && x <= 65535;
      if (ft == ftInteger) return x >= INT32_MIN && x <= INT32_MAX;
      return true;
    }
    case VarType::Float:
      // Decimal fields round their values.
      return (ft == ftFloat || ft == ftCurrency) && std::isfinite(v.AsFloat());
    case VarType::String:
      // No more bytes than the size: no more characters either.
      return IsStringType(ft) && (def.Size <= 0 || v.BlobBytes().size() <= std::size_t(def.Size));
    default:
      return false;
  }
}
}  // namespace

void TnClientDataSet::SetCurrentValue(int fieldIndex, Variant&& v) {
  if (FState != TDataSetState::Edit && FState != TDataSetState::Insert) throw EDatabaseError(kNotEditing);
  if (fieldIndex < 0 || std::size_t(fieldIndex) >= P->NF)
    throw EDatabaseError("Índice de campo fora da faixa: " + std::to_string(fieldIndex) + ".");
  const TFieldDef& def = P->Defs[std::size_t(fieldIndex)];
  Variant& destino = P->Buffer[std::size_t(fieldIndex)];
  if (KeptAsIs(def, v)) destino = std::move(v);
  else destino = ConvertForField(def, v);
}

void TnClientDataSet::BeginBulkLoad() {
  CheckActive(FActive);
  PostIfEditing(*this);
}

void TnClientDataSet::BulkAppend(std::vector<Variant>&& row) {
  CheckActive(FActive);
  if (row.size() > P->NF)
    throw EDatabaseError("BulkAppend: " + std::to_string(row.size()) + " valores para " + std::to_string(P->NF) +
                         " campos.");
  Impl& p = *P;
  // Values normally arrive with the right kind; those that don't (a date as
  // text, an integer for a float column) are converted so that sorting,
  // filters and AsString treat every row alike.
  for (std::size_t i = 0; i < row.size(); ++i)
    if (!StoredAs(p.Defs[i].DataType, row[i].Type())) row[i] = ConvertForField(p.Defs[i], row[i]);
  p.AddRow(std::move(row), p.NextSeq);
  p.NextSeq += Impl::kSeqStep;
  p.OrderDirty = true;
  p.PosValid = false;
}

void TnClientDataSet::BulkAppendRows(std::vector<Variant>&& values) {
  CheckActive(FActive);
  Impl& p = *P;
  if (p.NF == 0 || values.size() % p.NF != 0)
    throw EDatabaseError("BulkAppendRows: " + std::to_string(values.size()) + " valores não formam linhas de " +
                         std::to_string(p.NF) + " campos.");
  // As in BulkAppend: a value of another kind is converted to the field's.
  for (std::size_t i = 0, f = 0; i < values.size(); ++i) {
    if (!StoredAs(p.Defs[f].DataType, values[i].Type())) values[i] = ConvertForField(p.Defs[f], values[i]);
    if (++f == p.NF) f = 0;
  }
  p.AdoptRows(std::move(values));
  p.Saved = p.RowCount();
  p.OrderDirty = true;
  p.PosValid = false;
}

void TnClientDataSet::EndBulkLoad() {
  if (!FActive) return;
  P->Saved = P->RowCount();
  P->GoFirst = true;
  P->PosValid = false;
  P->Sync();
}

}  // namespace nrw
