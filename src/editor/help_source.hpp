// The readable source of the help file: one section per topic.
//
//   # a comment
//   topic 41 width 60 height 9     (width and height may be left out: they are worked out)
//   title Copy: the target
//   | Each line of the topic follows a bar and one space.
//   | {F5} copies; <Ctrl+Enter> copies only newer files.
//
// "{" and "}" enclose text in the first highlight colour, "<" and ">" in the second
// (marks do not nest); "\{", "\}", "\<", "\>" and "\\" stand for the character itself,
// "\xHH" for any byte. Text is UTF-8 and becomes code page 437; "%%" stays as it is and
// stands for the program's base name. A line may take at most the topic's width with
// "%%" counted as eight characters, the title two less (it sits between blanks on the
// frame).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editor/help_file.hpp"

namespace pellmar::editor {

struct HelpSourceError {
  int Line = 0;  // 1-based line of the source; 0 when it concerns the whole
  std::string Text;
};

// Parses the source; false with the first error found.
bool ParseHelpSource(std::string_view source, std::vector<HelpTopic>& topics,
                     HelpSourceError& error);
// The source of the topics, in the form ParseHelpSource reads.
std::string FormatHelpSource(const std::vector<HelpTopic>& topics);

}  // namespace pellmar::editor
