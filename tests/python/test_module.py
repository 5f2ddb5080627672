"""tarvok.read, read_file, TreeError and the Tree: on the textbook example,
on bad texts, and against the program on random trees."""

import html
import json
import os
import re
import subprocess
import sys
import threading

import pytest

import tarvok
from conftest import program_json, random_tree, run_program

EXAMPLE = "((3,12,8),(2,4,6),(14,5,2))"


def test_the_example_has_every_figure_of_json():
    t = tarvok.read(EXAMPLE)
    assert t.value == 3
    assert t.best_moves == [1]
    assert t.move_values == [3, 2, 2]
    assert t.line_of_play == [(1, 3), (1, 3)]
    assert t.size == {"positions": 13, "leaves": 9, "height": 2}
    assert t.alpha_beta == {
        "value": 3,
        "visited": 11,
        "leaves_visited": 7,
        "pruned": [[2, 2], [2, 3]],
        "pruned_leaves": [4, 6],
    }
    assert t.root == "max"
    assert t.name == "<string>"
    assert t.line_number == 1
    assert repr(t) == "<tarvok.Tree value 3, 13 positions>"
    assert repr(tarvok.read("(7)")) == "<tarvok.Tree value 7, 2 positions>"
    # The keys in the order --json writes them.
    assert list(t.analysis()) == [
        "value", "best_moves", "move_values", "line", "positions", "leaves",
        "height", "alpha_beta",
    ]
    assert t.analysis() == program_json(EXAMPLE)


def test_the_example_writes_what_the_program_writes():
    t = tarvok.read(EXAMPLE)
    cases = [
        (t.explain(), ["--explain"]),
        (t.explain(names=True), ["--explain", "--names"]),
        (t.tree(), ["--tree"]),
        (t.tree(1), ["--tree=1"]),
        (t.tree(search=True, ascii=True), ["--tree", "--search", "--ascii"]),
        (t.tree(names=True), ["--tree", "--names"]),
        (t.dot(), ["--dot"]),
        (t.dot(0, search=True, names=True), ["--dot=0", "--search", "--names"]),
        (t.html(), ["--html"]),
        (t.html(1, names=True), ["--html=1", "--names"]),
    ]
    for got, args in cases:
        status, out, err = run_program([*args, "-"], EXAMPLE)
        assert status == 0, err
        assert got == out, args
    assert t.explain().startswith("value:        3\nto move:      max, the maximizing player\n")


def test_the_trace_is_the_json_trace_as_dicts():
    t = tarvok.read(EXAMPLE)
    events = t.trace()
    assert len(events) == 23
    assert events[0] == {
        "event": "enter", "path": [], "player": "max",
        "alpha": -2147483648, "beta": 2147483647,
    }
    cut = [e for e in events if e["event"] == "cut"]
    assert cut == [{
        "event": "cut", "path": [2], "value": 2, "alpha": 3,
        "beta": 2147483647, "skipped": [[2, 2], [2, 3]],
    }]
    assert events[-1] == {
        "event": "leave", "path": [], "value": 3, "bound": "exact",
        "alpha": 3, "beta": 2147483647,
    }
    for depth in (None, 0, 1, 2):
        args = ["--trace" if depth is None else f"--trace={depth}", "--json", "-"]
        status, out, _ = run_program(args, EXAMPLE)
        assert status == 0
        assert t.trace(depth) == [json.loads(line) for line in out.splitlines()], depth
    # Only the root's own events at depth 0, its cut's skipped paths whole.
    assert [e["path"] for e in t.trace(0)] == [[], []]


def test_a_min_root_turns_every_level():
    t = tarvok.read(EXAMPLE, root="min")
    assert t.value == 6
    assert t.root == "min"
    assert t.best_moves == [2]
    assert t.move_values == [12, 6, 14]
    # Move 3 is cut after its 14: its 5 and 2 are the pruned leaves.
    assert t.alpha_beta["pruned_leaves"] == [5, 2]
    assert t.analysis() == program_json(EXAMPLE, "--root=min")
    status, out, _ = run_program(["--tree", "--root=min", "-"], EXAMPLE)
    assert t.tree() == out
    assert out.startswith("min 6 *\n├── max 12\n")


