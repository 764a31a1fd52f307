// Names for the host shell.
#include "platform/shell_quote.hpp"

#include "platform/cp437.hpp"
#include "platform/dos.hpp"

namespace pellmar::platform {

namespace {

// Turns host file names into words for a command line, and a command line into host text.
// ShellWord resolves a DOS path and hands the name to ShellQuote, whose result is still code page
// 437 text; CommandToHost then widens such text to UTF-8. The two must agree on the bytes from
// 0x80 up, or a quoted name would reach the shell as different bytes.
bool PlainByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.' || c == '/' || c == ',' || c == '+' || c == '@' || c == '%' ||
         c == ':' || c == '=';
}

// The CP437 byte whose character is exactly cp, if there is one.
bool ExactCp437(char32_t cp, uint8_t& b) {
  return UnicodeToCp437(cp, b) && b >= 0x80 && Cp437ToUnicode(b) == cp;
}

}  // namespace

std::string ShellQuote(std::string_view host) {
  // An empty name must not count as plain, or it would vanish from the command line; it comes out
  // as ''. zsh expands a leading =, so that is quoted too.
  bool plain = !host.empty() && host[0] != '-' && host[0] != '=';
  for (char c : host) plain = plain && PlainByte(static_cast<unsigned char>(c));
  if (plain) return std::string(host);

  std::string out = "'";
  bool quoted = true;   // inside single quotes
  std::string escapes;  // bytes waiting for a printf
  // Closes the single quotes first, since $( is not expanded inside them. Only bytes from 0x80 up
  // are gathered, so the shell's trimming of trailing newlines from the substitution loses
  // nothing.
  auto flushEscapes = [&] {
    if (escapes.empty()) return;
    if (quoted) out += '\'';
    out += "\"$(printf '" + escapes + "')\"";
    escapes.clear();
    quoted = false;
  };
  auto literal = [&](std::string_view text) {
    flushEscapes();
    if (!quoted) out += '\'';
    quoted = true;
    out += text;
  };
  size_t i = 0;
  while (i < host.size()) {
    auto c = static_cast<unsigned char>(host[i]);
    if (c == 0) {
      ++i;
    } else if (c == '\'') {
      // No escape works inside single quotes, so they are closed around this one: it's becomes
      // 'it'\''s'.
      flushEscapes();
      if (quoted) out += '\'';
      out += "\\'";
      quoted = false;
      ++i;
    } else if (c < 0x80) {
      literal(host.substr(i, 1));
      ++i;
    } else {
      char32_t cp = 0;
      size_t len = 1;
      uint8_t b = 0;
      if (DecodeUtf8(host.substr(i), cp, len) == Utf8Status::Ok && ExactCp437(cp, b)) {
        literal(std::string(1, static_cast<char>(b)));
        i += len;
      } else {
        // A bad byte is escaped alone and decoding resumes at the next one; a valid character goes
        // whole, so the euro sign (E2 82 AC) gives \342\202\254.
        if (DecodeUtf8(host.substr(i), cp, len) != Utf8Status::Ok) len = 1;
        for (size_t k = 0; k < len; ++k) {
          auto v = static_cast<unsigned char>(host[i + k]);
          escapes += '\\';
          escapes += static_cast<char>('0' + (v >> 6));
          escapes += static_cast<char>('0' + ((v >> 3) & 7));
          escapes += static_cast<char>('0' + (v & 7));
        }
        i += len;
      }
    }
  }
  flushEscapes();
  if (quoted) out += '\'';
  return out;
}

std::string CommandToHost(std::string_view dos) {
  std::string out;
  out.reserve(dos.size());
  for (char ch : dos) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x80)
      out += ch;
    else
      AppendUtf8(out, Cp437ToUnicode(c));
  }
  return out;
}

std::string ShellWord(Dos& dos, std::string_view dosPath, bool fullPath) {
  std::string host = dos.HostPathOf(dosPath);
  if (host.empty()) return {};
  if (!fullPath) {
    size_t slash = host.find_last_of('/');
    // A host path that ends in a slash, such as the root, has no last name to cut out and stays
    // whole.
    if (slash != std::string::npos && slash + 1 < host.size()) host.erase(0, slash + 1);
  }
  return ShellQuote(host);
}

}  // namespace pellmar::platform
