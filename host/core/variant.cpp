/*
 * Converts a Variant to the type a caller asks for and orders two Variants. The conversions switch
 * on Type(): Null gives a neutral value, text goes through the parsers and formatters of rtl.h,
 * and a kind with no sensible reading raises EConvertError. Compare builds on those conversions:
 * it settles Null first, then pairs of numbers, then lists, then a number against text, and leaves
 * the rest to a text comparison. The equality and less-than operators of the class rest on it, so
 * a change in its order of cases changes searches and sorting alike.
 */
#include "host/core/variant.h"

#include <cmath>

#include "host/core/exception.h"
#include "host/core/rtl.h"

namespace nrw {

// Type() casts the index of FValue straight to VarType. This pins the enum's side of that
// agreement; the order of the alternatives in FValue has to be kept by hand when one is added.
static_assert(static_cast<int>(VarType::Null) == 0 && static_cast<int>(VarType::Bool) == 1 &&
                  static_cast<int>(VarType::Int) == 2 && static_cast<int>(VarType::Float) == 3 &&
                  static_cast<int>(VarType::Date) == 4 && static_cast<int>(VarType::String) == 5 &&
                  static_cast<int>(VarType::Blob) == 6 && static_cast<int>(VarType::Array) == 7,
              "Variant::Type maps the alternatives of FValue in this order");

int64_t Variant::AsInt64() const {
  switch (Type()) {
    case VarType::Null: return 0;
    case VarType::Bool: return std::get<bool>(FValue) ? 1 : 0;
    case VarType::Int: return std::get<int64_t>(FValue);
    // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    case VarType::Float: return int64_t(std::llround(std::get<double>(FValue)));
    // The cast drops the time of day instead of rounding: 45000.75 gives 45000, still the same
    // day.
    case VarType::Date: return int64_t(std::get<DateTag>(FValue).value);
    case VarType::String: return StrToInt64(std::get<std::string>(FValue));
    default: throw EConvertError("Valor não pode ser convertido para inteiro.");
  }
}

double Variant::AsFloat() const {
  switch (Type()) {
    case VarType::Null: return 0;
    case VarType::Bool: return std::get<bool>(FValue) ? 1 : 0;
    case VarType::Int: return double(std::get<int64_t>(FValue));
    case VarType::Float: return std::get<double>(FValue);
    case VarType::Date: return std::get<DateTag>(FValue).value;
    case VarType::String: return StrToFloat(std::get<std::string>(FValue));
    default: throw EConvertError("Valor não pode ser convertido para número.");
  }
}

TDateTime Variant::AsDateTime() const {
  switch (Type()) {
    case VarType::Null: return 0;
    case VarType::Date: return std::get<DateTag>(FValue).value;
    case VarType::Int: return double(std::get<int64_t>(FValue));
    case VarType::Float: return std::get<double>(FValue);
    case VarType::String: return StrToDateTime(std::get<std::string>(FValue));
    default: throw EConvertError("Valor não pode ser convertido para data.");
  }
}

bool Variant::AsBoolean() const {
  switch (Type()) {
    case VarType::Null: return false;
    case VarType::Bool: return std::get<bool>(FValue);
    case VarType::String: return StrToBool(std::get<std::string>(FValue));
    // Numbers and dates are true when not zero. A Blob or an Array also lands here and raises the
    // "número" error of AsFloat.
    default: return AsFloat() != 0;
  }
}

std::string Variant::AsString() const {
  switch (Type()) {
    case VarType::Null: return "";
    case VarType::Bool: return std::get<bool>(FValue) ? "True" : "False";
    case VarType::Int: return std::to_string(std::get<int64_t>(FValue));
    case VarType::Float: return FloatToStr(std::get<double>(FValue));
    case VarType::Date: return DateTimeToStr(std::get<DateTag>(FValue).value);
    case VarType::String: return std::get<std::string>(FValue);
    case VarType::Blob: return std::get<BlobTag>(FValue).bytes;
    default: throw EConvertError("Valor não pode ser convertido para texto.");
  }
}

// Answers a reference into this Variant, good while it lives and keeps its value. Other kinds
// share one static empty string, so nothing is raised.
const std::string& Variant::BlobBytes() const {
  if (Type() == VarType::Blob) return std::get<BlobTag>(FValue).bytes;
  if (Type() == VarType::String) return std::get<std::string>(FValue);
  static const std::string empty;
  return empty;
}

const VariantArray& Variant::Array() const {
  if (Type() != VarType::Array) throw EConvertError("Valor não é uma lista de valores.");
  return *std::get<std::shared_ptr<VariantArray>>(FValue);
}

int Variant::Compare(const Variant& a, const Variant& b) {
  VarType ta = a.Type(), tb = b.Type();
  // Null against a value gives 0 - 1 = -1, so Null sorts first; two Nulls give 0 and count as
  // equal.
  if (ta == VarType::Null || tb == VarType::Null) return (ta == VarType::Null ? 0 : 1) - (tb == VarType::Null ? 0 : 1);
  auto numeric = [](VarType t) { return t == VarType::Int || t == VarType::Float || t == VarType::Bool || t == VarType::Date; };
  if (numeric(ta) && numeric(tb)) {
    // Two integers are compared without going through double, which cannot tell 9007199254740992
    // from 9007199254740993.
    if (ta == VarType::Int && tb == VarType::Int) {
      int64_t x = std::get<int64_t>(a.FValue), y = std::get<int64_t>(b.FValue);
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    double x = a.AsFloat(), y = b.AsFloat();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (ta == VarType::Array || tb == VarType::Array) {
    // A list sorts after any single value.
    if (ta != tb) return ta == VarType::Array ? 1 : -1;
    const auto &x = a.Array(), &y = b.Array();
    // The first pair that differs decides; when one list is the start of the other, the shorter
    // comes first: {1, 2} before {1, 2, 3}.
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i)
      if (int c = Compare(x[i], y[i])) return c;
    return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
  }
  // A number against text: compare as numbers when the text is one, else as text.
  if (numeric(ta) != numeric(tb)) {
    const Variant& txt = numeric(ta) ? b : a;
    double num = numeric(ta) ? a.AsFloat() : b.AsFloat();
    double other;
    if ((numeric(tb) ? a : b).Type() == VarType::String && TryStrToFloat(txt.AsString(), other)) {
      // c is the number against the text, so its sign is turned when the number is b. For a = "10"
      // and b = 9, c is -1 and the answer 1.
      int c = num < other ? -1 : (num > other ? 1 : 0);
      return numeric(ta) ? c : -c;
    }
    if (txt.Type() == VarType::String) {
      // Dates against date text ("dd/mm/yyyy" or ISO).
      TDateTime d;
      if ((numeric(ta) ? a : b).Type() == VarType::Date && TryStrToDateTime(txt.AsString(), d)) {
        int c = num < d ? -1 : (num > d ? 1 : 0);
        return numeric(ta) ? c : -c;
      }
    }
  }
  // Texts and bytes are compared in place; other values as their text.
  auto texto = [](VarType t) { return t == VarType::String || t == VarType::Blob; };
  // BlobBytes gives references for both kinds, which spares copying long texts at each comparison.
  if (texto(ta) && texto(tb)) return AnsiCompareStr(a.BlobBytes(), b.BlobBytes());
  const std::string sa = ta == VarType::Blob ? a.BlobBytes() : a.AsString();
  const std::string sb = tb == VarType::Blob ? b.BlobBytes() : b.AsString();
  return AnsiCompareStr(sa, sb);
}

}  // namespace nrw
