// The example tree of the README and the manual page, and what each
// output of the program makes of it, as the tests expect it byte for byte.
#ifndef TARVOK_SUPPORT_EXAMPLE_OUTPUTS_H_
#define TARVOK_SUPPORT_EXAMPLE_OUTPUTS_H_

#include <string>

// Holds one small tree as input text and the literal outputs expected for it: JSON, report,
// drawings, graphs and search traces. Parentheses enclose the children of an inner position and
// bare numbers are leaves, so this text has a root, three moves and nine replies. The first group
// of strings takes the maximizing player at the root, the exampleMin group the minimizing one, and
// the traces return to the maximizing root. Nothing is computed from the tree text, so a change to
// a leaf must be carried by hand into the strings it affects. The strings are inline, so several
// test sources can include them without duplicate definitions.
inline const std::string example = "((3,12,8),(2,4,6),(14,5,2))";

// The minimums of the three moves are 3, 2 and 2, so only move 1 is best. Entries of "pruned" are
// paths of move numbers counted from 1, while "pruned_leaves" holds the values found there: [2, 2]
// is the leaf 4 and [2, 3] the leaf 6. Those two leaves are the difference between 13 positions
// and 11 visited.
inline const std::string exampleJson =
    "{\"value\": 3, \"best_moves\": [1], \"move_values\": [3, 2, 2], "
    "\"line\": [{\"move\": 1, \"value\": 3}, {\"move\": 1, \"value\": 3}], "
    "\"positions\": 13, \"leaves\": 9, \"height\": 2, \"alpha_beta\": "
    "{\"value\": 3, \"visited\": 11, \"leaves_visited\": 7, \"pruned\": "
    "[[2, 2], [2, 3]], \"pruned_leaves\": [4, 6]}}\n";
// Values start at column 15, except after "pruned leaves:", which fills the label column and
// pushes its values one further. Move 2 is listed with its full minimum, min(2, 4, 6) = 2,
// although the search stops after its first leaf.
inline const std::string exampleReport =
    "value:        3\n"
    "to move:      max, the maximizing player\n"
    "best move:    1\n"
    "move values:  1: 3, 2: 2, 3: 2\n"
    "line of play: 1 (3), 1 (3)\n"
    "size:         13 positions, 9 without children, height 2\n"
    "alpha-beta:   value 3, visits 11 of 13 positions and 7 of 9 without "
    "children\n"
    "pruned leaves: 4, 6\n"
    "pruned:       2.2, 2.3\n";

// A star follows the line of play from the root to leaf 3. A pruned child keeps its place but
// shows a count instead of its value. Below the last move the prefix is blanks instead of a bar,
// since no sibling follows.
inline const std::string exampleDrawing =
    "max 3 *\n"
    "├── min 3 *\n"
    "│   ├── leaf 3 *\n"
    "│   ├── leaf 12\n"
    "│   └── leaf 8\n"
    "├── min 2\n"
    "│   ├── leaf 2\n"
    "│   ├── pruned, 1 position\n"
    "│   └── pruned, 1 position\n"
    "└── min 2\n"
    "    ├── leaf 14\n"
    "    ├── leaf 5\n"
    "    └── leaf 2\n";

// Matches exampleDrawing line for line, with each branch mark replaced by ASCII characters of the
// same width, so the columns agree.
inline const std::string exampleAsciiDrawing =
    "max 3 *\n"
    "|-- min 3 *\n"
    "|   |-- leaf 3 *\n"
    "|   |-- leaf 12\n"
    "|   `-- leaf 8\n"
    "|-- min 2\n"
    "|   |-- leaf 2\n"
    "|   |-- pruned, 1 position\n"
    "|   `-- pruned, 1 position\n"
    "`-- min 2\n"
    "    |-- leaf 14\n"
    "    |-- leaf 5\n"
    "    `-- leaf 2\n";

// The children of each move collapse into one line with their count. The star stays on the first
// such line because the line of play continues into it, and the two pruned children of move 2 are
// simply part of its 3 positions.
inline const std::string exampleDrawingToLevel1 =
    "max 3 *\n"
    "├── min 3 *\n"
    "│   └── not drawn, 3 positions *\n"
    "├── min 2\n"
    "│   └── not drawn, 3 positions\n"
    "└── min 2\n"
    "    └── not drawn, 3 positions\n";

