#pragma once
// The quest kinds: every raiser reports its events by kind to the quest service
// (GameUtils::RaiseQuestProgress).
struct Quest {
    enum class QuestEnum : int {
        KillEnemy = 0,
        KillBoss = 1,
        KillMiniBoss = 2,
        CompleteZone = 3,
        UpgradeShipMax = 4,
        BuyUpgradeItem = 5,
        BuyMaxItem = 6,
        BuyLifeItem = 7,
        SpinTime = 8,
        WatchVideo = 9,
        InviteFriend = 10,
        UseItemPlusFive = 11,
    };
};
