#pragma once
// One level node of the map (Warp) and the map's decorations: a boss picture that changes
// once its level is finished, the background texture scrolled with the map, a pulsing light
// that follows a target, and an inert spin controller.
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/base.h"
#include "engine/net/net.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "services/frontend.h"

class LevelDatabase;
class LevelPanel;

// A node: locked, current or finished in the current mode, labelled "{zone}-{n}" or, on a
// boss level, with an empty label and the boss icon. A reached node opens the booster box.
// A reached level with a best score shows the player's picture, cached in the data folder.
class Warp : public engine::Behaviour {
    ENGINE_BEHAVIOUR(Warp, engine::Behaviour)
public:
    enum class WarpState : int { Lock = 0, Unlocked = 1 };

    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Image> mainImage;
    engine::Ref<engine::Image> currentImage;
    engine::Ref<engine::Image> lockIcon;
    engine::Ref<engine::Button> warpButton;
    WarpState warpState = WarpState::Lock;
    engine::Ref<LevelPanel> _manager;
    int _level = 0;
    LevelDatabase* _levelDatabase = nullptr;  // a catalogue asset, alive for the process
    std::string _levelName;
    engine::Ref<engine::RawImage> avatarImage;  // its parent is the avatar frame
    std::optional<FriendData> data_normal;
    std::optional<FriendData> data_hard;

    engine::Vector2 AnchorPos() const;
    float AnchorPosY() const { return AnchorPos().y; }

    void InitWarpLevel(int level, LevelDatabase* levelDatabase, LevelPanel* manager);
    void InitWarpLevel(int level, LevelDatabase* levelDatabase, LevelPanel* manager,
                       FriendData normal, FriendData hard);
    void UpdateUI();
    void OnClickWarp();

    // The picture at `url`, read from its cache file when there is one.
    engine::Routine DownloadAvatar(std::string url, std::string fileID);
    // The request for `url`, or for "file://" + the cache file of `fileID` when it exists;
    // starts doLoad, which keeps the cache. None, with a warning, for an address that is not
    // http or https and has no cache file.
    engine::HttpRequestHandle getCachedWWW(const std::string& url, const std::string& fileID);
    // The cache file's name in the data folder: the Base64 text of `fileID` ("temp" when
    // empty). None when the name holds a '/', which cannot be a file there.
    static std::optional<std::string> CacheName(std::string_view fileID);

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<Warp>& m) { m("OnClickWarp", &Warp::OnClickWarp); }

private:
    engine::Routine doLoad(engine::HttpRequestHandle request, std::string name, bool fromWeb);
    void OnLoadingComplete(engine::TexturePtr picture);
    void ShowAvatarFrame(bool shown);
};

// A boss picture of the map: the unlocked picture once the boss level is finished in the
// current mode, else the locked one.
class ChangeBossUISprite : public engine::Behaviour {
    ENGINE_BEHAVIOUR(ChangeBossUISprite, engine::Behaviour)
public:
    engine::SpriteRef lockedBossSprite;
    int level = 0;
    engine::Ref<engine::Image> mainImage;
    engine::SpriteRef unlockedBossSprite;

    void Awake() override;
    void Start() override { Change(); }
    void Change();

    void VisitFields(engine::FieldVisitor& v) override;
};

// Scrolls the map's background texture with the decoration layer.
class QuadMove : public engine::Behaviour {
    ENGINE_BEHAVIOUR(QuadMove, engine::Behaviour)
public:
    engine::MaterialPtr material;
    float speedMove = 0.0f;
    int direction = 1;
    float timeMove = 0.0f;
    engine::Vector2 offset;
    engine::Vector3 originPosition;
    engine::Vector3 currentPos;
    bool isAutoMove = false;
    bool canChangePos = false;

    void Awake() override;
    void OnEnable() override { direction = 1; }
    // The texture offset's y becomes moveVector.y wrapped into [0, 1).
    void UpdateEvent(engine::Vector2 moveVector);

    void VisitFields(engine::FieldVisitor& v) override;
};

// Keeps a pulsing light on a target.
class Follow : public engine::Behaviour {
    ENGINE_BEHAVIOUR(Follow, engine::Behaviour)
public:
    engine::Ref<engine::RectTransform> target;
    engine::Ref<engine::Image> light;

    void Start() override;
    void FixedUpdate() override;

    void VisitFields(engine::FieldVisitor& v) override;
};

// The map's spin controller; its operations do nothing.
class controler_spin_levelmap : public engine::Behaviour {
    ENGINE_BEHAVIOUR(controler_spin_levelmap, engine::Behaviour)
public:
    void Open() {}
    void delay() {}
    void TurnOff() {}
};
