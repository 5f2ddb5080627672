"""tarvok.read_lines: one tree a line, in input order, bad lines among good
ones, the same for every jobs, and as the program's --lines."""

import io
import json

import pytest

import tarvok
from conftest import random_tree, run_program

BATCH = "(1,2)\n((3,5),(2,9))\n\n(3 5)\r\n   \n(7)\n(1,2147483648)\n((4,2)"


def summary(results):
    """Each result as a tuple: a tree's line, value, best moves and counts,
    or an error's line, column and message."""
    out = []
    for r in results:
        if isinstance(r, tarvok.TreeError):
            out.append(("error", r.line, r.column, str(r)))
        else:
            out.append((r.line_number, r.value, r.best_moves, r.alpha_beta["visited"]))
    return out


def test_bad_lines_in_the_middle_stop_nothing():
    results = list(tarvok.read_lines(BATCH, name="trees.txt"))
    assert [type(r).__name__ for r in results] == [
        "Tree", "Tree", "TreeError", "Tree", "TreeError", "TreeError"]
    assert [r.value for r in results if isinstance(r, tarvok.Tree)] == [2, 3, 7]
    assert [r.line_number for r in results if isinstance(r, tarvok.Tree)] == [1, 2, 6]
    bad = [r for r in results if isinstance(r, tarvok.TreeError)]
    assert [(e.name, e.line, e.column) for e in bad] == [
        ("trees.txt", 4, 4), ("trees.txt", 7, 4), ("trees.txt", 8, 7)]
    # The messages are those the program writes, in the same order.
    status, out, err = run_program(["--lines", "-"], BATCH)
    assert status == 1
    assert out == "2\n3\n-:4: error\n7\n-:7: error\n-:8: error\n"
    assert "\n".join(str(e) for e in bad) + "\n" == err.replace("<stdin>", "trees.txt")


def test_a_lenient_batch_reads_as_dash_f():
    results = list(tarvok.read_lines(BATCH, strict=False))
    assert [r.value for r in results if isinstance(r, tarvok.Tree)] == [2, 3, 35, 7, 2]
    (error,) = [r for r in results if isinstance(r, tarvok.TreeError)]
    assert str(error) == "<string>:7: error: leaf 2147483648 is out of range: " \
        "leaves run from -2147483647 to 2147483647"
    assert (error.line, error.column) == (7, None)


def test_every_kind_of_input_gives_the_same_lines(tmp_path):
    path = tmp_path / "trees.txt"
    path.write_bytes(BATCH.encode())
    expected = summary(tarvok.read_lines(BATCH, name=str(path)))
    with open(path, "rb") as binary, open(path, newline="") as text:
        inputs = [
            BATCH.encode(),
            BATCH.splitlines(keepends=True),  # as iterating a file gives them
            BATCH.split("\n"),  # without their "\n"
            # A "\n" inside an item ends a line too.
            [BATCH[:BATCH.index("\n\n") + 1], BATCH[BATCH.index("\n\n") + 1:]],
            binary,
            text,
            io.BytesIO(BATCH.encode()),
        ]
        for lines in inputs:
            got = summary(tarvok.read_lines(lines, name=str(path)))
            assert got == expected, lines
    with open(path) as named:
        assert [r.name for r in tarvok.read_lines(named)][0] == str(path)
    # The items end lines: ["(1", "2)"] is two lines, not "(12)".
    assert [type(r) for r in tarvok.read_lines(["(1", ",2)"])] == [tarvok.TreeError] * 2


def test_a_file_read_in_blocks_joins_a_line_cut_between_them(tmp_path):
    # A line longer than the block a file is read in.
    wide = "(" + ",".join(str(i % 97) for i in range(400000)) + ")"
    path = tmp_path / "wide.txt"
    path.write_text("(1)\n" + wide + "\n(2)")
    with open(path, "rb") as f:
        assert [r.value for r in tarvok.read_lines(f)] == [1, 96, 2]


def test_jobs_give_the_same_results(rng):
    lines = []
    for i in range(3000):
        text, _ = random_tree(rng, 3)
        lines.append(text if i % 7 else text[:-1])  # every seventh left open
    lines.insert(1500, "(" * 10000 + "1" + ")" * 10000)  # evaluated anywhere
    expected = summary(tarvok.read_lines(lines, jobs=1))
    assert len(expected) == 3001
    assert sum(1 for e in expected if e[0] == "error") == 429
    assert expected[1500][1:] == (1, [1], 10001)
    for jobs in (2, 3, 8, None):
        assert summary(tarvok.read_lines(lines, jobs=jobs)) == expected, jobs


