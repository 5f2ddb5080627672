"""What the module's tests share: the program they compare the module with,
and random trees whose value is known from how they were built."""

import json
import os
import random
import subprocess

import pytest

import tarvok  # from PYTHONPATH: the module in the build tree

BINARY = os.environ.get("TARVOK_BINARY", "tarvok")
SOURCE_DIR = os.environ.get(
    "TARVOK_SOURCE_DIR",
    os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
)


def run_program(args, text=None, cwd=None):
    """Runs the program with `args`, `text` on standard input; returns
    (status, stdout, stderr) as str, in a UTF-8 locale as a notebook has."""
    environment = dict(os.environ, LC_ALL="C.UTF-8")
    done = subprocess.run(
        [BINARY, *args],
        input=text.encode() if isinstance(text, str) else text,
        capture_output=True,
        cwd=cwd,
        env=environment,
        check=False,
    )
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def program_json(text, *args):
    status, out, err = run_program(["--json", *args, "-"], text)
    assert status == 0, err
    return json.loads(out)


def random_tree(rng, levels):
    """A random tree text and its minimax value for max at the root, worked
    out as it is built, not by the module."""

    def build(depth, maximizing):
        if depth == levels or (depth > 0 and rng.random() < 0.25):
            value = rng.randint(-50, 50)
            return str(value), value
        children = [build(depth + 1, not maximizing) for _ in range(rng.randint(1, 4))]
        texts = [c[0] for c in children]
        values = [c[1] for c in children]
        return "(" + ",".join(texts) + ")", (max if maximizing else min)(values)

    text, value = build(0, True)
    if not text.startswith("("):
        text = "(" + text + ")"
    return text, value


@pytest.fixture
def rng():
    return random.Random(20261226)
