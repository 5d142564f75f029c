#pragma once
// The common dialog boxes: the confirm box, the large confirm box and the rate box. Each is
// made on first use from its object template (one copy per scene, at the top of the scene)
// and filled through chained operations:
//     Context::Confirm()->AddMessageYesNo("Quit", "Leave the battle?", onYes, {}, onNo, {},
//                                         "Yes", "No", false);
// A button first closes the top box, then calls its callback with the payload given at the
// fill. Callbacks and payloads stay until the next fill; a fill that sets no no-callback keeps
// the previous one (its button is hidden then).
//
// A template that cannot be loaded is logged by the engine; Setup then makes a bare box with
// no visuals so a chained fill does nothing rather than fail.
#include <any>
#include <functional>
#include <string>
#include <string_view>

#include "core/base_box.h"
#include "core/context.h"
#include "engine/object/object.h"

namespace engine {
class Text;
}

// What the confirm boxes share: their fields and their buttons.
class ConfirmBoxCommon : public BaseBox {
    ENGINE_BEHAVIOUR(ConfirmBoxCommon, BaseBox)
public:
    void EnableBackground();
    void OnClickYesButton();
    void OnClickNoButton();

    Context::OnDeletegateObject _onYesClick;
    Context::OnDeletegateObject _onNoClick;
    Context::OnDeletegateObject _onAutoHide;
    std::any _yesObject;
    std::any _noObject;
    std::any _hideObject;
    engine::Ref<engine::Text> titleMessage;
    engine::Ref<engine::GameObject> noButton;
    engine::Ref<engine::GameObject> yesButton;
    engine::Ref<engine::GameObject> closeButton;
    engine::Ref<engine::GameObject> yesLabel;
    engine::Ref<engine::GameObject> yesIcon;
    engine::Ref<engine::GameObject> noLabel;
    engine::Ref<engine::GameObject> messageLabel;
    engine::Ref<engine::GameObject> blackGround;

    // The texts shown, for callers and tests ("" when the label is missing).
    std::string TitleText() const;
    std::string MessageText() const;
    std::string YesText() const;
    std::string NoText() const;

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<ConfirmBoxCommon>& m) {
        m("OnClickYesButton", &ConfirmBoxCommon::OnClickYesButton);
        m("OnClickNoButton", &ConfirmBoxCommon::OnClickNoButton);
    }

protected:
    void SetTitle(std::string_view text);
    void SetMessage(std::string_view text);
    void SetTitleRowShown(bool shown);
    // The yes button alone, with its caption and callback.
    void FillYesOnly(Context::OnDeletegateObject onYesClick, std::any yesObject,
                     std::string_view yes);
    // Title and message always set.
    void FillTitled(std::string_view str, std::string_view message,
                    Context::OnDeletegateObject onYesClick, std::any yesObject,
                    std::string_view yes);
};

class ConfirmBox : public ConfirmBoxCommon {
    ENGINE_BEHAVIOUR(ConfirmBox, ConfirmBoxCommon)
public:
    static constexpr std::string_view kTemplatePath = "Quillon2x/Prefabs/Boxs/ConfirmBox";
    static ConfirmBox* Setup();

    // One button. With an empty message the title row is hidden and `str` is the message;
    // otherwise the title row shows `str` (hidden when `str` is empty) over `message`.
    ConfirmBox* AddMessageYes(std::string_view str, std::string_view message,
                              Context::OnDeletegateObject onYesClick = nullptr,
                              std::any yesObject = {}, std::string_view yes = "OK");
    // One button with the title and the message always set.
    ConfirmBox* AddOkMessage(std::string_view str, std::string_view message,
                             Context::OnDeletegateObject onYesClick = nullptr,
                             std::any yesObject = {}, std::string_view yes = "OK");
    ConfirmBox* AddMessageYesNo(std::string_view str, std::string_view message,
                                Context::OnDeletegateObject onYesClick, std::any yesObject,
                                Context::OnDeletegateObject onNoClick, std::any noObject,
                                std::string_view yes = "Yes", std::string_view no = "No",
                                bool showClose = false);

    static inline engine::Ref<engine::GameObject> instance;
};

class ConfirmBigBox : public ConfirmBoxCommon {
    ENGINE_BEHAVIOUR(ConfirmBigBox, ConfirmBoxCommon)
public:
    static constexpr std::string_view kTemplatePath = "Quillon2x/Prefabs/Boxs/ConfirmBigBox";
    static ConfirmBigBox* Setup();

    ConfirmBigBox* AddMessageYes(std::string_view str, std::string_view message,
                                 Context::OnDeletegateObject onYesClick = nullptr,
                                 std::any yesObject = {}, std::string_view yes = "OK");
    ConfirmBigBox* AddMessageYesNo(std::string_view str, std::string_view message,
                                   Context::OnDeletegateObject onYesClick, std::any yesObject,
                                   Context::OnDeletegateObject onNoClick, std::any noObject,
                                   std::string_view yes = "Yes", std::string_view no = "No",
                                   bool showClose = false);

    static inline engine::Ref<engine::GameObject> instance;
};

class RateBox : public BaseBox {
    ENGINE_BEHAVIOUR(RateBox, BaseBox)
public:
    static constexpr std::string_view kTemplatePath = "Quillon2x/Prefabs/Boxs/RateBox";
    static RateBox* Setup();

    RateBox* AddMessage(std::string_view titleStr, std::string_view messageStr,
                        Context::OnDeletegateNone yesAction, Context::OnDeletegateNone noAction,
                        Context::OnDeletegateNone laterAction);
    void OnYesButtonClick();
    void OnNoButtonClick();
    void OnLaterButtonClick();

    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> message;
    Context::OnDeletegateNone _yesAction;
    Context::OnDeletegateNone _noAction;
    Context::OnDeletegateNone _laterAction;

    void VisitFields(engine::FieldVisitor& v) override;
    static void DeclareMethods(engine::MethodRegistrar<RateBox>& m) {
        m("OnYesButtonClick", &RateBox::OnYesButtonClick);
        m("OnNoButtonClick", &RateBox::OnNoButtonClick);
        m("OnLaterButtonClick", &RateBox::OnLaterButtonClick);
    }

    static inline engine::Ref<engine::GameObject> instance;
};