def test_str_bytes_and_buffers_read_alike():
    for text in (EXAMPLE, EXAMPLE.encode(), bytearray(EXAMPLE.encode()),
                 memoryview(EXAMPLE.encode())):
        assert tarvok.read(text).value == 3, type(text)
    # A str holding bytes decoded with surrogateescape reads as those bytes:
    # here a byte that is not UTF-8, which the lenient reading skips.
    assert tarvok.read("(1\udcff2,3)", strict=False).value == 12
    with pytest.raises(TypeError, match="str or bytes, not int"):
        tarvok.read(3)


def test_the_lenient_reading_is_that_of_dash_f():
    assert tarvok.read("(3 5)", strict=False).value == 35
    assert tarvok.read("((1,2),(3,4)) (5)", strict=False).value == 3
    # Empty lines before the tree; as -f, only "\n" ends them, so a "\r"
    # is taken as the root's "(".
    assert tarvok.read("\n\n((1,2),(3,4))", strict=False).value == 3
    assert tarvok.read("\r((1,2),(3,4))", strict=False).value == 2
    # Read strictly, as FILE, empty lines may end in "\r\n" too.
    assert tarvok.read("\r\n((1,2),(3,4))\r\n").value == 3


# Bad texts: the line, the column and the message's first line, as the
# program gives them for a FILE.
BAD_TEXTS = [
    ("((3,12,8),\n (2 4,6),\n (14,5,2))\n", 2, 5,
     "expected ',' or ')' after the leaf 2, found '4'"),
    ("((1,2)", 1, 7, "expected ',' or ')' after the group, found the end of the text"),
    ("(1,2))", 1, 6, "expected only white space after the tree, found ')'"),
    ("((1,2),[3])", 1, 8, "expected a leaf or '(' after ',', found '['; did you mean '('?"),
    ("(1.5,2)", 1, 3,
     "expected ',' or ')' after the leaf 1, found '.'; leaves are whole numbers"),
    ("(1,,2)", 1, 4, "expected a leaf or '(' after ',', found ','"),
    ("(1,2,)", 1, 6, "expected a leaf or '(' after ',', found ')'"),
    (" (1,2)", 1, 1, "expected '(' to open the tree, found ' '"),
    ("(\u22121,2)", 1, 2,
     "expected a leaf, '(' or ')', found U+2212 MINUS SIGN; did you mean '-'?"),
    ("(1,2147483648)", 1, 4,
     "leaf 2147483648 is out of range: leaves run from -2147483647 to 2147483647"),
    ("(1,\n\n  (2,x))", 3, 6, "expected a leaf or '(' after ',', found 'x'"),
]


@pytest.mark.parametrize("text,line,column,problem", BAD_TEXTS)
def test_a_bad_text_raises_tree_error_at_its_place(tmp_path, text, line, column, problem):
    with pytest.raises(tarvok.TreeError) as caught:
        tarvok.read(text, name="tree.txt")
    e = caught.value
    assert isinstance(e, ValueError)
    assert (e.name, e.line, e.column) == ("tree.txt", line, column)
    assert str(e).splitlines()[0] == f"tree.txt:{line}:{column}: error: {problem}"
    # The whole message is what the program writes for the same FILE.
    path = tmp_path / "tree.txt"
    path.write_bytes(text.encode())
    status, out, err = run_program(["tree.txt"], cwd=tmp_path)
    assert (status, out) == (1, "")
    assert str(e) + "\n" == err
    notes = [l for l in err.splitlines() if re.match(r"tree\.txt:\d+:\d+: note: ", l)]
    assert [n.splitlines()[0] for n in e.notes] == notes
    # read_file names the file as given, and says the same.
    with pytest.raises(tarvok.TreeError) as again:
        tarvok.read_file(str(path))
    assert str(again.value) == str(e).replace("tree.txt", str(path))


