#pragma once
// Scenes (sets of root objects in order, with the persistent and prototype scenes) and the
// construction scope that holds back Awake/OnEnable until a batch is built and wired.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/ref.h"

namespace engine {

class GameObject;

// A set of root objects in order. Scenes are created and unloaded through these statics;
// the scene manager (scene module) builds loading on top. Pointers stay valid until the end of
// the frame in which the scene is unloaded.
class Scene {
public:
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }
    int buildIndex() const { return buildIndex_; }
    void SetBuildIndex(int index) { buildIndex_ = index; }
    int handle() const { return handle_; }
    bool isLoaded() const { return loaded_; }
    bool IsValid() const { return loaded_; }
    int rootCount() const { return static_cast<int>(roots_.size() - rootHoles_); }
    // In order. Copy it to keep it across a change of the scene's roots (a destroy included).
    const std::vector<GameObject*>& GetRootGameObjects() const {
        if (rootHoles_ != 0) CloseRootHoles();
        return roots_;
    }

    // A new empty, loaded scene (not active).
    static Scene* Create(std::string name);
    // Where new objects go. Refuses (false) an unloaded or special scene.
    static bool SetActive(Scene* scene);
    static Scene* GetActive();
    // Destroys every object of the scene: OnDisable of all enabled behaviours, then OnDestroy
    // of all that had Awake, while every object of the scene can still be read; only then do
    // they all read as none. The scene is then removed (isLoaded false). If it was active, the
    // first remaining loaded scene becomes active.
    static void Unload(Scene* scene);
    // The scene of objects that survive scene loads (DontDestroyOnLoad).
    static Scene* Persistent();
    // A scene outside the world for object templates: its objects never get lifecycle steps
    // and are not found by Find. Instantiate copies them into the active scene.
    static Scene* Prototypes();
    // Loaded ordinary scenes in load order (not the persistent or prototype scene).
    static std::vector<Scene*> All();
    static Scene* GetByName(std::string_view name);
    // Moves a root object (with its children) to the end of another scene's roots.
    static void MoveGameObjectToScene(GameObject* object, Scene* scene);

private:
    friend class detail::World;
    // A root taken out leaves a null in roots_ (counted in rootHoles_) that the next read of
    // the list closes up, so taking out many roots one at a time stays linear.
    void CloseRootHoles() const;
    std::string name_;
    std::string path_;
    mutable std::vector<GameObject*> roots_;
    mutable std::size_t rootHoles_ = 0;
    int buildIndex_ = -1;
    int handle_ = 0;
    bool loaded_ = true;
    bool special_ = false;     // persistent or prototypes
    bool prototypes_ = false;  // objects never live
};

// While one is alive, new objects and components get no Awake/OnEnable; when the outermost
// scope ends, every object made inside it that is active in the hierarchy gets them, in
// creation order (components in order within an object). Scene loading and Instantiate use
// this so all fields and references are in place before the first Awake.
class ConstructionScope {
public:
    ConstructionScope();
    ~ConstructionScope();
    ConstructionScope(const ConstructionScope&) = delete;
    ConstructionScope& operator=(const ConstructionScope&) = delete;
};

}  // namespace engine
