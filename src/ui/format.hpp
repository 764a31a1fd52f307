// Text, number and path formatting rules used by every screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pellmar {
struct Session;
}

namespace pellmar::ui {

std::string RepeatChar(char c, int n);
std::string Spaces(int n);
// Upper and lower case by the DOS rule of code page 437 (platform::DosUpper): the one case
// rule of the program, for ASCII letters and the accented pairs alike.
std::string UpperText(std::string_view text);
std::string LowerText(std::string_view text);
std::string PadRight(std::string_view text, int n, char fill = ' ');
std::string PadLeft(std::string_view text, int n);
std::string Trim(std::string_view text);
std::string TrimRightControl(std::string_view text);
std::string CutRight(std::string_view text, int n);
std::string CutMiddle(std::string_view text, int n);
std::string FitLeft(std::string_view text, int n);
std::string FitRight(std::string_view text, int n);
std::string PluralS(int64_t count);
std::string TwoDigits(int n);
std::string TwoWide(int n);
std::string IntText(int64_t n);
std::string IntTextCommas(int64_t n);
std::string RealText(double v);
std::string RealTextCommas(double v);
int32_t TextToInt(std::string_view text);
// which 1: drive and directory ending in a backslash; otherwise name and extension.
std::string PathPart(std::string_view path, int which);
std::string AddBackslash(std::string_view path);
std::string StripBackslash(std::string_view path);
std::string DirNoRoot(std::string_view path);
bool FileExists(Session& s, std::string_view path);
bool DirExists(Session& s, std::string_view path);

}  // namespace pellmar::ui
