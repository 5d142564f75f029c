#pragma once
// One product of the older purchase box's catalogue (the build configuration's coin packs).
// Header-only so the build configuration in the core framework can hold the list.
#include <string>
#include <utility>

class Inapp {
public:
    std::string id;     // full store product id
    std::string price;  // display price
    int gold = 0;       // coins granted
    std::string title;
    std::string description;
    int diamond = 0;

    Inapp() = default;
    Inapp(std::string id, std::string price, int gold, std::string title, std::string description,
          int diamond)
        : id(std::move(id)),
          price(std::move(price)),
          gold(gold),
          title(std::move(title)),
          description(std::move(description)),
          diamond(diamond) {}
};
