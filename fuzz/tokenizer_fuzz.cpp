// Fuzz target for the tokenizer.
//
// Any bytes are walked token by token twice: through TVornInterpreter's
// NextToken, checked against a plain byte-by-byte reading of the token rules,
// and through TVornScanner with and without an owner text, which must agree
// token for token (the owner's brace index is a shortcut, never a different
// answer). Blocks are walked again as views of their owner, as a run of a
// block literal scans them. Inputs with blocks are walked again with their
// blocks made longer than 64 KiB, where block scans use the brace index.
#include "core/runtime.hpp"
#include "core/text.hpp"
#include "core/tokenizer.hpp"
#include "engine/interpreter.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using vorn::TokenKind;

// Block scans longer than this use the owner's brace index.
constexpr size_t kDirectScanLimit = 1 << 16;
// How deep blocks are walked again as views; enough to reach views of views.
constexpr int kBlockWalkDepth = 3;
// Open braces that get a long run of blanks after them.
constexpr int kLongBlocks = 3;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "tokenizer invariant broken: %s\n", what);
  std::abort();
}

void Check(bool condition, const char* what) {
  if (!condition) Fail(what);
}

bool IsWhitespace(unsigned char byte) {
  return byte >= 1 && byte <= 32;
}

// One token as the rules read it: the kind, the token text, and how many
// bytes of the text are left unread afterwards (all of them after an error).
struct TReferenceToken {
  TokenKind Kind = vorn::tkWord;
  std::string Token;
  size_t Left = 0;
};

// The token rules, byte by byte, over a text without zero bytes.
TReferenceToken ReferenceNext(std::string_view source) {
  const size_t end = source.size();
  TReferenceToken result;
  size_t i = 0;
  while (i < end && IsWhitespace(static_cast<unsigned char>(source[i])))
    ++i;
  if (i < end && source[i] == '{') {
    result.Kind = vorn::tkBlock;
    size_t depth = 1;
    for (++i; i < end; ++i) {
      if (source[i] == '{') ++depth;
      if (source[i] == '}' && --depth == 0) break;
      result.Token.push_back(source[i]);
    }
    result.Left = i < end ? end - i - 1 : 0;
    return result;
  }
  if (i < end && source[i] == '"') {
    result.Kind = vorn::tkString;
    for (++i; i < end && source[i] != '"'; ++i) {
      if (source[i] != '\\') {
        result.Token.push_back(source[i]);
        continue;
      }
      if (i + 1 >= end) {
        result.Kind = vorn::tkError;
        result.Token = vorn::kUnterminatedEscape;
        result.Left = end;
        return result;
      }
      char next = source[++i];
      result.Token.push_back(next == 'n' ? '\n' : next == 'r' ? '\r' : next);
    }
    result.Left = i < end ? end - i - 1 : 0;
    return result;
  }
  size_t start = i;
  while (i<end&& static_cast<unsigned char>(source[i])> 32)
    ++i;
  result.Token.assign(source.substr(start, i - start));
  result.Left = end - i;
  return result;
}

// The text up to its first zero byte, found without the code under test.
std::string_view UpToZero(std::string_view text) {
  size_t end = 0;
  while (end < text.size() && text[end] != '\0')
    ++end;
  return text.substr(0, end);
}

