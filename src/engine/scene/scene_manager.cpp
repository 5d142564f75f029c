/*
 * Turns a scene name into parsed JSON at the moment of the request and later swaps the loaded
 * scenes for the objects that JSON describes. Both load calls reject a bad name or file before
 * queuing anything, so a queued request holds a file that passed the checks. SceneSystem::Process
 * works through the queue once a frame, preparing background requests and then activating ready
 * ones from the front. A direct load skips the queue only outside a frame with nothing pending.
 * Requests, callbacks and the activating flag belong to the current engine's SceneSystem, so
 * loading needs an engine that has one.
 */
#include "engine/scene/scene_manager.h"

#include <deque>
#include <exception>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/content_files.h"
#include "engine/scene/object_builder.h"
#include "engine/scene/resources.h"

namespace engine::SceneManager {
namespace {

// Frames a background load spends preparing before it reaches 0.9. The first one loads the
// templates the scene names, so activation itself only copies them.
constexpr int kPrepareFrames = 3;
constexpr float kHeldProgress = 0.9f;

// The file is parsed when the request is made, so a change on disk before activation has no effect
// on this load.
struct Request {
    std::string name;
    std::shared_ptr<const content::Json> file;
    std::shared_ptr<AsyncOperation> operation;  // null for a direct load
    int preparedFrames = 0;
};

}  // namespace
}  // namespace engine::SceneManager

namespace engine {
struct SceneSystem::State {
    std::deque<SceneManager::Request> requests;
    std::vector<std::pair<SceneManager::SceneLoadedId, std::function<void(Scene&)>>> callbacks;
    // Starts at 1 because AddSceneLoaded returns 0 when there is no engine to add to.
    SceneManager::SceneLoadedId nextCallbackId = 1;
    bool activating = false;  // inside Activate: new requests wait for the next SceneChange
};
}  // namespace engine

