#include "node.h"

#include <limits>

node::node()
    : parent(nullptr),
      level(0),
      value(0),
      alpha(std::numeric_limits<int>::min()),
      beta(std::numeric_limits<int>::max()) {}

node::node(node* source)
    : parent(source->getParent()),
      level(source->getLevel()),
      value(source->getValue()),
      children(source->getChildren()),
      alpha(source->getAlpha()),
      beta(source->getBeta()) {}
