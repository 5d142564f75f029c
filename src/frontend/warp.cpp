/*
 * Draws the map's level nodes and moves its decorations. InitWarpLevel stores a node's level and
 * helpers, then UpdateUI compares that level with the highest unlocked one to pick pictures, label
 * and click state; OnClickWarp relies on the state and name left there. UpdateUI may also start
 * DownloadAvatar, which gets one request from getCachedWWW; two routines poll that request, doLoad
 * to keep the cache file and DownloadAvatar to decode and show the picture. ChangeBossUISprite
 * reads the same stored progress, while QuadMove and Follow work on their own.
 */
#include "frontend/warp.h"

#include <cmath>
#include <vector>

#include "core/game_utils.h"
#include "core/online_settings.h"
#include "data/progress_store.h"
#include "engine/base/base.h"
#include "engine/platform/platform.h"
#include "engine/tween/tween.h"
#include "frontend/level_panel.h"
#include "frontend/select_item_box.h"

namespace {

// Sprite `mode` of a per-mode array, or none.
engine::SpritePtr ByMode(const std::vector<engine::SpriteRef>& sprites, int mode) {
    // An array shorter than the number of modes gives a null sprite instead of a read past its
    // end.
    if (mode < 0 || mode >= static_cast<int>(sprites.size())) return nullptr;
    return sprites[mode].get();
}

// Used both to build a cache address and, in DownloadAvatar, to recognise one, so the two places
// must keep the same text.
constexpr std::string_view kFileScheme = "file://";

}  // namespace

// ---- Warp

void Warp::VisitFields(engine::FieldVisitor& v) {
    // Only the references to scene objects are visited. The level, manager, friend data, state and
    // name are set at run time by InitWarpLevel and UpdateUI.
    Behaviour::VisitFields(v);
    v("levelText", levelText);
    v("mainImage", mainImage);
    v("currentImage", currentImage);
    v("lockIcon", lockIcon);
    v("warpButton", warpButton);
    v("avatarImage", avatarImage);
}

engine::Vector2 Warp::AnchorPos() const {
    // A node whose transform is not a RectTransform reports (0, 0).
    auto* rect = dynamic_cast<engine::RectTransform*>(transform());
    return rect != nullptr ? rect->anchoredPosition() : engine::Vector2();
}

void Warp::InitWarpLevel(int level, LevelDatabase* levelDatabase, LevelPanel* manager) {
    _level = level;
    _levelDatabase = levelDatabase;
    _manager = manager;
    // Must come last, because UpdateUI reads the level and manager set above.
    UpdateUI();
}

void Warp::InitWarpLevel(int level, LevelDatabase* levelDatabase, LevelPanel* manager, FriendData normal,
                         FriendData hard) {
    // Stored before the call below, since that call already runs UpdateUI, which picks one of the
    // two by mode. The shorter overload leaves both as they were.
    data_normal = std::move(normal);
    data_hard = std::move(hard);
    InitWarpLevel(level, levelDatabase, manager);
}

void Warp::ShowAvatarFrame(bool shown) {
    if (!avatarImage) return;
    // The whole frame is switched, not just the picture in it; an image without a parent is
    // switched itself.
    engine::Transform* frame = avatarImage->transform()->parent();
    (frame != nullptr ? frame->gameObject() : avatarImage->gameObject())->SetActive(shown);
}