// Shared opening of the graphs, whose own text supplies the closing brace. It must stay defined
// above them, because their initializers read it. In Graphviz, ordering=out keeps children in the
// order their edges are written, so moves stay left to right.
inline const std::string graphHead =
    "digraph tarvok {\n  rankdir=TB;\n  ordering=out;\n";

// Numbers count positions in preorder over the whole tree, including those not drawn. A
// placeholder takes the number of the first position it replaces: 2 stands for 2 to 4, so the next
// move is 5, just as in exampleGraph.
inline const std::string exampleGraphToLevel1 =
    graphHead +
    "  0 [shape=triangle, label=\"3\"];\n"
    "  1 [shape=invtriangle, label=\"3\"];\n"
    "  0 -> 1 [style=bold];\n"
    "  2 [shape=plaintext, label=\"3 positions\"];\n"
    "  1 -> 2 [style=bold];\n"
    "  5 [shape=invtriangle, label=\"2\"];\n"
    "  0 -> 5;\n"
    "  6 [shape=plaintext, label=\"3 positions\"];\n"
    "  5 -> 6;\n"
    "  9 [shape=invtriangle, label=\"2\"];\n"
    "  0 -> 9;\n"
    "  10 [shape=plaintext, label=\"3 positions\"];\n"
    "  9 -> 10;\n"
    "}\n";

// The whole exampleGraph of the example: its two levels below the root are the
// whole tree.
inline const std::string exampleGraph =
    graphHead +
    "  0 [shape=triangle, label=\"3\"];\n"
    "  1 [shape=invtriangle, label=\"3\"];\n"
    "  0 -> 1 [style=bold];\n"
    "  2 [shape=box, label=\"3\"];\n"
    "  1 -> 2 [style=bold];\n"
    "  3 [shape=box, label=\"12\"];\n"
    "  1 -> 3;\n"
    "  4 [shape=box, label=\"8\"];\n"
    "  1 -> 4;\n"
    "  5 [shape=invtriangle, label=\"2\"];\n"
    "  0 -> 5;\n"
    "  6 [shape=box, label=\"2\"];\n"
    "  5 -> 6;\n"
    "  7 [shape=box, label=\"4\", color=grey, "
    "fontcolor=grey];\n"
    "  5 -> 7 [style=dashed, color=grey];\n"
    "  8 [shape=box, label=\"6\", color=grey, "
    "fontcolor=grey];\n"
    "  5 -> 8 [style=dashed, color=grey];\n"
    "  9 [shape=invtriangle, label=\"2\"];\n"
    "  0 -> 9;\n"
    "  10 [shape=box, label=\"14\"];\n"
    "  9 -> 10;\n"
    "  11 [shape=box, label=\"5\"];\n"
    "  9 -> 11;\n"
    "  12 [shape=box, label=\"2\"];\n"
    "  9 -> 12;\n"
    "}\n";

// The example with the minimizing player at the root (--root=min), worked
// out by hand: the root's moves are worth 12, 6 and 14 to the maximizing
// player, so the root takes 6, move 2, and within it the leaf 6, move 3.
// The search: move 1 sets beta to 12, move 2 lowers it to 6, and move 3's
// first leaf, 14, reaches 6: its 5 and 2 (paths 3.2, 3.3) are pruned.
inline const std::string exampleMinJson =
    "{\"value\": 6, \"best_moves\": [2], \"move_values\": [12, 6, 14], "
    "\"line\": [{\"move\": 2, \"value\": 6}, {\"move\": 3, \"value\": 6}], "
    "\"positions\": 13, \"leaves\": 9, \"height\": 2, \"alpha_beta\": "
    "{\"value\": 6, \"visited\": 11, \"leaves_visited\": 7, \"pruned\": "
    "[[3, 2], [3, 3]], \"pruned_leaves\": [5, 2]}}\n";
// The visit counts equal those of exampleReport only because two leaves are pruned in each case;
// here they are the last two of move 3 instead of move 2.
inline const std::string exampleMinReport =
    "value:        6\n"
    "to move:      min, the minimizing player\n"
    "best move:    2\n"
    "move values:  1: 12, 2: 6, 3: 14\n"
    "line of play: 2 (6), 3 (6)\n"
    "size:         13 positions, 9 without children, height 2\n"
    "alpha-beta:   value 6, visits 11 of 13 positions and 7 of 9 without "
    "children\n"
    "pruned leaves: 5, 2\n"
    "pruned:       3.2, 3.3\n";
