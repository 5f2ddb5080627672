// The Python type Tree, made with Python's C API (see binding.h): its
// layout, how one is made, read again from its text and destroyed, and the
// few attributes that need no evaluated tree. module.cpp attaches the rest.
#include <cstddef>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "binding.h"

#include <structmember.h>

namespace py = pybind11;

namespace {

// A Tree: the header of a Python object of variable size, the state, and
// after them (ob_size bytes) the text the tree is read again from, where
// the tree was not kept. Not tracked by the cycle collector: it holds no
// Python object.
struct treeHeader {
  PyObject_VAR_HEAD
  PyObject* weakReferences;  // as pybind11's instances allow them
};
struct treeObject {
  treeHeader head;
  treeState state;
};

PyTypeObject* treeType = nullptr;

treeObject* objectOf(PyObject* tree) { return reinterpret_cast<treeObject*>(tree); }

std::string_view textOf(PyObject* tree) {
  return {reinterpret_cast<const char*>(tree) + treeType->tp_basicsize,
          static_cast<std::size_t>(Py_SIZE(tree))};
}

void deallocate(PyObject* tree) {
  if (objectOf(tree)->head.weakReferences != nullptr) {
    PyObject_ClearWeakRefs(tree);
  }
  objectOf(tree)->state.~treeState();
  PyTypeObject* type = Py_TYPE(tree);
  type->tp_free(tree);
  Py_DECREF(type);
}

PyObject* valueOf(PyObject* tree, void*) {
  return PyLong_FromLong(objectOf(tree)->state.value);
}

PyObject* rootOf(PyObject* tree, void*) {
  return PyUnicode_FromString(
      objectOf(tree)->state.options.request.root == player::max ? "max" : "min");
}

PyObject* nameOf(PyObject* tree, void*) {
  const std::string& name = *objectOf(tree)->state.name;
  return PyUnicode_DecodeUTF8(name.data(), static_cast<Py_ssize_t>(name.size()),
                              "replace");
}

PyObject* lineNumberOf(PyObject* tree, void*) {
  return PyLong_FromSize_t(objectOf(tree)->state.lineNumber);
}

PyObject* warningsOf(PyObject* tree, void*) {
  const std::vector<std::string>& warnings = objectOf(tree)->state.warnings;
  PyObject* list = PyList_New(static_cast<Py_ssize_t>(warnings.size()));
  for (std::size_t i = 0; list != nullptr && i < warnings.size(); ++i) {
    PyObject* text = PyUnicode_DecodeUTF8(
        warnings[i].data(), static_cast<Py_ssize_t>(warnings[i].size()),
        "replace");
    if (text == nullptr) {
      Py_CLEAR(list);
      break;
    }
    PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), text);
  }
  return list;
}

PyGetSetDef attributes[] = {
    {"value", valueOf, nullptr, "The root's minimax value.", nullptr},
    {"root", rootOf, nullptr, "Who moves at the root: 'max' or 'min'.",
     nullptr},
    {"name", nameOf, nullptr,
     "The name of the text, as its messages would give it.", nullptr},
    {"line_number", lineNumberOf, nullptr,
     "The number of the line the tree stands on (read_lines), else 1.",
     nullptr},
    {"warnings", warningsOf, nullptr,
     "What the program's -f would warn of on standard error for this text,\n"
     "read with strict=False although strict reading rejects it: a list of\n"
     "one message, with its excerpt, caret and notes, or empty. A library\n"
     "prints nothing; strict=True never gives a Tree that warns.",
     nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr}};

PyMemberDef members[] = {
    {"__weaklistoffset__", T_PYSSIZET,
     static_cast<Py_ssize_t>(offsetof(treeHeader, weakReferences)), READONLY,
     nullptr},
    {nullptr, 0, 0, 0, nullptr}};

}  // namespace

void defineTreeType(py::module_& module, const char* doc) {
  PyType_Slot slots[] = {
      {Py_tp_dealloc, reinterpret_cast<void*>(&deallocate)},
      {Py_tp_getset, attributes},
      {Py_tp_members, members},
      {Py_tp_doc, const_cast<char*>(doc)},
      {0, nullptr}};
  PyType_Spec spec = {
      "tarvok.Tree", static_cast<int>(sizeof(treeObject)), 1,
      Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION, slots};
  PyObject* type = PyType_FromSpec(&spec);
  if (type == nullptr) throw py::error_already_set();
  treeType = reinterpret_cast<PyTypeObject*>(type);
  module.add_object("Tree", py::reinterpret_steal<py::object>(type));
}

PyObject* newTree(readResult&& result, std::string_view text,
                  const textPlacing& placing, const treeOptions& options) {
  const std::size_t kept = result.tree ? 0 : text.size();
  PyObject* tree = treeType->tp_alloc(treeType, static_cast<Py_ssize_t>(kept));
  if (tree == nullptr) return nullptr;
  if (kept != 0) {  // a kept tree may come with no text at all
    std::memcpy(reinterpret_cast<char*>(tree) + treeType->tp_basicsize,
                text.data(), kept);
  }
  treeState* state = new (&objectOf(tree)->state) treeState();
  state->tree = std::move(result.tree);
  state->name = placing.name;
  state->options = options;
  state->lineNumber = placing.lineNumber;
  state->value = result.value;
  state->warnings = std::move(result.warnings);
  return tree;
}

bool isTree(PyObject* object) {
  return treeType != nullptr && PyObject_TypeCheck(object, treeType);
}

treeState& stateOf(PyObject* tree) { return objectOf(tree)->state; }

evaluatedTree& evaluatedOf(PyObject* tree) {
  treeState& state = objectOf(tree)->state;
  if (!state.tree) {
    textPlacing placing;
    placing.name = state.name;
    placing.lineNumber = state.lineNumber;
    placing.crLineEnds = false;
    readResult again = readOne(textOf(tree), placing, state.options, nullptr);
    // The text was read once already, with the same result.
    if (!again.tree) throw std::logic_error("a tree read again was rejected");
    state.tree = std::move(again.tree);
  }
  return *state.tree;
}
