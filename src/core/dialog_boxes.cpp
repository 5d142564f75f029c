/*
 * Fills the confirm, large confirm and rate boxes and answers their buttons. Setup fetches the
 * box, a fill writes its texts, switches its parts on or off and stores callbacks with their
 * payloads, and a button handler later closes the box and runs what was stored. The state between
 * fill and click lives in the box's public members, so a new fill replaces what a pending click
 * would have run. References to visual parts are tested before use, which lets the same fills run
 * on a box without visuals.
 */
#include "core/dialog_boxes.h"

#include "core/box_setup.h"
#include "engine/base/base.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui.h"

namespace {

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

void SetLabel(const engine::Ref<engine::GameObject>& object, std::string_view text) {
    if (!object) return;
    // Passing true includes inactive children, so a caption can be written or read while its
    // button is hidden.
    if (auto* label = object->GetComponentInChildren<engine::Text>(true))
        label->SetText(std::string(text));
}

std::string LabelOf(const engine::Ref<engine::GameObject>& object) {
    if (!object) return {};
    auto* label = object->GetComponentInChildren<engine::Text>(true);
    return label ? label->text() : std::string();
}

// Calls a stored callback through copies of it and of its arguments: a callback may fill its
// box again (the front end chains "Not enough coins" into "Ship was unlocked"), which
// replaces the stored callback and payload while it runs.
template <class Callback, class... Payload>
void CallStored(const Callback& stored, const Payload&... payload) {
    // Invoking an empty std::function would throw, so a button filled without a callback just
    // closes the box.
    if (!stored) return;
    const Callback callback = stored;
    // Each payload is copied into a temporary that lives until the callback returns. With no
    // payload the pack is empty and the callback is called without arguments, as the rate box
    // needs.
    callback(Payload(payload)...);
}

}  // namespace

// ---- the confirm boxes

void ConfirmBoxCommon::VisitFields(engine::FieldVisitor& v) {
    // Only the references to visual parts are visited after the base's fields; callbacks and
    // payloads exist only at run time and come from a fill.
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
    // The row is the title's direct parent, and everything else under that parent is shown or
    // hidden with it. The template must therefore give the title a row object of its own: if the
    // box itself were the parent, hiding the title would hide the box.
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

// Leaves the yes button as the only one of the three shown. The caption and the icon on it are
// alternatives, so the label is switched on and the icon off.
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

// Title and message are written even when empty, so an empty string clears the text left by an
// earlier fill.
void ConfirmBoxCommon::FillTitled(std::string_view str, std::string_view message,
                                  Context::OnDeletegateObject onYesClick, std::any yesObject,
                                  std::string_view yes) {
    EnableBackground();
    SetTitle(str);
    SetMessage(message);
    FillYesOnly(std::move(onYesClick), std::move(yesObject), yes);
}

void ConfirmBoxCommon::OnClickYesButton() {
    // Closing must come before the callback, because the callback may fill this same box with a
    // follow-up message; closing afterwards would shut that new message.
    OnClickCloseButton();
    CallStored(_onYesClick, _yesObject);
}

void ConfirmBoxCommon::OnClickNoButton() {
    OnClickCloseButton();
    CallStored(_onNoClick, _noObject);
}

namespace {
// Shared by both confirm boxes. As a template it returns the concrete box type, so calls can be
// chained without a cast. Being a free function it can't reach the protected SetTitle and
// SetMessage, and writes through the public fields instead.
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
    // showClose affects the close button alone; yes and no are shown in either case.
    SetShown(box->closeButton, showClose);
    // Both callbacks and both payloads are replaced together, even by empty ones, so no answer to
    // an earlier question can survive into this one.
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
    return core_detail::SetupFromTemplate<ConfirmBox>(instance, kTemplatePath);
}

ConfirmBox* ConfirmBox::AddMessageYes(std::string_view str, std::string_view message,
                                      Context::OnDeletegateObject onYesClick, std::any yesObject,
                                      std::string_view yes) {
    EnableBackground();
    // The row is set in both branches because the box is reused and may still have the state of
    // its last fill. For example, ("Not enough coins", "") hides the row and puts that text in the
    // message label, while ("Shop", "Not enough coins") shows the row above it. In the first case
    // the title's own text isn't touched, so TitleText() still returns the previous one.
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
    return core_detail::SetupFromTemplate<ConfirmBigBox>(instance, kTemplatePath);
}

// Unlike ConfirmBox::AddMessageYes, this doesn't move `str` into the message when `message` is
// empty: `str` stays the title and the message label is cleared.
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
    return core_detail::SetupFromTemplate<RateBox>(instance, kTemplatePath);
}

// Replaces all three callbacks at once, so an argument passed as empty turns its button into a
// plain close. Button visibility is left as it is.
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

// The three handlers keep the confirm boxes' order, close and then call, so an action can open or
// fill a box that stays open.
void RateBox::OnYesButtonClick() {
    OnClickCloseButton();
    CallStored(_yesAction);
}
void RateBox::OnNoButtonClick() {
    OnClickCloseButton();
    CallStored(_noAction);
}
void RateBox::OnLaterButtonClick() {
    OnClickCloseButton();
    CallStored(_laterAction);
}

// ---- the context's access to them

ConfirmBox* Context::Confirm() {
    return ConfirmBox::Setup();
}
ConfirmBigBox* Context::ConfirmBig() {
    return ConfirmBigBox::Setup();
}