def test_a_text_left_open_notes_the_group_and_the_lenient_value():
    with pytest.raises(tarvok.TreeError) as caught:
        tarvok.read("((3,12,8),\n (2,4,6")
    assert caught.value.notes == [
        "<string>:2:2: note: to match this '('\n    2 |  (2,4,6\n      |  ^",
        "<string>:2:8: note: with --lenient, this text is read leniently and gives 3",
    ]


def test_no_tree_too_deep_and_out_of_range_are_tree_errors():
    for text in ("", "\n\n"):
        with pytest.raises(tarvok.TreeError) as caught:
            tarvok.read(text, name="t.txt")
        assert str(caught.value) == "tarvok: t.txt holds no tree"
        assert (caught.value.line, caught.value.column) == (None, None)
    deep = "(" * 10001 + ")" * 10001
    with pytest.raises(tarvok.TreeError) as caught:
        tarvok.read(deep)
    assert "nest" in str(caught.value)
    assert (caught.value.line, caught.value.column) == (1, 10001)
    # Read leniently there is no column, and the message is the batch's,
    # placed at the tree's first line.
    for text, message in [
        (deep, "groups nest deeper than 10000 levels"),
        ("\n(1,2147483648)", "leaf 2147483648 is out of range"),
    ]:
        with pytest.raises(tarvok.TreeError) as caught:
            tarvok.read(text, strict=False)
        e = caught.value
        assert (e.line, e.column) == (text.count("\n", 0, text.index("(")) + 1, None)
        assert str(e).startswith(f"<string>:{e.line}: error: ")
        assert message in str(e)


def test_a_chain_ten_thousand_deep():
    chain = "(" * 10000 + "5" + ")" * 10000
    t = tarvok.read(chain)
    assert t.value == 5
    assert t.size == {"positions": 10001, "leaves": 1, "height": 10000}
    assert t.line_of_play == [(1, 5)] * 10000
    assert t.alpha_beta["visited"] == 10001
    assert len(t.trace(3)) == 8
    assert t.tree(2).splitlines()[-1].endswith("not drawn, 9998 positions *")
    assert t.explain().startswith("value:        5\n")
    del t  # destroyed on a stack deep enough for it
    assert tarvok.read(chain, root="min").value == 5


def test_read_file_reads_a_file_and_says_why_it_cannot(tmp_path):
    path = tmp_path / "tree.txt"
    path.write_text("\n((3,12,8),\n (2,4,6),\n (14,5,2))\n")
    for given in (path, str(path), bytes(path)):
        t = tarvok.read_file(given)
        assert t.value == 3
        assert t.name == str(path)
    with pytest.raises(FileNotFoundError) as caught:
        tarvok.read_file(tmp_path / "missing.txt")
    assert caught.value.filename == tmp_path / "missing.txt"
    with pytest.raises(IsADirectoryError):
        tarvok.read_file(tmp_path)
    (tmp_path / "lenient.txt").write_text("(3 5)")
    assert tarvok.read_file(tmp_path / "lenient.txt", strict=False).value == 35


def test_the_keywords_are_checked():
    with pytest.raises(TypeError, match=r"read\(\) got an unexpected keyword argument 'lenient'"):
        tarvok.read(EXAMPLE, lenient=True)
    with pytest.raises(TypeError, match="read_file"):
        tarvok.read_file("x", name="y")
    with pytest.raises(ValueError, match="root must be 'max' or 'min', not 'mini'"):
        tarvok.read(EXAMPLE, root="mini")
    with pytest.raises(TypeError):
        tarvok.read(EXAMPLE, strict=1)
    with pytest.raises(ValueError):
        tarvok.read(EXAMPLE, jobs=0)
    with pytest.raises(ValueError):
        tarvok.read(EXAMPLE).tree(-1)
    assert tarvok.read(EXAMPLE, jobs=1, strict=True, root="max").value == 3


