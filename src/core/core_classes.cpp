/*
 * Gives the engine's component registry the concrete classes of the core framework, from the
 * dialog boxes and the waiting overlay to the sound, particle and tween helpers. The function
 * holds no state of its own: control runs straight down the list, and each call passes its class
 * purely as a template argument. That argument needs the complete type, which is why the headers
 * above are included here.
 */
#include "core/core_classes.h"

#include "core/base_scene.h"
#include "core/dialog_boxes.h"
#include "core/horvane.h"
#include "core/loading_scene.h"
#include "core/music_manager.h"
#include "core/simple_pool.h"
#include "core/singleton.h"
#include "core/ui_helpers.h"
#include "core/waiting_box.h"

void RegisterCoreClasses() {
    using engine::RegisterComponent;
    // ConfirmBoxCommon has no entry, being only the shared base; its two concrete boxes are
    // registered instead.
    RegisterComponent<ConfirmBox>();
    RegisterComponent<ConfirmBigBox>();
    RegisterComponent<RateBox>();
    RegisterComponent<WaitingBox>();
    RegisterComponent<Horvane>();
    RegisterComponent<ChangeScene>();
    RegisterComponent<LoadingSceneManager>();
    RegisterComponent<MusicManager>();
    RegisterComponent<PlaySoundOnClick>();
    RegisterComponent<AutoDel>();
    RegisterComponent<AnimationSimple>();
    RegisterComponent<ButtonChangeObject>();
    RegisterComponent<CameraAspect>();
    RegisterComponent<ExceptionHandler>();
    RegisterComponent<ExplosionFake>();
    RegisterComponent<FixBug>();
    RegisterComponent<FluxenManual>();
    RegisterComponent<MyRigmoraEditor>();
    RegisterComponent<ParticleTimeOut>();
    RegisterComponent<ParticleCustomTimeOut>();
    RegisterComponent<ParticleSeek>();
    RegisterComponent<PreviewControl>();
    RegisterComponent<ReplayTween>();
    RegisterComponent<ReplayTweensObject>();
    RegisterComponent<SetScaleByScrean>();
    RegisterComponent<TestScroll>();
    RegisterComponent<TextTween>();
    // Scene controllers of their own (BaseScene and its kin) are bases; the scenes of the
    // front end and the battle register their concrete controllers.
}
