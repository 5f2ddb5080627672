// The Python module `tarvok`: read, read_file and read_lines, the Tree they
// give, and TreeError. Everything the program writes of an evaluated tree
// is a method of Tree, from the outputs layer's writers; the figures come
// from the search layer, as Python values rather than text.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "binding.h"

#include <pybind11/eval.h>
#include "outputs/outputs.h"

namespace py = pybind11;

namespace {

// Null until the module's start creates the type. treeErrorOf calls it to make an error and the
// exception translator raises with it. The reference got at creation is kept here, apart from the
// one the module's attribute takes, so the pointer stays good even if a script deletes that
// attribute.
PyObject* treeErrorType = nullptr;

// ---------------------------------------------------------------------------
// The keywords of a reading.

// One keyword that read, read_file and read_lines take, standing for the
// long option of the same name: how the signature shows its default, and
// how it sets treeOptions. An option of the program that changes how a
// tree is read or searched is one more row: its field of readingRules or
// outputRequest set from the value, as the program's command line sets
// it, and every reading, figure and output of the tree follows (a rule of
// the search also goes into rulesOf, binding.h, as the program's
// writeResult passes it to the search).
struct keyword {
  // Compared with the caller's keyword in optionsOf and printed by signature, so it is spelled as
  // Python code writes it.
  const char* name;
  // Text for help() alone. optionsOf does not apply it: a keyword left out keeps whatever
  // treeOptions starts with, so a changed default has to be changed in both places.
  const char* shownDefault;
  // Called just when the keyword was given. It reports a bad value by throwing type_error or
  // value_error, which pybind11 turns into the Python exceptions.
  void (*set)(treeOptions& options, py::handle value);
};

// Takes True and False themselves, not truthiness: 1, 0 and None raise TypeError. Comparing with
// Py_True is enough, since Python has a single object for each of the two.
bool truthOf(py::handle value, const char* name) {
  if (!PyBool_Check(value.ptr())) {
    throw py::type_error(std::string(name) + " must be True or False");
  }
  return value.ptr() == Py_True;
}

// The choice `value` names among `choices`, each a word and what it
// stands for, as the long option `name` takes them. Raises ValueError
// for anything else: "cut must be 'equal' or 'strict', not 'x'".
template <class Choice>
Choice choiceOf(py::handle value, const char* name,
                std::initializer_list<std::pair<const char*, Choice>> choices) {
  // A value that is not a str skips the comparison and falls to the message below, so 3 raises the
  // same ValueError as an unknown word does.
  if (py::isinstance<py::str>(value)) {
    const std::string word = value.cast<std::string>();
    for (const auto& [shown, choice] : choices) {
      if (word == shown) return choice;
    }
  }
  std::string words;
  std::size_t i = 0;
  for (const auto& choice : choices) {
    // Sets " or " before the last word and a comma before the others. With three choices, i = 1
    // gives ", " and i = 2 gives " or ", since 2 + 1 is the count: 'a', 'b' or 'c'.
    if (i != 0) words += i + 1 == choices.size() ? " or " : ", ";
    words += std::string("'") + choice.first + "'";
    ++i;
  }
  // The quotes round a wrong word come from repr, so a str is shown as 'x' and a number as 3.
  throw py::value_error(std::string(name) + " must be " + words + ", not " +
                        py::repr(value).cast<std::string>());
}

// A whole number in `Number`'s range, as the keyword `name` takes it.
template <class Number>
Number wholeNumberOf(py::handle value, const char* name) {
  // Python's bool is a subclass of int, so PyLong_Check alone would let True through as 1.
  if (PyBool_Check(value.ptr()) || !PyLong_Check(value.ptr())) {
    throw py::type_error(std::string(name) + " must be an int");
  }
  const py::int_ n = py::reinterpret_borrow<py::int_>(value);
  // The bounds are made Python ints and compared as such, so a value of any size can be judged
  // before it is cast: 2**70 gets the message with the range, and a seed of -1 is refused because
  // the low bound of an unsigned type is 0.
  const py::int_ low(std::numeric_limits<Number>::min());
  const py::int_ high(std::numeric_limits<Number>::max());
  if (n < low || n > high) {
    throw py::value_error(
        std::string(name) + " must be from " +
        std::to_string(std::numeric_limits<Number>::min()) + " to " +
        std::to_string(std::numeric_limits<Number>::max()));
  }
  return n.cast<Number>();
}

// The order of the rows is the order help() shows. The setters run in the order the caller wrote
// the keywords, so a row must not depend on what another has set; rules between two keywords
// belong in checkSearchKeywords, which runs after them.
const keyword readingKeywords[] = {
    {"strict", "True",
     [](treeOptions& o, py::handle v) {
       o.reading.strict = truthOf(v, "strict");
     }},
    {"root", "'max'",
     [](treeOptions& o, py::handle v) {
       // Stored twice, in the rules for reading and in the request that the outputs start from, so
       // that both agree on who moves at the root.
       o.reading.root = o.request.root = choiceOf<player>(
           v, "root", {{"max", player::max}, {"min", player::min}});
     }},
    {"jobs", "None",
     [](treeOptions& o, py::handle v) {
       if (v.is_none()) {
         // 0 can stand for None because the test below refuses an int under 1: jobsOf never sees a
         // 0 that a caller asked for.
         o.jobs = 0;
         return;
       }
       if (PyBool_Check(v.ptr()) || !PyLong_Check(v.ptr())) {
         throw py::type_error("jobs must be an int or None");
       }
       const long long n = v.cast<long long>();
       if (n < 1) throw py::value_error("jobs must be at least 1");
       // Larger counts are lowered without an error: 5000 becomes 1024. Comparing as long long
       // comes before the cast, which would otherwise drop high bits.
       o.jobs = n > 1024 ? 1024u : static_cast<unsigned>(n);
     }},
    {"cut", "'equal'",
     [](treeOptions& o, py::handle v) {
       o.request.cut = choiceOf<cutRule>(
           v, "cut", {{"equal", cutRule::equal}, {"strict", cutRule::strict}});
     }},
    {"algorithm", "'alphabeta'",
     [](treeOptions& o, py::handle v) {
       o.request.algorithm = choiceOf<searchAlgorithm>(
           v, "algorithm",
           {{"minimax", searchAlgorithm::minimax},
            {"alphabeta", searchAlgorithm::alphabeta},
            {"pvs", searchAlgorithm::pvs},
            {"mtdf", searchAlgorithm::mtdf},
            {"sss", searchAlgorithm::sss}});
       // Set even when the word given is the default, so algorithm='alphabeta' written out adds
       // the "search" key to analysis() while leaving the keyword out does not. The order keyword
       // does the same.
       o.request.figures = true;
     }},
    {"order", "'as-written'",
     [](treeOptions& o, py::handle v) {
       o.request.order = choiceOf<moveOrder>(
           v, "order",
           {{"as-written", moveOrder::asWritten},
            {"best", moveOrder::best},
            {"worst", moveOrder::worst},
            {"shuffle", moveOrder::shuffle}});
       o.request.figures = true;
     }},
    {"guess", "0",
     [](treeOptions& o, py::handle v) {
       o.request.guess = wholeNumberOf<int>(v, "guess");
       // Recorded apart from the value, since guess=0 cannot be told from the default by its value
       // and still has to be refused without 'mtdf'. seedGiven does the same for seed=1.
       o.guessGiven = true;
     }},
    {"seed", "1",
     [](treeOptions& o, py::handle v) {
       o.request.seed = wholeNumberOf<std::uint64_t>(v, "seed");
       o.seedGiven = true;
     }},
};

// What the keywords of a search leave wrong together, as the program's
// usage errors say it.
void checkSearchKeywords(const treeOptions& options) {
  // Runs once the whole set of keywords has been applied, so guess=5, algorithm='mtdf' passes in
  // either order.
  if (options.guessGiven &&
      options.request.algorithm != searchAlgorithm::mtdf) {
    throw py::value_error("guess goes with algorithm='mtdf'");
  }
  if (options.seedGiven && options.request.order != moveOrder::shuffle) {
    throw py::value_error("seed goes with order='shuffle'");
  }
}

// The options `kwargs` give `function`, which also takes the keywords in
// `own` (their values go to `ownValues`, in order, where given).
treeOptions optionsOf(const char* function, const py::kwargs& kwargs,
                      std::initializer_list<const char*> own,
                      std::vector<py::object>& ownValues) {
  treeOptions options;
  // A null object marks a keyword that was not given, which differs from one given as None.
  // Callers test the slot before using it.
  ownValues.assign(own.size(), py::object());
  for (const auto& [key, value] : kwargs) {
    const std::string k = py::str(key);
    bool known = false;
    for (const keyword& row : readingKeywords) {
      if (k == row.name) {
        row.set(options, value);
        known = true;
      }
    }
    // Counts along with the names, so the value lands in the slot of its name's position in `own`:
    // for {"name"}, slot 0.
    std::size_t i = 0;
    for (const char* name : own) {
      if (k == name) {
        ownValues[i] = py::reinterpret_borrow<py::object>(value);
        known = true;
      }
      ++i;
    }
    // The functions accept **kwargs, so Python itself does not reject a misspelled keyword; this
    // gives the TypeError a plain function would give.
    if (!known) {
      throw py::type_error(std::string(function) +
                           "() got an unexpected keyword argument '" + k +
                           "'");
    }
  }
  checkSearchKeywords(options);
  return options;
}

// "NAME(FIRST, *, strict=True, ..., OWN)": the signature help() shows.
std::string signature(const char* name, const char* first,
                      const std::string& own, const char* returns) {
  // For read_file this begins "read_file(path, *, strict=True, root='max', jobs=None" and goes on
  // through the table. The star shows that what follows goes by keyword alone.
  std::string s = std::string(name) + "(" + first + ", *";
  for (const keyword& row : readingKeywords) {
    s += ", ";
    s += row.name;
    s += '=';
    s += row.shownDefault;
  }
  // read_file has no keyword of its own and passes an empty string, which must not leave a comma
  // before the bracket.
  if (!own.empty()) s += ", " + own;
  return s + ") -> " + returns + "\n\n";
}

}  // namespace

