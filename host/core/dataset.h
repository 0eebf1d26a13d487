// TnClientDataSet: the in-memory table of the whole system. Every query
// result, provider result and work table is one.
//
// Rows are kept in insertion order; the visible order is a view over them,
// sorted by the index fields (stable) and narrowed by the range and the
// filter. Sorting is O(n log n), FindKey O(log n); posting a row into a
// sorted table places it by binary search.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/core/object.h"
#include "host/core/variant.h"

namespace nrw {

// Field kinds, numbered as the class library numbers them: some callers pass
// the number (ValorParaSQL kind 3 = integer, 9 = date).
enum TFieldType {
  ftUnknown = 0, ftString = 1, ftSmallint = 2, ftInteger = 3, ftWord = 4, ftBoolean = 5,
  ftFloat = 6, ftCurrency = 7, ftBCD = 8, ftDate = 9, ftTime = 10, ftDateTime = 11,
  ftBlob = 15, ftMemo = 16, ftWideString = 24, ftLargeint = 25, ftFMTBcd = 37
};

struct TFieldDef {
  std::string Name;
  TFieldType DataType = ftString;
  int Size = 0;           // characters for strings; decimals for BCD
  bool Required = false;
  int Precision = 0;      // digits for BCD (18 in "decimal(18,2)")
};

class TFieldDefs {
public:
  void Add(const std::string& name, TFieldType type, int size = 0, bool required = false);
  TFieldDef& AddFieldDef();
  void Clear() { FItems.clear(); }
  void Assign(const TFieldDefs& other) { FItems = other.FItems; }
  int Count() const { return int(FItems.size()); }
  TFieldDef& operator[](int i) { return FItems.at(i); }
  const TFieldDef& operator[](int i) const { return FItems.at(i); }
  int IndexOf(const std::string& name) const;  // case-insensitive, -1 when absent
private:
  std::vector<TFieldDef> FItems;
};

class TnClientDataSet;

// A field reads and writes the current row of its dataset.
class TField {
public:
  TField(TnClientDataSet* owner, int index, const TFieldDef& def);

  const std::string& FieldName() const { return FDef.Name; }
  TFieldType DataType() const { return FDef.DataType; }
  int Size() const { return FDef.Size; }
  int Index() const { return FIndex; }
  bool IsFloatField() const { return FDef.DataType == ftFloat || FDef.DataType == ftCurrency; }
  bool IsNumeric() const;
  TnClientDataSet* DataSet() const { return FOwner; }

  const Variant& Value() const;
  bool IsNull() const { return Value().IsNull(); }
  std::string AsString() const;       // the field's own text (floats FloatToStr, dates dd/mm/yyyy)
  int AsInteger() const { return Value().AsInteger(); }
  int64_t AsLargeInt() const { return Value().AsInt64(); }
  double AsFloat() const { return Value().AsFloat(); }
  TDateTime AsDateTime() const { return Value().AsDateTime(); }
  bool AsBoolean() const { return Value().AsBoolean(); }

  // Setters need the dataset in Edit or Insert state; the value is converted to the field's type.
  void SetValue(const Variant& v);
  void SetValue(Variant&& v);  // a value already of the field's kind is taken over as it is
  void SetAsString(const std::string& v) { SetValue(Variant(v)); }
  void SetAsInteger(int64_t v) { SetValue(Variant(static_cast<long long>(v))); }
  void SetAsFloat(double v) { SetValue(Variant(v)); }
  void SetAsDateTime(TDateTime v) { SetValue(Variant::Date(v)); }
  void Clear() { SetValue(Variant()); }

private:
  TnClientDataSet* FOwner;
  int FIndex;
  TFieldDef FDef;
};

enum class TDataSetState { Inactive, Browse, Edit, Insert };

class TnClientDataSet : public TObject {
public:
  TnClientDataSet();
  ~TnClientDataSet() override;
  TnClientDataSet(const TnClientDataSet&) = delete;
  TnClientDataSet& operator=(const TnClientDataSet&) = delete;

  // ---- structure ----
  TFieldDefs& FieldDefs() { return FFieldDefs; }
  void CreateDataSet();          // fields from FieldDefs, no rows, open
  void Open();                   // same as CreateDataSet when not active
  void Close();                  // drops rows and fields (FieldDefs stay)
  bool Active() const { return FActive; }
  void SetLogChanges(bool) {}    // no change log is kept
  void SetnLogChanges(bool) {}
  TDataSetState State() const { return FState; }

  int FieldCount() const { return int(FFields.size()); }
  TField* Fields(int i) const;
  TField* FieldByName(const std::string& name) const;   // raises EDatabaseError "Campo 'X' não encontrado."
  TField* FindField(const std::string& name) const;     // nullptr when absent
  std::vector<std::string> FieldNames() const;

