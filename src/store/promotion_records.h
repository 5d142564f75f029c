#pragma once
// Records of the cross-promotion service: a promoted app and the sale offer. The account
// store reads both from JSON it cached earlier; they depend on nothing but the engine.
#include <cstdint>
#include <string>

#include "engine/object/fields.h"

// A promoted app. Built empty and filled field by field from the cached JSON.
struct AppInfo {
    std::string Id;
    std::string AppId;
    std::string PackageName;
    std::string Name;
    std::string Description;
    std::string IconURL;
    std::string URL;
    std::string Display_App;
    int32_t Gold = 0;    // coins for installing it
    int32_t zOrder = 0;  // display order
};

// The sale offer record.
struct OfferInfor {
    bool offer = false;
    std::string end_time;
    int32_t show = 0;

    void VisitFields(engine::FieldVisitor& v) {
        v("offer", offer);
        v("end_time", end_time);
        v("show", show);
    }
};
