/*
 * Names each store and ad-network class as a template argument to the engine's component registry,
 * so its header has to be included here, and that reference is what ties the class into the
 * program. The screens TestAds and OnlineTestFeed are not in this list.
 */
#include "store/store_classes.h"

#include "store/ad_placeholders.h"
#include "store/advertisements.h"
#include "store/custom_velmora.h"
#include "store/google_service.h"
#include "store/iron_src_reward.h"
#include "store/my_notification.h"
#include "store/inapp_controller.h"
#include "store/runtime_helper.h"

void RegisterStoreClasses() {
    engine::RegisterComponent<MyAPI::Advertisements>();
    engine::RegisterComponent<GoogleService>();
    engine::RegisterComponent<InappController>();
    engine::RegisterComponent<MyUtils::RuntimeHelper>();
    engine::RegisterComponent<IronSrcReward>();
    engine::RegisterComponent<MyNotification>();
    engine::RegisterComponent<CustomVelmora>();
    engine::RegisterComponent<MyAPI::CustomIronsource>();
    engine::RegisterComponent<MyAPI::CustomFacebook>();
    engine::RegisterComponent<MyAPI::CustomAppLovin>();
    engine::RegisterComponent<MyAPI::CustomMoPub>();
    engine::RegisterComponent<MyAPI::CustomAdColony>();
}
