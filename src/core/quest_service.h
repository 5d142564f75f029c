#pragma once
// The quest service the front end's quest controller provides, reached through the locator.

class IQuestService {
public:
    virtual ~IQuestService() = default;
    // Adds `progressValue` to every quest of kind `questId`.
    virtual void RaiseQuestProgress(int questId, int progressValue) = 0;
    // True when at least one quest has reached its requirement.
    virtual bool IsCompleteQuest() = 0;
};
