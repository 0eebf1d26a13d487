// Errors of the whole system: one exception class whose message is the text
// the user sees. Modules raise it, Imprimir lets it pass, the host shows it.
#pragma once
#include <stdexcept>
#include <string>

namespace nrw {

class Exception : public std::exception {
public:
  explicit Exception(std::string message);
  ~Exception() override;
  const char* what() const noexcept override { return Message.c_str(); }
  const std::string& GetMessage() const { return Message; }

  std::string Message;
};

// A text that does not convert to the asked type ("'x' não é um valor inteiro válido.").
class EConvertError : public Exception {
public:
  using Exception::Exception;
  ~EConvertError() override;
};

// Dataset misuse: unknown field, bad filter expression, post outside edit.
class EDatabaseError : public Exception {
public:
  using Exception::Exception;
  ~EDatabaseError() override;
};

// A failing statement or connection; the message names the database and the
// statement's first words, never a password.
class ESQLError : public EDatabaseError {
public:
  using EDatabaseError::EDatabaseError;
  ~ESQLError() override;
};

}  // namespace nrw
