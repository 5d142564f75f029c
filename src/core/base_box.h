#pragma once
// The base of the modal dialog boxes and their one stack of open boxes.
//
// Opening a box (switching its object on) hides the box below it and pushes it; closing the
// top box hides and pops it and shows the one below again (which pops in again). The back key
// closes the top box before the scene sees it.
//
// The stack lives for the whole process, but boxes belong to the scene they were made in and
// are destroyed with it. The stack therefore holds weak handles: a destroyed box counts as
// none and is dropped whenever the stack is read, so after a scene change a back press or a
// close never reaches a box of the old scene.
#include <functional>
#include <vector>

#include "engine/object/object.h"

class BaseBox : public engine::Behaviour {
    ENGINE_BEHAVIOUR(BaseBox, engine::Behaviour)
public:
    using BoxCallbackDelegate = std::function<void()>;

    // The open boxes, bottom first (destroyed ones already dropped).
    static const std::vector<engine::Ref<BaseBox>>& StackBox();
    // The top of the stack, or none.
    static BaseBox* currentBaseBox();

    // Closes the top box, whichever that is.
    virtual void OnClickCloseButton();
    // Runs each time the box opens.
    virtual void OnStart() {}
    // The main panel pops in from scale 0 to 1 in 0.3 s, on unscaled time.
    virtual void DoAppear();
    void OnEnable() override;
    virtual void Show();
    virtual void Hide();
    // Hides and pops the top box and shows the new top again; false when no box is open.
    virtual bool CloseCurrentBox();

    BoxCallbackDelegate OnCloseBox;
    engine::Ref<engine::Transform> mainPanel;

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("mainPanel", mainPanel);
    }

    static constexpr float kAppearSeconds = 0.3f;
    static void DeclareMethods(engine::MethodRegistrar<BaseBox>& m) {
        m("OnClickCloseButton", &BaseBox::OnClickCloseButton);
    }

protected:
    // Calls OnCloseBox, pops the top of the stack and destroys this box's object.
    void DestroyBox();

private:
    static std::vector<engine::Ref<BaseBox>>& Stack();
};
