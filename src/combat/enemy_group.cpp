/*
 * Each helper copies the point list and changes the copy, so the caller's path stays as it was;
 * GetListPoint chains them.
 */
#include "combat/enemy_group.h"

namespace PathUtil {

std::vector<engine::Vector3> ListPointFlipX(const std::vector<engine::Vector3>& pos, float xPivot) {
    std::vector<engine::Vector3> out = pos;
    // Reflection about the pivot: with xPivot = 1, a point at 3 lands on -1.
    for (engine::Vector3& p : out) p.x = 2.0f * xPivot - p.x;
    return out;
}

std::vector<engine::Vector3> ListPointFlipY(const std::vector<engine::Vector3>& pos, float yPivot) {
    engine::Debug::Log("flip y");
    std::vector<engine::Vector3> out = pos;
    for (engine::Vector3& p : out) p.y = 2.0f * yPivot - p.y;
    return out;
}

std::vector<engine::Vector3> ListPointOffset(const std::vector<engine::Vector3>& pos, engine::Vector3 offset) {
    std::vector<engine::Vector3> out = pos;
    for (engine::Vector3& p : out) p = p + offset;
    return out;
}

std::vector<engine::Vector3> GetListPoint(const std::vector<engine::Vector3>& pos, bool flipx, bool flipy,
                                          engine::Vector3 offset) {
    std::vector<engine::Vector3> out = pos;
    if (flipx) out = ListPointFlipX(out, 0.0f);
    if (flipy) out = ListPointFlipY(out, 0.0f);
    // The shift comes after the mirroring, so it is not mirrored itself: x = 2 flipped and shifted
    // by 1 gives -1, not -3.
    if (offset != engine::Vector3::zero()) out = ListPointOffset(out, offset);
    return out;
}

}  // namespace PathUtil