def test_the_page_shows_inline_in_an_iframe_of_its_own():
    t = tarvok.read(EXAMPLE)
    shown = t._repr_html_()
    found = re.fullmatch(r'<iframe [^>]*srcdoc="([^"]*)"></iframe>', shown)
    assert found, shown[:200]
    assert 'sandbox="allow-scripts"' in shown
    assert html.unescape(found.group(1)) == t.html()
    assert '<script type="application/json" id="tarvok-data">' in t.html()


def test_help_and_the_stub_name_every_function():
    for function in (tarvok.read, tarvok.read_file, tarvok.read_lines):
        assert function.__doc__.startswith(function.__name__ + "(")
        assert "strict=True, root='max', jobs=None" in function.__doc__
    for member in ("value", "best_moves", "analysis", "trace", "html"):
        assert getattr(tarvok.Tree, member).__doc__
    assert tarvok.TreeError.__doc__
    assert tarvok.__version__ == run_program(["--version"])[1].split()[1]


def test_random_trees_agree_with_the_program(rng):
    texts = []
    for _ in range(40):
        text, value = random_tree(rng, 4)
        t = tarvok.read(text)
        assert t.value == value, text
        texts.append((text, t))
    status, out, err = run_program(["--lines", "--json", "-"], "\n".join(t for t, _ in texts))
    assert status == 0, err
    for (text, t), line in zip(texts, out.splitlines()):
        expected = json.loads(line)
        del expected["file"], expected["line_number"]
        assert t.analysis() == expected, text
    for text, t in texts[:10]:
        status, out, _ = run_program(["--trace", "--json", "-"], text)
        assert t.trace() == [json.loads(l) for l in out.splitlines()], text


def test_a_large_read_lets_other_threads_run():
    # With a long switch interval the reading thread keeps the GIL unless
    # it lets go: the counting thread counts only while the tree is read
    # with the GIL released.
    text = "(" + ",".join(f"({i},{i + 1},{i + 2})" for i in range(400000)) + ")"
    counted = [0]
    stop = threading.Event()

    def count():
        while not stop.is_set():
            counted[0] += 1

    interval = sys.getswitchinterval()
    sys.setswitchinterval(0.5)
    worker = threading.Thread(target=count)
    try:
        worker.start()
        tarvok.read("(1)")  # the worker has started to count
        before = counted[0]
        t = tarvok.read(text, jobs=1)
        after = counted[0]
    finally:
        stop.set()
        worker.join()
        sys.setswitchinterval(interval)
    assert t.value == 399999
    assert after > before


def test_nothing_is_printed(capfd):
    tarvok.read(EXAMPLE).explain()
    for text in ("(1,", "(1,2147483648)", ""):
        with pytest.raises(tarvok.TreeError):
            tarvok.read(text)
    list(tarvok.read_lines(["(1)", "(x)"]))
    assert capfd.readouterr() == ("", "")


@pytest.mark.skipif("libasan" in os.environ.get("LD_PRELOAD", ""),
                    reason="the address sanitizer reserves more address space than the limit")
def test_memory_refused_raises_memory_error():
    # A tree of twenty million leaves needs about a gigabyte: under a
    # limit of half that, the module raises MemoryError and goes on.
    script = """
import resource, tarvok
text = "(" + "1," * 20000000 + "1)"
soft, hard = resource.getrlimit(resource.RLIMIT_AS)
resource.setrlimit(resource.RLIMIT_AS, (600 << 20, hard))
try:
    tarvok.read(text, jobs=1)
except MemoryError:
    print("MemoryError")
print(tarvok.read("((3,5),(2,9))").value)
"""
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                          check=False)
    assert (done.returncode, done.stdout, done.stderr) == (0, "MemoryError\n3\n", "")