// ---------------------------------------------------------------------------
// Errors.

py::object treeErrorOf(const treeFailure& failure) {
  // Builds the exception object without raising it, because the two users differ: read_lines
  // yields it as the result of its line, while the translator in the module's start raises it.
  // Bytes of the message that are not UTF-8 become replacement characters, so a strange excerpt
  // does not make the decoding fail.
  py::object error = py::reinterpret_borrow<py::object>(treeErrorType)(
      py::str(PyUnicode_DecodeUTF8(failure.message.data(),
                                   static_cast<Py_ssize_t>(failure.message.size()),
                                   "replace")));
  // A line or column that is not known becomes None, not 0, which could pass for a position.
  auto optional = [](const std::optional<std::size_t>& n) -> py::object {
    return n ? py::object(py::int_(*n)) : py::object(py::none());
  };
  // Unlike the message, the name keeps bytes that are not UTF-8, as lone surrogates, so encoding
  // it again with surrogateescape gives the same bytes back.
  error.attr("name") = py::reinterpret_steal<py::str>(PyUnicode_DecodeUTF8(
      failure.name.data(), static_cast<Py_ssize_t>(failure.name.size()),
      "surrogateescape"));
  error.attr("line") = optional(failure.line);
  error.attr("column") = optional(failure.column);
  py::list notes;
  for (const std::string& note : failure.notes) {
    notes.append(py::reinterpret_steal<py::str>(PyUnicode_DecodeUTF8(
        note.data(), static_cast<Py_ssize_t>(note.size()), "replace")));
  }
  error.attr("notes") = notes;
  return error;
}

// ---------------------------------------------------------------------------
// Texts and names.

