// Writes a tree text of a given shape and about a given size to standard
// output, for the benchmarks:
//
//   tarvok_gen SHAPE BYTES [SEED]
//
//   flat       one root with very many leaves
//   balanced   every inner position has 2 to 8 children sharing its bytes
//              evenly
//   fanout2    the same with exactly 2 children to every inner position
//   fanout8    the same with exactly 8
//   random     mixed fan-out and depth, ragged
//   widedeep   one spine 1000 levels deep; each level's list holds a wide
//              run of leaves, of varying length, with the next level in the
//              middle of it
//   chains     chains of 9999 nested groups, side by side under the root:
//              the root's group and the chain nest exactly to the limit
//   deep       the old name of chains
//
//   tarvok_gen lines COUNT LOW HIGH [SEED]
//
// writes instead COUNT trees, one a line, for the batch benchmark: each of
// LOW to HIGH bytes, about, its line end included, and of a shape drawn at
// random for it: flat, balanced with 2 to 8 children, or ragged.
//
// Leaf values are spread over the whole range a leaf may have, -2147483647
// to 2147483647, with some short ones mixed in. On standard error it writes
// "positions P lists L": the positions in the tree, the root included, and
// the child lists that hold at least one child, from which the benchmark
// works out the least memory such a tree can take.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "outputs/outputs.h"
#include "reading/reading.h"
#include "run/run.h"
#include "tree/tree.h"

namespace {

class writer {
 public:
  explicit writer(std::uint64_t seed) : random(seed) {}
  ~writer() { flush(); }

  void put(char c) {
    buffer += c;
    if (!holding && buffer.size() >= (1 << 20)) flush();
  }
  // While holding, nothing is written out, so that what was written since
  // a mark can be taken back.
  struct mark {
    std::size_t size;
    std::uint64_t positions, lists;
  };
  mark hold() {
    holding = true;
    return {buffer.size(), positions, lists};
  }
  void takeBack(const mark& m) {
    buffer.resize(m.size);
    positions = m.positions;
    lists = m.lists;
  }
  void release() {
    holding = false;
    if (buffer.size() >= (1 << 20)) flush();
  }
  void leaf() {
    ++positions;
    static std::uniform_int_distribution<int> any(-2147483647, 2147483647);
    static std::uniform_int_distribution<int> small(-999, 999);
    const int v = coin(4) ? small(random) : any(random);
    buffer += std::to_string(v);
  }
  bool coin(int oneIn) {
    return std::uniform_int_distribution<int>(1, oneIn)(random) == 1;
  }
  int between(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  }
  std::uint64_t written() const { return flushed + buffer.size(); }
  // A group that will hold at least one child.
  void group() {
    ++positions;
    ++lists;
    put('(');
  }

  std::uint64_t positions = 0;
  std::uint64_t lists = 0;

 private:
  void flush() {
    std::fwrite(buffer.data(), 1, buffer.size(), stdout);
    flushed += buffer.size();
    buffer.clear();
  }

  std::mt19937_64 random;
  bool holding = false;
  std::string buffer;
  std::uint64_t flushed = 0;
};

constexpr std::uint64_t leafBytes = 12;  // about a leaf and its comma

// How a subtree shares its bytes among its children: `even` shares them
// evenly among `fewest` to `most` children; otherwise unevenly, with a
// chance at every level of a leaf instead, for a ragged tree.
struct fanOut {
  int fewest;
  int most;
  bool even;
};

// Writes a subtree that ends at about byte `endAt` of the output. `depth`
// counts the groups already open.
void subtree(writer& out, std::uint64_t endAt, fanOut how, int depth) {
  const std::uint64_t from = out.written();
  if (endAt <= from + leafBytes || depth >= maxDepth - 1 ||
      (!how.even && depth > 1 && out.coin(8))) {
    out.leaf();
    return;
  }
  const int children = out.between(how.fewest, how.most);
  std::vector<std::uint64_t> weights;
  std::uint64_t total = 0;
  for (int i = 0; i < children; ++i) {
    weights.push_back(
        how.even ? 1 : static_cast<std::uint64_t>(out.between(1, 30)));
    total += weights.back();
  }
  out.group();
  std::uint64_t sum = 0;
  for (int i = 0; i < children; ++i) {
    if (i != 0) out.put(',');
    sum += weights[static_cast<std::size_t>(i)];
    subtree(out, from + (endAt - from) * sum / total, how, depth + 1);
  }
  out.put(')');
}

// Leaves up to about byte `endAt`, each with its comma.
void leaves(writer& out, std::uint64_t endAt) {
  while (out.written() < endAt) {
    out.leaf();
    out.put(',');
  }
}

// The spine below the root's group: `levels` groups, each holding a run of
// leaves with the next group in its middle. The runs vary from half to one
// and a half times their share of the bytes, so that the lists do not all
// fall at one place between two of the allocator's size classes.
void spine(writer& out, std::uint64_t size, int levels) {
  const std::uint64_t share = size / static_cast<std::uint64_t>(levels + 1);
  std::vector<std::uint64_t> runs;
  std::uint64_t drawn = 0;
  for (int i = 0; i < levels; ++i) {
    runs.push_back(500 + static_cast<std::uint64_t>(out.between(0, 1000)));
    drawn += runs.back();
  }
  // Scaled so that the runs add up to their shares.
  for (std::uint64_t& run : runs) run = run * share * runs.size() / drawn;
  for (std::uint64_t run : runs) {
    leaves(out, out.written() + run / 2);
    out.group();
  }
  leaves(out, out.written() + share);
  out.leaf();
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    out.put(')');
    out.put(',');
    leaves(out, out.written() + (*run - *run / 2));
    out.leaf();
  }
}

}  // namespace

