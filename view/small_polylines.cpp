#include "small_polylines.h"

namespace quenby {

bool DrawnAsBox(const TPolyRec& record, QPoint a, QPoint b, SmallPolylines small)
{
    if (small == SmallPolylines::FromPoints || !record.PointsWithinBounds || record.Parts.size() != 1 ||
        record.Parts[0] != 0)
        return false;
    const int across = b.x() - a.x(), upDown = b.y() - a.y();
    if (across < 0 || across > 1 || upDown < 0 || upDown > 1 || across + upDown == 0)
        return false;
    // Its points visit the pixels of every corner only when they reach the sides of its box.
    if ((across != 0 && !record.PointsReachLeftAndRight) || (upDown != 0 && !record.PointsReachBottomAndTop))
        return false;
    return across + upDown == 1 || small == SmallPolylines::WithinTwoByTwo;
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
