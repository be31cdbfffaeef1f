// Sends a terminal the cells of the cells drawing that differ from what it shows: cursor moves
// to each changed stretch, colour changes only where the colour changes, characters as UTF-8.
#pragma once

#include <string>
#include <vector>

#include "term/cell_picture.h"

namespace term {

// Appends what turns shown into cells (columns x rows) and makes shown cells; an empty shown
// is a screen of unknown content, and every cell is sent.
void AppendCellChanges(const std::vector<Cell>& cells, int columns, int rows, Colours colours,
                       std::vector<Cell>& shown, std::string& out);

}  // namespace term
