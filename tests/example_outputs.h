// The example tree of the README and the manual page, and what each
// output of the program makes of it, as the tests expect it byte for byte.
#ifndef TARVOK_TESTS_EXAMPLE_OUTPUTS_H_
#define TARVOK_TESTS_EXAMPLE_OUTPUTS_H_

#include <string>

// The strings here pin one small tree and the text expected for it in each output form, so a
// change to the tree's numbers means reworking them all by hand. The root maximizes over three
// minimizing moves worth min(3,12,8) = 3, min(2,4,6) = 2 and min(14,5,2) = 2, which makes the root
// 3. The graph texts are joined to a shared opening when the program starts, while the others are
// plain literals.
inline const std::string example = "((3,12,8),(2,4,6),(14,5,2))";

// Moves count from 1, so [2, 2] is the second reply to move 2. Once move 1 guarantees 3, the leaf
// 2 caps move 2 below that, and its leaves 4 and 6 are skipped: 13 - 2 = 11 positions visited, 9 -
// 2 = 7 leaves.
inline const std::string exampleJson =
    "{\"value\": 3, \"best_moves\": [1], \"move_values\": [3, 2, 2], "
    "\"line\": [{\"move\": 1, \"value\": 3}, {\"move\": 1, \"value\": 3}], "
    "\"positions\": 13, \"leaves\": 9, \"height\": 2, \"alpha_beta\": "
    "{\"value\": 3, \"visited\": 11, \"leaves_visited\": 7, \"pruned\": "
    "[[2, 2], [2, 3]]}}\n";
inline const std::string exampleReport =
    "value:        3\n"
    "to move:      max, the maximizing player\n"
    "best move:    1\n"
    "move values:  1: 3, 2: 2, 3: 2\n"
    "line of play: 1 (3), 1 (3)\n"
    "size:         13 positions, 9 without children, height 2\n"
    "alpha-beta:   value 3, visits 11 of 13 positions and 7 of 9 without "
    "children\n"
    "pruned:       2.2, 2.3\n";

// Move 3 loses nothing to pruning because 14 and 5 both exceed 3, and the 2 that settles it comes
// last. The star follows the line of play from the root to leaf 3.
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

// Row for row the same as the drawing above; only the branch characters differ.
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

// Move 2's hidden count is still 3, since its pruned leaves are included. The star carries on to
// the summary row under move 1.
inline const std::string exampleDrawingToLevel1 =
    "max 3 *\n"
    "├── min 3 *\n"
    "│   └── not drawn, 3 positions *\n"
    "├── min 2\n"
    "│   └── not drawn, 3 positions\n"
    "└── min 2\n"
    "    └── not drawn, 3 positions\n";

// Must stay above the graphs that append to it, as their initializers read it.
inline const std::string graphHead =
    "digraph tarvok {\n  rankdir=TB;\n  ordering=out;\n";

// Numbers skip the hidden positions: node 2 stands for 2 to 4, so move 2 is node 5.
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

#endif  // TARVOK_TESTS_EXAMPLE_OUTPUTS_H_