std::string_view bytesOf(py::handle text, py::object& keep) {
  // The view returned points into memory that a Python object owns, and `keep` holds that object.
  // The caller has to keep `keep` alive as long as it uses the view, above all while the GIL is
  // released and other threads may drop their references.
  if (PyUnicode_Check(text.ptr())) {
    Py_ssize_t size = 0;
    if (const char* data = PyUnicode_AsUTF8AndSize(text.ptr(), &size)) {
      keep = py::reinterpret_borrow<py::object>(text);
      return {data, static_cast<std::size_t>(size)};
    }
    PyErr_Clear();
    keep = py::reinterpret_steal<py::object>(
        PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogateescape"));
    if (!keep) throw py::error_already_set();
    return {PyBytes_AS_STRING(keep.ptr()),
            static_cast<std::size_t>(PyBytes_GET_SIZE(keep.ptr()))};
  }
  if (PyBytes_Check(text.ptr())) {
    // A bytes object cannot change, so its own memory is used without a copy.
    keep = py::reinterpret_borrow<py::object>(text);
    return {PyBytes_AS_STRING(text.ptr()),
            static_cast<std::size_t>(PyBytes_GET_SIZE(text.ptr()))};
  }
  if (PyObject_CheckBuffer(text.ptr())) {
    // A copy: a mutable buffer could change while the GIL is released.
    keep = py::reinterpret_steal<py::object>(PyBytes_FromObject(text.ptr()));
    if (!keep) throw py::error_already_set();
    // Goes one level deep, since `keep` is now bytes and takes the branch above. Passing it as
    // both arguments works because `text` is a handle of its own, and the new reference is taken
    // before the old one in `keep` is dropped.
    return bytesOf(keep, keep);
  }
  throw py::type_error("a tree text must be str or bytes, not " +
                       std::string(Py_TYPE(text.ptr())->tp_name));
}

namespace {

// Copies into a string because `keep`, and with it perhaps the memory of the view, ends with this
// call.
std::string nameOf(py::handle name) {
  py::object keep;
  return std::string(bytesOf(name, keep));
}

py::str textOf(const std::string& text) {
  return py::reinterpret_steal<py::str>(PyUnicode_DecodeUTF8(
      text.data(), static_cast<Py_ssize_t>(text.size()), "replace"));
}

// ---------------------------------------------------------------------------
// Reading.

// The Python object for a reading's result; raises TreeError for a failure.
py::object treeOf(readResult&& result, const textPlacing& placing,
                  const treeOptions& options) {
  // Thrown as a C++ exception, which the translator registered in the module's start turns into
  // TreeError. It is tested before newTree, so no Tree is made of a failed reading.
  if (result.failure) throw treeRejected{std::move(*result.failure)};
  // The text passed is empty, where read_lines passes the line itself: keeping a short line to
  // read it again later belongs to the batch alone.
  PyObject* tree = newTree(std::move(result), {}, placing, options);
  if (tree == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(tree);
}

// Reads `text` with the GIL released, on a pool where it is large and
// more than one job is allowed.
readResult readReleased(std::string_view text, const textPlacing& placing,
                        const treeOptions& options) {
  // No Python object may be touched from here to the return. `text` must stay in place meanwhile,
  // which the callers see to: readText through its `keep`, readFile through its own block.
  py::gil_scoped_release released;
  const unsigned jobs = jobsOf(options);
  std::optional<workerPool> pool;
  // The calling thread counts as one of the jobs, so 4 jobs make 3 workers. A smaller text gets no
  // pool and readOne a null pointer. Being declared after `released`, the pool ends before the GIL
  // is taken back.
  if (jobs > 1 && text.size() >= defaultSplitBytes) pool.emplace(jobs - 1);
  return readOne(text, placing, options, pool ? &*pool : nullptr);
}

py::object readText(py::object text, const py::kwargs& kwargs) {
  std::vector<py::object> own;
  // The keywords are judged before the text is looked at, so a wrong keyword is reported first and
  // costs no reading.
  const treeOptions options = optionsOf("read", kwargs, {"name"}, own);
  const std::string name = shownName(own[0] ? nameOf(own[0]) : "<string>");
  // Has to live until readReleased has returned, as `bytes` may point into the object it holds.
  py::object keep;
  const std::string_view bytes = bytesOf(text, keep);
  textPlacing placing;
  placing.name = std::make_shared<const std::string>(name);
  return treeOf(readReleased(bytes, placing, options), placing, options);
}

// A file's bytes, read whole into a block of its own.
struct fileText {
  // An array rather than a string or vector, because new char[n] leaves the bytes unset, where
  // those would first write zeros over room that read() is about to fill.
  std::unique_ptr<char[]> bytes;
  // The bytes read so far, not the room: what lies past it in the block has no set value.
  std::size_t size = 0;
};

// Reads the file at `path`; false with errno set when it cannot be.
bool readWhole(const std::string& path, fileText& into) {
  // O_CLOEXEC keeps the descriptor out of a program that another Python thread may start while
  // this one reads without the GIL.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Closes the descriptor on each way out, the exception of a refused allocation included.
  struct closer {
    int fd;
    ~closer() { ::close(fd); }
  } closeAtEnd{fd};
  // The first room for what has no known size, such as a pipe: 64 KiB, doubled as needed.
  std::size_t capacity = std::size_t{1} << 16;
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    // One byte more than the file, so that its end is seen without growing: a file of 100 bytes
    // gets 101, the first read brings 100, and the next still has room to ask for and returns 0.
    // It also keeps the room from being 0 for an empty file, where doubling would never make any.
    capacity = static_cast<std::size_t>(info.st_size) + 1;
  }
  into.bytes.reset(new char[capacity]);
  adviseHugePages(into.bytes.get(), capacity);
  for (;;) {
    // Reached by input of unknown size and by a file that has grown since fstat. Growing before
    // the read also means read() is never asked for 0 bytes, whose answer of 0 would look like the
    // end of the file.
    if (into.size == capacity) {
      std::unique_ptr<char[]> larger(new char[2 * capacity]);
      std::memcpy(larger.get(), into.bytes.get(), into.size);
      into.bytes = std::move(larger);
      capacity *= 2;
    }
    const ssize_t got =
        ::read(fd, into.bytes.get() + into.size, capacity - into.size);
    // A signal that arrives before any byte was read is not an error: the same read is tried
    // again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    into.size += static_cast<std::size_t>(got);
  }
}

py::object readFile(py::object path, const py::kwargs& kwargs) {
  std::vector<py::object> own;
  const treeOptions options = optionsOf("read_file", kwargs, {}, own);
  py::object os = py::module_::import("os");
  // os.fsencode takes a str, bytes or path object and gives the bytes that open() needs, raising
  // TypeError itself for anything else.
  const std::string bytesPath = py::bytes(os.attr("fsencode")(path));
  const std::string name = shownName(bytesPath);
  fileText file;
  bool read = false;
  int error = 0;
  {
    py::gil_scoped_release released;
    read = readWhole(bytesPath, file);
    // Copied while the GIL is still released, since taking it back may make system calls that
    // change errno.
    error = errno;
  }
  if (!read) {
    // Put back because the next call reads errno to choose the exception, for example
    // FileNotFoundError for ENOENT. It is given the caller's own path object, so the exception's
    // filename is what was passed in.
    errno = error;
    PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, path.ptr());
    throw py::error_already_set();
  }
  textPlacing placing;
  placing.name = std::make_shared<const std::string>(name);
  // `file` owns the bytes being read and stays until the tree is made.
  return treeOf(readReleased({file.bytes.get(), file.size}, placing, options),
                placing, options);
}

py::object readLines(py::object lines, const py::kwargs& kwargs) {
  std::vector<py::object> own;
  const treeOptions options = optionsOf("read_lines", kwargs, {"name"}, own);
  // A null own[0] is passed on as it is: startLineBatch then looks for a `name` attribute on the
  // input before it falls back to "<string>".
  return startLineBatch(std::move(lines), options, own[0]);
}

// ---------------------------------------------------------------------------
// The outputs.

// What writeResult writes of `tree` for `request`, which starts from
// tree.request(), with the GIL released and on a stack deep enough for the
// tree.
std::string written(evaluatedTree& tree, outputRequest request) {
  // `request` is the caller's copy and `out` a local, so the writing needs no Python object and
  // can run without the GIL.
  std::ostringstream out;
  {
    py::gil_scoped_release released;
    tree.onStack([&] { writeResult(request, tree.root(), out); });
  }
  // A string stream has no device that could fail, so a failed state is taken as memory refused;
  // pybind11 turns bad_alloc into MemoryError.
  if (!out) throw std::bad_alloc();
  return std::move(out).str();
}

// The labels of a picture; a question (blank) shows no search.
pictureLabels labelsOf(bool search, bool names, bool blank) {
  // Refused before anything is drawn, since the callers build their labels ahead of calling
  // written().
  if (search && blank) {
    throw py::value_error(
        "blank draws the question and search the answer: give one of them");
  }
  pictureLabels labels;
  labels.search = search;
  labels.names = names;
  labels.blank = blank;
  return labels;
}

int depthOf(const py::object& depth) {
  if (depth.is_none()) return noDepthLimit;
  if (PyBool_Check(depth.ptr()) || !PyLong_Check(depth.ptr())) {
    throw py::type_error("depth must be an int or None");
  }
  const long long d = depth.cast<long long>();
  if (d < 0) throw py::value_error("depth must be 0 or more");
  // A depth past the range of int is lowered to its largest value instead of wrapping: 3000000000
  // becomes 2147483647.
  return d > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                             : static_cast<int>(d);
}

// Takes the first `depth` entries and ignores the rest, as traceCollector passes a working vector
// longer than the path: moves 2, 3, 9 with depth 2 give [2, 3]. The list is made at full length
// with empty slots, and PyList_SET_ITEM hands over the new reference to each.
py::list pathOf(const std::vector<std::size_t>& moves, std::size_t depth) {
  py::list path(depth);
  for (std::size_t i = 0; i < depth; ++i) {
    PyList_SET_ITEM(path.ptr(), static_cast<Py_ssize_t>(i),
                    PyLong_FromSize_t(moves[i]));
  }
  return path;
}

// Takes the GIL back before returning. The result is a reference, so use it while the tree is held
// and do not store it.
const evaluatedTree::analysis& figuresOf(evaluatedTree& tree) {
  py::gil_scoped_release released;
  return tree.figures();
}

// A list of `count` items, each made by `item(i)`, without growing it.
template <class Item>
py::list listOf(std::size_t count, Item item) {
  py::list list(count);
  for (std::size_t i = 0; i < count; ++i) {
    // `item` has to return a new reference, which the list takes over, or null with a Python error
    // set. Throwing halfway is allowed: the list frees the items it has and passes over the empty
    // slots.
    PyObject* made = item(i);
    if (made == nullptr) throw py::error_already_set();
    PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i), made);
  }
  return list;
}

