/*
 * Moves the message text into the base exception and gives the four classes their out-of-line
 * destructors.
 */
#include "host/core/exception.h"

namespace nrw {

Exception::Exception(std::string message) : Message(std::move(message)) {}
Exception::~Exception() = default;
EConvertError::~EConvertError() = default;
EDatabaseError::~EDatabaseError() = default;
ESQLError::~ESQLError() = default;

}  // namespace nrw