// The batch input: `count` trees of `low` to `high` bytes, one a line. A
// tree that comes out longer than `high` is taken back and drawn again.
void lines(writer& out, std::uint64_t count, int low, int high) {
  for (std::uint64_t i = 0; i < count; ++i) {
    const writer::mark before = out.hold();
    const int bytes = out.between(low, high);
    for (;;) {
      const std::uint64_t start = out.written();
      // The line's bytes without its ")" and line end.
      const std::uint64_t end = start + static_cast<std::uint64_t>(bytes) - 2;
      const int kind = out.between(0, 2);
      out.group();
      bool first = true;
      while (out.written() + 1 < end) {
        if (!first) out.put(',');
        first = false;
        if (kind == 0) {
          out.leaf();
        } else {
          subtree(out, end,
                  kind == 1 ? fanOut{2, 8, true} : fanOut{1, 12, false}, 1);
        }
      }
      out.put(')');
      out.put('\n');
      if (out.written() - start <= static_cast<std::uint64_t>(high)) break;
      out.takeBack(before);
    }
    out.release();
  }
}

int main(int argc, char** argv) {
  if (argc >= 5 && std::string_view(argv[1]) == "lines") {
    writer out(argc > 5 ? std::strtoull(argv[5], nullptr, 10) : 1);
    lines(out, std::strtoull(argv[2], nullptr, 10), std::atoi(argv[3]),
          std::atoi(argv[4]));
    std::fprintf(stderr, "positions %llu lists %llu\n",
                 static_cast<unsigned long long>(out.positions),
                 static_cast<unsigned long long>(out.lists));
    return 0;
  }
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: tarvok_gen flat|balanced|fanout2|fanout8|random|"
                 "widedeep|chains BYTES [SEED]\n"
                 "       tarvok_gen lines COUNT LOW HIGH [SEED]\n");
    return 2;
  }
  const std::string_view shape = argv[1];
  const std::uint64_t size = std::strtoull(argv[2], nullptr, 10);
  writer out(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1);

  out.group();  // the root's
  bool first = true;
  while (out.written() + 1 < size) {
    if (!first) out.put(',');
    first = false;
    if (shape == "flat") {
      out.leaf();
    } else if (shape == "balanced" || shape == "fanout2" ||
               shape == "fanout8") {
      // One balanced tree of the whole size.
      const fanOut how = shape == "fanout2"   ? fanOut{2, 2, true}
                         : shape == "fanout8" ? fanOut{8, 8, true}
                                              : fanOut{2, 8, true};
      subtree(out, size - 1, how, 1);
    } else if (shape == "random") {
      subtree(out, std::min<std::uint64_t>(size - 1, out.written() + (1 << 22)),
              fanOut{1, 12, false}, 1);
    } else if (shape == "widedeep") {
      spine(out, size - 2, 1000);
      break;
    } else if (shape == "chains" || shape == "deep") {
      // The root's group and maxDepth - 1 more: exactly the limit.
      for (int i = 1; i < maxDepth; ++i) out.group();
      out.leaf();
      for (int i = 1; i < maxDepth; ++i) out.put(')');
    } else {
      std::fprintf(stderr, "tarvok_gen: unknown shape '%s'\n", argv[1]);
      return 2;
    }
  }
  out.put(')');
  out.put('\n');
  std::fprintf(stderr, "positions %llu lists %llu\n",
               static_cast<unsigned long long>(out.positions),
               static_cast<unsigned long long>(out.lists));
  return 0;
}
