#pragma once
// The full-screen waiting overlay: a spinner over a dimming background that blocks input
// while the store, an online feature or a scene change is under way. It is not a dialog box
// (the back key does not close it); HideWaiting or its time-out does.
//
// One copy is made per scene from "Quillon2X/Prefabs/Boxs/WaitingBox" on first use and goes
// away with its scene.
//
// The time-out counts real time, so it also fires over a screen paused at time scale 0.
#include <any>
#include <functional>
#include <map>
#include <string>

#include "engine/object/object.h"
#include "engine/ui/ui.h"

class WaitingBox : public engine::Behaviour {
    ENGINE_BEHAVIOUR(WaitingBox, engine::Behaviour)
public:
    static constexpr std::string_view kTemplatePath = "Quillon2X/Prefabs/Boxs/WaitingBox";
    using Table = std::map<std::string, std::any>;
    using Action = std::function<void(Table&)>;

    // The overlay of the current scene, made from its template on first use, switched on.
    // When the template cannot be loaded (logged as an error) it is a bare overlay without
    // visuals, so chained calls stay harmless.
    static WaitingBox* Setup();

    // Switches the overlay on: spinner alpha 1, background alpha 0.5.
    void ShowWaiting();
    // An invisible input blocker: ShowWaiting, then spinner and background alpha 0.
    void ShowWaitingWithoutIcon();
    // ShowWaiting with a time-out of `time` seconds that switches the overlay off and calls
    // `action` with an empty table; every earlier time-out is stopped.
    void ShowWaiting(float time, Action action);
    // ShowWaiting with a time-out and no action; earlier time-outs keep running.
    void ShowWaiting(float time);
    // Switches the overlay off and stops its time-outs.
    void HideWaiting();

    bool isShown() const { return gameObject()->activeSelf(); }

    Action action;
    engine::Ref<engine::Image> icon;        // the spinner
    engine::Ref<engine::Image> background;  // the dimming background

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("icon", icon);
        v("background", background);
    }

    static inline engine::Ref<engine::GameObject> instance;

private:
    engine::Routine TimeOut(float time);
};
