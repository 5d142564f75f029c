#pragma once
// Calls by name: the named-method table of a behaviour class (declared once per class with
// `static void DeclareMethods(MethodRegistrar<C>&)`) and the one argument such a call takes.
// UI events bound in content, animator events and SendMessage call through it.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/object/fields.h"
#include "engine/object/ref.h"
#include "engine/time/routine.h"

namespace engine {

class Behaviour;

// The argument of a call by name (UI events bound in content, animator events, SendMessage).
using MethodArg = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>>;

enum class MethodParam : std::uint8_t { None, Bool, Int, Float, String, Object };

// The named methods of one class (with its bases'). Built once per class.
class MethodTable {
public:
    struct Method {
        MethodParam param = MethodParam::None;
        bool returnsRoutine = false;
        // Calls the method on `self` (which is of the registering class). Throws
        // std::invalid_argument when `arg` does not fit the parameter. A method returning a
        // Routine hands it back unstarted.
        std::function<Routine(Behaviour& self, const MethodArg& arg)> call;
    };
    const Method* Find(std::string_view name) const;
    void Add(std::string name, Method method) { methods_[std::move(name)] = std::move(method); }
    const std::map<std::string, Method, std::less<>>& methods() const { return methods_; }

private:
    std::map<std::string, Method, std::less<>> methods_;
};

namespace detail {
[[noreturn]] void ThrowBadArgument(MethodParam expected);
template <class P>
decltype(auto) ArgAs(const MethodArg& arg);
template <class P>
constexpr MethodParam ParamKind();
}  // namespace detail

// Passed to a class's `static void DeclareMethods(MethodRegistrar<Class>& m)`:
//     m("OnClickPlay", &HomeScene::OnClickPlay);   // void(), or one int/float/bool/string/object parameter
template <class C>
class MethodRegistrar {
public:
    using Owner = C;
    explicit MethodRegistrar(MethodTable& table) : table_(table) {}

    template <class R, class B, class... A>
        requires(sizeof...(A) <= 1)
    void operator()(std::string name, R (B::*fn)(A...)) {
        static_assert(std::is_base_of_v<B, C>, "method of another class");
        MethodTable::Method m;
        m.returnsRoutine = std::is_same_v<R, Routine>;
        if constexpr (sizeof...(A) == 1) {
            m.param = detail::ParamKind<std::remove_cvref_t<A>...>();
        }
        m.call = [fn](Behaviour& self, const MethodArg& arg) -> Routine {
            C& c = static_cast<C&>(self);
            if constexpr (sizeof...(A) == 0) {
                if constexpr (std::is_same_v<R, Routine>) {
                    return (c.*fn)();
                } else {
                    (c.*fn)();
                    return Routine();
                }
            } else {
                if constexpr (std::is_same_v<R, Routine>) {
                    return (c.*fn)(detail::ArgAs<std::remove_cvref_t<A>...>(arg));
                } else {
                    (c.*fn)(detail::ArgAs<std::remove_cvref_t<A>...>(arg));
                    return Routine();
                }
            }
        };
        table_.Add(std::move(name), std::move(m));
    }

private:
    MethodTable& table_;
};

namespace detail {

template <class P>
constexpr MethodParam ParamKind() {
    if constexpr (std::is_same_v<P, bool>) return MethodParam::Bool;
    else if constexpr (std::is_integral_v<P> || std::is_enum_v<P>) return MethodParam::Int;
    else if constexpr (std::is_floating_point_v<P>) return MethodParam::Float;
    else if constexpr (std::is_same_v<P, std::string> || std::is_same_v<P, std::string_view>)
        return MethodParam::String;
    else if constexpr (std::is_pointer_v<P> || IsRef<P>::value) return MethodParam::Object;
    else static_assert(kAlwaysFalse<P>, "a method called by name takes bool, int, float, string or an object");
}

// int and float convert into each other; everything else must match.
template <class P>
decltype(auto) ArgAs(const MethodArg& arg) {
    if constexpr (std::is_same_v<P, bool>) {
        if (auto* b = std::get_if<bool>(&arg)) return *b;
        ThrowBadArgument(MethodParam::Bool);
    } else if constexpr (std::is_integral_v<P> || std::is_enum_v<P>) {
        if (auto* i = std::get_if<int>(&arg)) return static_cast<P>(*i);
        if (auto* f = std::get_if<float>(&arg)) return static_cast<P>(static_cast<int>(*f));
        ThrowBadArgument(MethodParam::Int);
    } else if constexpr (std::is_floating_point_v<P>) {
        if (auto* f = std::get_if<float>(&arg)) return static_cast<P>(*f);
        if (auto* i = std::get_if<int>(&arg)) return static_cast<P>(*i);
        ThrowBadArgument(MethodParam::Float);
    } else if constexpr (std::is_same_v<P, std::string>) {
        if (auto* s = std::get_if<std::string>(&arg)) return static_cast<const std::string&>(*s);
        ThrowBadArgument(MethodParam::String);
    } else if constexpr (std::is_same_v<P, std::string_view>) {
        if (auto* s = std::get_if<std::string>(&arg)) return std::string_view(*s);
        ThrowBadArgument(MethodParam::String);
    } else if constexpr (std::is_pointer_v<P>) {
        using T = std::remove_cv_t<std::remove_pointer_t<P>>;
        Object* o = nullptr;
        if (auto* r = std::get_if<Ref<Object>>(&arg)) o = r->get();
        else if (!std::holds_alternative<std::monostate>(arg)) ThrowBadArgument(MethodParam::Object);
        return static_cast<P>(o ? ResolveRefTarget<T>(o) : nullptr);
    } else {
        using T = std::remove_cvref_t<decltype(*std::declval<P>().get())>;
        Object* o = nullptr;
        if (auto* r = std::get_if<Ref<Object>>(&arg)) o = r->get();
        else if (!std::holds_alternative<std::monostate>(arg)) ThrowBadArgument(MethodParam::Object);
        return P(o ? ResolveRefTarget<T>(o) : nullptr);
    }
}

}  // namespace detail

}  // namespace engine
