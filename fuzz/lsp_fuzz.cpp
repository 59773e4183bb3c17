// Fuzz target for the language server.
//
// Every input is used twice. As a script: a session opens it as a document
// and asks hover, definition, references or completion at places spread
// over its lines and past them, the outline, the folding and the semantic
// tokens, then changes a range of it and asks again. Every
// request is well formed, so every answer must be a result, never an error,
// and every range in it must lie in the document. As a byte stream: it is
// fed, in pieces of its own choosing, to the framing and a session after
// initialize, which must answer whatever it makes of them without a fault.
#include "kit/lsp/framing.hpp"
#include "kit/lsp/server.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using vorn::kit::lsp::TJson;
using vorn::kit::lsp::TLspServer;

constexpr const char* kUri = "file:///fuzz.vorn";
// Places asked at, at most, so that a long input stays quick.
constexpr size_t kMostPlaces = 32;

[[noreturn]] void Fail(const char* what, const TJson& message) {
  std::fprintf(
      stderr, "language server invariant broken: %s\n%s\n", what,
      message.dump(-1, ' ', false, TJson::error_handler_t::replace).substr(0, 2000).c_str());
  std::abort();
}

// Every range of an answer (nested up to the outline's depth) lies within
// the document's lines, its start not after its end.
void CheckRanges(const TJson& value, size_t lines, const TJson& message, int depth = 0) {
  if (depth > 80) return;
  if (value.is_object()) {
    for (const char* key : {"range", "selectionRange"}) {
      auto range = value.find(key);
      // (The semantic tokens' "range" of the capabilities is a flag.)
      if (range == value.end() || !range->is_object()) continue;
      const TJson& start = (*range)["start"];
      const TJson& end = (*range)["end"];
      const auto at = [](const TJson& p) {
        return std::pair(p["line"].get<size_t>(), p["character"].get<size_t>());
      };
      if (at(end) < at(start)) Fail("a range ends before it starts", message);
      if (at(end).first >= lines) Fail("a range past the last line", message);
    }
  }
  if (value.is_structured())
    for (const TJson& item : value)
      CheckRanges(item, lines, message, depth + 1);
}

TJson Request(int id, const char* method, TJson params) {
  return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
}

TJson At(size_t line, size_t character) {
  return {{"textDocument", {{"uri", kUri}}},
          {"position", {{"line", line}, {"character", character}}}};
}

class TSession {
public:
  TSession()
      : server_([this](const TJson& message) {
          if (message.contains("error")) Fail("a well-formed request got an error", message);
          if (message.contains("result")) CheckRanges(message["result"], lines_, message);
          if (message.contains("params")) CheckRanges(message["params"], lines_, message);
        }) {
    Send(Request(0, "initialize", {{"capabilities", TJson::object()}}));
  }

  void Send(const TJson& message) {
    server_.Receive(message.dump(-1, ' ', false, TJson::error_handler_t::replace));
  }

  void Open(const std::string& text) {
    SetText(text);
    Send({{"jsonrpc", "2.0"},
          {"method", "textDocument/didOpen"},
          {"params",
           {{"textDocument",
             {{"uri", kUri}, {"languageId", "vorn"}, {"version", 1}, {"text", text}}}}}});
    server_.PublishDiagnostics();
  }

  void Change(size_t line, size_t character, size_t length, const std::string& text) {
    const TJson range = {{"start", {{"line", line}, {"character", character}}},
                         {"end", {{"line", line}, {"character", character + length}}}};
    const TJson change = {{"range", range}, {"text", text}};
    const TJson params = {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                          {"contentChanges", TJson::array({change})}};
    Send({{"jsonrpc", "2.0"}, {"method", "textDocument/didChange"}, {"params", params}});
    server_.PublishDiagnostics();
  }

  // A request at each of some places spread over the lines and past them,
  // the input's bytes choosing the column and the request; then the
  // requests about the whole document.
  void AskEverything(std::string_view choices) {
    static constexpr const char* kAt[] = {"textDocument/hover", "textDocument/definition",
                                          "textDocument/references", "textDocument/completion"};
    int id = 1;
    const size_t places = std::min(kMostPlaces, lines_ + 2);
    for (size_t place = 0; place < places; ++place) {
      const auto choice =
          choices.empty() ? place : static_cast<unsigned char>(choices[place % choices.size()]);
      TJson params = At(place * (lines_ + 2) / places, choice % 8 == 7 ? 1000 : choice % 8);
      params["context"] = {{"includeDeclaration", choice % 2 == 0}};
      Send(Request(id++, kAt[(choice / 8) % 4], params));
    }
    Send(Request(id++, "completionItem/resolve",
                 {{"label", "x"}, {"data", choices.substr(0, choices.find(' '))}}));
    const TJson document = {{"textDocument", {{"uri", kUri}}}};
    Send(Request(id++, "textDocument/documentSymbol", document));
    Send(Request(id++, "textDocument/foldingRange", document));
    Send(Request(id++, "textDocument/semanticTokens/full", document));
  }

  void SetText(const std::string& text) {
    // Lines as the protocol counts them; the server agrees (its line count
    // is what a range may not pass).
    lines_ = 1;
    for (size_t at = 0; at < text.size(); ++at) {
      if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
      if (text[at] == '\n' || text[at] == '\r') ++lines_;
    }
  }

  size_t Lines() const { return lines_; }

private:
  size_t lines_ = 1;
  TLspServer server_;
};

// The text the client would hold: JSON carries UTF-8 only, so what is no
// UTF-8 becomes U+FFFD as a client's decoding makes it.
std::string AsClientText(std::string_view bytes) {
  const TJson json = std::string(bytes);
  const std::string dumped = json.dump(-1, ' ', false, TJson::error_handler_t::replace);
  return TJson::parse(dumped).get<std::string>();
}

void AsScript(std::string_view bytes) {
  TSession session;
  const std::string text = AsClientText(bytes);
  session.Open(text);
  session.AskEverything(bytes);
  // A change that the input's first bytes place, of the text's own bytes.
  const size_t line = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % session.Lines();
  const size_t character = bytes.size() < 2 ? 0 : static_cast<unsigned char>(bytes[1]) % 16;
  const size_t length = bytes.size() < 3 ? 1 : static_cast<unsigned char>(bytes[2]) % 8;
  const std::string inserted = text.substr(text.size() / 2, 12);
  // What the server then holds is not worked out here: the answers' ranges
  // are checked against a bound that a change within one line cannot pass.
  session.SetText(text + std::string(1, '\n') + inserted);
  session.Change(line, character, length, inserted);
  session.AskEverything(bytes);
}

void AsStream(std::string_view bytes) {
  TLspServer server([](const TJson&) {});
  server.Receive(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"capabilities":{}}})");
  vorn::kit::lsp::TLspFrameReader reader;
  // Pieces as long as the input's bytes say, as a pipe may cut them.
  for (size_t at = 0; at < bytes.size() && !server.Exited();) {
    const size_t piece = 1 + static_cast<unsigned char>(bytes[at]) % 64;
    reader.Feed(bytes.substr(at, piece));
    at += piece;
    while (std::optional<vorn::kit::lsp::TLspFrame> frame = reader.Next()) {
      if (frame->Error.empty())
        server.Receive(frame->Body);
      else
        server.ReceiveFault(frame->Error);
    }
    server.PublishDiagnostics();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  AsScript(bytes);
  AsStream(bytes);
  return 0;
}