void Warp::UpdateUI() {
    const int mode = BrackleDataManager::HardValue();
    // The highest reached level, counted from 0 like _level: below it a level is finished, equal
    // to it is the current one, above it is locked.
    const int u = BrackleDataManager::GetLevelUnlocked(mode);
    LevelPanel* manager = _manager.get();
    // Takes a pointer to one of LevelPanel's sprite arrays, so each call below names only the
    // array. Without a manager the sprite is null.
    auto sprite = [&](const std::vector<engine::SpriteRef> LevelPanel::*array) {
        return manager != nullptr ? ByMode(manager->*array, mode) : nullptr;
    };

    if (_level > u) {
        if (mainImage) mainImage->SetSprite(sprite(&LevelPanel::LockSprite));
        if (lockIcon) lockIcon->gameObject()->SetActive(true);
        if (currentImage) currentImage->gameObject()->SetActive(false);
        // In mode 1 a locked node still takes clicks; OnClickWarp then stops them by looking at
        // warpState.
        if (warpButton) warpButton->SetInteractable(mode == 1);
        if (levelText) levelText->gameObject()->SetActive(false);
        warpState = WarpState::Lock;
    } else {
        if (_level == u) {
            if (mainImage) mainImage->SetSprite(sprite(&LevelPanel::CurrentSprite));
            if (currentImage) {
                currentImage->gameObject()->SetActive(true);
                currentImage->SetSprite(sprite(&LevelPanel::CurrentSelectEffect));
            }
        } else {
            if (mainImage) mainImage->SetSprite(sprite(&LevelPanel::UnlockedSprite));
            if (currentImage) currentImage->gameObject()->SetActive(false);
        }
        if (warpButton) warpButton->SetInteractable(true);
        if (levelText) levelText->gameObject()->SetActive(true);
        warpState = WarpState::Unlocked;
        if (lockIcon) lockIcon->gameObject()->SetActive(false);
    }

    // Labels count from 1. If a zone had 10 levels, _level 12 would give n = 13 and "2-3", while
    // _level 19 would give n = 20, remainder 0, and "BOSS 2".
    const int n = _level + 1;
    const int perZone = BrackleDataManager::LEVELS_PER_ZONE;
    if (n % perZone != 0) {
        _levelName = engine::Format("{0}-{1}", n / perZone + 1, n % perZone);
        if (levelText) levelText->SetText(_levelName);
    } else {
        if (levelText) levelText->SetText("");
        _levelName = engine::Format("BOSS {0}", n / perZone);
        // Replaces the plain finished picture set above. A locked or current boss keeps the
        // picture it got there.
        if (_level < u && mainImage) mainImage->SetSprite(sprite(&LevelPanel::UnlockedBossSprite));
        if (lockIcon) {
            lockIcon->SetSprite(sprite(&LevelPanel::bossIconSprite));
            lockIcon->SetNativeSize();
            // Has to follow the lock handling above, which hides this icon on reached levels; on a
            // boss node it stays visible in every state because it carries the boss sign.
            lockIcon->gameObject()->SetActive(true);
        }
    }

    // A friend's picture takes precedence over the player's own and does not depend on whether the
    // level is reached.
    const std::optional<FriendData>& friendData = mode == 1 ? data_hard : data_normal;
    if (friendData && !friendData->Avatar.empty()) {
        // The routine is started only on an active object; an inactive node keeps its frame as it
        // is until a later UpdateUI.
        if (gameObject()->activeInHierarchy()) StartRoutine(DownloadAvatar(friendData->Avatar, friendData->facebookID));
        return;
    }
    // The player's own picture needs both a score in this mode and a reached level.
    if (BrackleDataManager::GetBestScore(_level, mode) <= 0 || u < _level) {
        ShowAvatarFrame(false);
    } else if (gameObject()->activeInHierarchy()) {
        StartRoutine(DownloadAvatar(BrackleDataManager::AvatarLink(), "me"));
    }
}

void Warp::OnClickWarp() {
    // Tests the state rather than the button, as UpdateUI leaves the button of a locked node
    // enabled in mode 1.
    if (warpState == WarpState::Lock) {
        engine::Debug::Log("Khong click dc");
        return;
    }
    engine::Debug::Log("click,ul= " + std::to_string(BrackleDataManager::GetLevelUnlocked(0)) +
                       " current level =" + std::to_string(_level));
    // The chosen level and name are shared through GameUtils and are set before the box opens.
    GameUtils::currentLevel = _level;
    GameUtils::currentLevelName = _levelName;
    SelectItemBox::Setup(_levelName);
}

std::optional<std::string> Warp::CacheName(std::string_view fileID) {
    std::string name = engine::Base64::Encode(fileID.empty() ? std::string_view("temp") : fileID);
    if (name.find('/') != std::string::npos) return std::nullopt;
    return name;
}

engine::HttpRequestHandle Warp::getCachedWWW(const std::string& url, const std::string& fileID) {
    const std::optional<std::string> name = CacheName(fileID);
    const std::optional<std::filesystem::path> path =
        name ? engine::DataFolder::Path(*name) : std::optional<std::filesystem::path>();
    // An existing file wins whatever `url` says, so a new link under the same ID is not fetched
    // while the file remains.
    const bool cached = path && engine::DataFolder::Exists(*name);
    // A friend's link is outside text: only a web address may be fetched, never a local file.
    if (!cached && !IsWebAddress(url)) {
        engine::Debug::LogWarning("avatar address refused (not http or https): \"" + url + "\"");
        return nullptr;
    }
    const std::string address = cached ? std::string(kFileScheme) + path->string() : url;
    engine::HttpRequestHandle request = engine::Http::Get({.url = address});
    // doLoad polls the same request that is returned here. An empty name tells it that there is no
    // cache file to keep, and the last argument tells it whether success means writing or failure
    // means deleting.
    StartRoutine(doLoad(request, path ? *name : std::string(), !cached));
    return request;
}

