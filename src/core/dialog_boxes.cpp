#include "core/dialog_boxes.h"

#include "engine/base/base.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"

namespace {

// The box of `instance`, made from its template when there is none in the scene, switched on.
template <class Box>
Box* SetupBox(engine::Ref<engine::GameObject>& instance, std::string_view templatePath) {
    if (!instance) {
        engine::GameObject* prefab = engine::Resources::Load<engine::GameObject>(templatePath);
        if (prefab == nullptr) {
            // The resource layer only warns about a missing file; for a box the game asked to
            // show, it is an error.
            engine::Debug::LogError(std::string(Box::kTypeName) + ": the template \"" +
                                    std::string(templatePath) +
                                    "\" cannot be loaded; the box is shown without visuals");
        }
        engine::GameObject* copy = prefab ? engine::Instantiate(prefab) : nullptr;
        if (copy != nullptr && copy->GetComponent<Box>() == nullptr) {
            engine::Debug::LogError(std::string(templatePath) + " has no " +
                                    std::string(Box::kTypeName));
            engine::Destroy(copy);
            copy = nullptr;
        }
        if (copy == nullptr) {
            // A bare stand-in keeps the chained calls harmless.
            copy = engine::GameObject::Create(std::string(Box::kTypeName));
            copy->SetActive(false);
            copy->AddComponent<Box>();
        }
        instance = copy;
    }
    instance->SetActive(true);
    return instance->GetComponent<Box>();
}

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

void SetLabel(const engine::Ref<engine::GameObject>& object, std::string_view text) {
    if (!object) return;
    if (auto* label = object->GetComponentInChildren<engine::Text>(true))
        label->SetText(std::string(text));
}

std::string LabelOf(const engine::Ref<engine::GameObject>& object) {
    if (!object) return {};
    auto* label = object->GetComponentInChildren<engine::Text>(true);
    return label ? label->text() : std::string();
}

}  // namespace

// ---- the confirm boxes

void ConfirmBoxCommon::VisitFields(engine::FieldVisitor& v) {
    BaseBox::VisitFields(v);
    v("titleMessage", titleMessage);
    v("noButton", noButton);
    v("yesButton", yesButton);
    v("closeButton", closeButton);
    v("yesLabel", yesLabel);
    v("yesIcon", yesIcon);
    v("noLabel", noLabel);
    v("messageLabel", messageLabel);
    v("blackGround", blackGround);
}

void ConfirmBoxCommon::EnableBackground() {
    SetShown(blackGround, true);
}

void ConfirmBoxCommon::SetTitle(std::string_view text) {
    if (titleMessage) titleMessage->SetText(std::string(text));
}
void ConfirmBoxCommon::SetMessage(std::string_view text) {
    SetLabel(messageLabel, text);
}

void ConfirmBoxCommon::SetTitleRowShown(bool shown) {
    if (!titleMessage) return;
    engine::Transform* row = titleMessage->transform()->parent();
    if (row != nullptr) row->gameObject()->SetActive(shown);
}

std::string ConfirmBoxCommon::TitleText() const {
    return titleMessage ? titleMessage->text() : std::string();
}
std::string ConfirmBoxCommon::MessageText() const {
    return LabelOf(messageLabel);
}
std::string ConfirmBoxCommon::YesText() const {
    return LabelOf(yesLabel);
}
std::string ConfirmBoxCommon::NoText() const {
    return LabelOf(noLabel);
}

void ConfirmBoxCommon::FillYesOnly(Context::OnDeletegateObject onYesClick, std::any yesObject,
                                   std::string_view yes) {
    SetShown(noButton, false);
    SetShown(yesButton, true);
    SetShown(closeButton, false);
    _onYesClick = std::move(onYesClick);
    _yesObject = std::move(yesObject);
    SetShown(yesLabel, true);
    SetLabel(yesLabel, yes);
    SetShown(yesIcon, false);
}

void ConfirmBoxCommon::FillTitled(std::string_view str, std::string_view message,
                                  Context::OnDeletegateObject onYesClick, std::any yesObject,
                                  std::string_view yes) {
    EnableBackground();
    SetTitle(str);
    SetMessage(message);
    FillYesOnly(std::move(onYesClick), std::move(yesObject), yes);
}

void ConfirmBoxCommon::OnClickYesButton() {
    OnClickCloseButton();
    if (_onYesClick) _onYesClick(_yesObject);
}

void ConfirmBoxCommon::OnClickNoButton() {
    OnClickCloseButton();
    if (_onNoClick) _onNoClick(_noObject);
}

