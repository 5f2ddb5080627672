// A batch's records held up to their bound and the rest made again: which
// records recordWriter defers, what it hands a sink, and the pipeline
// writing every record in order, deferred ones among them, whatever the
// threads. The pipeline's suite starts with "batch", so that the
// ThreadSanitizer preset runs it.
#include "run/batch_records.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "run/block_pipeline.h"
#include "run/command_line.h"
#include "support/tree_helpers.h"
#include "threads/threads.h"

// Memory refused on purpose: while armed, the allocation that many
// allocations on is refused, once. Disarmed, -1, every one is malloc's.
std::atomic<long> allocationsBeforeRefusal{-1};

void* operator new(std::size_t size) {
  if (allocationsBeforeRefusal.load() >= 0 &&
      allocationsBeforeRefusal.fetch_sub(1) == 0) {
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
// Inlined where a new expression's memory is freed, free() looks to the
// compiler like a mismatch; here it is the match of the malloc above.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

// The settings of `tarvok ARGS --lines -`, as runBatch makes them.
struct batchSettings {
  explicit batchSettings(std::vector<std::string> args,
                         std::size_t held = heldRecordBytes) {
    args.insert(args.begin(), "tarvok");
    args.push_back("--lines");
    args.push_back("-");
    line = parseCommandLine(args);
    settings.line = &line;
    settings.rules.strict = readsStrictly(line);
    settings.rules.leadingEmptyLines = true;
    settings.rules.root = line.root;
    settings.heldRecord = held;
  }
  commandLine line;
  recordSettings settings;
};

const inputName name{"in.txt", "in.txt"};

// The records of `texts`, as line 1, 2, ...
records recordsOf(const recordSettings& settings,
                  const std::vector<std::string>& texts) {
  records into;
  recordWriter writer(settings, name, into);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    writer.tree({texts[i], i + 1});
  }
  return into;
}

// Each tree's record, "D" for one deferred, "!" after one that failed.
std::vector<std::string> shown(const records& r) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (const recordEnd& end : r.ends) {
    std::string one = end.deferred ? "D" : r.out.substr(from, end.out - from);
    if (end.failed) one += "!";
    out.push_back(one);
    from = end.out;
  }
  return out;
}

