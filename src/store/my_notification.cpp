#include "store/my_notification.h"

#include "engine/base/base.h"
#include "engine/platform/platform.h"

void MyNotification::VisitFields(engine::FieldVisitor& v) {
    v("des", des);
    v("time", time);
}

void MyNotification::Start() {
    engine::Notifications::Cancel(0);
    // With no text there is nothing to draw: the old schedule is cancelled and no new one made.
    if (des.empty()) return;
    engine::NotificationDef notification;
    notification.id = 0;
    notification.fireTimeUnixMs = engine::DateTime::UtcNow().ToUnixTimeMilliseconds() + time;
    notification.repeatIntervalMs = time;
    notification.title = engine::Platform::Identity().productName;
    notification.body = des[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(des.size())))];
    notification.colorRgba = {255, 0, 0, 255};
    notification.sound = notification.vibrate = notification.lights = true;
    notification.channel = "default";
    engine::Notifications::Schedule(notification);
}