// Walks the text through NextToken until the end or an error. Source starts
// with the whole text, zero byte and all; from then on it must be exactly the
// unread part of the text before the first zero byte.
void WalkWithNextToken(std::string_view text) {
  const std::string_view cut = UpToZero(text);
  vorn::TVornRuntime runtime([](std::string_view) { return true; });
  vorn::TVornInterpreter interpreter(runtime);
  interpreter.Source = text;
  size_t read = 0; // bytes of `cut` read so far
  for (size_t calls = 0;; ++calls) {
    Check(calls <= text.size() + 1, "the walk does not end");
    std::string_view before = interpreter.Source;
    TReferenceToken expected = ReferenceNext(cut.substr(read));
    TokenKind kind = interpreter.NextToken();
    std::string_view after = interpreter.Source;
    Check(kind == expected.Kind, "token kind differs from the rules");
    Check(interpreter.Token == expected.Token, "token text differs from the rules");
    if (kind == vorn::tkError) {
      Check(after.data() == before.data() && after.size() == before.size(),
            "an error changed Source");
      return;
    }
    Check(after.size() == expected.Left, "unread text differs from the rules");
    Check(after.empty() || after.data() == cut.data() + cut.size() - after.size(),
          "Source is not the unread end of the text");
    Check(after.size() < before.size() || after.empty(), "Source did not shrink");
    if (kind == vorn::tkWord && interpreter.Token.empty()) {
      Check(after.empty(), "an empty word left text unread");
      Check(interpreter.NextToken() == vorn::tkWord && interpreter.Token.empty() &&
                interpreter.Source.empty(),
            "the end of the text is not final");
      return;
    }
    read = cut.size() - after.size();
  }
}

bool SameToken(const vorn::TVornScannedToken& a, const vorn::TVornScannedToken& b) {
  return a.Kind == b.Kind && a.Begin == b.Begin && a.Length == b.Length &&
         a.HasEscapes == b.HasEscapes;
}

// Walks `owner` (already cut at its first zero byte) with and without the
// owner's help; blocks are walked again as views, down to `depth` levels.
void WalkWithScanner(const vorn::TVornText& owner, int depth) {
  std::string_view text = owner.View();
  vorn::TVornScanner shared(text, &owner);
  vorn::TVornScanner direct(text);
  vorn::TVornScannedToken token;
  vorn::TVornScannedToken reference;
  for (size_t calls = 0;; ++calls) {
    Check(calls <= text.size() + 1, "the scanner walk does not end");
    size_t before = shared.Position();
    TokenKind kind = shared.Next(token);
    direct.Next(reference);
    Check(SameToken(token, reference), "the brace index changed a token");
    Check(shared.Position() == direct.Position(), "the brace index changed the position");
    Check(token.Begin <= text.size() && token.Length <= text.size() - token.Begin,
          "token outside the text");
    if (kind == vorn::tkError) {
      Check(shared.Position() == before, "an error moved the scanner");
      return;
    }
    if (kind == vorn::tkString) {
      std::string_view raw = shared.Bytes(token);
      Check(token.HasEscapes == (raw.find('\\') != std::string_view::npos), "escape flag is wrong");
    }
    if (kind == vorn::tkBlock && depth > 0 && token.Length > 0)
      WalkWithScanner(owner.Slice(token.Begin, token.Length), depth - 1);
    if (kind == vorn::tkWord && token.Length == 0) {
      Check(shared.Position() == text.size(), "an empty word before the end");
      return;
    }
    Check(shared.Position() > before, "the scanner did not move");
  }
}

// The text with a run of blanks longer than a direct block scan after each of
// its first kLongBlocks open braces.
std::string WithLongBlocks(std::string_view text) {
  std::string longer;
  longer.reserve(text.size() + kLongBlocks * (kDirectScanLimit + 1));
  int padded = 0;
  for (char byte : text) {
    longer.push_back(byte);
    if (byte == '{' && padded < kLongBlocks) {
      longer.append(kDirectScanLimit + 1, ' ');
      ++padded;
    }
  }
  return longer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  WalkWithNextToken(bytes);
  std::string_view cut = UpToZero(bytes);
  WalkWithScanner(vorn::TVornText(cut), kBlockWalkDepth);
  // Inputs with blocks are walked once more with a long run of blanks after
  // their first few open braces: the same structure, but with blocks long
  // enough that their scans go through the brace index (only by the scanner:
  // NextToken looks for the zero byte on every call). Long scans are slow
  // under coverage tracing, so only inputs whose length is a multiple of four
  // take this walk.
  if (cut.size() % 4 == 0 && cut.find('{') != std::string_view::npos)
    WalkWithScanner(vorn::TVornText(WithLongBlocks(cut)), kBlockWalkDepth);
  return 0;
}
