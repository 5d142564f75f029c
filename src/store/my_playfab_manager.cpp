#include "store/my_playfab_manager.h"

void MyPlayFabManager::Awake() { Instance = this; }

void MyPlayFabManager::CheckGiftCode(const std::string& /*text*/, GiftCodeSuccess /*success*/, GiftCodeError error) {
    if (error) error();
}
