#pragma once
// Pictures of the online screens (promotion icons, friends' avatars) through a file cache in
// the data folder. A load reads the cached file when there is one and the network otherwise;
// it requests only web addresses, and what comes back is only ever decoded as an image. Two
// routines wait for one load: the screen's, which shows the picture, and KeepCache, which
// keeps the cache in step (a download that decodes is written, a cached file that fails is
// deleted), so nothing but a good picture is ever left in the cache.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/net/net.h"
#include "engine/object/object.h"
#include "engine/render/render.h"
#include "engine/time/time.h"

namespace OnlineImages {

// The cache file name of an id: the standard Base64 text of its UTF-8 bytes ("temp" for an
// empty id). A name holding "/" points into a sub-folder that does not exist, so its writes
// fail and the picture is downloaded again next time.
std::string CacheName(std::string_view id);

class CachedImageLoad {
public:
    // Starts loading `url` for the cache file of `cacheId`. An address that is not a web
    // address (and has no cached file) is not requested: the load is done and failed at once.
    static std::shared_ptr<CachedImageLoad> Start(std::string_view url, std::string_view cacheId);

    bool IsDone() const { return !request_ || request_->IsDone(); }
    bool FromCache() const { return fromCache_; }
    const std::string& FileName() const { return fileName_; }
    // Null for a refused address.
    const engine::HttpRequestHandle& Request() const { return request_; }

    // Once done: the picture, decoded once for every reader; null when the request failed or
    // the bytes are not an image (logged once).
    std::shared_ptr<engine::Texture2D> Picture();
    // Once done, the first call only: deletes a cached file that gave no picture, writes a
    // download that did.
    void Settle();

private:
    CachedImageLoad() = default;
    engine::HttpRequestHandle request_;
    std::string url_;
    std::string fileName_;
    bool fromCache_ = false;
    bool decoded_ = false;
    bool settled_ = false;
    std::shared_ptr<engine::Texture2D> picture_;
};

// The cache's routine: waits for the load, then settles it.
engine::Routine KeepCache(std::shared_ptr<CachedImageLoad> load);

}  // namespace OnlineImages