def test_the_results_agree_with_the_program(rng):
    lines = [random_tree(rng, 4)[0] for _ in range(200)]
    lines[50] = "(1,x)"
    status, out, _ = run_program(["--lines", "--json", "-"], "\n".join(lines))
    assert status == 1
    records = [json.loads(l) for l in out.splitlines()]
    results = list(tarvok.read_lines(lines))
    assert len(results) == len(records) == 200
    for result, record in zip(results, records):
        if "error" in record:
            assert isinstance(result, tarvok.TreeError)
            assert (result.line, result.column) == (record["error"]["line"],
                                                    record["error"]["column"])
            continue
        assert result.line_number == record.pop("line_number")
        del record["file"]
        assert result.analysis() == record


def test_an_input_that_fails_yields_what_came_before():
    def lines():
        yield "(1)"
        yield "(2)"
        raise OSError("the source broke")

    got = tarvok.read_lines(lines())
    assert [next(got).value, next(got).value] == [1, 2]
    with pytest.raises(OSError, match="the source broke"):
        next(got)
    assert list(got) == []
    results = tarvok.read_lines(["(1)", 5])
    assert next(results).value == 1
    with pytest.raises(TypeError):
        next(results)


def test_a_batch_left_unfinished_ends_cleanly():
    lines = ["(1,(2,3))"] * 100000
    for jobs in (1, 4):
        batch = tarvok.read_lines(lines, jobs=jobs)
        assert next(batch).value == 2
        del batch
    assert list(tarvok.read_lines([])) == []
    assert list(tarvok.read_lines(["", "  ", "\r"])) == []


def test_a_min_root_and_the_keywords():
    assert [t.value for t in tarvok.read_lines(["((3,5),(2,9))"], root="min")] == [5]
    with pytest.raises(TypeError, match="read_lines"):
        tarvok.read_lines([], lenient=True)
    with pytest.raises(ValueError):
        tarvok.read_lines([], jobs=-1)


def test_trees_outlive_their_batch_and_die_during_another():
    kept = list(tarvok.read_lines(["(1,(2,3))", "((4,5),(6,7))"] * 300, jobs=4))
    single = tarvok.read("(" * 10000 + "8" + ")" * 10000)
    first = tarvok.read_lines(["(9)"] * 2000, jobs=4)
    second = tarvok.read_lines(["(10)"] * 2000, jobs=2)
    assert (next(first).value, next(second).value) == (9, 10)
    # Trees let go of while batches run are taken apart by their workers,
    # or by the last batch to end: the kept ones are untouched.
    del kept[::2], single
    assert sum(1 for _ in first) == 1999
    del first
    assert [t.value for t in kept[:2]] == [6, 6]
    assert sum(t.value for t in second) == 19990
    del second
    assert kept[-1].trace()[-1]["value"] == 6


def test_many_blocks_come_back_in_order_for_every_jobs(rng):
    # Far more trees than one block holds, some lines long enough that the
    # workers keep their trees, the others kept as text and read again.
    lines, values = [], []
    for i in range(20000):
        text, value = random_tree(rng, 3)
        if i % 1000 == 999:
            text = "(" + ",".join([str(value)] * 2100) + ")"  # over 4 KiB
        if i % 13 == 0:
            text = text[:-1]  # left open: an error in its place
            value = None
        lines.append(text)
        values.append(value)
    for jobs in (1, 3, None):
        results = list(tarvok.read_lines(lines, jobs=jobs))
        assert [None if isinstance(r, tarvok.TreeError) else r.value
                for r in results] == values, jobs
        assert [r.line if isinstance(r, tarvok.TreeError) else r.line_number
                for r in results] == list(range(1, 20001)), jobs
    # A tree kept as text gives what the same text read alone gives.
    for result, text in list(zip(results, lines))[1::2001]:
        if isinstance(result, tarvok.Tree):
            assert result.analysis() == tarvok.read(text).analysis(), text
            assert result.trace() == tarvok.read(text).trace(), text
