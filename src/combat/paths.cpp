/*
 * Supplies the point lists that paths are made of and hands path settings to a field visitor under
 * string keys. Points come either from a list given directly or from a named tween path looked up
 * on request. PathUtil then mirrors and shifts them through one working list, ListPointTemp, which
 * its helpers overwrite on each call.
 */
#include "combat/paths.h"

#include "engine/base/base.h"

PathData PathData::getSimplePath(std::vector<engine::Vector3> list) {
    PathData data;
    data.pathArray = PointList(std::move(list));
    return data;
}

void PathData::VisitFields(engine::FieldVisitor& v) {
    v("delay", delay);
    v("pathArray", *pathArray);
    v("isClosePath", isClosePath);
    v("pathType", pathType);
    v("pathMode", pathMode);
    v("relative", relative);
    v("easeType", easeType);
    v("flipX", flipX);
    v("flipY", flipY);
    v("offet", offet);
    v("loopValue", loopValue);
    v("loopType", loopType);
}

// The name is looked up on every call, and an unknown one yields an empty list. The points come
// back without flipX, flipY or offet applied.
std::vector<engine::Vector3> PathInfor::getPath() const {
    engine::tween::TweenPath* path = engine::tween::FindPath(PathName);
    return path ? path->WorldPoints() : std::vector<engine::Vector3>{};
}

void PathInfor::VisitFields(engine::FieldVisitor& v) {
    v("PathName", PathName);
    v("isClosePath", isClosePath);
    v("pathType", pathType);
    v("relative", relative);
    v("easeType", easeType);
    v("flipX", flipX);
    v("flipY", flipY);
    v("offet", offet);
}

void MovePathCustom::VisitFields(engine::FieldVisitor& v) {
    v("pathType", pathType);
    v("pathMode", pathMode);
    v("PathRs", PathRs);
    v("flipX", flipX);
    v("flipY", flipY);
    v("offset", offset);
}

void FlyoutInfor::VisitFields(engine::FieldVisitor& v) {
    v("startPosID", startPosID);
    v("speedMove", speedMove);
    v("pathData", pathData);
    v("pathDebug", pathDebug);
    v("ColorDebug", ColorDebug);
}

PathUtil::Points PathUtil::ListPointFlipX(const Points& pos, float xPivot) {
    ListPointTemp = pos;
    // Mirrors about the vertical line x = xPivot: with a pivot of 1, x = 3 becomes 2 - 3 = -1.
    for (engine::Vector3& p : ListPointTemp) p.x = 2.0f * xPivot - p.x;
    return ListPointTemp;
}

PathUtil::Points PathUtil::ListPointFlipY(const Points& pos, float yPivot) {
    engine::Debug::Log("flip y");
    ListPointTemp = pos;
    for (engine::Vector3& p : ListPointTemp) p.y = 2.0f * yPivot - p.y;
    return ListPointTemp;
}

PathUtil::Points PathUtil::ListPointOffset(const Points& pos, engine::Vector3 offset) {
    ListPointTemp = pos;
    for (engine::Vector3& p : ListPointTemp) p = p + offset;
    return ListPointTemp;
}

// With no flip and a zero offset the result is `pos` itself, otherwise ListPointTemp, so a caller
// must copy the points to keep them past the next helper call.
const PathUtil::Points& PathUtil::GetListPoint(const Points& pos, bool flipx, bool flipy,
                                                engine::Vector3 offset) {
    // A step may read ListPointTemp itself; each helper then works on it in place.
    const Points* result = &pos;
    if (flipx) {
        ListPointFlipX(*result, 0.0f);
        result = &ListPointTemp;
    }
    if (flipy) {
        ListPointFlipY(*result, 0.0f);
        result = &ListPointTemp;
    }
    // The shift comes after the flips so that it is not mirrored: x = 3 flipped and offset by 1
    // gives -2, not -4.
    if (!(offset == engine::Vector3::zero())) {
        ListPointOffset(*result, offset);
        result = &ListPointTemp;
    }
    return *result;
}
