/*
 * Drives the waiting overlay through its active state, the alphas of its two images and a time-out
 * routine. The other variants of ShowWaiting build on the plain one, then change the alphas or
 * start TimeOut. The stored action is shared by the time-outs and read only when one expires, so
 * its latest value applies.
 */
#include "core/waiting_box.h"

#include "core/box_setup.h"
#include "core/function_extension.h"
#include "engine/base/base.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween.h"

namespace {
void SetAlphaOf(const engine::Ref<engine::Image>& image, float alpha) {
    if (image) FunctionExtension::SetAlpha(image.get(), alpha);
}
}  // namespace

WaitingBox* WaitingBox::Setup() {
    return core_detail::SetupFromTemplate<WaitingBox>(instance, kTemplatePath);
}

void WaitingBox::ShowWaiting() {
    gameObject()->SetActive(true);
    SetAlphaOf(icon, 1.0f);
    SetAlphaOf(background, 0.5f);
}

void WaitingBox::ShowWaitingWithoutIcon() {
    ShowWaiting();
    SetAlphaOf(icon, 0.0f);
    SetAlphaOf(background, 0.0f);
}

void WaitingBox::ShowWaiting(float time, Action onTimeOut) {
    ShowWaiting();
    action = std::move(onTimeOut);
    engine::Debug::Log("stop all waitingbox");
    // Every time-out of the overlay, also those started by ShowWaiting(time) alone.
    StopAllRoutines();
    StartRoutine(TimeOut(time));
}

void WaitingBox::ShowWaiting(float time) {
    // Cleared so that a time-out still running from an earlier call expires without that call's
    // callback.
    action = nullptr;
    ShowWaiting();
    StartRoutine(TimeOut(time));
}

void WaitingBox::HideWaiting() {
    gameObject()->SetActive(false);  // also stops every time-out routine of the overlay
    engine::Debug::Log("stop all Waitingbix");
    StopAllRoutines();
}

engine::Routine WaitingBox::TimeOut(float time) {
    co_await engine::WaitForSecondsRealtime(time);
    engine::Debug::Log("TimeOut");
    // The local copy keeps the callable alive while it runs, even if it shows the overlay again
    // and so replaces the member.
    Action onTimeOut = action;
    gameObject()->SetActive(false);
    if (onTimeOut) {
        Table table;
        onTimeOut(table);
    }
}
