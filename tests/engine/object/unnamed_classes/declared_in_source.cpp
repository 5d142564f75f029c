// A behaviour that only this file declares and nothing calls; linking the library is all it
// needs to be known by name.
#include "engine/object/object.h"

namespace {

class DeclaredInSource : public engine::Behaviour {
    ENGINE_BEHAVIOUR(DeclaredInSource, engine::Behaviour)
    void Awake() override { gameObject()->SetName("awoken"); }
};

}  // namespace