# Where the tie rule matters: 2.1's 2 ties alpha 2. The equal rule cuts
# there and skips 2.2 to 2.4; the strict rule goes on to 2.3's 1.
TIE = "((2,5),(2,2,1,7))"


def test_the_tie_rule_changes_what_is_visited_not_the_value():
    equal, strict = tarvok.read(TIE), tarvok.read(TIE, cut="strict")
    assert (equal.value, strict.value) == (2, 2)
    assert equal.alpha_beta == {"value": 2, "visited": 6, "leaves_visited": 3,
                                "pruned": [[2, 2], [2, 3], [2, 4]],
                                "pruned_leaves": [2, 1, 7]}
    assert strict.alpha_beta == {"value": 2, "visited": 8, "leaves_visited": 5,
                                 "pruned": [[2, 4]], "pruned_leaves": [7]}
    assert [e["skipped"] for e in strict.trace() if e["event"] == "cut"] == [[[2, 4]]]
    assert tarvok.read(TIE, cut="equal").alpha_beta == equal.alpha_beta
    (lined,) = tarvok.read_lines([TIE], cut="strict")
    assert lined.alpha_beta == strict.alpha_beta
    for bad in ("Strict", "", 1, None):
        with pytest.raises(ValueError, match="cut must be 'equal' or 'strict', not "):
            tarvok.read(TIE, cut=bad)


def test_the_options_write_what_the_program_writes():
    strict = tarvok.read(TIE, cut="strict")
    example = tarvok.read(EXAMPLE, root="min")
    cases = [
        (strict.explain(names=True), ["--explain", "--names", "--cut=strict"]),
        (strict.tree(search=True), ["--tree", "--search", "--cut=strict"]),
        (strict.dot(search=True, names=True), ["--dot", "--search", "--names", "--cut=strict"]),
        (strict.html(), ["--html", "--cut=strict"]),
        (strict.html(practice=True), ["--html", "--practice", "--cut=strict"]),
        (example.tree(blank=True), ["--tree", "--blank", "--root=min"]),
        (example.tree(1, blank=True, names=True, ascii=True),
         ["--tree=1", "--blank", "--names", "--ascii", "--root=min"]),
        (example.dot(blank=True, names=True), ["--dot", "--blank", "--names", "--root=min"]),
        (example.html(practice=True), ["--html", "--practice", "--root=min"]),
    ]
    for got, args in cases:
        status, out, err = run_program([*args, "-"], EXAMPLE if "--root=min" in args else TIE)
        assert status == 0, err
        assert got == out, args
    for t, text, args in [(strict, TIE, ["--cut=strict"]), (example, EXAMPLE, ["--root=min"])]:
        assert t.analysis(names=True) == program_json(text, "--names", *args)
        status, out, _ = run_program(["--trace", "--json", "--names", *args, "-"], text)
        assert t.trace(names=True) == [json.loads(line) for line in out.splitlines()]
    with pytest.raises(ValueError, match="give one of them"):
        example.tree(search=True, blank=True)
    with pytest.raises(ValueError, match="give one of them"):
        example.dot(search=True, blank=True)


def test_names_follow_the_program_breadth_first_in_written_order():
    t = tarvok.read(EXAMPLE)
    names = t.analysis(names=True)["names"]
    assert list(names.items()) == [
        ("", "A"), ("1", "B"), ("1.1", "E"), ("1.2", "F"), ("1.3", "G"),
        ("2", "C"), ("2.1", "H"), ("2.2", "I"), ("2.3", "J"),
        ("3", "D"), ("3.1", "K"), ("3.2", "L"), ("3.3", "M"),
    ]
    assert "names" not in t.analysis()
    events = t.trace(names=True)
    assert list(events[0]) == ["event", "path", "player", "alpha", "beta", "name"]
    # The pruned 2.2 and 2.3 are named, and counted, though never visited.
    assert [(e["event"], e["name"]) for e in events if e["path"][:1] == [3]][:2] == [
        ("enter", "D"), ("enter", "K")]
    assert [e["name"] for e in t.trace(1, names=True) if e["event"] == "cut"] == ["C"]
    wide = tarvok.read("(" + ",".join(["1"] * 30) + ")")
    assert list(wide.analysis(names=True)["names"].values())[-3:] == ["AC", "AD", "AE"]