py::list bestMoves(evaluatedTree& tree) {
  node& root = tree.root();
  std::vector<std::size_t> moves;
  const std::size_t count = root.getChildCount();
  // A root that is itself a leaf has no first child to ask for, and gives an empty list.
  if (count != 0) {
    node* child = root.getChildAt(0);
    for (std::size_t i = 0; i < count; ++i, ++child) {
      // The root's value is the largest or the smallest of its children's, so equality finds the
      // best moves for either player, ties included. For ((3,12,8),(2,4,6),(14,5,2)) the children
      // are 3, 2, 2 and the root 3, which gives [1].
      if (child->getValue() == root.getValue()) {
        moves.push_back(i + 1);
      }
    }
  }
  return pathOf(moves, moves.size());
}

py::list moveValues(evaluatedTree& tree) {
  node& root = tree.root();
  const std::size_t count = root.getChildCount();
  // Null just when there are no children, and then listOf never calls the function that uses it.
  // The children lie side by side, so first[i] is child i.
  node* first = count != 0 ? root.getChildAt(0) : nullptr;
  return listOf(count, [first](std::size_t i) {
    return PyLong_FromLong(first[i].getValue());
  });
}

py::dict sizeOf(evaluatedTree& tree) {
  // For ((3,12,8),(2,4,6),(14,5,2)) this gives 13 positions (the root, 3 groups and 9 leaves), 9
  // leaves and a height of 2.
  const treeSize& size = figuresOf(tree).figures.size;
  py::dict d;
  d["positions"] = size.positions;
  d["leaves"] = size.leaves;
  d["height"] = size.height;
  return d;
}