TEST(recordWriter, DefersARecordPastItsBoundAndGoesOn) {
  // The record of "(1,2)" with --json, keys included, is this long.
  const std::string record =
      "{\"file\": \"in.txt\", \"line_number\": 1, \"value\": 2, "
      "\"best_moves\": [2], \"move_values\": [1, 2], \"line\": [{\"move\": "
      "2, \"value\": 2}], \"positions\": 3, \"leaves\": 2, \"height\": 1, "
      "\"alpha_beta\": {\"value\": 2, \"visited\": 3, \"leaves_visited\": 2, "
      "\"pruned\": [], \"pruned_leaves\": []}}\n";
  const std::string padded = "(1,2)" + std::string(record.size() - 5, ' ');
  struct Case {
    int line;
    std::size_t held;
    std::string text;
    bool deferred;
  };
  const Case cases[] = {
      {__LINE__, heldRecordBytes, "(1,2)", false},
      {__LINE__, record.size(), "(1,2)", false},  // just fits
      {__LINE__, record.size() - 1, "(1,2)", true},
      {__LINE__, 1, "(1,2)", true},
      // The text's size bounds it too, when larger.
      {__LINE__, 1, padded, false},
      {__LINE__, 1, padded.substr(0, padded.size() - 1), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    const batchSettings s({"--json"}, c.held);
    const records r = recordsOf(s.settings, {c.text});
    EXPECT_EQ((std::vector<std::string>{c.deferred ? "D" : record}),
              shown(r));
    EXPECT_EQ("", r.err);
  }
}

TEST(recordWriter, KeepsTheRecordsAroundADeferredOne) {
  const std::string deep = nested(200, "7");
  const batchSettings s({"--trace"}, 200);
  const records r = recordsOf(s.settings, {"(4)", deep, "(3 5)", deep, "(6)"});
  EXPECT_EQ((std::vector<std::string>{
                "==> in.txt:1 <==\n"
                "enter root: max [-inf, +inf]\n"
                "  enter 1: leaf [-inf, +inf]\n"
                "  leave 1: 4 [-inf, +inf]\n"
                "leave root: 4 [4, +inf]\n",
                "D",
                "==> in.txt:3 <==\nin.txt:3: error\n!",
                "D",
                "==> in.txt:5 <==\n"
                "enter root: max [-inf, +inf]\n"
                "  enter 1: leaf [-inf, +inf]\n"
                "  leave 1: 6 [-inf, +inf]\n"
                "leave root: 6 [6, +inf]\n"}),
            shown(r));
  // The one message is the failed tree's.
  EXPECT_EQ(0u, r.err.find("in.txt:3:4: error: "));
  EXPECT_EQ(r.err.size(), r.ends.back().err);
}

// Takes what it is handed; refuses once it holds `room` bytes, or throws
// std::bad_alloc, as memory refused part-way.
class testSink : public recordSink {
 public:
  explicit testSink(std::size_t room = std::string::npos,
                    bool throws = false)
      : room_(room), throws_(throws) {}
  bool take(std::string_view bytes) override {
    ++takes;
    if (taken.size() >= room_) {
      if (throws_) throw std::bad_alloc();
      return false;
    }
    taken += bytes;
    return true;
  }
  std::string taken;
  int takes = 0;

 private:
  const std::size_t room_;
  const bool throws_;
};

TEST(recordWriter, HandsASinkTheWholeRecordAsItIsMade) {
  const std::string deep = nested(300, "7");
  const batchSettings held({"--trace", "--json"});
  const records whole = recordsOf(held.settings, {deep});
  ASSERT_FALSE(whole.ends[0].deferred);
  ASSERT_GT(whole.out.size(), 4u * 65536);
  // No bound with a sink, however small the setting.
  const batchSettings s({"--trace", "--json"}, 1);
  records into;
  testSink sink;
  recordWriter(s.settings, name, into, &sink).tree({deep, 1});
  EXPECT_FALSE(into.ends[0].deferred);
  EXPECT_FALSE(into.ends[0].failed);
  EXPECT_GE(sink.takes, 5);  // in blocks, not whole
  EXPECT_TRUE(whole.out == sink.taken + into.out);
  EXPECT_EQ("", into.err);
}

TEST(recordWriter, EndsARecordWhereItsSinkFails) {
  const std::string deep = nested(300, "7");
  const batchSettings s({"--trace", "--json"}, 1);
  {
    // Refused: the record ends there, with no message.
    records into;
    testSink sink(200000);
    recordWriter writer(s.settings, name, into, &sink);
    writer.tree({deep, 1});
    EXPECT_LT(sink.taken.size(), 200000u + 65536 + 100);
    EXPECT_EQ("", into.out);
    EXPECT_EQ("", into.err);
    EXPECT_FALSE(into.ends[0].failed);
    EXPECT_FALSE(into.ends[0].deferred);
  }
  {
    // Memory refused part-way: the tree fails, its message and failure
    // record held, and nothing more of it handed on.
    records into;
    testSink sink(200000, true);
    recordWriter(s.settings, name, into, &sink).tree({deep, 4});
    const std::size_t taken = sink.taken.size();
    EXPECT_GE(taken, 200000u);
    EXPECT_LT(taken, 200000u + 65536 + 100);
    EXPECT_EQ("in.txt:4: error: out of memory\n", into.err);
    EXPECT_EQ(
        "{\"file\": \"in.txt\", \"line_number\": 4, \"error\": {\"message\": "
        "\"out of memory\", \"line\": 4}}\n",
        into.out);
    EXPECT_TRUE(into.ends[0].failed);
  }
}

// A block of `texts`, lines `first`, first + 1, ...
std::shared_ptr<block> blockOf(const std::vector<std::string>& texts,
                               std::size_t first) {
  auto b = std::make_shared<block>();
  b->name = &name;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    b->trees.push_back({texts[i], first + i});
    b->textBytes += texts[i].size();
  }
  return b;
}

