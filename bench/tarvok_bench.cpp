// Function-level benchmarks with a complexity fit: reading and evaluating
// trees that grow in breadth, in lists and in depth. Every one should fit
// O(N) with a small RMS; a by-value copy crept back into a hot path shows
// as a large one.
#include <benchmark/benchmark.h>

#include <climits>
#include <string>
#include <string_view>

#include "tree/tree.h"
#include "outputs/outputs.h"
#include "reading/reading.h"
#include "run/run.h"

namespace {

std::string flatText(int leaves) {
  std::string text = "(";
  for (int i = 0; i < leaves; ++i) {
    text += std::to_string(i * 7919 - 1000000) + ",";
  }
  return text + ")";
}

// A balanced tree of fan-out 2 over `leaves` leaves: as many inner
// positions as leaves, the shape with the most lists to a byte.
void appendBinary(std::string& text, int leaves, int& next) {
  if (leaves == 1) {
    text += std::to_string(next++ * 7919 % 2000001 - 1000000);
    return;
  }
  text += '(';
  appendBinary(text, leaves / 2, next);
  text += ',';
  appendBinary(text, leaves - leaves / 2, next);
  text += ')';
}

std::string binaryText(int leaves) {
  std::string text;
  int next = 0;
  text += '(';
  appendBinary(text, leaves, next);
  return text + ")";
}

std::string deepText(int depth) {
  return std::string(static_cast<std::size_t>(depth), '(') + "5" +
         std::string(static_cast<std::size_t>(depth), ')');
}

node readWhole(std::string_view text) {
  node root;
  root.setValue(INT_MIN);
  return makeTree(text.substr(1), root, 1).first;
}

// Reading a text of `makeText(N)`.
void readTree(benchmark::State& state, std::string (*makeText)(int)) {
  const std::string text = makeText(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(readWhole(text));
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(text.size()));
}

// What the driver does with the tree once read: link the root's children,
// evaluate.
void evaluateTree(benchmark::State& state, std::string (*makeText)(int)) {
  node root = readWhole(makeText(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    linkChildren(&root);
    minmax(&root);
    benchmark::DoNotOptimize(root.getValue());
  }
  state.SetComplexityN(state.range(0));
}

BENCHMARK_CAPTURE(readTree, flat, flatText)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 18)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(readTree, binary, binaryText)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 18)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(readTree, deep, deepText)
    ->RangeMultiplier(2)
    ->Range(256, maxDepth)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(evaluateTree, flat, flatText)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 18)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(evaluateTree, binary, binaryText)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 18)
    ->Complexity(benchmark::oN);
BENCHMARK_CAPTURE(evaluateTree, deep, deepText)
    ->RangeMultiplier(2)
    ->Range(256, maxDepth)
    ->Complexity(benchmark::oN);

}  // namespace
