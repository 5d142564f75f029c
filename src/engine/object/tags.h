#pragma once
// Tags and layers: process-wide registries of names.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace Tags {
// "Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController"
// are always defined.
void Define(std::string_view tag);
bool IsDefined(std::string_view tag);
std::vector<std::string> All();
}  // namespace Tags

struct LayerMask {
    int value = 0;
    // -1 for an unknown name. Built in: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast",
    // 4 "Water", 5 "UI".
    static int NameToLayer(std::string_view name);
    static std::string LayerToName(int layer);  // "" when unnamed or out of range
    static void SetLayerName(int layer, std::string_view name);
    // Bit mask of the named layers (unknown names are skipped).
    static int GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace engine
