/*
 * Turns the text of a JSON description into calls on a loader and turns the loader's first
 * rejection into a message with a place. A loader works only on the parsed tree, which holds no
 * positions, so a rejection carries a JSON pointer. ReadDescription catches it, and PlaceOfPointer
 * walks the raw text again along that pointer to find the byte where the value starts. This second
 * walk happens only after a failure and relies on the text having parsed, so the scanner skips
 * over values without validating them.
 */
#include "engine/scene/description.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "engine/base/log.h"

namespace engine::content {

void Fail(std::string pointer, std::string what) {
    throw DescriptionError{std::move(pointer), std::move(what)};
}

// Builds pointers step by step: Child("/clips", "a/b") gives "/clips/a~1b". The escaping keeps a
// slash inside a key from being read as a level of its own, and Unescaped undoes it when the place
// is looked up.
std::string Child(std::string_view pointer, std::string_view key) {
    return std::string(pointer) + "/" + PointerToken(key);
}

std::string Child(std::string_view pointer, std::size_t index) {
    return std::string(pointer) + "/" + std::to_string(index);
}

// Keeps a reference to the JSON value, so the parsed document must outlive this object. The check
// for an object comes before the loop over the keys, and both use pointer_ because the parameter
// has already been moved from.
DescriptionObject::DescriptionObject(const Json& value, std::string pointer,
                                     std::initializer_list<std::string_view> allowed)
    : value_(value), pointer_(std::move(pointer)) {
    if (!value.is_object()) Fail(pointer_, "must be an object");
    for (const auto& item : value.items()) {
        if (std::find(allowed.begin(), allowed.end(), item.key()) == allowed.end())
            Fail(At(item.key()), "unknown field");
    }
}

// A member that is present but null still counts as present. Text and Flag therefore reject null
// as the wrong type and use the fallback just for an absent key.
const Json* DescriptionObject::Get(std::string_view key) const {
    auto it = value_.find(key);
    return it == value_.end() ? nullptr : &*it;
}

const Json& DescriptionObject::Require(std::string_view key) const {
    const Json* j = Get(key);
    // The failure names the enclosing object, since the absent member has no place in the text.
    if (j == nullptr) Fail(pointer_, "needs " + Quoted(key));
    return *j;
}

std::string DescriptionObject::Text(std::string_view key, std::string fallback) const {
    const Json* j = Get(key);
    if (j == nullptr) return fallback;
    if (!j->is_string()) Fail(At(key), "must be a text");
    return j->get<std::string>();
}

bool DescriptionObject::Flag(std::string_view key, bool fallback) const {
    const Json* j = Get(key);
    if (j == nullptr) return fallback;
    if (!j->is_boolean()) Fail(At(key), "must be true or false");
    return j->get<bool>();
}

namespace {

// Walks the text of a document that parsed, so it can skip values without checking them.
class Scanner {
public:
    // Offsets count from the very start of the text, the mark included, so at() can be handed to
    // PlaceOf together with the same text.
    explicit Scanner(std::string_view text) : text_(text) {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;  // the parser skips a UTF-8 mark
        SkipSpace();
    }

    std::size_t at() const { return at_; }

    // Moves from the value here to the value of member `key` or element `token`; false (not
    // moving) when there is none.
    bool Enter(std::string_view token) {
        if (Peek() == '{') return EnterMember(token);
        if (Peek() == '[') return EnterElement(token);
        return false;
    }

private:
    char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

    void SkipSpace() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    // From an opening quote to just past the closing one; the raw text, quotes included.
    std::string_view SkipString() {
        // A backslash takes the next byte with it, so an escaped quote does not end the string:
        // "a\"b" is skipped as one string of six bytes. The clamp below keeps the offset inside
        // the text.
        const std::size_t start = at_++;
        while (at_ < text_.size() && text_[at_] != '"') at_ += text_[at_] == '\\' ? 2 : 1;
        at_ = std::min(at_ + 1, text_.size());
        return text_.substr(start, at_ - start);
    }

    void SkipValue() {
        if (Peek() == '"') {
            SkipString();
            return;
        }
        if (Peek() == '{' || Peek() == '[') {
            // One counter serves braces and brackets, as they are known to be balanced. For
            // {"a":[1]} it runs 1, 2, 1, 0. Strings are skipped whole, so a bracket inside one is
            // not counted.
            int depth = 0;
            while (at_ < text_.size()) {
                const char c = text_[at_];
                if (c == '"') {
                    SkipString();
                    continue;
                }
                // Stepping before the depth test leaves the scanner just past the closing bracket
                // when it returns.
                ++at_;
                if (c == '{' || c == '[') ++depth;
                if ((c == '}' || c == ']') && --depth == 0) return;
            }
            return;
        }
        // A number, true, false or null.
        while (at_ < text_.size() &&
               std::string_view(",]} \t\r\n").find(text_[at_]) == std::string_view::npos)
            ++at_;
    }