engine::Routine Warp::doLoad(engine::HttpRequestHandle request, std::string name, bool fromWeb) {
    // Polled: with GCC 12 a predicate lambda holding the request in the co_await released it
    // once too often.
    while (!request->IsDone()) co_await engine::NextFrame{};
    // Without a usable cache name the picture is still shown by DownloadAvatar, but nothing is
    // stored.
    if (name.empty()) co_return;
    const engine::HttpResult& result = request->Result();
    if (!result.ok) {
        // A cache file that cannot be read is removed, so the next display goes to the web. A
        // failed download leaves the folder untouched.
        if (!fromWeb) engine::DataFolder::Delete(name);
    } else if (fromWeb) {
        // The bytes are stored as received, without decoding; DownloadAvatar finds out whether
        // they form a picture.
        engine::DataFolder::WriteBytes(name, result.body);
    }
}

engine::Routine Warp::DownloadAvatar(std::string url, std::string fileID) {
    // Both strings are parameters by value, so they live in the routine's own frame and stay valid
    // across the waits below even if the friend data changes.
    engine::HttpRequestHandle request = getCachedWWW(url, fileID);
    if (!request) {
        ShowAvatarFrame(false);
        co_return;
    }
    // Polled: with GCC 12 a predicate lambda holding the request in the co_await released it
    // once too often.
    while (!request->IsDone()) co_await engine::NextFrame{};
    const engine::HttpResult& result = request->Result();
    if (!result.ok) {
        ShowAvatarFrame(false);
        co_return;
    }
    std::string error;
    engine::TexturePtr picture = engine::Texture2D::Decode(result.body, &error);
    // A cached file that holds no picture counts as a failed read: the next display
    // downloads it again.
    if (!picture && request->Url().starts_with(kFileScheme)) {
        // Gives the same name that getCachedWWW used, since it depends on `fileID` alone.
        if (const auto name = CacheName(fileID)) engine::DataFolder::Delete(*name);
    }
    OnLoadingComplete(std::move(picture));
}

void Warp::OnLoadingComplete(engine::TexturePtr picture) {
    // A null picture leaves the texture and the frame's visibility unchanged.
    if (!picture || !avatarImage) return;
    avatarImage->SetTexture(std::move(picture));
    ShowAvatarFrame(true);
}

// ---- ChangeBossUISprite

void ChangeBossUISprite::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("lockedBossSprite", lockedBossSprite);
    v("level", level);
    v("mainImage", mainImage);
}

void ChangeBossUISprite::Awake() {
    // Keeps the picture the image was set up with as the unlocked one. This must happen before
    // Start calls Change, which may put the locked picture in its place.
    if (mainImage) unlockedBossSprite.Set(mainImage->sprite());
}

void ChangeBossUISprite::Change() {
    if (!mainImage) return;
    // Strictly below: with level 9, an unlocked value of 9 means the boss is still to be beaten
    // and the locked picture shows; 10 shows the unlocked one.
    const bool finished = level < BrackleDataManager::GetLevelUnlocked(BrackleDataManager::HardValue());
    mainImage->SetSprite(finished ? unlockedBossSprite.get() : lockedBossSprite.get());
}

// ---- QuadMove

void QuadMove::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("speedMove", speedMove);
    v("direction", direction);
    v("timeMove", timeMove);
    v("isAutoMove", isAutoMove);
    v("canChangePos", canChangePos);
}

void QuadMove::Awake() {
    // A Renderer is preferred to an Image. With neither, the material stays null and UpdateEvent
    // changes only the stored offset.
    if (auto* renderer = gameObject()->GetComponent<engine::Renderer>())
        material = renderer->sharedMaterial();
    else if (auto* image = gameObject()->GetComponent<engine::Image>())
        material = image->material();
    // Read once so that UpdateEvent, which replaces y alone, keeps the material's own x.
    if (material) offset = material->mainTextureOffset();
    originPosition = transform()->position();
    currentPos = originPosition;
    // Centres the quad on the main camera sideways, keeping its y and z; originPosition still
    // holds the place before the move.
    if (engine::Camera* camera = engine::Camera::main()) currentPos.x = camera->transform()->position().x;
    transform()->SetPosition(currentPos);
}

void QuadMove::UpdateEvent(engine::Vector2 moveVector) {
    // Subtracting the floor also wraps negative values upwards: 3.25 gives 0.25 and -0.25 gives
    // 0.75, so the texture scrolls evenly across zero.
    offset.y = moveVector.y - std::floor(moveVector.y);
    if (material) material->SetMainTextureOffset(offset);
}

// ---- Follow

void Follow::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("target", target);
    v("light", light);
}

void Follow::Start() {
    // Fades to half opacity in half a second and back again; -1 repeats this without end.
    if (light) engine::tween::Fade(light.get(), 0.5f, 0.5f).SetLoops(-1, engine::tween::LoopType::Yoyo);
}

void Follow::FixedUpdate() {
    // Copies the world position, so the two objects need not share a parent. Without a target the
    // object stays where it is.
    if (target) transform()->SetPosition(target->position());
}
