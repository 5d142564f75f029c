#pragma once
// Where the online services fetch from and how far they trust what comes back: the hosts of
// the promotion sheet, the social graph and the flag images, the time-out of every fetch and
// the largest body each kind may have. Set once at start (the run aids point every host at a
// test server); fetches read them when they start.
#include <cstddef>
#include <string>
#include <string_view>

struct OnlineSettings {
    std::string sheetHost = "https://promo.tamsel.com";  // the promotion sheet's CSV export
    std::string graphBase = "https://graph.tamsel.com";  // the social network's pictures
    std::string flagBase = "https://flags.tamsel.com";   // country flag images
    double timeoutSeconds = 10.0;
    std::size_t sheetMaxBytes = 256u * 1024u;
    std::size_t imageMaxBytes = 1024u * 1024u;

    static OnlineSettings& Current();
    // Points every host at `host` (no trailing "/").
    void UseHost(std::string_view host);
};

// Addresses taken from outside text (sheet cells, cached apps, friend records) are fetched or
// opened only when this holds: "http://" or "https://" in any letter case, and something after.
bool IsWebAddress(std::string_view url);