def test_a_lenient_reading_keeps_what_dash_f_would_warn_of(tmp_path):
    t = tarvok.read("((1,2),(3 4))", strict=False, name="tarvok_data.txt")
    assert t.value == 34  # the blank is skipped: 3 and 4 make one leaf
    (warning,) = t.warnings
    assert warning.splitlines()[0] == (
        "tarvok_data.txt:1:11: warning: expected ',' or ')' after the leaf 3, found '4'")
    assert warning.splitlines()[-1] == (
        "tarvok_data.txt:1:11: note: read leniently, this text gives 34")
    (tmp_path / "tarvok_data.txt").write_text("((1,2),(3 4))")
    status, out, err = run_program(["-f", "--warnings=always"], cwd=tmp_path)
    assert (status, out) == (0, "34\n")
    assert warning + "\n" == err
    # Nothing to warn of: a plain text, or one read strictly.
    assert tarvok.read("((1,2),(3,4))", strict=False).warnings == []
    assert tarvok.read("((1,2),(3,4))").warnings == []
    lined = list(tarvok.read_lines(["(1,2)", "(3 5)", "(7)"], strict=False))
    assert [len(r.warnings) for r in lined] == [0, 1, 0]
    assert lined[1].warnings[0].startswith("<string>:2:4: warning: ")
    assert lined[1].value == 35


def test_a_tree_is_made_only_by_reading_and_may_be_referred_to_weakly():
    import weakref
    with pytest.raises(TypeError):
        tarvok.Tree()
    for make in (lambda: tarvok.read(EXAMPLE), lambda: next(tarvok.read_lines([EXAMPLE]))):
        t = make()
        ref = weakref.ref(t)
        assert ref() is t
        assert ref().best_moves == [1]
        del t
        assert ref() is None


# Every algorithm and order, on random trees and the example: the value,
# the "search" object, the report and the JSON trace are the program's.
SEARCHES = [
    ({"algorithm": "minimax"}, ["--algorithm=minimax"]),
    ({"algorithm": "pvs", "order": "best"}, ["--algorithm=pvs", "--order=best"]),
    ({"algorithm": "mtdf", "guess": 5}, ["--algorithm=mtdf", "--guess=5"]),
    ({"algorithm": "mtdf", "guess": -2147483648}, ["--algorithm=mtdf", "--guess=-2147483648"]),
    ({"algorithm": "sss", "order": "worst"}, ["--algorithm=sss", "--order=worst"]),
    ({"order": "shuffle", "seed": 7}, ["--order=shuffle", "--seed=7"]),
    ({"order": "best", "cut": "strict"}, ["--order=best", "--cut=strict"]),
]


def test_the_search_keywords_give_what_the_program_gives(rng):
    texts = [EXAMPLE, TIE] + [random_tree(rng, 3)[0] for _ in range(6)]
    for keywords, args in SEARCHES:
        for text in texts:
            t = tarvok.read(text, **keywords)
            want = program_json(text, *args)
            assert t.value == want["value"]
            assert t.analysis() == want, (keywords, text)
            _, report, _ = run_program(["--explain", *args, "-"], text)
            assert t.explain() == report
            _, trace, _ = run_program(["--trace", "--json", *args, "-"], text)
            assert t.trace() == [json.loads(line) for line in trace.splitlines()]
            _, written, _ = run_program(["--notation", *args, "-"], text)
            assert t.notation() + "\n" == written
        (lined,) = tarvok.read_lines([texts[-1]], **keywords)
        assert lined.analysis()["search"] == program_json(texts[-1], *args)["search"]
    # Without them, no "search" key, as the program writes none.
    assert "search" not in tarvok.read(EXAMPLE).analysis()
    assert tarvok.read(EXAMPLE, order="as-written").analysis()["search"]["order"] == "as-written"


