// The language server: a message in, the messages it answers with out.
//
// It keeps the open documents and answers from the checker's reading of
// them; it never runs a script. The life of a session is the protocol's:
// nothing but initialize before initialize, nothing but exit after
// shutdown, and every request answered, with an error where it must be.
#pragma once

#include "kit/lsp/documents.hpp"
#include "kit/lsp/features.hpp"
#include "kit/lsp/protocol.hpp"

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace vorn::kit::lsp {

class TLspServer {
public:
  using TSend = std::function<void(const TJson& message)>;
  explicit TLspServer(TSend send) : send_(std::move(send)) {}

  // The body of a message, as the framing read it.
  void Receive(std::string_view body);
  // Bytes that the framing could make no message of.
  void ReceiveFault(std::string_view why);
  // Sends the diagnostics of the documents opened or changed since the last
  // call: the caller calls it when no message waits, so that a burst of
  // changes is checked once.
  void PublishDiagnostics();
  // Since when diagnostics are due, if they are.
  std::optional<std::chrono::steady_clock::time_point> DueSince() const {
    if (due_.empty()) return std::nullopt;
    return dueSince_;
  }

  bool Exited() const { return state_ == TState::Exited; }
  // The process's status: 0 when the client shut the server down before it
  // said exit (or before its input ended), 1 otherwise.
  int ExitStatus() const { return shutDown_ ? 0 : 1; }

private:
  enum class TState { Starting, Running, ShuttingDown, Exited };
  // What answers a request: the server and the request's parameters in,
  // the result out.
  using THandler = TJson (*)(TLspServer& server, const TJson& params);

  void Dispatch(const TJson& message);
  void Request(const TJson& id, const std::string& method, const TJson& params);
  void Notification(const std::string& method, const TJson& params);
  void Respond(const TJson& id, TJson result);
  void RespondError(const TJson& id, TLspErrorCode code, std::string_view message);
  void Log(std::string_view message);
  static THandler HandlerOf(std::string_view method);

  TLspDocument& DocumentOf(const TJson& params);
  TLspPosition PositionOf(const TJson& params);

  TJson Initialize(const TJson& params);
  TJson Shutdown();

  void DidOpen(const TJson& params);
  void DidChange(const TJson& params);
  void DidClose(const TJson& params);
  void MarkDue(const std::string& uri);

  TSend send_;
  TState state_ = TState::Starting;
  bool shutDown_ = false;
  TLspClient client_;
  TLspDocuments documents_;
  std::set<std::string> due_; // documents whose diagnostics are to be sent
  std::string completed_;     // the document of the last completion, which resolve reads
  std::chrono::steady_clock::time_point dueSince_;
};

} // namespace vorn::kit::lsp
