// Short names: code page 437 conversion of host names, 8.3 validity, DOS case folding,
// alias stems and DOS wildcard matching. Pure functions on byte strings; the per-directory
// assignment of names lives in dos_dirmap.
//
// DOS-side strings are CP437 bytes. Host-side strings are raw bytes, normally UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp437.hpp"  // Cp437ToUtf8

namespace pellmar::platform {

// CP437 upper and lower case: ASCII letters and the accented pairs code page 437 has
// (ü/Ü, é/É, ä/Ä, å/Å, ç/Ç, æ/Æ, ö/Ö, ñ/Ñ). Other characters are left as they are.
unsigned char DosUpper(unsigned char c);
unsigned char DosLower(unsigned char c);
std::string DosUpper(std::string_view s);
std::string DosLower(std::string_view s);

// A character DOS accepts in a name part or an extension (not the dot).
bool IsDosNameChar(unsigned char c);

// Host name bytes to CP437. `text` receives every character that converts (valid UTF-8
// with a CP437 form); `exact` is false when anything was dropped or the bytes were not
// valid UTF-8.
struct Cp437Text {
  std::string text;
  bool exact = true;
};
Cp437Text HostToCp437(std::string_view host);

// Simple case folding of host names (ASCII, Latin-1 and Latin Extended-A letters) for
// the "differs only in case" test. Invalid UTF-8 bytes fold to themselves.
std::string FoldHostName(std::string_view host);

// DOS device names (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, CLOCK$): namePart is the
// upper-case name without its extension; IsDeviceFileName takes a whole name, so that
// AUX.TXT is a device name too. No file of such a name can exist in DOS.
bool IsDeviceName(std::string_view namePart);
bool IsDeviceFileName(std::string_view upperName);

// True when upperName (already upper case) is a valid 8.3 name: 1-8 name characters,
// optionally a dot and 1-3 extension characters, not a device name.
bool IsValidShortName(std::string_view upperName);

// The DOS name a host name is shown as when it needs no alias; empty when it needs one.
std::string PlainShortName(std::string_view host);

// Alias stem of a host name: invalid characters dropped, leading dots removed, the name
// part (before the last dot) and the extension (first three characters after it).
// An empty name part becomes "_". A fixed record: the stems of a large directory lie
// together while its aliases are numbered.
struct AliasStem {
  char baseText[8] = {};  // up to 8 characters, upper case
  char extText[3] = {};   // up to 3 characters, upper case
  uint8_t baseLength = 0;
  uint8_t extLength = 0;
  std::string_view Base() const { return {baseText, baseLength}; }
  std::string_view Ext() const { return {extText, extLength}; }
  bool operator==(const AliasStem&) const = default;
};
AliasStem MakeAliasStem(std::string_view host);
// BASE~N.EXT with the base cut so that the name part stays within 8 characters;
// empty when n has more than 7 digits.
std::string FormatAlias(const AliasStem& stem, uint32_t n);

// The parts of a name of the alias form BASE~N.EXT: key is "BASE.EXT" (the dot always
// there), n the number (no leading zero). FormatAlias of any stem whose base, cut for n's
// digits, is BASE gives this name back. False for a name of another form.
bool ParseAlias(std::string_view dos, std::string& key, uint32_t& n);

// DOS wildcard match of an upper-case 8.3 name against an upper-case pattern, the FCB
// way: "*" fills the rest of its part with "?", "?" also matches the blank padding, so
// "*.*" matches names without an extension and "*" only those. "." and ".." match a
// pattern whose name part is all wildcards.
bool MatchDosPattern(std::string_view pattern, std::string_view name);
bool HasWildcards(std::string_view s);

}  // namespace pellmar::platform
