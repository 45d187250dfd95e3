// Fills printf-style texts that come from outside the program (localization tables, which the
// writable folder's pack copy can replace) without ever handing such a text to printf unchecked.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/**
 * A text's conversions are checked against the arguments the caller has, by count and kind: `%d`,
 * `%i` and `%u` (with `l`/`ll`) take an int, `%s` a text; flags, a width and a precision are allowed,
 * `%%` is a percent sign. Anything else (`%n`, `%p`, `%x`, `%f`, `*` widths, a lone `%` at the end)
 * makes the text unusable.
 */
class LocalizedFormat final {
public:
    LocalizedFormat() = delete;

    /** One argument: an int or a text. */
    struct Arg {
        Arg(int v) : isText(false), number(v) {}
        Arg(long v) : isText(false), number(v) {}
        Arg(long long v) : isText(false), number(v) {}
        Arg(const char* v) : isText(true), text(v != nullptr ? v : "") {}
        Arg(std::string v) : isText(true), text(std::move(v)) {}
        bool isText;
        long long number = 0;
        std::string text;
    };

    /** Why a text does not fit the arguments ("" when it fits). */
    static std::string mismatch(std::string_view format, const std::vector<Arg>& args);

    /** The filled text, or nothing when the text does not fit the arguments. */
    static std::optional<std::string> fill(std::string_view format, const std::vector<Arg>& args);
};
