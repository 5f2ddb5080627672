// Function-level benchmarks with a complexity fit: reading, evaluating and
// copying trees that grow in breadth and in depth. Every one should fit
// O(N) with a small RMS; a by-value copy crept back into a hot path shows
// as a large one.
#include <benchmark/benchmark.h>

#include <climits>
#include <string>
#include <string_view>

#include "node.h"
#include "tarvok.h"

namespace {

std::string flatText(int leaves) {
  std::string text = "(";
  for (int i = 0; i < leaves; ++i) {
    text += std::to_string(i * 7919 - 1000000) + ",";
  }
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

void readFlat(benchmark::State& state) {
  const std::string text = flatText(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(readWhole(text));
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(readFlat)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 18)
    ->Complexity(benchmark::oN);

void readDeep(benchmark::State& state) {
  const std::string text = deepText(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(readWhole(text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(readDeep)
    ->RangeMultiplier(2)
    ->Range(256, maxDepth)
    ->Complexity(benchmark::oN);

void evaluateDeep(benchmark::State& state) {
  node root = readWhole(deepText(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    linkParents(&root);
    minmax(&root);
    benchmark::DoNotOptimize(root.getValue());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(evaluateDeep)
    ->RangeMultiplier(2)
    ->Range(256, maxDepth)
    ->Complexity(benchmark::oN);

void evaluateFlat(benchmark::State& state) {
  node root = readWhole(flatText(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    minmax(&root);
    benchmark::DoNotOptimize(root.getValue());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(evaluateFlat)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 18)
    ->Complexity(benchmark::oN);

}  // namespace