py::dict alphaBetaOf(evaluatedTree& tree) {
  const evaluatedTree::analysis& a = figuresOf(tree);
  // The pruned paths lie in one flat array, each as its length and then its moves. [[2, 2], [2,
  // 3]] is stored as 2,2,2,2,2,3, so the paths start at 0 and 3; the step 1 + 2 from 3 reaches 6,
  // the size, and ends the loop.
  std::vector<std::size_t> starts;  // where each path's length stands
  for (std::size_t i = 0; i < a.pruned.size(); i += 1 + a.pruned[i]) {
    starts.push_back(i);
  }
  const std::size_t* kept = a.pruned.data();
  py::list pruned = listOf(starts.size(), [&](std::size_t p) {
    const std::size_t* path = kept + starts[p];
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(path[0]));
    // If PyList_New fails, the loop is passed over and null goes back to listOf, which raises the
    // error already set.
    for (std::size_t k = 0; list != nullptr && k < path[0]; ++k) {
      PyList_SET_ITEM(list, static_cast<Py_ssize_t>(k),
                      PyLong_FromSize_t(path[1 + k]));
    }
    return list;
  });
  py::dict d;
  d["value"] = a.figures.search.value;
  d["visited"] = a.figures.search.visited;
  d["leaves_visited"] = a.figures.search.leavesVisited;
  d["pruned"] = pruned;
  d["pruned_leaves"] = listOf(a.prunedLeaves.size(), [&](std::size_t i) {
    return PyLong_FromLong(a.prunedLeaves[i]);
  });
  return d;
}

// The "names" of --json --names: each position's path, its moves joined
// by "." and "" for the root, to its name, in written order.
py::dict namesOf(evaluatedTree& tree) {
  node& root = tree.root();
  // Names follow breadth-first numbers while the walk below is depth first: take(depth) gives the
  // next number on that level. That holds just because each position is taken once and in written
  // order.
  breadthFirstNumbers numbers(root);
  // One buffer for the whole walk; nameOf copies the name into a Python str before the next one is
  // written over it.
  char name[longestName];
  auto nameOf = [&](int depth) {
    return py::str(name, static_cast<std::size_t>(
                             putName(name, numbers.take(depth)) - name));
  };
  py::dict names;
  names[py::str("")] = nameOf(0);
  struct open {
    node* position;
    std::size_t next;
    std::size_t pathLength;  // of `path` up to this position
  };
  // A stack of its own instead of recursion, so a deeply nested tree does not use up the thread's
  // stack.
  std::vector<open> stack{{&root, 0, 0}};
  std::string path;
  while (!stack.empty()) {
    // A reference into the vector, which push_back may move: nothing may use `at` after the push
    // at the end of the loop.
    open& at = stack.back();
    if (at.next == at.position->getChildCount()) {
      stack.pop_back();
      continue;
    }
    node* child = at.position->getChildAt(static_cast<int>(at.next++));
    // Cuts off what the previous child left. At position "2", after its child "2.1", the path goes
    // back to one character and then becomes "2.2".
    path.resize(at.pathLength);
    if (!path.empty()) path += '.';
    // `next` was raised when the child was fetched, so the index counted from 0 is now the move
    // counted from 1.
    path += std::to_string(at.next);
    // The stack holds the child's ancestors, so its size is the child's depth: with the root alone
    // on it, 1. A leaf is named here too but not pushed, having no children to visit.
    names[py::str(path)] = nameOf(static_cast<int>(stack.size()));
    if (child->getChildCount() != 0) stack.push_back({child, 0, path.size()});
  }
  return names;
}

// Raises ValueError where the program's usage error would stop `what`:
// the outputs that draw alpha-beta's own search take no other algorithm.
// Every output takes any order, names and the page included: they name
// and draw the positions as written.
void checkDrawn(const evaluatedTree& tree, const char* what, bool) {
  const outputRequest& r = tree.request();
  const std::string w(what);
  // Calls for other outputs, such as "analysis", "explain" and "trace", pass with any algorithm.
  const bool drawing = w == "tree" || w == "dot" || w == "html" ||
                       w == "search" || w == "practice";
  if (drawing && r.algorithm != searchAlgorithm::alphabeta) {
    throw py::value_error(w + " shows alpha-beta's search: not with "
                              "algorithm='" +
                          std::string(algorithmName(r.algorithm)) + "'");
  }
}

// The "search" object of --json for a tree read with algorithm= or
// order=, as the program writes it.
py::object searchOf(evaluatedTree& tree) {
  std::string text;
  {
    py::gil_scoped_release released;
    // The search goes as deep as the tree, hence the deeper stack. What it fills in is a C++
    // string, so this part runs without the GIL; json.loads then makes the dict once it is held
    // again.
    tree.onStack([&] {
      text = searchFiguresJson(
          runAlgorithm(tree.root(), algorithmRulesOf(tree.request())));
    });
  }
  return py::module_::import("json").attr("loads")(py::str(text));
}

py::dict analysisOf(evaluatedTree& tree, bool names) {
  checkDrawn(tree, "analysis", names);
  const evaluatedTree::analysis& a = figuresOf(tree);
  // A dict keeps the order in which keys are added, and that order is part of the result: moving a
  // line here changes the order in which the keys of --json come out. "search" and "names" go
  // last, where asked for.
  py::dict d;
  d["value"] = tree.root().getValue();
  d["best_moves"] = bestMoves(tree);
  d["move_values"] = moveValues(tree);
  py::list line;
  for (const lineStep& step : a.line) {
    py::dict s;
    s["move"] = step.move;
    s["value"] = step.value;
    line.append(s);
  }
  d["line"] = line;
  d["positions"] = a.figures.size.positions;
  d["leaves"] = a.figures.size.leaves;
  d["height"] = a.figures.size.height;
  d["alpha_beta"] = alphaBetaOf(tree);
  if (tree.request().figures) d["search"] = searchOf(tree);
  if (names) d["names"] = namesOf(tree);
  return d;
}

// The events of --trace --json as dicts, as writeJsonTrace writes them.
// With `names`, each event ends with its position's name, as
// writeJsonTrace's do with names.
class traceCollector {
 public:
  static constexpr bool followsWindow = true;
  // A negative depth means no limit. Storing the largest int for it leaves one plain comparison
  // for each event.
  traceCollector(int depth, breadthFirstNumbers* names)
      : limit_(depth < 0 ? std::numeric_limits<int>::max() : depth),
        names_(names) {}

