#pragma once
// A small content folder for the confirm-box screenshots: the shipped box templates and one
// scene "BoxDemo" (camera, event system, a 540 x 960 canvas and an Open button at canvas
// (0, -350) whose click calls Open() on the canvas's `openerClass` behaviour).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/base/color.h"

namespace core_testing {

// Makes "<temp>/<folder>_<pid>" afresh with content/ inside; returns that folder.
inline std::filesystem::path WriteBoxDemoContent(std::string_view folder,
                                                 std::string_view openerClass) {
    const auto dir = std::filesystem::path(::testing::TempDir()) /
                     (std::string(folder) + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "content/Scenes");
    std::filesystem::copy(std::filesystem::path(KELVARIN_CONTENT_DIR) / "Quillon2x",
                          dir / "content/Quillon2x", std::filesystem::copy_options::recursive);
    const std::string opener(openerClass);
    std::ofstream(dir / "content/Scenes/BoxDemo.json")
        << R"({ "kind": "scene", "objects": [
      { "name": "Main Camera", "tag": "MainCamera", "transform": { "position": [0, 0, -10] },
        "components": [ { "type": "Camera", "fields": { "orthographicSize": 5, "backgroundColor": "#101010" } } ] },
      { "name": "EventSystem", "components": [ { "type": "EventSystem" } ] },
      { "name": "Canvas", "components": [ { "type": "RectTransform" },
          { "type": "Canvas", "fields": { "renderMode": "ScreenSpaceOverlay", "scaleMode": "ScaleWithScreenSize",
                                          "referenceResolution": [540, 960] } },
          { "type": ")" +
               opener + R"(", "id": "opener" } ],
        "children": [ { "name": "Open", "components": [
          { "type": "RectTransform", "fields": { "anchoredPosition": [0, -350], "sizeDelta": [200, 80] } },
          { "type": "Image", "fields": { "color": "#2980B9" } },
          { "type": "Button", "fields": { "onClick": { "calls": [
              { "target": { "ref": "#opener" }, "component": ")" +
               opener + R"(", "method": "Open" } ] } } } ] } ] }
    ] })";
    return dir;
}

// Within 12 of each channel: screenshots are blended and scaled.
inline bool Near(engine::Color32 c, int r, int g, int b) {
    return std::abs(c.r - r) <= 12 && std::abs(c.g - g) <= 12 && std::abs(c.b - b) <= 12;
}

}  // namespace core_testing
