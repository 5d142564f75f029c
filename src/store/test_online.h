#pragma once
// The run aid of the scene "TestOnline": feeds the friends panel and the invite box the friend
// records of a content file, and the house-ad tile the first cached app, since nothing in the
// game supplies them. A picture address that starts with "/" is taken below the social
// graph's base (OnlineSettings), so a run pointed at a test server finds its pictures there.
#include <string>

#include "engine/object/object.h"
#include "store/free_coin_box.h"
#include "store/social_screens.h"

class OnlineTestFeed : public engine::Behaviour {
    ENGINE_BEHAVIOUR(OnlineTestFeed, engine::Behaviour)
public:
    engine::Ref<FriendsPanel> friendsPanel;
    engine::Ref<InviteBox> inviteBox;
    engine::Ref<AppInfoItem> tile;
    std::string friendsFile = "Test/Online/friends";  // resource path of a JSON array of friend nodes

    void Start() override;
    void VisitFields(engine::FieldVisitor& v) override;

private:
    engine::Routine Feed();
};
