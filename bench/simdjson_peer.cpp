// The benchmark's yardstick: minimax computed straight off simdjson's
// On-Demand parser, with no tree built, on the bracketed copy of a tree
// text (`[` and `]` for `(` and `)`, which makes the generated texts JSON
// of the same size). The root array maximizes, the arrays inside it
// minimize, and so on down, each starting from the value tarvok starts an
// inner position from; prints the root's value as tarvok does.
//
//   tarvok_simdjson_peer FILE
//
// Only bench/run.sh uses it; the program itself does not link simdjson.
#include <pthread.h>

#include <cstdint>
#include <cstdio>
#include <limits>

#include "simdjson.h"

namespace {

using simdjson::ondemand::json_type;
using simdjson::ondemand::value;

std::int64_t evaluate(value v, int level) {
  if (v.type() != json_type::array) return v.get_int64();
  const bool maximizing = level % 2 == 0;
  std::int64_t best = maximizing ? std::numeric_limits<int>::min()
                                 : std::numeric_limits<int>::max();
  for (auto child : v.get_array()) {
    const std::int64_t got = evaluate(child.value(), level + 1);
    if (maximizing ? best < got : best > got) best = got;
  }
  return best;
}

struct job {
  const char* path;
  int status = 1;
};

void* work(void* argument) {
  job& j = *static_cast<job*>(argument);
  try {
    const simdjson::padded_string json = simdjson::padded_string::load(j.path);
    // As deep as a tree may nest.
    simdjson::ondemand::parser parser;
    if (const auto error = parser.allocate(json.size() + 64, 10001)) {
      throw simdjson::simdjson_error(error);
    }
    simdjson::ondemand::document doc = parser.iterate(json);
    const bool maximizing = true;
    std::int64_t best = std::numeric_limits<int>::min();
    for (auto child : doc.get_array()) {
      const std::int64_t got = evaluate(child.value(), 1);
      if (maximizing ? best < got : best > got) best = got;
    }
    std::printf("%lld\n", static_cast<long long>(best));
    j.status = 0;
  } catch (const simdjson::simdjson_error& e) {
    std::fprintf(stderr, "tarvok_simdjson_peer: %s: %s\n", j.path, e.what());
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tarvok_simdjson_peer FILE\n");
    return 2;
  }
  // The recursion goes as deep as the arrays nest: a stack to match.
  job j{argv[1]};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, std::size_t{256} << 20);
  pthread_t thread;
  if (pthread_create(&thread, &attributes, work, &j) != 0) return 1;
  pthread_join(thread, nullptr);
  return j.status;
}
