"""cmake --install puts the module and its stub where Debian's Python finds
them under the prefix: lib/pythonX.Y/dist-packages."""

import os
import subprocess
import sys
import sysconfig

import tarvok

BUILD_DIR = os.environ.get("TARVOK_BUILD_DIR")


def test_the_module_installs_where_python_looks_under_the_prefix(tmp_path):
    assert BUILD_DIR, "TARVOK_BUILD_DIR names the build tree (ctest sets it)"
    subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", str(tmp_path)],
                   check=True, capture_output=True)
    version = f"python{sys.version_info.major}.{sys.version_info.minor}"
    where = tmp_path / "lib" / version / "dist-packages"
    module = where / ("tarvok" + sysconfig.get_config_var("EXT_SUFFIX"))
    assert module.is_file()
    assert (where / "tarvok.pyi").is_file()
    # That directory under /usr/local is on Debian's Python's own path.
    assert f"/usr/local/lib/{version}/dist-packages" in sys.path
    # The installed module is the one imported from there, and works.
    done = subprocess.run(
        [sys.executable, "-c",
         "import tarvok; print(tarvok.__file__); print(tarvok.read('((3,5),(2,9))').value)"],
        env=dict(os.environ, PYTHONPATH=str(where)), capture_output=True, text=True,
        check=True)
    assert done.stdout.splitlines() == [str(module), "3"]


def test_the_stub_names_what_the_module_has():
    stub = open(os.path.join(os.path.dirname(tarvok.__file__), "tarvok.pyi")).read()
    for name in ("read", "read_file", "read_lines"):
        assert f"def {name}(" in stub
        assert callable(getattr(tarvok, name))
    for name in [n for n in dir(tarvok.Tree) if not n.startswith("__")]:
        assert f"def {name}(" in stub, name
    assert "class TreeError(ValueError)" in stub
