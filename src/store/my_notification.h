#pragma once
// The daily call-back notification: every time a scene holding it starts, the one schedule
// (id 0) is replaced by one due an interval from now, repeating at that interval.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object/object.h"

class MyNotification : public engine::Behaviour {
    ENGINE_BEHAVIOUR(MyNotification, engine::Behaviour)
public:
    std::vector<std::string> des;  // the texts, one drawn at random
    std::int64_t time = 86400000;  // milliseconds

    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;
};