  void enter(const searchStep& step, searchPlayer player, searchWindow w) {
    at(step);
    // Done before the depth test, so the numbering moves on for each position entered, whether or
    // not its event is written.
    if (names_ != nullptr) {
      const auto level = static_cast<std::size_t>(step.depth);
      if (level >= numbers_.size()) numbers_.resize(2 * level + 2);
      // Kept by level because a position's cut and leave events come after its descendants have
      // been entered. Those write to deeper levels, so this entry still belongs to the open
      // position when named() reads it again.
      numbers_[level] = names_->take(step.depth);
    }
    if (step.depth > limit_) return;
    py::dict e;
    e[event_] = enter_;
    e[path_] = pathHere(step);
    e[player_] = player == searchPlayer::max   ? max_
                 : player == searchPlayer::min ? min_
                                               : leaf_;
    window(e, w);
    named(e, step);
    events.append(e);
  }
  void cut(const searchStep& step, const searchCut& cut) {
    at(step);
    if (step.depth > limit_) return;
    py::dict e;
    e[event_] = cut_;
    e[path_] = pathHere(step);
    e[value_] = cut.value;
    window(e, cut.window);
    py::list skipped;
    const auto depth = static_cast<std::size_t>(step.depth);
    // The skipped moves run from firstSkipped to the last child. At path [2] with 3 children and
    // firstSkipped 2, the list is [[2, 2], [2, 3]].
    for (std::size_t move = cut.firstSkipped; move <= step.children; ++move) {
      // Uses the slot just past the position's own path, which at() has made room for. The next
      // child entered overwrites it, so nothing has to be put back.
      moves_[depth] = move;
      skipped.append(pathOf(moves_, depth + 1));
    }
    e[skipped_] = skipped;
    named(e, step);
    events.append(e);
  }
  void skip(const searchStep& step) {
    // A skipped position gives no event, but the numbering has to go past it, or positions met
    // later on the same levels would get the wrong names.
    if (names_ != nullptr) names_->pass(*step.position, step.depth);
  }
  void leave(const searchStep& step, const searchOutcome& outcome) {
    at(step);
    if (step.depth > limit_) return;
    py::dict e;
    e[event_] = leave_;
    e[path_] = pathHere(step);
    e[value_] = outcome.value;
    e[bound_] = outcome.bound == searchBound::exact   ? exact_
                : outcome.bound == searchBound::lower ? lower_
                                                      : upper_;
    window(e, outcome.window);
    named(e, step);
    events.append(e);
  }

  py::list events;

 private:
  void at(const searchStep& step) {
    const auto depth = static_cast<std::size_t>(step.depth);
    // Leaves room for the path and one more slot, which cut() writes to. Depth 0 makes 2 entries;
    // depth 1 needs 3 and makes 4, so the vector rarely grows.
    if (moves_.size() < depth + 2) moves_.resize(2 * depth + 2);
    // Entry depth - 1 is the move that led here, so the first `depth` entries spell the path from
    // the root. The root has no such move.
    if (depth > 0) moves_[depth - 1] = step.move;
  }
  py::list pathHere(const searchStep& step) {
    return pathOf(moves_, static_cast<std::size_t>(step.depth));
  }
  void window(py::dict& e, searchWindow w) {
    e[alpha_] = w.alpha;
    e[beta_] = w.beta;
  }
  void named(py::dict& e, const searchStep& step) {
    if (names_ == nullptr) return;
    char name[longestName];
    const char* end =
        putName(name, numbers_[static_cast<std::size_t>(step.depth)]);
    e[name_] = py::str(name, static_cast<std::size_t>(end - name));
  }

  const int limit_;
  breadthFirstNumbers* names_;  // null without names
  // The number of the open position on each level, with names.
  std::vector<std::uint64_t> numbers_;
  std::vector<std::size_t> moves_;
  // The keys and words are made once and shared by the events, instead of a new str for each use.
  // Making them, and the events, needs the GIL.
  py::str event_{"event"}, path_{"path"}, player_{"player"}, value_{"value"},
      bound_{"bound"}, alpha_{"alpha"}, beta_{"beta"}, skipped_{"skipped"},
      enter_{"enter"}, cut_{"cut"}, leave_{"leave"}, max_{"max"}, min_{"min"},
      leaf_{"leaf"}, exact_{"exact"}, lower_{"lower"}, upper_{"upper"},
      name_{"name"};
};