  // ---- navigation over the visible rows ----
  void First();
  void Next();
  void Prior();
  void Last();
  bool Eof() const;
  bool Bof() const;
  int RecNo() const;             // 1-based position in the visible rows, 0 when empty
  void SetRecNo(int recNo);
  int RecordCount() const;       // visible rows (after range and filter)
  bool IsEmpty() const { return RecordCount() == 0; }
  int TotalRecordCount() const;  // every row, filter and range ignored

  // ---- editing ----
  void Append();
  void Insert();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  void EmptyDataSet();
  // Drops the rows appended or inserted since the table was made, last
  // emptied or last loaded (the data layer's loads and CopyFrom are what the
  // table holds as saved). Edits and deletions of saved rows stay: no full
  // change log is kept. The cursor goes to the first row.
  void CancelUpdates();
  // Appends a whole row: values in field order.
  void AppendRecord(const std::vector<Variant>& values);

  // ---- order and search ----
  // ";"-separated field names; blanks and a trailing ";" are tolerated; empty = natural order.
  void SetIndexFieldNames(const std::string& names);
  std::string GetIndexFieldNames() const { return FIndexFieldNames; }
  // Named index (e.g. "Soma" on SOMA): AddIndex then SetIndexName.
  void AddIndex(const std::string& name, const std::string& fields);
  void SetIndexName(const std::string& name);
  // Search on the leading fields of the current index; moves there on success.
  bool FindKey(const std::vector<Variant>& keys);
  // Nearest row at or after the keys on the current index.
  void FindNearest(const std::vector<Variant>& keys);
  // Field names separated by ";", values one Variant or a variant array; case-sensitive equality.
  bool Locate(const std::string& fields, const Variant& values);
  // Restrict to rows whose leading index fields lie between start and end (inclusive).
  void SetRange(const std::vector<Variant>& start, const std::vector<Variant>& end);
  void CancelRange();

  // ---- filter ----
  // Expression language: comparisons (= <> < > <= >=), like 'x%', and/or/not,
  // parentheses, "is null", "is not null", "not X is null", "= null"/"<> null",
  // numbers, quoted strings ('' inside a literal), case-insensitive field
  // names; a date field compared with date text converts the text.
  // Raises EDatabaseError on an invalid expression when filtering is on.
  void SetFilter(const std::string& text);
  std::string Filter() const { return FFilterText; }
  void SetFiltered(bool on);
  bool Filtered() const { return FFiltered; }
  // Escapes a user's text for a quoted literal in a filter (doubles quotes).
  static std::string QuoteFilterText(const std::string& text);

  // ---- positions ----
  void SetSavePoint();           // remembers the current row (nestable)
  void RestoreSavePoint();       // returns to the last remembered row
  using TBookmark = int64_t;     // identity of a row, stable across sorts
  TBookmark GetBookmark() const;
  bool GotoBookmark(TBookmark b);

  // ---- copies ----
  // A new, independent table with the same fields and every row (filter and
  // range ignored, current index kept).
  std::unique_ptr<TnClientDataSet> Clone() const;
  // Replace this table's fields and rows with a copy of another's.
  void CopyFrom(const TnClientDataSet& src);

  // Events some modules hook (fired for every Append/Insert and Post).
  std::function<void(TnClientDataSet*)> AfterInsert;
  std::function<void(TnClientDataSet*)> BeforePost;

  // Low-level row access for the data layer and renderers.
  const Variant& CurrentValue(int fieldIndex) const;
  void SetCurrentValue(int fieldIndex, const Variant& v);  // needs Edit/Insert
  void SetCurrentValue(int fieldIndex, Variant&& v);
  // Bulk load used by the data layer: rows appended without events or re-sorting.
  void BeginBulkLoad();
  void BulkAppend(std::vector<Variant>&& row);
  void EndBulkLoad();
  // Bulk load of many rows at once: `values` holds whole rows, FieldCount()
  // values each, in field order. Rows are kept in blocks of kBulkBlockRows; a
  // full block handed over while the table holds a whole number of blocks is
  // taken over without copying its values.
  static constexpr int kBulkBlockRows = 16384;
  void BulkAppendRows(std::vector<Variant>&& values);

private:
  struct Impl;
  std::unique_ptr<Impl> P;
  TFieldDefs FFieldDefs;
  std::vector<std::unique_ptr<TField>> FFields;
  bool FActive = false;
  TDataSetState FState = TDataSetState::Inactive;
  std::string FIndexFieldNames;
  std::string FFilterText;
  bool FFiltered = false;
  friend class TField;
};

// Asks the system to back the whole 2 MB pages inside [p, p + bytes) with huge
// pages (large row blocks: far fewer page faults while they are filled).
void AdviseHugePages(const void* p, std::size_t bytes);

// The memory-table class some modules name; the same table.
using TnClientDataSetMem = TnClientDataSet;

}  // namespace nrw
