// Instantiate: copy an object tree, then remap the references that point inside it.
#include <functional>
#include <typeinfo>

#include "engine/object/object.h"
#include "engine/object/world.h"

namespace engine {

namespace {

// Walks the fields of a freshly copied component: references into the original tree are
// pointed at the copies, inline strategy objects are replaced by deep copies (their own
// fields walked in turn). Shared strategies are left alone, and so is everything they hold.
class RemapVisitor final : public FieldVisitor {
public:
    explicit RemapVisitor(const std::unordered_map<const Object*, Object*>& map) : map_(map) {}

    void VisitObjectRef(std::string_view, ObjectRefSlot& slot) override {
        Object* target = slot.Get();
        if (target == nullptr) return;
        auto it = map_.find(target);
        if (it != map_.end()) slot.Set(it->second);
    }

    void VisitStrategy(std::string_view, StrategySlot& slot) override {
        Strategy* s = slot.Get();
        if (s == nullptr || slot.SharedOnCopy()) return;
        std::shared_ptr<Strategy> copy = s->CloneStrategy();
        if (!copy) {
            Debug::LogError("Instantiate: strategy " + std::string(s->TypeName()) +
                            " cannot be copied; the copy shares it");
            return;
        }
        slot.Set(copy);
        copy->VisitFields(*this);
    }

private:
    const std::unordered_map<const Object*, Object*>& map_;
};

}  // namespace

namespace detail {

GameObject* InstantiateTree(const GameObject* original, Transform* parent, bool worldSpace,
                            const Vector3* position, const Quaternion* rotation,
                            std::unordered_map<const Object*, Object*>* mapping) {
    if (original == nullptr || original->IsDestroyed()) {
        Debug::LogError("The object you want to instantiate is null.");
        return nullptr;
    }
    if (parent != nullptr && parent->IsDestroyed()) parent = nullptr;
    World& w = World::Get();
    ConstructionScope scope;  // every Awake after all references are remapped
    std::unordered_map<const Object*, Object*> map;
    std::vector<Component*> copies;
    Scene* scene = parent ? parent->gameObject()->scene() : w.ActiveSceneOrCreate();

    std::function<GameObject*(const GameObject*, Transform*)> copyTree = [&](const GameObject* src,
                                                                            Transform* under) {
        GameObject* dst = w.CreateObject(src->name(), scene, nullptr);
        dst->SetActive(src->activeSelf());
        dst->SetTag(src->tag());
        dst->SetLayer(src->layer());
        map[src] = dst;
        const Transform* st = src->transform();
        if (typeid(*st) != typeid(Transform)) {
            if (std::unique_ptr<Component> t = st->CloneComponent()) dst->AddComponent(std::move(t));
        }
        Transform* dt = dst->transform();
        // Parent first: a transform subclass may place itself against its parent (a rect
        // transform's anchors), so the local values must arrive with the parent known.
        if (under != nullptr) dt->SetParent(under, false);
        dt->SetLocalPosition(st->localPosition());
        dt->SetLocalRotation(st->localRotation());
        dt->SetLocalScale(st->localScale());
        map[st] = dt;
        for (std::size_t i = 0; i < src->componentCount(); ++i) {
            const Component* c = src->componentAt(i);
            if (c == st) continue;
            // A subclass declared without its own macro would be copied as its base: refuse.
            std::unique_ptr<Component> clone =
                typeid(*c) == c->DeclaredType() ? c->CloneComponent() : std::unique_ptr<Component>();
            if (!clone) {
                Debug::LogError("Instantiate: component " + std::string(c->TypeName()) + " of '" + src->name() +
                                "' cannot be copied (declare it with ENGINE_COMPONENT/ENGINE_BEHAVIOUR and "
                                "keep it copyable)");
                continue;
            }
            Component* added = dst->AddComponent(std::move(clone));
            if (added != nullptr) {
                map[c] = added;
                copies.push_back(added);
            }
        }
        for (Transform* child : st->children()) copyTree(child->gameObject(), dt);
        return dst;
    };

    GameObject* root = copyTree(original, nullptr);
    root->SetName(original->name() + "(Clone)");
    Transform* rt = root->transform();
    if (parent != nullptr) rt->SetParent(parent, false);
    if (position != nullptr || rotation != nullptr) {
        rt->SetPositionAndRotation(position ? *position : original->transform()->position(),
                                   rotation ? *rotation : original->transform()->rotation());
    } else if (parent == nullptr || worldSpace) {
        rt->SetPositionAndRotation(original->transform()->position(), original->transform()->rotation());
    }

    RemapVisitor remap(map);
    for (Component* c : copies) c->VisitFields(remap);
    if (mapping != nullptr) *mapping = std::move(map);
    return root;
}

}  // namespace detail

GameObject* Instantiate(const GameObject* original) {
    return detail::InstantiateTree(original, nullptr, false, nullptr, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject* original, Transform* parent, bool instantiateInWorldSpace) {
    return detail::InstantiateTree(original, parent, instantiateInWorldSpace, nullptr, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, Transform* parent) {
    return detail::InstantiateTree(original, parent, true, &position, &rotation, nullptr);
}

}  // namespace engine
