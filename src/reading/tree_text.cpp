// One tree text under one name: treeStart, rejection and evaluateText,
// declared in reading.h.
#include <exception>
#include <string>

#include "reading/reading.h"

std::size_t treeStart(std::string_view text, bool leadingEmptyLines,
                      bool crLineEnds) {
  if (!leadingEmptyLines) return text.empty() ? std::string_view::npos : 0;
  // Empty lines end in "\n", "\r\n" or a lone "\r", so any run of the two
  // bytes is empty lines.
  return crLineEnds ? text.find_first_not_of("\r\n")
                    : text.find_first_not_of('\n');
}

std::optional<std::string> rejection(std::string_view text,
                                     std::string_view name,
                                     const readingRules& rules,
                                     std::string_view moreNotes) {
  if (!rules.strict) return std::nullopt;
  const std::optional<strictProblemAt> problem =
      findStrictProblem(text, rules.leadingEmptyLines, rules.crLineEnds);
  if (!problem) return std::nullopt;
  std::string message =
      strictMessage(text, name, *problem, rules.charset, rules.firstLine);
  message += moreNotes;
  if (treeStart(text, rules.leadingEmptyLines, rules.crLineEnds) ==
      std::string_view::npos) {
    return message;
  }
  try {
    node root = evaluateText(text, rules);
    message += diagnosticAt(text, name, problem->offset, "note",
                            "with --lenient, this text is read leniently and "
                            "gives " +
                                std::to_string(root.getValue()),
                            false, rules.charset, rules.firstLine);
  } catch (const std::exception&) {
    // A leaf out of range, nesting too deep, no memory for the tree: the
    // lenient reading would not give a value either.
  }
  return message;
}

std::optional<std::string> leniencyWarning(std::string_view text,
                                           std::string_view name,
                                           const readingRules& rules,
                                           int value,
                                           std::string_view moreNotes) {
  const std::optional<strictProblemAt> problem =
      findStrictProblem(text, rules.leadingEmptyLines, rules.crLineEnds);
  if (!problem) return std::nullopt;
  std::string message = strictMessage(text, name, *problem, rules.charset,
                                      rules.firstLine, "warning");
  message += diagnosticAt(text, name, problem->offset, "note",
                          "read leniently, this text gives " +
                              std::to_string(value),
                          false, rules.charset, rules.firstLine);
  message += moreNotes;
  return message;
}

node evaluateText(std::string_view text, const readingRules& rules) {
  const std::size_t first =
      treeStart(text, rules.leadingEmptyLines, rules.crLineEnds);
  node root;
  root.setLevel(0);
  root.setValue(startValue(0, rules.root));
  // The first byte is taken as the root's "(" and dropped unexamined.
  evaluateTree(root, text.substr(first + 1), 1, rules.root, rules.pool);
  return root;
}