    // After a member or an element: true when another one follows (the comma is passed).
    bool Next() {
        SkipSpace();
        if (Peek() != ',') return false;
        ++at_;
        SkipSpace();
        return true;
    }

    bool EnterMember(std::string_view key) {
        // Remembered so that a failed search can go back to the opening brace, which is the place
        // then reported.
        const std::size_t start = at_;
        ++at_;
        SkipSpace();
        while (Peek() == '"') {
            const std::optional<Json> name = ParseJson(SkipString(), nullptr);
            SkipSpace();
            ++at_;  // ':'
            SkipSpace();
            if (name && name->is_string() && name->get_ref<const std::string&>() == key)
                return true;
            SkipValue();
            if (!Next()) break;
        }
        at_ = start;
        return false;
    }

    bool EnterElement(std::string_view token) {
        std::size_t index = 0;
        const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), index);
        // The whole token must be a number. A token such as "2x" is refused before the scanner has
        // moved.
        if (ec != std::errc() || end != token.data() + token.size()) return false;
        const std::size_t start = at_;
        ++at_;
        SkipSpace();
        // For index 2 in [10, 20, 30] two values are skipped and the scanner stops at 30. An index
        // past the end goes back to the opening bracket.
        for (std::size_t i = 0; Peek() != ']' && Peek() != '\0'; ++i) {
            if (i == index) return true;
            SkipValue();
            if (!Next()) break;
        }
        at_ = start;
        return false;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// Decodes in one pass from left to right, so a decoded "~" is not looked at again: "~01" becomes
// "~1" and not "/".
std::string Unescaped(std::string_view token) {
    std::string key;
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (token[i] == '~' && i + 1 < token.size() &&
            (token[i + 1] == '0' || token[i + 1] == '1')) {
            key += token[++i] == '0' ? '~' : '/';
        } else {
            key += token[i];
        }
    }
    return key;
}

// An empty name leaves out its colon too, giving "3:7: " instead of "Audio/Coin.json:3:7: ".
std::string PlaceText(std::string_view shownName, TextPlace place) {
    return (shownName.empty() ? std::string() : std::string(shownName) + ":") +
           std::to_string(place.line) + ":" + std::to_string(place.column) + ": ";
}

}  // namespace

TextPlace PlaceOfPointer(std::string_view text, std::string_view pointer) {
    Scanner scanner(text);
    // Starts after the leading slash. For "/a/0" the tokens are "a" (from 1 to 2) and "0" (from 3
    // to 4), then from is 5 and the loop ends. The test allows from to equal the size, so a final
    // empty token, as in "/", still looks for the empty key.
    std::size_t from = 1;
    while (from <= pointer.size() && !pointer.empty()) {
        const std::size_t slash = std::min(pointer.find('/', from), pointer.size());
        if (!scanner.Enter(Unescaped(pointer.substr(from, slash - from)))) break;
        from = slash + 1;
    }
    return PlaceOf(text, scanner.at());
}

bool ReadDescription(std::string_view text, std::string_view shownName,
                     const std::function<void(const Json& root)>& read, std::string* error) {
    SyntaxError syntax;
    const std::optional<Json> root = ParseJson(text, &syntax);
    if (!root) {
        if (error) *error = PlaceText(shownName, syntax.place) + syntax.what;
        return false;
    }
    try {
        // Objects the callback has already changed are not restored when it fails later.
        // Exceptions other than the two kinds caught below pass through to the caller.
        read(*root);
        return true;
    } catch (const DescriptionError& e) {
        if (error) {
            *error = PlaceText(shownName, PlaceOfPointer(text, e.pointer)) +
                     (e.pointer.empty() ? std::string("(root)") : e.pointer) + ": " + e.what;
        }
    } catch (const Json::exception& e) {
        // The library's own exceptions, such as a get with the wrong type, carry no pointer of
        // ours, so the message uses the default place, 1:1.
        if (error) *error = PlaceText(shownName, {}) + "(root): " + e.what();
    }
    return false;
}

}  // namespace engine::content