namespace {
template <class Box>
Box* FillYesNo(Box* box, std::string_view str, std::string_view message,
               Context::OnDeletegateObject onYesClick, std::any yesObject,
               Context::OnDeletegateObject onNoClick, std::any noObject, std::string_view yes,
               std::string_view no, bool showClose) {
    box->EnableBackground();
    if (box->titleMessage) box->titleMessage->SetText(std::string(str));
    SetLabel(box->messageLabel, message);
    SetShown(box->noButton, true);
    SetShown(box->yesButton, true);
    SetShown(box->closeButton, showClose);
    box->_onYesClick = std::move(onYesClick);
    box->_yesObject = std::move(yesObject);
    box->_onNoClick = std::move(onNoClick);
    box->_noObject = std::move(noObject);
    SetShown(box->yesLabel, true);
    SetLabel(box->yesLabel, yes);
    SetShown(box->yesIcon, false);
    SetLabel(box->noLabel, no);
    return box;
}
}  // namespace

ConfirmBox* ConfirmBox::Setup() {
    return SetupBox<ConfirmBox>(instance, kTemplatePath);
}

ConfirmBox* ConfirmBox::AddMessageYes(std::string_view str, std::string_view message,
                                      Context::OnDeletegateObject onYesClick, std::any yesObject,
                                      std::string_view yes) {
    EnableBackground();
    if (message.empty()) {
        SetTitleRowShown(false);
        SetMessage(str);
    } else {
        SetTitleRowShown(!str.empty());
        SetTitle(str);
        SetMessage(message);
    }
    FillYesOnly(std::move(onYesClick), std::move(yesObject), yes);
    return this;
}

ConfirmBox* ConfirmBox::AddOkMessage(std::string_view str, std::string_view message,
                                     Context::OnDeletegateObject onYesClick, std::any yesObject,
                                     std::string_view yes) {
    FillTitled(str, message, std::move(onYesClick), std::move(yesObject), yes);
    return this;
}

ConfirmBox* ConfirmBox::AddMessageYesNo(std::string_view str, std::string_view message,
                                        Context::OnDeletegateObject onYesClick, std::any yesObject,
                                        Context::OnDeletegateObject onNoClick, std::any noObject,
                                        std::string_view yes, std::string_view no, bool showClose) {
    return FillYesNo(this, str, message, std::move(onYesClick), std::move(yesObject),
                     std::move(onNoClick), std::move(noObject), yes, no, showClose);
}

ConfirmBigBox* ConfirmBigBox::Setup() {
    return SetupBox<ConfirmBigBox>(instance, kTemplatePath);
}

ConfirmBigBox* ConfirmBigBox::AddMessageYes(std::string_view str, std::string_view message,
                                            Context::OnDeletegateObject onYesClick,
                                            std::any yesObject, std::string_view yes) {
    FillTitled(str, message, std::move(onYesClick), std::move(yesObject), yes);
    return this;
}

ConfirmBigBox* ConfirmBigBox::AddMessageYesNo(std::string_view str, std::string_view message,
                                              Context::OnDeletegateObject onYesClick,
                                              std::any yesObject,
                                              Context::OnDeletegateObject onNoClick,
                                              std::any noObject, std::string_view yes,
                                              std::string_view no, bool showClose) {
    return FillYesNo(this, str, message, std::move(onYesClick), std::move(yesObject),
                     std::move(onNoClick), std::move(noObject), yes, no, showClose);
}

// ---- the rate box

void RateBox::VisitFields(engine::FieldVisitor& v) {
    BaseBox::VisitFields(v);
    v("title", title);
    v("message", message);
}

RateBox* RateBox::Setup() {
    return SetupBox<RateBox>(instance, kTemplatePath);
}

RateBox* RateBox::AddMessage(std::string_view titleStr, std::string_view messageStr,
                             Context::OnDeletegateNone yesAction,
                             Context::OnDeletegateNone noAction,
                             Context::OnDeletegateNone laterAction) {
    if (title) title->SetText(std::string(titleStr));
    if (message) message->SetText(std::string(messageStr));
    _yesAction = std::move(yesAction);
    _noAction = std::move(noAction);
    _laterAction = std::move(laterAction);
    return this;
}

void RateBox::OnYesButtonClick() {
    OnClickCloseButton();
    if (_yesAction) _yesAction();
}
void RateBox::OnNoButtonClick() {
    OnClickCloseButton();
    if (_noAction) _noAction();
}
void RateBox::OnLaterButtonClick() {
    OnClickCloseButton();
    if (_laterAction) _laterAction();
}

// ---- the context's access to them

ConfirmBox* Context::Confirm() {
    return ConfirmBox::Setup();
}
ConfirmBigBox* Context::ConfirmBig() {
    return ConfirmBigBox::Setup();
}
