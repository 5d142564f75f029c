#include "store/store_classes.h"

#include "store/advertisements.h"
#include "store/google_service.h"
#include "store/inapp_controller.h"
#include "store/runtime_helper.h"

void RegisterStoreClasses() {
    engine::RegisterComponent<MyAPI::Advertisements>();
    engine::RegisterComponent<GoogleService>();
    engine::RegisterComponent<InappController>();
    engine::RegisterComponent<MyUtils::RuntimeHelper>();
}
