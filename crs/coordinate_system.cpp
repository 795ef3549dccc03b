#include "coordinate_system.h"

#include <proj.h>

#include <algorithm>
#include <memory>
#include <string>

namespace quenby {

namespace {

// A PROJ identification below this is a guess (a datum that matches, a name that does not).
constexpr int ConfidentMatch = 90;

struct ContextDeleter {
    void operator()(PJ_CONTEXT* context) const { proj_context_destroy(context); }
};
using Context = std::unique_ptr<PJ_CONTEXT, ContextDeleter>;

struct ObjectDeleter {
    void operator()(PJ* object) const { proj_destroy(object); }
};
using Object = std::unique_ptr<PJ, ObjectDeleter>;

struct ListDeleter {
    void operator()(PJ_OBJ_LIST* list) const { proj_list_destroy(list); }
};

Context QuietOfflineContext()
{
    Context context(proj_context_create());
    if (!context)
        return context;
    // Nothing leaves the machine and nothing is written: no network, no grid cache (which
    // PROJ would otherwise keep in the user's writable folder), no messages on stderr.
    proj_context_set_enable_network(context.get(), 0);
    proj_grid_cache_set_enable(context.get(), 0);
    proj_log_level(context.get(), PJ_LOG_NONE);
    return context;
}

// The horizontal coordinate system of crs: a bound one's source, a compound one's first part.
Object HorizontalPart(PJ_CONTEXT* context, Object crs)
{
    for (int depth = 0; crs && depth < 4; ++depth) {
        switch (proj_get_type(crs.get())) {
        case PJ_TYPE_BOUND_CRS:
            crs.reset(proj_get_source_crs(context, crs.get()));
            break;
        case PJ_TYPE_COMPOUND_CRS:
            crs.reset(proj_crs_get_sub_crs(context, crs.get(), 0));
            break;
        default:
            return crs;
        }
    }
    return crs;
}

CoordinateSystemKind KindOf(const PJ* crs)
{
    switch (proj_get_type(crs)) {
    case PJ_TYPE_GEOGRAPHIC_2D_CRS:
    case PJ_TYPE_GEOGRAPHIC_3D_CRS:
    case PJ_TYPE_GEOGRAPHIC_CRS:
        return CoordinateSystemKind::Geographic;
    case PJ_TYPE_PROJECTED_CRS:
        return CoordinateSystemKind::Projected;
    default:
        return CoordinateSystemKind::Other;
    }
}

// The EPSG code of the best match when PROJ is sure of it and no other match is as good.
std::optional<int> ConfidentEpsgCode(PJ_CONTEXT* context, const PJ* crs)
{
    int* confidence = nullptr;
    const std::unique_ptr<PJ_OBJ_LIST, ListDeleter> matches(proj_identify(context, crs, "EPSG", nullptr, &confidence));
    const std::unique_ptr<int, void (*)(int*)> confidenceOwner(confidence, proj_int_list_destroy);
    if (!matches || !confidence)
        return std::nullopt;
    const int count = proj_list_get_count(matches.get());
    if (count < 1 || confidence[0] < ConfidentMatch)
        return std::nullopt;
    if (count > 1 && confidence[1] >= confidence[0])
        return std::nullopt; // two candidates as good as each other: no code
    const Object best(proj_list_get(context, matches.get(), 0));
    const char* code = best ? proj_get_id_code(best.get(), 0) : nullptr;
    if (!code)
        return std::nullopt;
    try {
        std::size_t used = 0;
        const int value = std::stoi(code, &used);
        if (used == std::char_traits<char>::length(code))
            return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::optional<CoordinateSystem> Describe(PJ_CONTEXT* context, const PJ* crs)
{
    CoordinateSystem result;
    const char* name = proj_get_name(crs);
    result.Name = name ? name : "";
    result.Kind = KindOf(crs);
    result.EpsgCode = ConfidentEpsgCode(context, crs);
    const Object axes(proj_crs_get_coordinate_system(context, crs));
    if (axes && proj_cs_get_axis_count(context, axes.get()) > 0) {
        const char* unitName = nullptr;
        double factor = 0;
        if (proj_cs_get_axis_info(context, axes.get(), 0, nullptr, nullptr, nullptr, &factor, &unitName, nullptr,
                                  nullptr)) {
            result.UnitName = unitName ? unitName : "";
            result.UnitFactor = factor;
        }
    }
    return result;
}

} // namespace

std::optional<CoordinateSystem> CoordinateSystemFromWkt(std::string_view text)
{
    // PROJ reads a C string: a text with a zero byte in it is not the text PROJ would see.
    if (text.empty() || text.find('\0') != std::string_view::npos)
        return std::nullopt;
    const Context context = QuietOfflineContext();
    if (!context)
        return std::nullopt;
    const std::string wkt(text);
    const char* const options[] = {"STRICT=NO", nullptr};
    PROJ_STRING_LIST warnings = nullptr;
    PROJ_STRING_LIST errors = nullptr;
    Object object(proj_create_from_wkt(context.get(), wkt.c_str(), options, &warnings, &errors));
    proj_string_list_destroy(warnings);
    proj_string_list_destroy(errors);
    if (!object || !proj_is_crs(object.get()))
        return std::nullopt;
    const Object crs = HorizontalPart(context.get(), std::move(object));
    if (!crs)
        return std::nullopt;
    return Describe(context.get(), crs.get());
}

std::string_view KindName(CoordinateSystemKind kind)
{
    switch (kind) {
    case CoordinateSystemKind::Geographic: return "geographic";
    case CoordinateSystemKind::Projected: return "projected";
    case CoordinateSystemKind::Other: break;
    }
    return "other";
}

} // namespace quenby
