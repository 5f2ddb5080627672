"""Game trees evaluated by the minimax rule, as the tarvok program does."""

import os
from typing import IO, Any, Iterable, Iterator, Literal, Optional, Union

__version__: str

_Text = Union[str, bytes, bytearray, memoryview]
_Path = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
_Player = Literal["max", "min"]
_Cut = Literal["equal", "strict"]
_Algorithm = Literal["minimax", "alphabeta", "pvs", "mtdf", "sss"]
_Order = Literal["as-written", "best", "worst", "shuffle"]

class TreeError(ValueError):
    """A tree text that cannot be read; str() is the program's message."""

    name: str
    line: Optional[int]
    column: Optional[int]
    notes: list[str]

class Tree:
    """An evaluated game tree, made by read(), read_file() or read_lines()."""

    @property
    def value(self) -> int: ...
    @property
    def best_moves(self) -> list[int]: ...
    @property
    def move_values(self) -> list[int]: ...
    @property
    def line_of_play(self) -> list[tuple[int, int]]: ...
    @property
    def size(self) -> dict[str, int]: ...
    @property
    def alpha_beta(self) -> dict[str, Any]: ...
    @property
    def root(self) -> _Player: ...
    @property
    def name(self) -> str: ...
    @property
    def line_number(self) -> int: ...
    @property
    def warnings(self) -> list[str]: ...
    def analysis(self, *, names: bool = False) -> dict[str, Any]: ...
    def explain(self, *, names: bool = False) -> str: ...
    def notation(self) -> str: ...
    def trace(
        self, depth: Optional[int] = None, *, names: bool = False
    ) -> list[dict[str, Any]]: ...
    def tree(
        self,
        depth: Optional[int] = None,
        *,
        search: bool = False,
        names: bool = False,
        ascii: bool = False,
        blank: bool = False,
    ) -> str: ...
    def dot(
        self,
        depth: Optional[int] = None,
        *,
        search: bool = False,
        names: bool = False,
        blank: bool = False,
    ) -> str: ...
    def html(
        self, depth: Optional[int] = None, *, names: bool = False, practice: bool = False
    ) -> str: ...
    def _repr_html_(self) -> str: ...

# The keywords after `*` are the program's long options of the same names.
def read(
    text: _Text,
    *,
    strict: bool = True,
    root: _Player = "max",
    jobs: Optional[int] = None,
    cut: _Cut = "equal",
    algorithm: _Algorithm = "alphabeta",
    order: _Order = "as-written",
    guess: int = 0,
    seed: int = 1,
    name: str = "<string>",
) -> Tree: ...
def read_file(
    path: _Path,
    *,
    strict: bool = True,
    root: _Player = "max",
    jobs: Optional[int] = None,
    cut: _Cut = "equal",
    algorithm: _Algorithm = "alphabeta",
    order: _Order = "as-written",
    guess: int = 0,
    seed: int = 1,
) -> Tree: ...
def read_lines(
    lines: Union[_Text, Iterable[_Text], IO[str], IO[bytes]],
    *,
    strict: bool = True,
    root: _Player = "max",
    jobs: Optional[int] = None,
    cut: _Cut = "equal",
    algorithm: _Algorithm = "alphabeta",
    order: _Order = "as-written",
    guess: int = 0,
    seed: int = 1,
    name: Optional[str] = None,
) -> Iterator[Union[Tree, TreeError]]: ...
