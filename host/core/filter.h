// The filter expression language of TnClientDataSet.
//
// A filter text is parsed once into a tree; field names are resolved to field
// positions at that time, and quoted literals compared with a date or number
// field are converted once. Each row is then tested against the tree.
//
// Language (keywords and field names in any case):
//   condition  := or-expr
//   or-expr    := and-expr { "or" and-expr }
//   and-expr   := not-expr { "and" not-expr }
//   not-expr   := "not" not-expr | predicate
//   predicate  := value [ cmp-op value
//                       | "is" ["not"] "null"
//                       | ["not"] "like" value
//                       | ["not"] "in" "(" value { "," value } ")"
//                       | ["not"] "between" value "and" value ]
//   cmp-op     := "=" | "<>" | "!=" | "<" | ">" | "<=" | ">="
//   value      := term { ("+" | "-") term }
//   term       := factor { ("*" | "/") factor }
//   factor     := "-" factor | primary
//   primary    := number | 'text' | "null" | "true" | "false" | field | [field name]
//               | function "(" value { "," value } ")" | "(" condition-or-value ")"
//   functions  : Upper, Lower, Trim, TrimLeft, TrimRight, Substring(text, start [, count]),
//                Year, Month, Day
//
// Numbers use "." as the decimal separator. Inside a quoted text '' stands for
// one quote. "and" binds tighter than "or"; "not" applies to the whole
// predicate after it, so "not X is null" is "not (X is null)". The "and" of
// "between" belongs to it: "X between 1 and 5 and Y = 2" is
// "(X between 1 and 5) and Y = 2".
//
// Semantics:
// - A comparison with a Null side is false; "X = null" and "X is null" test
//   for Null, "X <> null" and "X is not null" for a value.
// - Text compares by bytes (case-sensitive); "like" is case-insensitive
//   (accented letters too), "%" matches any run of characters, "_" exactly one.
// - A quoted literal compared with a date field is read as a date
//   ("dd/mm/yyyy" or "yyyy-mm-dd"), with a number field as a number; a literal
//   that does not convert makes the expression invalid.
// - "X between A and B" is "X >= A and X <= B": both bounds included, false
//   when a side is Null.
// - Division by zero gives Null (so the comparison is false).
// An invalid expression (syntax, unknown field or function, bad literal)
// raises EDatabaseError whose message quotes the expression.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host/core/dataset.h"
#include "host/core/variant.h"

namespace nrw {

class TFilterExpression {
public:
  struct FieldInfo {
    std::string Name;
    TFieldType Type = ftUnknown;
  };

  // Parses `text` for rows whose values come in the order of `fields`.
  // A blank text accepts every row.
  TFilterExpression(const std::string& text, const std::vector<FieldInfo>& fields);
  ~TFilterExpression();
  TFilterExpression(const TFilterExpression&) = delete;
  TFilterExpression& operator=(const TFilterExpression&) = delete;

  const std::string& Text() const { return FText; }
  bool IsBlank() const { return !FRoot; }
  // True when the row (one value per field, in field order) passes.
  bool Matches(const Variant* row) const;

  struct Node;

private:
  std::string FText;
  std::unique_ptr<Node> FRoot;
};

// "like" matching as the filter does it: case-insensitive, "%" any run of
// characters, "_" one character (UTF-8 aware).
bool FilterLike(const std::string& text, const std::string& pattern);

}  // namespace nrw
