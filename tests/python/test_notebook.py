"""examples/alpha-beta.ipynb, run headless by nbclient: its outputs, and
its inline page stepped through in Chromium."""

import html
import json
import os
import re
import subprocess

import nbclient
import nbformat
import pytest

from conftest import SOURCE_DIR, run_program

NOTEBOOK = os.path.join(SOURCE_DIR, "examples", "alpha-beta.ipynb")
EXAMPLE = "((3,12,8),(2,4,6),(14,5,2))"


@pytest.fixture(scope="module")
def executed():
    notebook = nbformat.read(NOTEBOOK, as_version=4)
    nbclient.NotebookClient(notebook, timeout=120, kernel_name="python3",
                            resources={"metadata": {"path": os.path.dirname(NOTEBOOK)}}
                            ).execute()
    cells = {}
    for cell in notebook.cells:
        for tag in cell.metadata.get("tags", []):
            cells[tag] = cell
    return cells


def text_of(cell):
    assert all(o.output_type != "error" for o in cell.outputs), cell.outputs
    return "".join(o.text for o in cell.outputs if o.output_type == "stream")


def test_the_notebook_runs_and_shows_what_it_says(executed):
    assert text_of(executed["value"]) == (
        "value: 3\nbest moves: [1]\nmove values: [3, 2, 2]\n"
        "line of play: [(1, 3), (1, 3)]\n")
    table = text_of(executed["trace"]).splitlines()
    assert table[0].split() == ["event", "path", "what", "window"]
    assert len(table) == 1 + 23 + 1
    assert table[13].split() == ["cut", "2", "2", "[3,", "+inf]"]
    assert table[14].split() == ["leave", "2", "≤", "2", "[3,", "+inf]"]
    assert table[-1] == "pruned: [[2, 2], [2, 3]]"
    assert text_of(executed["explain"]) == run_program(["--explain", "-"], EXAMPLE)[1]
    shown = text_of(executed["min"])
    assert shown.startswith("value: 6 best moves: [2]\nmin 6 *\n")
    assert text_of(executed["error"]) == (
        "tree.txt:2:5: error: expected ',' or ')' after the leaf 2, found '4'\n"
        "    2 |  (2 4,6),\n"
        "      |     ^\n"
        "tree.txt:2:5: note: with --lenient, this text is read leniently and gives 6\n"
        "line 2 column 5\n")


def test_the_tie_rule_and_the_exercise_show_what_they_say(executed):
    assert text_of(executed["cut"]) == (
        "equal  value 2, visited 6, pruned [[2, 2], [2, 3], [2, 4]]\n"
        "strict value 2, visited 8, pruned [[2, 4]]\n")
    question, _, key = text_of(executed["exercise"]).partition("pruned:")
    assert question == run_program(["--tree", "--blank", "--names", "-"], EXAMPLE)[1]
    assert "C min\n│   ├── H leaf 2\n│   ├── I leaf 4\n" in question
    assert key == " ['I', 'J']\npruned leaves: [4, 6]\n"


def test_the_inline_page_steps_through_the_search(executed, tmp_path):
    (output,) = [o for o in executed["read"].outputs if o.output_type == "execute_result"]
    shown = output.data["text/html"]
    assert output.data["text/plain"] == "<tarvok.Tree value 3, 13 positions>"
    page = html.unescape(re.fullmatch(r'<iframe [^>]*srcdoc="([^"]*)"></iframe>', shown)[1])
    assert page == run_program(["--html", "-"], EXAMPLE)[1]
    # The notebook's output in a page of its own, as Jupyter embeds it.
    host = tmp_path / "notebook.html"
    host.write_text("<!DOCTYPE html><html><head><meta charset='utf-8'>"
                    "<title>notebook</title></head><body><div class='output'>"
                    + shown + "</div></body></html>", encoding="utf-8")
    oracle = {
        "tree": EXAMPLE,
        "events": [json.loads(l) for l in
                   run_program(["--trace", "--json", "-"], EXAMPLE)[1].splitlines()],
        "lines": run_program(["--trace", "-"], EXAMPLE)[1].splitlines(),
        "result": json.loads(run_program(["--json", "-"], EXAMPLE)[1]),
    }
    (tmp_path / "oracle.json").write_text(json.dumps(oracle), encoding="utf-8")
    node = os.environ.get("TARVOK_NODE") or "node"
    # The browser runs without what a sanitized build preloads for Python.
    environment = {k: v for k, v in os.environ.items() if k != "LD_PRELOAD"}
    done = subprocess.run(
        [node, os.path.join(os.path.dirname(__file__), "notebook_page.mjs"),
         str(host), str(tmp_path / "oracle.json")],
        capture_output=True, text=True, check=False, env=environment)
    assert done.returncode == 0, done.stderr + done.stdout
