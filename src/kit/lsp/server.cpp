// The session and the dispatch of messages.
#include "kit/lsp/server.hpp"

#include "kit/cat.hpp"

#include "vorn/vorn.hpp"

#include <algorithm>
#include <new>

namespace vorn::kit::lsp {

namespace {

constexpr int kMessageTypeError = 1;
// The most a message's JSON may nest, and hold.
constexpr int kMostJsonDepth = 256;
constexpr size_t kMostJsonValues = 1000000;

// Whether the list at `where` holds the string `value`. A missing path, a value that is no array,
// and items that are no strings count as not offered, so odd capabilities never fail initialize.
bool Offers(const TJson& capabilities, const TJson::json_pointer& where, std::string_view value) {
  if (!capabilities.contains(where)) return false;
  const TJson& list = capabilities.at(where);
  return list.is_array() && std::any_of(list.begin(), list.end(), [&](const TJson& item) {
           return item.is_string() && item.get_ref<const std::string&>() == value;
         });
}

// True only for a literal true at `where`; a missing path or another type reads as false.
bool Says(const TJson& capabilities, const TJson::json_pointer& where) {
  return capabilities.contains(where) && capabilities.at(where).is_boolean() &&
         capabilities.at(where).get<bool>();
}

// UTF-8 costs nothing to count, so it is taken when the client offers it;
// UTF-16 is the protocol's default, which every client knows.
std::pair<TLspEncoding, const char*> ChooseEncoding(const TJson& capabilities) {
  // The client's order of preference is not followed: ["utf-16", "utf-8"] gives UTF-8, and
  // ["utf-32", "utf-16"] gives UTF-16. UTF-32 is taken only when it is offered without the other
  // two, and no list at all gives UTF-16.
  const TJson::json_pointer offered("/general/positionEncodings");
  if (Offers(capabilities, offered, "utf-8")) return {TLspEncoding::Utf8, "utf-8"};
  if (!Offers(capabilities, offered, "utf-16") && Offers(capabilities, offered, "utf-32"))
    return {TLspEncoding::Utf32, "utf-32"};
  return {TLspEncoding::Utf16, "utf-16"};
}

TLspMarkup MarkupOf(const TJson& capabilities, const char* where) {
  return Offers(capabilities, TJson::json_pointer(where), "markdown") ? TLspMarkup::Markdown
                                                                      : TLspMarkup::PlainText;
}

// A null id or one with a fraction is refused, so null stays free to mean "id unknown" in error
// responses.
bool IsId(const TJson& id) {
  return id.is_string() || id.is_number_integer();
}

} // namespace

// Parses the body within bounds and hands the tree to Dispatch. Failures here are answered with a
// null id, since no id has been read yet.
void TLspServer::Receive(std::string_view body) {
  // No message of the protocol comes near these bounds; a body of small
  // values nested without end would take gigabytes as a tree.
  size_t values = 0;
  // The parser calls this as it builds the tree, so throwing stops the work early. Starts of
  // objects and arrays count as values, keys and ends do not: {"a":[1,2]} counts 4, for the
  // object, the array, 1 and 2.
  auto bounded = [&values](int depth, TJson::parse_event_t event, TJson&) {
    if (depth > kMostJsonDepth ||
        (event != TJson::parse_event_t::key && event != TJson::parse_event_t::object_end &&
         event != TJson::parse_event_t::array_end && ++values > kMostJsonValues))
      throw TLspError(TLspErrorCode::InvalidRequest,
                      Cat("a message nested deeper than ", std::to_string(kMostJsonDepth),
                          " levels or of more than ", std::to_string(kMostJsonValues), " values"));
    return true;
  };
  TJson message;
  try {
    // With exceptions off, a syntax error gives a discarded value, tested below; the TLspError
    // thrown by the callback still passes through to the catch.
    message = TJson::parse(body, bounded, /*allow_exceptions=*/false);
  } catch (const TLspError& error) {
    RespondError(nullptr, error.Code(), error.what());
    return;
  }
  if (message.is_discarded()) {
    RespondError(nullptr, TLspErrorCode::ParseError, "the message is no JSON text");
    return;
  }
  Dispatch(message);
}

void TLspServer::ReceiveFault(std::string_view why) {
  RespondError(nullptr, TLspErrorCode::ParseError, Cat("no message could be read: ", why));
}

// Checks the envelope and then routes by the presence of an id: with one the message is a request,
// without one a notification. The id is checked first so that later errors can carry it.
void TLspServer::Dispatch(const TJson& message) {
  if (!message.is_object()) {
    RespondError(nullptr, TLspErrorCode::InvalidRequest, "a message is a JSON object");
    return;
  }
  auto id = message.find("id");
  const bool hasId = id != message.end();
  if (hasId && !IsId(*id)) {
    RespondError(nullptr, TLspErrorCode::InvalidRequest, "an id is an integer or a string");
    return;
  }
  // Without an id the errors below answer with null. The conditional yields a temporary, which
  // this reference keeps alive to the end of the function.
  const TJson& replyTo = hasId ? *id : TJson(nullptr);
  auto version = message.find("jsonrpc");
  if (version == message.end() || *version != "2.0") {
    RespondError(replyTo, TLspErrorCode::InvalidRequest, "\"jsonrpc\" must be \"2.0\"");
    return;
  }
  auto method = message.find("method");
  if (method == message.end() && hasId && (message.contains("result") || message.contains("error")))
    return; // an answer to a request of ours; the server sends none
  if (method == message.end() || !method->is_string()) {
    RespondError(replyTo, TLspErrorCode::InvalidRequest, "\"method\" must be a string");
    return;
  }
  auto params = message.find("params");
  // Stands in for absent params, so handlers always get an object or an array; it is declared here
  // because `given` may refer to it until the call returns.
  const TJson none = TJson::object();
  if (params != message.end() && !params->is_object() && !params->is_array()) {
    RespondError(replyTo, TLspErrorCode::InvalidRequest, "\"params\" must be an object or array");
    return;
  }
  const TJson& given = params == message.end() ? none : *params;
  const std::string& name = method->get_ref<const std::string&>();
  if (hasId)
    Request(*id, name, given);
  else
    Notification(name, given);
}

// The document is looked up before the position is read, so that a
// request wrong in both says the same whatever the compiler.
TLspServer::THandler TLspServer::HandlerOf(std::string_view method) {
  using S = TLspServer;
  // The lambdas capture nothing, so they convert to plain function pointers and reach the server
  // through their first argument. A method added here should also be announced in Initialize's
  // capabilities.
  static const std::pair<std::string_view, THandler> kHandlers[] = {
      {"initialize", [](S& s, const TJson& p) { return s.Initialize(p); }},
      {"shutdown", [](S& s, const TJson&) { return s.Shutdown(); }},
      {"textDocument/hover",
       [](S& s, const TJson& p) {
         TLspDocument& document = s.DocumentOf(p);
         return Hover(document, s.PositionOf(p), s.client_);
       }},
      {"textDocument/definition",
       [](S& s, const TJson& p) {
         TLspDocument& document = s.DocumentOf(p);
         return Definition(document, s.PositionOf(p));
       }},
      {"textDocument/references",
       [](S& s, const TJson& p) {
         TLspDocument& document = s.DocumentOf(p);
         const TLspPosition position = s.PositionOf(p);
         // Both fields may be absent, and declarations are then included. A context that is no
         // object makes value() throw a TJson exception, which Request answers with InvalidParams.
         const TJson context = p.value("context", TJson::object());
         return References(document, position, context.value("includeDeclaration", true));
       }},
      {"textDocument/completion",
       [](S& s, const TJson& p) {
         TLspDocument& document = s.DocumentOf(p);
         // Remembered because a later completionItem/resolve sends only the item, with no
         // textDocument to look up.
         s.completed_ = document.Uri();
         return Completion(document, s.PositionOf(p), s.client_);
       }},
      {"completionItem/resolve",
       [](S& s, const TJson& p) {
         if (!p.is_object()) throw TLspError(TLspErrorCode::InvalidParams, "no CompletionItem");
         // The lookup goes through Find, not DocumentOf, so a document closed since the completion
         // raises no RequestFailed here; ResolveCompletion receives the pointer as Find gives it.
         return ResolveCompletion(p, s.documents_.Find(s.completed_), s.client_);
       }},
      {"textDocument/documentSymbol",
       [](S& s, const TJson& p) { return DocumentSymbols(s.DocumentOf(p), s.client_); }},
      {"textDocument/foldingRange",
       [](S& s, const TJson& p) { return FoldingRanges(s.DocumentOf(p)); }},
      {"textDocument/semanticTokens/full",
       [](S& s, const TJson& p) { return SemanticTokens(s.DocumentOf(p)); }},
  };
  for (const auto& [name, handler] : kHandlers)
    if (name == method) return handler;
  return nullptr;
}

// Answers one request. The state is checked before the method is looked up, so an unknown method
// sent before initialize gets ServerNotInitialized, not MethodNotFound.
void TLspServer::Request(const TJson& id, const std::string& method, const TJson& params) {
  if (state_ == TState::Starting && method != "initialize") {
    RespondError(id, TLspErrorCode::ServerNotInitialized, "the server is not initialized yet");
    return;
  }
  if (state_ == TState::ShuttingDown) {
    RespondError(id, TLspErrorCode::InvalidRequest, "the server is shut down: only exit is left");
    return;
  }
  if (state_ == TState::Running && method == "initialize") {
    RespondError(id, TLspErrorCode::InvalidRequest, "the server is initialized already");
    return;
  }
  const THandler handler = HandlerOf(method);
  if (!handler) {
    RespondError(id, TLspErrorCode::MethodNotFound, Cat("no method named \"", method, "\""));
    return;
  }
  // The catches go from the particular to the general: std::exception is a base of the other three
  // and would hide them if it came first. A TJson exception counts as InvalidParams, as handlers
  // read optional parameters with value(), which throws on a wrong type.
  try {
    Respond(id, handler(*this, params));
  } catch (const TLspError& error) {
    RespondError(id, error.Code(), error.what());
  } catch (const TJson::exception& error) {
    RespondError(id, TLspErrorCode::InvalidParams, error.what());
  } catch (const std::bad_alloc&) {
    RespondError(id, TLspErrorCode::InternalError, "out of memory");
  } catch (const std::exception& error) {
    RespondError(id, TLspErrorCode::InternalError, error.what());
  }
}

void TLspServer::Notification(const std::string& method, const TJson& params) {
  // exit is obeyed in every state, even before initialize; ExitStatus then tells whether a
  // shutdown came first.
  if (method == "exit") {
    state_ = TState::Exited;
    return;
  }
  // Before initialize and after shutdown, notifications are dropped; so are
  // those the server does not know (cancelling, tracing, settings).
  if (state_ != TState::Running) return;
  // A notification has no id to answer, so failures go to the client's log and the session goes
  // on.
  try {
    if (method == "textDocument/didOpen")
      DidOpen(params);
    else if (method == "textDocument/didChange")
      DidChange(params);
    else if (method == "textDocument/didClose")
      DidClose(params);
  } catch (const std::bad_alloc&) {
    Log(Cat(method, ": out of memory"));
  } catch (const std::exception& error) { // parameters of the wrong shape, mostly
    Log(Cat(method, ": ", error.what()));
  }
}

// The result member is written even when it is null, as for shutdown: a response needs either a
// result or an error.
void TLspServer::Respond(const TJson& id, TJson result) {
  send_({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void TLspServer::RespondError(const TJson& id, TLspErrorCode code, std::string_view message) {
  send_({{"jsonrpc", "2.0"},
         {"id", id},
         {"error", {{"code", static_cast<int>(code)}, {"message", message}}}});
}

// A notification that cannot be answered is told to the client's log.
void TLspServer::Log(std::string_view message) {
  send_({{"jsonrpc", "2.0"},
         {"method", "window/logMessage"},
         {"params", {{"type", kMessageTypeError}, {"message", Cat("vornkit lsp: ", message)}}}});
}

TJson TLspServer::Initialize(const TJson& params) {
  // Dispatch lets arrays through as params, and value() below works only on objects.
  if (!params.is_object()) throw TLspError(TLspErrorCode::InvalidParams, "no InitializeParams");
  const TJson capabilities = params.value("capabilities", TJson::object());
  const auto [encoding, encodingName] = ChooseEncoding(capabilities);
  client_.Encoding = encoding;
  client_.Hover = MarkupOf(capabilities, "/textDocument/hover/contentFormat");
  client_.Documentation =
      MarkupOf(capabilities, "/textDocument/completion/completionItem/documentationFormat");
  client_.HierarchicalSymbols =
      Says(capabilities,
           TJson::json_pointer("/textDocument/documentSymbol/hierarchicalDocumentSymbolSupport"));
  client_.CompletionDefaults = Offers(
      capabilities, TJson::json_pointer("/textDocument/completion/completionList/itemDefaults"),
      "editRange");
  // No document can be open yet, as Notification drops didOpen until the state is Running. Every
  // document is thus opened after the encoding is settled.
  documents_.SetEncoding(encoding);
  // Set only once everything above has succeeded: after a failure the state is still Starting and
  // the client may send initialize again.
  state_ = TState::Running;
  // These promises must match the handler table: semantic tokens are offered for the full document
  // only, as no range method is handled. A change value of 2 means incremental edits, which
  // DidChange applies.
  return {{"capabilities",
           {{"positionEncoding", encodingName},
            {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
            {"hoverProvider", true},
            {"definitionProvider", true},
            {"referencesProvider", true},
            {"completionProvider", {{"resolveProvider", true}}},
            {"documentSymbolProvider", true},
            {"foldingRangeProvider", true},
            {"semanticTokensProvider",
             {{"legend", SemanticTokensLegend()}, {"full", true}, {"range", false}}}}},
          {"serverInfo", {{"name", "vornkit"}, {"version", LibraryVersionText()}}}};
}

TJson TLspServer::Shutdown() {
  state_ = TState::ShuttingDown;
  // Kept apart from state_, because exit overwrites the state while ExitStatus must still know
  // that shutdown came.
  shutDown_ = true;
  return nullptr;
}

// Malformed parameters give InvalidParams through the member readers; a well-formed uri that is
// not open gives RequestFailed.
TLspDocument& TLspServer::DocumentOf(const TJson& params) {
  const std::string& uri = StringMember(ObjectMember(params, "textDocument"), "uri");
  TLspDocument* document = documents_.Find(uri);
  if (!document)
    throw TLspError(TLspErrorCode::RequestFailed, Cat("the document ", uri, " is not open"));
  return *document;
}

// Only the shape is checked here, not whether the position lies within the document's text.
TLspPosition TLspServer::PositionOf(const TJson& params) {
  return PositionFrom(ObjectMember(params, "position"));
}

void TLspServer::DidOpen(const TJson& params) {
  const TJson& item = ObjectMember(params, "textDocument");
  const std::string& uri = StringMember(item, "uri");
  // One after the other, so that a fault is told in the same order by every
  // compiler.
  const int64_t version = IntegerMember(item, "version");
  documents_.Open(uri, StringMember(item, "text"), version);
  MarkDue(uri);
}

void TLspServer::DidChange(const TJson& params) {
  // Read before any edit, so that a missing or wrong version leaves the text untouched.
  const int64_t version = IntegerMember(ObjectMember(params, "textDocument"), "version");
  TLspDocument& document = DocumentOf(params);
  // Changes apply in array order, each range counted in the text that the change before it left,
  // so they must not be reordered or merged.
  for (const TJson& change : ArrayMember(params, "contentChanges")) {
    // contains() is false for an item that is no object; such an item goes to the other branch,
    // where StringMember refuses it.
    if (change.contains("range"))
      document.Edit(RangeFrom(ObjectMember(change, "range")), StringMember(change, "text"));
    else
      document.Replace(StringMember(change, "text"));
  }
  document.SetVersion(version);
  MarkDue(document.Uri());
}

void TLspServer::DidClose(const TJson& params) {
  const std::string& uri = StringMember(ObjectMember(params, "textDocument"), "uri");
  documents_.Close(uri);
  // Without this, DueSince could go on reporting work for a document that is gone.
  due_.erase(uri);
  // The client keeps what was published for a document until told otherwise.
  send_({{"jsonrpc", "2.0"},
         {"method", "textDocument/publishDiagnostics"},
         {"params", {{"uri", uri}, {"diagnostics", TJson::array()}}}});
}

void TLspServer::MarkDue(const std::string& uri) {
  // The time is that of the first change since the last publishing, and later ones do not move it.
  // With changes at 0, 20, 40 and 60 ms it stays at 0, so LspCommand, which waits at most 50 ms
  // while input keeps coming, publishes at 60.
  if (due_.empty()) dueSince_ = std::chrono::steady_clock::now();
  due_.insert(uri);
}

void TLspServer::PublishDiagnostics() {
  for (const std::string& uri : due_) {
    TLspDocument* document = documents_.Find(uri);
    // A due uri may have no open document any more; there is nothing to check then.
    if (!document) continue;
    send_({{"jsonrpc", "2.0"},
           {"method", "textDocument/publishDiagnostics"},
           {"params",
            {{"uri", uri},
             {"version", document->Version()},
             {"diagnostics", Diagnostics(*document)}}}});
  }
  // Cleared after the loop, which walks this set. DueSince then reports nothing until the next
  // MarkDue, which starts a new time.
  due_.clear();
}

} // namespace vorn::kit::lsp