namespace engine::SceneManager {
namespace {

using State = SceneSystem::State;

// The current engine's scene-manager state; null (error logged, naming `what`) without one.
State* CurrentState(std::string_view what) {
    if (SceneSystem* system = Engine::CurrentSystem<SceneSystem>()) return &system->state();
    Debug::LogError("SceneManager: no engine to " + std::string(what));
    return nullptr;
}

std::string ScenePath(std::string_view name) {
    return "Scenes/" + std::string(name);
}

// Depth first: an entry's own template comes before those of its children. Entries of the wrong
// shape are skipped without a message, and a path used twice is listed twice.
void CollectTemplates(const content::Json& entries, std::vector<std::string>& out) {
    if (!entries.is_array()) return;
    for (const content::Json& e : entries) {
        if (!e.is_object()) continue;
        if (auto t = e.find("template"); t != e.end() && t->is_string())
            out.push_back(t->get<std::string>());
        if (auto c = e.find("children"); c != e.end()) CollectTemplates(*c, out);
    }
}

// The parsed scene file, or null with the reason logged.
std::shared_ptr<const content::Json> ReadSceneFile(std::string_view name) {
    const std::string path = ScenePath(name);
    if (name.empty() || !content::IsSafeResourcePath(path)) {
        Debug::LogError("SceneManager: \"" + std::string(name) + "\" is not a valid scene name");
        return nullptr;
    }
    // Separates a file that is absent from one that exists but could not be loaded; only the log
    // text differs.
    bool missing = false;
    std::optional<content::Json> json = content::LoadJsonFile(path, &missing);
    if (!json) {
        Debug::LogError(missing
                            ? "SceneManager: scene \"" + std::string(name) +
                                  "\" does not exist (no " + path + ".json under the content root)"
                            : "SceneManager: scene \"" + std::string(name) + "\" was not loaded");
        return nullptr;
    }
    const std::string shown = path + ".json";
    std::string problem;
    // The first failing check is the one reported. Both "kind" and "objects" may be absent, so {}
    // passes and gives an empty scene.
    if (!json->is_object()) {
        problem = "(root): expected an object";
    } else if (auto kind = json->find("kind"); kind != json->end() && *kind != "scene") {
        problem = "/kind: expected \"scene\", got " + content::Brief(*kind);
    } else if (auto objects = json->find("objects");
               objects != json->end() && !objects->is_array()) {
        problem = "/objects: expected an array of objects";
    }
    if (!problem.empty()) {
        Debug::LogError("Resources: " + shown + " " + problem);
        Debug::LogError("SceneManager: scene \"" + std::string(name) + "\" was not loaded");
        return nullptr;
    }
    return std::make_shared<const content::Json>(std::move(*json));
}

void NotifyLoaded(State& s, Scene& scene) {
    // Ids are copied first because a callback may add or remove entries while the list runs; one
    // added now first hears of the next scene. With ids 1, 2, 3, if 1 removes 2, the lookup for 2
    // leaves fn empty and 3 runs next.
    std::vector<SceneLoadedId> ids;
    for (const auto& [id, fn] : s.callbacks) ids.push_back(id);
    for (SceneLoadedId id : ids) {
        // Looked up again each time: a callback may remove itself or others.
        std::function<void(Scene&)> fn;
        for (const auto& [cid, cfn] : s.callbacks) {
            // A copy, so the callable outlives its list entry if the callback removes itself while
            // running.
            if (cid == id) fn = cfn;
        }
        if (!fn) continue;
        try {
            fn(scene);
        } catch (const std::exception& e) {
            Debug::LogError("SceneManager: a sceneLoaded callback failed: " +
                            std::string(e.what()));
        } catch (...) {
            Debug::LogError("SceneManager: a sceneLoaded callback failed");
        }
    }
}

void Activate(State& s, const Request& request) {
    // Makes a LoadScene call from Awake or a callback queue up instead of activating inside this
    // activation. The guard below clears the flag on every way out, exceptions included.
    s.activating = true;
    struct Done {
        State& s;
        ~Done() { s.activating = false; }
    } done{s};
    // Old scenes first, completely: their destroy steps see every old object still readable,
    // and no new object exists yet.
    for (Scene* old : Scene::All()) Scene::Unload(old);

    Scene* scene = Scene::Create(request.name);
    scene->SetPath(ScenePath(request.name) + ".json");
    // Active before anything is built, so Awake and the sceneLoaded callbacks already get the new
    // scene from GetActiveScene.
    Scene::SetActive(scene);
    {
        ConstructionScope construction;  // Awake/OnEnable wait until every object is built
        content::ObjectBuilder builder(ScenePath(request.name) + ".json",
                                       content::ObjectBuilder::Scope::Scene);
        if (auto objects = request.file->find("objects"); objects != request.file->end()) {
            for (std::size_t i = 0; i < objects->size(); ++i) {
                builder.Build((*objects)[i], "/objects/" + std::to_string(i), nullptr, scene);
            }
        }
        // Waits until every entry is built, since a reference may name an object further down the
        // file. It must stay inside the construction scope, or Awake would run with references
        // unset.
        builder.ResolveReferences(nullptr);
        builder.LogProblems();
    }
    // After the block, because leaving the construction scope is what lets Awake and OnEnable run
    // before the callbacks.
    NotifyLoaded(s, *scene);
}

// Needs a request with an operation; Process checks that. Each call is one step, so progress reads
// 0.3, 0.6, then 0.9, and further calls do nothing.
void Prepare(Request& r) {
    if (r.preparedFrames >= kPrepareFrames) return;
    if (r.preparedFrames == 0) {
        std::vector<std::string> templates;
        if (auto objects = r.file->find("objects"); objects != r.file->end())
            CollectTemplates(*objects, templates);
        for (const std::string& path : templates) (void)Resources::Load<GameObject>(path);
    }
    ++r.preparedFrames;
    // The last step lands on exactly 0.9: callers compare against it.
    r.operation->SetProgress(r.preparedFrames == kPrepareFrames
                                 ? kHeldProgress
                                 : kHeldProgress * static_cast<float>(r.preparedFrames) /
                                       kPrepareFrames);
}

// A direct load is ready at once; a background one needs all its steps and the caller's
// permission.
bool Ready(const Request& r) {
    return !r.operation ||
           (r.preparedFrames >= kPrepareFrames && r.operation->allowSceneActivation());
}

}  // namespace

bool LoadScene(std::string_view name) {
    State* state = CurrentState("load scene \"" + std::string(name) + "\" into");
    if (state == nullptr) return false;
    std::shared_ptr<const content::Json> file = ReadSceneFile(name);
    if (!file) return false;
    State& s = *state;
    Request request{std::string(name), std::move(file), nullptr, 0};
    // Inside a frame, object code may be on the call stack, so the old scenes cannot go yet.
    // Waiting behind queued requests keeps the order in which loads were made.
    if (!Engine::Current()->isInFrame() && s.requests.empty() && !s.activating) {
        Activate(s, request);
    } else {
        s.requests.push_back(std::move(request));
    }
    // True means accepted: the swap may still lie ahead, at the next SceneChange.
    return true;
}

std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name) {
    State* state = CurrentState("load scene \"" + std::string(name) + "\" into");
    if (state == nullptr) return nullptr;
    std::shared_ptr<const content::Json> file = ReadSceneFile(name);
    if (!file) return nullptr;
    auto operation = std::make_shared<AsyncOperation>();
    // Queued even outside a frame. The request shares the operation with the caller, so dropping
    // the returned pointer does not cancel the load. If activation is allowed, the third Process
    // call reaches 0.9 and activates in that same call.
    state->requests.push_back(Request{std::string(name), std::move(file), operation, 0});
    return operation;
}

