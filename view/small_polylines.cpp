#include "small_polylines.h"

namespace quenby {

bool DrawnAsBox(const TPolyRec& record, QPoint a, QPoint b, SmallPolylines small)
{
    if (small == SmallPolylines::FromPoints || !record.PointsWithinBounds || record.Parts.size() != 1 ||
        record.Parts[0] != 0)
        return false;
    if (a == b || !WithinTwoByTwoPixels(a, b))
        return false;
    const bool across = a.x() != b.x(), upDown = a.y() != b.y();
    // Its points reach both columns (or both rows) of the box only when they reach its sides.
    if ((across && !record.PointsReachLeftAndRight) || (upDown && !record.PointsReachBottomAndTop))
        return false;
    return !(across && upDown) || small == SmallPolylines::WithinTwoByTwo;
}

int CourseOfBox(QPoint a, QPoint b, BoxCourse& course)
{
    if (a.x() == b.x() || a.y() == b.y()) {
        course[0] = a;
        course[1] = b;
        return 2;
    }
    course = {a, QPoint(b.x(), a.y()), b, QPoint(a.x(), b.y()), a};
    return 5;
}

} // namespace quenby
