#pragma once
// What the store front and the older gold-pack box both log when the purchase service
// fails to start.
#include "engine/base/base.h"
#include "engine/platform/platform.h"

inline void LogBillingInitializeFailure(engine::Purchasing::InitializationFailureReason error) {
    using Reason = engine::Purchasing::InitializationFailureReason;
    engine::Debug::Log("Billing failed to initialize!");
    switch (error) {
        case Reason::PurchasingUnavailable: engine::Debug::Log("Billing disabled!"); break;
        case Reason::NoProductsAvailable: engine::Debug::Log("No products available for purchase!"); break;
        case Reason::AppNotKnown:
            engine::Debug::LogError("Is your App correctly uploaded on the relevant publisher console?");
            break;
    }
}