// What the pipeline writes of `blocks` of trees, `out` and `err` in one
// stream, so that the order of messages and records shows; and the status.
std::pair<std::string, bool> written(
    const recordSettings& settings, unsigned workers,
    const std::vector<std::vector<std::string>>& blocks) {
  std::optional<workerPool> pool;
  if (workers != 0) pool.emplace(workers);
  std::ostringstream both;
  blockPipeline pipeline(settings, pool ? &*pool : nullptr, both, both);
  std::size_t line = 1;
  for (const std::vector<std::string>& texts : blocks) {
    pipeline.add(blockOf(texts, line));
    line += texts.size();
  }
  pipeline.drain();
  return {both.str(), pipeline.anyFailed()};
}

TEST(batchPipeline, WritesDeferredRecordsInTheirPlaceWhateverTheThreads) {
  const std::string deep = nested(150, "7");
  const std::string deeper = nested(400, "-2");
  // Deferred records first, last, side by side, next to failures, alone in
  // a block; in one block and across blocks.
  const std::vector<std::vector<std::string>> blocks = {
      {deep, "(1,2)", "(3 5)", deeper, deep, "(2147483648)"},
      {deeper},
      {"(4)", "(1,(2"},
      {deep, deep},
      {"(1 2)", deep, "(5,6)"}};
  const std::vector<std::vector<std::string>> forms = {
      {"--trace"}, {"--trace", "--json"}, {"--json"},
      {"--tree"},  {"--dot"},             {"--explain"}};
  for (const std::vector<std::string>& form : forms) {
    SCOPED_TRACE(form.back());
    const batchSettings held(form);
    const std::pair<std::string, bool> expected =
        written(held.settings, 0, blocks);
    EXPECT_TRUE(expected.second);
    for (const std::size_t bound : {std::size_t{1}, std::size_t{1000}}) {
      const batchSettings small(form, bound);
      // The small bound defers the deep trees' records.
      if (bound == 1) {
        ASSERT_TRUE(recordsOf(small.settings, {deep}).ends[0].deferred);
      }
      for (const unsigned workers : {0u, 1u, 3u}) {
        SCOPED_TRACE(testing::Message() << "bound " << bound << ", "
                                        << workers << " workers");
        const std::pair<std::string, bool> got =
            written(small.settings, workers, blocks);
        EXPECT_TRUE(expected.first == got.first)
            << got.first.substr(0, 2000);
        EXPECT_EQ(expected.second, got.second);
      }
    }
  }
}

