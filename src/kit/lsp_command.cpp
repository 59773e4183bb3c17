// vornkit lsp: the language server on standard input and output.
//
// Standard output carries the protocol's messages and nothing else; each is
// written whole with one call, straight to the file, past any buffer.
#include "kit/cat.hpp"
#include "kit/commands.hpp"
#include "kit/lsp/framing.hpp"
#include "kit/lsp/server.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>

#include <poll.h>
#include <unistd.h>

namespace vorn::kit {

namespace {

// Diagnostics wait while changes keep coming, so that a burst of them is
// checked once; but never longer than this.
constexpr std::chrono::milliseconds kMostDiagnosticsDelay{50};

bool InputWaiting() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return poll(&input, 1, 0) > 0;
}

bool WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

} // namespace

int LspCommand(const TKitArguments& arguments) {
  const TKitCommandLine line = SplitArguments(arguments);
  // Some clients say how they talk to the server; standard input and output
  // is the only way here.
  for (const TKitCommandLine::TOption& option : line.Options)
    if (option.Name != "--stdio") return UsageError("lsp", Cat("no option ", option.Name));
  if (!line.Operands.empty()) return UsageError("lsp", "no operand is taken");

  // A client that goes away is seen as a failed write, not as a signal.
  std::signal(SIGPIPE, SIG_IGN);
  bool clientGone = false;
  lsp::TLspServer server([&](const lsp::TJson& message) {
    clientGone = clientGone || !WriteAll(lsp::Framed(lsp::JsonText(message)));
  });
  lsp::TLspFrameReader reader;
  std::string buffer(size_t{1} << 16, '\0');
  for (;;) {
    while (std::optional<lsp::TLspFrame> frame = reader.Next()) {
      if (frame->Error.empty())
        server.Receive(frame->Body);
      else
        server.ReceiveFault(frame->Error);
      if (server.Exited()) return server.ExitStatus();
      if (clientGone) return 1;
    }
    const auto due = server.DueSince();
    if (due && (!InputWaiting() || std::chrono::steady_clock::now() - *due > kMostDiagnosticsDelay))
      server.PublishDiagnostics();
    if (clientGone) return 1;
    const ssize_t got = read(STDIN_FILENO, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break; // the end of the input: the client is gone
    reader.Feed(std::string_view(buffer.data(), static_cast<size_t>(got)));
  }
  return server.ExitStatus();
}

} // namespace vorn::kit
