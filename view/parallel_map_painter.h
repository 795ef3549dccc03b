#pragma once

#include "map_layers.h"
#include "paint_stop.h"
#include "view_transform.h"

#include <cstdint>
#include <memory>
#include <vector>

class QImage;

namespace quenby {

class HelperThreads;
class LineStamps;
class MarkerLayer;
class SmoothStamps;

// The map painter of the window and the tools: paints exactly what the reference MapPainter
// paints, pixel for pixel, with the work shared among threads.
// The records are taken in runs: every thread culls runs and converts their points to box
// pixels (repeats dropped) ahead of the drawing, and the calling thread draws the converted
// runs in list order, so that later records still cover earlier ones. Small lists are painted
// by the calling thread alone. One painter paints one picture at a time; it keeps its buffers
// from one paint to the next.
class ParallelMapPainter {
public:
    // threads: how many threads convert, the calling one included; at least 1.
    explicit ParallelMapPainter(int threads = 2);
    ~ParallelMapPainter();
    ParallelMapPainter(const ParallelMapPainter&) = delete;
    ParallelMapPainter& operator=(const ParallelMapPainter&) = delete;

    // Fills the box (0, 0, mapping.Width, mapping.Height) of target with the background, then
    // draws the shown list of layers as mapping places it (nothing more before a fitted view),
    // by the rules of map_style.h: in target's device pixels, with the widths and sizes of the
    // mapping's picture style (a mapping made ForPicture). Records whose bounds miss the view are skipped before any
    // point of theirs is converted; for a view of a small part of the map, layers with a grid
    // give only the records near it to look at (the first such view files the grid). Gives up when stop says so, asked between records and every
    // few thousand points of a long part: then false is returned and target holds part of the
    // picture. Rethrows what a helper thread threw.
    bool Paint(QImage& target, const MapLayers& layers, const ScreenMapping& mapping, const PaintStop& stop = {});
    bool Paint(QImage& target, const MapLayers& layers, const MapView& view, const PaintStop& stop = {});

private:
    struct Runs;

    int threads_;
    std::unique_ptr<Runs> runs_;
    std::unique_ptr<HelperThreads> helpers_; // the threads_ - 1 helpers, kept waiting between paints
    std::unique_ptr<MarkerLayer> markers_; // kept: fresh memory costs more than clearing it
    std::unique_ptr<LineStamps> stamps_;   // small polylines' pixels, kept for the next paints
    std::unique_ptr<SmoothStamps> smoothStamps_; // small smoothed polylines' coverage, kept too
    std::vector<std::unique_ptr<MarkerLayer>> helperMarkers_; // the helpers' markers, kept too
    std::vector<int> near_;                // the records near a view of a small part of the map
    std::vector<std::uint64_t> nearMarks_; // room for finding them
};

} // namespace quenby
