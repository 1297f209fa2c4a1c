#pragma once

#include "log/linestore.h"
#include "tests/fuzz/storereference.h"

#include <vector>

// Hold a line store against the pieces its reference keeps; a difference ends the run.
// Ids, bytes, continuation marks and the byte count: cheap enough after every operation.
void checkStorePieces(const LineStore& store, const std::vector<StoreReference::Piece>& kept);
// The text, whole and between two places, with and without the bytes of escape sequences, each
// piece's cells, and the rows at a few widths against counting them byte by byte. All follow from
// the pieces alone, so the end of a run is enough: any state a script passes through is also the
// end of a shorter script.
void checkStoreTextAndRows(const LineStore& store, const std::vector<StoreReference::Piece>& kept);
