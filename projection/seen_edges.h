// Inside the views: the block's edges drawn as an eye sees the block.
#pragma once

#include "draw/draw.h"
#include "fit/fit.h"
#include "visibility/visibility.h"

// Draws the block's 18 edges placed at `sp`. With `mode` Show that is
// DrawEdges(sp), today's lines. Otherwise each edge is cut into the pieces
// that `eye` sees and those the block hides (ClassifyEdges), what a visible
// line covers is taken from the hidden pieces in the picture before it is
// rounded (`at`, and in a central view `w`, the w' of each vertex by which
// the projection divided it; null in a parallel view), and the pieces are
// drawn as DrawEdges(sp, pieces, ...) draws them for `mode`. BuildModel
// must have run.
void DrawSeenEdges(const ScreenPoints& sp, const PicturePoints& at, const Real* w, HiddenMode mode, const Eye& eye);
