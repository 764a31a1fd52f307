// Names for the host shell. The command line is DOS text (code page 437 bytes); the shell
// gets it as host text, where every byte from 0x80 up becomes the UTF-8 of its CP437
// character and the bytes below stay as they are. A host name put into the command line
// is quoted so that, after that conversion, the shell reads it as exactly one word with
// exactly the name's bytes: plain names stay as they are, anything else goes in single
// quotes, and bytes that have no exact CP437 form (invalid UTF-8, characters outside the
// code page) are spelt as octal escapes for printf in a command substitution. The quoting
// is that of POSIX sh (dash, bash, zsh, ksh).
#pragma once

#include <string>
#include <string_view>

namespace pellmar::platform {

class Dos;

// The DOS text of a shell word that stands for exactly hostBytes (NUL bytes, which no
// host name can hold, are left out).
std::string ShellQuote(std::string_view hostBytes);
// A DOS command line as the host shell gets it.
std::string CommandToHost(std::string_view dosText);
// The shell word for the file a DOS path names: its host name (fullPath false) or its
// whole host path, quoted. Empty when the path does not resolve.
std::string ShellWord(Dos& dos, std::string_view dosPath, bool fullPath);

}  // namespace pellmar::platform
