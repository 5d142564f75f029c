#pragma once
// Scene files and the scene manager.
//
// A scene is "Scenes/<Name>.json" under the content root:
//     { "kind": "scene", "objects": [ entry, ... ] }
// where each entry is an inline object or a template instance with overrides (see
// object_builder.h for the entry form). Object references between the scene's objects use
// {"ref": "#id"} or {"ref": "RootName/Child"}.
//
// Loading replaces every loaded scene (objects marked DontDestroyOnLoad stay, in the
// persistent scene). The change happens in the frame loop's SceneChange phase, after the
// frame's deferred destroys:
//   1. every object of the old scenes gets OnDisable/OnDestroy while all of them can still
//      be read; then they all read as none;
//   2. the new scene is created and made active, and its objects are built in file order
//      with all fields and references in place;
//   3. Awake/OnEnable run for all of them, in file order (depth first);
//   4. the sceneLoaded callbacks run;
//   5. Start runs before their first Update, in the next frame.
// A scene name with no file (or a file that does not parse) logs an error and changes
// nothing: the game goes on in its current scene.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/object/object.h"
#include "engine/time/time.h"

namespace engine {

// The scene manager's state in one engine: its load requests and sceneLoaded callbacks (see
// engine/systems for its phase slot). The SceneManager calls use the current engine's.
class SceneSystem : public EngineSystem {
public:
    SceneSystem();
    ~SceneSystem() override;
    // SceneChange slot: advances background loads and carries out, in the order made, the
    // requests that are ready.
    void Process();

    struct State;
    State& state() { return *state_; }

private:
    std::unique_ptr<State> state_;
};

namespace SceneManager {

// Replaces the loaded scenes with `name` at the end of the current frame (at once when no
// frame is running and no other load is under way). Returns false (error logged, nothing changes)
// when the scene file is missing or malformed. Requests run in the order made; a direct load made
// after an asynchronous one waits for it.
bool LoadScene(std::string_view name);

// Starts loading `name` in the background. The operation's progress rises over the next
// frames to 0.9; while allowSceneActivation() is false it stays at 0.9; once allowed, the
// scene replaces the loaded ones in that frame's SceneChange phase, progress becomes 1 and
// isDone true. Null (error logged, nothing changes) when the scene file is missing or
// malformed. Awaitable by routines (co_await op).
std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);

// The scene new objects go to; null only before any scene exists.
Scene* GetActiveScene();
Scene* GetSceneByName(std::string_view name);
int sceneCount();

// True when "Scenes/<name>.json" exists under the content root.
bool SceneExists(std::string_view name);

// sceneLoaded notification: runs after a scene's objects had Awake/OnEnable, before their
// Start. Callbacks run in the order added; one removed while the list runs is not called.
// An exception in one is logged and the others still run.
using SceneLoadedId = std::uint64_t;
SceneLoadedId AddSceneLoaded(std::function<void(Scene&)> callback);
void RemoveSceneLoaded(SceneLoadedId id);

}  // namespace SceneManager

}  // namespace engine