// The players swap levels, so the moves now show maximums. Move 2 is drawn in full because 2, 4
// and 6 all stay below the 12 from move 1, leaving nothing to cut.
inline const std::string exampleMinDrawing =
    "min 6 *\n"
    "├── max 12\n"
    "│   ├── leaf 3\n"
    "│   ├── leaf 12\n"
    "│   └── leaf 8\n"
    "├── max 6 *\n"
    "│   ├── leaf 2\n"
    "│   ├── leaf 4\n"
    "│   └── leaf 6 *\n"
    "└── max 14\n"
    "    ├── leaf 14\n"
    "    ├── pruned, 1 position\n"
    "    └── pruned, 1 position\n";
// Numbers match exampleGraph, as the tree is the same, but the shapes swap: the upright triangle
// is the maximizing player and the inverted one the minimizing player. The bold path runs 0, 5, 8,
// and the grey, dashed leaves are 11 and 12.
inline const std::string exampleMinGraph =
    graphHead +
    "  0 [shape=invtriangle, label=\"6\"];\n"
    "  1 [shape=triangle, label=\"12\"];\n"
    "  0 -> 1;\n"
    "  2 [shape=box, label=\"3\"];\n"
    "  1 -> 2;\n"
    "  3 [shape=box, label=\"12\"];\n"
    "  1 -> 3;\n"
    "  4 [shape=box, label=\"8\"];\n"
    "  1 -> 4;\n"
    "  5 [shape=triangle, label=\"6\"];\n"
    "  0 -> 5 [style=bold];\n"
    "  6 [shape=box, label=\"2\"];\n"
    "  5 -> 6;\n"
    "  7 [shape=box, label=\"4\"];\n"
    "  5 -> 7;\n"
    "  8 [shape=box, label=\"6\"];\n"
    "  5 -> 8 [style=bold];\n"
    "  9 [shape=triangle, label=\"14\"];\n"
    "  0 -> 9;\n"
    "  10 [shape=box, label=\"14\"];\n"
    "  9 -> 10;\n"
    "  11 [shape=box, label=\"5\", color=grey, fontcolor=grey];\n"
    "  9 -> 11 [style=dashed, color=grey];\n"
    "  12 [shape=box, label=\"2\", color=grey, fontcolor=grey];\n"
    "  9 -> 12 [style=dashed, color=grey];\n"
    "}\n";

