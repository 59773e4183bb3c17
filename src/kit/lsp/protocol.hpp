// The protocol's error codes and the JSON forms of its positions and ranges.
#pragma once

#include "kit/lsp/positions.hpp"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace vorn::kit::lsp {

using TJson = nlohmann::json;

// JSON-RPC's error codes, and those the protocol adds.
enum class TLspErrorCode : int {
  ParseError = -32700,
  InvalidRequest = -32600,
  MethodNotFound = -32601,
  InvalidParams = -32602,
  InternalError = -32603,
  ServerNotInitialized = -32002,
  RequestFailed = -32803,
};

// A request that cannot be answered: thrown by a feature, answered with an
// error response.
class TLspError : public std::runtime_error {
public:
  TLspError(TLspErrorCode code, const std::string& message)
      : std::runtime_error(message), code_(code) {}
  TLspErrorCode Code() const { return code_; }

private:
  TLspErrorCode code_;
};

TJson ToJson(TLspPosition position);
TJson ToJson(TLspRange range);
// A Position object of the parameters; InvalidParams when it is none.
TLspPosition PositionFrom(const TJson& json);
TLspRange RangeFrom(const TJson& json);

// The member `key` of an object, which must be there with the right type:
// InvalidParams otherwise.
const TJson& ObjectMember(const TJson& object, const char* key);
const TJson& ArrayMember(const TJson& object, const char* key);
const std::string& StringMember(const TJson& object, const char* key);
int64_t IntegerMember(const TJson& object, const char* key);
size_t CountMember(const TJson& object, const char* key); // an integer of at least 0

// JSON text of a message. Bytes of no UTF-8 show as U+FFFD rather than
// making the message unreadable.
std::string JsonText(const TJson& json);

} // namespace vorn::kit::lsp
