// Two trees compared position by position, for the tests and the fuzz
// target that check the split reader against the reading on one thread.
#ifndef TARVOK_SUPPORT_TREE_COMPARE_H_
#define TARVOK_SUPPORT_TREE_COMPARE_H_

#include <string>
#include <vector>

#include "tree/tree.h"

// Where two trees differ, as a path of child indices and what differs;
// empty when they are the same: values, levels, child counts, and every
// parent link pointing at the position whose list holds it.
inline std::string treeDifference(node* a, node* b,
                                  const std::string& path = "root") {
  if (a->getValue() != b->getValue()) return path + ": value";
  if (a->getLevel() != b->getLevel()) return path + ": level";
  if (a->getChildCount() != b->getChildCount()) return path + ": children";
  // Walked with a stack: chains nest thousands deep.
  struct step {
    node* a;
    node* b;
    std::string path;
  };
  std::vector<step> todo{{a, b, path}};
  while (!todo.empty()) {
    const step s = todo.back();
    todo.pop_back();
    const int count = static_cast<int>(s.a->getChildCount());
    for (int i = 0; i < count; ++i) {
      node* ca = s.a->getChildAt(i);
      node* cb = s.b->getChildAt(i);
      const std::string at =
          s.path.size() < 200 ? s.path + "/" + std::to_string(i) : s.path;
      if (ca->getParent() != s.a) return at + ": parent link (first tree)";
      if (cb->getParent() != s.b) return at + ": parent link (second tree)";
      if (ca->getValue() != cb->getValue()) return at + ": value";
      if (ca->getLevel() != cb->getLevel()) return at + ": level";
      if (ca->getChildCount() != cb->getChildCount()) return at + ": children";
      if (ca->getChildCount() != 0) todo.push_back({ca, cb, at});
    }
  }
  return "";
}

#endif  // TARVOK_SUPPORT_TREE_COMPARE_H_
