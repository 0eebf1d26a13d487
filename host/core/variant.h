// Variant: the value of a field, a parameter marker or a single looked-up
// value. Dates are TDateTime numbers (days since 30/12/1899, time as the
// fraction), kept apart from plain floats so that SQL binding and formatting
// know a date when they see one.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace nrw {

using TDateTime = double;

enum class VarType { Null, Bool, Int, Float, Date, String, Blob, Array };

class Variant;
using VariantArray = std::vector<Variant>;

class Variant {
public:
  struct DateTag { TDateTime value; };
  struct BlobTag { std::string bytes; };

  Variant() = default;
  Variant(std::nullptr_t) {}
  Variant(bool v) : FValue(v) {}
  Variant(int v) : FValue(int64_t(v)) {}
  Variant(long v) : FValue(int64_t(v)) {}
  Variant(long long v) : FValue(int64_t(v)) {}
  Variant(unsigned v) : FValue(int64_t(v)) {}
  Variant(double v) : FValue(v) {}
  Variant(const char* v) : FValue(std::string(v)) {}
  Variant(std::string v) : FValue(std::move(v)) {}
  Variant(VariantArray v) : FValue(std::make_shared<VariantArray>(std::move(v))) {}

  static Variant Date(TDateTime d) { Variant v; v.FValue = DateTag{d}; return v; }
  static Variant Blob(std::string bytes) { Variant v; v.FValue = BlobTag{std::move(bytes)}; return v; }
  static Variant Null() { return Variant(); }

  // The alternatives of FValue are in VarType's order.
  VarType Type() const {
    const std::size_t i = FValue.index();
    return i < 7 ? static_cast<VarType>(i) : VarType::Array;
  }
  bool IsNull() const { return FValue.index() == 0; }
  bool IsArray() const { return Type() == VarType::Array; }
  bool IsNumeric() const { auto t = Type(); return t == VarType::Int || t == VarType::Float || t == VarType::Bool; }

  // Conversions. Null gives 0 / '' / false. Text converts strictly (pt-BR
  // numbers and dd/mm/yyyy dates) and raises EConvertError when it can't.
  int64_t AsInt64() const;
  int AsInteger() const { return int(AsInt64()); }
  double AsFloat() const;
  TDateTime AsDateTime() const;
  bool AsBoolean() const;
  // Text as the field would show it: integers plainly, floats by FloatToStr
  // (comma decimal), dates dd/mm/yyyy (with hh:nn:ss when there is a time).
  std::string AsString() const;
  const std::string& BlobBytes() const;  // Blob or String bytes

  const VariantArray& Array() const;
  std::size_t ArrayCount() const { return IsArray() ? Array().size() : 0; }
  const Variant& operator[](std::size_t i) const { return Array().at(i); }

  // Ordering used by indexes, FindKey and filters: Null first, numbers and
  // dates by value, text by bytes (UTF-8 keeps code point order).
  static int Compare(const Variant& a, const Variant& b);
  bool operator==(const Variant& o) const { return Compare(*this, o) == 0; }
  bool operator!=(const Variant& o) const { return Compare(*this, o) != 0; }
  bool operator<(const Variant& o) const { return Compare(*this, o) < 0; }

private:
  std::variant<std::monostate, bool, int64_t, double, DateTag, std::string, BlobTag,
               std::shared_ptr<VariantArray>> FValue;
};

// Shorthand for a variant array literal: VarArrayOf({1, "x", Variant::Date(d)}).
inline Variant VarArrayOf(VariantArray values) { return Variant(std::move(values)); }

}  // namespace nrw