// The search's events, as --trace --json and --trace write them: 23 of
// them, worked out by hand.
inline const std::string exampleJsonTrace =
    "{\"event\": \"enter\", \"path\": [], \"player\": \"max\", \"alpha\": -2147483648, \"beta\": 2147483647}\n"
    "{\"event\": \"enter\", \"path\": [1], \"player\": \"min\", \"alpha\": -2147483648, \"beta\": 2147483647}\n"
    "{\"event\": \"enter\", \"path\": [1, 1], \"player\": \"leaf\", \"alpha\": -2147483648, \"beta\": 2147483647}\n"
    "{\"event\": \"leave\", \"path\": [1, 1], \"value\": 3, \"bound\": \"exact\", \"alpha\": -2147483648, \"beta\": 2147483647}\n"
    "{\"event\": \"enter\", \"path\": [1, 2], \"player\": \"leaf\", \"alpha\": -2147483648, \"beta\": 3}\n"
    "{\"event\": \"leave\", \"path\": [1, 2], \"value\": 12, \"bound\": \"exact\", \"alpha\": -2147483648, \"beta\": 3}\n"
    "{\"event\": \"enter\", \"path\": [1, 3], \"player\": \"leaf\", \"alpha\": -2147483648, \"beta\": 3}\n"
    "{\"event\": \"leave\", \"path\": [1, 3], \"value\": 8, \"bound\": \"exact\", \"alpha\": -2147483648, \"beta\": 3}\n"
    "{\"event\": \"leave\", \"path\": [1], \"value\": 3, \"bound\": \"exact\", \"alpha\": -2147483648, \"beta\": 3}\n"
    "{\"event\": \"enter\", \"path\": [2], \"player\": \"min\", \"alpha\": 3, \"beta\": 2147483647}\n"
    "{\"event\": \"enter\", \"path\": [2, 1], \"player\": \"leaf\", \"alpha\": 3, \"beta\": 2147483647}\n"
    "{\"event\": \"leave\", \"path\": [2, 1], \"value\": 2, \"bound\": \"exact\", \"alpha\": 3, \"beta\": 2147483647}\n"
    "{\"event\": \"cut\", \"path\": [2], \"value\": 2, \"alpha\": 3, \"beta\": 2147483647, \"skipped\": [[2, 2], [2, 3]]}\n"
    "{\"event\": \"leave\", \"path\": [2], \"value\": 2, \"bound\": \"upper\", \"alpha\": 3, \"beta\": 2147483647}\n"
    "{\"event\": \"enter\", \"path\": [3], \"player\": \"min\", \"alpha\": 3, \"beta\": 2147483647}\n"
    "{\"event\": \"enter\", \"path\": [3, 1], \"player\": \"leaf\", \"alpha\": 3, \"beta\": 2147483647}\n"
    "{\"event\": \"leave\", \"path\": [3, 1], \"value\": 14, \"bound\": \"exact\", \"alpha\": 3, \"beta\": 2147483647}\n"
    "{\"event\": \"enter\", \"path\": [3, 2], \"player\": \"leaf\", \"alpha\": 3, \"beta\": 14}\n"
    "{\"event\": \"leave\", \"path\": [3, 2], \"value\": 5, \"bound\": \"exact\", \"alpha\": 3, \"beta\": 14}\n"
    "{\"event\": \"enter\", \"path\": [3, 3], \"player\": \"leaf\", \"alpha\": 3, \"beta\": 5}\n"
    "{\"event\": \"leave\", \"path\": [3, 3], \"value\": 2, \"bound\": \"exact\", \"alpha\": 3, \"beta\": 5}\n"
    "{\"event\": \"leave\", \"path\": [3], \"value\": 2, \"bound\": \"exact\", \"alpha\": 3, \"beta\": 5}\n"
    "{\"event\": \"leave\", \"path\": [], \"value\": 3, \"bound\": \"exact\", \"alpha\": 3, \"beta\": 2147483647}\n";

// The same 23 events as exampleJsonTrace: 11 enters, 11 leaves and one cut. Indentation is two
// spaces a level, and the int limits appear as -inf and +inf. Move 2 leaves with "≤ 2" because its
// skipped leaves could only lower it. Move 3 also ends at 2, below alpha 3, but its last leaf
// brought that value, so there is nothing to skip, no cut is written and the value is exact.
inline const std::string exampleTrace =
    "enter root: max [-inf, +inf]\n"
    "  enter 1: min [-inf, +inf]\n"
    "    enter 1.1: leaf [-inf, +inf]\n"
    "    leave 1.1: 3 [-inf, +inf]\n"
    "    enter 1.2: leaf [-inf, 3]\n"
    "    leave 1.2: 12 [-inf, 3]\n"
    "    enter 1.3: leaf [-inf, 3]\n"
    "    leave 1.3: 8 [-inf, 3]\n"
    "  leave 1: 3 [-inf, 3]\n"
    "  enter 2: min [3, +inf]\n"
    "    enter 2.1: leaf [3, +inf]\n"
    "    leave 2.1: 2 [3, +inf]\n"
    "  cut 2: 2 ≤ alpha 3, skips 2.2, 2.3\n"
    "  leave 2: ≤ 2 [3, +inf]\n"
    "  enter 3: min [3, +inf]\n"
    "    enter 3.1: leaf [3, +inf]\n"
    "    leave 3.1: 14 [3, +inf]\n"
    "    enter 3.2: leaf [3, 14]\n"
    "    leave 3.2: 5 [3, 14]\n"
    "    enter 3.3: leaf [3, 5]\n"
    "    leave 3.3: 2 [3, 5]\n"
    "  leave 3: 2 [3, 5]\n"
    "leave root: 3 [3, +inf]\n";

#endif  // TARVOK_SUPPORT_EXAMPLE_OUTPUTS_H_