Scene* GetActiveScene() {
    return Scene::GetActive();
}
Scene* GetSceneByName(std::string_view name) {
    return Scene::GetByName(name);
}
int sceneCount() {
    return static_cast<int>(Scene::All().size());
}

// Looks only for the file; one with malformed content still counts as existing, though LoadScene
// would refuse it.
bool SceneExists(std::string_view name) {
    const std::string path = ScenePath(name);
    return !name.empty() && content::IsSafeResourcePath(path) &&
           std::filesystem::is_regular_file(Resources::ContentRoot() / (path + ".json"));
}

SceneLoadedId AddSceneLoaded(std::function<void(Scene&)> callback) {
    State* s = CurrentState("add a sceneLoaded callback to");
    if (s == nullptr) return 0;
    const SceneLoadedId id = s->nextCallbackId++;
    s->callbacks.emplace_back(id, std::move(callback));
    return id;
}

// Logs nothing without an engine, unlike AddSceneLoaded. An unknown id, 0 included, removes
// nothing.
void RemoveSceneLoaded(SceneLoadedId id) {
    SceneSystem* system = Engine::CurrentSystem<SceneSystem>();
    if (system == nullptr) return;
    std::erase_if(system->state().callbacks, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace engine::SceneManager

namespace engine {

// Constructor and destructor are defined in this file because unique_ptr needs the complete State
// to delete it, and the header only declares that type.
SceneSystem::SceneSystem() : state_(std::make_unique<State>()) {}
SceneSystem::~SceneSystem() = default;

// Requests made while this runs (from Awake or a sceneLoaded callback) wait for the next
// frame, so a scene that loads itself cannot loop.
void SceneSystem::Process() {
    State& s = *state_;
    // Counts the requests present at the start. A scene that loads itself goes from one request
    // with budget 1 to a new request with budget 0, and the loop ends.
    std::size_t budget = s.requests.size();
    // Every background request advances, also those behind one that is held, so several can sit at
    // 0.9 together.
    for (SceneManager::Request& r : s.requests) {
        if (r.operation) SceneManager::Prepare(r);
    }
    // Stops at the first request that is not ready: a held background load also holds back the
    // direct loads queued after it.
    while (budget > 0 && !s.requests.empty() && SceneManager::Ready(s.requests.front())) {
        // Taken out of the queue before activation, which may push new requests onto it.
        SceneManager::Request r = std::move(s.requests.front());
        s.requests.pop_front();
        --budget;
        SceneManager::Activate(s, r);
        // Completion comes last, so its callbacks find the new scene active and its objects built.
        if (r.operation) r.operation->Complete();
    }
}

}  // namespace engine
