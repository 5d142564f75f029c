/*
 * Serves a picture from the cache file or the network through one shared load object. Start
 * chooses the source, Picture decodes the bytes at most once, and Settle then updates the cache
 * from the outcome. Both later steps do nothing until the request is done, so routines can share a
 * load and call them in either order.
 */
#include "store/cached_image.h"

#include "core/online_settings.h"
#include "engine/base/base.h"
#include "engine/platform/platform.h"

namespace OnlineImages {

std::string CacheName(std::string_view id) {
    return engine::Base64::Encode(id.empty() ? std::string_view("temp") : id);
}

std::shared_ptr<CachedImageLoad> CachedImageLoad::Start(std::string_view url, std::string_view cacheId) {
    // The constructor is private, which rules out make_shared.
    std::shared_ptr<CachedImageLoad> load(new CachedImageLoad());
    load->url_ = std::string(url);
    load->fileName_ = CacheName(cacheId);
    const OnlineSettings& settings = OnlineSettings::Current();
    const std::optional<std::filesystem::path> path = engine::DataFolder::Path(load->fileName_);
    std::string address;
    // The cache is consulted before the address is judged, so a cached picture loads even when its
    // address would be refused.
    if (path && engine::DataFolder::Exists(load->fileName_)) {
        load->fromCache_ = true;
        address = "file://" + path->string();
    } else if (IsWebAddress(url)) {
        address = load->url_;
    } else {
        engine::Debug::LogWarning("picture address refused (not http or https): \"" + load->url_ + "\"");
        // With no request, IsDone is true at once; these flags make Picture return null and Settle
        // do nothing, so neither touches the null request_.
        load->decoded_ = true;
        load->settled_ = true;
        return load;
    }
    load->request_ = engine::Http::Get(
        {.url = address, .timeoutSeconds = settings.timeoutSeconds, .maxBodyBytes = settings.imageMaxBytes});
    return load;
}

std::shared_ptr<engine::Texture2D> CachedImageLoad::Picture() {
    // A call before the end returns null without marking the load decoded, so a later call still
    // decodes.
    if (!IsDone() || decoded_) return picture_;
    decoded_ = true;
    const engine::HttpResult& result = request_->Result();
    const std::string source = fromCache_ ? "cached picture " + fileName_ : "picture " + url_;
    if (!result.ok) {
        engine::Debug::LogWarning(source + " did not load: " + result.error);
        return nullptr;
    }
    std::string error;
    picture_ = engine::Texture2D::Decode(result.body, &error);
    if (!picture_) engine::Debug::LogWarning(source + " is not an image: " + error);
    return picture_;
}

void CachedImageLoad::Settle() {
    if (!IsDone() || settled_) return;
    // Marked first, so of the routines sharing the load just one writes or deletes the file.
    settled_ = true;
    const bool good = Picture() != nullptr;
    if (fromCache_ && !good) {
        engine::DataFolder::Delete(fileName_);
    } else if (!fromCache_ && good) {
        // Stores the downloaded bytes unchanged, not a re-encoded picture.
        const engine::FileStatus written = engine::DataFolder::WriteBytes(fileName_, request_->Result().body);
        if (!written) engine::Debug::LogWarning("picture " + url_ + " not cached: " + written.error);
    }
}

engine::Routine KeepCache(std::shared_ptr<CachedImageLoad> load) {
    // Polled: a predicate lambda holding the load in the co_await released it once too often
    // with GCC 12.
    while (!load->IsDone()) co_await engine::NextFrame{};
    load->Settle();
}

}  // namespace OnlineImages
