/*
 * Turns a parsed JSON entry into live game objects, for a scene or a template. Build makes one
 * object, applies its common settings, overrides and components, then calls itself for the
 * children. Component fields are read in two passes: plain values at once, object references later
 * in ResolveReferences, because a reference may name an object that comes further on in the file.
 * The two halves share the id table, the list of roots and the pending list, so ResolveReferences
 * must run after the Build calls whose references it settles. Problems collect as text until
 * LogProblems prints and clears them.
 */
#include "engine/scene/object_builder.h"

#include "engine/base/base.h"
#include "engine/scene/json_io.h"
#include "engine/scene/resources.h"

namespace engine::content {
namespace {

// Keys outside these tables only raise a warning. "kind" and "comment" are listed so that they
// pass without one, though Build and its helpers do not read them.
constexpr std::string_view kEntryKeys[] = {"name",     "id",        "tag",        "layer",
                                           "active",   "transform", "components", "children",
                                           "template", "overrides", "kind",       "comment"};
constexpr std::string_view kTransformKeys[] = {"position", "rotation", "scale"};
constexpr std::string_view kComponentKeys[] = {"type", "id", "fields", "comment"};
constexpr std::string_view kOverrideKeys[] = {"path", "type", "fields", "comment"};

// Lets a JsonReader treat a whole component as one record. It keeps only a reference, so the
// component has to outlive the slot; both users create the slot on the stack for a single ReadRoot
// call.
class ComponentFields final : public RecordSlot {
public:
    explicit ComponentFields(Component& c) : c_(c) {}
    void VisitFields(FieldVisitor& v) override { c_.VisitFields(v); }

private:
    Component& c_;
};

// The number of the field, or one of a vector's forms as Euler angles or scale.
bool ReadVector3(const Json& n, Vector3& out, float uniform, bool isNumberUniform) {
    // `uniform` has two jobs: it is the z used when none is given, and it decides what a lone
    // number means. Rotation passes 0, so 90 becomes (0, 0, 90), a turn about z; scale passes 1,
    // so 2 becomes (2, 2, 2). Position passes isNumberUniform as false, so a lone number falls
    // through and is refused.
    if (FitsFloat(n) && isNumberUniform) {
        const float f = n.get<float>();
        out = uniform == 0.0f ? Vector3(0.0f, 0.0f, f) : Vector3(f, f, f);
        return true;
    }
    if (n.is_array() && (n.size() == 2 || n.size() == 3)) {
        // With two elements z keeps `uniform`: a scale of [2, 3] gives (2, 3, 1), and a position
        // of [2, 3] gives (2, 3, 0).
        float f[3] = {0.0f, 0.0f, uniform};
        for (std::size_t i = 0; i < n.size(); ++i) {
            // Values gather in a local array, so a bad element returns false with `out` untouched.
            if (!FitsFloat(n[i])) return false;
            f[i] = n[i].get<float>();
        }
        out = Vector3(f[0], f[1], f[2]);
        return true;
    }
    if (n.is_object()) {
        float f[3] = {0.0f, 0.0f, uniform};
        const char* names[] = {"x", "y", "z"};
        for (int i = 0; i < 3; ++i) {
            auto it = n.find(names[i]);
            if (it == n.end()) continue;
            if (!FitsFloat(*it)) return false;
            f[i] = it->get<float>();
        }
        out = Vector3(f[0], f[1], f[2]);
        return true;
    }
    return false;
}

}  // namespace

ObjectBuilder::ObjectBuilder(std::string shownName, Scope scope)
    : shownName_(std::move(shownName)), scope_(scope) {}

void ObjectBuilder::Error(const std::string& pointer, const std::string& what) {
    // An empty pointer stands for the document's top node, shown as "(root)" so that the message
    // does not begin with a bare colon.
    errors_.push_back((pointer.empty() ? std::string("(root)") : pointer) + ": " + what);
}

// Expects `node` to be an object, since it asks the iterators for keys; each caller checks that
// first. Unknown keys are warned about and otherwise have no effect.
void ObjectBuilder::CheckKeys(const Json& node, const std::string& pointer,
                              std::span<const std::string_view> known) {
    for (auto it = node.begin(); it != node.end(); ++it) {
        bool found = false;
        for (std::string_view k : known) found = found || k == it.key();
        if (!found)
            warnings_.push_back(pointer + "/" + PointerToken(it.key()) + ": unknown key, ignored");
    }
}

// Objects and components share one id table per builder, so a component cannot reuse the id of an
// object. On a duplicate, emplace leaves the earlier entry in place and the later object still
// exists, but "#id" does not lead to it.
void ObjectBuilder::RegisterId(const Json& owner, Object* object, const std::string& pointer) {
    auto id = owner.find("id");
    if (id == owner.end()) return;
    if (!id->is_string() || id->get_ref<const std::string&>().empty()) {
        Error(pointer + "/id", "expected a non-empty string");
        return;
    }
    const std::string& key = id->get_ref<const std::string&>();
    if (!ids_.emplace(key, Ref<Object>(object)).second) {
        Error(pointer + "/id",
              "id \"" + key + "\" is used twice in this file; the first one is kept");
    }
}

// Returns null when the entry is not an object or its template cannot be used; its children are
// then not visited. Other problems are recorded and building goes on, so a non-null result does
// not mean that the entry had no errors.
GameObject* ObjectBuilder::Build(const Json& entry, const std::string& pointer, Transform* parent,
                                 Scene* scene) {
    if (!entry.is_object()) {
        Error(pointer, "expected an object, got " + std::string(TypeName(entry)));
        return nullptr;
    }
    CheckKeys(entry, pointer, kEntryKeys);

    GameObject* go = nullptr;
    auto templ = entry.find("template");
    if (templ != entry.end()) {
        if (!templ->is_string()) {
            Error(pointer + "/template", "expected a resource path");
            return nullptr;
        }
        // Only the root of a template is barred from being an instance; its children, which arrive
        // here with a parent, may use "template".
        if (parent == nullptr && scope_ == Scope::Template) {
            Error(pointer + "/template", "a template's root cannot itself be a template instance");
            return nullptr;
        }
        GameObject* prototype = Resources::Load<GameObject>(templ->get_ref<const std::string&>());
        if (prototype == nullptr) {
            Error(pointer + "/template",
                  "template \"" + templ->get_ref<const std::string&>() + "\" could not be loaded");
            return nullptr;
        }
        // Without a parent the copy lands in the active scene, which is the scene being
        // built (the scene manager makes it active first).
        go = parent ? Instantiate(prototype, parent, false) : Instantiate(prototype);
        if (go == nullptr) {
            Error(pointer + "/template", "the template could not be copied");
            return nullptr;
        }
        if (!parent && scene && go->scene() != scene) Scene::MoveGameObjectToScene(go, scene);
        // Gives the copy the prototype's own name first; ApplyCommon replaces it if the entry has
        // a "name".
        go->SetName(prototype->name());
    } else {
        std::string name = "GameObject";
        // A name of the wrong type is passed over here and reported once, by ApplyCommon.
        if (auto n = entry.find("name"); n != entry.end() && n->is_string())
            name = n->get<std::string>();
        go = parent ? GameObject::Create(std::move(name), parent)
                    : GameObject::Create(std::move(name), scene);
    }
    if (parent == nullptr) {
        roots_.emplace_back(go);
        // The first root built becomes the template root. The callback runs before ids, components
        // and children are handled, so it receives an object that is still mostly empty.
        if (scope_ == Scope::Template && templateRoot_ == nullptr) {
            templateRoot_ = go;
            if (onRoot_) onRoot_(go);
        }
    }
    RegisterId(entry, go, pointer);
    ApplyCommon(go, entry, pointer);

    // Overrides run before this entry's own components and children are added, so their paths and
    // types match only what the template copy brought along.
    if (auto it = entry.find("overrides"); it != entry.end()) {
        if (templ == entry.end()) {
            Error(pointer + "/overrides", "overrides only apply to a template instance");
        } else {
            ApplyOverrides(go, *it, pointer + "/overrides");
        }
    }
    if (auto it = entry.find("components"); it != entry.end()) {
        AddComponents(go, *it, pointer + "/components");
    }
    if (auto it = entry.find("children"); it != entry.end()) {
        if (!it->is_array()) {
            Error(pointer + "/children", "expected an array of objects");
        } else {
            for (std::size_t i = 0; i < it->size(); ++i) {
                // The result is ignored on purpose: a child that fails has recorded its error, and
                // its siblings are still built.
                Build((*it)[i], pointer + "/children/" + std::to_string(i), go->transform(), scene);
            }
        }
    }
    return go;
}

void ObjectBuilder::ApplyCommon(GameObject* go, const Json& entry, const std::string& pointer) {
    if (auto n = entry.find("name"); n != entry.end()) {
        if (n->is_string()) {
            go->SetName(n->get<std::string>());
        } else {
            Error(pointer + "/name", "expected a string, got " + std::string(TypeName(*n)));
        }
    }
    if (auto t = entry.find("tag"); t != entry.end()) {
        if (t->is_string()) {
            go->SetTag(t->get_ref<const std::string&>());
        } else {
            Error(pointer + "/tag", "expected a string, got " + std::string(TypeName(*t)));
        }
    }
    if (auto l = entry.find("layer"); l != entry.end()) {
        if (l->is_string()) {
            // A negative result means that the name is unknown. Numbers must be whole JSON
            // integers, so 3 is accepted while 3.0 and 32 are reported.
            const int layer = LayerMask::NameToLayer(l->get_ref<const std::string&>());
            if (layer < 0) {
                Error(pointer + "/layer", "unknown layer \"" + l->get<std::string>() + "\"");
            } else {
                go->SetLayer(layer);
            }
        } else if (l->is_number_integer() && l->get<std::int64_t>() >= 0 &&
                   l->get<std::int64_t>() <= 31) {
            go->SetLayer(l->get<int>());
        } else {
            Error(pointer + "/layer", "expected a layer name or a number 0..31, got " + Brief(*l));
        }
    }
    if (auto t = entry.find("transform"); t != entry.end()) {
        ApplyTransform(go->transform(), *t, pointer + "/transform");
    }
    // Applied before Build reaches the components, so those of an entry with "active": false are
    // added to an object already switched off.
    if (auto a = entry.find("active"); a != entry.end()) {
        if (a->is_boolean()) {
            go->SetActive(a->get<bool>());
        } else {
            Error(pointer + "/active", "expected true or false, got " + std::string(TypeName(*a)));
        }
    }
}

// Each key stands alone: an absent or malformed one leaves that part of the transform as it was,
// which lets a template instance change its position and keep the template's rotation and scale.
void ObjectBuilder::ApplyTransform(Transform* t, const Json& node, const std::string& pointer) {
    if (!node.is_object()) {
        Error(pointer, "expected an object, got " + std::string(TypeName(node)));
        return;
    }
    CheckKeys(node, pointer, kTransformKeys);
    Vector3 v;
    if (auto p = node.find("position"); p != node.end()) {
        if (ReadVector3(*p, v, 0.0f, false)) {
            t->SetLocalPosition(v);
        } else {
            Error(pointer + "/position",
                  "expected [x, y(, z)] or {\"x\", \"y\", \"z\"}, got " + Brief(*p));
        }
    }
    if (auto r = node.find("rotation"); r != node.end()) {
        if (ReadVector3(*r, v, 0.0f, true)) {
            t->SetLocalRotation(Quaternion::Euler(v));
        } else {
            Error(pointer + "/rotation",
                  "expected degrees about z or Euler angles [x, y, z], got " + Brief(*r));
        }
    }
    if (auto s = node.find("scale"); s != node.end()) {
        if (ReadVector3(*s, v, 1.0f, true)) {
            t->SetLocalScale(v);
        } else {
            Error(pointer + "/scale", "expected a number or [x, y(, z)], got " + Brief(*s));
        }
    }
}

void ObjectBuilder::ReadFields(Component* c, const Json& fields, const std::string& pointer) {
    if (!fields.is_object()) {
        Error(pointer, "expected an object of fields, got " + std::string(TypeName(fields)));
        return;
    }
    JsonReader reader(fields, pointer, JsonReader::Pass::Values);
    reader.ReportUnknownKeys(true);
    ComponentFields slot(*c);
    reader.ReadRoot(slot);
    errors_.insert(errors_.end(), reader.errors().begin(), reader.errors().end());
    warnings_.insert(warnings_.end(), reader.warnings().begin(), reader.warnings().end());
    // Queued even when some values failed, so the references of the same component are still
    // resolved. The entry holds the address of the JSON node, not a copy, so the document must
    // stay alive and unchanged until ResolveReferences has run.
    pending_.push_back(PendingFields{Ref<Component>(c), &fields, pointer});
}

void ObjectBuilder::AddComponents(GameObject* go, const Json& list, const std::string& pointer) {
    if (!list.is_array()) {
        Error(pointer, "expected an array of components");
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& entry = list[i];
        const std::string p = pointer + "/" + std::to_string(i);
        if (!entry.is_object()) {
            Error(p, "expected an object, got " + std::string(TypeName(entry)));
            continue;
        }
        CheckKeys(entry, p, kComponentKeys);
        auto type = entry.find("type");
        if (type == entry.end() || !type->is_string()) {
            Error(p + "/type", "a component needs \"type\": \"ClassName\"");
            continue;
        }
        const std::string& typeName = type->get_ref<const std::string&>();
        Component* c = nullptr;
        // A "Transform" entry adds nothing. It selects the existing one, so that fields and an id
        // can be given to it.
        if (typeName == "Transform") {
            c = go->transform();  // every object has one; its fields apply to it
        } else if (!ComponentRegistry::Contains(typeName)) {
            Error(p + "/type", "unknown component class \"" + typeName + "\"; component skipped");
            continue;
        } else {
            c = go->AddComponent(ComponentRegistry::Create(typeName));
        }
        if (c == nullptr) {
            Error(p + "/type", "component \"" + typeName + "\" could not be added");
            continue;
        }
        // The id is stored before any reference is resolved, so components may refer to each other
        // in either order.
        RegisterId(entry, c, p);
        if (auto fields = entry.find("fields"); fields != entry.end())
            ReadFields(c, *fields, p + "/fields");
    }
}

void ObjectBuilder::ApplyOverrides(GameObject* go, const Json& list, const std::string& pointer) {
    if (!list.is_array()) {
        Error(pointer, "expected an array of overrides");
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& o = list[i];
        const std::string p = pointer + "/" + std::to_string(i);
        if (!o.is_object()) {
            Error(p, "expected an object, got " + std::string(TypeName(o)));
            continue;
        }
        CheckKeys(o, p, kOverrideKeys);
        // Without a "path" the override applies to the root of the copy; with one, the search
        // starts from that root. A path that is not a string ends as null and is reported like one
        // that finds nothing.
        GameObject* target = go;
        if (auto path = o.find("path"); path != o.end()) {
            Transform* t = path->is_string()
                               ? go->transform()->Find(path->get_ref<const std::string&>())
                               : nullptr;
            if (t == nullptr) {
                Error(p + "/path", "no object " + Brief(*path) + " inside the template");
                continue;
            }
            target = t->gameObject();
        }
        auto type = o.find("type");
        if (type == o.end() || !type->is_string()) {
            Error(p + "/type", "an override needs the \"type\" of the component it changes");
            continue;
        }
        const std::string& typeName = type->get_ref<const std::string&>();
        Component* c = typeName == "Transform" ? static_cast<Component*>(target->transform())
                                               : target->GetComponent(typeName);
        if (c == nullptr) {
            Error(p + "/type", "\"" + target->name() + "\" has no component " + Brief(*type));
            continue;
        }
        if (auto fields = o.find("fields"); fields != o.end())
            ReadFields(c, *fields, p + "/fields");
    }
}

Object* ObjectBuilder::Resolve(std::string_view ref, std::string& error) {
    if (!ref.empty() && ref.front() == '#') {
        // The "#" is dropped before the lookup, so "#door" finds the id "door". The second test
        // catches an entry whose object is gone.
        auto it = ids_.find(ref.substr(1));
        if (it == ids_.end() || !it->second) {
            error = "no object or component with id \"" + std::string(ref.substr(1)) +
                    "\" in this file";
            return nullptr;
        }
        return it->second.get();
    }
    if (scope_ == Scope::Template) {
        if (templateRoot_ == nullptr) return nullptr;
        if (ref == ".") return templateRoot_;
        Transform* t = templateRoot_->transform()->Find(ref);
        if (t == nullptr) error = "no object at \"" + std::string(ref) + "\" inside the template";
        return t ? t->gameObject() : nullptr;
    }
    // Scene paths start with a root's name: "Door/Handle" splits into "Door" and "Handle". Roots
    // may share a name, so when one lacks the rest of the path the loop tries the next; a bare
    // "Door" takes the first live match.
    const std::size_t slash = ref.find('/');
    const std::string_view rootName = ref.substr(0, slash);
    for (const Ref<GameObject>& root : roots_) {
        if (!root || root->name() != rootName) continue;
        if (slash == std::string_view::npos) return root.get();
        if (Transform* t = root->transform()->Find(ref.substr(slash + 1))) return t->gameObject();
    }
    error = "no object at \"" + std::string(ref) + "\" in this scene";
    return nullptr;
}

void ObjectBuilder::ResolveReferences(GameObject* templateRoot) {
    // A non-null argument replaces the root that Build recorded; null keeps it.
    if (templateRoot) templateRoot_ = templateRoot;
    for (const PendingFields& p : pending_) {
        // A component destroyed since its values were read is skipped without an error.
        if (!p.component) continue;
        JsonReader reader(*p.fields, p.pointer, JsonReader::Pass::References);
        reader.SetResolver(
            [this](std::string_view ref, std::string& error) { return Resolve(ref, error); });
        ComponentFields slot(*p.component);
        reader.ReadRoot(slot);
        errors_.insert(errors_.end(), reader.errors().begin(), reader.errors().end());
    }
    // Drops the stored JSON addresses, so the document may be released afterwards as far as this
    // list is concerned.
    pending_.clear();
}

std::size_t ObjectBuilder::LogProblems() {
    for (const std::string& e : errors_) Debug::LogError("Resources: " + shownName_ + " " + e);
    for (const std::string& w : warnings_) Debug::LogWarning("Resources: " + shownName_ + " " + w);
    // Counted before the lists are cleared. Warnings are printed but not counted, and a second
    // call with nothing new returns 0.
    const std::size_t count = errors_.size();
    errors_.clear();
    warnings_.clear();
    return count;
}

}  // namespace engine::content