// "&", the quote, "<" and ">" as entities, for an attribute's value.
std::string attributeText(const std::string& text) {
  std::string out;
  // Room for the text and an eighth more for entities; a text with more of them just makes the
  // string grow.
  out.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    switch (c) {
      // The text is gone through once, so the "&" of an entity just written is not escaped again.
      // "a<b" becomes "a&lt;b", which the browser turns back when it reads the attribute.
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string reprOf(evaluatedTree& tree) {
  // With the tree of the module's help this gives "<tarvok.Tree value 3, 13 positions>".
  const treeSize& size = figuresOf(tree).figures.size;
  return "<tarvok.Tree value " + std::to_string(tree.root().getValue()) +
         ", " + std::to_string(size.positions) +
         (size.positions == 1 ? " position>" : " positions>");
}

const char* const moduleDoc = R"doc(Game trees evaluated by the minimax rule, as the tarvok program does.

Read a tree in tarvok's notation, with read(), read_file() or, for one tree
a line, read_lines(); the Tree it gives has the value, the best moves, the
line of play and the alpha-beta figures, and writes every output of the
program: the report, the JSON trace, the drawing, the Graphviz graph and
the page that steps through the search, which a notebook shows inline.

    >>> import tarvok
    >>> t = tarvok.read("((3,12,8),(2,4,6),(14,5,2))")
    >>> t.value, t.best_moves, t.alpha_beta["pruned"]
    (3, [1], [[2, 2], [2, 3]])

A text that is not a plainly written tree raises TreeError, whose message
is the program's, with its excerpt and caret.)doc";

}  // namespace

PYBIND11_MODULE(tarvok, m) {
  m.doc() = moduleDoc;
  m.attr("__version__") = TARVOK_VERSION;

  // Created before any function that can fail with it is defined. Its base is ValueError, so
  // callers may catch either.
  treeErrorType = PyErr_NewExceptionWithDoc(
      "tarvok.TreeError",
      "A tree text that cannot be read: not plainly written (read\n"
      "strictly), a leaf out of range, groups nested too deep, or no tree.\n\n"
      "str(error) is the program's message: 'NAME:LINE:COLUMN: error: ...',\n"
      "the excerpt and the caret, then the notes. Attributes: name (the\n"
      "text's name), line and column (from 1; None where not known), notes\n"
      "(each note's diagnostic, such as what the lenient reading gives).",
      PyExc_ValueError, nullptr);
  m.attr("TreeError") = py::handle(treeErrorType);
  // An exception of another kind is not caught here: it leaves the function again, and pybind11
  // offers it to the next translator.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const treeRejected& r) {
      py::object error = treeErrorOf(r.failure);
      // Given a finished object, Python raises that one, so the attributes treeErrorOf has set
      // reach the caller.
      PyErr_SetObject(treeErrorType, error.ptr());
    }
  });

  // Has to come before the lookup of "Tree" below, to which the properties and methods are added.
  defineTreeType(m, R"doc(An evaluated game tree.

Made by read(), read_file() and read_lines(), never directly. The
properties are the figures of --json; the methods write what the
program's outputs write.)doc");
  // A borrowed handle: the module's own attribute keeps the type alive.
  const py::handle tree = m.attr("Tree");
  // Python's own property type, given None as setter and deleter in readOnly, so that assigning to
  // such a property raises AttributeError.
  const py::object property = py::module_::import("builtins").attr("property");
  // A method or a read-only property of Tree, as pybind11's class_ makes them.
  auto method = [&](const char* name, auto&& function, auto&&... extra) {
    tree.attr(name) = py::cpp_function(std::forward<decltype(function)>(function),
                                       py::name(name), py::is_method(tree),
                                       std::forward<decltype(extra)>(extra)...);
  };
  auto readOnly = [&](const char* name, auto&& getter, const char* doc) {
    tree.attr(name) = property(
        py::cpp_function(std::forward<decltype(getter)>(getter), py::is_method(tree)),
        py::none(), py::none(), doc);
  };
  readOnly("best_moves", &bestMoves,
           "The moves, from 1, whose value is the root's.");
  readOnly("move_values", &moveValues,
           "The value of each move at the root, in order.");
  readOnly(
      "line_of_play",
      [](evaluatedTree& t) {
        py::list line;
        for (const lineStep& step : figuresOf(t).line) {
          line.append(py::make_tuple(step.move, step.value));
        }
        return line;
      },
      "The line of play, as (move, value) pairs from the root down.");
  readOnly("size", &sizeOf,
           "{'positions': ..., 'leaves': ..., 'height': ...}: the positions,\n"
           "those without children, and the levels below the root.");
  readOnly(
      "alpha_beta", &alphaBetaOf,
      "{'value', 'visited', 'leaves_visited', 'pruned', 'pruned_leaves'}:\n"
      "what an alpha-beta search visits, the paths of the positions it\n"
      "prunes, and the values of the leaves inside them, in written order.");
  method("analysis", &analysisOf, py::kw_only(), py::arg("names") = false,
         "The analysis of --json as a dict, the same keys in the same order;\n"
         "with names True, that of --json --names, whose last key \"names\"\n"
         "maps each position's path (\"\" for the root, \"2.1\") to its name.");
  method(
      "explain",
      [](evaluatedTree& t, bool names) {
        checkDrawn(t, "explain", names);
        // A copy of the request the tree was read with: the algorithm, order, cut rule and root
        // carry over, and the changes made here do not reach the tree. The other writers below
        // start the same way.
        outputRequest r = t.request();
        r.form = outputFormat::explain;
        r.labels.names = names;
        return textOf(written(t, r));
      },
      py::kw_only(), py::arg("names") = false,
      "The report of --explain, with --names where names is True.");
  method(
      "trace",
      [](evaluatedTree& t, py::object depth, bool names) -> py::list {
        checkDrawn(t, "trace", names);
        if (t.request().algorithm != searchAlgorithm::alphabeta ||
            t.request().order != moveOrder::asWritten) {
          // Another algorithm's events, passes and re-searches, or a cut's
          // skipped moves in the order searched: as the program writes
          // them, one JSON object a line.
          outputRequest r = t.request();
          r.form = outputFormat::jsonTrace;
          r.depth = depthOf(depth);
          // Names are asked by position here, so they hold for every
          // algorithm however often it meets a position.
          r.labels.names = names;
          const py::object loads = py::module_::import("json").attr("loads");
          py::list events;
          const std::string text = written(t, r);
          // Goes line by line. After the last line end `from` equals the size and the loop stops,
          // so no empty piece reaches json.loads; a last line without "\n" is taken up to the end.
          for (std::size_t from = 0; from < text.size();) {
            std::size_t end = text.find('\n', from);
            if (end == std::string::npos) end = text.size();
            events.append(loads(py::str(text.substr(from, end - from))));
            from = end + 1;
          }
          return events;
        }
        // Declared before the collector, which keeps a pointer to it for the whole search.
        std::optional<breadthFirstNumbers> numbers;
        if (names) numbers.emplace(t.root());
        traceCollector collector(depthOf(depth), numbers ? &*numbers : nullptr);
        // Runs with the GIL held, unlike the other searches here, because the collector makes
        // Python objects at each event.
        searchTree(t.root(), collector, rulesOf(t.request()));
        return collector.events;
      },
      py::arg("depth") = py::none(), py::kw_only(), py::arg("names") = false,
      "The events of --trace --json, one dict each, to depth levels below\n"
      "the root (None: all); with names True, each with its position's\n"
      "\"name\" last, as --names gives them.");
  method(
      "tree",
      [](evaluatedTree& t, py::object depth, bool search, bool names,
         bool ascii, bool blank) {
        checkDrawn(t, "tree", names);
        outputRequest r = t.request();
        r.form = outputFormat::tree;
        r.depth = depthOf(depth);
        r.labels = labelsOf(search, names, blank);
        r.ascii = ascii;
        return textOf(written(t, r));
      },
      py::arg("depth") = py::none(), py::kw_only(), py::arg("search") = false,
      py::arg("names") = false, py::arg("ascii") = false,
      py::arg("blank") = false,
      "The drawing of --tree[=depth], with --search, --names, --ascii and\n"
      "--blank (the tree as a question) where those are True; search and\n"
      "blank together raise ValueError, as they are a usage error.");
  method(
      "dot",
      [](evaluatedTree& t, py::object depth, bool search, bool names,
         bool blank) {
        checkDrawn(t, "dot", names);
        outputRequest r = t.request();
        r.form = outputFormat::dot;
        r.depth = depthOf(depth);
        r.labels = labelsOf(search, names, blank);
        return textOf(written(t, r));
      },
      py::arg("depth") = py::none(), py::kw_only(), py::arg("search") = false,
      py::arg("names") = false, py::arg("blank") = false,
      "The Graphviz graph of --dot[=depth], with --search, --names and\n"
      "--blank where those are True, as tree() takes them.");
  method(
      "html",
      [](evaluatedTree& t, py::object depth, bool names, bool practice) {
        checkDrawn(t, practice ? "practice" : "html", names);
        checkDrawn(t, "html", names);
        outputRequest r = t.request();
        r.form = outputFormat::html;
        r.depth = depthOf(depth);
        r.labels.names = names;
        r.practice = practice;
        return textOf(written(t, r));
      },
      py::arg("depth") = py::none(), py::kw_only(), py::arg("names") = false,
      py::arg("practice") = false,
      "The page of --html[=depth]: one self-contained HTML document that\n"
      "steps through the search. depth None folds it as --html does;\n"
      "names is --names, practice --practice (a page that asks and grades).");
  method(
      "_repr_html_",
      [](evaluatedTree& t) -> py::object {
        // The page draws alpha-beta, in any order; for another algorithm
        // the notebook shows repr() instead.
        if (t.request().algorithm != searchAlgorithm::alphabeta) {
          return py::none();
        }
        outputRequest r = t.request();
        r.form = outputFormat::html;
        // The whole page sits inside the srcdoc attribute, so it has to go through attributeText
        // or its first quote would end the attribute. With allow-scripts alone, the page's script
        // runs in an origin of its own, apart from the notebook's.
        return py::str("<iframe class=\"tarvok-page\" title=\"tarvok: the "
               "alpha-beta search, step by step\" sandbox=\"allow-scripts\" "
               "style=\"width: 100%; height: 36em; border: 1px solid "
               "#ccc;\" srcdoc=\"" +
               attributeText(written(t, r)) + "\"></iframe>");
      },
      "The page of html(), in an iframe of its own, for Jupyter.");
  method(
      "notation",
      [](evaluatedTree& t) {
        outputRequest r = t.request();
        r.form = outputFormat::notation;
        std::string text = written(t, r);
        // Takes off the one line end the writer adds; the test for empty comes first because
        // back() needs a character.
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return textOf(text);
      },
      "The tree in the plain notation without white space, as --notation\n"
      "writes it (without its line end): the children in the order of\n"
      "order=, so that with the default it is the canonical form of the\n"
      "text read.");
  method("__repr__", &reprOf);

  // Holds until the end of this function, so it affects the functions defined below and not the
  // Tree methods above. pybind11's own signature would show just **kwargs in place of the keywords
  // that signature() lists.
  py::options options;
  options.disable_function_signatures();
  m.def("read", &readText, py::arg("text"),
        (signature("read", "text", "name='<string>'", "Tree") +
         R"doc(Reads and evaluates the tree `text` holds (str or bytes).

strict=True reads as the program reads a FILE: a text that is not plainly
written raises TreeError at its line and column. strict=False reads as
'tarvok -f' does, never rejecting a text for its bytes. root='min' lets the
minimizing player move at the root (--root=min). jobs is --jobs: how many
threads a large tree (256 KiB or more) is read and evaluated on, every core
by default. cut='strict' is --cut=strict, the tie rule: alpha-beta stops
a position only once its value passes the bound, not when it reaches it;
every figure and output of the tree follows it. algorithm= ('minimax',
'alphabeta', 'pvs', 'mtdf', 'sss'), order= ('as-written', 'best', 'worst',
'shuffle'), guess= (with 'mtdf') and seed= (with 'shuffle') are
--algorithm, --order, --guess and --seed: with algorithm or order given,
analysis() has the "search" key and explain() its lines, and every search
takes the children in that order. name is what messages call the text. A leaf out of range or groups nested deeper than 10000 raise
TreeError; memory refused raises MemoryError. Read with strict=False, a
text that strict reading rejects is read, and the Tree's warnings hold
what -f would warn of. The GIL is released while the tree is read.)doc")
            .c_str());
  m.def("read_file", &readFile, py::arg("path"),
        (signature("read_file", "path", "", "Tree") +
         R"doc(Reads and evaluates the tree in the file at `path`, as read() does;
messages name the file as given. A file that cannot be read raises OSError.)doc")
            .c_str());
  // read_lines checks its arguments at once and then iterates over the
  // batch's blocks, each a list, without a Python frame a tree: a call
  // into the module, or a generator's step, costs more a tree than making
  // the Tree does.
  m.def("_start_lines", &readLines, py::arg("lines"));
  // Flattens the lists of results into one iterator. The Python function below finds it, and
  // _start_lines, as globals, because it is defined in the module's own dictionary.
  m.attr("_chain") = py::module_::import("itertools").attr("chain").attr("from_iterable");
  // iter() with two arguments calls _next_block until it returns something equal to [], so an
  // empty list has to mean the end of the input. That holds because a block is opened just to take
  // a line and so has at least one result.
  py::exec(R"py(
def read_lines(lines, **options):
    return _chain(iter(_start_lines(lines, **options)._next_block, []))
)py",
           m.attr("__dict__"));
  // Set from here because the signature is built from the keyword table; the Python definition
  // itself shows no more than **options.
  m.attr("read_lines").attr("__doc__") = py::str(
        (signature("read_lines", "lines", "name=None", "Iterator[Tree | TreeError]") +
         R"doc(Evaluates one tree a line, as 'tarvok --lines' does, on `jobs` threads.

`lines` is an iterable of str or bytes (each item ends a line; a "\n" inside
one ends one too), a file opened for reading (read in large blocks), or one
str or bytes text. Each line that holds more than white space is a tree,
its "\n" or "\r\n" left out; lines are numbered from 1, blank ones included.
Yields, in input order, a Tree or the TreeError of each tree, so that one
bad line stops nothing. name names the input in messages: by default the
file's name, or '<string>'. The other keywords are read()'s. The same
results for every jobs. A Tree of a short line keeps the line, and reads
it again the first time more than its value is asked for.)doc"));

  // Registers the type that startLineBatch casts its iterator to, so it has to run before the
  // first call of read_lines, though not before its definition.
  defineLineBatch(m);
}