def test_the_search_keywords_refuse_what_the_program_refuses():
    pvs = tarvok.read(EXAMPLE, algorithm="pvs")
    best = tarvok.read(EXAMPLE, order="best")
    for call, message in [
        (lambda: pvs.tree(), "tree shows alpha-beta's search: not with algorithm='pvs'"),
        (lambda: pvs.dot(), "dot shows alpha-beta's search"),
        (lambda: pvs.html(), "html shows alpha-beta's search"),
        (lambda: pvs.html(practice=True), "practice shows alpha-beta's search"),
        (lambda: tarvok.read(EXAMPLE, guess=3), "guess goes with algorithm='mtdf'"),
        (lambda: tarvok.read(EXAMPLE, algorithm="sss", guess=3), "guess goes with"),
        (lambda: tarvok.read(EXAMPLE, seed=3), "seed goes with order='shuffle'"),
        (lambda: tarvok.read(EXAMPLE, order="random"), "order must be 'as-written', 'best'"),
        (lambda: tarvok.read(EXAMPLE, algorithm="mtdf", guess=2**31), "guess must be from"),
        (lambda: tarvok.read(EXAMPLE, algorithm="mtdf", guess=-2**31 - 1), "guess must be from"),
    ]:
        with pytest.raises(ValueError, match=re.escape(message)):
            call()
    with pytest.raises(TypeError):
        tarvok.read(EXAMPLE, algorithm="mtdf", guess=1.5)
    # The best order draws fine, and a notebook shows repr() for what the
    # page cannot draw.
    assert best.tree() == run_program(["--tree", "--order=best", "-"], EXAMPLE)[1]
    assert pvs._repr_html_() is None


def test_names_and_the_page_under_an_order_are_the_programs_and_as_written():
    written = tarvok.read(EXAMPLE)
    for keywords, args in [({"order": "best"}, ["--order=best"]),
                           ({"order": "worst"}, ["--order=worst"]),
                           ({"order": "shuffle", "seed": 4}, ["--order=shuffle", "--seed=4"])]:
        t = tarvok.read(EXAMPLE, **keywords)
        assert t.analysis(names=True)["names"] == written.analysis(names=True)["names"]
        assert t.explain(names=True) == run_program(["--explain", "--names", *args, "-"], EXAMPLE)[1]
        events = t.trace(names=True)
        lines = run_program(["--trace", "--json", "--names", *args, "-"], EXAMPLE)[1]
        assert events == [json.loads(line) for line in lines.splitlines()]
        # Each event names its position as the tree is written.
        names = written.analysis(names=True)["names"]
        assert all(e["name"] == names[".".join(map(str, e["path"]))] for e in events)
        page = t.html(names=True)
        assert page == run_program(["--html", "--names", *args, "-"], EXAMPLE)[1]
        assert t.html(practice=True) == run_program(["--html", "--practice", *args, "-"],
                                                    EXAMPLE)[1]
        assert '"order": "' + keywords["order"] + '"' in page
        assert "srcdoc=" in t._repr_html_()
    # Another algorithm meets positions again: still named as written, in
    # the written order too.
    for order in (["--order=best"], []):
        mtdf = tarvok.read(EXAMPLE, algorithm="mtdf", **({"order": "best"} if order else {}))
        lines = run_program(["--trace", "--json", "--names", "--algorithm=mtdf", *order, "-"],
                            EXAMPLE)[1]
        assert mtdf.trace(names=True) == [json.loads(line) for line in lines.splitlines()]
        assert all("name" not in e for e in mtdf.trace(names=True) if e["event"] == "pass")
        assert [e["name"] for e in mtdf.trace(names=True) if e.get("path") == []][:3] == ["A"] * 3