TEST(batchPipeline, GivesBackWhatIsInFlightWhenMemoryIsRefused) {
  // What readLines and runBatch allocate for the batch goes through
  // evenShortOfMemory: refused once, the blocks in flight are written
  // first (their memory given back) and it is made once more; the run then
  // goes on one thread, and writes what a run without a pool writes.
  const batchSettings plain({});
  const std::vector<std::vector<std::string>> before = {
      {"(1,2)", "(3 5)"}, {nested(200, "7")}, {"(4,(5,6))"}};
  const std::vector<std::vector<std::string>> after = {{"(8,9)"}, {"(1,(2"}};
  std::vector<std::vector<std::string>> all = before;
  all.insert(all.end(), after.begin(), after.end());
  const std::string beforeText = written(plain.settings, 0, before).first;
  const std::pair<std::string, bool> allWritten =
      written(plain.settings, 0, all);
  struct Case {
    int line;
    unsigned workers;
    int refusals;     // how many calls of `make` are refused
    int calls;        // how many calls of `make` there are
    bool gives;       // whether it returns, rather than throw
    bool writesFirst;  // the blocks in flight are written before a retry
    bool addsFirst = true;  // the blocks of `before` are added first
  };
  const Case cases[] = {
      {__LINE__, 3, 0, 1, true, false},
      {__LINE__, 3, 1, 2, true, true},
      // Refused again once the blocks are given back: nothing more to give.
      {__LINE__, 3, 2, 2, false, true},
      // Nothing in flight yet, but the pool's work to give back.
      {__LINE__, 3, 1, 2, true, false, false},
      // Without a pool nothing is in flight: std::bad_alloc leaves at once.
      {__LINE__, 0, 1, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    std::optional<workerPool> pool;
    if (c.workers != 0) pool.emplace(c.workers);
    std::ostringstream both;
    blockPipeline pipeline(plain.settings, pool ? &*pool : nullptr, both,
                           both);
    std::size_t line = 1;
    for (const std::vector<std::string>& texts : before) {
      if (!c.addsFirst) break;
      pipeline.add(blockOf(texts, line));
      line += texts.size();
    }
    int calls = 0;
    std::string seen;  // what is written when `make` is last called
    auto make = [&] {
      seen = both.str();
      if (++calls <= c.refusals) throw std::bad_alloc();
      return 42;
    };
    bool gave = false;
    try {
      gave = pipeline.evenShortOfMemory(make) == 42;
    } catch (const std::bad_alloc&) {
    }
    EXPECT_EQ(c.gives, gave);
    EXPECT_EQ(c.calls, calls);
    // Without a pool each block is written as it is added.
    if (c.writesFirst || c.workers == 0) {
      EXPECT_EQ(beforeText, seen);
    }
    if (!gave) continue;
    // The run goes on, to the same output as without a pool.
    for (const std::vector<std::string>& texts : c.addsFirst ? after : all) {
      pipeline.add(blockOf(texts, line));
      line += texts.size();
    }
    pipeline.drain();
    EXPECT_EQ(allWritten.first, both.str());
    EXPECT_EQ(allWritten.second, pipeline.anyFailed());
  }
}

// Holds what is written, in room made beforehand, so that writing takes no
// memory; once a write of at least `armAt` bytes comes, refuses the next
// allocation anywhere.
class roomyOutput : public std::streambuf {
 public:
  explicit roomyOutput(std::size_t armAt) : armAt_(armAt) {
    bytes.reserve(std::size_t{64} << 20);
  }
  std::string bytes;

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      bytes += traits_type::to_char_type(c);
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    bytes.append(s, static_cast<std::size_t>(n));
    if (static_cast<std::size_t>(n) >= armAt_) {
      allocationsBeforeRefusal.store(0);
      armAt_ = std::string::npos;
    }
    return n;
  }

 private:
  std::size_t armAt_;
};

TEST(batchPipeline, EndsADeferredRecordCleanlyWhenMemoryRunsOutPartWay) {
  const std::string deep = nested(3000, "7");
  const batchSettings held({"--trace", "--json"}, std::string::npos);
  const records whole = recordsOf(held.settings, {"(1,2)", deep, "(6)"});
  ASSERT_FALSE(whole.ends[1].deferred);
  const std::string first = whole.out.substr(0, whole.ends[0].out);
  const std::string second =
      whole.out.substr(whole.ends[0].out, whole.ends[1].out - whole.ends[0].out);
  const std::string third = whole.out.substr(whole.ends[1].out);
  // Every held record is short, the deferred one's blocks nearly 64 KiB.
  const batchSettings s({"--trace", "--json"}, 1000);
  ASSERT_TRUE(recordsOf(s.settings, {deep}).ends[0].deferred);
  // Out and err in one, to show the order.
  roomyOutput both(60000);
  std::ostream out(&both);
  bool failed;
  {
    blockPipeline pipeline(s.settings, nullptr, out, out);
    pipeline.add(blockOf({"(1,2)", deep, "(6)"}, 1));
    pipeline.drain();
    failed = pipeline.anyFailed();
  }
  allocationsBeforeRefusal.store(-1);
  EXPECT_TRUE(failed);
  const std::string& got = both.bytes;
  ASSERT_EQ(first, got.substr(0, first.size()));
  // Part of the deferred record, whole lines (the search stops between two
  // events), then the message and the failure's record, then the next
  // record.
  const std::string after =
      "in.txt:2: error: out of memory\n"
      "{\"file\": \"in.txt\", \"line_number\": 2, \"error\": {\"message\": "
      "\"out of memory\", \"line\": 2}}\n" +
      third;
  ASSERT_GT(got.size(), first.size() + after.size());
  const std::size_t part = got.size() - first.size() - after.size();
  EXPECT_GE(part, 60000u);
  EXPECT_LT(part, second.size());
  EXPECT_TRUE(got.compare(first.size(), part, second, 0, part) == 0);
  EXPECT_EQ('\n', second[part - 1]);
  EXPECT_EQ(after, got.substr(first.size() + part));
}

}  // namespace
