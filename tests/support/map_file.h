#pragma once

#include "support/memory_shapefile.h"
#include "support/shapefile_writer.h"

#include "view/map_layers.h"
#include "view/view_transform.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quenby::test {

struct MapXY {
    std::int64_t X, Y;
};

// A box of 100 x 100 pixels showing map units 0..100 one to one: map point (X, Y) lands on box
// pixel (X, 100 - Y).
inline MapView OneToOne()
{
    return {1.0, 50, 50, 100, 100};
}

inline std::vector<MapXY> Square(std::int64_t from, std::int64_t to)
{
    return {{from, from}, {to, from}, {to, to}, {from, to}, {from, from}};
}

// A shapefile built in memory record by record, coordinates given in map units, read as a data
// set when its layers are asked for.
class MapFile {
public:
    // bounds: the record's box when it should differ from its points' bounds.
    MapFile& Polygon(const std::vector<std::int32_t>& parts, const std::vector<MapXY>& points,
                     std::optional<TRect> bounds = std::nullopt)
    {
        std::optional<std::vector<double>> box;
        if (bounds)
            box = std::vector<double>{Units(bounds->Left), Units(bounds->Bottom), Units(bounds->Right), Units(bounds->Top)};
        file_.Polygon(parts, InUnits(points), box);
        return *this;
    }
    MapFile& Polyline(const std::vector<std::int32_t>& parts, const std::vector<MapXY>& points)
    {
        file_.Polyline(parts, InUnits(points));
        return *this;
    }
    MapFile& Point(MapXY p)
    {
        file_.Point({Units(p.X), Units(p.Y)});
        return *this;
    }
    const MapLayers& Layers()
    {
        dataSet_ = DataSetFromBytes(file_.Bytes());
        layers_ = MapLayers::Of(dataSet_.get());
        return layers_;
    }

private:
    static std::vector<XY> InUnits(const std::vector<MapXY>& points)
    {
        std::vector<XY> xy;
        for (const MapXY& p : points)
            xy.push_back({Units(p.X), Units(p.Y)});
        return xy;
    }

    MainFileBuilder file_;
    std::unique_ptr<TESRIDataSet> dataSet_;
    MapLayers layers_;
};

} // namespace quenby::test
