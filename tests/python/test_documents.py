"""The README's Python session is what the module does."""

import doctest
import os
import re

from conftest import SOURCE_DIR


def test_the_readme_session_runs_as_shown():
    readme = open(os.path.join(SOURCE_DIR, "README.md"), encoding="utf-8").read()
    blocks = re.findall(r"```python\n(.*?)```", readme, re.S)
    sessions = [b for b in blocks if b.startswith(">>> ")]
    assert sessions, "the README shows a Python session"
    parser = doctest.DocTestParser()
    runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
    for number, session in enumerate(sessions):
        test = parser.get_doctest(session, {}, f"README session {number}", "README.md", 0)
        runner.run(test)
    assert runner.failures == 0
